#include "client/src/canvas/painter/dials.hpp"
#include "shared/src/piano_stamp/piano_dial.hpp"
#include "client/src/theme/icons.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace client::canvas::painter {
namespace {

// A drag of length r in the direction `deg` clockwise from straight up.
Vec2 drag(float r, double deg) {
  const double a = deg * std::numbers::pi / 180;
  return {r * float(std::sin(a)), -r * float(std::cos(a))};
}

template <class T>
std::vector<T> all_of(const Shapes& shapes) {
  std::vector<T> out;
  for (const auto& s : shapes)
    if (const auto* t = std::get_if<T>(&s)) out.push_back(*t);
  return out;
}

TEST(CanvasDials, StampDialLightsFromADragOfFourteen) {
  struct Case {
    std::size_t n;
    Vec2 d;
    std::optional<std::size_t> lit;
  };
  const Case cases[] = {
      {5, drag(14, 0), 0},
      {5, drag(13.99f, 0), std::nullopt},
      {5, drag(40, 72), 1},
      {5, drag(40, 35), 0},
      {5, drag(40, 37), 1},
      {5, drag(40, 350), 0},
      {0, drag(40, 0), std::nullopt},
      {4, drag(20, 180), 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shared::piano_stamp::dial_pick(static_cast<std::uint32_t>(c.n), c.d.x, c.d.y),
              c.lit ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*c.lit)) : std::nullopt)
        << c.n << " " << c.d.x << "," << c.d.y;

  const DialPalette p = dial_palette(std::nullopt);
  const auto lit = stamp_dial_shapes(p, pedal_slots(), {200, 200}, drag(30, 0));
  const auto texts = all_of<theme::TextShape>(lit);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].text, "Ped.");
  EXPECT_EQ(texts[0].size, 17);
  EXPECT_EQ(texts[0].color, p.accent);
  EXPECT_NEAR(texts[0].pos.y, 200 - 64, 1e-4);
  EXPECT_EQ(texts.back().text, "Ped.");  // the centre names the lit symbol
  const auto discs = all_of<theme::CircleShape>(lit);
  EXPECT_EQ(discs.back().fill, lit_disc(p.highlight));
  EXPECT_EQ(lit_disc(p.highlight).a, 89);

  const auto idle = all_of<theme::TextShape>(stamp_dial_shapes(p, keyboard_slots(), {0, 0}, drag(13.99f, 0)));
  EXPECT_EQ(idle.back().text, "\u00B7");
  EXPECT_EQ(idle[1].size, 14);
  // No slots at all: face, rim, dead zone and the dot.
  const auto empty = stamp_dial_shapes(p, {}, {0, 0}, drag(40, 0));
  EXPECT_EQ(empty.size(), 3u);
}

TEST(CanvasDials, BarreDialLightsTheFretUnderTheDrag) {
  const DialPalette p = dial_palette(theme::AppTheme::Nocturn);
  const auto texts = all_of<theme::TextShape>(barre_dial_shapes(p, {100, 100}, drag(30, 13)));
  ASSERT_EQ(texts.size(), 15u);
  EXPECT_EQ(texts[1].text, "II");
  EXPECT_EQ(texts[1].color, p.accent);
  EXPECT_EQ(texts[0].color, p.label);
}

TEST(CanvasDials, PieMenus) {
  const double q = std::numbers::pi / 4;
  EXPECT_EQ(zorv_pie_pick(float(20 * std::cos(-q)), float(20 * std::sin(-q))), 'i');  // exactly −π/4
  EXPECT_EQ(zorv_pie_pick(0, -20), 'p');
  EXPECT_EQ(zorv_pie_pick(0, 20), 'm');
  EXPECT_EQ(zorv_pie_pick(-20, 0), 'a');
  EXPECT_EQ(zorv_pie_pick(5, 5), std::nullopt);
  EXPECT_EQ(lh_pie_pick(3, 3), '0');
  EXPECT_EQ(lh_pie_pick(20, 0), '2');
  // Drags a hair short of the dead zones, whose length a single-precision root rounds up to the
  // limit: the menus light what a release there places (nothing, the centre, string 1).
  EXPECT_LT(std::hypot(double(6.93089867f), double(7.20851183f)), 10.0);
  EXPECT_EQ(zorv_pie_pick(6.93089867f, 7.20851183f), std::nullopt);
  EXPECT_LT(std::hypot(double(3.46544933f), double(3.60425591f)), 5.0);
  EXPECT_EQ(lh_pie_pick(3.46544933f, 3.60425591f), '0');
  EXPECT_EQ(string_pie_pick(3.46544933f, 3.60425591f), 1);
  struct Case {
    Vec2 d;
    int string;
  };
  const Case cases[] = {{drag(20, -1), 6}, {drag(20, 1), 1}, {{0, 0}, 1}, {drag(20, 61), 2}, {drag(20, 180), 4}};
  for (const auto& c : cases) EXPECT_EQ(string_pie_pick(c.d.x, c.d.y), c.string) << c.d.x << "," << c.d.y;
  const DialPalette p = dial_palette(theme::AppTheme::DarkRosewood);
  const auto rings = all_of<theme::CircleShape>(string_pie_shapes(p, {0, 0}, drag(20, 61)));
  ASSERT_EQ(rings.size(), 7u);
  EXPECT_NEAR(rings[2].center.x, 27.71f, 0.01f);
  EXPECT_NEAR(rings[2].center.y, -16, 0.01f);
  EXPECT_EQ(rings[2].stroke.color, p.accent);
}

// Each tool of the magic pen's dial, given by its id, shows its glyph and its caption; a tool the
// table does not name shows "?" and no caption.
TEST(CanvasDials, MagicPenToolDialGlyphsAndCaptionsByTool) {
  using T = model::ToolType;
  struct Case {
    T tool;
    const char* glyph;
    const char* caption;
  };
  const Case cases[] = {
      {T::Eraser, "\u2702", "Eraser"},       {T::Text, "\U0001F524", "Text"},
      {T::Barre, "\u03B2", "Barre"},          {T::Comment, "\U0001F4AC", "Comment"},
      {T::Mover, "\u2196", "Mover"},          {T::Audio, "\U0001F50A", "Audio"},
      {T::ZorvStamp, "\u270B", "ZORV"},       {T::LhStamp, "1", "LH"},
      {T::StringStamp, "\u25CE", "String"},   {T::Ligado, "~", "Ligado"},
      {T::NotationStamp, "\U0001D110", "Notation"}, {T::VoiceHighlighter, "?", ""},
      {T::Pen, "?", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    const auto texts = all_of<theme::TextShape>(tool_dial_shapes({c.tool}, std::nullopt, {300, 300}));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, c.glyph);
    EXPECT_EQ(texts[1].text, c.caption);
  }
  EXPECT_EQ(tool_caption(T::FretboardDiagram), "Fretboard");
}

TEST(CanvasDials, MagicPenToolDialCaptionsOnlyUnderNine) {
  using T = model::ToolType;
  const std::vector<T> eight = {T::Eraser, T::Text,  T::Barre,  T::Comment,
                                T::Mover,  T::Audio, T::Ligado, T::Pen};
  auto nine = eight;
  nine.push_back(T::ZorvStamp);
  const auto with = all_of<theme::TextShape>(tool_dial_shapes(eight, 1, {300, 300}));
  ASSERT_EQ(with.size(), 16u);
  EXPECT_EQ(with[1].text, "Eraser");
  EXPECT_NEAR(with[0].pos.y, 300 - 90 - 4, 1e-3);  // raised by 4
  EXPECT_NEAR(with[1].pos.y, 300 - 90 + 11, 1e-3);  // the caption 11 below the slot's centre
  EXPECT_NEAR(with[1].pos.x, 300, 1e-3);
  EXPECT_EQ(with[15].text, "");                    // a tool without a caption
  EXPECT_EQ(with[14].text, "?");
  EXPECT_EQ(with[2].color, theme::rgb(255, 201, 120));  // lit
  const auto without = all_of<theme::TextShape>(tool_dial_shapes(nine, std::nullopt, {300, 300}));
  ASSERT_EQ(without.size(), 9u);
  EXPECT_NEAR(without[0].pos.y, 300 - 90, 1e-3);

  const auto ring = all_of<theme::TextShape>(stamp_ring_shapes({"p", "i", "m"}, 2, {0, 0}));
  EXPECT_EQ(ring[2].size, 26);
  EXPECT_EQ(ring[0].size, 22);
  // The glyphs of both dials sit on their ink; the captions on their line box.
  EXPECT_TRUE(with[0].ink_aligned);
  EXPECT_FALSE(with[1].ink_aligned);
  for (const auto& t : ring) EXPECT_TRUE(t.ink_aligned);
}

// The Fretboard tool's slot shows the theme's fretboard icon in the 16-point square centred on
// the glyph point, in the glyph's colour, where the other tools show a glyph of text.
TEST(CanvasDials, MagicPenToolDialDrawsTheFretboardIcon) {
  const theme::Color32 lit = theme::rgb(255, 201, 120), unlit = theme::rgb(237, 228, 214);
  struct Case {
    std::size_t tools;
    std::optional<std::size_t> lit;
    float raise;
    theme::Color32 color;
  };
  for (const Case& c : {Case{4, 0, 4, lit}, Case{4, std::nullopt, 4, unlit}, Case{9, std::nullopt, 0, unlit}}) {
    std::vector<model::ToolType> tools(c.tools, model::ToolType::Eraser);
    tools[0] = model::ToolType::FretboardDiagram;
    const Vec2 centre{300, 300};
    const Shapes dial = tool_dial_shapes(tools, c.lit, centre);
    theme::Shapes icon;
    const Vec2 glyph{300, 300 - 90 - c.raise};
    theme::icon_fretboard(icon, theme::Rect{{glyph.x - 8, glyph.y - 8}, {glyph.x + 8, glyph.y + 8}}, c.color);
    ASSERT_FALSE(icon.empty());
    // The icon's shapes, in order, among the dial's.
    const auto at = std::search(dial.begin(), dial.end(), icon.begin(), icon.end());
    EXPECT_NE(at, dial.end()) << c.tools << " tools";
    for (const auto& t : all_of<theme::TextShape>(dial)) EXPECT_NE(t.text, "?");
  }
}

TEST(CanvasDials, HarmonyDialRingsAndCentre) {
  namespace pk = shared::piano_keyboard;
  const DialPalette p = dial_palette(theme::AppTheme::SonataGold);
  const Vec2 c{400, 400};
  pk::HarmonyMark current;
  current.voice = pk::VoiceBalance::Soprano;
  // Nothing chosen: the two rings' fifteen labels at 13, no lit disc, "·" in the centre.
  const Shapes idle = harmony_dial_shapes(p, {}, current, c);
  const auto idle_texts = all_of<theme::TextShape>(idle);
  ASSERT_EQ(idle_texts.size(), 16u);
  EXPECT_EQ(idle_texts[0].text, "I");
  EXPECT_EQ(idle_texts[7].text, "vii\u00B0");
  EXPECT_EQ(idle_texts[8].text, "6");
  EXPECT_EQ(idle_texts[14].text, "Cad.");
  EXPECT_NEAR(idle_texts[0].pos.y, 400 - 50, 1e-3);
  EXPECT_NEAR(idle_texts[8].pos.y, 400 - 100, 1e-3);
  EXPECT_EQ(idle_texts[15].text, "\u00B7");
  EXPECT_EQ(idle_texts[15].size, 12);
  const auto circles = all_of<theme::CircleShape>(idle);
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[0].radius, 124);
  EXPECT_EQ(circles[1].radius, 76);
  EXPECT_EQ(circles[2].radius, 14);
  // V chosen, then the figure 7: both lit, and the centre names the mark in the current voice.
  pk::HarmonyDialTrack track;
  track.numeral_slot = 4;
  track.figure_slot = 2;
  const Shapes lit = harmony_dial_shapes(p, track, current, c);
  const auto texts = all_of<theme::TextShape>(lit);
  EXPECT_EQ(texts[4].size, 16);
  EXPECT_EQ(texts[4].color, p.accent);
  EXPECT_EQ(texts[10].size, 16);
  EXPECT_EQ(texts[3].size, 13);
  EXPECT_EQ(all_of<theme::CircleShape>(lit).size(), 5u);
  pk::HarmonyMark expected;
  expected.numeral = pk::Numeral::V;
  expected.figure = pk::Figure::Seven;
  expected.voice = pk::VoiceBalance::Soprano;
  EXPECT_EQ(texts[15].text, expected.label());
  EXPECT_NE(texts[15].text, "\u00B7");
}

}  // namespace
}  // namespace client::canvas::painter

namespace client::canvas::painter {
namespace {

TEST(CanvasDials, FingeringAndPianoGuideSlots) {
  const auto slots = fingering_slots(true);
  ASSERT_EQ(slots.size(), 15u);
  EXPECT_EQ(slots[0].label, "1");
  EXPECT_EQ(slots[7].label, "R3");
  EXPECT_EQ(slots[7].centre, "(R3)");  // the editorial form only in the centre
  EXPECT_EQ(slots[14].label, "L5");
  EXPECT_FALSE(slots[2].color);
  const DialPalette p = dial_palette(std::nullopt);
  // A right-hand slot not lit: its colour lightened 45 % towards white.
  const auto texts = all_of<theme::TextShape>(stamp_dial_shapes(p, slots, {0, 0}, {0, 0}));
  EXPECT_EQ(texts[5].color, theme::rgb(130, 151, 197));
  EXPECT_EQ(texts[10].color, theme::rgb(224, 180, 114));
  const auto lit = all_of<theme::TextShape>(stamp_dial_shapes(p, slots, {0, 0}, drag(40, 7 * 24)));
  EXPECT_EQ(lit.back().text, "(R3)");

  EXPECT_TRUE(piano_guide_slots(shared::piano_guide::PianoGuideKind::PedalLine).empty());
  EXPECT_EQ(piano_guide_slots(shared::piano_guide::PianoGuideKind::Substitution).size(), 10u);
  EXPECT_EQ(piano_guide_slots(shared::piano_guide::PianoGuideKind::HandDistribution)[4].label, "Split");
}

}  // namespace
}  // namespace client::canvas::painter
