// The instrument and notation tools' records' JSON forms, with the defaults each record names.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/json_codec.hpp"
#include "base/src/json.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sidecar/state_tables.hpp"

// The records' JSON readers are those the client library makes once.
CLIENT_SIDECAR_JSON_READERS_ELSEWHERE()

namespace {

template <class T>
base::Result<T> json(std::string_view text) {
  return base::json::read<T>(text);
}

TEST(SidecarRecords, InstrumentRecordsReadTheirJsonDefaults) {
  using namespace shared;
  auto mark = json<piano_keyboard::PianoMarkData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"mark":{"Harmony":{"numeral":"V7"}}})");
  ASSERT_TRUE(mark.has_value()) << mark.error();
  const auto& h = std::get<piano_keyboard::Harmony>(mark->mark).mark;
  EXPECT_EQ(h.numeral, piano_keyboard::Numeral::V7);
  EXPECT_FALSE(h.figure.has_value());
  EXPECT_EQ(h.voice, piano_keyboard::VoiceBalance::None);
  EXPECT_EQ(mark->size, 20.0f);
  EXPECT_TRUE(json<piano_keyboard::PianoMarkData>(
                  R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"mark":{"Touch":"Cantabile"}})")
                  .has_value());
  EXPECT_FALSE(
      json<piano_keyboard::PianoMarkData>(R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"mark":"Touch"})")
          .has_value());
  auto pstamp =
      json<piano_stamp::PianoStampData>(R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"symbol":"Finger3"})");
  ASSERT_TRUE(pstamp.has_value());
  EXPECT_EQ(pstamp->hand, piano_stamp::HandPrefix::None);
  EXPECT_FALSE(pstamp->editorial);
  auto style = json<violin_guide::ViolinGuideStyle>(R"({"start_finger":null})");
  ASSERT_TRUE(style.has_value());
  EXPECT_FALSE(style->start_finger.has_value());
  EXPECT_EQ(style->end_finger, 1);
  auto board = json<violin_fingerboard::ViolinFingerboardData>(R"(["a","b",0,[0,0],[[],[],[],[]],[],1,1.0,[1,2,3,4]])");
  ASSERT_TRUE(board.has_value());
  EXPECT_EQ(board->instrument, violin_fingerboard::BowedInstrument::Violin);
  auto harmonic = json<violin_harmonic::ViolinHarmonicData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"harmonic_type":"Natural","touch_interval":"Fifth","show_sounding_pitch":true,"color":[1,2,3,4]})");
  ASSERT_TRUE(harmonic.has_value());
  EXPECT_FALSE(harmonic->stopped_pitch.has_value());
  // These records' enumerations are their names as strings: a one-key object is a wrong type.
  for (const char* bad : {R"("harmonic_type":{"Natural":null},"touch_interval":"Fifth")",
                          R"("harmonic_type":"Natural","touch_interval":{"Fifth":null})"})
    EXPECT_FALSE(json<violin_harmonic::ViolinHarmonicData>(
                     std::string(R"({"id":"a","author":"b","page_index":0,"pos":[0,0],)") + bad +
                     R"(,"show_sounding_pitch":true,"color":[1,2,3,4]})")
                     .has_value())
        << bad;
  auto chord = json<chord_symbol::ChordStampData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"chord":{"root":["C","Sharp"],"kind":"Minor","alterations":[]},"color":[1,2,3,4],"size":14})");
  ASSERT_TRUE(chord.has_value()) << chord.error();
  EXPECT_EQ(chord->style, chord_symbol::NotationStyle::Standard);
  EXPECT_FALSE(
      json<chord_symbol::ChordStampData>(
          R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"chord":{"root":["C","Sharp"],"kind":"Minor","alterations":[]},"color":[1,2,3,4]})")
          .has_value());
  // A chord may also be the array of its five values, its pitches arrays of two; its mode and
  // bass may be left out.
  auto arrays = json<chord_symbol::ChordStampData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"chord":[["G","Natural"],"Dominant7",["Flat9"],"Phrygian",["B","Flat"]],"color":[1,2,3,4],"size":14})");
  ASSERT_TRUE(arrays.has_value()) << arrays.error();
  EXPECT_EQ(arrays->chord, (chord_symbol::Chord{{chord_symbol::Letter::G, chord_symbol::Accidental::Natural},
                                                chord_symbol::ChordKind::Dominant7,
                                                {chord_symbol::Alteration::Flat9},
                                                chord_symbol::ChordMode::Phrygian,
                                                chord_symbol::Pitch{chord_symbol::Letter::B, chord_symbol::Accidental::Flat}}));
  auto bare = json<chord_symbol::Chord>(R"({"root":{"letter":"D","accidental":"Sharp"},"kind":"Minor","alterations":[]})");
  ASSERT_TRUE(bare.has_value()) << bare.error();
  EXPECT_FALSE(bare->mode || bare->bass);
  EXPECT_FALSE(json<chord_symbol::Chord>(R"({"root":["D","Sharp"],"alterations":[]})").has_value()) << "no kind";
  auto bar = json<staff_bar::StaffBarData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"length":100,"space":6,"clef":"Bass","events":[{"value":"Half","heads":[{"step":3}]}],"color":[1,2,3,4],"zz":7})");
  ASSERT_TRUE(bar.has_value()) << bar.error();
  EXPECT_TRUE(bar->stems.empty());
  EXPECT_FALSE(bar->time.has_value());
  EXPECT_EQ(bar->events[0].heads[0].accidental, staff_bar::StaffAccidental::None);
  // The array form: the stems, last, may be missing or unreadable; nothing else may.
  for (const char* text :
       {R"(["a","b",0,[0,0],100,6,"Bass",null,[{"value":"Half"}],[1,2,3,4]])",
        R"(["a","b",0,[0,0],100,6,"Bass",null,[{"value":"Half"}],[1,2,3,4],"sideways"])",
        R"(["a","b",0,[0,0],100,6,"Bass",null,[{"value":"Half"}],[1,2,3,4],["Up","Sideways"]])"}) {
    auto array_bar = json<staff_bar::StaffBarData>(text);
    ASSERT_TRUE(array_bar.has_value()) << text << ": " << array_bar.error();
    EXPECT_TRUE(array_bar->stems.empty()) << text;
  }
  EXPECT_FALSE(json<staff_bar::StaffBarData>(R"(["a","b",0,[0,0],100,6,"Bass",null,[{"value":"Half"}]])").has_value())
      << "no colour";
  {
    const auto stems = json<staff_bar::StaffBarData>(
        R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"length":100,"space":6,"clef":"Bass","events":[],"color":[1,2,3,4],"stems":"sideways"})");
    ASSERT_TRUE(stems.has_value()) << stems.error();
    EXPECT_TRUE(stems->stems.empty());
  }
  auto patch = json<score_patch::ScorePatch>(
      R"({"patch_id":"p","page_index":0,"bar_number":1,"bounding_box":[0,0,1,1],"operation":{"InsertNote":{"midi":61,"onset":[1,4],"dur":[1,8]}},"glyph_type":{"FingeringDigit":3},"pitch_offset_semitones":0,"staff_space":0,"staff_top":0,"glyph_origin":[0,0],"redraw":[]})");
  ASSERT_TRUE(patch.has_value()) << patch.error();
  EXPECT_FALSE(patch->mask || patch->head_center || patch->measure_index);
  EXPECT_EQ(std::get<score_patch::InsertNote>(patch->operation).onset, (score_patch::Fraction{1, 4}));
  EXPECT_FALSE(
      json<score_patch::ScorePatch>(
          R"({"patch_id":"p","page_index":0,"bar_number":1,"bounding_box":[0,0,1,1],"operation":"WhiteoutErase","glyph_type":"Slur","pitch_offset_semitones":0,"staff_space":0,"glyph_origin":[0,0],"redraw":[]})")
          .has_value());
}

// A staff bar's JSON: the array of eleven values, where a missing or unreadable last value
// (the stems) gives no stems and any other missing value fails; a key twice fails; an
// enumeration is its name, or a one-key object of its name with null.
TEST(SidecarRecords, StaffBarsReadTheirArrayFormLenientAboutStemsOnly) {
  namespace sb = shared::staff_bar;
  const std::string ten = R"("a","b",0,[0.5,0.5],100,6,"Bass",null,[{"value":"Half","heads":[{"step":3}]}],[1,2,3,4])";
  for (const std::string& text : {"[" + ten + "]", "[" + ten + R"(,"Up"])", "[" + ten + R"(,["Up",3]])"}) {
    auto bar = json<sb::StaffBarData>(text);
    ASSERT_TRUE(bar.has_value()) << text << ": " << bar.error();
    EXPECT_TRUE(bar->stems.empty()) << text;
    EXPECT_EQ(bar->clef, sb::Clef::Bass);
  }
  auto stems = json<sb::StaffBarData>("[" + ten + R"(,["Auto","Down"]])");
  ASSERT_TRUE(stems.has_value()) << stems.error();
  EXPECT_EQ(stems->stems, (std::vector<sb::Stem>{sb::Stem::Auto, sb::Stem::Down}));
  EXPECT_FALSE(json<sb::StaffBarData>(R"(["a","b",0,[0.5,0.5],100,6,"Bass",null,[]])").has_value())
      << "the colour missing";
  const std::string object =
      R"("id":"a","author":"b","page_index":0,"pos":[0,0],"length":100,"space":6,"events":[],"color":[1,2,3,4])";
  auto named = json<sb::StaffBarData>("{" + object + R"(,"clef":{"Tenor":null}})");
  ASSERT_TRUE(named.has_value()) << named.error();
  EXPECT_EQ(named->clef, sb::Clef::Tenor);
  EXPECT_FALSE(json<sb::StaffBarData>("{" + object + R"(,"clef":"Bass","clef":"Alto"})").has_value());
  EXPECT_FALSE(json<sb::StaffBarData>("{" + object + R"(,"clef":"Bass","time":{"num":3}})").has_value());
}

TEST(SidecarRecords, PianoRecordsReadTheirJsonFormsStrictly) {
  namespace pk = shared::piano_keyboard;
  const std::string keyboard =
      R"("id":"a","author":"b","page_index":1,"pos":[0.5,0.25],"octaves":7,"keys":[{"finger":3,"key":40}],"labels":"Pitches","hand":"Left","scale":1.5,"color":[1,2,3,4])";
  auto k = json<pk::PianoKeyboardData>("{" + keyboard + R"(,"zz":[1,{"x":2}]})");
  ASSERT_TRUE(k.has_value()) << k.error();
  EXPECT_EQ(k->octaves, 7);
  EXPECT_EQ(k->keys, (std::vector<pk::KeyDot>{{40, 3}}));
  EXPECT_EQ(k->labels, pk::KeyLabels::Pitches);
  EXPECT_EQ(k->hand, pk::KeyboardHand::Left);
  auto as_array = json<pk::PianoKeyboardData>(R"(["a","b",1,[0.5,0.25],7,[[40,3]],"Pitches","Left",1.5,[1,2,3,4]])");
  ASSERT_TRUE(as_array.has_value()) << as_array.error();
  EXPECT_EQ(*as_array, *k);
  // Every field of the diagram is required, each once, with its own type and names.
  for (const char* key : {"\"id\"", "\"author\"", "\"page_index\"", "\"pos\"", "\"octaves\"", "\"keys\"", "\"labels\"",
                          "\"hand\"", "\"scale\"", "\"color\""}) {
    std::string without = keyboard;
    const auto at = without.find(key);
    const auto end = without.find(",\"", at + 1);
    without.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (without.back() == ',') without.pop_back();
    EXPECT_FALSE(json<pk::PianoKeyboardData>("{" + without + "}").has_value()) << key;
  }
  const std::pair<const char*, const char*> bad_keyboards[] = {
      {R"(,"hand":"Right")", "a repeated key"},
      {R"(,"keys":[{"key":1}])", "a dot without its finger"},
  };
  for (const auto& [extra, what] : bad_keyboards)
    EXPECT_FALSE(json<pk::PianoKeyboardData>("{" + keyboard + extra + "}").has_value()) << what;
  for (const char* labels : {R"("fingers")", R"("Both")", "1", R"({"Pitches":null})"}) {
    std::string bad = keyboard;
    bad.replace(bad.find(R"("Pitches")"), 9, labels);
    EXPECT_FALSE(json<pk::PianoKeyboardData>("{" + bad + "}").has_value()) << labels;
  }

  // A mark's variant is its name as the single key; each enumeration is its variant name.
  auto mark = [&](std::string_view m) {
    return json<pk::PianoMarkData>(std::string(R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"mark":)") +
                                   std::string(m) + "}");
  };
  auto touch = mark(R"({"Touch":"WristLift"})");
  ASSERT_TRUE(touch.has_value()) << touch.error();
  EXPECT_EQ(touch->mark, pk::PianoMark(pk::Touch{pk::TouchMark::WristLift}));
  EXPECT_EQ(touch->color, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(touch->size, 20.0f);
  auto full = mark(R"({"Harmony":{"voice":"Tenor","figure":"Cad64","numeral":"ViiDim"}})");
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(full->mark, pk::PianoMark(pk::Harmony{{pk::Numeral::ViiDim, pk::Figure::Cad64, pk::VoiceBalance::Tenor}}));
  auto null_figure = mark(R"({"Harmony":{"numeral":"Ii","figure":null}})");
  ASSERT_TRUE(null_figure.has_value()) << null_figure.error();
  EXPECT_FALSE(std::get<pk::Harmony>(null_figure->mark).mark.figure.has_value());
  for (const char* bad : {R"("Harmony")", R"({"Touch":"Drop"})", R"({"Touch":2})", R"({"Harmony":{"figure":"Six"}})",
                          R"({"Harmony":{"numeral":"VII"}})", R"({"Harmony":{"numeral":"V","numeral":"I"}})",
                          R"({"Chord":"V"})", R"({"Touch":"ArmDrop","Harmony":{"numeral":"I"}})",
                          R"({"Touch":{"Cantabile":null}})", R"({"Harmony":{"numeral":{"V":null}}})",
                          R"({"Harmony":{"numeral":"V","voice":{"Alto":null}}})"})
    EXPECT_FALSE(mark(bad).has_value()) << bad;
}

}  // namespace
