// The update window's shield in a real window under a virtual X screen, in each of the five
// themes: a white board is drawn, then the same board with the update window open, and the
// framebuffer is read back. Away from the window the board must be dimmed by black at alpha 160
// (255 × 95 / 255 = 95 in every channel, within 4); without the window it stays white; the window
// itself lies above the shield.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/src/modal_router/update_about.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "tests/support/run_tool.hpp"

namespace shell = platform::shell;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // bottom row first, as the framebuffer gives it
  bool done = false;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t k = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {rgba[k], rgba[k + 1], rgba[k + 2]};
  }
};

struct Read : shell::PaintCallback {
  Picture* out;
  explicit Read(Picture* p) : out(p) {}
  void paint(shell::GpuResources&, const shell::PaintInfo& info) override {
    out->width = static_cast<int>(info.framebuffer_pixels.x);
    out->height = static_cast<int>(info.framebuffer_pixels.y);
    out->rgba.resize(static_cast<std::size_t>(out->width) * out->height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out->width, out->height, GL_RGBA, GL_UNSIGNED_BYTE, out->rgba.data());
    out->done = true;
  }
};

struct ShieldApp : shell::App {
  std::vector<Picture>* pictures;  // per theme: without the window, then with it
  std::size_t shot = 0;
  int frame_in_shot = 0;
  std::unique_ptr<client::modal_router::SelfUpdate> self_update = client::modal_router::unavailable_self_update();
  explicit ShieldApp(std::vector<Picture>* p) : pictures(p) {}

  void update(shell::Frame& frame) override {
    const AppTheme th = client::theme::kAllThemes[shot / 2];
    if (frame_in_shot == 0) client::theme::apply_style(ImGui::GetCurrentContext(), th);
    client::theme::begin_frame_bookkeeping();
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), IM_COL32_WHITE);
    if (shot % 2 == 1) {
      bool close = false;
      client::modal_router::render_update_window(client::modal_router::update::Checking{}, std::nullopt, *self_update,
                                                 {}, close);
    }
    if (++frame_in_shot >= 8) {
      pictures->emplace_back();
      shell::add_paint_callback(ImGui::GetForegroundDrawList(), {0, 0, 0, 0},
                                std::make_shared<Read>(&pictures->back()));
      frame_in_shot = 0;
      if (++shot == 2 * client::theme::kThemeCount) {
        frame.close_window();
        return;
      }
    }
    frame.request_repaint();
  }
  std::array<float, 4> clear_color() const override { return {0.5f, 0.5f, 0.5f, 1.0f}; }
};

bool near(const std::array<int, 3>& px, int value, int tolerance) {
  for (int c : px)
    if (std::abs(c - value) > tolerance) return false;
  return true;
}

int check(const std::vector<Picture>& pictures) {
  int failures = 0;
  for (std::size_t t = 0; t < client::theme::kThemeCount; ++t) {
    const std::string name(app_theme_name(client::theme::kAllThemes[t]));
    const Picture& plain = pictures[2 * t];
    const Picture& shielded = pictures[2 * t + 1];
    if (!plain.done || !shielded.done || plain.width != kWidth || shielded.height != kHeight) {
      std::printf("[FAIL] %s: the pictures were not read back at %dx%d\n", name.c_str(), kWidth, kHeight);
      ++failures;
      continue;
    }
    const auto board = plain.at(20, 20), dimmed = shielded.at(20, 20), centre = shielded.at(kWidth / 2, kHeight / 2);
    const bool white = near(board, 255, 4), dim = near(dimmed, 95, 4), above = !near(centre, 95, 8);
    std::printf("%s %s: board %d,%d,%d; under the shield %d,%d,%d; window centre %d,%d,%d\n",
                white && dim && above ? "[ ok ]" : "[FAIL]", name.c_str(), board[0], board[1], board[2], dimmed[0],
                dimmed[1], dimmed[2], centre[0], centre[1], centre[2]);
    if (!(white && dim && above)) ++failures;
  }
  return failures;
}

int run_inside() {
  std::vector<Picture> pictures;
  pictures.reserve(2 * client::theme::kThemeCount);
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  const auto state = std::filesystem::temp_directory_path() / ("modal_shield_state_" + std::to_string(::getpid()));
  options.state_dir = state;
  options.persist_window = false;
  options.vsync = false;
  auto result = shell::run("Tessaline", std::move(options), [&](shell::CreationContext& cc) {
    client::theme::apply_style(cc.imgui, AppTheme::SonataGold);
    return std::make_unique<ShieldApp>(&pictures);
  });
  std::filesystem::remove_all(state);
  if (!result) {
    std::printf("[FAIL] the window ran: %s\n", result.error().c_str());
    return 1;
  }
  if (pictures.size() != 2 * client::theme::kThemeCount) {
    std::printf("[FAIL] %zu pictures for %zu themes\n", pictures.size(), client::theme::kThemeCount);
    return 1;
  }
  return check(pictures) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // (one drawing a run: the atlas is built as at a first start, and no atlas file is left behind)
  client::theme::use_atlas_cache(std::string());
  if (argc > 2 && std::string(argv[1]) == "--inside") {
    std::ofstream(argv[2]) << "started\n";
    return run_inside();
  }
  if (!test_support::find_tool("xvfb-run")) {
    std::printf("xvfb-run is not installed (run scripts/install-deps).\n");
    return 1;
  }
  return test_support::run_again_under_xvfb(argv[0], {}, "modal-shield", 11);
}
