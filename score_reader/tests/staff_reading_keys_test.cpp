// Key signatures and key changes from their signs.
#include <gtest/gtest.h>

#include "score_reader/src/staff_reading/keys.hpp"

using namespace score_reader;
using namespace score_reader::staff_reading;
using symbols::Accidental;

namespace {

// Letters count up from C at 0 to B at 6, and the same number indexes a Key.
constexpr int32_t kC = 0, kE = 2, kF = 3, kG = 4, kA = 5, kB = 6;

// Signs a staff space (10) apart from x, each 6 wide.
std::vector<Sign> run(float x, std::vector<std::pair<Accidental, int32_t>> signs, bool standalone = true,
                      std::size_t first_glyph = 0) {
  std::vector<Sign> v;
  for (auto [kind, letter] : signs) {
    // The glyph number is taken before the sign is added, so a run counts up from first_glyph.
    // With a step of 8 and a width of 6, neighbours are 2 apart.
    v.push_back(Sign{first_glyph + v.size(), letter, x, x + 6, kind, standalone});
    x += 8;
  }
  return v;
}

// Letters not listed stay at 0, unaltered; 1 is a sharp and -1 a flat.
Key key(std::vector<std::pair<int32_t, int32_t>> alters) {
  Key k{};
  for (auto [l, a] : alters) k[std::size_t(l)] = a;
  return k;
}

constexpr auto S = Accidental::Sharp;
constexpr auto Fl = Accidental::Flat;
constexpr auto N = Accidental::Natural;

}  // namespace

// The signature is taken from the signs as printed, not from the usual order of sharps or flats,
// so a missing C or a flat E before B is accepted. The glyph list names the signs that were used:
// a second flat on B changes nothing in the key, yet its glyph is listed. A natural at the start
// yields no key and no glyphs, even with a sharp after it.
TEST(KeySignatures, HeadSignature) {
  struct Case {
    const char* what;
    std::vector<Sign> signs;
    Key want;
    std::vector<std::size_t> glyphs;
  };
  const Case cases[] = {
      {"F C G sharps", run(0, {{S, kF}, {S, kC}, {S, kG}}), key({{kF, 1}, {kC, 1}, {kG, 1}}), {0, 1, 2}},
      {"F and G without C: both, printed in one run", run(0, {{S, kF}, {S, kG}}), key({{kF, 1}, {kG, 1}}), {0, 1}},
      {"flats on B and E with a sharp on F", run(0, {{Fl, kB}, {Fl, kE}, {S, kF}}),
       key({{kB, -1}, {kE, -1}, {kF, 1}}), {0, 1, 2}},
      {"sharps on F, C and A", run(0, {{S, kF}, {S, kC}, {S, kA}}), key({{kF, 1}, {kC, 1}, {kA, 1}}), {0, 1, 2}},
      {"a sign far from the run is not of it", [] {
         // Built by hand because run spaces its signs evenly: the second sharp ends at 14 and this
         // one starts at 60.
         auto v = run(0, {{S, kF}, {S, kC}});
         v.push_back(Sign{2, kA, 60, 66, S, true});
         return v;
       }(), key({{kF, 1}, {kC, 1}}), {0, 1}},
      {"a natural first", run(0, {{N, kF}, {S, kF}}), key({}), {}},
      {"a flat on B in two octaves", run(0, {{Fl, kB}, {Fl, kE}, {Fl, kB}}), key({{kB, -1}, {kE, -1}}), {0, 1, 2}},
      {"signs in any order", run(0, {{Fl, kE}, {Fl, kB}}), key({{kB, -1}, {kE, -1}}), {0, 1}},
      {"no signs", {}, key({}), {}},
  };
  for (const Case& c : cases) {
    auto [k, g] = signature(c.signs);
    EXPECT_EQ(k, c.want) << c.what;
    EXPECT_EQ(g, c.glyphs) << c.what;
  }
}

TEST(KeySignatures, ChangesJudgedAgainstTheKeyInForce) {
  struct Case {
    const char* what;
    Key old;
    std::vector<Sign> signs;
    // Its x goes only into the list of accidental positions, not into the signs, 5 past the run's
    // end and so within one staff space.
    bool standalone_extra;  // an accidental just beyond the run's end
    std::optional<Key> want;
  };
  const Key two_sharps = key({{kF, 1}, {kC, 1}});
  const Key three_sharps = key({{kF, 1}, {kC, 1}, {kG, 1}});
  // Naturals have to fit the key in force: with F and C sharp, one on F alone leaves C unanswered
  // and one on G cancels nothing, so both runs are refused. Without naturals, standalone signs can
  // still replace the key, as three flats do for two sharps, but sharps that begin on C are no
  // key.
  const Case cases[] = {
      {"naturals on F and C", two_sharps, run(100, {{N, kF}, {N, kC}}), false, key({})},
      {"one natural for two altered letters", two_sharps, run(100, {{N, kF}}), false, std::nullopt},
      {"flats without naturals, all standalone", two_sharps, run(100, {{Fl, kB}, {Fl, kE}, {Fl, kA}}), false,
       key({{kB, -1}, {kE, -1}, {kA, -1}})},
      {"naturals then flats", two_sharps, run(100, {{N, kF}, {N, kC}, {Fl, kB}, {Fl, kE}, {Fl, kA}}), false,
       key({{kB, -1}, {kE, -1}, {kA, -1}})},
      {"fewer sharps, leniently", three_sharps, run(100, {{S, kF}, {S, kC}}), false, two_sharps},
      {"sharps not starting on F", key({}), run(100, {{S, kC}, {S, kG}}), false, std::nullopt},
      {"crowded by another accidental", key({}), run(100, {{S, kF}, {S, kC}}), true, std::nullopt},
      {"a natural on a letter not altered", two_sharps, run(100, {{N, kG}, {N, kF}}), false, std::nullopt},
  };
  for (const Case& c : cases) {
    // The first entry starts at the lowest float, so the old key covers the whole line until a
    // change is added.
    std::vector<KeyAt> keys{KeyAt{std::numeric_limits<float>::lowest(), c.old}};
    std::vector<float> xs;
    for (const Sign& s : c.signs) xs.push_back(s.left);
    if (c.standalone_extra) xs.push_back(c.signs.back().right + 5);
    // Accepted changes are appended to keys in place, and the glyphs they used are returned.
    auto glyphs = read_changes(keys, c.signs, xs, 10);
    // A refused run must leave keys as it was and claim no glyphs, so its signs stay free to be
    // read as ordinary accidentals.
    if (!c.want) {
      EXPECT_EQ(keys.size(), 1u) << c.what;
      EXPECT_TRUE(glyphs.empty()) << c.what;
      continue;
    }
    // This has to stop the test on failure, since keys[1] is read next.
    ASSERT_EQ(keys.size(), 2u) << c.what;
    EXPECT_EQ(keys[1].alter, *c.want) << c.what;
    EXPECT_EQ(glyphs.size(), c.signs.size()) << c.what;
    // The old key holds left of the change, the new one at and right of it.
    EXPECT_EQ(key_at(keys, 99.9f), c.old) << c.what;
    EXPECT_EQ(key_at(keys, 100), *c.want) << c.what;
    EXPECT_EQ(key_at(keys, 500), *c.want) << c.what;
  }
  // Sharps in force, a run judged strictly: three sharps replacing two flats without naturals
  // and with signs bound to notes is no change.
  std::vector<KeyAt> keys{KeyAt{std::numeric_limits<float>::lowest(), key({{kB, -1}, {kE, -1}})}};
  // The false marks the signs as not standalone, unlike the flats that replace two sharps in the
  // table above. The empty position list rules out crowding as the reason for the refusal.
  auto bound = run(100, {{S, kF}, {S, kC}, {S, kG}}, false);
  EXPECT_TRUE(read_changes(keys, bound, {}, 10).empty());
  EXPECT_EQ(keys.size(), 1u);
}
