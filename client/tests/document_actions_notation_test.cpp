/*
 * Checks how small pieces of state decide what the document view shows: the stamping hint, the
 * notation items, the instrument rails and the loading pill. Plain structs go into free functions,
 * and the tests read back the answer or the state that changed. Steps within a test build on the
 * state the earlier ones left, so their order matters. The pill takes the current time as an
 * argument, so its fade is checked without waiting.
 */
#include <gtest/gtest.h>

#include "client/src/document_actions/notation_rails.hpp"

namespace {

using namespace client::document_actions;
using client::tools::ToolType;
using shared::instrument_profile::Instrument;

TEST(NotationActions, HintPrefersTheArmedStamp) {
  NotationState n;
  EXPECT_EQ(notation_hint(n).rfind("\u2139 Click the score to open the palette", 0), 0u);
  // The held symbol stays set when another is armed below, so the last check shows that the armed
  // one decides the hint.
  n.held = NotationSymbol::Natural;
  EXPECT_NE(notation_hint(n).find("as often as you like"), std::string::npos);
  n.armed = NotationSymbol::Staccato;
  n.one_shot_return = ToolType::Pen;
  const std::string hint = notation_hint(n);
  EXPECT_EQ(hint, "\u2139 Click the score to stamp a " + std::string(shared::notation_stamp::label(NotationSymbol::Staccato)) +
                      "; then your tool comes back. Esc gives it back now.");
}

TEST(NotationActions, ItemsRecentsAndHolding) {
  NotationState n;
  n.items.items.clear();
  n.one_shot_return = ToolType::Ligado;
  n.armed = NotationSymbol::Sharp;
  ASSERT_TRUE(add_notation_item(n, NotationSymbol::Sharp));
  EXPECT_FALSE(add_notation_item(n, NotationSymbol::Sharp));
  // The refused duplicate must not count as a save, so one add and one refusal leave 1.
  EXPECT_EQ(n.saves, 1u);
  // Removing the item whose symbol is armed also disarms it and hands back the one-shot tool.
  ASSERT_TRUE(remove_notation_item(n, NotationSymbol::Sharp));
  EXPECT_EQ(n.current, ToolType::Ligado);
  EXPECT_FALSE(n.armed);
  EXPECT_EQ(notation_recents("nonsense"), (std::vector<NotationSymbol>{NotationSymbol::Staccato, NotationSymbol::Natural,
                                                                       NotationSymbol::Sharp, NotationSymbol::Flat}));
  EXPECT_FALSE(pick_notation_tool_symbol(n, NotationSymbol::Flat, false, true));
  EXPECT_FALSE(n.held);
  EXPECT_TRUE(pick_notation_tool_symbol(n, NotationSymbol::Flat, false, false));
  EXPECT_FALSE(pick_notation_tool_symbol(n, NotationSymbol::Flat, true, true));  // a second pick releases
  EXPECT_FALSE(n.held);
}

TEST(InstrumentProfile, TheLeadingRailAndTheToolKept) {
  RailSwitches rails;
  rails.favorites = rails.music = true;
  ToolType tool = ToolType::PianoPedalLine;
  set_instrument_profile(rails, tool, {Instrument::Guitar});
  EXPECT_EQ(rails, (RailSwitches{true, false, false, false, false}));
  EXPECT_EQ(tool, ToolType::None);
  tool = ToolType::PianoPedalLine;
  set_instrument_profile(rails, tool, {Instrument::Piano});
  EXPECT_EQ(tool, ToolType::PianoPedalLine);
  EXPECT_TRUE(rails.piano);
  // Voice changes no switch, so the piano rail from the step before stays on.
  RailSwitches before = rails;
  set_instrument_profile(rails, tool, {Instrument::Voice});
  EXPECT_EQ(rails, before);
  // The three refusals that follow each change one input of this accepted case.
  EXPECT_TRUE(rail_leads_with_instrument(rails, {Instrument::Piano}, false, true));
  EXPECT_FALSE(rail_leads_with_instrument(rails, {Instrument::Piano}, true, true));
  EXPECT_FALSE(rail_leads_with_instrument(rails, {Instrument::Piano}, false, false));
  EXPECT_FALSE(rail_leads_with_instrument(rails, {Instrument::Guitar}, false, true));
}

TEST(MarkupLoadingPill, DownloadingThenUpToDateThenGone) {
  std::optional<double> finished;
  EXPECT_FALSE(markup_loading_pill(false, true, finished, 0));
  EXPECT_EQ(markup_loading_pill(true, true, finished, 0)->text, "Downloading markups & audio notes\u2026");
  finished = 10.0;
  EXPECT_FLOAT_EQ(markup_loading_pill(true, false, finished, 11.5)->opacity, 1.0f);
  // With the finish at 10.0 the pill is still opaque after 1.5, down to a quarter after 1.65 and
  // gone by 1.81, when the finish time is cleared as well.
  EXPECT_NEAR(markup_loading_pill(true, false, finished, 11.65)->opacity, 0.25f, 1e-5);
  EXPECT_FALSE(markup_loading_pill(true, false, finished, 11.81));
  EXPECT_FALSE(finished);
}

}  // namespace
