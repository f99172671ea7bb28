#include <gtest/gtest.h>

#include <algorithm>

#include "imgui.h"
#include "client/src/sidecar/sidecar_state_core.hpp"

#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/options_bar_gui_fixtures.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/dropdown.hpp"

namespace client::ui::toolbar {
namespace {

using namespace bar_testing;
using theme::testing::Harness;
using T = ToolType;

TEST(OptionsBarGui, FullScreenAndTheFlagGateEveryPill) {
  Bar b;
  b.ctx.tool = T::Pen;
  b.services.hands_free = true;
  b.frame();
  EXPECT_TRUE(b.drawn("settings_pill"));
  EXPECT_TRUE(b.drawn("tip_pill"));
  EXPECT_TRUE(b.drawn("hands_free_pill"));
  b.ctx.full_screen = true;
  b.frame();
  EXPECT_FALSE(b.drawn("settings_pill"));
  EXPECT_FALSE(b.drawn("tip_pill"));
  EXPECT_FALSE(b.drawn("hands_free_pill"));
  b.ctx.full_screen = false;
  b.ctx.show_tool_settings = false;
  b.frame();
  EXPECT_FALSE(b.drawn("settings_pill"));
  EXPECT_TRUE(b.drawn("tip_pill"));
  b.services.ledger.open = false;
  b.frame();
  EXPECT_FALSE(b.drawn("tip_pill"));
  EXPECT_FALSE(b.drawn("hands_free_pill"));
}

TEST(OptionsBarGui, TheTipPillSitsUnderTheBarAndCycles) {
  Bar b;
  b.ctx.tool = T::Text;
  b.frame();
  b.frame();
  const auto bar = ui::chrome::rect_of(b.gui, "settings_pill");
  const auto pill = ui::chrome::rect_of(b.gui, "tip_pill");
  ASSERT_TRUE(bar && pill);
  EXPECT_FLOAT_EQ(pill->min.y, bar->max.y + 4);
  EXPECT_FLOAT_EQ(pill->min.x, 12);
  // Inner margins of 5 points at both ends, the bulb first and the close key last.
  const auto bulb = ui::chrome::rect_of(b.gui, ui::toolbar::kTipBulbRect);
  const auto close_key = ui::chrome::rect_of(b.gui, "tip_close");
  ASSERT_TRUE(bulb && close_key);
  EXPECT_NEAR(bulb->min.x - pill->min.x, 5, 0.5f);
  // The island's width is a whole number of points: the right margin may lose up to one.
  EXPECT_NEAR(pill->max.x - close_key->max.x, 5, 1.0f);
  EXPECT_NEAR(bulb->min.y - pill->min.y, 4, 0.5f);
  const uint32_t first = b.state.tips.index;
  const auto next = ui::chrome::rect_of(b.gui, "tip_next");
  ASSERT_TRUE(next);
  b.click_at({next->center().x, next->center().y});
  EXPECT_EQ(b.state.tips.index, (first + 1) % 3);
  const auto close = ui::chrome::rect_of(b.gui, "tip_close");
  ASSERT_TRUE(close);
  b.click_at({close->center().x, close->center().y});
  EXPECT_EQ(b.services.ledger.closed, 1);
  EXPECT_FALSE(b.drawn("tip_pill"));
}

// The pill's own colours in each theme: its fill the surface mixed a tenth of the way to the
// accent, its outline the border mixed 55 % of the way, the faint highlight line along its top, and
// the "New" badge on the accent in the on-accent colour.
TEST(OptionsBarGui, TheTipPillTakesItsColoursFromItsThemesTable) {
  struct Case {
    AppTheme theme;
    uint32_t surface, accent, border, on_accent;
    uint8_t grey, alpha;
  };
  const Case cases[] = {
      {AppTheme::DarkRosewood, 0x1A1613, 0xD2A05C, 0x5A4A38, 0x261A0E, 0x42, 0x0e},
      {AppTheme::IvoryWhite, 0xFFFFFF, 0x56565A, 0xD2D2D7, 0xFFFFFF, 0x8f, 0x46},
      {AppTheme::SonataGold, 0xFAF5ED, 0x945517, 0xD8C8B0, 0xFFFFFF, 0x8f, 0x46},
      {AppTheme::Spruce, 0xFAF5ED, 0x945517, 0xD8C8B0, 0xFFFFFF, 0x8f, 0x46},
      {AppTheme::Nocturn, 0xF8FBFF, 0x1C69C4, 0xCCDAEA, 0xFFFFFF, 0x8f, 0x46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(theme::app_theme_name(c.theme));
    Bar b(c.theme);
    b.ctx.tool = T::Text;
    b.services.ledger.is_new = true;
    b.frame();
    std::vector<theme::Color32> lines;
    theme::watch_stroke_colors(&lines);
    b.frame();
    theme::watch_stroke_colors(nullptr);
    const auto pill = ui::chrome::rect_of(b.gui, "tip_pill");
    ASSERT_TRUE(pill);
    const ImVec2 min{pill->min.x, pill->min.y}, max{pill->max.x + 1, pill->max.y + 1};
    const auto in_pill = [&](theme::Color32 colour) { return theme::testing::vertices_in(colour, min, max); };
    const theme::Color32 surface = theme::hex(c.surface), accent = theme::hex(c.accent), border = theme::hex(c.border);
    EXPECT_GT(in_pill(theme::lerp_opaque(surface, accent, 0.10)), 0) << "the fill";
    EXPECT_GT(in_pill(theme::lerp_opaque(border, accent, 0.55)), 0) << "the outline";
    // The highlight line, as the drawing layer's colour of that grey at that opacity.
    EXPECT_NE(std::find(lines.begin(), lines.end(), theme::from_unmultiplied(c.grey, c.grey, c.grey, c.alpha)),
              lines.end())
        << "the highlight line";
    EXPECT_GT(in_pill(accent), 0) << "the bulb and the New badge";
    EXPECT_GT(in_pill(theme::hex(c.on_accent)), 0) << "the bulb's drawing and the word New";
  }
}

TEST(OptionsBarGui, NewTipsComeFirstOnAToolChange) {
  Bar b;
  b.state.random = [](uint32_t n) { return n - 1; };
  b.ctx.tool = T::Pen;
  b.frame();
  EXPECT_EQ(b.state.tips.index, 4u);  // Pen has five tips; the random pick was the last
  b.services.ledger.fresh = {"Second tip"};
  b.ctx.tool = T::Highlighter;
  b.frame();
  EXPECT_EQ(b.state.tips.index, 0u);
}

// The tip context follows every tool the open gate sees, even on a frame that shows none of the
// three islands; a closed gate (full screen) leaves it alone.
TEST(OptionsBarGui, TheTipContextFollowsAToolWithoutAnIsland) {
  Bar b;
  b.services.ledger.open = false;
  b.ctx.tool = T::Pen;
  b.frame();
  ASSERT_TRUE(b.state.tips.context);
  EXPECT_EQ(b.state.tips.context->tool, T::Pen);
  b.ctx.tool = T::Eraser;
  b.frame();
  EXPECT_FALSE(b.drawn("settings_pill"));
  EXPECT_FALSE(b.drawn("tip_pill"));
  EXPECT_FALSE(b.drawn("hands_free_pill"));
  ASSERT_TRUE(b.state.tips.context);
  EXPECT_EQ(b.state.tips.context->tool, T::Eraser) << "the open gate took the new tool";
  b.ctx.full_screen = true;
  b.ctx.tool = T::Text;
  b.frame();
  EXPECT_EQ(b.state.tips.context->tool, T::Eraser) << "the closed gate leaves the context";
}

TEST(OptionsBarGui, RowlessToolsAndTheirBadges) {
  Bar b;
  b.ctx.tool = T::Eraser;
  b.frame();
  EXPECT_FALSE(b.drawn("settings_pill"));
  // A barre selected with the Mover: no selection options, the Mover's own badge.
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{tools::selected::Barre{"b1"}};
  b.frame();
  EXPECT_TRUE(b.drawn("settings_pill"));
  EXPECT_NE(traced("\u2196 Select & Move"), nullptr);
  // The staff tool's own row is handed to its strip.
  b.ctx.mover_selection.reset();
  b.ctx.tool = T::Staff;
  b.frame();
  EXPECT_EQ(b.services.rows, (std::vector<ToolRow>{ToolRow::Staff}));
}

TEST(OptionsBarGui, ASelectedTextIsRestyledInTheDocument) {
  Bar b;
  model::TextData t;
  t.id = "t1";
  t.text = "dolce";
  t.color = {0x3A, 0x3A, 0x3C, 255};
  t.size = 18;
  b.put(tools::kinds::text, t);
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{tools::selected::Text{"t1"}};
  b.frame();
  ASSERT_NE(traced("Customizing Text"), nullptr);
  EXPECT_TRUE(traced("Customizing Text")->selected);  // drawn active
  b.click("swatchc42828");
  EXPECT_TRUE(b.ctx.document_changed);
  EXPECT_EQ(b.cache.texts["t1"].color, (std::array<uint8_t, 4>{0xC4, 0x28, 0x28, 255}));
  EXPECT_EQ(b.ctx.styles.text_color, (Rgba8{0xC4, 0x28, 0x28, 255}));
  EXPECT_EQ(b.services.keys, (std::vector<std::string>{"last_text_color", "last_text_size"}));
  EXPECT_EQ(b.services.saves, 1);
  {
    auto txn = b.doc.transact();
    auto stored = tools::read_record<model::TextData>(b.doc, *txn, "texts_map", "t1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->color, (std::array<uint8_t, 4>{0xC4, 0x28, 0x28, 255}));
    EXPECT_EQ(stored->text, "dolce");
  }
  EXPECT_TRUE(b.ctx.status_message.empty());
  b.click("swatch1c4296");
  // A mark the user may not move keeps its colour; the armed colour still follows.
  b.services.movable = false;
  b.ctx.document_changed = false;
  b.click("swatch1b8a3a");
  EXPECT_FALSE(b.ctx.document_changed);
  EXPECT_EQ(b.cache.texts["t1"].color, (std::array<uint8_t, 4>{0x1C, 0x42, 0x96, 255}));
  EXPECT_EQ(b.ctx.styles.text_color, (Rgba8{0x1B, 0x8A, 0x3A, 255}));
  // A text the document does not hold: the tool's row instead.
  b.ctx.mover_selection = SelectedItem{tools::selected::Text{"gone"}};
  b.frame();
  EXPECT_EQ(traced("Customizing Text"), nullptr);
  EXPECT_NE(traced("\u2196 Select & Move"), nullptr);
}

// The text's and the guitar stamps' badges are followed by 2 points and the rule alone, where
// every other badge (the stroke's here) has the whole separator, 2 points on either side of it.
TEST(OptionsBarGui, TheTextAndStampBadgesAreFollowedByTheRuleAlone) {
  Bar b;
  model::TextData t;
  t.id = "t1";
  t.text = "dolce";
  t.size = 18;
  b.put(tools::kinds::text, t);
  model::ZorvStampData z;
  z.id = "z1";
  b.put(tools::kinds::zorv, z);
  model::StrokeData s;
  s.id = "s1";
  s.points = {{0.1f, 0.1f}, {0.2f, 0.2f}};
  b.put(tools::kinds::stroke, s);
  b.ctx.tool = T::Mover;
  auto gap_after = [&](SelectedItem sel, std::string_view badge) {
    b.ctx.mover_selection = sel;
    b.frame();
    const TracedItem* plate = traced(badge);
    const TracedItem* colour = traced("Color");
    EXPECT_TRUE(plate && colour) << badge;
    return plate && colour ? colour->rect.min.x - plate->rect.max.x : 0.0f;
  };
  const float stroke = gap_after(tools::selected::Stroke{"s1"}, "Customizing Stroke");
  const float text = gap_after(tools::selected::Text{"t1"}, "Customizing Text");
  const float zorv = gap_after(tools::selected::ZorvStamp{"z1"}, "ZORV Stamp \u2022 p");
  EXPECT_NEAR(stroke - text, 2, 0.01f);
  EXPECT_NEAR(zorv, text, 0.01f);
}

// A notation stamp selected with its own tool in hand: its badge, the rule, the recent marks, the
// rule again, then the colour and size; with the Mover, the badge and the rule, then the colour.
TEST(OptionsBarGui, TheNotationBadgeIsFollowedByTheRuleBeforeTheRecentMarks) {
  Bar b;
  shared::notation_stamp::NotationStampData n;
  n.id = "n1";
  b.put(tools::kinds::notation, n);
  b.services.recents = {n.symbol};
  const std::string badge = notation_palette::selected_badge(n.symbol);
  struct Case {
    ToolType tool;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {T::NotationStamp, {badge, "separator", "Recent", "separator", "Color"}},
      {T::Mover, {badge, "separator", "Color"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::tool_name(c.tool));
    b.ctx.tool = c.tool;
    b.ctx.mover_selection = SelectedItem{tools::selected::NotationStamp{"n1"}};
    b.frame();
    // The traced items of the row from the badge on, left to right, those the case names.
    std::vector<std::pair<float, std::string>> seen;
    const TracedItem* plate = traced(badge);
    ASSERT_NE(plate, nullptr);
    for (const TracedItem& t : trace())
      if (t.rect.min.y < plate->rect.max.y && t.rect.max.y > plate->rect.min.y && t.rect.min.x >= plate->rect.min.x &&
          std::find(c.order.begin(), c.order.end(), t.label) != c.order.end())
        seen.emplace_back(t.rect.min.x, t.label);
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> labels;
    for (const auto& [x, label] : seen)
      if (labels.empty() || labels.back() != label || label == "separator") labels.push_back(label);
    ASSERT_GE(labels.size(), c.order.size());
    labels.resize(c.order.size());
    EXPECT_EQ(labels, c.order);
  }
}

TEST(OptionsBarGui, AStrokeRestyledWithTheMoverLeavesThePenAlone) {
  Bar b;
  model::StrokeData s;
  s.id = "s1";
  s.points = {{0.1f, 0.1f}, {0.2f, 0.2f}};
  s.color = {0x3A, 0x3A, 0x3C, 255};
  b.put(tools::kinds::stroke, s);
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{tools::selected::Stroke{"s1"}};
  const Rgba8 pen = b.ctx.styles.pen_color;
  b.frame();
  b.click("swatch1c4296");
  EXPECT_EQ(b.cache.strokes["s1"].color, (std::array<uint8_t, 4>{0x1C, 0x42, 0x96, 255}));
  EXPECT_EQ(b.ctx.styles.pen_color, pen);
  EXPECT_TRUE(b.services.keys.empty());
  // With the pen in hand the pen takes it and it is saved.
  b.ctx.tool = T::Pen;
  b.frame();
  b.click("swatchc42828");
  EXPECT_EQ(b.ctx.styles.pen_color, (Rgba8{0xC4, 0x28, 0x28, 255}));
  EXPECT_EQ(b.services.keys, (std::vector<std::string>{"last_pen_color", "last_pen_thickness"}));
  // A stroke selected while the Text tool is current: the text tool's row.
  b.ctx.tool = T::Text;
  b.frame();
  EXPECT_EQ(traced("Customizing Stroke"), nullptr);
  EXPECT_EQ(b.services.rows, (std::vector<ToolRow>{ToolRow::Text}));
}

TEST(OptionsBarGui, ASelectedRulerShowsAndTakesItsOptions) {
  Bar b;
  shared::metric_ruler::MetricRulerData r;
  r.id = "r1";
  r.config.num_beats = 3;
  b.put(tools::kinds::ruler, r);
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{tools::selected::MetricRulerEnd{"r1"}};
  b.frame();
  ASSERT_NE(traced("\u2669 Customizing Metric Ruler"), nullptr);
  EXPECT_NE(traced("3"), nullptr);  // the ruler's own beats
  b.frame();
  // The first "+" gives more beats, the second the faster tempo.
  std::vector<ImVec2> plus;
  for (const auto& t : trace())
    if (t.label == "+") plus.push_back({t.rect.center().x, t.rect.center().y});
  ASSERT_EQ(plus.size(), 2u);
  b.services.bar = &b.ctx;
  b.click_at(plus[0]);
  // The edit becomes the tool's arming and the application is asked to apply it to the ruler
  // (with its rhythm, through the tool's own arming: the app's test sees the ruler written); a
  // playing ruler is resynchronised only by the audio options.
  EXPECT_EQ(b.ctx.styles.ruler.num_beats, 4);
  EXPECT_EQ(b.services.armed_ruler_beats, (std::vector<int>{4}));
  EXPECT_TRUE(b.ctx.document_changed);
  EXPECT_EQ(b.services.playback_syncs, 0);
  b.click_at(plus[1]);
  EXPECT_EQ(b.services.playback_syncs, 1);
  EXPECT_EQ(b.services.keys.back(), "last_metric_ruler_bpm");
}

// A change the row reports arms the tool and reaches the ruler even when the value stays as it
// was: the ruler's own colour picked again from the presets makes its whole look the tool's.
TEST(OptionsBarGui, ARulersColourPickedAgainArmsTheTool) {
  Bar b;
  shared::metric_ruler::MetricRulerData r;
  r.id = "r1";
  r.config.num_beats = 3;
  r.color = {0xC4, 0x28, 0x28, 255};
  b.put(tools::kinds::ruler, r);
  b.ctx.styles.ruler.num_beats = 7;
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{tools::selected::MetricRulerEnd{"r1"}};
  b.services.bar = &b.ctx;
  b.frame();
  b.click("swatchc42828");  // the row's swatch opens the colour popup
  ASSERT_TRUE(theme::open_popup().has_value());
  EXPECT_TRUE(b.services.armed_ruler_beats.empty());
  EXPECT_EQ(b.ctx.styles.ruler.num_beats, 7) << "showing the ruler leaves the arming alone";
  b.frame();
  std::vector<ImVec2> swatches;
  for (const auto& t : trace())
    if (t.label == "swatchc42828") swatches.push_back({t.rect.center().x, t.rect.center().y});
  ASSERT_EQ(swatches.size(), 2u) << "the row's swatch and the popup's Red";
  b.click_at(swatches[1]);
  EXPECT_EQ(b.services.armed_ruler_beats, (std::vector<int>{3}));
  EXPECT_EQ(b.ctx.styles.ruler.num_beats, 3);
  EXPECT_TRUE(b.ctx.document_changed);
}

// The row shows the selected diagram's look; a tuning picked becomes the chord-diagram style and
// the application is asked to give it to the diagram (the app's own test sees it written).
TEST(OptionsBarGui, FretboardRowTakesTheDiagramAndItsTuning) {
  Bar b;
  model::FretboardDiagramData d;
  d.id = "f1";
  d.num_frets = 5;
  d.tuning = {"E", "B", "G", "D", "A", "D"};
  b.put(tools::kinds::fretboard, d);
  b.ctx.tool = T::FretboardDiagram;
  b.ctx.mover_selection = SelectedItem{tools::selected::FretboardDiagram{"f1"}};
  b.frame();
  EXPECT_EQ(b.ctx.styles.fretboard_frets, 5);
  EXPECT_TRUE(traced("Drop D")->selected);
  EXPECT_TRUE(traced("5")->selected);
  b.click("Standard");
  ASSERT_EQ(b.services.armed_tunings.size(), 1u);
  EXPECT_TRUE(b.services.armed_tunings[0].empty());
  b.click("Lute");
  ASSERT_EQ(b.services.armed_tunings.size(), 2u);
  EXPECT_EQ(b.services.armed_tunings[1], (std::vector<std::string>{"E", "B", "F\u266f", "D", "A", "E"}));
  EXPECT_TRUE(b.ctx.document_changed);
}

// The row names the selected diagram's tuning as the options row of the tool does: a list that is
// not six names stands for the standard tuning, six names of no preset mark none.
TEST(OptionsBarGui, FretboardRowMarksTheTuningsPreset) {
  const struct {
    std::vector<std::string> tuning;
    const char* marked;  // nullptr: no preset marked
  } cases[] = {
      {{}, "Standard"},
      {{"E", "B", "G", "D", "A"}, "Standard"},
      {{"E", "B", "G", "D", "A", "E", "B"}, "Standard"},
      {{"D", "B", "G", "D", "A", "D"}, "Double Drop D"},
      {{"C", "G", "D", "A", "E", "B"}, nullptr},
  };
  for (const auto& c : cases) {
    Bar b;
    model::FretboardDiagramData d;
    d.id = "f1";
    d.tuning = c.tuning;
    b.put(tools::kinds::fretboard, d);
    b.ctx.tool = T::FretboardDiagram;
    b.ctx.mover_selection = SelectedItem{tools::selected::FretboardDiagram{"f1"}};
    b.frame();
    for (const char* name : {"Standard", "Drop D", "Lute", "Double Drop D"}) {
      ASSERT_NE(traced(name), nullptr) << name;
      EXPECT_EQ(traced(name)->selected, c.marked != nullptr && std::string_view(name) == c.marked)
          << name << " for a tuning of " << c.tuning.size() << " names";
    }
  }
}

}  // namespace
}  // namespace client::ui::toolbar

namespace client::ui::toolbar {
namespace {

// The card's own 4 points and the inner frame's margins (4 at the sides, 3 above and below) around
// the row, whose item spacing adds nothing at its edges.
TEST(OptionsBarGui, TheBarsMarginsHugItsRow) {
  bar_testing::Bar b;
  b.ctx.tool = ToolType::Barre;  // badge, separator and the barre chips, the row's tallest
  b.frame();
  b.frame();
  const auto card = ui::chrome::rect_of(b.gui, "settings_pill");
  ASSERT_TRUE(card);
  ASSERT_FALSE(trace().empty());
  Rect row = trace().front().rect;
  for (const TracedItem& t : trace())
    row = {{std::min(row.min.x, t.rect.min.x), std::min(row.min.y, t.rect.min.y)},
           {std::max(row.max.x, t.rect.max.x), std::max(row.max.y, t.rect.max.y)}};
  EXPECT_FLOAT_EQ(row.min.x - card->min.x, 8);
  EXPECT_NEAR(card->max.x - row.max.x, 8, 1.0f) << "the card's width is a whole number of points";
  EXPECT_FLOAT_EQ(row.min.y - card->min.y, 7);
  EXPECT_NEAR(card->max.y - row.max.y, 7, 1.0f);
}

}  // namespace
}  // namespace client::ui::toolbar
