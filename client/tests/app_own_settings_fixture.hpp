// The application started over settings in a throw-away folder, for the tests of what it does
// at start and with the documents it is handed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app::app_testing {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using history::testing::slurp;
using history::testing::spit;
using history::testing::TempDir;

// Points the settings at a throw-away folder for the life of the test; the application is handed
// services that reach nothing outside, which a test may replace with fakes before it starts.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings.path().c_str(), 1);
    ::unsetenv("ZORV_PROFILE");
    ::unsetenv("XDG_CONFIG_HOME");
  }
  fs::path history_file() const { return settings / "history.json"; }
  void write_settings(const history::HistoryConfig& c) { spit(history_file(), history::write_history_json(c)); }
  // A one-page blank score: the program refuses a file whose pages cannot be shown.
  std::string pdf(const std::string& name) {
    spit(docs / name, blank_score());
    return (docs / name).string();
  }
  static std::string blank_score() {
    pdf::BlankPdfSpec spec;
    spec.page_count = 1;
    auto bytes = pdf::generate_blank_pdf(spec);
    const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
    return std::string(b.begin(), b.end());
  }
  // Without a GUI context: for tests that run no frame (building the theme's fonts is slow).
  PdfViewerApp* start_bare(std::vector<std::string> args) {
    sh::CreationContext ctx;
    holder = PdfViewerApp::new_(ctx, args, services);
    return static_cast<PdfViewerApp*>(holder.get());
  }
  PdfViewerApp* start(sh::Harness& h, std::vector<std::string> args) {
    holder = h.create(
        [&](sh::CreationContext& ctx) { return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, args, services)); });
    return static_cast<PdfViewerApp*>(holder.get());
  }

  TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  std::unique_ptr<sh::App> holder;
};

}  // namespace client::app::app_testing
