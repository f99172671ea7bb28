// The chord parser and the transposer against two music-theory packages from npm, through the
// tables scripts/fixtures/make-theory-references writes: chord-symbol's root, bass and quality
// for every written chord form on twelve roots, and @tonaljs/key's names, alterations and
// scales of the fifteen major keys.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/staff_marks/articulations.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"
#include "tests/support/pdf_builder.hpp"

namespace {

namespace harmony = score_reader::harmony;
using score_reader::transposition::KeySignature;
using score_reader::transposition::Transposer;
using score_reader::transposition::TranspositionInterval;

// Splits a fixture into rows of tab-separated cells. A file that can't be opened fails only an
// EXPECT, since ASSERT needs a function returning void, and yields no rows. Both callers therefore
// assert the row count before they index any cell.
std::vector<std::vector<std::string>> table(const std::string& name) {
  std::ifstream in(test_pdf::fixture(name));
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream ls(line);
    std::string cell;
    while (std::getline(ls, cell, '\t')) cells.push_back(cell);
    // A blank line still becomes a row, one with no cells, and so counts towards the sizes the
    // tests assert. getline gives no cell after a final tab, so an empty last column would leave
    // the row one cell short.
    rows.push_back(cells);
  }
  return rows;
}

// chord-symbol names the triad and seventh a chord is built on; its extensions, alterations and
// suspensions are kept apart.
std::string quality_of(std::string_view kind) {
  // Many kinds share one quality: "dominant-13th" gives "dominant7" because the thirteenth is an
  // extension, and "half-diminished" gives "minor7" because its flat fifth counts as an
  // alteration. The keys view string literals, so they stay valid as long as the static map does.
  static const std::map<std::string_view, std::string> q = {{"major", "major"},
                                                            {"minor", "minor"},
                                                            {"augmented", "augmented"},
                                                            {"diminished", "diminished"},
                                                            {"dominant", "dominant7"},
                                                            {"major-seventh", "major7"},
                                                            {"minor-seventh", "minor7"},
                                                            {"diminished-seventh", "diminished7"},
                                                            {"augmented-seventh", "dominant7"},
                                                            {"half-diminished", "minor7"},
                                                            {"major-minor", "minorMajor7"},
                                                            {"major-sixth", "major6"},
                                                            {"minor-sixth", "minor6"},
                                                            {"dominant-ninth", "dominant7"},
                                                            {"major-ninth", "major7"},
                                                            {"minor-ninth", "minor7"},
                                                            {"dominant-11th", "dominant7"},
                                                            {"major-11th", "major7"},
                                                            {"minor-11th", "minor7"},
                                                            {"dominant-13th", "dominant7"},
                                                            {"major-13th", "major7"},
                                                            {"minor-13th", "minor7"},
                                                            {"suspended-second", "major"},
                                                            {"suspended-fourth", "major"},
                                                            {"augmented-ninth", "dominant7"},
                                                            {"power", "power"}};
  auto it = q.find(kind);
  // A kind missing from the map becomes "?", which shows up as a disagreement in the chord test
  // instead of passing unnoticed. A new kind in the parser needs an entry here.
  return it == q.end() ? "?" : it->second;
}

// Writes a pitch the way the tables do, as a letter and one sign per semitone: B with alter -2
// gives "Bbb". At most one of the two loops runs, and neither does for alter 0.
std::string spelled(const score_reader::notation::Pitch& p) {
  std::string s = p.step;
  for (int i = 0; i < p.alter; ++i) s += '#';
  for (int i = 0; i > p.alter; --i) s += 'b';
  return s;
}

TEST(OutsideReferences, ChordSymbolAgreesOnRootBassAndQuality) {
  auto rows = table("chord-symbol.tsv");
  // 1824 rows. The count has to be right before the loop, which reads up to four cells of a row:
  // the chord, its root or "error", its bass and its quality.
  ASSERT_EQ(rows.size(), 76u * 12u * 2u);
  std::size_t agree = 0, compared = 0, theirs_refused = 0, ours_refused = 0;
  std::vector<std::string> differ;
  for (const auto& r : rows) {
    auto ours = harmony::parse_chord(r[0]);
    // Tested before our own result, so a form the table marks as an error is never compared, and
    // ours_refused counts only chords that chord-symbol could read.
    if (r[1] == "error") {
      // The only form chord-symbol does not know is "j7", a major seventh in some lead sheets.
      ++theirs_refused;
      EXPECT_NE(r[0].find("j7"), std::string::npos) << r[0];
      continue;
    }
    if (!ours) {
      // "Do", "Do7": read as the word (Dolce, Do) rather than a diminished D.
      ++ours_refused;
      // rfind from position 0 can match only at the start, so this asks whether the chord text
      // begins with "Do".
      EXPECT_EQ(r[0].rfind("Do", 0), 0u) << r[0];
      continue;
    }
    ++compared;
    // "-" stands for a chord without a bass note, as in the table's third column, so a bass found
    // on one side only is a disagreement.
    std::string bass = ours->bass ? spelled(*ours->bass) : "-";
    if (spelled(ours->root) == r[1] && bass == r[2] && quality_of(ours->kind.view()) == r[3])
      ++agree;
    else
      differ.push_back(r[0] + " (" + spelled(ours->root) + " " + bass + " " + std::string(ours->kind.view()) + " / " +
                       r[1] + " " + r[2] + " " + r[3] + ")");
  }
  std::printf("chord-symbol: %zu of %zu agree; %zu it refuses, %zu we refuse\n", agree, compared, theirs_refused,
              ours_refused);
  // The exact count catches a parser that starts refusing more chords, even ones that begin with
  // "Do" and so pass the check in the loop.
  EXPECT_EQ(ours_refused, 4u);
  // Printed ahead of the final check, so a failing run lists each chord with our reading before
  // the slash and theirs after it.
  for (const auto& d : differ) std::printf("  differ: %s\n", d.c_str());
  EXPECT_EQ(agree, compared);
}

TEST(OutsideReferences, TonalAgreesOnKeysAndTheTransposersSpellings) {
  auto rows = table("tonal-keys.tsv");
  ASSERT_EQ(rows.size(), 15u);
  std::map<int, std::vector<std::string>> scales;
  for (const auto& r : rows) {
    // The columns are the signature in fifths, the major tonic, the alteration count, the relative
    // minor's tonic and the scale, its notes parted by spaces. Fifths run from -7 for seven flats
    // to 7 for seven sharps.
    int fifths = std::stoi(r[0]);
    KeySignature k{int8_t(fifths)};
    EXPECT_EQ(k.name(), r[1] + " major / " + r[3] + " minor");
    EXPECT_EQ(std::stoi(r[2]), fifths);
    std::istringstream ns(r[4]);
    std::string n;
    auto alters = k.alters();
    while (ns >> n) {
      scales[fifths].push_back(n);
      int alter = 0;
      for (char c : n.substr(1)) alter += c == '#' ? 1 : -1;
      // alters is indexed by letter from C = 0 to B = 6. For "Bb" the letter gives index 6 and the
      // single flat gives -1, so alters[6] must be -1 in that key.
      EXPECT_EQ(alters[std::string_view("CDEFGAB").find(n[0])], alter) << n << " in " << r[1];
    }
  }
  std::size_t notes = 0, agree = 0;
  // Fifteen keys by twelve intervals by seven notes make 1260 comparisons. The steps from -5 to 6
  // reach each of the twelve pitch classes once.
  for (int fifths = -7; fifths <= 7; ++fifths)
    for (int semitones = -5; semitones <= 6; ++semitones) {
      TranspositionInterval i{int8_t(semitones), false};
      KeySignature source{int8_t(fifths)};
      auto t = Transposer::make(source, i);
      const auto& from = scales[fifths];
      // The target key is the transposer's own choice, so where two spellings are possible, as six
      // semitones up from C, either is checked against its own scale. A key outside the table
      // makes operator[] insert an empty scale, which the size check below catches. Inserting into
      // a std::map leaves the reference in from valid.
      const auto& to = scales[t.key.fifths];
      ASSERT_EQ(to.size(), 7u);
      for (std::size_t d = 0; d < from.size(); ++d) {
        int alter = 0;
        for (char c : from[d].substr(1)) alter += c == '#' ? 1 : -1;
        // Each scale note must land on the same degree of the target scale. From C major up two
        // semitones to D major, E must come out as F#, not Gb.
        auto [letter, a] = t.pitch(from[d][0], alter);
        score_reader::notation::Pitch p{std::string(1, letter), int8_t(a)};
        ++notes;
        if (spelled(p) == to[d]) ++agree;
        EXPECT_EQ(spelled(p), to[d]) << from[d] << " by " << semitones << " from " << fifths;
      }
    }
  std::printf("tonal: %zu of %zu transposed scale notes spelled alike\n", agree, notes);
}

TEST(OutsideReferences, EmmentalerScriptNamesAsFontToolsReadsThem) {
  std::ifstream in(test_pdf::fixture("emmentaler-scripts.txt"));
  ASSERT_TRUE(in.good());
  std::vector<std::string> names;
  for (std::string n; std::getline(in, n);) names.push_back(n);
  std::map<std::string, std::size_t> kinds;
  std::size_t fermatas = 0;
  for (const auto& n : names) {
    score_reader::primitives::MusicGlyph g;
    g.font = "Emmentaler-20";
    g.name = n;
    auto k = score_reader::articulations::glyph_kinds(g);
    // A glyph with two kinds adds to both counts, which is why the totals below exceed the number
    // of glyphs.
    for (auto kind : k.kinds) ++kinds[std::string(kind)];
    if (n.find("fermata") != std::string::npos) {
      ++fermatas;
      // The whole list is compared, so a fermata glyph that also gave a second kind would fail.
      EXPECT_EQ(k.kinds, std::vector<std::string_view>{"fermata"}) << n;
    }
  }
  // Every name the reader knows is one the font has.
  for (const char* n :
       {"scripts.tenuto", "scripts.ustaccatissimo", "scripts.dstaccatissimo", "scripts.sforzato", "scripts.staccato",
        "scripts.umarcato", "scripts.dmarcato", "scripts.uportato", "scripts.dportato"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  // Without this count the fermata check in the loop would pass on a list that holds no fermata at
  // all.
  EXPECT_EQ(fermatas, 14u);
  EXPECT_EQ(kinds["staccato"], 3u);  // staccato and the two portatos
  // scripts.tenuto and the two portatos, which count as staccato too. A kind that never occurred
  // reads as 0 here, because operator[] creates it.
  EXPECT_EQ(kinds["tenuto"], 3u);
  EXPECT_EQ(kinds["staccatissimo"], 2u);
  EXPECT_EQ(kinds["marcato"], 2u);
  EXPECT_EQ(kinds["accent"], 1u);
}

}  // namespace
