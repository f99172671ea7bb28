// The library follows the account through the application object against the scripted account
// service: signing in gives the account's own library and asks once for the students' roster;
// signing out gives the local library back.
#include <gtest/gtest.h>

#include "client/src/app/library_window_calls.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/tests/app_account_support.hpp"

namespace client::app {
namespace {

using testing_support::AccountWindow;

// "Local list" is the marker that tells the two libraries apart: made before signing in, it must
// be missing from the account's setlists and be the single one found after signing out. The local
// key is copied into a string first, so the later comparisons don't rest on the manager held
// before the switch. The roster count goes from zero while signed out to exactly one: the wait
// ends at the first request, and the ten further frames give a repeated one time to show. Signing
// out must also clear the requested flag, since a flag left set would pass to the next account.
TEST(AppLibraryAccount, SigningInSwitchesTheLibraryAndAsksForTheRosterOnce) {
  AccountWindow f;
  f.script_signed_in_service();
  f.service.answer_json("GET", "/api/teacher/students", 200, R"({"students":[]})");
  f.frames();
  library::LibraryManager* local = library_calls::manager(*f.app);
  ASSERT_NE(local, nullptr);
  const std::string local_key = local->manifest().user_key;
  library_calls::carry_out(*f.app, document_actions::action::CreateSetlist{"Local list"});
  EXPECT_TRUE(f.service.requests_to("GET", "/api/teacher/students").empty()) << "signed out, no roster";

  f.sign_in();
  ASSERT_TRUE(f.frames_until([&] { return f.app->library->account == std::optional<std::string>("ann@example.com"); }));
  const auto& m = library_calls::manager(*f.app)->manifest();
  EXPECT_NE(m.user_key, local_key);
  EXPECT_TRUE(m.setlists.empty()) << "the account's library is its own";
  ASSERT_TRUE(f.frames_until([&] { return !f.service.requests_to("GET", "/api/teacher/students").empty(); }));
  f.frames(10);
  const auto roster = f.service.requests_to("GET", "/api/teacher/students");
  ASSERT_EQ(roster.size(), 1u) << "asked once";
  EXPECT_EQ(roster[0].header("Authorization"), "Bearer sess-2");
  EXPECT_TRUE(f.app->rooms->students->roster.requested);

  f.click(f.app->start->layout.sign_out);
  ASSERT_TRUE(f.frames_until([&] { return !f.app->library->account.has_value(); }));
  EXPECT_EQ(library_calls::manager(*f.app)->manifest().user_key, local_key);
  ASSERT_EQ(library_calls::manager(*f.app)->manifest().setlists.size(), 1u);
  EXPECT_EQ(library_calls::manager(*f.app)->manifest().setlists[0].name, "Local list");
  EXPECT_FALSE(f.app->rooms->students->roster.requested) << "the next account asks for its own roster";
}

}  // namespace
}  // namespace client::app
