// The kept overrides' JSON text and the cached reading of a score, read against sha256sum,
// pdfinfo and pdffonts on the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "shared/src/glyph_overrides/kept_overrides.hpp"
#include "shared/src/glyph_overrides/reading.hpp"
#include "score_reader/src/notation/measure.hpp"

namespace {

namespace fs = std::filesystem;
using namespace shared::glyph_overrides;
using namespace shared::hidden_bars;
using score_reader::pdf::Target;
namespace prim = score_reader::primitives;

// Built from the source directory given at compile time, so the tests do not depend on the working
// directory.
const fs::path kFingerings = fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus/lilypond-fingerings.pdf";

// Binary mode keeps the bytes exact, which the hash comparison needs. A file that cannot be opened
// gives an empty vector, not an error.
std::vector<std::uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns what the command wrote to standard output. The exit status is not looked at, and a tool
// that is not installed yields an empty string, so callers notice it only through their own checks
// on the text.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

// The two lists are written even when empty, while the systems key is left out when there are no
// system edits.
TEST(KeptOverrides, EmptyIsWrittenWithBothListsAndReadsBack) {
  KeptOverrides empty;
  EXPECT_EQ(empty.to_json(), R"({"glyphs":[],"fonts":[]})");
  EXPECT_EQ(KeptOverrides::from_json(empty.to_json()), empty);
}

TEST(KeptOverrides, WrittenTextReadsBackTheSameRecord) {
  KeptOverrides k;
  // The largest 64-bit value checks that prints are kept as integers all the way; passing through
  // a double would round it. The absent score must leave its key out of the text, as the first
  // glyph below shows.
  k.glyphs = {{"Emmentaler-20", std::numeric_limits<std::uint64_t>::max(), Target::ClefG, std::nullopt},
              {"Emmentaler-20", 7, Target::RestEighth, std::string("ab12")}};
  k.fonts = {{"Century", FontKind::Text}, {"Bravura", FontKind::Music}};
  // Inserted as ff before 00 but written as 00 before ff: systems come out sorted by key, whereas
  // glyphs and fonts keep their list order.
  k.systems["ff"] = {{1, prim::SplitSystem{0, 2}}};
  k.systems["00"] = {{0, prim::MergeSystem{3}}};
  const std::string text = k.to_json();
  EXPECT_EQ(text, R"({"glyphs":[{"font":"Emmentaler-20","print":18446744073709551615,"target":"clef-g"},)"
                  R"({"font":"Emmentaler-20","print":7,"target":"rest-eighth","score":"ab12"}],)"
                  R"("fonts":[{"font":"Century","kind":"text"},{"font":"Bravura","kind":"music"}],)"
                  R"("systems":{"00":[{"page":0,"edit":{"merge":{"system":3}}}],)"
                  R"("ff":[{"page":1,"edit":{"split":{"system":0,"after":2}}}]}})");
  EXPECT_EQ(KeptOverrides::from_json(text), k);
}

TEST(KeptOverrides, ReadingDropsOnlyTheElementsItCannotRead) {
  struct Case {
    const char* json;
    std::size_t glyphs, fonts, systems_of_a;
  };
  // Each bad element is dropped alone and its neighbours stay. Prints must be non-negative whole
  // numbers, so 1.5, -1 and "1" all fail. The array form takes three or four values, hence 3 of
  // the 5 glyphs in the third case. Kinds are case-sensitive, and a split needs both of its
  // numbers. A container of the wrong type, or text that is not JSON, gives an empty record.
  const Case cases[] = {
      {R"({"glyphs":[{"font":"F","print":1,"target":"sharp"},{"font":"F","print":2,"target":"trumpet"},)"
       R"({"font":"F","print":3,"target":"flat"}]})",
       2, 0, 0},
      {R"({"glyphs":[{"font":"F","print":1.5,"target":"sharp"},{"font":"F","print":-1,"target":"sharp"},)"
       R"({"font":"F","print":"1","target":"sharp"},{"font":"F","target":"sharp"}]})",
       0, 0, 0},
      {R"({"glyphs":[["F",1,"dot"],["F",2,"dot",null],["F",3,"dot","k"],["F",4],["F",5,"dot","k","x"]]})", 3, 0, 0},
      {R"({"glyphs":[{"font":"F","print":1,"target":"dot","score":null,"other":true}]})", 1, 0, 0},
      {R"({"fonts":[{"font":"F","kind":"music"},{"font":"G","kind":"MUSIC"},["H","text"]]})", 0, 2, 0},
      {R"({"systems":{"a":[{"page":0,"edit":{"merge":{"system":1}}},{"page":0,"edit":"merge"},)"
       R"({"page":1,"edit":{"split":{"system":1}}},{"page":2,"edit":{"split":[1,0]}}]}})",
       0, 0, 2},
      {R"({"glyphs":{"font":"F"},"fonts":3,"systems":[]})", 0, 0, 0},
      {"not json", 0, 0, 0},
      {"[1,2]", 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto k = KeptOverrides::from_json(c.json);
    EXPECT_EQ(k.glyphs.size(), c.glyphs) << c.json;
    EXPECT_EQ(k.fonts.size(), c.fonts) << c.json;
    // count comes first because operator[] would insert an empty entry for a score that is not
    // there.
    EXPECT_EQ(k.systems.count("a") ? k.systems["a"].size() : 0, c.systems_of_a) << c.json;
  }
  // A null score reads the same as a missing one: the override belongs to no single score.
  auto k = KeptOverrides::from_json(R"({"glyphs":[{"font":"F","print":2,"target":"dot","score":null}]})");
  ASSERT_EQ(k.glyphs.size(), 1u);
  EXPECT_FALSE(k.glyphs[0].score.has_value());
  // A score whose edits are not a list keeps its key with no edits.
  k = KeptOverrides::from_json(R"({"systems":{"s":{"page":0}}})");
  ASSERT_EQ(k.systems.count("s"), 1u);
  EXPECT_TRUE(k.systems["s"].empty());
}

// An element this version cannot read (damaged, or of a newer version) is not lost: the next
// write keeps it, after the elements that were read, in its own list and score.
TEST(KeptOverrides, ElementsThatCannotBeReadAreWrittenBackAfterTheReadOnes) {
  // Every list holds something unreadable: an unknown target, a kind in capitals, an unknown edit.
  // Score b has nothing readable at all, so its key survives the write only through the kept
  // element.
  const std::string stored =
      R"({"glyphs":[{"font":"F","print":1,"target":"trumpet"},{"font":"F","print":3,"target":"flat"}],)"
      R"("fonts":[{"font":"G","kind":"MUSIC"},{"font":"H","kind":"text"}],)"
      R"("systems":{"a":[{"page":0,"edit":{"join":{"system":1}}},{"page":1,"edit":{"merge":{"system":1}}}],)"
      R"("b":[{"page":4,"edit":{"fold":{}}}]}})";
  KeptOverrides k = KeptOverrides::from_json(stored);
  ASSERT_EQ(k.glyphs.size(), 1u);
  ASSERT_EQ(k.fonts.size(), 1u);
  ASSERT_EQ(k.systems["a"].size(), 1u);
  // Added after reading, yet it must be written before the unreadable glyph: read and new elements
  // come first, kept ones last.
  k.glyphs.push_back({"F", 9, Target::Sharp, std::nullopt});
  // The kept system edits come back with edit before page, although they were stored the other way
  // round. They are written from parsed values, so their content is preserved but not their key
  // order.
  EXPECT_EQ(k.to_json(),
            R"({"glyphs":[{"font":"F","print":3,"target":"flat"},{"font":"F","print":9,"target":"sharp"},)"
            R"({"font":"F","print":1,"target":"trumpet"}],)"
            R"("fonts":[{"font":"H","kind":"text"},{"font":"G","kind":"MUSIC"}],)"
            R"("systems":{"a":[{"page":1,"edit":{"merge":{"system":1}}},{"edit":{"join":{"system":1}},"page":0}],)"
            R"("b":[{"edit":{"fold":{}},"page":4}]}})");
  // Read again, the same elements are kept and the same text comes back.
  EXPECT_EQ(KeptOverrides::from_json(k.to_json()).to_json(), k.to_json());
}

TEST(KeptOverrides, TheOverridesOfOneScoreAreItsOwnAndTheFontsEverywhere) {
  KeptOverrides k;
  // The three glyphs cover the cases of the score field: absent applies to every score, "mine" to
  // the score asked for, and "other" must be filtered out.
  k.glyphs = {{"ABCDEF+Emmentaler", 1, Target::Sharp, std::nullopt},
              {"Emmentaler", 2, Target::Flat, std::string("mine")},
              {"Emmentaler", 3, Target::Dot, std::string("other")}};
  k.fonts = {{"Century", FontKind::Text}};
  k.systems["mine"] = {{2, prim::MergeSystem{0}}};
  k.systems["other"] = {{0, prim::MergeSystem{1}}};
  auto g = glyph_overrides_for(k, "mine");
  // Stored under ABCDEF+ and asked for under QWERTY+: the subset tag is ignored when fonts are
  // matched, as it can differ between files that embed the same font.
  EXPECT_EQ(g.glyph("QWERTY+Emmentaler", 1), Target::Sharp);
  EXPECT_EQ(g.glyph("Emmentaler", 2), Target::Flat);
  EXPECT_FALSE(g.glyph("Emmentaler", 3).has_value());
  // The answer is a truth value, where true means the font is marked as text.
  EXPECT_EQ(g.font("Century"), true);
  auto s = system_overrides_for(k, "mine");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].page, 2u);
  EXPECT_TRUE(system_overrides_for(k, "nobody").empty());
}

TEST(ScorePages, BytesThatAreNoPdfGiveNoPagesAndOnlyTheHash) {
  const std::string abc = "abc";
  // The bytes cannot be parsed as a PDF, but the hash is taken over the raw bytes and so is still
  // filled in. The expected value is the well-known SHA-256 of "abc".
  auto s = ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(abc.begin(), abc.end()), {}, {});
  EXPECT_TRUE(s.pages->empty());
  EXPECT_EQ(s.fingerprint->hash, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(s.fingerprint->producer.empty());
  EXPECT_TRUE(s.fingerprint->font_names.empty());
  EXPECT_EQ(s.fingerprint->page_count, 0u);
  EXPECT_FALSE(s.fingerprint->scanned);
  // Page 0 does not exist here, so these calls must return empty lists rather than index into the
  // pages.
  EXPECT_TRUE(s.staff_boxes(0).empty());
  EXPECT_TRUE(s.fingering_masks(0, true, true, true).empty());
  EXPECT_FALSE(s.has_vector_fingerings());
  // A null page list is replaced by an empty one, so pages can be dereferenced without a check.
  // With no bytes given there is nothing to hash.
  auto wrapped = ScorePages::from_pages(nullptr);
  EXPECT_TRUE(wrapped.pages->empty());
  EXPECT_TRUE(wrapped.fingerprint->hash.empty());
}

TEST(ScorePages, TheFingerprintAgreesWithSha256sumPdfinfoAndPdffonts) {
  auto s = read_score(std::make_shared<const std::vector<std::uint8_t>>(bytes_of(kFingerings)), KeptOverrides{});
  // The path is quoted so that a directory with spaces stays one argument. sha256sum prints 64 hex
  // digits before the file name, which is why only the first 64 characters are compared.
  std::string sum = run("sha256sum '" + kFingerings.string() + "'");
  EXPECT_EQ(s.fingerprint->hash, sum.substr(0, 64));
  std::string info = run("pdfinfo '" + kFingerings.string() + "'");
  auto at = info.find("Pages:");
  // Must stop here when the label is missing: npos + 6 would wrap round to a small offset and the
  // number would be read from the wrong place.
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(s.fingerprint->page_count, std::stoul(info.substr(at + 6)));
  EXPECT_EQ(s.pages->size(), s.fingerprint->page_count);
  // pdffonts lists each font with its subset tag; the fingerprint keeps the names without it.
  std::istringstream fonts(run("pdffonts '" + kFingerings.string() + "'"));
  std::vector<std::string> want;
  std::string line;
  for (int i = 0; std::getline(fonts, line); ++i) {
    // The first two lines of pdffonts are the column titles and the rule beneath them.
    if (i < 2 || line.empty()) continue;
    std::string name = line.substr(0, line.find(' '));
    // A subset tag is six characters and a plus, so ABCDEF+Emmentaler becomes Emmentaler. The
    // length check keeps the index in range and leaves at least one character of name.
    if (name.size() > 7 && name[6] == '+') name = name.substr(7);
    want.push_back(name);
  }
  // An empty list would mean that pdffonts gave no usable output, and the comparison below would
  // then prove nothing.
  ASSERT_FALSE(want.empty());
  // The expected names go through the same function to get the same order and to lose duplicates.
  // Its own rules are therefore not tested here but in the last test.
  EXPECT_EQ(s.fingerprint->font_names, fingerprint_font_names(want));
  EXPECT_FALSE(s.fingerprint->scanned);
  EXPECT_TRUE(s.musicxml_ready());
}

TEST(ScorePages, StaffBoxesAndPrintedFingeringsComeFromTheReading) {
  auto s = read_score(std::make_shared<const std::vector<std::uint8_t>>(bytes_of(kFingerings)), KeptOverrides{});
  ASSERT_FALSE(s.pages->empty());
  const auto& page = (*s.pages)[0];
  auto boxes = s.staff_boxes(0);
  ASSERT_EQ(boxes.size(), page.staves.size());
  EXPECT_EQ(boxes[0].left, page.staves[0].x0);
  EXPECT_EQ(boxes[0].bottom, page.staves[0].bottom);
  // The index one past the last page gives an empty list.
  EXPECT_TRUE(s.staff_boxes(s.pages->size()).empty());
  EXPECT_TRUE(s.has_vector_fingerings());
  // With all three switches off nothing is masked; with all three on there is one mask for each
  // printed fingering on the page.
  EXPECT_TRUE(s.fingering_masks(0, false, false, false).empty());
  EXPECT_EQ(s.fingering_masks(0, true, true, true).size(), page.fingerings.fingerings.size());
}

TEST(ScorePages, TheKeptOverridesOfTheScoreAreInForceWhenItIsRead) {
  // Both readings share the same bytes, so a difference in the notes can come only from the
  // overrides.
  const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(bytes_of(kFingerings));
  auto plain = read_score(bytes, KeptOverrides{});
  std::size_t notes = 0;
  for (const auto& p : *plain.pages)
    for (const auto& m : p.measures)
      if (const auto* r = score_reader::notation::reading_of(m.music)) notes += r->notes.size();
  // Without notes in the plain reading there would be nothing for the marked fonts to take away.
  ASSERT_GT(notes, 0u);
  // Every font of the score marked as text, for this score's key only through its fonts: no
  // music font is left, so nothing is read as notes.
  KeptOverrides k;
  for (const auto& f : plain.fingerprint->font_names) k.fonts.push_back({f, FontKind::Text});
  auto marked = read_score(bytes, k);
  std::size_t after = 0;
  for (const auto& p : *marked.pages)
    for (const auto& m : p.measures)
      if (const auto* r = score_reader::notation::reading_of(m.music)) after += r->notes.size();
  EXPECT_LT(after, notes);
  // The hash depends on the file's bytes alone. Had the overrides changed it, edits stored under
  // that key would no longer be found.
  EXPECT_EQ(marked.fingerprint->hash, plain.fingerprint->hash);
}

TEST(ScorePages, FontNamesAreCleanedSortedDistinctAndBounded) {
  // Control characters are removed in each form: a tab, a lone byte 0x85, and the two-byte UTF-8
  // form of U+0085. The repeated Zeta appears once.
  EXPECT_EQ(fingerprint_font_names({"Zeta", "Al\tpha", "Zeta", std::string("Be\x85ta"), "Ga\xc2\x85mma"}),
            (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Zeta"}));
  std::vector<std::string> many;
  // Names are added from Font169 down to Font100. All have three digits, so text order equals
  // number order, and keeping Font100 to Font163 shows that the limit of 64 is applied after
  // sorting, not to the first names given.
  for (int i = 69; i >= 0; --i) many.push_back("Font" + std::to_string(100 + i));
  auto kept = fingerprint_font_names(many);
  ASSERT_EQ(kept.size(), 64u);
  EXPECT_EQ(kept.front(), "Font100");
  EXPECT_EQ(kept.back(), "Font163");
  // A single name is cut to 128 bytes.
  EXPECT_EQ(fingerprint_font_names({std::string(200, 'x')})[0].size(), 128u);
}

}  // namespace
