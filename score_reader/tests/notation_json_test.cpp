// The stored JSON form of readings: examples written as Python's json module writes them, a full
// page read back equal, and optional fields with their defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/notation/page.hpp"
#include "tests/support/run_tool.hpp"

using namespace score_reader;
using namespace score_reader::notation;

namespace {

// Python's json module with compact separators, as an outside reference for the written form:
// one example per line in, one compact text per line out (one interpreter start for all).
std::vector<std::string> python_compact(const std::vector<std::string>& texts, bool& ran) {
  // The script parses standard input line by line, so an example must not contain a line break.
  std::string input;
  for (const auto& t : texts) input += t + "\n";
  const auto python = test_support::run_tool({"python3", "-c",
                                              "import json,sys\nfor l in sys.stdin: print(json.dumps(json.loads(l), "
                                              "separators=(',',':'), ensure_ascii=False))"},
                                             {.env = {"PYTHONIOENCODING=utf-8"}, .input = input});
  // When this is false the returned lines are no reference, so the caller has to test it before
  // comparing.
  ran = python.status == 0;
  return python.out_lines();
}

// Reads the example, writes it, reads that text again and expects an equal value, then returns the
// first written text for comparison with Python's. It uses EXPECT because gtest's fatal ASSERT
// needs a function returning void; a refused example therefore returns an empty text and the test
// goes on.
template <class T>
std::string rewritten(const std::string& example) {
  auto v = read_json<T>(example);
  // The streamed operand is evaluated only when the expectation fails, so error() is not called on
  // a result that holds a value.
  EXPECT_TRUE(v.has_value()) << v.error();
  if (!v) return {};
  std::string written = write_json(*v);
  auto again = read_json<T>(written);
  EXPECT_TRUE(again.has_value());
  if (again) {
    EXPECT_EQ(*again, *v);
  }
  return written;
}

}  // namespace

TEST(NotationJson, ExamplesMatchPythonByteForByte) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // Python keeps the keys in the order it reads them and adds none, so an example must already
  // list its keys in the order write_json uses and spell out absent optional values as null.
  const std::vector<std::string> examples = {
      R"({"staves":[],"measures":[],"tabs":[],"size_pts":[612.0,792.0],"drawn_as_paths":[],"text_meter":false,)"
      R"("fingerings":{"fingerings":[]},"form":{"repeats":[],"voltas":[],"jumps":[]},"groups":[],"slurs":[],)"
      R"("slur_skips":[],"edge_slurs":[],"slur_engraver":"Other","lyrics":[],"tempos":[],"articulations":[],)"
      R"("dynamics":[],"chords":[],"hairpins":[],"ottavas":[],"systems":[],"overridden":[]})",
      R"({"staff":1,"x0":0.125,"x1":0.375,"clef":"F","music":{"Err":"UnknownGlyph"},"culprit_x":0.25,)"
      R"("expected":{"num":3,"den":4},"partial":null,"left_out":[],"by_eye":[],"left_out_notes":[],"items":[],"readings":[]})",
      R"({"steps":[30,32],"held_steps":[],"tied_steps":[],"key":[0,0,0,1,0,0,0],"meter":{"len":{"num":3,"den":4},)"
      R"("in_threes":null,"cut":false},"clef":["G",2],"clef_changes":[],"unbarred":false,"complete":true,"drums":null})",
      R"({"midi":60,"head":[0.5,0.25],"onset":{"num":1,"den":4},"dur":{"num":1,"den":8}})",
  };
  // The same order as the examples, since the two lists are compared element by element.
  const std::vector<std::string> ours = {rewritten<PageNotation>(examples[0]), rewritten<Measure>(examples[1]),
                                         rewritten<Written>(examples[2]), rewritten<LeftOutNote>(examples[3])};
  bool ran = false;
  auto reference = python_compact(examples, ran);
  ASSERT_TRUE(ran) << "python3 did not run the reference (run scripts/install-deps)";
  EXPECT_EQ(ours, reference);
}

// Fills records of many kinds, checks how some variants are spelled in the text, then compares the
// whole page after a round trip. The marks refer to staff 0, bar 0 and note 0, which this page
// has: page_from_json checks such indexes and would refuse others.
TEST(NotationJson, AFullPageReadsBackEqual) {
  PageNotation p = PageNotation::empty(595.0f, 842.0f);
  p.staves.push_back(Staff{0.1f, 0.15f, 0.05f, 0.95f, 0, std::string("Flute")});
  MeasureMusic m;
  m.length = Frac::make(3, 4);
  m.notes.push_back(NoteEvent{67, Frac::make(0, 1), Frac::make(1, 4), 0});
  m.heads.push_back({0.2f, 0.125f});
  m.ornaments.push_back({0, Ornamentation{symbols::Ornament::Turn, true, 69, 65}});
  m.graces.push_back(Grace{0, 69, false, {0.19f, 0.12f}});
  m.written.steps = {32};
  m.written.clef = ClefOnLine{symbols::Clef::G, 2};
  m.written.clef_changes.push_back({Frac::make(1, 2), ClefOnLine{symbols::Clef::F, 4}});
  // Tuples are stored as plain arrays, so this one becomes [0.5,0.25,"X"] inside the outer list.
  m.written.drums = std::vector<std::tuple<float, float, symbols::Notehead>>{{0.5f, 0.25f, symbols::Notehead::X}};
  Measure bar;
  bar.music = Ok{m};
  bar.clef = symbols::Clef::G;
  bar.items.push_back(ReadItem{{67}, Frac::make(1, 4), 120.5f, true, Marks{0, 1, 0, false}});
  p.measures.push_back(bar);
  p.drawn_as_paths = {false};
  // The two jumps cover both spellings of a variant: one with data becomes an object,
  // {"DaCapo":"Fine"}, and one without data a bare string, "Segno".
  p.form.jumps.push_back(JumpMark{0, 0.5f, 0.6f, DaCapo{Until::Fine}});
  p.form.jumps.push_back(JumpMark{0, 0.7f, 0.8f, Segno{}});
  static_names::Name staccato;
  // A kind is an interned name, so it has to be interned before it can go into an articulation;
  // the pointer comparison at the end relies on this storage.
  ASSERT_TRUE(static_names::intern("staccato", staccato));
  p.articulations.push_back(Articulation{0, {staccato}, 0.2f, 0.1f, NoteRef{0, 0}});
  p.hairpins.push_back(Hairpin{0, Wedge::Diminuendo, 0.1f, 0.3f, 0.2f, std::nullopt, Stop{0, Frac::make(3, 4)}, false,
                               true, std::nullopt});
  p.systems.push_back(SystemCues{std::string("I"), 1, 0, 0.05f, true});
  std::string text = to_json(p);
  EXPECT_NE(text.find(R"("jump":{"DaCapo":"Fine"})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("jump":"Segno")"), std::string::npos);
  EXPECT_NE(text.find(R"("drums":[[0.5,0.25,"X"]])"), std::string::npos);
  EXPECT_NE(text.find(R"("music":{"Ok":{"length":{"num":3,"den":4})"), std::string::npos);
  auto back = page_from_json(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, p);
  // The articulation kind read back shares the interned storage.
  EXPECT_EQ(back->articulations[0].kinds[0].data(), staccato.data());
}

// Input may leave out optional keys or use alternative forms, but the written text has one form:
// missing values appear as null and records as objects with named keys.
TEST(NotationJson, OptionalFieldsAndDefaults) {
  auto s = read_json<Staff>(R"({"top":0.1,"bottom":0.2,"x0":0.0,"x1":1.0,"system":0})");
  ASSERT_TRUE(s.has_value());
  EXPECT_FALSE(s->name.has_value());
  EXPECT_EQ(write_json(*s), R"({"top":0.1,"bottom":0.2,"x0":0.0,"x1":1.0,"system":0,"name":null})");
  // Two lenient forms at once: x is an integer where a float is stored, and comes back as 10.0;
  // marks is an array, matched by position to flags, beams, dots and numbered, and comes back as
  // an object.
  auto rest = read_json<ReadItem>(R"({"midi":[],"dur":{"num":1,"den":4},"x":10,"marks":[1,0,1,false]})");
  ASSERT_TRUE(rest.has_value()) << rest.error();
  EXPECT_FALSE(rest->up.has_value());
  EXPECT_EQ(rest->marks, (Marks{1, 0, 1, false}));
  EXPECT_EQ(
      write_json(*rest),
      R"({"midi":[],"dur":{"num":1,"den":4},"x":10.0,"up":null,"marks":{"flags":1,"beams":0,"dots":1,"numbered":false}})");
  // The refusal reason is given as an object with a null value; it reads as the same reason and is
  // written back as the bare string "Empty".
  auto m = read_json<Measure>(R"({"staff":0,"x0":0.1,"x1":0.2,"music":{"Err":{"Empty":null}},"left_out":[],)"
                              R"("by_eye":[],"left_out_notes":[],"items":[],"readings":[]})");
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_TRUE(is_refusal(m->music, Unplayable::Empty));
  // None of these four keys is in the text, so each must be unset rather than hold a default
  // value.
  EXPECT_FALSE(m->clef || m->culprit_x || m->expected || m->partial);
  EXPECT_NE(
      write_json(*m).find(R"("clef":null,"music":{"Err":"Empty"},"culprit_x":null,"expected":null,"partial":null)"),
      std::string::npos);
  // in_threes is left out while cut is given: the missing key reads as unset, not as false.
  auto meter = read_json<WrittenMeter>(R"({"len":{"num":1,"den":1},"cut":true})");
  ASSERT_TRUE(meter.has_value());
  EXPECT_FALSE(meter->in_threes.has_value());
}
