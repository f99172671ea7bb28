// The recording and playback windows over a fake clock and scripted recorder values.
#include <gtest/gtest.h>

#include "client/src/modal_router/audio_windows.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::modal_router {
namespace {

// A recording with a live stream at the given time, which the tests then alter one field at a
// time. The signal flag keeps its default unless a test sets it.
RecordingView running(double elapsed) {
  RecordingView v;
  v.modal_rule = theme::modal_rule;
  v.has_stream = true;
  v.device_name = "Synthetic microphone";
  v.elapsed = elapsed;
  v.waveline.assign(kWaveValues, 0.5f);
  return v;
}

// The limit includes 30.0 itself and still holds past it, so a frame that arrives late, at 31.5,
// also saves. Without a stream there is nothing to save, and even 45 seconds does not count.
TEST(ModalRouterAudio, TheLimitSavesAtThirtySecondsOnlyWithAStream) {
  EXPECT_FALSE(recording_reached_limit(running(29.99)));
  EXPECT_TRUE(recording_reached_limit(running(30.0)));
  EXPECT_TRUE(recording_reached_limit(running(31.5)));
  RecordingView no_device = running(45);
  no_device.has_stream = false;
  EXPECT_FALSE(recording_reached_limit(no_device));
}

TEST(ModalRouterAudio, WarningColourFromTwentyFiveSeconds) {
  EXPECT_FALSE(recording_warning(24.99));
  EXPECT_TRUE(recording_warning(25.0));
}

// Silence early in a recording is not reported: 1.5 seconds is too soon, 2.5 is enough, and a
// signal hides the warning whatever the time.
TEST(ModalRouterAudio, NoSignalShowsOnlyAfterTwoSeconds) {
  RecordingView v = running(1.5);
  v.has_signal = false;
  EXPECT_FALSE(show_no_signal(v));
  v.elapsed = 2.5;
  EXPECT_TRUE(show_no_signal(v));
  v.has_signal = true;
  EXPECT_FALSE(show_no_signal(v));
}

// Records which port is called and in what order. The ports are filled by position: commit take,
// commit audio, drop, finish pen, mover. Their lambdas hold this recorder's address, so it must
// outlive them. Both commits return `changed`, and the pen step returns `handed_back`.
struct EndRecorder {
  std::vector<std::string> calls;
  bool changed = true;
  bool handed_back = false;
  RecordingPorts ports() {
    return {[this] {
              calls.push_back("commit take");
              return changed;
            },
            [this] {
              calls.push_back("commit audio");
              return changed;
            },
            [this] { calls.push_back("drop"); },
            [this] {
              calls.push_back("finish pen");
              return handed_back;
            },
            [this] { calls.push_back("mover"); }};
  }
};

// A note ends with its audio committed or dropped, then the pen finished, then the mover, which is
// skipped when the pen step returns true. A take ends with its single commit or drop and touches
// neither pen nor mover.
TEST(ModalRouterAudio, EndingsOfNotesAndTakes) {
  struct Case {
    const char* what;
    RecordingEnd end;
    bool take, handed_back, changed;
    std::vector<std::string> calls;
    bool document_changed;
  };
  const Case cases[] = {
      {"save note", RecordingEnd::Save, false, false, true, {"commit audio", "finish pen", "mover"}, true},
      {"save note, pen hands back", RecordingEnd::Save, false, true, false, {"commit audio", "finish pen"}, false},
      {"save take", RecordingEnd::Save, true, false, true, {"commit take"}, true},
      {"discard note", RecordingEnd::Discard, false, false, true, {"drop", "finish pen", "mover"}, false},
      {"discard take", RecordingEnd::Discard, true, false, true, {"drop"}, false},
      {"nothing", RecordingEnd::None, false, false, true, {}, false},
  };
  for (const Case& c : cases) {
    EndRecorder rec;
    rec.handed_back = c.handed_back;
    rec.changed = c.changed;
    RecordingTarget target;
    if (c.take) target.take_pin = "pin-1";
    target.pending_note = !c.take;
    // Starts false, so a true result can only come from a commit that reported a change; dropping
    // leaves it false even though the recorder's `changed` is true.
    bool changed = false;
    end_recording(c.end, target, rec.ports(), changed);
    EXPECT_EQ(rec.calls, c.calls) << c.what;
    EXPECT_EQ(changed, c.document_changed) << c.what;
    // Saving and discarding both clear the target, so no later ending can act on the same pin or
    // note.
    if (c.end != RecordingEnd::None) {
      EXPECT_FALSE(target.take_pin) << c.what;
      EXPECT_FALSE(target.pending_note) << c.what;
    }
  }
}

TEST(ModalRouterAudio, PlaybackTimesAndProgress) {
  // An empty clip counts as fully played, which avoids dividing 0 by 0.
  EXPECT_FLOAT_EQ(playback_progress(0, 0), 1.0f);
  EXPECT_EQ(clip_time(0, 48000), "0:00");
  EXPECT_FLOAT_EQ(playback_progress(24000, 48000), 0.5f);
  EXPECT_FLOAT_EQ(playback_progress(96000, 48000), 1.0f);
  // Part seconds are cut, not rounded: one sample short of 76 seconds still reads 1:15. A sample
  // rate of 0 gives 0:00.
  EXPECT_EQ(clip_time(48000 * 75 + 47999, 48000), "1:15");
  EXPECT_EQ(clip_time(100, 0), "0:00");
}

TEST(ModalRouterAudio, TheRecordingWindowEndsByLimitAndEscape) {
  theme::testing::Harness h;
  RecordingEnd got = RecordingEnd::None;
  h.frame([&] { got = render_recording_window(running(12), false); });
  EXPECT_EQ(got, RecordingEnd::None);
  // At 30 seconds the window returns Save by itself, with no key or button pressed.
  h.frame([&] { got = render_recording_window(running(30), false); });
  EXPECT_EQ(got, RecordingEnd::Save);
  std::vector<RecordingEnd> ends;
  // The tap draws two frames, so two results are collected; Escape must give Discard in the first.
  h.tap(ImGuiKey_Escape, [&] { ends.push_back(render_recording_window(running(3), true)); });
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0], RecordingEnd::Discard);
  // A default view has no stream, so the window stays open and returns None until the user acts.
  RecordingView no_device;
  no_device.modal_rule = theme::modal_rule;
  h.frame([&] { got = render_recording_window(no_device, false); });
  EXPECT_EQ(got, RecordingEnd::None);
}

}  // namespace
}  // namespace client::modal_router

#include "client/src/modal_router/audio_inspector.hpp"

namespace client::modal_router {
namespace {

// The separating dot belongs to the time and goes away with it.
TEST(ModalRouterAudioInspector, BylineWithAndWithoutTime) {
  EXPECT_EQ(audio_byline("Ann", std::string("Mar 3, 14:20")), "By Ann \u00b7 Mar 3, 14:20");
  EXPECT_EQ(audio_byline("Ann", std::nullopt), "By Ann");
}

// A track is known by kind and id together. The button pauses only when both match the loaded
// track; with nothing loaded it plays.
TEST(ModalRouterAudioInspector, TheLoadedTrackPausesAndAnyOtherPlays) {
  const EchoTrack demo{EchoTrack::Kind::PinDemo, "p"}, take{EchoTrack::Kind::TakeTrack, "p"};
  EXPECT_TRUE(std::holds_alternative<TogglePause>(track_button_action(demo, demo)));
  // Same id, other kind: a different track.
  const auto other = track_button_action(demo, take);
  ASSERT_TRUE(std::holds_alternative<PlayTrack>(other));
  EXPECT_EQ(std::get<PlayTrack>(other).track, take);
  EXPECT_TRUE(std::holds_alternative<PlayTrack>(track_button_action(std::nullopt, demo)));
}

// The user here is "Bo". When a take can be made here, an exact match among the authors turns the
// offer into another take; letter case and a trailing space both count as differences. When it
// can't, the user is told why only if recording is otherwise allowed and the pin already has three
// takes: two takes give no offer, and neither do three when recording is not allowed.
TEST(ModalRouterAudioInspector, TakeOffers) {
  struct Case {
    const char* what;
    bool here, can_record;
    std::vector<std::string> authors;
    TakeOffer offer;
  };
  const Case cases[] = {
      {"first take", true, true, {}, TakeOffer::RecordMyTake},
      {"own take, exact", true, true, {"Cy", "Bo"}, TakeOffer::RecordAnotherTake},
      {"own take differs in case", true, true, {"bo"}, TakeOffer::RecordMyTake},
      {"own take with a space", true, true, {"Bo "}, TakeOffer::RecordMyTake},
      {"three takes", false, true, {"Cy", "Bo", "Di"}, TakeOffer::ThreeTakesMessage},
      {"two takes, not allowed", false, true, {"Cy", "Bo"}, TakeOffer::None},
      {"the author", false, false, {"Cy", "Bo", "Di"}, TakeOffer::None},
  };
  for (const Case& c : cases) EXPECT_EQ(take_offer(c.here, c.can_record, c.authors, "Bo"), c.offer) << c.what;
  EXPECT_EQ(take_offer_label(TakeOffer::ThreeTakesMessage),
            "This pin holds three takes. Delete one of yours to record again.");
  EXPECT_EQ(take_offer_label(TakeOffer::RecordAnotherTake), "+ Record Another Take");
}

}  // namespace
}  // namespace client::modal_router
