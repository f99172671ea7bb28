// The overlays over a page, each drawn in a real window under a virtual X screen (one picture a
// scene, the themes taken in turn for the board behind the page), read back from the framebuffer
// and compared with the pictures kept in canvas_overlays_screens/ beside this file (made by this
// program with CANVAS_OVERLAYS_SCREENS_WRITE=1): the presenter's viewfinder box of a follower's
// narrower screen, other participants' pointers (one off the page, held at its edge), a
// presenter flash and a comment jump's pulse, comment badges of every sign (open, private,
// selected, rushing), audio pins with their take badges, the beacons and edge glow of arriving
// marks, and a page with its masking tapes (one hovered, with its play badge), a barre dial and
// an open comment's window. A picture matches when at most 0.01 % of its pixels differ by more than 24 in
// a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include "client/tests/theme_pictures.hpp"

#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/canvas_overlays_screens_scenes.hpp"

namespace shell = platform::shell;
namespace paint = client::canvas::paint;
namespace th = client::theme;
using th::AppTheme;
using th::Rect;
using th::Shapes;
using th::Vec2;
using theme_pictures::Picture;

namespace {

using canvas_overlays_screens::kHeight;
using canvas_overlays_screens::kWidth;
using canvas_overlays_screens::scenes;
using canvas_overlays_screens::Screen;

const theme_pictures::Program kProgram{"canvas_overlays_screens", "CANVAS_OVERLAYS_SCREENS_WRITE", kWidth, kHeight};

// A page of 595 × 842 points at scale 0.6, with a few staves for the marks to stand on.
paint::PageFrame page_frame() {
  client::canvas::paint::PagePlacement p;
  p.page_index = 0;
  p.scale = 0.6f;
  p.page_rect = Rect{{180, 20}, {180 + 595 * 0.6f, 20 + 842 * 0.6f}};
  p.visible = p.page_rect;
  return paint::PageFrame(p);
}

Shapes page_paper(const paint::PageFrame& frame) {
  Shapes out;
  const Rect r = frame.placement.page_rect;
  out.push_back(th::RectShape{r, 0, th::kWhite, th::Stroke{1, th::rgb(0xB0, 0xB0, 0xB0)}});
  for (int staff = 0; staff < 6; ++staff) {
    const float top = r.min.y + 60 + staff * 72.0f;
    for (int line = 0; line < 5; ++line) {
      const float y = top + line * 6.0f;
      out.push_back(th::LineShape{{r.min.x + 30, y}, {r.max.x - 30, y}, th::Stroke{0.8f, th::rgb(0x30, 0x30, 0x30)}});
    }
  }
  return out;
}

struct ScreensApp : shell::App {
  std::vector<Picture>* pictures;
  std::vector<Screen> screens = scenes();
  std::size_t at = 0;
  int frame_in_screen = 0;
  static constexpr int kFrames = 6;

  explicit ScreensApp(std::vector<Picture>* p) : pictures(p) {}

  AppTheme theme_of(std::size_t i) const { return th::kAllThemes[i % th::kThemeCount]; }

  void update(shell::Frame& frame) override {
    const AppTheme theme = theme_of(at);
    if (frame_in_screen == 0) th::apply_style(ImGui::GetCurrentContext(), theme);
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    dl->AddRectFilled({0, 0}, {float(kWidth), float(kHeight)}, th::to_toolkit(th::tokens_for(theme).inset));
    const paint::PageFrame page = page_frame();
    th::paint(dl, page_paper(page));
    th::paint(dl, screens[at].shapes(page, theme));
    if (screens[at].windows) screens[at].windows(page);
    // As the application does at the end of a frame: the glyphs drawn so far (the take badge's
    // note among them) join the atlas of the next frame.
    th::adopt_full_fonts(ImGui::GetCurrentContext());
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

int run_inside(const std::filesystem::path& refs) {
  // The comment window's time is drawn in UTC.
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::vector<Picture> pictures;
  pictures.reserve(16);
  std::vector<std::string> names;
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  const auto state =
      std::filesystem::temp_directory_path() / ("canvas_overlays_screens_state_" + std::to_string(::getpid()));
  options.state_dir = state;
  options.persist_window = false;
  options.vsync = false;
  auto result = shell::run("Tessaline", std::move(options), [&](shell::CreationContext& cc) {
    th::apply_style(cc.imgui, AppTheme::SonataGold);
    auto app = std::make_unique<ScreensApp>(&pictures);
    for (std::size_t i = 0; i < app->screens.size(); ++i)
      names.push_back(app->screens[i].name + "-" + std::string(th::app_theme_name(app->theme_of(i))));
    return app;
  });
  std::filesystem::remove_all(state);
  if (!result) {
    std::printf("[FAIL] the window ran: %s\n", result.error().c_str());
    return 1;
  }
  if (pictures.size() != names.size()) {
    std::printf("[FAIL] %zu pictures for %zu scenes\n", pictures.size(), names.size());
    return 1;
  }
  return theme_pictures::compare_or_write_named(kProgram, pictures, names, refs) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::xvfb_main(argc, argv, kProgram, "client/tests/canvas_overlays_screens", run_inside);
}
