// The page's stored marks kept between frames: a frame paints and tessellates only the marks
// made since the last one, an edit, a removal, a zoom or a change of look paints the run afresh,
// and what reaches the toolkit's draw list is what the pass without the cache gives.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <tuple>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/canvas/paint/draw_page.hpp"
#include "client/src/canvas/paint/marks_cache.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/model/marks.hpp"
#include "platform/src/crdt/doc.hpp"
#include "client/tests/canvas_paint_support.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::canvas::paint::marks_cache_tests {
namespace {

namespace crdt = platform::crdt;

using paint_testing::put;

void remove(crdt::Doc& doc, std::string_view map, const std::string& key) {
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  ASSERT_TRUE(txn);
  m.remove(*txn, key);
}

// The n-th stroke: a short wave across the page at its own height, a colour of its own, every
// seventh a highlighter.
model::StrokeData stroke(int n, std::uint16_t page = 0) {
  model::StrokeData s;
  s.id = "stroke-" + std::to_string(n);
  s.author = "ana";
  s.page_index = page;
  const float y = 0.05f + 0.9f * float(n % 97) / 97.0f;
  s.points = {{0.1f, y}, {0.3f, y + 0.01f}, {0.6f, y - 0.01f}, {0.9f, y}};
  s.color = {std::uint8_t(40 * (n % 6)), std::uint8_t(90 + n % 100), 30, 255};
  s.thickness = n % 7 == 3 ? 8.0f : 2.0f;
  return s;
}

model::TextData text(int n) {
  model::TextData t;
  t.id = "text-" + std::to_string(n);
  t.author = "ana";
  t.pos = {0.2f + 0.1f * float(n % 5), 0.3f + 0.05f * float(n % 9)};
  t.text = "Allegro " + std::to_string(n);
  t.size = 14;
  return t;
}

model::BarreData barre(int n) {
  model::BarreData b;
  b.id = "barre-" + std::to_string(n);
  b.author = "ana";
  b.start = {0.2f, 0.6f + 0.02f * float(n)};
  b.end = {0.7f, 0.6f + 0.02f * float(n)};
  return b;
}

// What a draw list holds, a triangle corner at a time: the texture, position, texel and colour
// of every index of every command, and a marker for each callback.
struct Corner {
  ImTextureID texture = nullptr;
  ImDrawVert v{};
  bool callback = false;
};

std::vector<Corner> corners(const ImDrawList& dl) {
  std::vector<Corner> out;
  for (const ImDrawCmd& cmd : dl.CmdBuffer) {
    if (cmd.UserCallback) {
      out.push_back({nullptr, {}, true});
      continue;
    }
    for (unsigned k = 0; k < cmd.ElemCount; ++k)
      out.push_back({cmd.TextureId, dl.VtxBuffer[int(cmd.VtxOffset + dl.IdxBuffer[int(cmd.IdxOffset + k)])], false});
  }
  return out;
}

// The same triangles, corner by corner: positions within a thousandth of a pixel (the cached
// geometry is tessellated at the page's corner and moved), texels and colours exact.
void expect_same_picture(const std::vector<Corner>& cached, const std::vector<Corner>& plain) {
  ASSERT_EQ(cached.size(), plain.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const Corner& a = cached[i];
    const Corner& b = plain[i];
    const bool same = a.callback == b.callback && a.texture == b.texture && std::abs(a.v.pos.x - b.v.pos.x) < 1e-3f &&
                      std::abs(a.v.pos.y - b.v.pos.y) < 1e-3f && a.v.uv.x == b.v.uv.x && a.v.uv.y == b.v.uv.y &&
                      a.v.col == b.v.col;
    if (!same && differ++ < 3) ADD_FAILURE() << "corner " << i << " differs";
  }
  EXPECT_EQ(differ, 0u);
}

class MarksCacheTest : public ::testing::Test {
 protected:
  theme::testing::Harness ui;
  crdt::Doc doc;
  MarksCache cache;
  // The page at scale 0.5 with its corner where the board puts it this frame.
  Vec2 corner{100, 50};
  Vec2 size{300, 400};
  std::uint64_t look = 0;

  MarkupInput input(bool cached) {
    MarkupInput in;
    in.placement = PagePlacement{0, {corner, corner + size}, {{0, 0}, {1280, 800}}, size.x / 600.0f};
    in.doc = &doc;
    in.look = look;
    if (cached) in.cache = &cache;
    return in;
  }

  // One frame: the page drawn through the cache and without it, each into a list of its own.
  std::pair<std::vector<Corner>, std::vector<Corner>> frame() {
    std::vector<Corner> cached, plain;
    ui.frame([&] {
      for (bool with_cache : {true, false}) {
        ImDrawList dl(ImGui::GetDrawListSharedData());
        dl._ResetForNewFrame();
        // Nothing culled: the toolkit leaves out text lines outside the clip while tessellating,
        // which the cache does once for every place the page takes.
        dl.PushClipRect(ImVec2(-1e9f, -1e9f), ImVec2(1e9f, 1e9f), false);
        dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
        const PagePaint p = paint_page_markups(input(with_cache));
        draw_page_paint(&dl, p);
        (with_cache ? cached : plain) = corners(dl);
      }
    });
    return {cached, plain};
  }
};

TEST_F(MarksCacheTest, AFrameAfterOneNewMarkPaintsAndTessellatesThatMarkAlone) {
  for (int n = 0; n < 400; ++n) put(doc, "strokes_map", stroke(n));
  for (int n = 0; n < 20; ++n) put(doc, "texts_map", text(n));
  frame();
  const MarksCache::Counts built = cache.counts;
  EXPECT_EQ(built.records_painted, 420u);

  // What one stroke of this kind makes, painted alone.
  crdt::Doc alone;
  put(alone, "strokes_map", stroke(400));
  MarkupInput one = input(false);
  one.doc = &alone;
  const std::size_t one_stroke = paint_page_markups(one).shapes.size();
  ASSERT_GT(one_stroke, 0u);

  put(doc, "strokes_map", stroke(400));
  auto [cached, plain] = frame();
  expect_same_picture(cached, plain);
  EXPECT_EQ(cache.counts.records_painted - built.records_painted, 1u);
  EXPECT_EQ(cache.counts.shapes_tessellated - built.shapes_tessellated, one_stroke);
  EXPECT_EQ(cache.counts.runs_repainted, built.runs_repainted);

  // Nothing new, and the page scrolled by whole pixels: nothing painted or tessellated, the
  // geometry moved.
  const MarksCache::Counts settled = cache.counts;
  corner = {100, 13};
  std::tie(cached, plain) = frame();
  expect_same_picture(cached, plain);
  EXPECT_EQ(cache.counts.records_painted, settled.records_painted);
  EXPECT_EQ(cache.counts.shapes_tessellated, settled.shapes_tessellated);
  EXPECT_EQ(cache.counts.runs_repainted, settled.runs_repainted);
  EXPECT_GT(cache.counts.vertices_replayed, settled.vertices_replayed);
}

TEST_F(MarksCacheTest, EditsRemovalsZoomAndLookPaintAfreshAndDrawWhatThePlainPassDraws) {
  for (int n = 0; n < 60; ++n) put(doc, "strokes_map", stroke(n));
  for (int n = 0; n < 6; ++n) put(doc, "texts_map", text(n));
  for (int n = 0; n < 3; ++n) put(doc, "barres_map", barre(n));
  frame();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool repaints;
  };
  const std::vector<Case> cases = {
      {"a stroke made", [&] { put(doc, "strokes_map", stroke(60)); }, false},
      {"a text and a barre made in one frame",
       [&] {
         put(doc, "texts_map", text(6));
         put(doc, "barres_map", barre(3));
       },
       false},
      {"a stroke recoloured",
       [&] {
         model::StrokeData s = stroke(12);
         s.color = {250, 0, 0, 255};
         put(doc, "strokes_map", s);
       },
       true},
      {"a stroke moved to another page", [&] { put(doc, "strokes_map", stroke(13, 1)); }, true},
      {"a stroke removed", [&] { remove(doc, "strokes_map", "stroke-14"); }, true},
      {"a text removed", [&] { remove(doc, "texts_map", "text-2"); }, true},
      {"the removed stroke made again", [&] { put(doc, "strokes_map", stroke(14)); }, true},
      {"zoomed in", [&] { size = {450, 600}; }, true},
      {"the look changed (fonts, theme, selection)", [&] { look = 7; }, true},
      {"scrolled by whole pixels", [&] { corner = {80, 10}; }, false},
      // Texts are placed on whole pixels: their run is painted for the new fraction.
      {"scrolled to a fraction of a pixel", [&] { corner = {80.5f, 10.25f}; }, true},
      {"a stroke made there", [&] { put(doc, "strokes_map", stroke(61)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MarksCache::Counts before = cache.counts;
    c.change();
    auto [cached, plain] = frame();
    expect_same_picture(cached, plain);
    EXPECT_EQ(cache.counts.runs_repainted > before.runs_repainted, c.repaints);
  }
}

TEST_F(MarksCacheTest, AnotherDocumentEmptiesTheCache) {
  for (int n = 0; n < 10; ++n) put(doc, "strokes_map", stroke(n));
  frame();
  doc = crdt::Doc();
  put(doc, "strokes_map", stroke(3));
  auto [cached, plain] = frame();
  expect_same_picture(cached, plain);
  EXPECT_FALSE(plain.empty());
}

// Pictures that hold nothing, counted: which are alive, and how many shapes' vertices reached them.
struct CountedPictures : MarksPictures {
  std::set<std::uintptr_t> alive;
  std::uintptr_t next = 1;
  std::size_t vertices = 0;
  std::uintptr_t make(int w, int h) override {
    if (w <= 0 || h <= 0) return 0;
    alive.insert(next);
    return next++;
  }
  void clear(std::uintptr_t) override {}
  void draw(std::uintptr_t picture, ImDrawList& list, Vec2, float) override {
    EXPECT_TRUE(alive.count(picture));
    vertices += std::size_t(list.VtxBuffer.Size);
  }
  void release(std::uintptr_t picture) override { EXPECT_EQ(alive.erase(picture), 1u); }
  int largest() const override { return 8192; }
};

TEST_F(MarksCacheTest, PicturesAreKeptForThePagesDrawnLastAndReleasedWithThem) {
  auto pictures = std::make_shared<CountedPictures>();
  cache.use_pictures(pictures);
  for (std::uint16_t page = 0; page < 10; ++page)
    for (int n = 100 * page; n < 100 * page + 6; ++n)
      if (n % 7 != 3) put(doc, "strokes_map", stroke(n, page));  // pen ink, no highlighter
  auto draw_page = [&](std::uint16_t page) {
    ui.frame([&] {
      ImDrawList dl(ImGui::GetDrawListSharedData());
      dl._ResetForNewFrame();
      dl.PushClipRect(ImVec2(-1e9f, -1e9f), ImVec2(1e9f, 1e9f), false);
      dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
      MarkupInput in = input(true);
      in.placement.page_index = page;
      const PagePaint p = paint_page_markups(in);
      draw_page_paint(&dl, p);
      // The page's marks reach the draw list as one picture laid over it, not as their triangles.
      EXPECT_EQ(dl.VtxBuffer.Size, 4) << "page " << page;
    });
  };
  draw_page(0);
  EXPECT_EQ(pictures->alive.size(), 1u);
  EXPECT_GT(pictures->vertices, 0u);
  // A mark made later is drawn into the picture alone.
  const std::size_t before = pictures->vertices;
  put(doc, "strokes_map", stroke(7, 0));
  draw_page(0);
  EXPECT_GT(pictures->vertices, before);
  EXPECT_LT(pictures->vertices - before, before);
  EXPECT_EQ(pictures->alive.size(), 1u);
  // Scrolled through every page: the four drawn last hold pictures, the others none.
  for (std::uint16_t page = 0; page < 10; ++page) draw_page(page);
  EXPECT_EQ(pictures->alive.size(), 4u);
  // A page that comes back is painted again into a picture of its own.
  draw_page(2);
  EXPECT_EQ(pictures->alive.size(), 4u);
  cache.clear();
  EXPECT_TRUE(pictures->alive.empty());
}

// The box of a list's vertices: x0, y0, x1, y1.
std::array<float, 4> box(const ImDrawList& dl) {
  std::array<float, 4> b{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const ImDrawVert& v : dl.VtxBuffer)
    b = {std::min(b[0], v.pos.x), std::min(b[1], v.pos.y), std::max(b[2], v.pos.x), std::max(b[3], v.pos.y)};
  return b;
}

TEST_F(MarksCacheTest, APictureIsLaidOverThePartItsMarksReachAlone) {
  cache.use_pictures(std::make_shared<CountedPictures>());
  // The page's boxes drawn through the pictures and painted live.
  auto boxes = [&] {
    std::array<float, 4> pictured{}, live{};
    int pictured_vertices = 0;
    ui.frame([&] {
      for (bool with_cache : {true, false}) {
        ImDrawList dl(ImGui::GetDrawListSharedData());
        dl._ResetForNewFrame();
        dl.PushClipRect(ImVec2(-1e9f, -1e9f), ImVec2(1e9f, 1e9f), false);
        dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
        draw_page_paint(&dl, paint_page_markups(input(with_cache)));
        (with_cache ? pictured : live) = box(dl);
        if (with_cache) pictured_vertices = dl.VtxBuffer.Size;
      }
    });
    return std::tuple{pictured, live, pictured_vertices};
  };
  auto expect_covers = [](const std::array<float, 4>& pictured, const std::array<float, 4>& live, const char* what) {
    // Every pixel the marks reach, and at most a few pixels more on each side.
    for (int k = 0; k < 2; ++k) {
      EXPECT_LE(pictured[k], live[k]) << what;
      EXPECT_GE(pictured[k], live[k] - 4) << what;
      EXPECT_GE(pictured[k + 2], live[k + 2]) << what;
      EXPECT_LE(pictured[k + 2], live[k + 2] + 4) << what;
    }
  };
  model::StrokeData high = stroke(1);  // near the top of the page
  high.points = {{0.2f, 0.1f}, {0.3f, 0.12f}};
  put(doc, "strokes_map", high);
  auto [one, one_live, vertices] = boxes();
  EXPECT_EQ(vertices, 4);
  expect_covers(one, one_live, "one short stroke");
  EXPECT_LT(one[3] - one[1], size.y / 4) << "the picture is laid over the stroke, not the page";
  // A stroke that arrives far below: the part laid grows to take it too.
  model::StrokeData low = stroke(2);
  low.points = {{0.6f, 0.8f}, {0.8f, 0.85f}};
  put(doc, "strokes_map", low);
  auto [two, two_live, two_vertices] = boxes();
  EXPECT_EQ(two_vertices, 4);
  expect_covers(two, two_live, "a stroke arriving below");
  // The one far below erased: the page is painted afresh, and the part laid shrinks back.
  remove(doc, "strokes_map", low.id);
  auto [back, back_live, back_vertices] = boxes();
  EXPECT_EQ(back_vertices, 4);
  expect_covers(back, back_live, "the stroke below erased");
  // Every mark erased: nothing is laid.
  remove(doc, "strokes_map", high.id);
  auto [none, none_live, none_vertices] = boxes();
  EXPECT_EQ(none_vertices, 0);
}

// The areas a fold composes again: marks far apart stay apart, overlapping or neighbouring ones
// become one, and the list stays short without any two areas overlapping (a pixel composed twice
// would take a mark's colour twice).
TEST(DirtyAreas, FarApartStayApartOverlappingOrBesideMergeAndTheListStaysShort) {
  struct Case {
    const char* what;
    std::vector<PixelArea> added;
    std::vector<PixelArea> expected;  // in any order
  };
  const std::vector<Case> cases = {
      {"a stroke near the top and one near the foot", {{10, 10, 400, 30}, {10, 900, 400, 920}},
       {{10, 10, 400, 30}, {10, 900, 400, 920}}},
      {"two that overlap", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {{0, 0, 150, 150}}},
      {"two side by side", {{0, 0, 100, 20}, {100, 0, 200, 20}}, {{0, 0, 200, 20}}},
      {"a third joining two apart", {{0, 0, 100, 20}, {0, 200, 100, 220}, {0, 10, 100, 210}}, {{0, 0, 100, 220}}},
      {"nothing", {{5, 5, 5, 50}, {9, 9, 3, 3}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<PixelArea> areas;
    for (const PixelArea& a : c.added) add_area(areas, a);
    std::vector<PixelArea> got = areas, want = c.expected;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.what;
  }
  // Twenty marks at twenty heights: a few areas, none overlapping, every mark's pixels within one.
  std::vector<PixelArea> areas, marks;
  for (int n = 0; n < 20; ++n) marks.push_back({20 + 7 * n, 40 * ((n * 7) % 20), 300 + 7 * n, 40 * ((n * 7) % 20) + 12});
  for (const PixelArea& m : marks) add_area(areas, m);
  EXPECT_LE(areas.size(), 8u);
  EXPECT_GE(areas.size(), 2u);
  for (std::size_t i = 0; i < areas.size(); ++i)
    for (std::size_t j = i + 1; j < areas.size(); ++j)
      EXPECT_FALSE(areas[i][0] < areas[j][2] && areas[j][0] < areas[i][2] && areas[i][1] < areas[j][3] &&
                   areas[j][1] < areas[i][3]);
  for (const PixelArea& m : marks)
    EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const PixelArea& a) {
      return a[0] <= m[0] && a[1] <= m[1] && m[2] <= a[2] && m[3] <= a[3];
    }));
  // Spread evenly down the page, the gaps between most of them are still left out of their union,
  // the band from the first to the last.
  EXPECT_LT(pixels_of(areas) * 4, std::uint64_t(433 - 20) * std::uint64_t(772) * 3);
}

}  // namespace
}  // namespace client::canvas::paint::marks_cache_tests
