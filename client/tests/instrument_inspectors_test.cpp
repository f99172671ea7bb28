// The keyboard and fingerboard inspectors in the headless frame loop: window sizes, the button
// row and its border, key taps, the "Done" strip, the fingerboard's cells, margins and placement,
// the first-frame click, Escape, and what closing stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/instrument_inspectors/inspectors.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::instrument_inspectors {
namespace {

using theme::testing::Harness;
namespace pk = shared::piano_keyboard;
namespace vf = shared::violin_fingerboard;

PianoKeyboardData keyboard(std::uint8_t octaves, std::vector<pk::KeyDot> keys) {
  PianoKeyboardData d;
  d.octaves = octaves;
  d.keys = std::move(keys);
  return d;
}

std::optional<Rect> window_rect(std::string_view name) {
  ImGuiWindow* w = ImGui::FindWindowByName(std::string(name).c_str());
  if (!w) return std::nullopt;
  return Rect{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
}

TEST(KeyboardInspector, WindowSizes) {
  const Vec2 two = keyboard_inspector_size(2);
  EXPECT_FLOAT_EQ(two.x, 348);
  EXPECT_NEAR(two.y, 46.0f * 320 / 109 + 86, 1e-3);
  EXPECT_NEAR(two.y, 221.05f, 0.01f);
  const Vec2 three = keyboard_inspector_size(3);
  EXPECT_FLOAT_EQ(three.x, 348);
  EXPECT_NEAR(three.y, 179.16f, 0.01f);
}

TEST(KeyboardInspector, ControlsAndCaptions) {
  auto d = keyboard(3, {{0, 1}, {30, 2}, {36, 3}});
  EXPECT_EQ(label(KeyboardControl::Octaves, d), "3 oct");
  apply(KeyboardControl::Octaves, d);
  EXPECT_EQ(d.octaves, 2);
  EXPECT_EQ(d.keys, (std::vector<pk::KeyDot>{{0, 1}}));
  EXPECT_EQ(label(KeyboardControl::Octaves, d), "2 oct");
  apply(KeyboardControl::TransposeDown, d);
  EXPECT_TRUE(d.keys.empty());
  d.keys = {{24, 2}, {3, 4}};
  apply(KeyboardControl::TransposeUp, d);
  EXPECT_EQ(d.keys, (std::vector<pk::KeyDot>{{4, 4}}));
  EXPECT_EQ(label(KeyboardControl::Labels, d), "1\u20135");
  apply(KeyboardControl::Labels, d);
  EXPECT_EQ(d.labels, pk::KeyLabels::Pitches);
  EXPECT_EQ(d.keys, (std::vector<pk::KeyDot>{{4, 4}}));
  EXPECT_EQ(label(KeyboardControl::Labels, d), "C D E");
  EXPECT_EQ(label(KeyboardControl::Hand, d), "RH");
  apply(KeyboardControl::Hand, d);
  EXPECT_EQ(label(KeyboardControl::Hand, d), "LH");
  EXPECT_EQ(label(KeyboardControl::TransposeDown, d), "\u266d down");
  EXPECT_EQ(label(KeyboardControl::TransposeUp, d), "\u266f up");
}

TEST(KeyboardInspector, ClicksInTheHarness) {
  Harness h;
  auto d = keyboard(2, {});
  const float unit = pk::editor_multiplier(2);
  bool finish = false;
  const Vec2 at = {100, 80};
  auto body = [&] {
    draw_piano_keyboard_inspector(Rect::from_size(at, keyboard_inspector_size(d.octaves)), d, unit, finish);
  };
  for (int i = 0; i < 2; ++i) h.frame(body);
  const auto rect = window_rect(kKeyboardArea);
  ASSERT_TRUE(rect);
  EXPECT_FLOAT_EQ(rect->width(), 348);
  EXPECT_NEAR(rect->height(), 221.05f, 1);  // the toolkit keeps windows to whole points

  // Key 0 (C) clicked six times: fingers 1 to 5, then no dot.
  const Vec2 c_key = {at.x + kMargin + (2 + 3.5f) * unit, at.y + kMargin + 30 * unit};
  for (int f = 1; f <= 5; ++f) {
    h.click({c_key.x, c_key.y}, body);
    ASSERT_EQ(d.keys, (std::vector<pk::KeyDot>{{0, static_cast<std::uint8_t>(f)}}));
  }
  h.click({c_key.x, c_key.y}, body);
  EXPECT_TRUE(d.keys.empty());

  // The border between the octave and labels cells belongs to the octave cell.
  const Rect w = *rect;
  const Rect octave_cell = keyboard_button_cell(w, 2);
  h.click({octave_cell.max.x, octave_cell.center().y}, body);
  EXPECT_EQ(d.octaves, 3);
  EXPECT_EQ(d.labels, pk::KeyLabels::Fingers);

  // The window now holds three octaves and is shorter (from the frame after the click).
  h.frame(body);
  const auto shorter = window_rect(kKeyboardArea);
  ASSERT_TRUE(shorter);
  EXPECT_NEAR(shorter->height(), 179.16f, 1);
  EXPECT_NEAR(keyboard_inspector_size(d.octaves).y, 179.16f, 0.01f);

  // A margin click does nothing; the "Done" strip finishes anywhere along it.
  const auto before = d;
  h.click({w.min.x + 5, w.min.y + 5}, body);
  EXPECT_EQ(d, before);
  EXPECT_FALSE(finish);
  h.click({w.min.x + 3, w.min.y + keyboard_inspector_size(d.octaves).y - 2}, body);
  EXPECT_TRUE(finish);
}

// The window stands where the caller puts it, at the size the caller gives: its button row and
// "Done" strip follow that rectangle.
TEST(KeyboardInspector, TheCallersWindow) {
  Harness h;
  auto d = keyboard(2, {});
  const float unit = pk::editor_multiplier(2);
  bool finish = false;
  const Rect given = Rect::from_size({40, 30}, {400, 260});
  auto body = [&] { draw_piano_keyboard_inspector(given, d, unit, finish); };
  for (int i = 0; i < 2; ++i) h.frame(body);
  const auto rect = window_rect(kKeyboardArea);
  ASSERT_TRUE(rect);
  EXPECT_FLOAT_EQ(rect->min.x, 40);
  EXPECT_FLOAT_EQ(rect->min.y, 30);
  EXPECT_FLOAT_EQ(rect->width(), 400);
  EXPECT_FLOAT_EQ(rect->height(), 260);
  // The hand button is the fifth of the given width, on the row 58..30 above the given bottom.
  h.click({given.min.x + 4.5f * 80, given.max.y - 44}, body);
  EXPECT_EQ(d.hand, pk::KeyboardHand::Left);
  EXPECT_FALSE(finish);
  h.click({given.max.x - 3, given.max.y - 2}, body);
  EXPECT_TRUE(finish);
}

// A tap is a click begun on the shown window: the release of a press that came down before the
// window was there (the second click of the double click that opened it) taps nothing, and a
// press held on a key changes nothing until it is let go.
TEST(KeyboardInspector, ATapIsAClickBegunOnTheShownWindow) {
  Harness h;
  auto d = keyboard(2, {});
  const float unit = pk::editor_multiplier(2);
  bool finish = false;
  const Vec2 at = {100, 80};
  bool shown = false;
  auto body = [&] {
    if (shown)
      draw_piano_keyboard_inspector(Rect::from_size(at, keyboard_inspector_size(d.octaves)), d, unit, finish);
  };
  const Vec2 c_key = {at.x + kMargin + (2 + 3.5f) * unit, at.y + kMargin + 30 * unit};
  h.move({c_key.x, c_key.y});
  h.press(true);
  h.frame(body);
  shown = true;
  for (int i = 0; i < 2; ++i) h.frame(body);
  h.press(false);
  h.frame(body);
  h.frame(body);
  EXPECT_TRUE(d.keys.empty()) << "the opening click's release";

  h.press(true);
  for (int i = 0; i < 3; ++i) h.frame(body);
  EXPECT_TRUE(d.keys.empty()) << "a press held on a key";
  h.press(false);
  h.frame(body);
  EXPECT_EQ(d.keys, (std::vector<pk::KeyDot>{{0, 1}})) << "let go there, a tap";
  EXPECT_FALSE(finish);
}

TEST(KeyboardInspector, ShapesAndCommit) {
  const Rect w = Rect::from_size({0, 0}, keyboard_inspector_size(2));
  const auto d = keyboard(2, {{1, 2}});
  const Shapes s = keyboard_inspector_shapes(w, d, pk::editor_multiplier(2));
  ASSERT_GE(s.size(), 3u);
  const auto* bg = std::get_if<theme::RectShape>(&s[0]);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->fill, theme::rgb(250, 247, 241));
  EXPECT_FLOAT_EQ(bg->rounding, 8);
  const auto* outline = std::get_if<theme::RectShape>(&s[1]);
  ASSERT_TRUE(outline);
  EXPECT_FLOAT_EQ(outline->stroke.width, 1.5f);
  const auto* done = std::get_if<theme::TextShape>(&s.back());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->text, "Done");
  EXPECT_FLOAT_EQ(done->size, 14);
  int captions = 0;
  for (const auto& shape : s)
    if (const auto* t = std::get_if<theme::TextShape>(&shape); t && t->size == 12) ++captions;
  EXPECT_EQ(captions, 5);
  EXPECT_EQ(outline->stroke.color, theme::rgb(196, 152, 78));
  EXPECT_EQ(done->color, theme::rgb(120, 92, 40));

  // Each button is its cell shrunk by 3 with corners of 4, unfilled, outlined 1 wide in 120, 92, 40
  // at half opacity (the straight colour converted as every colour with an alpha is: 87, 66, 27,
  // 128); its caption is centred in the cell at size 12 in the opaque colour.
  std::vector<const theme::RectShape*> buttons;
  std::vector<const theme::TextShape*> labels;
  for (const auto& shape : s) {
    if (const auto* r = std::get_if<theme::RectShape>(&shape); r && r->stroke.width == 1) buttons.push_back(r);
    if (const auto* t = std::get_if<theme::TextShape>(&shape); t && t->size == 12) labels.push_back(t);
  }
  ASSERT_EQ(buttons.size(), 5u);
  ASSERT_EQ(labels.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const Rect cell = keyboard_button_cell(w, i);
    EXPECT_NEAR(cell.min.x, w.width() * static_cast<float>(i) / 5, 1e-3) << i;
    EXPECT_NEAR(cell.max.x, w.width() * static_cast<float>(i + 1) / 5, 1e-3) << i;
    EXPECT_FLOAT_EQ(cell.min.y, w.max.y - 58) << i;
    EXPECT_FLOAT_EQ(cell.max.y, w.max.y - 30) << i;
    EXPECT_EQ(*buttons[static_cast<std::size_t>(i)],
              (theme::RectShape{cell.shrink(3), 4, theme::kTransparent, {1, theme::Color32{87, 66, 27, 128}}}))
        << i;
    EXPECT_EQ(labels[static_cast<std::size_t>(i)]->pos, cell.center()) << i;
    EXPECT_EQ(labels[static_cast<std::size_t>(i)]->color, theme::rgb(120, 92, 40)) << i;
    EXPECT_EQ(labels[static_cast<std::size_t>(i)]->text, label(static_cast<KeyboardControl>(i), d)) << i;
  }
}

// A click finishes on the "Done" strip's upper edge, 30 above the bottom, and works the button
// row just above it.
TEST(KeyboardInspector, TheDoneStripBeginsThirtyAboveTheBottom) {
  const Rect w = Rect::from_size({0, 0}, keyboard_inspector_size(2));
  auto d = keyboard(2, {});
  const float unit = pk::editor_multiplier(2);
  EXPECT_TRUE(keyboard_inspector_click(w, d, unit, {w.center().x, w.max.y - 30}));
  EXPECT_FALSE(keyboard_inspector_click(w, d, unit, {w.center().x, w.max.y - 30.5f}));
  EXPECT_EQ(d.octaves, 3) << "the octave button in the middle cell";
}

TEST(KeyboardInspector, ClosingRules) {
  const Rect w = Rect::from_size({100, 100}, {348, 221.05f});
  bool shown = false;
  EXPECT_FALSE(closes(shown, w, Vec2{10, 10}, false));  // the opening click
  EXPECT_TRUE(shown);
  EXPECT_FALSE(closes(shown, w, Vec2{98.5f, 150}, false));  // within the 2-point grace
  EXPECT_TRUE(closes(shown, w, Vec2{97.5f, 150}, false));
  EXPECT_FALSE(closes(shown, w, std::nullopt, false));
  EXPECT_TRUE(closes(shown, w, std::nullopt, true));
}

vf::ViolinFingerboardData preset_board() {
  return vf::ViolinFingerboardData::from_preset("f", "me", 0, vf::FingerboardPreset::FirstHigh2, {0, 0, 0, 255}, {0, 0},
                                                1);
}

TEST(FingerboardInspector, SizeAndPlacement) {
  const Vec2 size = fingerboard_inspector_size();
  EXPECT_FLOAT_EQ(size.x, 208);
  EXPECT_NEAR(size.y, 333.29f, 0.01f);
  const Rect area = {{0, 40}, {1280, 800}};
  EXPECT_EQ(fingerboard_panel_origin({100, 100}, area), (Vec2{100, 100}));
  const Vec2 corner = fingerboard_panel_origin({1200, 700}, area);
  EXPECT_FLOAT_EQ(corner.x, 1280 - 208);
  EXPECT_NEAR(corner.y, 800 - size.y, 1e-3);
  EXPECT_EQ(fingerboard_panel_origin({50, 50}, Rect{{10, 20}, {100, 100}}), (Vec2{10, 20}));
}

TEST(FingerboardInspector, ClicksInTheHarness) {
  Harness h;
  ViolinFingerboardEditor e;
  e.working = vf::ViolinFingerboardData{};
  const Rect area = {{0, 0}, {1280, 800}};
  const Vec2 at = {300, 200};
  bool closed = false;
  int repaints = 0;
  const FingerboardInspectorHost host{[&] { ++repaints; }, [&] { closed = true; }};
  auto body = [&] { draw_violin_fingerboard_inspector(e, at, area, host); };

  // The click that dropped the diagram lies outside the panel and does not close it: the panel
  // is first shown in the frame the click ends in.
  h.move({50, 50});
  h.press(true);
  h.frame([] {});
  h.press(false);
  h.frame(body);
  EXPECT_FALSE(closed);
  EXPECT_EQ(repaints, 1) << "every frame shown asks for the next";
  const auto rect = window_rect(kFingerboardArea);
  ASSERT_TRUE(rect);
  EXPECT_FLOAT_EQ(rect->width(), 208);
  EXPECT_NEAR(rect->height(), 333.29f, 1);  // the toolkit keeps windows to whole points

  // A tap on string 0, slot 1 places the natural finger.
  const float k = kFingerboardUnit;
  const Vec2 cell = {at.x + kMargin + 6 * k, at.y + kMargin + 19 * k + 3.5f * k};
  h.click({cell.x, cell.y}, body);
  ASSERT_EQ(e.working.string_dots[0].size(), 1u);
  EXPECT_EQ(e.working.string_dots[0][0], (vf::FingerboardDot{1, 1}));
  // A margin click changes nothing.
  const auto before = e.working;
  h.click({at.x + 5, at.y + 100}, body);
  EXPECT_EQ(e.working, before);
  EXPECT_FALSE(closed);
  // A click outside once shown closes; a press there alone does not.
  h.move({50, 50});
  h.press(true);
  h.frame(body);
  EXPECT_FALSE(closed);
  h.press(false);
  h.frame(body);
  EXPECT_TRUE(closed);
}

TEST(FingerboardInspector, DoneStripEscapeAndCommit) {
  Harness h;
  ViolinFingerboardEditor e;
  e.working = preset_board();
  const Rect area = {{0, 0}, {1280, 800}};
  bool closed = false;
  auto body = [&] { draw_violin_fingerboard_inspector(e, {10, 10}, area, {{}, [&] { closed = true; }}); };
  h.frame(body);
  EXPECT_FALSE(closed);
  h.tap(ImGuiKey_Escape, body);
  EXPECT_TRUE(closed);

  Rect panel = Rect::from_size({10, 10}, fingerboard_inspector_size());
  auto d = preset_board();
  EXPECT_TRUE(fingerboard_inspector_click(panel, d, {panel.max.x - 3, panel.max.y - 29}));
  EXPECT_FALSE(fingerboard_inspector_click(panel, d, {panel.min.x + 5, panel.min.y + 40}));
  EXPECT_EQ(d, preset_board());

  const Shapes s = fingerboard_inspector_shapes(panel, preset_board());
  EXPECT_EQ(std::get<theme::TextShape>(s.back()).text, "Done");
}

// The panel paints its frame, then the diagram laid out at 180 / 51 a unit and painted 14 in from
// its top-left corner at scale 1, then "Done" at the middle of the bottom strip, 15 above the
// bottom; a tap beside two touching fingers sets and clears their bracket.
TEST(FingerboardInspector, DrawingAndBracketTaps) {
  const Rect panel = Rect::from_size({40, 60}, fingerboard_inspector_size());
  const auto board = preset_board();
  const Shapes s = fingerboard_inspector_shapes(panel, board);
  Shapes diagram;
  canvas::paint::paint_guide_layout(diagram, vf::layout_at(board, 0, 0, 180.0f / 51), board.color,
                                    panel.min + Vec2{14, 14}, 1);
  ASSERT_EQ(s.size(), diagram.size() + 3);
  EXPECT_TRUE(std::equal(diagram.begin(), diagram.end(), s.begin() + 2));
  const auto& done = std::get<theme::TextShape>(s.back());
  EXPECT_EQ(done.pos, (Vec2{panel.center().x, panel.max.y - 15}));
  EXPECT_EQ(done.anchor, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(done.color, theme::rgb(120, 92, 40));
  EXPECT_FLOAT_EQ(done.size, 14);

  vf::ViolinFingerboardData d;
  d.string_dots[0] = {{1, 1}, {2, 2}};
  const float k = kFingerboardUnit;
  const Vec2 beside = {panel.min.x + kMargin + 9 * k, panel.min.y + kMargin + (19 + 7) * k};
  EXPECT_FALSE(fingerboard_inspector_click(panel, d, beside));
  EXPECT_EQ(d.half_step_brackets, (std::vector<vf::HalfStepBracket>{{0, 1}}));
  EXPECT_FALSE(fingerboard_inspector_click(panel, d, beside));
  EXPECT_TRUE(d.half_step_brackets.empty());
}

}  // namespace
}  // namespace client::instrument_inspectors
