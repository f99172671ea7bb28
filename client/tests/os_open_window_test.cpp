// The real program under a virtual screen: a second start with a file argument hands it to the
// window already running, whose frame opens it and records it in the history.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/src/history/history_config.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/program_test_support.hpp"
#include "tests/support/run_tool.hpp"

extern char** environ;

namespace client::os_open {
namespace {

namespace fs = std::filesystem;
using history::testing::slurp;
using history::testing::spit;
using history::testing::TempDir;
using namespace std::chrono_literals;

using client::testing::Child;
using client::testing::eventually;
using client::testing::kProgram;
using client::testing::on_path;

// The names of the top-level windows on the display, as xwininfo lists them.
std::string window_names(const std::string& display) {
  return test_support::run_tool({"xwininfo", "-root", "-tree"}, {.env = {"DISPLAY=" + display}}).out;
}

TEST(OsOpenWindow, SecondStartReachesTheRunningWindow) {
  ASSERT_TRUE(fs::exists(kProgram)) << "the program is not built";
  ASSERT_TRUE(test_support::require_tool("Xvfb"));
  TempDir home, settings, runtime, docs;
  const fs::path pdf = docs / "Second Score.pdf";
  {
    pdf::BlankPdfSpec spec;
    auto bytes = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf(spec));
    spit(pdf, std::string(bytes.begin(), bytes.end()));
  }

  client::testing::VirtualScreen screen(docs / "xvfb.log");
  ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
  const std::string& display = screen.display;

  const std::vector<std::string> env = {"PATH=" + std::string(std::getenv("PATH")),
                                        "DISPLAY=" + display,
                                        "HOME=" + home.path().string(),
                                        "ZORV_HISTORY_DIR=" + settings.path().string(),
                                        "XDG_RUNTIME_DIR=" + runtime.path().string(),
                                        "LIBGL_ALWAYS_SOFTWARE=1"};
  Child first({kProgram.string()}, env, docs / "first.log");
  ASSERT_GT(first.pid(), 0);
  const fs::path socket_dir = runtime / "tessaline";
  ASSERT_TRUE(eventually(
      [&] {
        std::error_code ec;
        return fs::is_directory(socket_dir, ec) && !fs::is_empty(socket_dir, ec) &&
               slurp(docs / "first.log").find("Rendering window") != std::string::npos;
      },
      30s))
      << slurp(docs / "first.log");

  // xwininfo (x11-utils) comes from the install script, so the window's title is always checked.
  ASSERT_TRUE(test_support::require_tool("xwininfo"));
  EXPECT_TRUE(eventually([&] { return window_names(display).find("\"Tessaline\"") != std::string::npos; }, 10s))
      << window_names(display);

  Child second({kProgram.string(), pdf.string()}, env, docs / "second.log");
  EXPECT_EQ(second.wait_for(20s), 0) << slurp(docs / "second.log");
  EXPECT_NE(slurp(docs / "second.log").find("[os_open] handed over to the window already running"), std::string::npos);
  EXPECT_TRUE(eventually(
      [&] { return slurp(docs / "first.log").find("[os_open] Finder asked to open " + pdf.string()) != std::string::npos; },
      10s))
      << slurp(docs / "first.log");

  // The window's frame takes the file from its queue and opens it: the title follows, and the
  // final save at close records it.
  EXPECT_TRUE(eventually([&] { return fs::exists(settings / "history.json"); }, 10s));
  EXPECT_TRUE(eventually(
      [&] { return window_names(display).find("\"Second Score.pdf - Tessaline\"") != std::string::npos; }, 30s))
      << window_names(display);

  // A folder handed over is announced as asked for, and then not opened: the score stays.
  const fs::path folder = docs / "A Folder";
  fs::create_directory(folder);
  Child third({kProgram.string(), folder.string()}, env, docs / "third.log");
  EXPECT_EQ(third.wait_for(20s), 0) << slurp(docs / "third.log");
  EXPECT_TRUE(eventually(
      [&] {
        return slurp(docs / "first.log").find("[os_open] Finder asked to open " + folder.string()) != std::string::npos;
      },
      10s))
      << slurp(docs / "first.log");
  EXPECT_NE(window_names(display).find("\"Second Score.pdf - Tessaline\""), std::string::npos)
      << window_names(display);
  EXPECT_EQ(first.stop(SIGTERM, 20s), 0) << slurp(docs / "first.log");
  auto saved = history::read_history_json(slurp(settings / "history.json"));
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_FALSE(saved->items.empty());
  EXPECT_EQ(saved->items[0].id, pdf.string());
}

TEST(OsOpenWindow, DesktopEntryIsValid) {
  const fs::path entry = fs::path(TESSALINE_SOURCE_DIR) / "client" / "share" / "tessaline.desktop";
  const std::string text = slurp(entry);
  EXPECT_NE(text.find("Exec=tessaline %U\n"), std::string::npos);
  EXPECT_NE(text.find("x-scheme-handler/tessaline;"), std::string::npos);
  ASSERT_TRUE(test_support::require_tool("desktop-file-validate"));
  const auto validate = test_support::run_tool({"desktop-file-validate", entry.string()});
  EXPECT_EQ(validate.status, 0) << validate.out << validate.err;
}

}  // namespace
}  // namespace client::os_open
