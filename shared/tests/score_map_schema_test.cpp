#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "shared/src/score_map/schema.hpp"

namespace shared::score_map {
namespace {

const char* const kExample =
    R"({"version":1,"page_count":1,"instruments":[{"id":0,"name":"Piano","abbrev":"Pno","staves":2}],)"
    R"("pages":[{"index":0,"systems":[{"bounds":{"left":0.1,"top":0.2,"right":0.9,"bottom":0.3},)"
    R"("header":{"left":0.1,"top":0.15,"right":0.9,"bottom":0.2},"bands":[{"instrument_id":0,"top":0.2,"bottom":0.3}],)"
    R"("markings":[{"kind":"rehearsal","rect":{"left":0.1,"top":0.16,"right":0.13,"bottom":0.19},"text":"A"}],)"
    R"("needs_review":false}]}]})";

ScoreMap example() {
  ScoreMap m;
  m.page_count = 1;
  m.instruments = {Instrument{0, "Piano", "Pno", 2}};
  SystemMap s;
  s.bounds = {0.1f, 0.2f, 0.9f, 0.3f};
  s.header = NormRect{0.1f, 0.15f, 0.9f, 0.2f};
  s.bands = {Band{0, 0.2f, 0.3f}};
  s.markings = {Marking{MarkingKind::rehearsal, {0.1f, 0.16f, 0.13f, 0.19f}, "A"}};
  m.pages = {PageMap{0, {s}}};
  return m;
}

TEST(ScoreMapJson, WritesTheExampleByteForByteAndReadsItBack) {
  EXPECT_EQ(example().to_json(), kExample);
  auto back = read_map(kExample);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, example());
}

TEST(ScoreMapJson, EmptyMapRoundTrips) {
  ScoreMap m;
  EXPECT_EQ(m.to_json(), R"({"version":1,"page_count":0,"instruments":[],"pages":[]})");
  EXPECT_EQ(read_map(m.to_json()), m);
}

TEST(ScoreMapJson, VersionTwoAndAboveAreRefusedBeforeTheRestIsRead) {
  for (const char* text : {R"({"version":2})", R"({"version":7,"pages":"nonsense"})"}) {
    auto got = from_json(text);
    ASSERT_TRUE(std::holds_alternative<ScoreMapJsonError>(got)) << text;
    EXPECT_TRUE(std::holds_alternative<UnsupportedVersion>(std::get<ScoreMapJsonError>(got))) << text;
  }
  auto got = from_json(R"({"version":1})");
  ASSERT_TRUE(std::holds_alternative<ScoreMapJsonError>(got));
  const auto& e = std::get<ScoreMapJsonError>(got);
  ASSERT_TRUE(std::holds_alternative<ParseFailure>(e));
  EXPECT_NE(std::get<ParseFailure>(e).message.find("page_count"), std::string::npos) << std::get<ParseFailure>(e).message;
}

TEST(ScoreMapJson, ReaderCases) {
  struct Case {
    const char* name;
    const char* text;
    bool reads;
  };
  const Case cases[] = {
      {"defaults of system and instrument",
       R"({"version":1,"page_count":1,"instruments":[{"id":3,"name":"Oboe","staves":1}],"pages":[{"index":0,)"
       R"("systems":[{"bounds":{"left":0,"top":0,"right":1,"bottom":1},"bands":[]}]}]})",
       true},
      {"kind given as tagged object",
       R"({"version":1,"page_count":0,"instruments":[],"pages":[{"index":0,"systems":[{"bounds":[0,0,1,1],)"
       R"("bands":[],"markings":[{"kind":{"tempo":null},"rect":[0,0,1,1]}]}]}]})",
       true},
      {"kind in the wrong case",
       R"({"version":1,"page_count":0,"instruments":[],"pages":[{"index":0,"systems":[{"bounds":[0,0,1,1],)"
       R"("bands":[],"markings":[{"kind":"Tempo","rect":[0,0,1,1]}]}]}]})",
       false},
      {"duplicate key", R"({"version":1,"page_count":0,"page_count":1,"instruments":[],"pages":[]})", false},
      {"id outside u16",
       R"({"version":1,"page_count":0,"instruments":[{"id":70000,"name":"X","staves":1}],"pages":[]})", false},
      {"null coordinate",
       R"({"version":1,"page_count":0,"instruments":[],"pages":[{"index":0,"systems":[{"bounds":[null,0,1,1],)"
       R"("bands":[]}]}]})",
       false},
      {"text after the object", R"({"version":1,"page_count":0,"instruments":[],"pages":[]} x)", false},
      {"unknown keys skipped", R"({"version":1,"extra":{"a":[1]},"page_count":0,"instruments":[],"pages":[]})", true},
      {"version zero", R"({"version":0,"page_count":0,"instruments":[],"pages":[]})", true},
  };
  for (const auto& c : cases) EXPECT_EQ(read_map(c.text).has_value(), c.reads) << c.name;
  auto m = read_map(cases[0].text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->instruments[0].abbrev, "");
  const auto& s = m->pages[0].systems[0];
  EXPECT_FALSE(s.header);
  EXPECT_TRUE(s.markings.empty());
  EXPECT_FALSE(s.needs_review);
  auto tagged = read_map(cases[1].text);
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->pages[0].systems[0].markings[0].kind, MarkingKind::tempo);
  EXPECT_EQ(tagged->pages[0].systems[0].markings[0].text, "");
}

TEST(ScoreMapJson, TextsAndNumbersAreWrittenExactly) {
  ScoreMap m;
  m.instruments = {Instrument{0, "a\"b\\c\td\x01", "", 1}};
  SystemMap s;
  s.bounds = {0.0f, 1.0f, 0.333333343f, 2e13f};
  s.bands = {Band{0, 1.5e-7f, -0.0f}};
  m.pages = {PageMap{0, {s}}};
  const std::string text = m.to_json();
  EXPECT_NE(text.find(R"("name":"a\"b\\c\td\u0001")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"({"left":0.0,"top":1.0,"right":0.33333334,"bottom":2e+13})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("top":1.5e-7,"bottom":-0.0)"), std::string::npos) << text;
  EXPECT_EQ(read_map(text), m);
}

TEST(ScoreMapJson, NonFiniteCoordinateIsNullAndRefusedOnReading) {
  ScoreMap m = example();
  m.pages[0].systems[0].bands[0].top = std::numeric_limits<float>::quiet_NaN();
  const std::string text = m.to_json();
  EXPECT_NE(text.find(R"("top":null)"), std::string::npos);
  EXPECT_FALSE(read_map(text));
}

TEST(ScoreMapQueries, PlayableKeepsMapOrderAndPagesAreFoundByIndex) {
  ScoreMap m;
  m.instruments = {{5, "Flute", "", 1}, {1, "Unused", "", 1}, {2, "Oboe", "", 1}};
  SystemMap s;
  s.bands = {Band{2, 0, 0.5f}, Band{5, 0.5f, 1}};
  m.pages = {PageMap{3, {s}}, PageMap{0, {}}};
  EXPECT_EQ(m.playable_ids(), (std::vector<uint16_t>{5, 2}));
  ASSERT_TRUE(m.page(3));
  EXPECT_EQ(m.page(3), &m.pages[0]);
  EXPECT_FALSE(m.page(1));
  ASSERT_TRUE(m.instrument(2));
  EXPECT_EQ(m.instrument(2)->name, "Oboe");
}

}  // namespace
}  // namespace shared::score_map
