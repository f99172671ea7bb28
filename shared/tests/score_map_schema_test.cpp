/*
 * Tests the JSON form of a ScoreMap from both sides: the exact text to_json writes, and which
 * texts read_map and from_json accept or refuse. Most tests build a map in memory, write it and
 * compare the text or the map read back from it; from_json is used where the kind of refusal
 * matters, read_map where only success does. One test takes its expected number texts from numpy
 * in a separate python process. The last test covers lookups on a map and needs no JSON.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/src/score_map/schema.hpp"
#include "tests/support/run_tool.hpp"

namespace shared::score_map {
namespace {

// The exact output for example(), so a change to either must be made in both. Fields at their
// defaults, such as needs_review, are still written out.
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
  // Comparing bytes fixes the key order, the absence of spaces and the number texts: 0.1f must
  // come out as 0.1, not as 0.100000001.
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
  // Both texts would also fail as maps, one for missing keys and one for pages being a string.
  // Getting UnsupportedVersion shows that the version is judged first.
  for (const char* text : {R"({"version":2})", R"({"version":7,"pages":"nonsense"})"}) {
    auto got = from_json(text);
    ASSERT_TRUE(std::holds_alternative<ScoreMapJsonError>(got)) << text;
    EXPECT_TRUE(std::holds_alternative<UnsupportedVersion>(std::get<ScoreMapJsonError>(got))) << text;
  }
  // With a supported version the same lack of keys is a ParseFailure, and its message must name
  // the missing key.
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
  // Rectangles appear both as objects and as arrays of four numbers. The second case also shows
  // that page_count is not checked against the pages: it says 0 with one page present. Cases 0 and
  // 1 are read again by position below, so new cases belong after them.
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
  // The first case leaves out abbrev, header, markings and needs_review; each must read as empty
  // or false.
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
  // Whole numbers keep a ".0", and 0.333333343f needs only eight digits to read back as the same
  // float.
  s.bounds = {0.0f, 1.0f, 0.333333343f, 2e13f};
  // Minus zero equals zero as a float, so the round trip below could not notice a lost sign; only
  // the text check does.
  s.bands = {Band{0, 1.5e-7f, -0.0f}};
  m.pages = {PageMap{0, {s}}};
  const std::string text = m.to_json();
  EXPECT_NE(text.find(R"("name":"a\"b\\c\td\u0001")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"({"left":0.0,"top":1.0,"right":0.33333334,"bottom":2e+13})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("top":1.5e-7,"bottom":-0.0)"), std::string::npos) << text;
  EXPECT_EQ(read_map(text), m);
}

// Every coordinate text of a written map against numpy's shortest single-precision texts: the
// plain decimal ("format_float_positional") for decimal exponents -6 to 12, else the mantissa and
// exponent ("format_float_scientific", one exponent digit at least, a sign on positive ones).
// The values are a spread of random bit patterns over every exponent and the edges of both forms.
TEST(ScoreMapJson, CoordinateTextsAgreeWithNumpyFloat32) {
  const std::string python = "/usr/bin/python3";
  ASSERT_TRUE(test_support::require_tool(python));
  // A missing python fails the test, but a missing numpy only skips it.
  if (test_support::run_tool({python, "-c", "import numpy"}).status != 0)
    GTEST_SKIP() << "numpy for python3 (python3-numpy) is not installed";
  auto bits_of = [](float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  };
  std::vector<float> values = {0.0f,
                               -0.0f,
                               0.1f,
                               1.0f,
                               1e-6f,
                               1e13f,
                               1e-7f,
                               9.999999e12f,
                               3.4028235e38f,
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               0.33333334f,
                               2e13f,
                               123456.79f};
  // The text form changes at these two values, so the floats next to them matter: the one just
  // below 1e13 is still plain decimal, while 1e13 itself takes an exponent.
  for (float edge : {1e-6f, 1e13f}) {
    values.push_back(std::nextafter(edge, 0.0f));
    values.push_back(std::nextafter(edge, 1e30f));
  }
  // The fixed seed gives the same values on every run.
  std::mt19937 random(20261228);
  while (values.size() < 1500) {
    const std::uint32_t b = random();
    float f;
    std::memcpy(&f, &b, 4);
    // Infinities and NaNs are left out because they are written as null, not as a number.
    if (std::isfinite(f)) values.push_back(f);
  }
  std::string argument;
  // Values travel as the integers of their bits, so no decimal conversion on the way can change
  // them.
  for (float f : values) argument += std::to_string(bits_of(f)) + " ";
  const char* script = R"(
import sys
import numpy as np
for word in sys.argv[1].split():
    v = np.array([int(word)], dtype=np.uint32).view(np.float32)[0]
    sci = np.format_float_scientific(v, unique=True, trim='-', exp_digits=1)
    e = int(sci.split('e')[1])
    if v == 0 or -6 <= e < 13:
        print(np.format_float_positional(v, unique=True, trim='0'))
    else:
        print(sci)
)";
  const auto r = test_support::run_tool({python, "-c", script, argument});
  ASSERT_EQ(r.status, 0) << r.err;

  ScoreMap m;
  SystemMap s;
  // Each value is the top of its own band, so the texts come out in the order of the script's
  // lines.
  for (float f : values) s.bands.push_back(Band{0, f, 0});
  m.pages = {PageMap{0, {s}}};
  const std::string text = m.to_json();
  std::istringstream lines(r.out);
  std::string want;
  // The search starts at the bands because the system's bounds hold a "top" of their own.
  std::size_t at = text.find(R"("bands":[)"), count = 0;
  ASSERT_NE(at, std::string::npos);
  while (std::getline(lines, want)) {
    // Extra output lines would otherwise index past the end of values.
    ASSERT_LT(count, values.size());
    at = text.find(R"("top":)", at);
    ASSERT_NE(at, std::string::npos);
    // Skips the six characters of the key and colon; the number then runs to the comma before
    // "bottom".
    at += 6;
    const std::size_t end = text.find(',', at);
    EXPECT_EQ(text.substr(at, end - at), want) << "bits " << bits_of(values[count]);
    ++count;
  }
  // Catches a script that printed too few lines, which the loop alone would pass.
  EXPECT_EQ(count, values.size());
}

TEST(ScoreMapJson, NonFiniteCoordinateIsNullAndRefusedOnReading) {
  ScoreMap m = example();
  // Writing such a map succeeds, but the result cannot be read back.
  m.pages[0].systems[0].bands[0].top = std::numeric_limits<float>::quiet_NaN();
  const std::string text = m.to_json();
  EXPECT_NE(text.find(R"("top":null)"), std::string::npos);
  EXPECT_FALSE(read_map(text));
}

// A number past the range of f32 would read as infinite and be written back as null: such a text
// is no map, in every place a coordinate stands.
TEST(ScoreMapJson, CoordinateOutOfFloatRangeIsRefused) {
  const std::string base = example().to_json();
  for (const char* field : {R"("left":0.1)", R"("top":0.15)", R"("bottom":0.3})", R"("right":0.13)"}) {
    std::string text = base;
    const std::size_t at = text.find(field);
    ASSERT_NE(at, std::string::npos) << field;
    const std::size_t colon = text.find(':', at);
    const std::size_t end = text.find_first_of(",}", colon);
    // Only the number is swapped, so the text stays well-formed JSON: "left":0.1 becomes
    // "left":-1e39, beyond the largest float of about 3.4e38.
    text.replace(colon + 1, end - colon - 1, "-1e39");
    SCOPED_TRACE(text);
    auto got = from_json(text);
    ASSERT_TRUE(std::holds_alternative<ScoreMapJsonError>(got));
    EXPECT_EQ(std::get<ParseFailure>(std::get<ScoreMapJsonError>(got)).message,
              "a coordinate is out of the range of f32");
  }
  // The untouched text reads, so the refusals above come from the replaced number alone.
  EXPECT_TRUE(read_map(base));
}

TEST(ScoreMapQueries, PlayableKeepsMapOrderAndPagesAreFoundByIndex) {
  ScoreMap m;
  // The ids are unsorted and the bands name them as 2, 5, so the expected 5, 2 can only come from
  // the instrument order. Instrument 1 has no band and drops out.
  m.instruments = {{5, "Flute", "", 1}, {1, "Unused", "", 1}, {2, "Oboe", "", 1}};
  SystemMap s;
  s.bands = {Band{2, 0, 0.5f}, Band{5, 0.5f, 1}};
  // Index and position differ on purpose: page(3) is the first element, and page(1) finds nothing
  // although a second element exists.
  m.pages = {PageMap{3, {s}}, PageMap{0, {}}};
  EXPECT_EQ(m.playable_ids(), (std::vector<uint16_t>{5, 2}));
  ASSERT_TRUE(m.page(3));
  // The result points into the map's own vector, so it is valid only while pages is not resized.
  EXPECT_EQ(m.page(3), &m.pages[0]);
  EXPECT_FALSE(m.page(1));
  ASSERT_TRUE(m.instrument(2));
  EXPECT_EQ(m.instrument(2)->name, "Oboe");
}

}  // namespace
}  // namespace shared::score_map
