/*
 * Checks the functions that choose the text, colour, size and place of the page-turn pill, the
 * count-in badge, the hands-free pill and the sound-check panel. Inputs are plain values, with
 * clock times and ages passed as arguments, so nothing here opens a window or waits. Case tables
 * sit on the boundaries where a result changes, and a null result means that nothing is to be
 * drawn.
 */
#include <gtest/gtest.h>

#include "client/src/ui/chrome/overlays.hpp"
#include "client/src/ui/chrome/paint.hpp"

namespace client::ui::chrome {
namespace {

TEST(AcousticPill, StateLabelAndColour) {
  struct Case {
    PillInputs in;
    PillState state;
  };
  for (const Case& c :
       {Case{{true, true, 0.9f}, PillState::NotSupported}, Case{{false, true, 0.9f}, PillState::Paused},
        Case{{false, false, 0.5f}, PillState::Following}, Case{{false, false, 0.49f}, PillState::Listening},
        Case{{false, false, std::nullopt}, PillState::Listening}})
    EXPECT_EQ(pill_state(c.in), c.state);
  EXPECT_EQ(pill_label(PillState::Paused), "\U0001F442 Paused");
  // Red is (0x38 + 0x63) / 2 = 77.5, which must round up to 0x4E; truncation would give 0x4D.
  EXPECT_EQ(pill_color(PillState::Listening, theme::rgb(0x38, 0x75, 0x22), theme::rgb(0x63, 0x55, 0x46), {}),
            theme::rgb(0x4E, 0x65, 0x34));  // per-channel midpoint, rounded
  EXPECT_EQ(pill_tooltip(PillState::Paused), "Acoustic page turn is paused. Click to resume.");
  const Rect fa{{0, 20}, {1000, 800}}, screen{{0, 0}, {1000, 800}};
  // The corner is the area's top right moved in by 12: 1000 - 12 = 988 and 20 + 12 = 32. The last
  // flag adds 34, giving 66.
  EXPECT_EQ(pill_corner(fa, screen, false, false), (Vec2{988, 32}));
  EXPECT_EQ(pill_corner(fa, screen, false, true), (Vec2{988, 66}));
  EXPECT_EQ(pill_corner(fa, screen, true, true), (Vec2{984, 50}));
  EXPECT_EQ(count_in_corner(fa, true, true), (Vec2{988, 100}));
}

TEST(CountIn, BadgesAndTheirPop) {
  struct Case {
    double now;
    std::optional<std::string> text;
    float fraction;
  };
  // A count-in started at 10 s with half-second beats.
  for (const Case& c : {Case{9.9, std::nullopt, 0}, Case{10.0, "3", 0}, Case{10.25, "3", 0.5f}, Case{10.5, "2", 0},
                        Case{11.25, "1", 0.5f}, Case{11.75, "Go!", 0.5f}, Case{12.0, std::nullopt, 0}}) {
    // The time since the start divided by the beat picks the badge: at 11.25 that is 1.25 / 0.5 =
    // 2.5 beats, so "1" is half over. Four beats end it, hence nothing at exactly 12.0.
    const auto b = count_badge(c.now, 10.0, 0.5);
    ASSERT_EQ(b.has_value(), c.text.has_value()) << c.now;
    if (!b) continue;
    EXPECT_EQ(b->text, *c.text);
    EXPECT_NEAR(b->fraction, c.fraction, 1e-6);
  }
  // A beat length of zero must give no badge, since it cannot divide the elapsed time.
  EXPECT_FALSE(count_badge(11, 10, 0));
  const BadgeShape half = badge_shape({"2", 0.5f});
  // The three pops tested fit 1 + 0.14 * (1 - fraction)^2: 1.14 at the start, 1.035 halfway and 1
  // at the end.
  EXPECT_FLOAT_EQ(half.pop, 1.035f);
  EXPECT_FLOAT_EQ(half.radius, 64 * 1.035f);
  EXPECT_FLOAT_EQ(half.text_size, 64 * 1.035f);
  const BadgeShape go = badge_shape({"Go!", 1.0f});
  EXPECT_FLOAT_EQ(go.pop, 1);
  EXPECT_FLOAT_EQ(go.ring_width, 4);
  EXPECT_FLOAT_EQ(go.text_size, 44);
  EXPECT_FLOAT_EQ(badge_shape({"3", 0}).pop, 1.14f);
}

TEST(CountIn, SteppersClampAndPainters) {
  EXPECT_EQ(clamp_start_bar(0, 40), 1u);
  EXPECT_EQ(clamp_start_bar(41, 40), 40u);
  // A score with no bars still yields bar 1, so the upper limit cannot fall below the lower one.
  EXPECT_EQ(clamp_start_bar(5, 0), 1u);
  // A step is 2, as 80 to 82 shows, so 239 would pass 240 and 31 would pass 30 without the limits.
  EXPECT_EQ(clamp_count_in_bpm(tempo_after_step(239, 1)), 240);
  EXPECT_EQ(clamp_count_in_bpm(tempo_after_step(31, -1)), 30);
  EXPECT_EQ(tempo_after_step(80, 1), 82);
  UnavailablePageTurn none;
  EXPECT_FALSE(none.start_count_in());
  EXPECT_FALSE(none.sound_check());
}

TEST(HandsFree, PillAndFlash) {
  EXPECT_EQ(hands_free_pill_label(false), "\u26AB \U0001F441 Auto-Scroll: ON");
  EXPECT_EQ(hands_free_pill_tooltip(true), "Resume hands-free page turning (Ctrl+Shift+A)");
  struct Case {
    double age;
    std::optional<float> opacity;
  };
  // Opacity stays full up to 0.2 s and then falls over 0.3 s: at 0.35 it is 0.15 / 0.3 = 0.5. At
  // 0.5 there is still a value, zero; just after, there is none.
  for (const Case& c : {Case{-1, 1.0f}, Case{0.2, 1.0f}, Case{0.35, 0.5f}, Case{0.5, 0.0f}, Case{0.51, std::nullopt}}) {
    const auto o = flash_opacity(c.age);
    ASSERT_EQ(o.has_value(), c.opacity.has_value()) << c.age;
    if (o) {
      EXPECT_NEAR(*o, *c.opacity, 1e-5) << c.age;
    }
  }
}

TEST(HandsFree, PauseLabelsKeepTheirDarkColours) {
  EXPECT_EQ(hands_free_toggle_label(false), "\U0001F441 ON");
  EXPECT_EQ(hands_free_toggle_label(true), "\U0001F441 PAUSED");
  EXPECT_EQ(kHandsFreeColors.fill, theme::rgb(0x20, 0x1B, 0x17));
  EXPECT_EQ(kHandsFreeColors.amber, theme::rgb(0xE8, 0xB6, 0x65));
  // The stand-in listener keeps its pause, as the pill's click expects.
  UnavailablePageTurn listener;
  listener.set_paused(true);
  EXPECT_TRUE(listener.is_paused());
}

TEST(SoundCheck, PanelLines) {
  auto lines = sound_check_lines(std::nullopt);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, kSoundCheckIdle);
  SoundCheckReading r;
  r.heard_big = "Am";
  r.chord_notes = "A C E";
  r.recent_short = {"A", "C", "E"};
  r.verdict = "Clear and steady.";
  r.verdict_kind = VerdictKind::Good;
  lines = sound_check_lines(r);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size, 28);
  EXPECT_EQ(lines[1].text, "A C E");
  EXPECT_EQ(lines[2].text, "A  C  E");
  EXPECT_EQ(lines[3].ink, PanelLine::Ink::Green);
  SoundCheckReading quiet;
  quiet.verdict = "Too quiet.";
  quiet.verdict_kind = VerdictKind::Problem;
  // Empty notes and recent sounds add no lines, so the verdict moves up to index 1. The heard line
  // stays, as a muted dash.
  lines = sound_check_lines(quiet);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "\u2014");
  EXPECT_EQ(lines[0].ink, PanelLine::Ink::Muted);
  EXPECT_EQ(lines[1].ink, PanelLine::Ink::Red);
}

}  // namespace
}  // namespace client::ui::chrome
