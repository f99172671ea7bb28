#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"

namespace client::ui::toolbar {
namespace {

using T = ToolType;

// A random source that answers from a script and records what it was asked.
struct Scripted {
  std::deque<uint32_t> answers;
  std::vector<uint32_t> asked;
  RandomBelow source() {
    return [this](uint32_t n) {
      asked.push_back(n);
      uint32_t a = answers.empty() ? 0 : answers.front();
      if (!answers.empty()) answers.pop_front();
      return a;
    };
  }
};

TEST(OptionsBarTips, TextDropsLeadingSymbolsAndSpace) {
  struct Case {
    const char* tip;
    const char* shown;
  };
  for (Case c : {Case{"\U0001f3b8  Drag to draw a barre", "Drag to draw a barre"},
                 Case{"\u2728\t\n Hold still", "Hold still"}, Case{"Plain tip", "Plain tip"},
                 Case{"\u2728 \U0001f3b5  ", ""}, Case{"", ""}, Case{" 1 & 2", "1 & 2"},
                 Case{"\u00e9t\u00e9 first", "t\u00e9 first"}})
    EXPECT_EQ(tip_text(c.tip), c.shown) << c.tip;
}

TEST(OptionsBarTips, CountsFollowTheToolOrder) {
  EXPECT_EQ(tip_count(T::None), 8u);
  EXPECT_EQ(tip_count(T::Mover), 4u);
  EXPECT_EQ(tip_count(T::NotationStamp), 8u);
  EXPECT_EQ(tip_count(T::HairpinGuide), 2u);
  EXPECT_EQ(tip_count(T::Staff), 3u);
  EXPECT_EQ(tip_count(T::ViolinHarmonic), 2u);
  EXPECT_EQ(tip_count(T::PianoFingeringStamp), 3u);
  EXPECT_EQ(tip_count(T::PianoHarmonicVoicing), 2u);
  uint32_t total = 0;
  for (int i = 0; i < tools::kToolCount; ++i) total += tip_count(static_cast<T>(i));
  EXPECT_EQ(total, 153u);
}

TEST(OptionsBarTips, ToolbarCodeOrder) {
  EXPECT_EQ(toolbar_code({}), 0);
  EXPECT_EQ(toolbar_code({.favourites = true, .guitar = true}), 5);
  EXPECT_EQ(toolbar_code({.guitar = true, .music = true}), 3);
  EXPECT_EQ(toolbar_code({.music = true, .violin = true}), 1);
  EXPECT_EQ(toolbar_code({.violin = true, .piano = true}), 2);
  EXPECT_EQ(toolbar_code({.piano = true}), 4);
}

// The starting index is one draw below 8, taken as drawn.
TEST(OptionsBarTips, TheStartingIndexIsOneDrawBelowEight) {
  for (uint32_t drawn : {0u, 5u, 7u}) {
    Scripted r;
    r.answers = {drawn};
    TipState state;
    seed_tip_index(state, r.source());
    EXPECT_EQ(state.index, drawn);
    EXPECT_EQ(r.asked, std::vector<uint32_t>{8});
  }
}

TEST(OptionsBarTips, PickAvoidsTheCurrentTip) {
  Scripted r;
  r.answers = {2, 3, 0};
  EXPECT_EQ(pick_tip_index(2, 5, r.source()), 3u);   // the same as now: the next one
  EXPECT_EQ(pick_tip_index(7, 5, r.source()), 3u);   // 7 mod 5 is 2: a different pick stays
  EXPECT_EQ(pick_tip_index(4, 1, r.source()), 0u);   // a single tip stays 0
  EXPECT_EQ(r.asked, (std::vector<uint32_t>{5, 5, 1}));
  EXPECT_EQ(pick_tip_index(3, 0, r.source()), 0u);
}

TEST(OptionsBarTips, ContextChangesPickNewTipsFirst) {
  Scripted r;
  r.answers = {1, 1, 4};
  TipState s;
  s.index = 3;
  EXPECT_TRUE(update_tip_context(s, {T::Pen, false, 0}, true, r.source()));
  EXPECT_EQ(s.index, 0u);  // the first new tip
  EXPECT_TRUE(r.asked.empty());
  EXPECT_FALSE(update_tip_context(s, {T::Pen, false, 0}, false, r.source()));  // unchanged
  // Selecting and deselecting with the Mover each draw a new random tip.
  EXPECT_TRUE(update_tip_context(s, {T::Mover, true, 0}, false, r.source()));
  EXPECT_EQ(s.index, 1u);
  EXPECT_TRUE(update_tip_context(s, {T::Mover, false, 0}, false, r.source()));
  EXPECT_EQ(s.index, 2u);  // 1 again would repeat the tip shown
  EXPECT_TRUE(update_tip_context(s, {T::Mover, false, 3}, false, r.source()));
  EXPECT_EQ(s.index, 0u);  // 4 modulo the Mover's 4 tips is 0, which differs from the tip shown
  EXPECT_EQ(r.asked, (std::vector<uint32_t>{4, 4, 4}));
}

TEST(OptionsBarTips, ShownTipAndNext) {
  const std::vector<std::string> deck = {"\U0001f4a1 One", "Two", "\u2728"};
  EXPECT_EQ(shown_tip(deck, 0), "One");
  EXPECT_EQ(shown_tip(deck, 4), "Two");
  EXPECT_EQ(shown_tip(deck, 2), "");  // only a symbol: no pill
  EXPECT_EQ(shown_tip({}, 3), "");
  EXPECT_EQ(next_tip_index(2, 3), 0u);
  EXPECT_EQ(next_tip_index(0, 3), 1u);
  EXPECT_EQ(next_tip_index(5, 0), 0u);
}

TEST(OptionsBarTips, PlacementUnderTheBarOrBesideTheRail) {
  const theme::Rect board{{0, 26}, {1000, 800}};
  TipPlacement p = tip_placement(board, theme::Rect{{12, 38}, {400, 70}}, std::nullopt);
  EXPECT_FLOAT_EQ(p.top_left.x, 12);
  EXPECT_FLOAT_EQ(p.top_left.y, 74);
  EXPECT_FLOAT_EQ(p.text_max_width, 1000 - 12 - 12 - 150);
  p = tip_placement(board, std::nullopt, std::nullopt);
  EXPECT_FLOAT_EQ(p.top_left.y, 38);
  // A rail along the left edge that starts high enough pushes the pill right of it.
  p = tip_placement(board, std::nullopt, theme::Rect{{8, 60}, {60, 500}});
  EXPECT_FLOAT_EQ(p.top_left.x, 66);
  // One that starts lower, or away from the edge, does not.
  EXPECT_FLOAT_EQ(tip_placement(board, std::nullopt, theme::Rect{{8, 80}, {60, 500}}).top_left.x, 12);
  EXPECT_FLOAT_EQ(tip_placement(board, std::nullopt, theme::Rect{{30, 40}, {80, 500}}).top_left.x, 12);
  // A metronome key that a short window puts beside the rail, at the pill's height, moves the
  // pill right of it; one under the rail, or below the pill's row, does not.
  const theme::Rect rail{{12, 49}, {53, 520}};
  p = tip_placement(board, std::nullopt, rail, theme::Rect{{59, 49}, {85, 75}});
  EXPECT_FLOAT_EQ(p.top_left.x, 91);
  EXPECT_FLOAT_EQ(p.text_max_width, 1000 - 91 - 12 - 150);
  EXPECT_FLOAT_EQ(tip_placement(board, std::nullopt, rail, theme::Rect{{12, 526}, {38, 552}}).top_left.x, 59);
  EXPECT_FLOAT_EQ(tip_placement(board, std::nullopt, rail, theme::Rect{{59, 90}, {85, 116}}).top_left.x, 59);
  // A narrow board still gives the text 160 points.
  EXPECT_FLOAT_EQ(tip_placement({{0, 0}, {200, 400}}, std::nullopt, std::nullopt).text_max_width, 160);
}

// The settings pill stands right of a rail that a short window stretches up into its band, and of
// the metronome key set beside such a rail, and keeps its place beside a rail that starts below it.
TEST(OptionsBarTips, TheSettingsPillStandsClearOfARailThatReachesItsBand) {
  const theme::Rect board{{0, 26}, {800, 520}};
  struct Case {
    const char* what;
    std::optional<theme::Rect> rail;
    float left;
    std::optional<theme::Rect> metronome_key = std::nullopt;
  };
  const theme::Rect tall_rail{{12, 40}, {53, 500}};
  for (const Case& c : {Case{"no rail", std::nullopt, 12}, Case{"a rail from the top", tall_rail, 59},
                        Case{"a rail starting below the pill", theme::Rect{{12, 200}, {53, 500}}, 12},
                        Case{"a rail dragged away from the edge", theme::Rect{{300, 40}, {341, 500}}, 12},
                        Case{"the metronome key beside the rail's top", tall_rail, 101, theme::Rect{{59, 40}, {95, 76}}},
                        Case{"the metronome key below the rail", theme::Rect{{12, 40}, {53, 400}}, 59,
                             theme::Rect{{12, 406}, {48, 442}}},
                        Case{"the metronome key alone at the edge, below the band", std::nullopt, 12,
                             theme::Rect{{12, 300}, {48, 336}}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(settings_pill_left(board, c.rail, c.metronome_key), c.left);
  }
}

// Pending editors that record the order of what the tool change asked of them.
struct Recorder : PendingEditors {
  std::vector<std::string> calls;
  bool fretboard_wrote = false, violin_wrote = false, piano_wrote = false;
  void clear_selection() override { calls.push_back("selection"); }
  void reset_notation_marks() override { calls.push_back("notation"); }
  bool commit_fretboard_editor() override {
    calls.push_back("fretboard");
    return fretboard_wrote;
  }
  void clear_pending_texts_and_dials() override { calls.push_back("texts"); }
  bool commit_violin_fingerboard_editor() override {
    calls.push_back("violin");
    return violin_wrote;
  }
  void clear_unfinished_items() override { calls.push_back("unfinished"); }
  void put_down_staff() override { calls.push_back("staff"); }
  bool commit_piano_keyboard_editor() override {
    calls.push_back("piano");
    return piano_wrote;
  }
  void broadcast_crdt_update() override { calls.push_back("broadcast"); }
};

TEST(OptionsBarToolChange, HubSlots) {
  ToolChangeRecord r;
  Recorder e;
  note_tool_change(r, T::Ligado, e);
  EXPECT_EQ(r.hubs[kGuitarSlots + 0], T::Ligado);
  EXPECT_EQ(r.hubs[kViolinSlots + 0], T::Ligado);
  EXPECT_EQ(r.hubs[kPianoSlots + 1], T::Ligado);
  note_tool_change(r, T::PianoHarmonicVoicing, e);
  EXPECT_EQ(r.hubs[kPianoSlots + 2], T::PianoHarmonicVoicing);
  EXPECT_EQ(r.hubs[kPianoSlots + 1], T::Ligado);
  note_tool_change(r, T::ShiftGuide, e);
  EXPECT_EQ(r.hubs[kViolinSlots + 1], T::ShiftGuide);
  note_tool_change(r, T::BarFixer, e);
  note_tool_change(r, T::Eraser, e);
  EXPECT_EQ(r.hubs[kEraseFixSlot], T::Eraser);
  note_tool_change(r, T::BarFixer, e);
  EXPECT_EQ(r.hubs[kEraseFixSlot], T::BarFixer);
  // Tools without a hub write nothing.
  const HubMemory before = r.hubs;
  for (T t : {T::Pen, T::Highlighter, T::Text, T::Comment, T::Mover, T::Audio, T::MagicPen, T::None})
    note_tool_change(r, t, e);
  EXPECT_EQ(r.hubs, before);
  // The table against itself: every tool writes at most one slot per hub, within the hub.
  for (int i = 0; i < tools::kToolCount; ++i) {
    HubSlots s = hub_slots(static_cast<T>(i));
    EXPECT_LE(s.guitar, 2);
    EXPECT_LE(s.violin, 2);
    EXPECT_LE(s.piano, 2);
  }
}

TEST(OptionsBarToolChange, ClosesEditorsInOrderAndBroadcastsWrites) {
  ToolChangeRecord r;
  Recorder e;
  EXPECT_FALSE(note_tool_change(r, T::None, e));  // no change from the start
  EXPECT_TRUE(e.calls.empty());
  EXPECT_TRUE(note_tool_change(r, T::Pen, e));
  EXPECT_EQ(e.calls, (std::vector<std::string>{"selection", "notation", "fretboard", "texts", "violin", "unfinished",
                                               "staff", "piano"}));
  EXPECT_FALSE(r.before_last_change.has_value());  // the previous tool was None
  e.calls.clear();
  e.fretboard_wrote = e.piano_wrote = true;
  EXPECT_TRUE(note_tool_change(r, T::Staff, e));
  EXPECT_EQ(e.calls, (std::vector<std::string>{"selection", "notation", "fretboard", "broadcast", "texts", "violin",
                                               "unfinished", "staff", "piano", "broadcast"}));
  EXPECT_EQ(r.before_last_change, T::Pen);
  EXPECT_EQ(r.previous, T::Staff);
  // The same tool on the next frame: nothing closes.
  e.calls.clear();
  EXPECT_FALSE(note_tool_change(r, T::Staff, e));
  EXPECT_TRUE(e.calls.empty());
}

}  // namespace
}  // namespace client::ui::toolbar
