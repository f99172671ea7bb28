#pragma once
// What the tests of the board's frame share: a blank score of three pages in a fresh home and
// settings folder, and the application started on it in one window harness kept for all of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app::frame_testing {

inline platform::shell::Harness& shared_harness() {
  static platform::shell::Harness* h = new platform::shell::Harness();
  return *h;
}

class BoardFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings.path().c_str(), 1);
    ::unsetenv("ZORV_PROFILE");
    ::unsetenv("XDG_CONFIG_HOME");
    pdf::BlankPdfSpec spec;
    spec.page_count = 3;
    spec.page_width = 300;
    spec.page_height = 400;
    auto bytes = pdf::generate_blank_pdf(spec);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
    history::testing::spit(score(), std::string(b.begin(), b.end()));
  }
  std::filesystem::path score() const { return docs / "score.pdf"; }
  PdfViewerApp* start(platform::shell::Harness& h, std::vector<std::string> args) {
    holder = h.create(
        [&](platform::shell::CreationContext& ctx) { return std::unique_ptr<platform::shell::App>(PdfViewerApp::new_(ctx, args, services)); });
    return static_cast<PdfViewerApp*>(holder.get());
  }
  canvas::RecordingTextureStore& store(PdfViewerApp& app) {
    return static_cast<canvas::RecordingTextureStore&>(*app.board->textures);
  }

  history::testing::TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  std::unique_ptr<platform::shell::App> holder;
};

}  // namespace client::app::frame_testing
