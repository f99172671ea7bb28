// The windows of rooms, lessons and students, each drawn in a real window under a virtual X screen
// (one picture a window, the themes taken in turn), read back from the framebuffer and compared
// with the pictures kept in rooms_screens/ beside this file (made by this program with
// ROOMS_SCREENS_WRITE=1): the roster window on its list (a QR code unfolded) and on a student's
// folder and with the new-student form, the start page's roster card, the end-of-lesson question,
// the recap dialog, the student pass claim, the comments panel, the report window, the block
// question, the activity page and the block list of the Preferences window. A picture matches
// when at most 0.01 % of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include "client/tests/theme_pictures.hpp"

#include <unistd.h>

#include <stb_image_write.h>

#include "tests/support/tool_process.hpp"

#include "client/tests/rooms_screens_windows.hpp"
#include "imgui_internal.h"

namespace shell = platform::shell;
using client::theme::AppTheme;
using rooms_screens::kHeight;
using rooms_screens::kWidth;
using theme_pictures::Picture;

namespace {

const theme_pictures::Program kProgram{"rooms_screens", "ROOMS_SCREENS_WRITE", kWidth, kHeight};

struct ScreensApp : shell::App {
  std::vector<Picture>* pictures;
  rooms_screens::Windows windows;
  const std::vector<rooms_screens::Screen>& screens = windows.screens();
  std::size_t at = 0;
  int frame_in_screen = 0;
  static constexpr int kFrames = 8;

  explicit ScreensApp(std::vector<Picture>* p) : pictures(p) {}

  void update(shell::Frame& frame) override {
    const AppTheme theme = client::theme::kAllThemes[at % client::theme::kThemeCount];
    if (frame_in_screen == 0) client::theme::apply_style(ImGui::GetCurrentContext(), theme);
    // A second passes every frame, so that every fade and hover motion has ended.
    ImGui::GetCurrentContext()->Time += 1.0;
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    screens[at].draw();
    if (++frame_in_screen >= kFrames) {
      pictures->emplace_back();
      shell::add_paint_callback(ImGui::GetForegroundDrawList(), {0, 0, 0, 0},
                                std::make_shared<theme_pictures::Read>(&pictures->back()));
      frame_in_screen = 0;
      if (++at == screens.size()) {
        frame.close_window();
        return;
      }
    }
    frame.request_repaint();
  }
  std::array<float, 4> clear_color() const override { return {0.5f, 0.5f, 0.5f, 1.0f}; }
};

std::vector<std::string> screen_names(const ScreensApp& app) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < app.screens.size(); ++i)
    names.push_back(app.screens[i].name + "-" +
                    std::string(app_theme_name(client::theme::kAllThemes[i % client::theme::kThemeCount])));
  return names;
}

int run_inside(const std::filesystem::path& refs) {
  // Captions showing a local time are drawn in UTC.
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::vector<Picture> pictures;
  pictures.reserve(16);
  std::vector<std::string> names;
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  const auto state = std::filesystem::temp_directory_path() / ("rooms_screens_state_" + std::to_string(::getpid()));
  options.state_dir = state;
  options.persist_window = false;
  options.vsync = false;
  auto result = shell::run("Tessaline", std::move(options), [&](shell::CreationContext& cc) {
    client::theme::apply_style(cc.imgui, AppTheme::SonataGold);
    auto app = std::make_unique<ScreensApp>(&pictures);
    names = screen_names(*app);
    return app;
  });
  std::filesystem::remove_all(state);
  if (!result) {
    std::printf("[FAIL] the window ran: %s\n", result.error().c_str());
    return 1;
  }
  if (pictures.size() != names.size()) {
    std::printf("[FAIL] %zu pictures for %zu windows\n", pictures.size(), names.size());
    return 1;
  }
  int failures = theme_pictures::compare_or_write_named(kProgram, pictures, names, refs);
  // The join link's QR code, as the roster window drew it on the screen, reads back with zbarimg.
  const auto shot = std::filesystem::temp_directory_path() / ("rooms_screens_qr_" + std::to_string(::getpid()) + ".png");
  const Picture& list = pictures.front();
  stbi_write_png(shot.c_str(), list.width, list.height, 4, list.rgba.data(), list.width * 4);
  const auto read = test_support::run_tool({"zbarimg", "-q", "--raw", shot.string()});
  std::filesystem::remove(shot);
  const bool qr_ok = read.status == 0 && read.out == "https://tessaline.app/join/leo-marsh-4k2\n";
  std::printf("%s the roster window's QR code reads back with zbarimg: %s", qr_ok ? "[ ok ]" : "[FAIL]",
              read.out.c_str());
  if (!qr_ok) ++failures;
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::xvfb_main(argc, argv, kProgram, "client/tests/rooms_screens", run_inside);
}
