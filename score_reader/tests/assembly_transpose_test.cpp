// Transpositions read from printed part names, and their check against the parts' key signatures.
#include <gtest/gtest.h>

#include <string>

#include "score_reader/src/assembly/transpose.hpp"

using namespace score_reader::assembly;

namespace {

std::string text(const Named& n) {
  switch (n.kind) {
    case Named::Kind::Concert: return "concert";
    case Named::Kind::Undetermined: return "undetermined";
    case Named::Kind::Shifted: break;
  }
  return std::to_string(n.shift.diatonic) + " " + std::to_string(n.shift.chromatic) + " " +
         std::to_string(n.shift.octave);
}

}  // namespace

TEST(AssemblyTranspose, Words) {
  EXPECT_EQ(name_words("Clarinet 2 in Bb"), (std::vector<std::string>{"Clarinet", "in", "Bb"}));
  EXPECT_EQ(name_words("horn1 (1st, ii) v iv"), (std::vector<std::string>{"horn", "v"}));
  EXPECT_EQ(name_words("e-bass/oboe d'amore."), (std::vector<std::string>{"e-bass", "oboe", "d'amore"}));
}

TEST(AssemblyTranspose, KeyWords) {
  struct Case {
    const char* word;
    bool german;
    std::optional<int> pc;
  } cases[] = {
      {"bb", false, 10}, {"sib", false, 10}, {"bflat", false, 10},    {"mib", false, 3}, {"eb", false, 3},
      {"fa#", false, 6}, {"cis", false, 1},  {"clarinet", false, {}}, {"b", false, {}},  {"b", true, 10},
      {"h", false, 11},  {"es", false, 3},   {"as", false, 8},        {"sol", false, 7}, {"f-sharp", false, 6},
  };
  for (const auto& c : cases) EXPECT_EQ(key_of(c.word, c.german), c.pc) << c.word;
}

TEST(AssemblyTranspose, Names) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"Clarinet in B\xE2\x99\xAD", "-1 -2 0"},
      {"Bb Clarinet", "-1 -2 0"},
      {"B flat Clarinet", "-1 -2 0"},
      {"Clarinetto in Sib", "-1 -2 0"},
      {"Klarinette in B", "-1 -2 0"},
      {"Clarinet 2 in Bb", "-1 -2 0"},
      {"Clarinet in B", "undetermined"},
      {"Clarinet", "undetermined"},
      {"Clarinet in", "undetermined"},
      {"Clarinet in C", "concert"},
      {"Clarinet in A", "-2 -3 0"},
      {"Horn in F", "-4 -7 0"},
      {"Corno in Fa", "-4 -7 0"},
      {"Horn", "undetermined"},
      {"Horn in Es", "-5 -9 0"},
      {"Horn in B", "undetermined"},
      {"Trompete in B", "-1 -2 0"},
      {"Trumpet in D", "1 2 0"},
      {"Alto Saxophone", "-5 -9 0"},
      {"Tenor Sax.", "-1 -2 -1"},
      {"Baritone Sax", "-5 -9 -1"},
      {"Saxophone", "undetermined"},
      {"E. Hn.", "-4 -7 0"},
      {"Cor anglais", "-4 -7 0"},
      {"Oboe d'amore", "-2 -3 0"},
      {"B. Cl.", "-1 -2 -1"},
      {"Bass Clarinet", "-1 -2 -1"},
      {"Bassklarinette in B", "concert"},
      {"Piccolo Trumpet in A", "undetermined"},
      {"Double Bass", "0 0 -1"},
      {"Kontrabass", "0 0 -1"},
      {"Bass Guitar", "0 0 -1"},
      {"Piccolo", "0 0 1"},
      {"Glockenspiel", "0 0 2"},
      {"Violin I", "concert"},
      {"Guitar", "concert"},
      {"Recorder", "concert"},
      {"Bb", "concert"},
      {"", "concert"},
      {"1st II", "concert"},
      {"Clarinet Horn in D", "1 2 0"},
      {"Contrabass Trombone", "concert"},
      {"Alto Flute", "-3 -5 0"},
      // Bass instruments of a family an octave below its key, and contrabass names written at pitch.
      {"A Bass Clarinet", "-2 -3 -1"},
      {"A B. Cl.", "-2 -3 -1"},
      {"B\xE2\x99\xAD Bass Trumpet", "-1 -2 -1"},
      {"E\xE2\x99\xAD B. Tpt.", "2 3 -1"},
      {"B Tpt.", "undetermined"},
      {"Cb. Tbn.", "concert"},
      {"Contrabass Marimba", "concert"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(of_name(c.name)), c.want) << c.name;
}

TEST(AssemblyTranspose, KeyCheck) {
  using N = std::vector<std::optional<std::string>>;
  using K = std::vector<std::optional<int32_t>>;
  auto texts = [](const std::vector<Decision>& d) {
    std::vector<std::string> out;
    for (const Decision& x : d) out.push_back(text(x));
    return out;
  };
  // A score in B flat major: the B flat clarinet shows C major (two more sharps), the alto
  // saxophone G major (three more), the horn in F F major (one more).
  EXPECT_EQ(texts(decide(N{"Flute", "Clarinet in Bb", "Alto Sax", "Horn in F", "Violin"}, K{-2, 0, 1, -1, -2})),
            (std::vector<std::string>{"concert", "-1 -2 0", "-5 -9 0", "-4 -7 0", "concert"}));
  // The clarinet printed at concert pitch in a key with a signature.
  EXPECT_EQ(texts(decide(N{"Flute", "Clarinet in Bb"}, K{-2, -2})), (std::vector<std::string>{"concert", "concert"}));
  // In C a score cannot tell concert pitch from a wrong signature.
  EXPECT_EQ(texts(decide(N{"Flute", "Clarinet in Bb"}, K{0, 0})),
            (std::vector<std::string>{"concert", "undetermined"}));
  // A part alone (no part at concert pitch to check it against) is written for the instrument it
  // names, in any key or none; a key missing on the part beside a concert part decides nothing.
  EXPECT_EQ(texts(decide(N{"Clarinet in Bb"}, K{2})), (std::vector<std::string>{"-1 -2 0"}));
  EXPECT_EQ(texts(decide(N{"Horn in F", "Clarinet in A"}, K{std::nullopt, 0})),
            (std::vector<std::string>{"-4 -7 0", "-2 -3 0"}));
  EXPECT_EQ(texts(decide(N{"Flute", "Clarinet in Bb"}, K{1, std::nullopt})),
            (std::vector<std::string>{"concert", "undetermined"}));
  // Octave instruments stay undetermined; two keys equally frequent: the one seen first last wins.
  EXPECT_EQ(texts(decide(N{"Piccolo", "Oboe", "Flute", "Clarinet in A"}, K{1, 1, 3, -2})),
            (std::vector<std::string>{"undetermined", "concert", "concert", "-2 -3 0"}));
  EXPECT_EQ(texts(decide(N{"Oboe", std::nullopt, "Clarinet in Bb"}, K{1, 3, 5})),
            (std::vector<std::string>{"concert", "concert", "-1 -2 0"}));
  EXPECT_EQ(decide(N{"Oboe", "Flute"}, K{1}).size(), 1u);
}
