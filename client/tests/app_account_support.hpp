#pragma once
// A headless window whose account steps reach a scripted account service, for the account,
// settings and markup-menu tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/app/app.hpp"
#include "client/tests/auth_test_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"
#include "tests/support/fake_account_service.hpp"

namespace client::app::testing_support {

inline bool contains(const std::vector<std::string>& texts, const std::string& want) {
  return std::find(texts.begin(), texts.end(), want) != texts.end();
}

struct AccountWindow {
  tests::support::FakeAccountService service;
  auth::testing::ScopedEnv env{{"AUTH_SERVER_URL", service.base_url()},
                               {"ZORV_CREDENTIAL_STORE", std::nullopt},
                               {"ZORV_DEV_PERSONA", std::nullopt}};
  platform::shell::Harness h;
  std::unique_ptr<platform::shell::App> holder;
  PdfViewerApp* app = nullptr;

  // A sandboxed window, headless, whose room connections reach nothing.
  AccountWindow();
  // The same, built with these services.
  explicit AccountWindow(AppServices services);
  // The service of a signed-in account "ann" with one room and one invitation.
  void script_signed_in_service() {
    service.answer_json("GET", "/api/auth/providers", 200, R"({"email":true,"google":true,"apple_web":false})");
    service.answer_json("POST", "/api/auth/email/login", 200, R"({"session_id":"sess-2"})");
    service.answer_json("GET", "/api/user/me", 200, auth::testing::kAccountMe);
    service.answer_json("GET", "/api/invitations", 200,
                        R"({"invitations":[{"id":7,"room_code":"ROOM07","room_name":"Duo","from":"bo"}]})");
    service.answer_json("GET", "/api/invitations/stream", 404, "{}");
    for (const char* method : {"GET", "POST"})
      service.answer_json(method, method == std::string_view("GET") ? "/api/rooms/recent" : "/api/rooms/recent/sync",
                          200,
                          R"({"rooms":[{"room_code":"ROOM01","joined_as":"ann","hosted":true,"last_joined_ms":1700000000000}]})");
  }

  void frames(int n = 2) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  // A click, then the frames that show what it opened: an account screen it opens is drawn from
  // the next frame on, and a window of the toolkit takes its place in its second frame.
  void click(const theme::Rect& r) {
    h.click({r.center().x, r.center().y});
    frames(4);
  }
  // Runs frames until the condition holds (the workers answer on their own threads), at most 30 s.
  template <class Pred>
  bool frames_until(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
      h.run_frame(*app);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Signs in with the e-mail form as the user would, until the start page names the account.
  void sign_in();

  // The settings of the first run's instrument question: whether it was asked, the profile, and
  // which rails show.
  struct InstrumentSettings {
    bool onboarding_seen = false;
    shared::instrument_profile::InstrumentProfile profile;
    bool show_favorites_toolbar = false;
    bool show_guitar_toolbar = false;
  };
  // Sets them in the settings and brings the rails they name forward, as at start-up.
  void set_instrument_settings(const InstrumentSettings& s);
  // As the settings in memory hold them, and as the settings file kept them.
  InstrumentSettings instrument_settings() const;
  InstrumentSettings saved_instrument_settings() const;
};

}  // namespace client::app::testing_support
