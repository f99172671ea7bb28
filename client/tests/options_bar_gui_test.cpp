#include <gtest/gtest.h>

#include "imgui.h"
#include "client/src/sidecar/sidecar_state.hpp"

#include "client/src/options_bar/bar_gui.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::options_bar {
namespace {

using theme::testing::Harness;
using T = ToolType;

struct Ledger : TipLedger {
  bool open = true;
  std::vector<std::string> deck = {"\U0001f4a1 First tip", "Second tip", "Third tip"};
  std::vector<std::string> fresh;
  int closed = 0;
  bool tip_bar_open_here() const override { return open; }
  std::vector<std::string> new_tips_here() const override { return fresh; }
  std::vector<std::string> tip_deck() const override { return deck; }
  void close_tip_bar_here() override {
    ++closed;
    open = false;
  }
};

struct Services : BarServices {
  std::vector<shared::notation_stamp::NotationSymbol> recents;
  std::optional<shared::notation_stamp::NotationSymbol> picked;
  std::vector<shared::notation_stamp::NotationSymbol> notation_recents() const override { return recents; }
  void pick_notation_symbol(shared::notation_stamp::NotationSymbol s) override { picked = s; }
  Ledger ledger;
  std::vector<std::string> keys;
  int saves = 0;
  bool save_ok = true;
  bool movable = true;
  bool hands_free = false;
  std::vector<ToolRow> rows;
  TipLedger& tips() override { return ledger; }
  void set_setting(std::string_view k) override { keys.emplace_back(k); }
  bool save_settings() override {
    ++saves;
    return save_ok;
  }
  bool may_move(const SelectedItem&) const override { return movable; }
  bool hands_free_on() const override { return hands_free; }
  bool pen_family_row(Row& row, ToolType, ToolStyles& s) override {
    // A stand-in barre row: the prefix chips of the widget kit.
    if (auto pick = draw_barre_options(row, s.barre_fraction, s.barre_prefix)) {
      s.barre_fraction = pick->fraction;
      s.barre_prefix = pick->prefix;
      return true;
    }
    return false;
  }
  void tool_row(Row&, ToolRow r, uint8_t, const std::optional<std::string>&, BarContext&) override {
    rows.push_back(r);
  }
};

struct Bar {
  Harness h;
  chrome::ChromeRegistry reg;
  platform::crdt::Doc doc;
  sidecar::SidecarState cache;
  BarContext ctx;
  OptionsBarState state;
  Services services;
  Bar() {
    ctx.board = {{0, 26}, {1280, 800}};
    ctx.registry = &reg;
    ctx.doc = &doc;
    ctx.cache = &cache;
    state.random = [](uint32_t) { return 0u; };
    set_trace(true);
  }
  ~Bar() { set_trace(false); }
  std::function<void()> body() {
    return [this] {
      chrome::begin_frame(reg);
      trace().clear();
      services.rows.clear();
      render_options_bar(ctx, state, services);
    };
  }
  void frame() { h.frame(body()); }
  bool drawn(std::string_view island) const { return chrome::rect_of(reg, island).has_value(); }
  void click_at(ImVec2 p) {
    h.click(p, body());
    frame();
  }
  // Clicks what the last frame drew under this label; a frame first, so that an island that
  // appeared on the last frame is laid out and takes the pointer.
  void click(std::string_view label) {
    frame();
    const TracedItem* t = traced(label);
    ASSERT_NE(t, nullptr) << label;
    click_at({t->rect.center().x, t->rect.center().y});
  }
};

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
  const auto bar = chrome::rect_of(b.reg, "settings_pill");
  const auto pill = chrome::rect_of(b.reg, "tip_pill");
  ASSERT_TRUE(bar && pill);
  EXPECT_FLOAT_EQ(pill->min.y, bar->max.y + 4);
  EXPECT_FLOAT_EQ(pill->min.x, 12);
  const uint32_t first = b.state.tips.index;
  const auto next = chrome::rect_of(b.reg, "tip_next");
  ASSERT_TRUE(next);
  b.click_at({next->center().x, next->center().y});
  EXPECT_EQ(b.state.tips.index, (first + 1) % 3);
  const auto close = chrome::rect_of(b.reg, "tip_close");
  ASSERT_TRUE(close);
  b.click_at({close->center().x, close->center().y});
  EXPECT_EQ(b.services.ledger.closed, 1);
  EXPECT_FALSE(b.drawn("tip_pill"));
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

TEST(OptionsBarGui, RowlessToolsAndTheirBadges) {
  Bar b;
  b.ctx.tool = T::Eraser;
  b.frame();
  EXPECT_FALSE(b.drawn("settings_pill"));
  // A barre selected with the Mover: no selection options, the Mover's own badge.
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{SelKind::Barre, "b1"};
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
  b.cache.texts["t1"] = t;
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{SelKind::Text, "t1"};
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
    ASSERT_TRUE(stored);  // the map did not exist before: the row made it
    EXPECT_EQ(stored->color, (std::array<uint8_t, 4>{0xC4, 0x28, 0x28, 255}));
    EXPECT_EQ(stored->text, "dolce");
  }
  EXPECT_TRUE(b.ctx.status_message.empty());
  // A save that fails is shown as the status message.
  b.services.save_ok = false;
  b.click("swatch1c4296");
  EXPECT_NE(b.ctx.status_message.find("could not be saved"), std::string::npos);
  b.services.save_ok = true;
  // A mark the user may not move keeps its colour; the armed colour still follows.
  b.services.movable = false;
  b.ctx.document_changed = false;
  b.click("swatch1b8a3a");
  EXPECT_FALSE(b.ctx.document_changed);
  EXPECT_EQ(b.cache.texts["t1"].color, (std::array<uint8_t, 4>{0x1C, 0x42, 0x96, 255}));
  EXPECT_EQ(b.ctx.styles.text_color, (Rgba8{0x1B, 0x8A, 0x3A, 255}));
  // A text missing from the cache: the tool's row instead.
  b.ctx.mover_selection = SelectedItem{SelKind::Text, "gone"};
  b.frame();
  EXPECT_EQ(traced("Customizing Text"), nullptr);
  EXPECT_NE(traced("\u2196 Select & Move"), nullptr);
}

TEST(OptionsBarGui, AStrokeRestyledWithTheMoverLeavesThePenAlone) {
  Bar b;
  model::StrokeData s;
  s.id = "s1";
  s.points = {{0.1f, 0.1f}, {0.2f, 0.2f}};
  s.color = {0x3A, 0x3A, 0x3C, 255};
  b.cache.strokes["s1"] = s;
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{SelKind::Stroke, "s1"};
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
  b.cache.metric_rulers["r1"] = r;
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{SelKind::MetricRulerEnd, "r1"};
  b.frame();
  ASSERT_NE(traced("\u2669 Customizing Metric Ruler"), nullptr);
  EXPECT_NE(traced("3"), nullptr);  // the ruler's own beats
  b.frame();
  const TracedItem* more = nullptr;  // the first "+": more beats (the second is the faster tempo)
  for (const auto& t : trace())
    if (t.label == "+") {
      more = &t;
      break;
    }
  ASSERT_NE(more, nullptr);
  b.click_at({more->rect.center().x, more->rect.center().y});
  EXPECT_EQ(b.cache.metric_rulers["r1"].config.num_beats, 4);
  EXPECT_EQ(b.ctx.styles.ruler.num_beats, 4);
  EXPECT_TRUE(b.ctx.document_changed);
}

TEST(OptionsBarGui, FretboardRowTakesTheDiagramAndItsTuning) {
  Bar b;
  model::FretboardDiagramData d;
  d.id = "f1";
  d.num_frets = 5;
  d.tuning = {"E", "B", "G", "D", "A", "D"};
  b.cache.fretboard_diagrams["f1"] = d;
  b.ctx.tool = T::FretboardDiagram;
  b.ctx.mover_selection = SelectedItem{SelKind::FretboardDiagram, "f1"};
  b.frame();
  EXPECT_EQ(b.ctx.styles.fretboard_frets, 5);
  EXPECT_TRUE(traced("Drop D")->selected);
  EXPECT_TRUE(traced("5")->selected);
  b.click("Standard");
  EXPECT_TRUE(b.cache.fretboard_diagrams["f1"].tuning.empty());
  b.click("Lute");
  EXPECT_EQ(b.cache.fretboard_diagrams["f1"].tuning,
            (std::vector<std::string>{"E", "B", "F\u266f", "D", "A", "E"}));
  EXPECT_TRUE(b.ctx.document_changed);
  EXPECT_FALSE(tuning_preset_of({"C", "G", "D", "A", "E", "B"}).has_value());
}

TEST(OptionsBarGui, TheMagicPensBarreIsTheOneRelabelled) {
  Bar b;
  model::BarreData mine, other;
  mine.id = "mp";
  mine.label = "C.III";
  other.id = "mv";
  other.label = "C.VII";
  b.cache.barres["mp"] = mine;
  b.cache.barres["mv"] = other;
  b.ctx.tool = T::MagicPen;
  b.ctx.magic_pen_selection = SelectedItem{SelKind::Barre, "mp"};
  b.ctx.mover_selection = SelectedItem{SelKind::Barre, "mv"};
  b.frame();
  ASSERT_NE(traced("\u2728 Magic Pen"), nullptr);
  ASSERT_NE(traced("\U0001f3b8 Barre"), nullptr);
  b.click("\u00bd");
  EXPECT_EQ(b.cache.barres["mp"].label, "\u00bdC.III");
  EXPECT_EQ(b.cache.barres["mv"].label, "C.VII");
  EXPECT_TRUE(b.ctx.document_changed);
  // A mark the target row has no controls for draws nothing after the base row.
  b.ctx.magic_pen_selection = SelectedItem{SelKind::Comment, "c"};
  b.frame();
  EXPECT_EQ(traced("\U0001f3b8 Barre"), nullptr);
  EXPECT_NE(traced("Straight Line"), nullptr);
}

TEST(OptionsBarGui, VoiceNoteRowPlaysOrSaysWhyNot) {
  Bar b;
  model::AudioData a;
  a.id = "a1";
  a.wav_bytes = {1, 2, 3};
  b.cache.audios["a1"] = a;
  b.ctx.tool = T::Audio;
  b.ctx.mover_selection = SelectedItem{SelKind::Audio, "a1"};
  b.frame();
  b.click("\u25b6 Play Voice Note");
  EXPECT_EQ(b.ctx.audio_status, "\u26a0\ufe0f audio playback is not available");
  // A voice note missing from the cache: the tool's own row.
  b.ctx.mover_selection = SelectedItem{SelKind::Audio, "gone"};
  b.frame();
  EXPECT_EQ(traced("\u25b6 Play Voice Note"), nullptr);
  EXPECT_NE(traced("\U0001f50a Voice Note Tool"), nullptr);
}

TEST(OptionsBarGui, NotationRowRecentPickArmsAndEnds) {
  namespace ns = shared::notation_stamp;
  Bar b;
  ns::NotationStampData n;
  n.id = "n1";
  n.symbol = ns::NotationSymbol::Fermata;
  b.cache.notation_stamps["n1"] = n;
  b.services.recents = {ns::NotationSymbol::Accent};
  b.ctx.tool = T::NotationStamp;
  b.ctx.mover_selection = SelectedItem{SelKind::NotationStamp, "n1"};
  b.frame();
  ASSERT_NE(traced("Recent"), nullptr);
  ASSERT_NE(traced("Color"), nullptr);
  b.frame();
  const TracedItem* accent = traced(ns::label(ns::NotationSymbol::Accent));
  ASSERT_NE(accent, nullptr);
  const ImVec2 at{accent->rect.center().x, accent->rect.center().y};
  b.h.move(at);
  b.h.press(true);
  b.frame();
  b.h.press(false);
  b.frame();  // the frame of the pick: nothing after the recents
  EXPECT_EQ(b.services.picked, ns::NotationSymbol::Accent);
  EXPECT_EQ(traced("Color"), nullptr);
  // With the Mover the row is the customizing row alone.
  b.ctx.tool = T::Mover;
  b.frame();
  EXPECT_EQ(traced("Recent"), nullptr);
  EXPECT_NE(traced("Color"), nullptr);
}

TEST(OptionsBarGui, ThePrefixChipRewritesTheSelectedBarre) {
  Bar b;
  model::BarreData barre;
  barre.id = "b1";
  barre.label = "\u00bdC.V";
  b.cache.barres["b1"] = barre;
  b.ctx.tool = T::Barre;
  b.ctx.styles.barre_fraction = "\u00bd";
  b.ctx.styles.barre_prefix = "C";
  b.ctx.last_placed_barre = "b1";
  b.frame();
  b.click("B");
  EXPECT_EQ(b.ctx.styles.barre_prefix, "B");
  EXPECT_EQ(b.cache.barres["b1"].label, "\u00bdB.V");
  EXPECT_TRUE(b.ctx.document_changed);
}

TEST(OptionsBarGui, BottomBarPagesAndRoomPill) {
  Harness h;
  chrome::ChromeRegistry reg;
  BarContext ctx;
  ctx.board = {{0, 26}, {1280, 800}};
  ctx.registry = &reg;
  BottomBarView view;
  view.input.page_count = 4;
  view.page_index = 1;
  BottomBarActions act;
  auto body = [&] {
    chrome::begin_frame(reg);
    BottomBarActions a = render_bottom_bar(ctx, view);
    act.next_page |= a.next_page;
    act.share |= a.share;
    act.crown_self |= a.crown_self;
  };
  h.frame(body);
  h.frame(body);
  ASSERT_TRUE(chrome::rect_of(reg, "page_pill"));
  ASSERT_TRUE(chrome::rect_of(reg, "room_pill"));
  const auto next = chrome::rect_of(reg, "page_next");
  ASSERT_TRUE(next);
  h.click({next->center().x, next->center().y}, body);
  EXPECT_TRUE(act.next_page);
  const auto share = chrome::rect_of(reg, "share");
  ASSERT_TRUE(share);
  h.click({share->center().x, share->center().y}, body);
  EXPECT_TRUE(act.share);
  // A page-less setlist: the pill holds only the setlist's controls.
  view.input.page_count = 0;
  view.input.in_setlist = true;
  bool setlist_drawn = false;
  view.setlist_controls = [&] {
    setlist_drawn = true;
    ImGui::Button("Setlist");
  };
  h.frame(body);
  EXPECT_TRUE(setlist_drawn);
  EXPECT_TRUE(chrome::rect_of(reg, "page_pill"));
  EXPECT_FALSE(chrome::rect_of(reg, "page_next"));
  // Full screen with nothing to mute: nothing at all.
  ctx.full_screen = true;
  view.input.full_screen = true;
  h.frame(body);
  EXPECT_FALSE(chrome::rect_of(reg, "page_pill"));
  EXPECT_FALSE(chrome::rect_of(reg, "room_pill"));
}

}  // namespace
}  // namespace client::options_bar
