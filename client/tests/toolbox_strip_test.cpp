/*
 * Checks the toolbox strip in two layers. One group of tests calls functions that turn plain
 * values into a zoom step, a title, a button face or a close decision, often with inputs on both
 * sides of a limit. The other group fills a StripReport, the record of what was pressed, and hands
 * it to apply_strip_report with the strip's state, the hands-free switch, the listener hub and a
 * table of callbacks, then reads back what changed. StripState carries over between calls, so
 * tests that apply several reports depend on their order. Times are passed in as numbers, so no
 * test waits on a clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "client/src/ui/toolbar/toolbox.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"

namespace client::ui::toolbar {
namespace {

TEST(ToolboxStrip, ZoomKeysAndFieldKeepTheirRange) {
  struct Case {
    float zoom;
    float in, out;
  };
  // A key multiplies by 1.2 or 0.8 and the result is then held to 0.25..5.0. From 4.5 zooming in
  // would give 5.4 and stops at 5.0; from 0.3 zooming out would give 0.24 and stops at 0.25. The
  // row for 1.0 touches neither limit.
  for (const Case c : {Case{4.5f, 5.0f, 3.6f}, Case{0.3f, 0.36f, 0.25f}, Case{1.0f, 1.2f, 0.8f}}) {
    SCOPED_TRACE(c.zoom);
    EXPECT_FLOAT_EQ(zoom_in_step(c.zoom), c.in);
    EXPECT_FLOAT_EQ(zoom_out_step(c.zoom), c.out);
  }
  EXPECT_EQ(zoom_field_value(zoom_in_step(1.0f)), 120);
  // The stored zoom's own percentage, rounded once: 1.005 is stored as 1.00499999 (100.499999%),
  // 0.625 is exact and its half goes away from zero.
  const std::pair<float, long> percents[] = {{1.005f, 100}, {0.505f, 50}, {2.345f, 235}, {0.625f, 63}, {1.125f, 113}};
  for (auto [zoom, percent] : percents) EXPECT_EQ(zoom_field_value(zoom), percent) << zoom;
  // The field holds 20..500 and its percentage is the zoom as it is: typing 15 shows 20 % and
  // zooms to 0.2, below the keys' floor.
  EXPECT_FLOAT_EQ(zoom_from_field(clamp_zoom_percent(15)), 0.2f);
  EXPECT_EQ(zoom_field_value(zoom_from_field(clamp_zoom_percent(15))), 20);
  EXPECT_FLOAT_EQ(zoom_from_field(clamp_zoom_percent(900)), 5.0f);
  // 133 lies inside 20..500, so the typed percentage becomes the zoom unchanged and is not snapped
  // to one of the keys' steps.
  EXPECT_FLOAT_EQ(zoom_from_field(133), 1.33f);
  // NaN compares false with both limits, so a plain pair of comparisons would let it through; it
  // has to come back as the neutral zoom 1.0.
  EXPECT_FLOAT_EQ(clamp_strip_zoom(std::nanf("")), 1.0f);
}

TEST(ToolboxStrip, PaletteFollowsTheThemeAndDefaultsToSonataGold) {
  EXPECT_EQ(strip_palette(AppTheme::DarkRosewood).muted_ink, theme::rgb(0x96, 0x8e, 0x84));
  EXPECT_EQ(strip_palette(AppTheme::IvoryWhite).live_green, theme::rgb(0x3d, 0x78, 0x28));
  EXPECT_EQ(strip_palette(AppTheme::Nocturn).alert_red, theme::rgb(0xcc, 0x34, 0x34));
  // Compared with the other palette rather than with a literal, so a changed Sonata Gold ink does
  // not break the fallback check.
  EXPECT_EQ(strip_palette(std::nullopt).muted_ink, strip_palette(AppTheme::SonataGold).muted_ink);
  EXPECT_EQ(strip_palette(AppTheme::Spruce).live_green, theme::rgb(0x38, 0x75, 0x22));
}

TEST(ToolboxStrip, TitleComesFromTheRoomNameElseTheFileStem) {
  EXPECT_EQ(strip_title(true, std::string("Quartet"), std::string("/s/Bach.pdf")), "Quartet");
  // Being in a room is not enough to lose the file's name: with no room name given, the title
  // falls back to the stem.
  EXPECT_EQ(strip_title(true, std::nullopt, std::string("/s/Bach.pdf")), "Bach");
  // A room's name, even an empty one, is the title; an empty title is not drawn.
  EXPECT_EQ(strip_title(true, std::string(), std::string("/s/Bach.pdf")), "");
  // The dereference relies on the result holding a value: an empty room name gives an empty
  // string, not nullopt.
  EXPECT_FALSE(title_place(100, 1000, *strip_title(true, std::string(), std::string("/s/Bach.pdf"))).drawn);
  EXPECT_EQ(strip_title(false, std::nullopt, std::string("/s/Bach Suite.pdf")), "Bach Suite");
  EXPECT_EQ(strip_title(false, std::nullopt, std::nullopt), std::nullopt);
  // A path with no file name has an empty stem, which counts as no title at all, unlike a room's
  // empty name.
  EXPECT_EQ(strip_title(false, std::nullopt, std::string("/")), std::nullopt);
  // Bytes that are not UTF-8 come out replaced.
  EXPECT_EQ(strip_title(false, std::nullopt, std::string("/s/a\xff" "b.pdf")), "a\xEF\xBF\xBD" "b");
}

TEST(ToolboxStrip, TitleNeedsSixtyPointsAfterThirtyTwo) {
  EXPECT_FALSE(title_place(100, 191, "Bach").drawn);  // 191 - 100 - 32 = 59
  // One point more than the line above: 192 - 100 - 32 = 60, which is just enough. The centre is
  // the middle of the whole gap, (100 + 192) / 2 = 146, not of the part left after the margin.
  const TitlePlace p = title_place(100, 192, "Bach");
  EXPECT_TRUE(p.drawn);
  EXPECT_FLOAT_EQ(p.max_width, 60);
  EXPECT_FLOAT_EQ(p.center_x, 146);
  // Here 1000 - 100 - 32 = 868 points are free, but the title's width is capped at 360.
  EXPECT_FLOAT_EQ(title_place(100, 1000, "Bach").max_width, 360);
  EXPECT_FALSE(title_place(100, 1000, "").drawn);
}

TEST(ToolboxStrip, ElisionCutsBetweenCodePoints) {
  // Ten points per code point.
  auto measure = [](std::string_view t) {
    float n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "É", two bytes long,
    // measures 10 like any ASCII letter. A cut inside a character would therefore show up in the
    // text, not in the width.
    for (unsigned char c : t)
      if ((c & 0xC0) != 0x80) n += 10;
    return n;
  };
  // Six code points measure exactly 60, and a text that just fits is returned whole.
  EXPECT_EQ(elide_to_width("Sonata", 60, measure), "Sonata");
  // The ellipsis counts towards the width: five letters and "…" make 60.
  EXPECT_EQ(elide_to_width("Sonata in C", 60, measure), "Sonat…");
  EXPECT_EQ(elide_to_width("Étude für Élise", 50, measure), "Étud…");
  EXPECT_EQ(elide_to_width("Ab cd", 40, measure), "Ab…");  // the blank before the cut goes
  // Even the ellipsis, 10 wide, is more than the 5 allowed; it is returned all the same rather
  // than an empty string.
  EXPECT_EQ(elide_to_width("Sonata", 5, measure), "…");
}

TEST(ToolboxStrip, CloseMatrix) {
  int asked = 0;
  // Builds the callback that close_step may use to fetch the number of changes. The count n is
  // copied into the inner lambda because that lambda outlives this call's parameter, while asked
  // is shared so the test can see whether the callback ran.
  auto activity = [&](uint32_t n) {
    return [&asked, n] {
      ++asked;
      return n;
    };
  };
  const std::string room = "ROOM1";
  struct Case {
    const char* what;
    CloseContext ctx;
    uint32_t changes;
    CloseStep step;
    bool asks;
  };
  // The context's values are, in order, the current room, the room of the guest's lesson, the role
  // (1 for the host), whether the recap was already offered, and whether the user is signed in.
  // Rows that expect no question still carry a non-zero count, so a wrong question would also risk
  // a wrong step.
  const Case cases[] = {
      {"guest in their lesson", {room, room, 0, false, true}, 3, CloseStep::EndGuestLesson, false},
      {"guest lesson of another room", {room, std::string("OTHER"), 0, false, true}, 3, CloseStep::CloseToDashboard,
       false},
      {"host with activity", {room, std::nullopt, 1, false, true}, 1, CloseStep::OfferRecap, true},
      {"host without activity", {room, std::nullopt, 1, false, true}, 0, CloseStep::CloseToDashboard, true},
      {"second Close", {room, std::nullopt, 1, true, true}, 5, CloseStep::CloseToDashboard, false},
      {"signed out", {room, std::nullopt, 1, false, false}, 5, CloseStep::CloseToDashboard, false},
      {"not in a room", {std::nullopt, std::nullopt, 1, false, true}, 5, CloseStep::CloseToDashboard, false},
      {"guest of a room", {room, std::nullopt, 0, false, true}, 5, CloseStep::CloseToDashboard, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each row; otherwise one host row would make the later rows look as if they had
    // asked too.
    asked = 0;
    EXPECT_EQ(close_step(c.ctx, activity(c.changes)), c.step);
    EXPECT_EQ(asked > 0, c.asks);
  }
}

TEST(ToolboxStrip, CloseAsksTheHostOnceThenCloses) {
  StripState s;
  s.room_code = "R";
  s.room_role = 1;
  s.signed_in = true;
  HandsFree hf;
  ListenerHub hub;
  int closed = 0;
  ToolboxCalls calls = unavailable_calls();
  calls.lesson_activity = [] { return uint32_t{2}; };
  calls.close_to_dashboard = [&] { ++closed; };
  StripReport r;
  r.close = true;
  apply_strip_report(s, r, hf, hub, calls, 1.0);
  EXPECT_TRUE(s.show_close_prompt);
  EXPECT_TRUE(s.close_prompt_offered);
  EXPECT_EQ(closed, 0);
  // The report and the activity count are the same as before, so the different outcome comes from
  // the state alone: close_prompt_offered is now set, and the strip closes instead of offering the
  // recap again.
  apply_strip_report(s, r, hf, hub, calls, 2.0);
  EXPECT_EQ(closed, 1);
}

TEST(ToolboxStrip, EarStatesAgainstTheHub) {
  const StripPalette p = strip_palette(AppTheme::SonataGold);
  ListenerHub hub;
  EarContext ctx;
  ctx.min_confidence = 0.82f;
  std::optional<FollowEstimate> latest;
  // Rebuilds the context from a fresh hub snapshot on each call, with the test's own estimate laid
  // over it, so the expectations below only have to change one input at a time.
  auto state = [&] {
    ListenerHub::Snapshot snap = hub.snapshot();
    if (latest) snap.latest = latest;
    ctx.hub_paused = snap.paused;
    ctx.estimate_present = snap.latest && snap.latest->status != "none";
    ctx.confidence = snap.latest ? snap.latest->confidence : 0;
    return ear_state(ctx);
  };
  EXPECT_EQ(state(), EarState::Listening) << "a hub without a session has no estimate";
  // The confidence of 0.95 is above the 0.82 threshold on purpose: the status alone has to rule
  // the estimate out.
  latest = FollowEstimate{"none", 0, 0.95f};
  EXPECT_EQ(state(), EarState::Listening);  // a "none" status is no estimate
  latest = FollowEstimate{"following", 1, 0.81f};
  EXPECT_EQ(state(), EarState::Listening);
  // The threshold is inclusive: 0.81 still listens, while a confidence equal to min_confidence
  // follows.
  latest = FollowEstimate{"following", 1, 0.82f};
  EXPECT_EQ(state(), EarState::Following);
  // The hub is paused from another thread. The join makes that write visible here before the next
  // snapshot is taken.
  std::thread worker([&] { hub.set_paused(true); });
  worker.join();
  EXPECT_EQ(state(), EarState::Paused);
  // The hub is still paused at this point, so this also shows that CannotFollow takes precedence
  // over Paused. It needs the reading on screen to be the examined one.
  ctx.reading_present = ctx.reading_is_examined = true;
  ctx.followable = Followable::No;
  EXPECT_EQ(state(), EarState::CannotFollow);
  ctx.reading_is_examined = false;  // another reading was examined
  EXPECT_EQ(state(), EarState::Paused);

  const EarFace cannot = ear_face(EarState::CannotFollow, p);
  EXPECT_EQ(cannot.color, p.alert_red);
  EXPECT_TRUE(cannot.struck);
  EXPECT_FALSE(cannot.clickable);
  EXPECT_EQ(ear_face(EarState::Paused, p).color, p.muted_ink);
  EXPECT_TRUE(ear_face(EarState::Paused, p).struck);
  EXPECT_EQ(ear_face(EarState::Following, p).color, p.live_green);
  // Halfway between #387522 and #635546, halves away from zero.
  EXPECT_EQ(ear_face(EarState::Listening, p).color, theme::rgb(0x4e, 0x65, 0x34));
  EXPECT_EQ(ear_face(EarState::Listening, p).hover,
            "Acoustic page turn is listening for the page's last lines. Click to pause.");
}

TEST(ToolboxStrip, EarClickFlipsTheHubUnlessItCannotFollow) {
  StripState s;
  HandsFree hf;
  ListenerHub hub;
  int repaints = 0;
  ToolboxCalls calls = unavailable_calls();
  calls.request_repaint = [&] { ++repaints; };
  StripReport r;
  r.ear = true;
  apply_strip_report(s, r, hf, hub, calls, 0);
  EXPECT_TRUE(hub.paused());
  apply_strip_report(s, r, hf, hub, calls, 0);
  EXPECT_FALSE(hub.paused());
  EXPECT_EQ(repaints, 2);
  // The three values together make the ear unable to follow. The click is then dropped before it
  // reaches the hub, and no repaint is asked for either.
  s.reading_present = s.reading_is_examined = true;
  s.followable = Followable::No;
  apply_strip_report(s, r, hf, hub, calls, 0);
  EXPECT_FALSE(hub.paused());
  EXPECT_EQ(repaints, 2);
}

TEST(ToolboxStrip, EyeTogglesThePauseOrSaysItIsOff) {
  HandsFree hf;
  // The first argument says whether hands-free turning is switched on. When it is off, the pause
  // must not flip, yet a notice still explains why nothing happened.
  hf.toggle_pause(false, 3.0);
  ASSERT_TRUE(hf.notice());
  EXPECT_EQ(hf.notice()->text, "Hands-free page turning is off — turn it on in Preferences");
  EXPECT_FALSE(hf.paused());
  hf.toggle_pause(true, 4.0);
  EXPECT_TRUE(hf.paused());
  EXPECT_EQ(hf.notice()->text, "⏸ Auto-Scroll Paused");
  EXPECT_FALSE(hf.notice()->positive);
  hf.toggle_pause(true, 5.0);
  EXPECT_FALSE(hf.paused());
  EXPECT_EQ(hf.notice()->text, "▶ Auto-Scroll Active");
  EXPECT_TRUE(hf.notice()->positive);
  EXPECT_DOUBLE_EQ(hf.notice()->at, 5.0);
  EXPECT_EQ(eye_face(true).color, theme::rgb(0x96, 0x8e, 0x84));
  EXPECT_TRUE(eye_face(true).struck);
  EXPECT_EQ(eye_face(false).color, theme::rgb(0xa7, 0xc8, 0x78));
}

TEST(ToolboxStrip, RoomForThePlaybackKeysAndTheBadge) {
  // More than 60 points must be free, so exactly 60 fails even with the other conditions met.
  // Beyond that, the second argument is enough by itself; without it, the third must be true and
  // the last value must be 1.
  EXPECT_FALSE(playback_keys_shown(60, true, true, 1));
  EXPECT_TRUE(playback_keys_shown(60.5f, true, false, 0));
  EXPECT_TRUE(playback_keys_shown(61, false, true, 1));
  EXPECT_FALSE(playback_keys_shown(500, false, true, 2));  // not yet known
  EXPECT_FALSE(playback_keys_shown(500, false, false, 1));
  // The options key: a playable reading, or the notes under a tape playing; not a reading job.
  struct Offer {
    float free;
    bool pdf;
    uint8_t playable;
    bool hidden_bars;
    bool offered;
  };
  // These rows agree on one rule: more than 60 points free, and either hidden bars, or a PDF whose
  // playable value is 1. The fourth row fails on width alone; the last two have room to spare but
  // meet neither alternative.
  for (const Offer o : {Offer{61, true, 1, false, true}, Offer{61, false, 2, true, true},
                        Offer{61, true, 0, true, true}, Offer{60, true, 1, true, false},
                        Offer{500, true, 2, false, false}, Offer{500, false, 1, false, false}})
    EXPECT_EQ(playback_menu_offered(o.free, o.pdf, o.playable, o.hidden_bars), o.offered)
        << o.free << " " << o.pdf << " " << int(o.playable) << " " << o.hidden_bars;
  // The badge needs strictly more than 150 points, the flag in the second place, and a zoom span
  // of the viewer's own.
  EXPECT_FALSE(zoom_badge(150, true, 1.0f, 2.0f).shown);
  EXPECT_TRUE(zoom_badge(151, true, 1.0f, 2.0f).shown);
  EXPECT_FALSE(zoom_badge(500, false, 1.0f, 2.0f).shown);
  EXPECT_FALSE(zoom_badge(500, true, std::nullopt, 2.0f).shown);
}

TEST(ToolboxStrip, BadgeOffersMatchBeyondOnePercent) {
  struct Case {
    std::optional<float> presenter;
    const char* text;
    bool emphasised;
  };
  // The viewer's own span is 1.0, so 1.009 is 0.9 % off and offers nothing, while 1.02 and 0.98
  // are 2 % off. The remaining rows are spans that cannot be adopted. The smallest denormal is
  // finite and above zero, so a test for a positive number alone would accept it.
  for (const Case& c : {Case{1.009f, "Your zoom", false}, Case{1.02f, "Your zoom · Match", true},
                        Case{0.98f, "Your zoom · Match", true}, Case{std::nullopt, "Your zoom", false},
                        Case{0.0f, "Your zoom", false}, Case{-2.0f, "Your zoom", false},
                        Case{std::numeric_limits<float>::infinity(), "Your zoom", false},
                        Case{std::numeric_limits<float>::denorm_min(), "Your zoom", false}}) {
    SCOPED_TRACE(c.text);
    const BadgeFace b = zoom_badge(400, true, 1.0f, c.presenter);
    EXPECT_EQ(b.text, c.text);
    EXPECT_EQ(b.emphasised, c.emphasised);
  }
}

TEST(ToolboxStrip, MatchAdoptsTheSpanAndPublishesIt) {
  StripState s;
  s.own_zoom_span = 1.0f;
  s.pending_span_write = 9.0;
  HandsFree hf;
  ListenerHub hub;
  std::vector<float> published;
  ToolboxCalls calls = unavailable_calls();
  calls.write_viewer_zoom_span = [&](float v) { published.push_back(v); };
  StripReport r;
  r.badge = true;
  // A NaN span must be refused before anything is stored or published, even though the badge was
  // pressed.
  s.presenter_zoom_span = std::nanf("");
  apply_strip_report(s, r, hf, hub, calls, 0);
  EXPECT_EQ(s.own_zoom_span, 1.0f);
  EXPECT_TRUE(published.empty());
  s.presenter_zoom_span = 1.5f;
  apply_strip_report(s, r, hf, hub, calls, 0);
  EXPECT_EQ(s.own_zoom_span, 1.5f);
  // The adopted span is published at once, so the write that was still waiting is dropped.
  EXPECT_FALSE(s.pending_span_write);
  EXPECT_EQ(published, std::vector<float>{1.5f});
}

TEST(ToolboxStrip, ZoomChangesAreStampedAndNoted) {
  StripState s;
  HandsFree hf;
  ListenerHub hub;
  std::vector<float> noted;
  ToolboxCalls calls = unavailable_calls();
  calls.note_user_zoom_change = [&](float z) { noted.push_back(z); };
  StripReport r;
  r.zoom_in = true;
  apply_strip_report(s, r, hf, hub, calls, 7.5);
  EXPECT_FLOAT_EQ(s.zoom, 1.2f);
  EXPECT_DOUBLE_EQ(s.last_zoom_change, 7.5);
  // Cleared between the two steps, since a leftover zoom_in would be applied along with the typed
  // value.
  r = {};
  r.field = 20;
  apply_strip_report(s, r, hf, hub, calls, 8.0);
  EXPECT_FLOAT_EQ(s.zoom, 0.2f);
  r = {};
  apply_strip_report(s, r, hf, hub, calls, 9.0);  // nothing pressed: nothing stamped
  EXPECT_DOUBLE_EQ(s.last_zoom_change, 8.0);
  // Stops the test here if a note is missing, because the next line indexes the second element.
  ASSERT_EQ(noted.size(), 2u);
  EXPECT_FLOAT_EQ(noted[1], 0.2f);
}

TEST(ToolboxStrip, PlayReportsThatPlaybackIsNotAvailable) {
  StripState s;
  HandsFree hf;
  ListenerHub hub;
  StripReport r;
  r.playback_shown = true;
  r.play = true;
  EXPECT_EQ(apply_strip_report(s, r, hf, hub, unavailable_calls(), 0), std::string(kNotAvailable));
}

TEST(ToolboxStrip, PreferencesResetTheirViewOnlyWhenOpening) {
  StripState s;
  s.preferences_view = 4;
  HandsFree hf;
  ListenerHub hub;
  StripReport r;
  r.preferences = true;
  apply_strip_report(s, r, hf, hub, unavailable_calls(), 0);
  EXPECT_TRUE(s.preferences_open);
  EXPECT_EQ(s.preferences_view, 0u);
  // The window is open by now, so the same report must leave the chosen view alone; only the
  // opening above sets it back to 0.
  s.preferences_view = 2;
  apply_strip_report(s, r, hf, hub, unavailable_calls(), 0);
  EXPECT_EQ(s.preferences_view, 2u);
}

TEST(ToolboxStrip, TempoAndSpeedHelpers) {
  EXPECT_EQ(clamp_base_bpm(10), 30);
  EXPECT_EQ(clamp_base_bpm(300), 240);
  EXPECT_EQ(clamp_base_bpm(120), 120);
  EXPECT_FLOAT_EQ(clamp_speed(std::nanf("")), 1.0f);
  EXPECT_FLOAT_EQ(clamp_speed(9), 3.0f);
  EXPECT_FLOAT_EQ(clamp_speed(0.1f), 0.25f);
  // The label keeps at least one decimal and drops a trailing zero beyond it: 1.0 gives "1.0x",
  // 1.5 gives "1.5x", and 0.75 keeps both digits.
  EXPECT_EQ(speed_label(1.0f), "1.0x");
  EXPECT_EQ(speed_label(0.75f), "0.75x");
  EXPECT_EQ(speed_label(1.5f), "1.5x");
  EXPECT_EQ(speed_label(0.8f), "0.8x");
}

}  // namespace
}  // namespace client::ui::toolbar
