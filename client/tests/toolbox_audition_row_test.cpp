/*
 * Checks the audition row at two levels. The list, tooltip and instrument helpers are called
 * directly with values, while the drawing tests render the row in a headless frame through
 * draw_row and then look its items up by label in the toolbar's trace. The trace is shared state:
 * it must be switched on before the first frame, and an item pointer is good only until the next
 * frame clears it, so each test reads its items before it draws again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::toolbar {
namespace {

namespace choice = shared::score_audio::choice;

// One frame of the row, traced.
void draw_row(theme::testing::Harness& h, const AuditionValues& v) {
  h.frame([&] {
    // Without the clear, items of an earlier frame would still be found, and the check that "■"
    // has gone after Stop could not hold.
    ui::toolbar::trace().clear();
    ui::toolbar::Row row;
    show_audition_row(row, v, theme::AppTheme::SonataGold);
  });
}

TEST(ToolboxAuditionRow, AutoFollowsTheRailInView) {
  // The flags are positional: the first gives the classical guitar, the third the violin, the
  // fourth the piano. With none set, Auto falls back to the piano.
  RailsShown none{};
  RailsShown guitar{true, false, false, false, false};
  RailsShown violin{false, false, true, false, false};
  RailsShown piano{false, false, false, true, false};
  EXPECT_EQ(auto_instrument(none), PlaybackInstrument::Piano);
  EXPECT_EQ(auto_instrument(guitar), PlaybackInstrument::ClassicalGuitar);
  EXPECT_EQ(auto_instrument(violin), PlaybackInstrument::Violin);
  EXPECT_EQ(auto_instrument(piano), PlaybackInstrument::Piano);
  // Guitar 0, piano 1, violin 2 is also the order of the instrument list after its Auto entry, so
  // instrument n stands at entry n + 1 there.
  EXPECT_EQ(instrument_number(auto_instrument(guitar)), 0);
  EXPECT_EQ(instrument_number(auto_instrument(none)), 1);
  EXPECT_EQ(instrument_number(auto_instrument(violin)), 2);
  // A fixed choice wins over the rail.
  EXPECT_EQ(instrument_in_use(choice::Fixed{PlaybackInstrument::Violin}, guitar), PlaybackInstrument::Violin);
  EXPECT_EQ(instrument_in_use(choice::Auto{}, violin), PlaybackInstrument::Violin);
}

TEST(ToolboxAuditionRow, InstrumentListWithViolinChosen) {
  const auto entries = instrument_entries(choice::Fixed{PlaybackInstrument::Violin}, PlaybackInstrument::Violin);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].label, "Auto: Violin");
  EXPECT_FALSE(entries[0].ticked);
  EXPECT_EQ(entries[1].label, "Classical guitar");
  EXPECT_EQ(entries[2].label, "Piano");
  EXPECT_EQ(entries[3].label, "Violin");
  EXPECT_TRUE(entries[3].ticked);
  // Under Auto the second argument only fills in the label. The guitar's own entry stays unticked
  // although it is the instrument in use.
  const auto autos = instrument_entries(choice::Auto{}, PlaybackInstrument::ClassicalGuitar);
  EXPECT_EQ(autos[0].label, "Auto: Classical guitar");
  EXPECT_TRUE(autos[0].ticked);
  EXPECT_FALSE(autos[1].ticked);
}

TEST(ToolboxAuditionRow, SpeedBetweenListValuesTicksNothing) {
  int ticked = 0;
  // The flag counts as 0 or 1. 0.8 lies between 0.75 and 1.0 and must not be rounded to either.
  for (const auto& e : speed_entries(0.8f)) ticked += e.selected;
  EXPECT_EQ(ticked, 0);
  const auto at_one = speed_entries(1.0f);
  EXPECT_EQ(at_one[2].label, "1.0x");
  EXPECT_TRUE(at_one[2].selected);
  EXPECT_EQ(at_one[1].label, "0.75x");
  EXPECT_EQ(at_one[0].label, "0.5x");
}

TEST(ToolboxAuditionRow, TooltipNamesTheRoomOnlyForAHostWhoShares) {
  AuditionValues v;
  EXPECT_EQ(play_tooltip(v), "Play or pause the selected passage (Space). Tap a note to hear it alone.");
  // The Room audience alone leaves the private text; the host flag has to be set as well.
  v.audience = AuditionAudience::Room;
  EXPECT_EQ(play_tooltip(v), "Play or pause the selected passage (Space). Tap a note to hear it alone.");
  v.room_host = true;
  EXPECT_EQ(play_tooltip(v), "Play or pause the selected passage (Space). The room hears it.");
}

TEST(ToolboxAuditionRow, StopAndAudienceAppearOnlyWhenTheyApply) {
  theme::testing::Harness h;
  ui::toolbar::set_trace(true);
  AuditionValues v;
  v.can_play = true;
  // A speed that is not in the list still appears on the button as it is, here "0.8x".
  v.speed = 0.8f;
  auto frame = [&] { draw_row(h, v); };
  frame();
  // The experimental badge: "Audition" and the "Exp" chip on a light green plate 18 points high
  // on the row's middle, as wide as the word, the chip and their gaps.
  const ui::toolbar::TracedItem* badge = ui::toolbar::traced("audition_badge");
  ASSERT_TRUE(badge);
  EXPECT_FLOAT_EQ(badge->rect.height(), 18);
  EXPECT_FLOAT_EQ(badge->rect.width(),
                  theme::measure_text("Audition", 10).x + 15 + 2 + theme::measure_text("Exp", 7).x + 5 + 3);
  EXPECT_EQ(badge->fill, theme::rgb(0xEA, 0xF3, 0xEC));
  EXPECT_TRUE(ui::toolbar::traced("▶ Play"));
  EXPECT_FALSE(ui::toolbar::traced("■"));
  EXPECT_TRUE(ui::toolbar::traced("0.8x ⏷"));
  EXPECT_TRUE(ui::toolbar::traced("♬ Piano ⏷"));
  EXPECT_FALSE(ui::toolbar::traced("👤 Just me ⏷"));
  v.started = v.playing = true;
  v.room_host = true;
  frame();
  EXPECT_TRUE(ui::toolbar::traced("■"));
  ASSERT_TRUE(ui::toolbar::traced("⏸ Pause"));
  EXPECT_TRUE(ui::toolbar::traced("⏸ Pause")->selected);
  EXPECT_TRUE(ui::toolbar::traced("👤 Just me ⏷"));
  // Playing stays true here, so started alone decides whether "■" is drawn.
  v.started = false;  // after Stop
  frame();
  EXPECT_FALSE(ui::toolbar::traced("■"));
  ui::toolbar::set_trace(false);
}

// The row's segments are padded 5 by 1 around their labels and 20 points high; the experimental
// badge, reserved first and painted last, sits on the middle of the row's line.
TEST(ToolboxAuditionRow, SegmentsArePaddedFiveByOneAndTheBadgeSitsOnTheRowsMiddle) {
  theme::testing::Harness h;
  ui::toolbar::set_trace(true);
  AuditionValues v;
  v.can_play = true;
  v.bars_selected = true;
  draw_row(h, v);
  const ui::toolbar::TracedItem* badge = ui::toolbar::traced("audition_badge");
  ASSERT_TRUE(badge);
  for (const char* label : {"ABCD", "Clear", "Doubtful"}) {
    SCOPED_TRACE(label);
    const ui::toolbar::TracedItem* seg = ui::toolbar::traced(label);
    ASSERT_TRUE(seg);
    // Five points of padding on either side, but never narrower than 30: a label 12 wide gives 30,
    // one 40 wide gives 50.
    EXPECT_FLOAT_EQ(seg->rect.width(), std::max(30.0f, theme::measure_text(label, 11).x + 10));
    EXPECT_FLOAT_EQ(seg->rect.height(), 20);
    EXPECT_FLOAT_EQ(badge->rect.center().y, seg->rect.center().y);
  }
  // This draw clears the trace, so the badge and segment pointers above must not be read after it.
  v.bars_selected = false;
  draw_row(h, v);
  const ui::toolbar::TracedItem* hint = ui::toolbar::traced("Drag over some music to hear it");
  const ui::toolbar::TracedItem* play = ui::toolbar::traced("\u25b6 Play");
  ASSERT_TRUE(hint && play);
  EXPECT_NEAR(hint->rect.center().y, play->rect.center().y, 0.5f) << "the hint on the row's middle";
  ui::toolbar::set_trace(false);
}

}  // namespace
}  // namespace client::ui::toolbar
