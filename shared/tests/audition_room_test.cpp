// The room's audition messages: their compact JSON against Python's json module with numpy's
// float32 as the shortest-form oracle, the strict reader's refusals and their texts, the bounds
// a received state must keep before anything plays it, and the participant's mute.
#include "shared/src/audition_room/audition_room.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "base/src/json.hpp"
#include "base/src/json_codec.hpp"
#include "tests/support/run_tool.hpp"

namespace shared::audition_room {
namespace {

// The fixture is shaped for the float and escaping checks: the quotes in the sender need escapes,
// and thirds such as 1.0f / 3.0f have no exact decimal form. It holds 18 fractional values: the
// speed, the position and eight floats in each of two keyframes. The refusal rows further down
// search its JSON for exact fragments such as "bpm":96, so a changed value here must be changed
// there too.
RoomAuditionState running_state() {
  RoomAuditionState s;
  s.sender = "Ada \"host\"";
  s.running = true;
  s.is_paused = false;
  s.bpm = 96;
  s.speed = 0.75f;
  s.instrument = PlaybackInstrument::Violin;
  s.notes = {{67, 0, 1, 1, 4, false, false, true}, {69, 1, 4, 1, 8, true, true, false}};
  s.keyframes = {{0.0f, 1.0f / 3.0f, 0.1f, 0.2f, 0.15f, 0.25f, {"G4"}, 0.1f, 0.3f},
                 {1.0f / 3.0f, 2.5f, 0.123456789f, 0.2f, 0.2f, 0.2f, {"A4", "Do#4"}, 0.0f, 0.0f}};
  s.page_index = 3;
  s.elapsed_secs = 1.7f;
  return s;
}

// Outside reference: Python reads the text with its json module; the keys come in declaration
// order, and every fraction is written exactly as numpy prints that float32 (its shortest form).
TEST(RoomAudition, TheStateIsCompactJsonWithShortestFloatsInDeclarationOrder) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  // The pairs hook keeps objects as lists of pairs, so the key order stays visible and a keyframe
  // can be walked the same way. parse_float is handed the raw text of a number; append returns
  // None, so the "or" goes on to give json the float. Integers such as the tempo do not pass
  // through that hook and are not counted. A number is listed as bad when its text differs from
  // numpy's print of the same float32.
  const char* script = R"(
import json, sys
import numpy as np
text = sys.argv[1]
floats = []
def pairs(p):
    return p
obj = json.loads(text, object_pairs_hook=pairs, parse_float=lambda s: floats.append(s) or float(s))
print(",".join(k for k, _ in obj))
print(",".join(k for k, _ in dict(obj)["keyframes"][1]))
bad = [s for s in floats if str(np.float32(s)) != s]
print(len(floats), bad)
print(any(c in text for c in " \n"))
)";
  const std::string text = running_state().to_json();
  const auto r = test_support::run_tool({"/usr/bin/python3", "-c", script, text});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "sender,running,is_paused,bpm,speed,instrument,notes,keyframes,page_index,elapsed_secs\n"
            "t_secs,end_secs,x,y,y_top,y_bottom,names,band_top,band_bottom\n"
            "18 []\n"
            "True\n")
      << text;  // the one blank is inside the sender's name
  EXPECT_NE(text.find("\"instrument\":\"Violin\""), std::string::npos);
  // The comparison is exact, so it also proves that the shortest form loses nothing: reading the
  // text gives back the same float bits for values such as a third.
  EXPECT_EQ(RoomAuditionState::from_json(text), running_state());

  RoomAuditionNoteTap tap{"Ada", 2, 61, "C#4", 0.25f, 0.5f, PlaybackInstrument::Piano, 0.1f};
  EXPECT_EQ(tap.to_json(),
            "{\"sender\":\"Ada\",\"page_index\":2,\"midi\":61,\"pitch_name\":\"C#4\",\"waypoint_x\":0.25,"
            "\"waypoint_y\":0.5,\"instrument\":\"Piano\",\"onset_secs\":0.1}");
  EXPECT_EQ(RoomAuditionNoteTap::from_json(tap.to_json()), tap);
}

TEST(RoomAudition, ASpeedOrPositionThatIsNotFiniteIsSentAsItsNeutralValue) {
  RoomAuditionState s = running_state();
  // JSON has no spelling for NaN or infinity. Had the writer put null there, the strict reader
  // would refuse the whole state, as the null speed row below shows, so one bad float would cost
  // the receiver every other field.
  s.speed = NAN;
  s.elapsed_secs = INFINITY;
  const auto back = RoomAuditionState::from_json(s.to_json());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->speed, 1.0f);
  EXPECT_EQ(back->elapsed_secs, 0.0f);
}

TEST(RoomAudition, TheStrictReaderRefusesWhatIsNotAState) {
  const std::string good = running_state().to_json();
  // The fragment must occur in the good text. If it does not, find returns npos and replace throws
  // std::out_of_range, which stops the test instead of quietly trying an unchanged text.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Row {
    const char* what;
    std::string text;
    std::string error;  // empty: it reads
  };
  // good.substr(1) drops the opening brace, so the unknown key lands in front of the real ones. In
  // the array form position alone decides the field, so the count must be exactly ten: nine values
  // are a length error, while an eleventh is reported as trailing characters. The tempo of 70000
  // is a well-formed number that lies above 65535.
  const Row rows[] = {
      {"an unknown key with any value", "{\"extra\":[1,{\"a\":null}]," + good.substr(1), ""},
      {"the keys in another order",
       "{\"elapsed_secs\":1.7,\"page_index\":3,\"keyframes\":[],\"notes\":[],\"instrument\":\"Piano\",\"speed\":1.0,"
       "\"bpm\":96,\"is_paused\":false,\"running\":true,\"sender\":\"a\"}",
       ""},
      {"the array form", "[\"a\",true,false,96,1.0,\"Piano\",[],[],0,0.0]", ""},
      {"the array form short of a value", "[\"a\",true,false,96,1.0,\"Piano\",[],[],0]",
       "invalid length 9, expected struct RoomAuditionState with 10 elements"},
      {"the array form with a value too many", "[\"a\",true,false,96,1.0,\"Piano\",[],[],0,0.0,1]", "trailing characters"},
      {"no position", replaced(",\"elapsed_secs\":1.7", ""), "missing field `elapsed_secs`"},
      {"a key twice", replaced("\"bpm\":96", "\"bpm\":96,\"bpm\":97"), "duplicate field `bpm`"},
      {"a tempo beyond its width", replaced("\"bpm\":96", "\"bpm\":70000"), "invalid value"},
      {"a null speed", replaced("\"speed\":0.75", "\"speed\":null"), "invalid type"},
      {"an unknown instrument", replaced("\"Violin\"", "\"Flute\""), "unknown variant `Flute`"},
      {"a number", "7", "expected struct RoomAuditionState"},
      {"more after the value", good + " x", "trailing characters"},
  };
  for (const Row& row : rows) {
    const auto read = base::json::read<RoomAuditionState>(row.text);
    // from_json tells only whether the text was read, so the error text comes from the underlying
    // reader. The two must agree on each row, and the expected text need only occur somewhere in
    // the message.
    EXPECT_EQ(RoomAuditionState::from_json(row.text).has_value(), row.error.empty()) << row.what;
    if (!row.error.empty()) {
      ASSERT_FALSE(read) << row.what;
      EXPECT_NE(read.error().find(row.error), std::string::npos) << row.what << ": " << read.error();
    }
  }
  EXPECT_TRUE(RoomAuditionState::from_json("[\"a\",true,false,96,1.0,\"Piano\",[],[],0,0.0]")->running);
  // A note tap with a pitch below 0, or without its onset.
  EXPECT_FALSE(RoomAuditionNoteTap::from_json(
      "{\"sender\":\"a\",\"page_index\":0,\"midi\":-1,\"pitch_name\":\"C4\",\"waypoint_x\":0.0,\"waypoint_y\":0.0,"
      "\"instrument\":\"Piano\",\"onset_secs\":0.0}"));
  EXPECT_EQ(base::json::read<RoomAuditionNoteTap>("[\"a\",0,60,\"C4\",0.0,0.0,\"Piano\"]").error(),
            "invalid length 7, expected struct RoomAuditionNoteTap with 8 elements");
}

TEST(RoomAudition, ADialKeyframeMayLeaveItsBandOut) {
  struct Row {
    const char* what;
    std::string text;
    std::string error;
  };
  const Row rows[] = {
      {"without a band",
       "{\"t_secs\":0.5,\"end_secs\":1.0,\"x\":0.1,\"y\":0.2,\"y_top\":0.2,\"y_bottom\":0.3,\"names\":[\"C4\"]}", ""},
      {"as an array without a band", "[0.5,1.0,0.1,0.2,0.2,0.3,[\"C4\"]]", ""},
      {"without its names", "{\"t_secs\":0.5,\"end_secs\":1.0,\"x\":0.1,\"y\":0.2,\"y_top\":0.2,\"y_bottom\":0.3}",
       "missing field `names`"},
      {"a text", "\"C4\"", "expected struct DialKeyframe"},
  };
  for (const Row& row : rows) {
    const auto read = base::json::read<audition::DialKeyframe>(row.text);
    if (row.error.empty()) {
      ASSERT_TRUE(read) << row.what << ": " << read.error();
      // The two band floats are the last fields, which is why the array form may stop after seven
      // values. Both shapes must give the same keyframe, with a band of 0 to 0.
      EXPECT_EQ(*read, (audition::DialKeyframe{0.5f, 1.0f, 0.1f, 0.2f, 0.2f, 0.3f, {"C4"}, 0.0f, 0.0f})) << row.what;
    } else {
      ASSERT_FALSE(read) << row.what;
      EXPECT_NE(read.error().find(row.error), std::string::npos) << row.what << ": " << read.error();
    }
  }
}

// A dial position keeps its names in one buffer; they are written and read exactly as a list of
// strings is, by the reader's own list form, whatever their lengths and characters.
TEST(RoomAudition, ADialPositionsNamesAreAListOfStrings) {
  using Names = std::vector<std::string>;
  // The lengths 254, 255 and 70000 lie around the limits of one-byte and two-byte counts, where a
  // shared buffer that stores lengths could go wrong. An empty name between two others must
  // survive as an entry, and the last list needs JSON escapes for a quote, a backslash, a newline
  // and a control character.
  const Names lists[] = {{}, {"C4"}, {"G4", "E4", "C4"}, {"Sol#4", "", "Do4"}, {std::string(254, 'a')},
                         {std::string(255, 'b'), "C4"}, {"C4", std::string(70000, 'c')}, {"\"q\\\n\x01", "Mi4"}};
  for (const Names& list : lists) {
    audition::NoteNames names;
    for (const std::string& n : list) names.push_back(n);
    EXPECT_EQ(names, list);
    EXPECT_EQ(names.size(), list.size());
    EXPECT_EQ(Names(names.begin(), names.end()), list);
    if (!list.empty()) {
      EXPECT_EQ(names.back(), list.back());
    }
    const std::string text = base::json::write(names);
    EXPECT_EQ(text, base::json::write(list));
    const auto read = base::json::read<audition::NoteNames>(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, names);
  }
  // Both sides hold the same four characters and differ only in where one name ends, so comparing
  // the buffers' characters alone would call them equal. The next line covers a list that is a
  // prefix of the other.
  EXPECT_NE((audition::NoteNames{"C4", "E4"}), (audition::NoteNames{"C4E4"}));
  EXPECT_NE((audition::NoteNames{"C4"}), (Names{"C4", "C4"}));
  for (const char* bad : {"7", "\"C4\"", "[\"C4\",1]", "[null]", "{\"C4\":1}", "[\"C4\"", "[[\"C4\"]]"}) {
    const auto ours = base::json::read<audition::NoteNames>(bad);
    const auto theirs = base::json::read<Names>(bad);
    ASSERT_FALSE(ours) << bad;
    ASSERT_FALSE(theirs) << bad;
    EXPECT_EQ(ours.error(), theirs.error()) << bad;
  }
}

TEST(RoomAudition, AStateIsBoundedBeforeAPlayerStartsForIt) {
  // Each change is made to a fresh copy of the state that passes, so a refused row fails for its
  // own change and nothing else.
  const auto with = [](auto change) {
    RoomAuditionState s = running_state();
    change(s);
    return s;
  };
  struct Row {
    const char* what;
    RoomAuditionState state;
    bool kept;
  };
  // The ten minutes are counted without the playback speed: a note at onset 239 lasting one whole
  // note ends at 240 × 2.5 s = 600 s and is kept, though the fixture's speed of 0.75 would stretch
  // that to 800 s. Comparisons with NaN are false, so a plain "greater than 600" check would let
  // the NaN hold through. A stopped state passes even with a tempo of 0.
  const Row rows[] = {
      {"the state as sent", running_state(), true},
      {"4,096 notes", with([](auto& s) { s.notes.assign(4096, s.notes[0]); }), true},
      {"4,097 notes", with([](auto& s) { s.notes.assign(4097, s.notes[0]); }), false},
      {"a tempo of 29", with([](auto& s) { s.bpm = 29; }), false},
      {"a tempo of 361", with([](auto& s) { s.bpm = 361; }), false},
      // At 96 a quarter note lasts 0.625 s: 240 whole notes last exactly ten minutes.
      {"a note ending at ten minutes", with([](auto& s) { s.notes[0] = {60, 239, 1, 1, 1}; }), true},
      {"a note ending past ten minutes", with([](auto& s) { s.notes[0] = {60, 240, 1, 1, 1}; }), false},
      {"a hold past ten minutes", with([](auto& s) { s.keyframes.back().end_secs = 600.5f; }), false},
      {"a hold that is not a number", with([](auto& s) { s.keyframes.back().end_secs = NAN; }), false},
      {"a stopped state", with([](auto& s) { s.running = false, s.bpm = 0; }), true},
  };
  for (const Row& row : rows) EXPECT_EQ(within_bounds(row.state), row.kept) << row.what;
}

TEST(RoomAudition, AMuteLastsWhileTheHostsAuditionKeepsRunning) {
  RoomAuditionState on = running_state(), off;
  struct Step {
    const char* what;
    bool running;
    bool mute_before;
    bool muted_after;
  };
  // Each step receives a state after (optionally) muting.
  const Step steps[] = {
      {"a first state lifts a mute", true, true, false},
      {"two running states in a row keep it", true, true, true},
      {"a stop lifts it", false, false, false},
      {"running again after a stop starts unmuted", true, false, false},
  };
  // One tracker runs through all the rows, so their order matters: whether a mute survives depends
  // on the state received before it. The second row mutes again because the first state, with no
  // running state before it, has just lifted the mute.
  RoomAuditionTracker t;
  for (const Step& s : steps) {
    if (s.mute_before) t.peer_muted = true;
    t.receive_state(std::make_shared<const RoomAuditionState>(s.running ? on : off));
    EXPECT_EQ(t.peer_muted, s.muted_after) << s.what;
    EXPECT_EQ(t.latest->running, s.running) << s.what;
  }
  t.peer_muted = true;
  t.clear();
  EXPECT_FALSE(t.latest);
  EXPECT_FALSE(t.peer_muted);
}

}  // namespace
}  // namespace shared::audition_room
