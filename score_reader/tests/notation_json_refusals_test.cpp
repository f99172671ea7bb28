// The stored JSON form of readings: what the reader refuses, the keys a page reading needs and
// those it skips, exact names, and the checked indexes of a stored reading.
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

// Table-driven: each text is read as the record type its case selects, must be refused, and must
// give a message that contains the expected fragment. Only a substring is compared, so the wording
// around the fragment may change without touching the table.
TEST(NotationJson, RefusalsOfTheReader) {
  struct Case {
    std::string text;
    std::string error;
    // Selects the record to read: 0 LeftOutNote, 1 Measure, 2 NoteEvent, 3 OttavaSpan, 4 Written.
    // The numbers must agree with the switch below.
    int type;
  };
  // Closes a Measure object with valid empty arrays, so that the refusal in a Measure case comes
  // from the part written before it. It begins with a comma because it is appended after a
  // complete value.
  const std::string measure_tail = R"(,"by_eye":[],"left_out_notes":[],"items":[],"readings":[]})";
  std::vector<Case> cases = {
      {R"({"midi":60,"head":[0.5,0.25],"onset":{"num":1,"den":4}})", "missing field `dur`", 0},
      {R"({"staff":0,"x0":0.1,"x1":0.2,"music":{"Err":"Empty"})" + measure_tail, "missing field `left_out`", 1},
      {R"({"staff":0,"x0":0.1,"x1":0.2,"music":{"Err":"Lost"},"left_out":[])" + measure_tail, "unknown variant `Lost`",
       1},
      {R"({"staff":0,"x0":0.1,"x1":0.2,"music":"Empty","left_out":[])" + measure_tail, "", 1},
      {R"({"staff":0,"x0":0.1,"x1":0.2,"music":{"Ok":{"length":{"num":1,"den":1},"notes":[],"held":[],"tied":[],)"
       R"("tied_out":[],"ornaments":[],"heads":[],"held_heads":[],"graces":[]}},"left_out":[])" +
           measure_tail,
       "missing field `written`", 1},
      {R"({"staff":0,"x0":0.1,"x1":0.1,"x0":0.2,"music":{"Err":"Empty"},"left_out":[])" + measure_tail,
       "duplicate field `x0`", 1},
      {R"({"midi":300,"onset":{"num":0,"den":1},"dur":{"num":1,"den":4},"voice":0})", "integer `300`, expected u8", 2},
      {R"({"staff":0,"x0":0.1,"x1":0.2,"shift":200})", "integer `200`, expected i8", 3},
      {R"({"steps":[],"held_steps":[],"tied_steps":[],"clef_changes":[],"unbarred":false})", "missing field `complete`",
       4},
      {R"({"steps":[],"held_steps":[],"tied_steps":[],"key":[0,0,0],"clef_changes":[],"unbarred":false,"complete":true})",
       "", 4},
      {R"({"steps":[],"held_steps":[],"tied_steps":[],"clef":["g",2],"clef_changes":[],"unbarred":false,"complete":true})",
       "unknown variant `g`", 4},
      {R"({"staff":0,"x0":0.1,"x1":0.2,"music":{"Err":"Empty"},"left_out":[[null,0.5]])" + measure_tail, "", 1},
  };
  for (const Case& c : cases) {
    std::string error;
    // read_json takes the record type as a template argument, so a number from the table reaches
    // it only through one branch per type. The result types differ, so just the error text leaves
    // the branch.
    switch (c.type) {
      case 0: {
        auto r = read_json<LeftOutNote>(c.text);
        // ASSERT rather than EXPECT: an accepted text holds no error, so the next line must not
        // run.
        ASSERT_FALSE(r) << c.text;
        error = r.error();
        break;
      }
      case 1: {
        auto r = read_json<Measure>(c.text);
        ASSERT_FALSE(r) << c.text;
        error = r.error();
        break;
      }
      case 2: {
        auto r = read_json<NoteEvent>(c.text);
        ASSERT_FALSE(r) << c.text;
        error = r.error();
        break;
      }
      case 3: {
        auto r = read_json<OttavaSpan>(c.text);
        ASSERT_FALSE(r) << c.text;
        error = r.error();
        break;
      }
      case 4: {
        auto r = read_json<Written>(c.text);
        ASSERT_FALSE(r) << c.text;
        error = r.error();
        break;
      }
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(NotationJson, PageReadingNeedsEveryKeyAndSkipsOthers) {
  std::string page = to_json(PageNotation::empty(612, 792));
  std::string with_extra = page;
  // Position 1 is just after the opening brace, and the trailing comma joins the new key to the
  // first real one. The nested array, object and null check that a whole unknown value is skipped,
  // not just one token.
  with_extra.insert(1, R"("notes":{"deep":[1,{"x":null}]},)");
  EXPECT_TRUE(page_from_json(with_extra).has_value());
  std::string without = page;
  // The leading comma is part of the search so that erasing the match leaves well-formed JSON, and
  // the refusal is about the missing key, not the syntax.
  auto at = without.find(R"(,"overridden":[])");
  ASSERT_NE(at, std::string::npos);
  without.erase(at, std::string(R"(,"overridden":[])").size());
  auto r = page_from_json(without);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("missing field `overridden`"), std::string::npos);
  // A non-finite position is written as null and cannot be read back.
  PageNotation bad = PageNotation::empty(612, 792);
  // Only x is non-finite; y stays 0.5, which shows below that null replaces the single number and
  // not the whole point.
  bad.overridden.push_back({std::nanf(""), 0.5f});
  EXPECT_NE(to_json(bad).find(R"("overridden":[[null,0.5]])"), std::string::npos);
  EXPECT_FALSE(page_from_json(to_json(bad)).has_value());
  // Array form of a record: 22 elements.
  EXPECT_TRUE(page_from_json(R"([[],[],[],[1.0,1.0],[],false,{"fingerings":[]},{"repeats":[],"voltas":[],"jumps":[]},)"
                             R"([],[],[],[],"Other",[],[],[],[],[],[],[],[],[]])")
                  .has_value());
}

TEST(NotationJson, ClefAndOtherNamesAreExact) {
  EXPECT_EQ(write_json(symbols::Clef::PercussionOneLine), R"("PercussionOneLine")");
  EXPECT_EQ(*read_json<symbols::Clef>(R"("G8vb")"), symbols::Clef::G8vb);
  EXPECT_FALSE(read_json<symbols::Clef>(R"("g")").has_value());
  EXPECT_FALSE(read_json<symbols::Clef>(R"("Treble")").has_value());
  EXPECT_EQ(*read_json<symbols::Ornament>(R"("ReverseTurn")"), symbols::Ornament::ReverseTurn);
  // A variant without data may also be stored as an object with the name as its key and null as
  // its value.
  EXPECT_EQ(*read_json<symbols::Notehead>(R"({"InvertedTriangle":null})"), symbols::Notehead::InvertedTriangle);
}

// Each case damages a fresh valid page in memory, writes it and reads it back. The text stays
// well-formed JSON with the right types, so the refusal must come from the checks page_from_json
// makes on the values.
TEST(NotationJson, IndexesOfAStoredReadingAreChecked) {
  // One staff, one bar and one note with its head, so 0 is the only valid index of each kind.
  auto base_page = [] {
    PageNotation p = PageNotation::empty(612, 792);
    p.staves.push_back(Staff{0.1f, 0.2f, 0.1f, 0.9f, 0, {}});
    MeasureMusic m;
    m.notes.push_back(NoteEvent{60, Frac::make(0, 1), Frac::make(1, 4), 0});
    m.heads.push_back({0.2f, 0.15f});
    Measure bar;
    bar.music = Ok{m};
    p.measures.push_back(bar);
    return p;
  };
  // The undamaged page must read, or the refusals below would prove nothing about the damage.
  ASSERT_TRUE(page_from_json(to_json(base_page())).has_value());
  std::vector<std::pair<std::string, std::function<void(PageNotation&)>>> damage = {
      {"names staff 3", [](PageNotation& p) { p.measures[0].staff = 3; }},
      {"staff group",
       [](PageNotation& p) {
         // The range reaches 2 on a page with one staff.
         p.groups.push_back(IndexRange{0, 2});
       }},
      {"names note 1 of bar 0",
       [](PageNotation& p) {
         // A NoteRef gives the bar, then the note: bar 0 exists but holds only note 0, so note 1
         // is out of range.
         p.slurs.push_back(Slur{0, NoteRef{0, 1}, {}, true, {}});
       }},
      {"names bar 4",
       [](PageNotation& p) {
         p.dynamics.push_back(Dynamic{0, "p", 0, 0, NoteRef{4, 0}});
       }},
      {"continues as slur 5",
       [](PageNotation& p) {
         // The slur starts at a valid note, which leaves the continuation index as the only fault:
         // the page holds one slur, number 0.
         p.slurs.push_back(Slur{0, NoteRef{0, 0}, {}, true, 5});
       }},
      {"ornament of bar 0",
       [](PageNotation& p) {
         // std::get throws if the bar holds a refusal, so this relies on base_page giving the bar
         // an Ok reading. The ornament names note 2 of a bar with one note.
         std::get<Ok>(p.measures[0].music).music.ornaments.push_back({2, Ornamentation{}});
       }},
      {"hairpin stops in bar 1",
       [](PageNotation& p) {
         // The stop names bar 1, and the page has only bar 0.
         p.hairpins.push_back(Hairpin{0, Wedge::Crescendo, 0, 1, 0, {}, Stop{1, Frac::make(0, 1)}, false, false, {}});
       }},
      {"an ottava line names staff 1",
       [](PageNotation& p) {
         p.ottavas.push_back(OttavaSpan{1, 0, 1, 1});
       }},
      {"root or bass is not a letter from A to G",
       [](PageNotation& p) {
         ChordSymbol c;
         // The root is valid, so the message must come from the bass letter. This case checks a
         // value rather than an index.
         c.chord.root.step = "C";
         c.chord.bass = Pitch{};
         c.chord.bass->step = "H";
         p.chords.push_back(c);
       }},
      {"note 0 of bar 0, which has 0",
       [](PageNotation& p) {
         // Replacing the reading with a refusal leaves the bar without notes, so the reference to
         // note 0, valid on the base page, is now out of range.
         p.measures[0].music = refusal(Unplayable::Empty);
         p.articulations.push_back(Articulation{0, {}, 0, 0, NoteRef{0, 0}});
       }},
  };
  for (auto& [expected, hurt] : damage) {
    PageNotation p = base_page();
    hurt(p);
    auto r = page_from_json(to_json(p));
    ASSERT_FALSE(r.has_value()) << expected;
    EXPECT_NE(r.error().find(expected), std::string::npos) << r.error();
    // rfind with start 0 can match only at the beginning, so this tests the prefix of the message.
    EXPECT_EQ(r.error().rfind("The stored reading is damaged: ", 0), 0u);
  }
}

// A bar's music stored before cue notes were read has no "cues" key: it reads with none.
TEST(NotationJson, MusicStoredWithoutCueNotesReadsWithNone) {
  MeasureMusic m;
  m.length = Frac::make(1, 1);
  // A filled cue list goes through first, to show that cues are stored when present and that the
  // default does not hide a loss.
  m.cues = {Cue{72, Frac::make(0, 1), Frac::make(1, 8), {0.5f, 0.25f}}};
  std::string text = write_json(m);
  auto back = read_json<MeasureMusic>(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(*back, m);
  m.cues.clear();
  text = write_json(m);
  // The trailing comma goes with the key, so the text stays valid JSON once it is erased.
  const std::string key = R"("cues":[],)";
  const auto at = text.find(key);
  ASSERT_NE(at, std::string::npos) << text;
  text.erase(at, key.size());
  auto old = read_json<MeasureMusic>(text);
  ASSERT_TRUE(old) << text;
  EXPECT_TRUE(old->cues.empty());
  EXPECT_EQ(old->length, m.length);
}
