/*
 * Checks the timeline bar's calculations without drawing it: the text of a moment in local time,
 * the caption and banner for a position, the slider's geometry and picking, and the state of its
 * keys, speeds, placement and colours. Expected times depend on the process's time zone, so tests
 * that spell them out pin TZ first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "client/src/ui/timeline_bar.hpp"
#include "tests/support/run_tool.hpp"

namespace client::ui::chrome {
namespace {

// Sets TZ for this process while alive and restores it afterwards.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    // A TZ that was unset is removed again, since an empty value would select UTC instead of the
    // system's zone.
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

// GNU date formats the same instants in the same zones.
TEST(TimelineMoments, FormatAgreesWithGnuDate) {
  ASSERT_TRUE(test_support::require_tool("date"));
  const std::vector<int64_t> times = {
      0, 1709564829000, 1709564829999, -1, 1700000000123, 951782400000, 1719792000500, 4102444800000};
  for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe", "Pacific/Kiritimati"}) {
    // Scoped to one pass of the loop, so the previous zone is restored before the next is set.
    ZoneGuard guard(zone);
    for (int64_t t : times) {
      // Rounds down for negative times too: -1 gives (-1 - 999) / 1000 = -1, where plain division
      // would give 0.
      const int64_t secs = t >= 0 ? t / 1000 : (t - 999) / 1000;
      // The child process gets its zone through env, and LC_ALL=C keeps the month names and AM/PM
      // in English.
      const auto r = test_support::run_tool({"env", std::string("TZ=") + zone, "LC_ALL=C", "date", "-d",
                                             "@" + std::to_string(secs), "+%b %-d, %-I:%M:%S %p"});
      ASSERT_TRUE(r.ok()) << r.err;
      ASSERT_EQ(r.out_lines().size(), 1u);
      EXPECT_EQ(format_moment(t), r.out_lines()[0]) << zone << " " << t;
    }
  }
  ZoneGuard utc("UTC");
  EXPECT_EQ(format_moment(1709564829000), "Mar 4, 3:07:09 PM");
  EXPECT_EQ(format_moment(-1), "Dec 31, 11:59:59 PM");  // floors to the previous second
  EXPECT_EQ(format_moment(INT64_MAX), "");
}

// Three moments (1 s, 2 s and 3 s after 1970), the second made of two marks, at each position.
TEST(TimelineTexts, CaptionAndBannerInEveryState) {
  ZoneGuard utc("UTC");
  using shared::rehearsal_timeline::TimelineEntry;
  auto mark = [](const char* kind, uint64_t at) {
    TimelineEntry e;
    e.kind = kind;
    e.at_ms = at;
    return e;
  };
  // The two marks at 2000 share one stamp, hence three stamps from four marks. The caption for
  // that stamp names the later one in the list, Barre.
  const RehearsalTimelineIndex index = RehearsalTimelineIndex::make(
      {mark("Comment", 1000), mark("Pen stroke", 2000), mark("Barre", 2000), mark("Pen stroke", 3000)});
  ASSERT_EQ(index.stamps.size(), 3u);
  struct Case {
    std::optional<uint64_t> position;
    const char* caption;
    const char* banner;
  };
  // A position selects the last stamp at or before it: 2999 falls back to 2000, 1000 matches
  // exactly, and 999 precedes them all. No position means the present, whose banner carries the
  // last stamp's time.
  for (const Case& c :
       {Case{std::nullopt, "Present \u00B7 3 of 3", "Rehearsal History (Jan 1, 12:00:03 AM)"},
        Case{2999, "2 of 3 \u00B7 Barre \u00B7 Jan 1, 12:00:02 AM", "Rehearsal History (Jan 1, 12:00:02 AM)"},
        Case{999, "0 of 3 \u00B7 Before the first mark", "Rehearsal History (before the first mark)"},
        Case{1000, "1 of 3 \u00B7 Comment \u00B7 Jan 1, 12:00:01 AM", "Rehearsal History (Jan 1, 12:00:01 AM)"}}) {
    EXPECT_EQ(timeline_bar::caption(index, c.position), c.caption);
    EXPECT_EQ(timeline_bar::banner_title(index, c.position), c.banner);
  }
  const RehearsalTimelineIndex empty;
  EXPECT_EQ(timeline_bar::caption(empty, std::nullopt), "No dated marks yet");
  EXPECT_EQ(timeline_bar::caption(empty, 5000), "No dated marks yet");
}

TEST(TimelineSlider, TicksKnobAndRoundedPick) {
  // The track is inset by 8 at the left and is 204 long, so position 20 of 80 puts the knob at 108
  // + 51 = 159.
  const Rect r = Rect::from_size({100, 40}, kSliderSize);  // track from 108 to 312
  auto s = slider_shape(r, 80, 20);
  EXPECT_EQ(s.ticks.size(), 81u);
  EXPECT_FLOAT_EQ(s.ticks.front(), 108);
  EXPECT_FLOAT_EQ(s.ticks.back(), 312);
  EXPECT_FLOAT_EQ(s.knob_x, 108 + 204 * 0.25f);
  EXPECT_FLOAT_EQ(s.y, 55);
  // 80 moments still get a tick each, plus one for position 0; one more moment and the ticks are
  // dropped.
  EXPECT_TRUE(slider_shape(r, 81, 0).ticks.empty());
  EXPECT_TRUE(slider_shape(r, 0, 0).ticks.empty());
  struct Case {
    uint64_t total;
    float x;
    std::optional<uint64_t> n;
  };
  // Points beyond the track clamp to its ends, so 0 picks 0 and 400 picks 4. Inside it the
  // fraction is scaled by the total and rounded: 0.36 * 4 = 1.44 gives 1. With no moments there is
  // nothing to pick.
  for (const Case& c : {Case{4, 0, 0}, Case{4, 108, 0}, Case{4, 400, 4}, Case{4, 312, 4},
                        Case{4, 108 + 204 * 0.375f, 2},  // 1.5 rounds away from zero
                        Case{4, 108 + 204 * 0.36f, 1}, Case{3, 108 + 204 * 0.5f, 2}, Case{0, 200, std::nullopt}}) {
    EXPECT_EQ(slider_pick(r, c.total, c.x), c.n) << c.total << " at " << c.x;
  }
}

TEST(TimelineBar, KeysSpeedAndPlacement) {
  // The first argument is the number of moments, the second the position among them.
  auto k = timeline_keys(0, 0);
  EXPECT_FALSE(k.start || k.back || k.play || k.forward || k.present);
  k = timeline_keys(5, 5);
  EXPECT_TRUE(k.start && k.back && k.play);
  EXPECT_FALSE(k.forward || k.present);
  k = timeline_keys(5, 0);
  EXPECT_FALSE(k.start || k.back);
  EXPECT_TRUE(k.forward && k.present);
  EXPECT_EQ(next_speed(0), 1);
  EXPECT_EQ(next_speed(2), 0);
  EXPECT_STREQ(speed_label(next_speed(1)), "4x");
  EXPECT_EQ(step_interval_ms(2), 62u);
  // Centred across the free area. At 980 wide the bar sits 12 above the bottom edge; one point
  // narrower lifts it to 60 above.
  EXPECT_EQ(timeline_bar_anchor(Rect{{0, 30}, {979, 800}}), (Vec2{489.5f, 740}));
  EXPECT_EQ(timeline_bar_anchor(Rect{{0, 30}, {980, 800}}), (Vec2{490, 788}));
  EXPECT_EQ(timeline_colors(std::nullopt).banner, theme::rgb(0x96, 0x56, 0x00));
  EXPECT_EQ(timeline_colors(AppTheme::DarkRosewood).banner, theme::rgb(0xF0, 0xAC, 0x3C));
}

}  // namespace
}  // namespace client::ui::chrome
