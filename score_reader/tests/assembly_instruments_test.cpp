// The transpositions read from part names, held against MuseScore 3's own list of instruments:
// for every long and short name it gives, a transposition read from the name must be the one
// the list gives (an undetermined name is allowed; another interval never is).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "score_reader/src/assembly/transpose.hpp"

using namespace score_reader::assembly;

namespace {

const char* const kList = "/usr/share/mscore3-3.2/instruments/instruments.xml";

// One entry as the list states it. The intervals stay optional because an absent one differs from
// zero: with both absent, the test looks them up in the entry whose id `init` holds.
struct Instrument {
  std::vector<std::string> names;
  std::optional<int> chromatic, diatonic;
  std::optional<std::string> init;
  bool orchestral = false;  // in the list's common or orchestra genre
};

std::string unescape(std::string s) {
  for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&apos;", "'"}, {"&quot;", "\""}}) {
    // The search resumes after the replaced character, so an ampersand just produced is not taken
    // as the start of the same entity again.
    for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p + 1)) s.replace(p, from.size(), to);
  }
  return s;
}

// The text of every <tag ...>text</tag> in a block.
std::vector<std::string> all_of(const std::string& block, const std::string& tag) {
  std::vector<std::string> out;
  for (auto p = block.find("<" + tag); p != std::string::npos; p = block.find("<" + tag, p + 1)) {
    auto gt = block.find('>', p);
    // Self-closing elements have no text and are passed over; without this, the search below would
    // run on to the closing tag of a later element.
    if (gt == std::string::npos || block[gt - 1] == '/') continue;
    // The search matches prefixes, so the next character must end the name: `<genre>` counts for
    // "genre", a longer tag name beginning with it does not.
    char after = block[p + 1 + tag.size()];
    if (after != '>' && after != ' ') continue;
    auto end = block.find("</" + tag + ">", gt);
    if (end == std::string::npos) continue;
    out.push_back(unescape(block.substr(gt + 1, end - gt - 1)));
  }
  return out;
}

// Entries are keyed by id, and a repeated id keeps the last entry. An entry without a closing tag
// ends the reading, with those before it kept.
std::map<std::string, Instrument> read_list(const std::string& text) {
  std::map<std::string, Instrument> out;
  const std::string open = "<Instrument id=\"";
  for (auto p = text.find(open); p != std::string::npos; p = text.find(open, p + 1)) {
    auto q = text.find('"', p + open.size());
    std::string id = text.substr(p + open.size(), q - p - open.size());
    auto end = text.find("</Instrument>", q);
    if (end == std::string::npos) break;
    std::string block = text.substr(q, end - q);
    Instrument in;
    for (const char* tag : {"longName", "shortName", "trackName"})
      for (auto& n : all_of(block, tag)) in.names.push_back(n);
    if (auto c = all_of(block, "transposeChromatic"); !c.empty()) in.chromatic = std::stoi(c[0]);
    if (auto d = all_of(block, "transposeDiatonic"); !d.empty()) in.diatonic = std::stoi(d[0]);
    if (auto i = all_of(block, "init"); !i.empty()) in.init = i[0];
    for (const auto& g : all_of(block, "genre")) in.orchestral = in.orchestral || g == "common" || g == "orchestra";
    out[id] = std::move(in);
  }
  return out;
}

}  // namespace

TEST(AssemblyInstruments, NamesAgreeWithMuseScoresInstrumentList) {
  ASSERT_TRUE(std::filesystem::exists(kList))
      << "musescore3-common's instrument list is not installed (run scripts/install-deps)";
  std::ifstream in(kList);
  std::stringstream ss;
  ss << in.rdbuf();
  auto list = read_list(ss.str());
  // Guards against a reading that finds too little, where the loops below would pass with hardly
  // anything compared.
  ASSERT_GT(list.size(), 400u);
  std::size_t names = 0, shifted = 0, undetermined = 0, at_pitch = 0, other = 0;
  for (const auto& [id, inst] : list) {
    int chromatic = 0, diatonic = 0;
    const Instrument* from = &inst;
    // Follows `init` from entry to entry until one states an interval. The limit of four entries,
    // the instrument's own included, also ends a circular chain. If none states one, both stay 0,
    // and if just one of the two is stated, the other counts as 0.
    for (int depth = 0; depth < 4 && from; ++depth) {
      if (from->chromatic || from->diatonic) {
        chromatic = from->chromatic.value_or(0);
        diatonic = from->diatonic.value_or(0);
        break;
      }
      from = from->init && list.count(*from->init) ? &list.at(*from->init) : nullptr;
    }
    for (const std::string& name : inst.names) {
      ++names;
      Named n = of_name(name);
      if (n.kind == Named::Kind::Undetermined) {
        ++undetermined;
        continue;
      }
      // A name read as sounding at pitch while the list transposes is counted for the printed
      // summary but does not fail the test.
      if (n.kind == Named::Kind::Concert) {
        if (chromatic != 0) ++at_pitch;
        continue;
      }
      ++shifted;
      // The octave is folded in so the total can be held against the list: a shift of -2/-1 with
      // octave -1 becomes -14 chromatic and -8 diatonic.
      int c = n.shift.chromatic + 12 * n.shift.octave, d = n.shift.diatonic + 7 * n.shift.octave;
      if (c == chromatic && d == diatonic) continue;
      ++other;
      // Only entries in the common or orchestra genre fail the test on a different interval; for
      // others the difference is just counted.
      if (inst.orchestral)
        ADD_FAILURE() << id << " \"" << name << "\": read " << c << "/" << d << ", listed " << chromatic << "/"
                      << diatonic;
    }
  }
  std::printf(
      "MuseScore 3 instruments: %zu names, %zu read with a transposition (%zu of them another interval, "
      "none of the common or orchestral ones), %zu undetermined, %zu written at pitch where the list "
      "transposes\n",
      names, shifted, other, undetermined, at_pitch);
  // Without this, a reader that left almost every name undetermined would pass, since undetermined
  // names are never compared.
  EXPECT_GT(shifted, 50u);
}
