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

// Reads JSON texts for the piano, bowed-string, chord, staff bar, score patch and notation records
// and checks which fields may be left out, which forms of an enumeration are taken and how the
// array forms end. Each text goes through json<T>, a wrapper over base::json::read that returns
// the record or an error text. Most tests keep one valid body as a string and splice a single
// change into it, so the bodies must stay free of spaces and keep the key order that the searches
// and cuts rely on. The records do not share one rule on enumerations: some take a one-key object
// for a name and others refuse it.
template <class T>
base::Result<T> json(std::string_view text) {
  return base::json::read<T>(text);
}

TEST(SidecarRecords, InstrumentRecordsReadTheirJsonDefaults) {
  using namespace shared;
  // Only the numeral is given: the figure stays empty, the voice falls back to None, and the mark
  // itself takes its default size.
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
  // A variant's name alone is not enough, since the touch has to say which touch it is.
  EXPECT_FALSE(
      json<piano_keyboard::PianoMarkData>(R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"mark":"Touch"})")
          .has_value());
  auto pstamp =
      json<piano_stamp::PianoStampData>(R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"symbol":"Finger3"})");
  ASSERT_TRUE(pstamp.has_value());
  EXPECT_EQ(pstamp->hand, piano_stamp::HandPrefix::None);
  EXPECT_FALSE(pstamp->editorial);
  // Null and absent are different here: a null finger means no finger, while a finger left out
  // takes its default of 1.
  auto style = json<violin_guide::ViolinGuideStyle>(R"({"start_finger":null})");
  ASSERT_TRUE(style.has_value());
  EXPECT_FALSE(style->start_finger.has_value());
  EXPECT_EQ(style->end_finger, 1);
  // The array ends at the colour. The instrument comes after it and falls back to Violin.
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
  // The same chord without its size: unlike the other stamps in these tests, a chord stamp has no
  // default size.
  EXPECT_FALSE(
      json<chord_symbol::ChordStampData>(
          R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"chord":{"root":["C","Sharp"],"kind":"Minor","alterations":[]},"color":[1,2,3,4]})")
          .has_value());
  // A chord may also be the array of its five values, its pitches arrays of two; its mode and
  // bass may be left out.
  auto arrays = json<chord_symbol::ChordStampData>(
      R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"chord":[["G","Natural"],"Dominant7",["Flat9"],"Phrygian",["B","Flat"]],"color":[1,2,3,4],"size":14})");
  ASSERT_TRUE(arrays.has_value()) << arrays.error();
  // The five values are, in order, the root, the kind, the alterations, the mode and the bass.
  EXPECT_EQ(arrays->chord, (chord_symbol::Chord{{chord_symbol::Letter::G, chord_symbol::Accidental::Natural},
                                                chord_symbol::ChordKind::Dominant7,
                                                {chord_symbol::Alteration::Flat9},
                                                chord_symbol::ChordMode::Phrygian,
                                                chord_symbol::Pitch{chord_symbol::Letter::B, chord_symbol::Accidental::Flat}}));
  // The root is written as an object with named keys here and as a pair in the other texts. Both
  // forms read.
  auto bare = json<chord_symbol::Chord>(R"({"root":{"letter":"D","accidental":"Sharp"},"kind":"Minor","alterations":[]})");
  ASSERT_TRUE(bare.has_value()) << bare.error();
  EXPECT_FALSE(bare->mode || bare->bass);
  EXPECT_FALSE(json<chord_symbol::Chord>(R"({"root":["D","Sharp"],"alterations":[]})").has_value()) << "no kind";
  // Each of the chord's enumerations is its name as a string: a one-key object fails the chord.
  for (const char* one_key : {R"({"root":[{"D":null},"Sharp"],"kind":"Minor","alterations":[]})",
                              R"({"root":["D",{"Sharp":null}],"kind":"Minor","alterations":[]})",
                              R"({"root":["D","Sharp"],"kind":{"Minor":null},"alterations":[]})",
                              R"({"root":["D","Sharp"],"kind":"Minor","alterations":[{"Flat9":null}]})",
                              R"({"root":["D","Sharp"],"kind":"Minor","alterations":[],"mode":{"Phrygian":null}})"})
    EXPECT_FALSE(json<chord_symbol::Chord>(one_key).has_value()) << one_key;
  // The rule covers the stamp's own style too, not just the enumerations inside the chord.
  EXPECT_FALSE(json<chord_symbol::ChordStampData>(
                   R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"chord":{"root":["C","Sharp"],"kind":"Minor","alterations":[]},"style":{"Symbolic":null},"color":[1,2,3,4],"size":14})")
                   .has_value());
  // The unknown "zz" is skipped, the time signature and stems are left out, and the one head gives
  // only its step, so its accidental becomes None.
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
    // In the third text "Up" is a valid stem, but the unreadable name beside it empties the whole
    // list. No partial list is kept.
    auto array_bar = json<staff_bar::StaffBarData>(text);
    ASSERT_TRUE(array_bar.has_value()) << text << ": " << array_bar.error();
    EXPECT_TRUE(array_bar->stems.empty()) << text;
  }
  EXPECT_FALSE(json<staff_bar::StaffBarData>(R"(["a","b",0,[0,0],100,6,"Bass",null,[{"value":"Half"}]])").has_value())
      << "no colour";
  // The object form is lenient about a missing "stems" key only: one that does not hold stems
  // fails the bar.
  {
    // The text stops right after "stems": so that each case supplies the value and the closing
    // brace.
    const std::string object =
        R"({"id":"a","author":"b","page_index":0,"pos":[0,0],"length":100,"space":6,"clef":"Bass","events":[],"color":[1,2,3,4],"stems":)";
    for (const char* stems : {R"("sideways")", R"(["Up","Sideways"])", "3"})
      EXPECT_FALSE(json<staff_bar::StaffBarData>(object + stems + "}").has_value()) << stems;
    // A valid list in the same place reads, which shows that the failures above come from the
    // stems and not from the rest of the body.
    const auto read = json<staff_bar::StaffBarData>(object + R"(["Down"]})");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->stems, std::vector<staff_bar::Stem>{staff_bar::Stem::Down});
  }
  auto patch = json<score_patch::ScorePatch>(
      R"({"patch_id":"p","page_index":0,"bar_number":1,"bounding_box":[0,0,1,1],"operation":{"InsertNote":{"midi":61,"onset":[1,4],"dur":[1,8]}},"glyph_type":{"FingeringDigit":3},"pitch_offset_semitones":0,"staff_space":0,"staff_top":0,"glyph_origin":[0,0],"redraw":[]})");
  ASSERT_TRUE(patch.has_value()) << patch.error();
  // The mask, the head centre and the measure index are the three values left out of the text, and
  // each reads as empty.
  EXPECT_FALSE(patch->mask || patch->head_center || patch->measure_index);
  // A fraction is written as a pair, numerator first: [1,4] is Fraction{1, 4}.
  EXPECT_EQ(std::get<score_patch::InsertNote>(patch->operation).onset, (score_patch::Fraction{1, 4}));
  // This text leaves out "staff_top". It is required, even though the text that reads gives it as
  // 0.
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
  // The ten required values without brackets. An eleventh value, where a case has one, is the
  // stems.
  const std::string ten = R"("a","b",0,[0.5,0.5],100,6,"Bass",null,[{"value":"Half","heads":[{"step":3}]}],[1,2,3,4])";
  // No stems at all, a string where a list belongs, and a list with a number in it. All three give
  // a bar with no stems, and the fields before them still read.
  for (const std::string& text : {"[" + ten + "]", "[" + ten + R"(,"Up"])", "[" + ten + R"(,["Up",3]])"}) {
    auto bar = json<sb::StaffBarData>(text);
    ASSERT_TRUE(bar.has_value()) << text << ": " << bar.error();
    EXPECT_TRUE(bar->stems.empty()) << text;
    EXPECT_EQ(bar->clef, sb::Clef::Bass);
  }
  // A readable list is kept in its order, so the leniency does not discard good stems.
  auto stems = json<sb::StaffBarData>("[" + ten + R"(,["Auto","Down"]])");
  ASSERT_TRUE(stems.has_value()) << stems.error();
  EXPECT_EQ(stems->stems, (std::vector<sb::Stem>{sb::Stem::Auto, sb::Stem::Down}));
  EXPECT_FALSE(json<sb::StaffBarData>(R"(["a","b",0,[0.5,0.5],100,6,"Bass",null,[]])").has_value())
      << "the colour missing";
  // The clef is left out so that each case can add its own, once, twice or in the object form.
  const std::string object =
      R"("id":"a","author":"b","page_index":0,"pos":[0,0],"length":100,"space":6,"events":[],"color":[1,2,3,4])";
  auto named = json<sb::StaffBarData>("{" + object + R"(,"clef":{"Tenor":null}})");
  ASSERT_TRUE(named.has_value()) << named.error();
  EXPECT_EQ(named->clef, sb::Clef::Tenor);
  EXPECT_FALSE(json<sb::StaffBarData>("{" + object + R"(,"clef":"Bass","clef":"Alto"})").has_value());
  // The time may be absent, but one that is present must be whole: a "num" alone fails the bar.
  EXPECT_FALSE(json<sb::StaffBarData>("{" + object + R"(,"clef":"Bass","time":{"num":3}})").has_value());
}

TEST(SidecarRecords, PianoRecordsReadTheirJsonFormsStrictly) {
  namespace pk = shared::piano_keyboard;
  const std::string keyboard =
      R"("id":"a","author":"b","page_index":1,"pos":[0.5,0.25],"octaves":7,"keys":[{"finger":3,"key":40}],"labels":"Pitches","hand":"Left","scale":1.5,"color":[1,2,3,4])";
  // The unknown key holds an array with an object inside it, and the reader has to step over all
  // of it to reach the end of the record.
  auto k = json<pk::PianoKeyboardData>("{" + keyboard + R"(,"zz":[1,{"x":2}]})");
  ASSERT_TRUE(k.has_value()) << k.error();
  EXPECT_EQ(k->octaves, 7);
  // The dot is stored with its finger before its key and still reads as key 40, finger 3, because
  // object keys are matched by name.
  EXPECT_EQ(k->keys, (std::vector<pk::KeyDot>{{40, 3}}));
  EXPECT_EQ(k->labels, pk::KeyLabels::Pitches);
  EXPECT_EQ(k->hand, pk::KeyboardHand::Left);
  // In the array form place decides, not name: the dot [40,3] is key then finger. The result must
  // equal the record read from the object.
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
    // The colour is the last key, so removing it leaves a comma at the end. That comma would be a
    // syntax error and would hide what is being tested.
    if (without.back() == ',') without.pop_back();
    EXPECT_FALSE(json<pk::PianoKeyboardData>("{" + without + "}").has_value()) << key;
  }
  const std::pair<const char*, const char*> bad_keyboards[] = {
      {R"(,"hand":"Right")", "a repeated key"},
      {R"(,"keys":[{"key":1}])", "a dot without its finger"},
  };
  for (const auto& [extra, what] : bad_keyboards)
    EXPECT_FALSE(json<pk::PianoKeyboardData>("{" + keyboard + extra + "}").has_value()) << what;
  // A name in the wrong case, an unknown name, a number and a one-key object: only the exact name
  // as a string is taken.
  for (const char* labels : {R"("fingers")", R"("Both")", "1", R"({"Pitches":null})"}) {
    std::string bad = keyboard;
    // The 9 characters are "Pitches" with its two quotes, so each replacement has to bring its own
    // quotes when it is a string.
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
  // The harmony's keys stand in the reverse of their declared order, which makes no difference in
  // an object.
  auto full = mark(R"({"Harmony":{"voice":"Tenor","figure":"Cad64","numeral":"ViiDim"}})");
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(full->mark, pk::PianoMark(pk::Harmony{{pk::Numeral::ViiDim, pk::Figure::Cad64, pk::VoiceBalance::Tenor}}));
  // A null figure counts the same as one left out.
  auto null_figure = mark(R"({"Harmony":{"numeral":"Ii","figure":null}})");
  ASSERT_TRUE(null_figure.has_value()) << null_figure.error();
  EXPECT_FALSE(std::get<pk::Harmony>(null_figure->mark).mark.figure.has_value());
  // Among these are a harmony without its numeral, the numeral "VII" in the wrong case, a repeated
  // numeral, and an object naming two variants at once. A mark must have exactly one key.
  for (const char* bad : {R"("Harmony")", R"({"Touch":"Drop"})", R"({"Touch":2})", R"({"Harmony":{"figure":"Six"}})",
                          R"({"Harmony":{"numeral":"VII"}})", R"({"Harmony":{"numeral":"V","numeral":"I"}})",
                          R"({"Chord":"V"})", R"({"Touch":"ArmDrop","Harmony":{"numeral":"I"}})",
                          R"({"Touch":{"Cantabile":null}})", R"({"Harmony":{"numeral":{"V":null}}})",
                          R"({"Harmony":{"numeral":"V","voice":{"Alto":null}}})"})
    EXPECT_FALSE(mark(bad).has_value()) << bad;
}

}  // namespace

namespace {

// The piano guide line and stamp in their JSON forms: every guide key required, the style's keys
// all defaulted, the stamp's last four defaulted, the array forms, and the errors' texts.
TEST(SidecarRecords, PianoGuidesAndStampsReadTheirJsonForms) {
  namespace pg = shared::piano_guide;
  namespace ps = shared::piano_stamp;
  // The width is last and the style holds an object of its own. The key removal below depends on
  // both facts.
  const std::string guide =
      R"("id":"g","author":"b","page_index":2,"kind":"Substitution","start":[0.1,0.2],"end":[0.3,0.4],"notches":[0.5],"style":{"half_pedal":true,"dashed":true,"substitution":"ThumbUnder","hand":"ChordSplit"},"color":[1,2,3,4],"width":2.0)";
  auto g = json<pg::PianoGuideData>("{" + guide + R"(,"zz":{"a":[1]}})");
  ASSERT_TRUE(g.has_value()) << g.error();
  EXPECT_EQ(g->kind, pg::PianoGuideKind::Substitution);
  EXPECT_EQ(g->notches, (std::vector<float>{0.5f}));
  EXPECT_EQ(g->style, (pg::PianoGuideStyle{true, true, pg::SubstitutionMark::ThumbUnder, pg::HandMark::ChordSplit}));
  EXPECT_EQ(g->color, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  // The style inside the array is an array as well, its four values in declared order. The result
  // must equal the guide read from the object.
  auto g_array = json<pg::PianoGuideData>(
      R"(["g","b",2,"Substitution",[0.1,0.2],[0.3,0.4],[0.5],[true,true,"ThumbUnder","ChordSplit"],[1,2,3,4],2.0])");
  ASSERT_TRUE(g_array.has_value()) << g_array.error();
  EXPECT_EQ(*g_array, *g);
  // Written back with the variant names as strings, it reads as the same guide.
  const std::string written = base::json::write(*g);
  EXPECT_NE(written.find(R"("kind":"Substitution")"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("substitution":"ThumbUnder")"), std::string::npos) << written;
  // Reading the written text back must give an equal guide, so the writer may not drop or round
  // any field of this one.
  EXPECT_EQ(json<pg::PianoGuideData>(written).value(), *g);
  for (const char* key :
       {"id", "author", "page_index", "kind", "start", "end", "notches", "style", "color", "width"}) {
    const std::string quoted = std::string("\"") + key + "\"";
    std::string without = guide;
    const auto at = without.find(quoted);
    // the value runs to the next top-level key (the style object holds keys of its own)
    auto end = without.find(",\"", at + 1);
    // A plain search would stop at the first comma and quote inside the style. This one looks for
    // the brace that closes it and steps to the comma behind it.
    if (std::string_view(key) == "style") end = without.find("},", at) + 1;
    // The + 1 takes the comma after the value along with it, so "id":"g", goes whole and the next
    // key follows the brace. For the last key there is no next comma, and everything to the end is
    // erased.
    without.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (without.back() == ',') without.pop_back();
    const auto r = json<pg::PianoGuideData>("{" + without + "}");
    ASSERT_FALSE(r.has_value()) << key;
    // The error must name the very key that was removed. A cut that merely broke the syntax would
    // give another text and fail here.
    EXPECT_NE(r.error().find(std::string("missing field `") + key + "`"), std::string::npos) << r.error();
  }
  const auto twice = json<pg::PianoGuideData>("{" + guide + R"(,"kind":"PedalLine"})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_NE(twice.error().find("duplicate field `kind`"), std::string::npos) << twice.error();
  std::string unknown = guide;
  // The 14 characters are the name with its quotes. The style's key "substitution" has a small s,
  // so the search finds only the value of "kind".
  unknown.replace(unknown.find("\"Substitution\""), 14, "\"Pedal\"");
  const auto bad_kind = json<pg::PianoGuideData>("{" + unknown + "}");
  ASSERT_FALSE(bad_kind.has_value());
  EXPECT_NE(bad_kind.error().find("unknown variant `Pedal`"), std::string::npos) << bad_kind.error();
  // Three values of ten: the error states the full count.
  const auto short_guide = json<pg::PianoGuideData>(R"(["g","b",2])");
  ASSERT_FALSE(short_guide.has_value());
  EXPECT_NE(short_guide.error().find("expected struct PianoGuideData with 10 elements"), std::string::npos)
      << short_guide.error();

  // The style: every key optional, each defaulted alone.
  EXPECT_EQ(json<pg::PianoGuideStyle>("{}").value(), pg::PianoGuideStyle{});
  // The defaults are written out here. The comparison above would still pass if a default changed,
  // because both of its sides would change together.
  EXPECT_EQ(json<pg::PianoGuideStyle>("{}").value(),
            (pg::PianoGuideStyle{false, false, pg::SubstitutionMark::Sub12, pg::HandMark::RightBracket}));
  EXPECT_EQ(json<pg::PianoGuideStyle>(R"({"hand":"LeftBracket"})").value().hand, pg::HandMark::LeftBracket);
  // Giving one key leaves the others at their own defaults: the substitution is still Sub12 when
  // only "dashed" is given.
  EXPECT_EQ(json<pg::PianoGuideStyle>(R"({"dashed":true})").value().substitution, pg::SubstitutionMark::Sub12);
  // An enumeration can also be read and written on its own, as a bare string outside any record.
  EXPECT_EQ(json<pg::SubstitutionMark>(R"("CrossOver4")").value(), pg::SubstitutionMark::CrossOver4);
  EXPECT_EQ(base::json::write(pg::SubstitutionMark::ThumbUnder), R"("ThumbUnder")");
  EXPECT_FALSE(json<pg::HandMark>(R"("Both")").has_value());
  // A repeated key fails the style as well, instead of the later value winning.
  EXPECT_FALSE(json<pg::PianoGuideStyle>(R"({"dashed":true,"dashed":false})").has_value());

  // The stamp: five keys required, the others defaulted.
  const std::string stamp = R"("id":"p","author":"b","page_index":1,"pos":[0.5,0.5],"symbol":"PedalUp")";
  const auto s = json<ps::PianoStampData>("{" + stamp + "}");
  ASSERT_TRUE(s.has_value()) << s.error();
  // The four values after the symbol are the defaults: no hand prefix, not editorial, opaque black
  // and size 20.
  EXPECT_EQ(*s, (ps::PianoStampData{"p", "b", 1, {0.5f, 0.5f}, ps::PianoSymbol::PedalUp, ps::HandPrefix::None,
                                     false, {0, 0, 0, 255}, 20.0f}));
  const auto full = json<ps::PianoStampData>(
      "{" + stamp + R"(,"hand":"Left","editorial":true,"color":[9,8,7,6],"size":30.0})");
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(full->hand, ps::HandPrefix::Left);
  EXPECT_EQ(full->size, 30.0f);
  // Only the five required keys are listed. The symbol is last in the text, so removing it leaves
  // the trailing comma that pop_back takes off.
  for (const char* key : {"id", "author", "page_index", "pos", "symbol"}) {
    std::string without = stamp;
    const auto at = without.find(std::string("\"") + key + "\"");
    const auto end = without.find(",\"", at + 1);
    without.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (without.back() == ',') without.pop_back();
    const auto r = json<ps::PianoStampData>("{" + without + "}");
    ASSERT_FALSE(r.has_value()) << key;
    EXPECT_NE(r.error().find(std::string("missing field `") + key + "`"), std::string::npos) << r.error();
  }
  // Six values of nine: the array may stop anywhere after the symbol, and the editorial flag,
  // colour and size take their defaults.
  const auto stamp_array = json<ps::PianoStampData>(R"(["p","b",1,[0.5,0.5],"PedalUp","Right"])");
  ASSERT_TRUE(stamp_array.has_value()) << stamp_array.error();
  EXPECT_EQ(stamp_array->hand, ps::HandPrefix::Right);
  EXPECT_EQ(stamp_array->size, 20.0f);
  // Four values end before the symbol, which has no default. The error still states all nine
  // elements, not the five that would do.
  const auto short_stamp = json<ps::PianoStampData>(R"(["p","b",1,[0.5,0.5]])");
  ASSERT_FALSE(short_stamp.has_value());
  EXPECT_NE(short_stamp.error().find("expected struct PianoStampData with 9 elements"), std::string::npos)
      << short_stamp.error();
  EXPECT_FALSE(json<ps::PianoStampData>("{" + stamp + R"(,"symbol":"Finger1"})").has_value());
  // The stamp's symbols have fixed names: "Finger3" reads earlier in these tests, and "Finger6" is
  // not one of them.
  EXPECT_FALSE(json<ps::PianoStampData>(R"({"id":"p","author":"b","page_index":1,"pos":[0,0],"symbol":"Finger6"})")
                   .has_value());
}

}  // namespace

namespace {

// The bowed-string guide, its style and the string stamp in their JSON forms: each enumeration is
// its variant name as a string (a one-key object is a wrong type and fails the record), every guide
// key required, the stamp's colour and size defaulted, the style's keys all defaulted.
TEST(SidecarRecords, ViolinGuidesAndStampsReadTheirJsonForms) {
  namespace vg = shared::violin_guide;
  namespace vs = shared::violin_stamp;
  // The width is kept last so that a later case can drop it by cutting the text short.
  const std::string guide =
      R"("id":"g","author":"b","page_index":1,"kind":"BowRuler","start":[0.1,0.2],"end":[0.3,0.4],"style":{"line_style":"Portamento","division":"Point","contact_point":"Tasto","subdivisions":0},"color":[1,2,3,4],"width":40)";
  auto g = json<vg::ViolinGuideData>("{" + guide + "}");
  ASSERT_TRUE(g.has_value()) << g.error();
  EXPECT_EQ(g->kind, vg::ViolinGuideKind::BowRuler);
  EXPECT_EQ(g->style.line_style, vg::ShiftLineStyle::Portamento);
  EXPECT_EQ(g->style.division, vg::BowDivisionPreset::Point);
  EXPECT_EQ(g->style.contact_point, vg::ContactPointZone::Tasto);
  EXPECT_EQ(g->style.subdivisions, 0);  // kept as stored, clamped only where it is used
  EXPECT_EQ(g->width, 40.0f);
  // Cutting at the comma before "width" leaves no trailing comma, so the braces close a
  // well-formed object that lacks just that key.
  const auto no_width = json<vg::ViolinGuideData>("{" + guide.substr(0, guide.find(R"(,"width")")) + "}");
  ASSERT_FALSE(no_width.has_value());
  EXPECT_NE(no_width.error().find("missing field `width`"), std::string::npos) << no_width.error();

  // `stored` must match the guide's text exactly, quotes included, because the loop searches for
  // the key and this value as one piece.
  const struct {
    const char* name;
    const char* stored;
    const char* one_key;
  } guide_enums[] = {
      {"kind", R"("BowRuler")", R"({"BowRuler":null})"},
      {"line_style", R"("Portamento")", R"({"Portamento":null})"},
      {"division", R"("Point")", R"({"Point":null})"},
      {"contact_point", R"("Tasto")", R"({"Tasto":null})"},
  };
  for (const auto& e : guide_enums) {
    std::string text = guide;
    const std::string key = std::string("\"") + e.name + "\":" + e.stored;
    // Searching for key and value together makes sure the right field is changed. If the guide's
    // text no longer held the pair, find would give npos and replace would throw.
    text.replace(text.find(key), key.size(), std::string("\"") + e.name + "\":" + e.one_key);
    EXPECT_FALSE(json<vg::ViolinGuideData>("{" + text + "}").has_value()) << e.name;
  }

  // Left open after "symbol": so that each case adds a value and the closing brace.
  const std::string stamp = R"("id":"s","author":"b","page_index":0,"pos":[0.5,0.5],"symbol":)";
  auto s = json<vs::ViolinStampData>("{" + stamp + R"("SenzaSord"})");
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->symbol, vs::ViolinSymbol::SenzaSord);
  EXPECT_EQ(s->color, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(s->size, 20.0f);
  // The object form of the symbol is refused here, while a notation stamp accepts it for its own
  // symbol.
  EXPECT_FALSE(json<vs::ViolinStampData>("{" + stamp + R"({"SenzaSord":null}})").has_value());
  const auto unknown = json<vs::ViolinStampData>("{" + stamp + R"("Spiccato"})");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_NE(unknown.error().find("unknown variant `Spiccato`"), std::string::npos) << unknown.error();

  EXPECT_EQ(json<vg::ViolinGuideStyle>("{}").value(), vg::ViolinGuideStyle{});
  // The style's array form may stop after its first value, and the rest take their defaults.
  EXPECT_EQ(json<vg::ViolinGuideStyle>(R"(["Solid"])").value().line_style, vg::ShiftLineStyle::Solid);
  EXPECT_FALSE(json<vg::ViolinGuideStyle>(R"({"line_style":{"Solid":null}})").has_value());
}

}  // namespace

namespace {

// A notation stamp read as JSON: the symbol by its name, or the one-key object of its name with
// null; the colour and size defaulted; unknown keys skipped; the array form with the last two
// defaulted; an unknown name or a missing key fails the record.
TEST(SidecarRecords, NotationStampsReadTheirJsonForms) {
  namespace ns = shared::notation_stamp;
  // Left open at the symbol, like the stamp text above. The page and position come first because
  // the array form has them in that order.
  const std::string head = R"({"id":"n","author":"b","page_index":3,"pos":[0.25,0.5],"symbol":)";
  // Both spellings of the symbol must give the same record, and the unknown "note" must not
  // disturb either.
  for (const char* symbol : {R"("Fine")", R"({"Fine":null})"}) {
    auto s = json<ns::NotationStampData>(head + symbol + R"(,"note":7})");
    ASSERT_TRUE(s.has_value()) << symbol << ": " << s.error();
    EXPECT_EQ(s->symbol, ns::NotationSymbol::Fine);
    EXPECT_EQ(s->page_index, 3);
    EXPECT_EQ(s->color, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(s->size, 20.0f);
  }
  // Five values: the array stops after the symbol, and the colour and size are filled in.
  auto array = json<ns::NotationStampData>(R"(["n","b",3,[0.25,0.5],"DynamicF"])");
  ASSERT_TRUE(array.has_value()) << array.error();
  EXPECT_EQ(array->symbol, ns::NotationSymbol::DynamicF);
  EXPECT_EQ(array->size, 20.0f);
  // A name must match in full: "Fin" is only the beginning of "Fine" and is refused.
  EXPECT_FALSE(json<ns::NotationStampData>(head + R"("Fin"})").has_value());
  // The symbol is valid here, but the position is absent and has no default.
  EXPECT_FALSE(json<ns::NotationStampData>(R"({"id":"n","author":"b","page_index":3,"symbol":"Fine"})").has_value());
}

}  // namespace
