// The chord-diagram editor over a page in the headless toolkit: placed inside the board, a click
// per cell, a drag along a fret for a barre, Done and the closing click outside.
#include <gtest/gtest.h>

#include <cmath>

#include "client/src/canvas/overlays/diagram_editor.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::canvas::overlays {
namespace {

// A grid of 6 strings 20 points apart and 4 frets 30 points apart below an open/mute row.
editors::Cell grid_cell(Vec2 p, Vec2 origin, float) {
  const Vec2 d = p - origin;
  const int string = int(std::lround(d.x / 20)) + 1;
  if (string < 1 || string > 6 || d.y < -30 || d.y > 120) return {};
  if (d.y < 0) return {editors::Cell::Kind::OpenMute, string, 0};
  return {editors::Cell::Kind::Fret, string, std::uint8_t(d.y / 30 + 1)};
}

struct Fixture {
  theme::testing::Harness h;
  model::FretboardEditor e;
  bool armed = false;
  bool closed = false;
  Rect area;
  ChordGrid grid{{100, 120}, grid_cell, {}};

  void frame() {
    h.frame([&] {
      const float scale = editors::chord_editor_scale(e.diagram.size);
      DiagramArea a{"fretboard_editor", {1200, 700}, editors::chord_editor_size(grid.box, scale), {{0, 0}, {1280, 800}}};
      const bool c = show_diagram_editor(a, armed, [&](const Rect& r) {
        area = r;
        return chord_editor_body(e, r, scale, grid);
      });
      closed = closed || c;
    });
  }
  Vec2 origin() const { return area.min + Vec2{0.13f * 240, 0.13f * 240}; }
  void click(Vec2 p) {
    h.move({p.x, p.y});
    h.press(true);
    frame();
    h.press(false);
    frame();
  }
  // A press at `from`, a first move to `begin` (where the drag begins), then on to `to`.
  void drag(Vec2 from, Vec2 begin, Vec2 to) {
    h.move({from.x, from.y});
    h.press(true);
    frame();
    h.move({begin.x, begin.y});
    frame();
    for (int i = 1; i <= 4; ++i) {
      const Vec2 p = begin + (to - begin) * (float(i) / 4);
      h.move({p.x, p.y});
      frame();
    }
    h.press(false);
    frame();
  }
  void drag(Vec2 from, Vec2 to) { drag(from, from + (to - from) * 0.1f, to); }
};

// Escape closes the editor, from its first frame on.
TEST(CanvasOverlaysDiagramEditor, EscapeClosesIt) {
  Fixture f;
  f.h.key(ImGuiKey_Escape, true);
  f.frame();
  f.h.key(ImGuiKey_Escape, false);
  EXPECT_TRUE(f.closed);
}

TEST(CanvasOverlaysDiagramEditor, ClicksDragsDoneAndOutside) {
  Fixture f;
  f.frame();
  // Anchored near the bottom-right corner: pushed up and left inside the board.
  EXPECT_EQ(f.area.max, (Vec2{1280, 800}));
  EXPECT_TRUE(f.armed);
  // Two clicks on string 3, fret 2: a dot, then finger 1.
  const Vec2 cell = f.origin() + Vec2{40, 45};
  f.click(cell);
  f.click(cell);
  EXPECT_EQ(f.e.diagram.dots, (std::vector<model::Triple>{{3, 2, 1}}));
  // Open/mute row of string 1.
  f.click(f.origin() + Vec2{0, -15});
  EXPECT_EQ(f.e.diagram.open_mute[0], 1);
  // A drag along fret 2 from string 1 to string 5: a barre that takes the dot away.
  f.drag(f.origin() + Vec2{0, 45}, f.origin() + Vec2{80, 45});
  EXPECT_EQ(f.e.diagram.barre, (model::Triple{2, 1, 5}));
  EXPECT_TRUE(f.e.diagram.dots.empty());
  // The same drag again takes the barre away; one ending on another fret does nothing.
  f.drag(f.origin() + Vec2{0, 45}, f.origin() + Vec2{80, 45});
  EXPECT_FALSE(f.e.diagram.barre);
  f.drag(f.origin() + Vec2{0, 45}, f.origin() + Vec2{80, 75});
  EXPECT_FALSE(f.e.diagram.barre);
  EXPECT_FALSE(f.closed);
  // A click 1.5 points left of the editor keeps it; Done closes it.
  f.click(f.area.min + Vec2{-1.5f, 40});
  EXPECT_FALSE(f.closed);
  f.click({f.area.center().x, f.area.max.y - 5});
  EXPECT_TRUE(f.closed);
  Fixture g;
  g.frame();
  g.click(g.area.min + Vec2{-3, 40});
  EXPECT_TRUE(g.closed);
}

// The drag's first cell is the one under the pointer in the frame the drag begins (the press has
// moved past the toolkit's threshold), not the press's; a drag that begins on the open/mute row
// has no first cell, wherever it goes on.
TEST(CanvasOverlaysDiagramEditor, ADragStartsAtTheCellUnderThePointerWhenItBegins) {
  struct Case {
    Vec2 press, begin, end;
    std::optional<model::Triple> barre;
  };
  const Case cases[] = {
      {{0, 45}, {8, 45}, {80, 45}, model::Triple{2, 1, 5}},    // begins on string 1
      {{8, 45}, {16, 45}, {80, 45}, model::Triple{2, 2, 5}},   // pressed on string 1, begins on string 2
      {{0, 20}, {0, 35}, {80, 45}, model::Triple{2, 1, 5}},    // pressed on fret 1, begins on fret 2
      {{0, -25}, {0, -15}, {80, 45}, std::nullopt},            // begins on the open/mute row
  };
  for (const Case& c : cases) {
    Fixture f;
    f.frame();
    f.drag(f.origin() + c.press, f.origin() + c.begin, f.origin() + c.end);
    EXPECT_EQ(f.e.diagram.barre, c.barre) << c.press.x << "," << c.press.y << " -> " << c.begin.x << "," << c.begin.y;
  }
}

// The editor's state is its diagram, the stored id it re-edits, its page, the cell a drag began on
// and whether it has been shown; whether a press has begun its drag is the toolkit's to remember,
// so a press that began its drag on the open/mute row leaves the next press free to draw a barre.
TEST(CanvasOverlaysDiagramEditor, TheStateHoldsTheDiagramAndTheDragCellAndThePressIsRememberedByTheToolkit) {
  Fixture f;
  auto& [diagram, editing_id, page, drag_start, shown] = f.e;
  EXPECT_TRUE(diagram.dots.empty());
  EXPECT_FALSE(diagram.barre.has_value());
  EXPECT_FALSE(editing_id.has_value());
  EXPECT_EQ(page, 0u);
  EXPECT_FALSE(drag_start.has_value());
  EXPECT_FALSE(shown);
  f.frame();
  f.drag(f.origin() + Vec2{0, -25}, f.origin() + Vec2{0, -15}, f.origin() + Vec2{80, 45});
  EXPECT_FALSE(f.e.diagram.barre.has_value()) << "a drag begun on the open/mute row draws no barre";
  EXPECT_FALSE(f.e.drag_start.has_value());
  f.drag(f.origin() + Vec2{0, 45}, f.origin() + Vec2{8, 45}, f.origin() + Vec2{80, 45});
  EXPECT_EQ(f.e.diagram.barre, (model::Triple{2, 1, 5})) << "the next press begins its own drag";
}

}  // namespace
}  // namespace client::canvas::overlays
