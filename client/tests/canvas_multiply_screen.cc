// The highlighter's multiply pass in a real window under a virtual X screen: a page with a black
// note and a grey bar under five strokes (two of one yellow crossing, one blue, two of a
// half-transparent yellow crossing), read back from the framebuffer. Ink over paper takes the
// ink's colour, over black stays black, two strokes of one colour are no darker than one, two
// colours multiply; and the whole composite matches
// ImageMagick's Multiply of the page alone and the ink alone. A window whose creator never built
// the multiply pass shows no multiplied ink: the pass is built at start-up, not on first use.
//
// Run without a display it starts itself again under xvfb-run.
#include <imgui.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/src/highlighter_layer/multiply_gl.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/canvas/paint/draw_page.hpp"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "tests/support/screen_readback.hpp"
#include "tests/support/tool_process.hpp"

namespace shell = platform::shell;
namespace fs = std::filesystem;
using client::canvas::paint::HighlighterEntry;

namespace {

using test_support::check;

using test_support::Readback;
using Read = test_support::ReadFrame;

constexpr float kPageW = 300, kPageH = 240;

// The five strokes over a page whose corner is at x0.
std::vector<HighlighterEntry> strokes(float x0) {
  const client::canvas::paint::RecordColor yellow = {255, 230, 0, 255}, blue = {120, 200, 255, 255};
  const client::canvas::paint::RecordColor half_yellow = {255, 230, 0, 128};
  return {
      {{{x0 + 20, 80}, {x0 + 280, 80}}, yellow, 24},
      {{{x0 + 120, 20}, {x0 + 120, 220}}, yellow, 24},
      {{{x0 + 20, 170}, {x0 + 280, 170}}, blue, 24},
      {{{x0 + 140, 125}, {x0 + 190, 125}}, half_yellow, 12},
      {{{x0 + 165, 100}, {x0 + 165, 150}}, half_yellow, 12},
  };
}

client::canvas::paint::PagePaint ink_paint(float x0, std::uint32_t key) {
  client::canvas::paint::PagePaint p;
  p.highlighter = client::highlighter_layer::shape(strokes(x0), {}, {{x0, 0}, {x0 + kPageW, kPageH}}, false, key, 1);
  return p;
}

struct ScreenApp : shell::App {
  Readback* page_only;
  Readback* final_frame;
  int frames = 0;
  ScreenApp(Readback* a, Readback* b) : page_only(a), final_frame(b) {}
  void update(shell::Frame& frame) override {
    ++frames;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // Left: the page with its print, then the ink. Right: white paper with the same ink alone.
    dl->AddRectFilled({0, 0}, {kPageW, kPageH}, IM_COL32(255, 255, 255, 255));
    dl->AddRectFilled({50, 30}, {66, 210}, IM_COL32(0, 0, 0, 255));
    dl->AddRectFilled({200, 30}, {216, 210}, IM_COL32(128, 128, 128, 255));
    dl->AddRectFilled({kPageW, 0}, {2 * kPageW, kPageH}, IM_COL32(255, 255, 255, 255));
    if (frames >= 3) shell::add_paint_callback(dl, {0, 0, 0, 0}, std::make_shared<Read>(page_only));
    dl->PushClipRect({0, 0}, {kPageW, kPageH});
    client::canvas::paint::draw_page_paint(dl, ink_paint(0, 0));
    dl->PopClipRect();
    dl->PushClipRect({kPageW, 0}, {2 * kPageW, kPageH});
    client::canvas::paint::draw_page_paint(dl, ink_paint(kPageW, 1));
    dl->PopClipRect();
    if (frames >= 3) {
      shell::add_paint_callback(dl, {0, 0, 0, 0}, std::make_shared<Read>(final_frame));
      frame.close_window();
    } else {
      frame.request_repaint();
    }
  }
};

bool near(const unsigned char* p, int r, int g, int b, int tol = 2) {
  return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

std::string rgb(const unsigned char* p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

void write_ppm(const fs::path& file, const Readback& r, int x0) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << int(kPageW) << " " << int(kPageH) << "\n255\n";
  for (int y = 0; y < int(kPageH); ++y)
    for (int x = 0; x < int(kPageW); ++x) out.write(reinterpret_cast<const char*>(r.at(x0 + x, y)), 3);
}

std::vector<unsigned char> read_ppm(const fs::path& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
  if (magic != "P6" || !in) px.clear();
  return px;
}

// One window of the scene, its creator building the multiply pass as the application's start-up
// does, or not.
bool run_window(const fs::path& dir, bool install, Readback& page_only, Readback& final_frame) {
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{2 * kPageW, kPageH};
  options.state_dir = dir;
  options.persist_window = false;
  options.vsync = false;
  auto result = shell::run("Tessaline highlighter", std::move(options), [&](shell::CreationContext& cc) {
    if (install && cc.gpu && cc.gpu->resources) client::highlighter_layer::install(*cc.gpu->resources);
    return std::make_unique<ScreenApp>(&page_only, &final_frame);
  });
  check(result.has_value(), "the window ran");
  check(page_only.done && final_frame.done, "the framebuffer was read back");
  return result.has_value() && page_only.done && final_frame.done;
}

int run_inside(const fs::path& dir) {
  {
    Readback page_only, final_frame;
    if (!run_window(dir, false, page_only, final_frame)) return 1;
    check(near(final_frame.at(250, 80), 255, 255, 255, 0),
          "without the pass built at start-up the ink is not multiplied (" + rgb(final_frame.at(250, 80)) + ")");
  }
  Readback page_only, final_frame;
  if (!run_window(dir, true, page_only, final_frame)) return 1;
  const auto& f = final_frame;
  const unsigned char* yellow = f.at(250, 80);
  check(near(yellow, 255, 230, 0), "yellow ink over paper is the ink's colour (" + rgb(yellow) + ")");
  check(near(f.at(58, 80), 0, 0, 0), "a black note under the ink stays black (" + rgb(f.at(58, 80)) + ")");
  check(near(f.at(208, 80), 128, 115, 0), "grey print under yellow is multiplied (" + rgb(f.at(208, 80)) + ")");
  const unsigned char* crossing = f.at(120, 80);
  check(near(crossing, yellow[0], yellow[1], yellow[2], 0),
        "two yellow strokes over each other are no darker than one (" + rgb(crossing) + ")");
  check(near(f.at(120, 170), 120, 180, 0), "yellow over blue multiplies the two (" + rgb(f.at(120, 170)) + ")");
  check(near(f.at(250, 130), 255, 255, 255, 0), "paper outside the ink is untouched");

  // Half-transparent yellow: its alpha blended into white, and no darker where two strokes cross.
  const unsigned char* half = f.at(150, 125);
  check(near(half, 255, 242, 127), "half-transparent yellow over paper is blended into white (" + rgb(half) + ")");
  check(near(f.at(165, 125), half[0], half[1], half[2], 1),
        "two half-transparent strokes of one colour crossing are no darker than one (" + rgb(f.at(165, 125)) + ")");

  // The composite against ImageMagick's Multiply of the page alone and the ink alone.
  write_ppm(dir / "page.ppm", page_only, 0);
  write_ppm(dir / "ink.ppm", f, int(kPageW));
  write_ppm(dir / "ours.ppm", f, 0);
  const auto im = test_support::run_tool({"/usr/bin/convert", (dir / "page.ppm").string(), (dir / "ink.ppm").string(),
                                          "-compose", "Multiply", "-composite", (dir / "reference.ppm").string()});
  check(im.status == 0, "ImageMagick composed the reference (" + im.err + ")");
  int w = 0, h = 0, w2 = 0, h2 = 0;
  const auto ref = read_ppm(dir / "reference.ppm", w, h);
  const auto ours = read_ppm(dir / "ours.ppm", w2, h2);
  check(!ref.empty() && ref.size() == ours.size(), "the two images have one size");
  if (!ref.empty() && ref.size() == ours.size()) {
    int worst = 0;
    std::size_t off = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
      const int d = std::abs(int(ref[i]) - int(ours[i]));
      worst = std::max(worst, d);
      off += d > 2 ? 1 : 0;
    }
    std::printf("       largest difference %d, %zu channels differ by more than 2\n", worst, off);
    check(off == 0, "the composite matches ImageMagick's Multiply within 2 levels");
  }
  return test_support::screen_failures() == 0 ? 0 : 1;
}


}  // namespace

int main(int argc, char** argv) {
  if (argc <= 2 && !fs::exists("/usr/bin/convert")) {
    std::printf("ImageMagick is not installed (run scripts/install-deps).\n");
    return 1;
  }
  return test_support::screen_main(argc, argv, "tessaline-highlighter", run_inside);
}
