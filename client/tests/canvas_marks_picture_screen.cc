// A page's settled marks drawn once into pictures on the GPU, in a real window under a virtual X
// screen, read back from the framebuffer. The same page with the same marks is drawn twice side
// by side: on the left through the marks cache with the window's pictures, on the right painted
// live, every shape into the frame. The two halves must hold the same pixels for pen ink,
// highlighter ink (multiplying the page, and as see-through shapes), barres, ligados and texts,
// after new marks arrive, after a mark is moved and one erased, after a zoom step and a scroll; and the triangles the left half hands the renderer
// must stay as many whether the page holds a hundred marks or two thousand: a rectangle a kind of
// mark. The highlighter's ink is not pictured: it is the page's one mesh, multiplying the page
// (or its see-through shapes), built anew every frame.
//
// Run without a display it starts itself again under xvfb-run.
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "client/src/highlighter_layer/multiply_gl.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/canvas/paint/draw_page.hpp"
#include "client/src/canvas/paint/marks_cache.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/canvas/view_frame/view_turn.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "tests/support/screen_readback.hpp"
#include "tests/support/tool_process.hpp"

namespace client::canvas::view_frame {
template <class R>
std::vector<uint8_t> encode(const R& r);
}  // namespace client::canvas::view_frame

namespace shell = platform::shell;
namespace crdt = platform::crdt;
namespace paint = client::canvas::paint;
namespace fs = std::filesystem;
using paint::Vec2;

namespace {

using test_support::check;

using test_support::Readback;
using Read = test_support::ReadFrame;

template <class T>
void put(crdt::Doc& doc, std::string_view map, const T& rec) {
  const client::canvas::view_frame::TurnScope unturned(client::geometry::Rotation{0});
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  if (txn) m.insert(*txn, rec.id, crdt::Value::bytes(client::canvas::view_frame::encode(rec)));
}

void remove(crdt::Doc& doc, std::string_view map, const std::string& key) {
  auto m = doc.get_or_insert_map(map);
  if (auto txn = doc.transact_mut()) m.remove(*txn, key);
}

// The n-th stroke: a wave across the page at a height of its own, every seventh a highlighter.
client::model::StrokeData stroke(int n, float shift = 0) {
  client::model::StrokeData s;
  s.id = "stroke-" + std::to_string(n);
  s.author = "ana";
  const float y = 0.05f + 0.9f * float(n % 89) / 89.0f;
  const float x = 0.05f + 0.03f * float(n % 11) + shift;
  s.points = {{x, y}, {x + 0.2f, y + 0.02f}, {x + 0.45f, y - 0.015f}, {x + 0.7f, y + 0.01f}};
  s.color = {std::uint8_t(40 * (n % 6)), std::uint8_t(60 + n % 150), std::uint8_t(200 - n % 120), 255};
  const bool highlighter = n % 7 == 3;
  s.thickness = highlighter ? 9.0f : 1.5f + float(n % 3);
  if (highlighter) s.color = {255, std::uint8_t(200 + n % 50), 0, 255};
  return s;
}

client::model::TextData text(int n) {
  client::model::TextData t;
  t.id = "text-" + std::to_string(n);
  t.author = "ana";
  t.pos = {0.1f + 0.15f * float(n % 5), 0.1f + 0.08f * float(n % 11)};
  t.text = "Allegro " + std::to_string(n);
  t.size = 12.0f + float(n % 3) * 4;
  t.color = {20, 20, std::uint8_t(100 + n * 10 % 150), 255};
  return t;
}

client::model::BarreData barre(int n) {
  client::model::BarreData b;
  b.id = "barre-" + std::to_string(n);
  b.author = "ana";
  b.start = {0.15f, 0.5f + 0.05f * float(n)};
  b.end = {0.75f, 0.52f + 0.05f * float(n)};
  b.label = "CV";
  b.color = {180, 30, 30, 255};
  return b;
}

client::model::LigadoData ligado(int n) {
  client::model::LigadoData l;
  l.id = "ligado-" + std::to_string(n);
  l.author = "ana";
  l.start = {0.2f, 0.3f + 0.07f * float(n)};
  l.end = {0.6f, 0.3f + 0.07f * float(n)};
  l.bow = 0.02f;
  l.articulation = n % 2 ? "H" : "P";
  l.color = {30, 120, 30, 255};
  return l;
}

constexpr int kWindowW = 840, kWindowH = 560;

// One stage: a change to the marks or the view, then two frames, the second read back.
struct Stage {
  std::string what;
  std::function<void()> change;
};

struct ScreenApp : shell::App {
  crdt::Doc doc;
  paint::MarksCache cache;
  Vec2 corner{10, 10};  // the left page's corner; the right one's is kWindowW / 2 further
  Vec2 size{300, 400};
  bool plain = false;  // the highlighter as see-through shapes rather than multiplying
  // The page as an image copied texel on pixel, as the board shows one, the left half's marks
  // folded into it; `lit`: a search highlight between the image and the marks (no fold then).
  bool image = false, lit = false;
  GLuint page_texture = 0;
  int texture_w = 0, texture_h = 0;
  int print_x = 40, texture_print_x = 40;  // where the bar of print stands on the image
  bool folded = false;  // the left page was laid as one composed texture
  std::vector<Stage> stages;
  std::size_t stage = 0;
  int frame_in_stage = 0;
  Readback read;
  std::function<void(const Stage&, const Readback&)> compare;
  // The vertices the left page's marks other than the highlighter's added to the frame's draw
  // list, and the highlighter ink's (its mesh, or its see-through shapes).
  std::size_t left_vertices = 0;
  std::size_t highlighter_vertices = 0;

  ScreenApp() { cache.use_pictures(client::canvas::make_gl_marks_pictures()); }

  paint::MarkupInput input(float x, bool pictured) {
    paint::MarkupInput in;
    const Vec2 at{corner.x + x, corner.y};
    in.placement = paint::PagePlacement{0, {at, at + size}, {{x, 0}, {x + kWindowW / 2.0f, float(kWindowH)}},
                                        size.x / 600.0f};
    in.doc = &doc;
    in.plain_highlighter = plain;
    in.seams = paint::MarkupSeams::stand_in();
    if (pictured) in.cache = &cache;
    return in;
  }

  // The page's image at the window's scale: the same paper and print as drawn.
  void make_page_texture(int w, int h) {
    if (page_texture && texture_w == w && texture_h == h && texture_print_x == print_x) return;
    // The print moved: the same image filled again in place, as a sharper rendering is.
    const bool refill = page_texture && texture_w == w && texture_h == h;
    if (page_texture && !refill) glDeleteTextures(1, &page_texture);
    const float ppp = ImGui::GetIO().DisplayFramebufferScale.y;
    std::vector<unsigned char> px(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool print = x >= int(float(print_x) * ppp) && x < int(float(print_x + 12) * ppp) && y >= int(30 * ppp) && y < h - int(30 * ppp);
        unsigned char* c = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        // Refilled, the paper is bluer too (where no mark covers it).
        const bool moved = print_x != 40;
        c[0] = print ? 20 : moved ? 235 : 250, c[1] = print ? 20 : moved ? 240 : 248, c[2] = print ? 20 : 240, c[3] = 255;
        if (moved && !print) c[2] = 252;
      }
    if (!refill) glGenTextures(1, &page_texture);
    glBindTexture(GL_TEXTURE_2D, page_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    texture_w = w, texture_h = h, texture_print_x = print_x;
    shell::note_texture_pixels_changed(ImTextureID(std::intptr_t(page_texture)));
  }

  void draw_half(ImDrawList* dl, float x, bool pictured) {
    const Vec2 at{corner.x + x, corner.y};
    dl->PushClipRect({x, 0}, {x + kWindowW / 2.0f, float(kWindowH)});
    std::optional<paint::PageFold> fold;
    if (image) {
      const float ppp = ImGui::GetIO().DisplayFramebufferScale.y;
      make_page_texture(int(std::lround(size.x * ppp)), int(std::lround(size.y * ppp)));
      dl->AddCallback(client::canvas::page_copy_callback(), nullptr);
      dl->AddImage(ImTextureID(std::intptr_t(page_texture)), {at.x, at.y}, {at.x + size.x, at.y + size.y});
      const int command = dl->CmdBuffer.Size - 2;
      dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
      fold = paint::PageFold{command, std::uintptr_t(page_texture), texture_w, texture_h, std::round(at.x * ppp),
                             std::round(at.y * ppp)};
      // A search match: see-through over the image and under the marks.
      if (lit) dl->AddRectFilled({at.x + 60, at.y + 100}, {at.x + 200, at.y + 140}, IM_COL32(255, 220, 0, 90));
    } else {
      // The page: paper with a dark bar of print.
      dl->AddRectFilled({at.x, at.y}, {at.x + size.x, at.y + size.y}, IM_COL32(250, 248, 240, 255));
      dl->AddRectFilled({at.x + 40, at.y + 30}, {at.x + 52, at.y + size.y - 30}, IM_COL32(20, 20, 20, 255));
    }
    paint::PagePaint p = paint::paint_page_markups(input(x, pictured));
    p.framebuffer_scale = ImGui::GetIO().DisplayFramebufferScale.y;
    // The highlighter's pass keeps its mesh by page: the two halves show one page twice.
    if (auto* cb = std::get_if<client::highlighter_layer::CallbackShape>(&p.highlighter); cb && !pictured)
      cb->callback.page_key = 1;
    const int before = dl->VtxBuffer.Size;
    // As the board does: folded only while the search lays nothing between.
    paint::draw_page_paint(dl, p, pictured && fold && !lit ? &*fold : nullptr);
    if (pictured) {
      folded = p.page && p.page->folded_texture && fold &&
               dl->CmdBuffer[fold->command].TextureId == ImTextureID(p.page->folded_texture);
      left_vertices = std::size_t(dl->VtxBuffer.Size - before);
      highlighter_vertices = 0;
      if (const auto* cb = std::get_if<client::highlighter_layer::CallbackShape>(&p.highlighter))
        highlighter_vertices = cb->callback.mesh.vertices.size();
      if (const auto* shapes = std::get_if<client::theme::Shapes>(&p.highlighter)) {
        ImDrawList alone(dl->_Data);
        alone._ResetForNewFrame();
        alone.PushClipRectFullScreen();
        alone.PushTextureID(dl->_CmdHeader.TextureId);
        client::theme::paint(&alone, *shapes);
        highlighter_vertices = std::size_t(alone.VtxBuffer.Size);
        left_vertices -= highlighter_vertices;
      }
    }
    dl->PopClipRect();
  }

  void update(shell::Frame& frame) override {
    if (stage >= stages.size()) {
      frame.close_window();
      return;
    }
    if (frame_in_stage == 0) stages[stage].change();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    dl->AddRectFilled({0, 0}, {float(kWindowW), float(kWindowH)}, IM_COL32(90, 90, 100, 255));
    draw_half(dl, 0, true);
    draw_half(dl, kWindowW / 2.0f, false);
    if (++frame_in_stage == 2) {
      read = {};
      shell::add_paint_callback(dl, {0, 0, 0, 0}, std::make_shared<Read>(&read));
    } else if (frame_in_stage == 3) {
      if (read.done) compare(stages[stage], read);
      else check(false, stages[stage].what + ": the framebuffer was read back");
      ++stage;
      frame_in_stage = 0;
    }
    frame.request_repaint();
  }
};

// The two halves pixel by pixel: equal but for rounding. A mark's edge blends once into a picture
// and once into the frame, each rounded to 8 bits, and where two thousand strokes cross the
// roundings of one pixel add up: a level or two, three at a rare crossing.
void compare_halves(const Stage& s, const Readback& r, const fs::path& dir, int index) {
  const int half = kWindowW / 2;
  int worst = 0;
  std::size_t off = 0, inked = 0;
  for (int y = 0; y < kWindowH; ++y)
    for (int x = 0; x < half; ++x) {
      const unsigned char* a = r.at(x, y);
      const unsigned char* b = r.at(x + half, y);
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
      worst = std::max(worst, d);
      off += d > 2 ? 1 : 0;
      // Pixels the marks changed from the paper or the print.
      inked += (b[0] != 250 || b[1] != 248 || b[2] != 240) && !(b[0] == 20 && b[1] == 20 && b[2] == 20) &&
                       !(b[0] == 90 && b[1] == 90 && b[2] == 100)
                   ? 1
                   : 0;
    }
  std::printf("       %s: largest difference %d, %zu pixels differ by more than 2, %zu pixels inked\n", s.what.c_str(),
              worst, off, inked);
  check(inked > 1000, s.what + ": the marks are drawn");
  check(worst <= 3 && off * 10000 <= inked,
        s.what + ": the pictured page matches the page painted live (within 2 levels, 3 at one pixel in 10,000)");
  if (off) {
    std::ofstream out(dir / ("stage-" + std::to_string(index) + ".ppm"), std::ios::binary);
    out << "P6\n" << kWindowW << " " << kWindowH << "\n255\n";
    for (int y = 0; y < kWindowH; ++y)
      for (int x = 0; x < kWindowW; ++x) out.write(reinterpret_cast<const char*>(r.at(x, y)), 3);
  }
}

int run_inside(const fs::path& dir) {
  shell::NativeOptions options;
  options.window.inner_size = shell::Vec2{float(kWindowW), float(kWindowH)};
  options.state_dir = dir;
  options.persist_window = false;
  options.vsync = false;
  ScreenApp* app = nullptr;
  std::vector<std::size_t> vertices;  // at each stage
  std::vector<std::size_t> highlighter;  // the highlighter ink's vertices at each stage
  std::vector<std::uint64_t> drawn;   // pictures drawn into, at each stage
  std::vector<bool> folded;           // the left page laid as one texture, at each stage
  std::vector<std::uint64_t> composed, areas;  // pixels of the image composed again, and their areas
  std::uint64_t image_pixels = 0;              // the page's image's, at the last stage
  int index = 0;
  auto result = shell::run("Tessaline marks pictures", std::move(options), [&](shell::CreationContext& cc) {
    // The live page's multiply pass, built as the application builds it when its window is made.
    if (cc.gpu && cc.gpu->resources) client::highlighter_layer::install(*cc.gpu->resources);
    auto made = std::make_unique<ScreenApp>();
    app = made.get();
    ScreenApp& a = *made;
    a.compare = [&, dir](const Stage& s, const Readback& r) {
      compare_halves(s, r, dir, index++);
      vertices.push_back(a.left_vertices);
      highlighter.push_back(a.highlighter_vertices);
      drawn.push_back(a.cache.counts.pictures_drawn);
      folded.push_back(a.folded);
      composed.push_back(a.cache.counts.pixels_composed);
      areas.push_back(a.cache.counts.areas_composed);
      image_pixels = std::uint64_t(a.texture_w) * std::uint64_t(a.texture_h);
    };
    // Only pen ink for the count of vertices: the highlighter's pass keeps a mesh of its own.
    auto pens = [&a](int from, int to) {
      for (int n = from; n < to; ++n)
        if (n % 7 != 3) put(a.doc, "strokes_map", stroke(n));
    };
    a.stages = {
        {"a hundred pen strokes", [=] { pens(0, 100); }},
        {"two thousand pen strokes", [=] { pens(100, 2000); }},
        {"highlighter ink, texts, barres and ligados",
         [&a] {
           for (int n = 3; n < 200; n += 7) put(a.doc, "strokes_map", stroke(n));
           for (int n = 0; n < 12; ++n) put(a.doc, "texts_map", text(n));
           for (int n = 0; n < 4; ++n) put(a.doc, "barres_map", barre(n));
           for (int n = 0; n < 4; ++n) put(a.doc, "ligados_map", ligado(n));
         }},
        {"new marks arriving", [&a] {
           for (int n = 2000; n < 2010; ++n) put(a.doc, "strokes_map", stroke(n));
           put(a.doc, "texts_map", text(12));
         }},
        {"a stroke moved and a text erased", [&a] {
           put(a.doc, "strokes_map", stroke(40, 0.1f));
           remove(a.doc, "texts_map", "text-3");
         }},
        {"a barre erased", [&a] { remove(a.doc, "barres_map", "barre-1"); }},
        {"a zoom step", [&a] { a.size = {360, 480}; }},
        {"a scroll by whole pixels", [&a] { a.corner = {4, -37}; }},
        {"the highlighter drawn as see-through shapes", [&a] { a.plain = true; }},
        {"highlighter ink arriving, drawn so", [&a] {
           for (int n = 2003; n < 2200; n += 7) put(a.doc, "strokes_map", stroke(n));
         }},
        {"the page's image with the marks folded into it (no highlighter ink)", [&a] {
           // Nor ink reaching past the page: that lies on the board, not on the image.
           for (int n = 0; n < 2200; ++n)
             if (n % 7 == 3 || n % 11 > 6) remove(a.doc, "strokes_map", "stroke-" + std::to_string(n));
           a.plain = false;
           a.image = true;
         }},
        {"new marks arriving into the folded image", [&a] {
           for (int n = 2200; n < 2210; ++n)
             if (n % 7 != 3 && n % 11 <= 6) put(a.doc, "strokes_map", stroke(n));
         }},
        {"a search highlight between the image and the marks", [&a] { a.lit = true; }},
        {"the search highlight gone", [&a] { a.lit = false; }},
        {"the page's image filled again in place", [&a] { a.print_x = 140; }},
        // The first near the page's top, the second near its foot: between them lies most of it.
        {"two marks arriving far apart in one frame", [&a] {
           put(a.doc, "strokes_map", stroke(2225));
           put(a.doc, "strokes_map", stroke(2402));
         }},
    };
    return made;
  });
  check(result.has_value(), "the window ran");
  check(app == nullptr || vertices.size() == 16, "every stage was drawn and read back");
  if (vertices.size() == 16) {
    check(!folded[9] && folded[10] && folded[11] && !folded[12] && folded[13] && folded[14],
          "the marks are folded into the page's image while nothing lies between them, and not under a search highlight");
    std::printf("       vertices handed over with the marks folded into the image: %zu\n", vertices[10]);
    check(vertices[10] < vertices[8], "folded, the marks hand the renderer fewer rectangles beside the image");
    std::printf("       vertices handed over by the pictured page: %zu at 100 strokes, %zu at 2,000\n", vertices[0],
                vertices[1]);
    check(vertices[0] > 0 && vertices[0] == vertices[1],
          "the pictured page hands the renderer as many vertices at 2,000 strokes as at 100");
    check(drawn[1] > drawn[0] && drawn[3] > drawn[2], "new marks are drawn into the pictures");
    // Pen ink, texts, barres and ligados: a rectangle each; the highlighter's ink its own mesh.
    std::printf("       vertices handed over with highlighter ink, texts, barres and ligados: %zu, and the ink's %zu\n",
                vertices[2], highlighter[2]);
    // Each mark's own pixels are composed again with the image, not the band between them.
    const std::uint64_t page_pixels = image_pixels;
    std::printf("       two marks far apart: %llu pixels composed again in %llu areas, of the image's %llu\n",
                (unsigned long long)(composed[15] - composed[14]), (unsigned long long)(areas[15] - areas[14]),
                (unsigned long long)page_pixels);
    check(folded[15] && areas[15] - areas[14] >= 2 && composed[15] > composed[14] &&
              (composed[15] - composed[14]) * 4 <= page_pixels,
          "marks arriving far apart compose their own areas again, a small part of the page");
    check(vertices[2] <= 4 * 4 && vertices[9] <= 4 * 4,
          "every kind of mark but the highlighter's reaches the renderer as one rectangle");
    check(highlighter[0] == 0 && highlighter[2] > 0 && highlighter[9] > 0 && highlighter[10] == 0,
          "the highlighter's ink, multiplying or see-through, is drawn from its records every frame");
  }
  return test_support::screen_failures() == 0 ? 0 : 1;
}


}  // namespace

int main(int argc, char** argv) {
  return test_support::screen_main(argc, argv, "tessaline-marks-pictures", run_inside);
}
