// What a transposed page redraws around its notes, on small hand-made pages: key signatures and
// the opening meter, chord symbols, the marks that only hold in the printed key; and the fixed
// score and the transposed readings that the exports write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "shared/src/score_transpose/chords.hpp"
#include "shared/src/score_transpose/file.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/keys.hpp"
#include "shared/src/score_transpose/marks.hpp"
#include "shared/src/score_transpose/page.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace st = shared::score_transpose;
namespace nt = score_reader::notation;
namespace tr = score_reader::transposition;
namespace sym = score_reader::symbols;

// The fixed score of pages the test holds (shared as the reading's pages are).
st::FixedScore fixed_of(const std::vector<nt::PageNotation>& pages,
                        const std::vector<shared::score_patch::ScorePatch>& patches,
                        const std::vector<score_reader::musicxml::BarKey>& confirmed) {
  return st::fixed_score(std::make_shared<const std::vector<nt::PageNotation>>(pages), patches, confirmed);
}

using score_reader::Frac;

constexpr float kS = 0.01f;  // the staff space of the hand-made pages
constexpr uint32_t kFlat = 0xE260, kNatural = 0xE261, kSharp = 0xE262;


struct StaffSpec {
  float top;
  uint64_t system;
};

// A bar with one note on `step` (`midi`) at `note_x`, in `key` (fifths); no note: an empty bar.
struct BarSpec {
  std::size_t staff;
  float x0, x1;
  std::optional<int8_t> key;
  std::optional<float> note_x;
  int step = 36;
  int midi = 74;
};

nt::PageNotation keyed_page(const std::vector<StaffSpec>& staves, const std::vector<BarSpec>& bars) {
  nt::PageNotation page;
  for (const StaffSpec& s : staves) {
    nt::Staff staff;
    staff.top = s.top;
    staff.bottom = s.top + 4 * kS;
    staff.x0 = 0.05f;
    staff.x1 = 0.95f;
    staff.system = s.system;
    page.staves.push_back(staff);
  }
  for (const BarSpec& b : bars) {
    nt::Measure m;
    m.staff = b.staff;
    m.x0 = b.x0;
    m.x1 = b.x1;
    if (b.note_x) {
      nt::MeasureMusic music;
      const float top = staves[b.staff].top;
      const int top_step = top > 0.5f ? 26 : 38;  // the lower staff is a bass staff
      music.notes.push_back({uint8_t(b.midi), Frac{0, 1}, Frac{1, 4}, 0});
      music.heads.emplace_back(*b.note_x, top + float(top_step - b.step) * kS / 2);
      music.written.steps.push_back(b.step);
      if (b.key) music.written.key = tr::KeySignature{*b.key}.alters();
      m.music = nt::Ok{music};
      if (top_step == 26) m.clef = sym::Clef::F;
    }
    page.measures.push_back(m);
  }
  return page;
}

st::PagePrint print_of(const nt::PageNotation& page) {
  st::PagePrint print;
  for (const auto& m : page.measures)
    if (const auto* r = nt::reading_of(m.music))
      print.note_parts.heads.insert(print.note_parts.heads.end(), r->heads.begin(), r->heads.end());
  return print;
}

score_reader::patch_engine::AccidentalMark printed_sign(std::size_t staff, float x, float y, sym::Accidental kind) {
  score_reader::patch_engine::AccidentalMark a;
  a.staff = staff;
  a.rect = {x - 0.003f, y - 0.01f, x + 0.003f, y + 0.01f};
  a.anchor = {x, y};
  a.kind = kind;
  return a;
}

// The key-signature glyphs drawn in a bar of a staff: (code, staff steps below the top line).
std::vector<std::pair<uint32_t, int>> signs_in(const st::TransposedPage& page, const nt::PageNotation& reading,
                                               std::size_t bar) {
  const nt::Measure& m = reading.measures[bar];
  const nt::Staff& staff = reading.staves[m.staff];
  std::vector<const st::PlacedGlyph*> found;
  for (const auto& g : page.glyphs)
    if ((g.code == kFlat || g.code == kNatural || g.code == kSharp) && g.x >= m.x0 - kS && g.x < m.x1 &&
        g.y > staff.top - 4 * kS && g.y < staff.bottom + 4 * kS)
      found.push_back(&g);
  std::stable_sort(found.begin(), found.end(), [](const auto* a, const auto* b) { return a->x < b->x; });
  std::vector<std::pair<uint32_t, int>> out;
  for (const auto* g : found) out.emplace_back(g->code, int(std::lround((g->y - staff.top) / (kS / 2))));
  return out;
}

// ---- Key signatures and the opening meter ------------------------------------------------------

TEST(TransposedKeys, SignPositionsOfTheTables) {
  struct Row {
    const char* name;
    std::size_t order;
    bool sharp;
    int32_t top_step;
    int32_t p;
  } rows[] = {
      {"A major's F# on a treble staff", 0, true, 38, 0}, {"its C#", 1, true, 38, 3}, {"its G#", 2, true, 38, -1},
      {"F# on a bass staff", 0, true, 26, 2},             {"C# on a bass staff", 1, true, 26, 5},
      {"G# on a bass staff", 2, true, 26, 1},             {"Bb on the treble middle line", 0, false, 38, 4},
      {"the seventh flat, Fb", 6, false, 38, 7},          {"F4 on an alto staff (top G4), an octave down", 0, true, 32, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(st::key_sign_position(r.order, r.sharp, r.top_step), r.p) << r.name;
}

TEST(TransposedKeys, TheFirstBarOfALineTakesTheNewKey) {
  using A = sym::Accidental;
  struct Row {
    const char* name;
    int8_t key, semitones;
    bool bass;
    int midi;  // of the bars' note
    std::vector<score_reader::patch_engine::AccidentalMark> printed;
    std::vector<std::pair<uint32_t, int>> first, second;
  } rows[] = {
      {"G to A on a treble staff", 1, 2, false, 74, {printed_sign(0, 0.115f, 0.2f, A::Sharp)},
       {{kSharp, 0}, {kSharp, 3}, {kSharp, -1}}, {}},
      {"G to A on a bass staff", 1, 2, true, 54, {printed_sign(0, 0.115f, 0.6f + kS, A::Sharp)},
       {{kSharp, 2}, {kSharp, 5}, {kSharp, 1}}, {}},
      // Nothing printed: the line's first bar still shows D major; a later bar is not touched.
      {"C to D", 0, 2, false, 74, {}, {{kSharp, 0}, {kSharp, 3}}, {}},
      {"F to E flat", -1, -2, false, 74, {printed_sign(0, 0.115f, 0.2f + 2 * kS, A::Flat)},
       {{kFlat, 4}, {kFlat, 1}, {kFlat, 5}}, {}},
  };
  for (const Row& r : rows) {
    const float top = r.bass ? 0.6f : 0.2f;
    const int step = r.bass ? 24 : 36;
    const nt::PageNotation reading =
        keyed_page({{top, 0}}, {{0, 0.1f, 0.5f, r.key, 0.3f, step, r.midi}, {0, 0.5f, 0.9f, r.key, 0.7f, step, r.midi}});
    st::PagePrint print = print_of(reading);
    print.accidentals = r.printed;
    const st::TransposedPage page = st::transpose_page_with(reading, print, false, r.semitones, {});
    ASSERT_EQ(page.moved_bars.size(), 2u) << r.name;
    EXPECT_EQ(signs_in(page, reading, 0), r.first) << r.name;
    EXPECT_EQ(signs_in(page, reading, 1), r.second) << r.name;
    // The printed key goes under white; the new one starts 0.4 spaces after the bar line, or
    // where the printed key began.
    for (const auto& a : r.printed) {
      const st::Rect want{a.rect[0] - 0.15f * kS, a.rect[1] - 0.2f * kS, a.rect[2] + 0.15f * kS, a.rect[3] + 0.2f * kS};
      EXPECT_NE(std::find(page.whiteouts.begin(), page.whiteouts.end(), want), page.whiteouts.end()) << r.name;
    }
    const float start = r.printed.empty() ? 0.1f + 0.4f * kS : std::min(0.1f + 0.4f * kS, r.printed[0].rect[0]);
    const auto first = std::min_element(page.glyphs.begin(), page.glyphs.end(),
                                        [](const auto& a, const auto& b) { return a.x < b.x; });
    ASSERT_NE(first, page.glyphs.end());
    const auto bounds = score_reader::patch_engine::glyph::glyph_bounds(first->code);
    EXPECT_NEAR(first->x, start - kS * bounds->min.first, 1e-6) << r.name;
    EXPECT_FLOAT_EQ(first->scale, 1.0f) << r.name;
  }
}

TEST(TransposedKeys, AKeyChangeWithinTheLineCancelsTheOldSigns) {
  using A = sym::Accidental;
  // C major, then E flat major from the second bar, both up a tone: D major, then F major, whose
  // bar cancels F# and C# before its flat.
  const nt::PageNotation reading = keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, 0, 0.3f}, {0, 0.5f, 0.9f, -3, 0.7f}});
  st::PagePrint print = print_of(reading);
  print.accidentals = {printed_sign(0, 0.505f, 0.2f + 4 * kS, A::Flat), printed_sign(0, 0.512f, 0.2f + kS * 2.5f, A::Flat),
                       printed_sign(0, 0.519f, 0.2f + 4.5f * kS, A::Flat)};
  const st::TransposedPage page = st::transpose_page_with(reading, print, false, 2, {});
  EXPECT_EQ(signs_in(page, reading, 0), (std::vector<std::pair<uint32_t, int>>{{kSharp, 0}, {kSharp, 3}}));
  EXPECT_EQ(signs_in(page, reading, 1),
            (std::vector<std::pair<uint32_t, int>>{{kNatural, 0}, {kNatural, 3}, {kFlat, 4}}));
}

TEST(TransposedKeys, ACourtesyBarDropsItsNaturalsWhenRoomIsShort) {
  using A = sym::Accidental;
  // Line one in C (to D), its last bar empty with the courtesy key of line two, E flat (to F).
  for (const auto& [name, width, naturals] :
       {std::tuple{"narrow", 3 * kS, false}, std::tuple{"wide", 12 * kS, true}}) {
    const float x1 = 0.6f + width;
    const nt::PageNotation reading = keyed_page(
        {{0.2f, 0}, {0.5f, 1}}, {{0, 0.1f, 0.6f, 0, 0.3f}, {0, 0.6f, x1, std::nullopt, std::nullopt},
                                 {1, 0.1f, 0.9f, -3, 0.5f}});
    st::PagePrint print = print_of(reading);
    print.accidentals = {printed_sign(0, 0.6f + kS, 0.2f + 2 * kS, A::Flat)};
    const st::TransposedPage page = st::transpose_page_with(reading, print, false, 2, {});
    std::vector<std::pair<uint32_t, int>> want = {{kFlat, 4}};
    if (naturals) want.insert(want.begin(), {{kNatural, 0}, {kNatural, 3}});
    EXPECT_EQ(signs_in(page, reading, 1), want) << name;
  }
}

st::StaffGlyph staff_glyph(sym::Symbol symbol, float left, float y, float size = 4 * kS) {
  return st::StaffGlyph{0, left, left + 0.8f * kS, y, symbol, size};
}

// A printed key after a clef goes under white from just after the clef: the page's font may set a
// sign's ink left of the box the standard font gives it (LilyPond's flat does), and a sliver left
// beside the white shows as a grey line. The second sign keeps its own margin; the clef stays.
TEST(TransposedKeys, TheWhiteOfAKeyAfterAClefReachesBackToTheClef) {
  using A = sym::Accidental;
  struct Row {
    const char* name;
    float clef_right;  // where the clef ends
    float white_left;  // where the first sign's white begins
  } rows[] = {
      {"a clef close before the key: the white begins a tenth of a space after it", 0.1095f, 0.1095f + 0.1f * kS},
      {"a clef far before the key: the white reaches back 0.6 spaces", 0.102f, 0.115f - 0.003f - 0.6f * kS},
  };
  for (const Row& r : rows) {
    // F major up a tone: G major, its one flat printed after the treble clef.
    const nt::PageNotation reading = keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, -1, 0.3f}, {0, 0.5f, 0.9f, -1, 0.7f}});
    st::PagePrint print = print_of(reading);
    st::StaffGlyph clef = staff_glyph(sym::Symbol::clef(sym::Clef::G), 0.1f, 0.2f + 3 * kS);
    clef.right = r.clef_right;
    print.staff_glyphs.push_back(clef);
    print.accidentals = {printed_sign(0, 0.115f, 0.2f + 2 * kS, A::Flat), printed_sign(0, 0.125f, 0.2f + 3.5f * kS, A::Flat)};
    const st::TransposedPage page = st::transpose_page_with(reading, print, false, 2, {});
    const auto& a = print.accidentals;
    const st::Rect first{r.white_left, a[0].rect[1] - 0.2f * kS, a[0].rect[2] + 0.15f * kS, a[0].rect[3] + 0.2f * kS};
    const st::Rect second{a[1].rect[0] - 0.15f * kS, a[1].rect[1] - 0.2f * kS, a[1].rect[2] + 0.15f * kS,
                          a[1].rect[3] + 0.2f * kS};
    auto whited = [&](const st::Rect& want) {
      return std::any_of(page.whiteouts.begin(), page.whiteouts.end(), [&](const st::Rect& w) {
        return std::fabs(w.left - want.left) < 1e-6f && std::fabs(w.top - want.top) < 1e-6f &&
               std::fabs(w.right - want.right) < 1e-6f && std::fabs(w.bottom - want.bottom) < 1e-6f;
      });
    };
    EXPECT_TRUE(whited(first)) << r.name;
    EXPECT_TRUE(whited(second)) << r.name;
    for (const auto& w : page.whiteouts) EXPECT_GE(w.left, r.clef_right) << r.name << ": the clef is never whited out";
  }
}

TEST(TransposedKeys, TheOpeningMeterIsRedrawnAfterTheKeyAndSqueezed) {
  struct Row {
    const char* name;
    std::vector<st::StaffGlyph> meter;
    float note_x;
    int8_t semitones;
    std::vector<uint32_t> codes;  // the meter drawn again
    float key_scale, meter_scale;
  } rows[] = {
      {"4/4 with room", {staff_glyph(sym::Symbol::digit(4), 0.13f, 0.2f + kS), staff_glyph(sym::Symbol::digit(4), 0.13f, 0.2f + 3 * kS)},
       0.3f, 2, {0xE084, 0xE084}, 1.0f, 1.0f},
      {"3/4 with room", {staff_glyph(sym::Symbol::digit(3), 0.13f, 0.2f + kS), staff_glyph(sym::Symbol::digit(4), 0.13f, 0.2f + 3 * kS)},
       0.3f, 2, {0xE083, 0xE084}, 1.0f, 1.0f},
      {"a single digit is no meter", {staff_glyph(sym::Symbol::digit(3), 0.13f, 0.2f + 2 * kS)}, 0.3f, 2, {}, 1.0f, 1.0f},
      // Six sharps and a meter before a near first note: the meter keeps 0.85, the key no less
      // than half its size.
      {"six sharps squeezed", {staff_glyph(sym::Symbol::digit(4), 0.105f, 0.2f + kS), staff_glyph(sym::Symbol::digit(4), 0.105f, 0.2f + 3 * kS)},
       0.13f, 6, {0xE084, 0xE084}, 0.5f, 0.85f},
  };
  for (const Row& r : rows) {
    const nt::PageNotation reading = keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, 0, r.note_x}});
    st::PagePrint print = print_of(reading);
    print.staff_glyphs = r.meter;
    print.staff_glyphs.push_back(staff_glyph(sym::Symbol::head(sym::Head::Black), r.note_x - 0.6f * kS, 0.2f + kS));
    const st::TransposedPage page = st::transpose_page_with(reading, print, false, r.semitones, {});
    std::vector<const st::PlacedGlyph*> meter, key;
    for (const auto& g : page.glyphs) {
      if (g.code >= 0xE080 && g.code <= 0xE08B) meter.push_back(&g);
      if (g.code == kSharp && g.x < r.note_x - kS) key.push_back(&g);
    }
    std::vector<uint32_t> codes;
    for (const auto* g : meter) codes.push_back(g->code);
    EXPECT_EQ(codes, r.codes) << r.name;
    ASSERT_FALSE(key.empty()) << r.name;
    EXPECT_FLOAT_EQ(key.front()->scale, r.key_scale) << r.name;
    for (const auto* g : meter) {
      EXPECT_FLOAT_EQ(g->scale, r.meter_scale) << r.name;
      EXPECT_GT(g->x, key.back()->x) << r.name;  // after the key
      EXPECT_TRUE(std::fabs(g->y - (0.2f + kS)) < 1e-6f || std::fabs(g->y - (0.2f + 3 * kS)) < 1e-6f) << r.name;
    }
    // Every digit of a meter is whited out over the staff's height.
    const auto whited = std::count_if(page.whiteouts.begin(), page.whiteouts.end(), [](const st::Rect& w) {
      return std::fabs(w.top - (0.2f - 0.2f * kS)) < 1e-6f && std::fabs(w.bottom - (0.2f + 4.2f * kS)) < 1e-6f;
    });
    EXPECT_EQ(std::size_t(whited), r.codes.size()) << r.name;
  }
}

TEST(TransposedKeys, AStaffWithNoMovedBarIsLeftAlone) {
  // A bar without a written key does not move; its printed sharp stays.
  const nt::PageNotation reading = keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, std::nullopt, 0.3f}});
  st::PagePrint print = print_of(reading);
  print.accidentals = {printed_sign(0, 0.115f, 0.2f, sym::Accidental::Sharp)};
  const st::TransposedPage page = st::transpose_page_with(reading, print, false, 2, {});
  EXPECT_TRUE(page.moved_bars.empty());
  EXPECT_TRUE(signs_in(page, reading, 0).empty());
  EXPECT_TRUE(page.glyphs.empty());
}

// ---- Chord symbols ------------------------------------------------------------------------------

score_reader::primitives::TextRun run(std::string text, float left, float right, float bottom, float size) {
  return {std::move(text), left, bottom - size, right, bottom, size};
}

TEST(TransposedChords, NamesInTheNewKeyOverTheirPrintedText) {
  constexpr float M = 0.02f, y = 0.15f;
  struct Row {
    const char* name;
    std::optional<int8_t> first_bar_key;  // none: the first bar is left as printed
    std::string chord;
    float x;
    int8_t semitones;
    std::vector<score_reader::primitives::TextRun> runs;
    std::optional<std::string> shown;  // none: left as printed
    float right;                       // of the text whited out
    std::optional<st::PlacedText> raised = std::nullopt;  // the suffix kept raised
  } rows[] = {
      {"root and raised suffix, a far run left alone", 0, "C7", 0.2f, 2,
       {run("C", 0.2f, 0.215f, y, M), run("7", 0.215f + 0.5f * M, 0.24f, y - 0.005f, M), run("x", 0.24f + 0.7f * M, 0.27f, y, M)},
       "D7", 0.24f},
      // A seventh raised off the line, as LilyPond prints it, goes with its root and stays raised.
      {"a superscript seventh", 0, "G7", 0.2f, 2,
       {run("G", 0.2f, 0.215f, y, M), run("7", 0.216f, 0.224f, y - 0.6f * M, 0.6f * M)}, "A", 0.224f,
       st::PlacedText{"7", 0.216f, y - 0.6f * M - 0.2f * 0.6f * M, 0.6f * M}},
      {"a raised ninth after a flat root", 0, "Bb9", 0.2f, 2,
       {run("Bb", 0.2f, 0.22f, y, M), run("9", 0.221f, 0.229f, y - 0.6f * M, 0.6f * M)}, "C", 0.229f,
       st::PlacedText{"9", 0.2105f, y - 0.6f * M - 0.2f * 0.6f * M, 0.6f * M}},
      {"signs in the suffix and bass", 0, "Bb7#9/Eb", 0.2f, 2, {run("Bb7#9/Eb", 0.2f, 0.26f, y, M)}, "C7\u266F9/F", 0.26f},
      {"a flat root", 0, "F", 0.2f, -2, {run("F", 0.2f, 0.21f, y, M)}, "E\u266D", 0.21f},
      {"a sharp root", 0, "E", 0.2f, 2, {run("E", 0.2f, 0.21f, y, M)}, "F\u266F", 0.21f},
      {"just before its bar line belongs to the bar", std::nullopt, "C", 0.5f - 0.00005f, 2,
       {run("C", 0.5f - 0.00005f, 0.51f, y, M)}, "D", 0.51f},
      {"at the bar's end it belongs to the next bar", 0, "C", 0.9f, 2, {run("C", 0.9f, 0.91f, y, M)}, std::nullopt, 0},
      {"a symbol whose text is elsewhere stays", 0, "C", 0.3f, 2, {run("C", 0.35f, 0.36f, y, M)}, std::nullopt, 0},
  };
  for (const Row& r : rows) {
    nt::PageNotation reading =
        keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, r.first_bar_key, 0.3f}, {0, 0.5f, 0.9f, 0, 0.7f}});
    reading.chords.push_back({0, r.x, y, *score_reader::harmony::parse_chord(r.chord), std::nullopt});
    st::PagePrint print = print_of(reading);
    print.text_runs = r.runs;
    const st::TransposedPage page = st::transpose_page_with(reading, print, false, r.semitones, {});
    if (!r.shown) {
      EXPECT_TRUE(page.texts.empty()) << r.name;
      continue;
    }
    ASSERT_EQ(page.texts.size(), r.raised ? 2u : 1u) << r.name;
    // On the printed run's baseline, 0.2 of its size above the bottom of its box.
    EXPECT_EQ(page.texts[0], (st::PlacedText{*r.shown, r.x, y - 0.2f * M, M})) << r.name;
    if (r.raised) {
      EXPECT_EQ(page.texts[1].text, r.raised->text) << r.name;
      EXPECT_NEAR(page.texts[1].x, r.raised->x, 1e-6f) << r.name;
      EXPECT_NEAR(page.texts[1].y, r.raised->y, 1e-6f) << r.name;
      EXPECT_NEAR(page.texts[1].size, r.raised->size, 1e-6f) << r.name;
    }
    const st::Rect want{r.x - 0.05f * M, 0, r.right + 0.15f * M, y + 0.3f * M};
    const auto found = std::find_if(page.whiteouts.begin(), page.whiteouts.end(), [&](const st::Rect& w) {
      return std::fabs(w.left - want.left) < 1e-6f && std::fabs(w.right - want.right) < 1e-6f &&
             std::fabs(w.bottom - want.bottom) < 1e-6f && w.top <= y - 1.05f * M + 1e-6f;
    });
    EXPECT_NE(found, page.whiteouts.end()) << r.name;
  }
  EXPECT_EQ(st::shown_chord_name("Bb7#9/Eb"), "B\u266D7\u266F9/E\u266D");
}

TEST(TransposedChords, ASymbolOverABarLeftAsPrintedKeepsItsText) {
  nt::PageNotation reading = keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, std::nullopt, 0.3f}});
  reading.chords.push_back({0, 0.2f, 0.15f, *score_reader::harmony::parse_chord("C"), std::nullopt});
  st::PagePrint print = print_of(reading);
  print.text_runs = {run("C", 0.2f, 0.21f, 0.15f, 0.02f)};
  EXPECT_TRUE(st::transpose_page_with(reading, print, false, 2, {}).texts.empty());
}

// ---- Marks of the printed key ------------------------------------------------------------------

TEST(OldKeyMarks, BarreAndTuningTexts) {
  struct Row {
    const char* text;
    bool barre, tuning;
  } rows[] = {
      {"CVII", true, false},   {"C. VII", true, false},  {"Barr\u00E9 VII", true, false}, {"Barre IX", true, false},
      {"\u00BD C II", true, false}, {"1/2 C 5", true, false}, {"B +07", true, false},  {"VII", true, false},
      {"C", false, false},     {"C XX", false, false},   {"C 25", false, false},        {"vii", false, false},
      {"C +", false, false},   {"XII 3", false, false},  {"= D", false, true},         {"=F#", false, true},
      {"= E\u266D ", false, true}, {"= H", false, false}, {"D", false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(st::barre_text(r.text), r.barre) << r.text;
    EXPECT_EQ(st::tuning_text(r.text), r.tuning) << r.text;
  }
}

TEST(OldKeyMarks, EveryPositionFromOneToNineteenAgainstPythonRoman) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  auto r = test_support::run_tool(
      {"/usr/bin/python3", "-c", "import roman\nfor n in range(1, 26): print(n, roman.toRoman(n))"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  int n = 0, seen = 0;
  std::string numeral;
  while (lines >> n >> numeral) {
    ++seen;
    EXPECT_EQ(st::barre_text("C " + numeral), n <= 19) << numeral;
    EXPECT_EQ(st::barre_text(numeral), n <= 19) << numeral;
    EXPECT_EQ(st::barre_text("C" + std::to_string(n)), n <= 19) << n;
  }
  EXPECT_EQ(seen, 25);
}

nt::DetectedFingering fingering(nt::FingeringCategory category, st::Rect box, std::string text) {
  nt::DetectedFingering f;
  f.category = category;
  f.rect = {box.left, box.top, box.right, box.bottom};
  f.text = std::move(text);
  return f;
}

TEST(OldKeyMarks, FingeringsGoButNotOverTintsAndATripletDigitIsDrawnAgain) {
  // Two staves, one system each; the second bar of the first staff is left as printed.
  nt::PageNotation reading = keyed_page({{0.2f, 0}, {0.5f, 1}}, {{0, 0.1f, 0.5f, 0, 0.3f}, {0, 0.5f, 0.9f, std::nullopt, 0.7f},
                                                                 {1, 0.1f, 0.9f, 0, 0.5f, 24, 53}});
  using C = nt::FingeringCategory;
  const st::Rect finger3{0.295f, 0.17f, 0.305f, 0.18f}, over_tint{0.695f, 0.17f, 0.705f, 0.18f}, right_hand{0.2f, 0.26f, 0.21f, 0.27f},
      string6{0.1f, 0.42f, 0.11f, 0.43f};
  reading.fingerings.fingerings = {fingering(C::LeftHand, finger3, "3"), fingering(C::LeftHand, over_tint, "1"),
                                   fingering(C::RightHand, right_hand, "p"), fingering(C::StringNumber, string6, "6")};
  st::PagePrint print = print_of(reading);
  const st::Rect triplet{0.3f, 0.2f + 1.5f * kS, 0.306f, 0.2f + 2.2f * kS};  // under the moved head's white-out
  print.digits = {{3, 0, finger3}, {3, 1, triplet}};
  print.rings = {{0.099f, 0.419f, 0.111f, 0.431f}, {0.699f, 0.169f, 0.711f, 0.181f}};
  print.text_runs = {run("= D", 0.115f, 0.14f, 0.43f, 0.01f), run("= G", 0.6f, 0.62f, 0.6f, 0.01f),
                     run("C VII", 0.12f, 0.15f, 0.18f, 0.01f)};
  print.lines = {{0.16f, 0.175f, 0.95f, 0.175f}, {0.95f, 0.175f, 0.95f, 0.185f},  // the barre line to the end, its hook
                 {0.06f, 0.5f - 3 * kS, 0.4f, 0.5f - 3 * kS}};                   // and its run on the next system
  const st::TransposedPage page = st::transpose_page_with(reading, print, false, 2, {});
  auto whited = [&](const st::Rect& box) {
    return std::any_of(page.whiteouts.begin(), page.whiteouts.end(), [&](const st::Rect& w) {
      return w.left <= box.left + 1e-6f && w.right >= box.right - 1e-6f && w.top <= box.top + 1e-6f &&
             w.bottom >= box.bottom - 1e-6f;
    });
  };
  EXPECT_TRUE(whited(finger3));
  EXPECT_FALSE(whited(over_tint));
  EXPECT_TRUE(whited(right_hand));
  EXPECT_TRUE(whited(string6));                                 // with its tuning
  EXPECT_TRUE(whited({0.115f, 0.42f, 0.14f, 0.43f}));          // "= D" beside the string number
  EXPECT_FALSE(whited({0.6f, 0.59f, 0.62f, 0.6f}));            // "= G" beside none
  EXPECT_TRUE(whited({0.12f, 0.17f, 0.15f, 0.18f}));           // the barre mark
  EXPECT_TRUE(whited({0.16f, 0.175f, 0.95f, 0.175f}));         // its line
  EXPECT_TRUE(whited({0.95f, 0.175f, 0.95f, 0.185f}));         // its hook
  EXPECT_TRUE(whited({0.06f, 0.5f - 3 * kS, 0.4f, 0.5f - 3 * kS}));  // its run on the next line
  EXPECT_TRUE(whited({0.099f, 0.419f, 0.111f, 0.431f}));       // a ring
  EXPECT_FALSE(whited({0.699f, 0.169f, 0.711f, 0.181f}));      // a ring over the tint
  // The triplet's 3, caught by the moved head's white-out, comes back as the fingering glyph for 3.
  const auto three = std::find_if(page.glyphs.begin(), page.glyphs.end(), [](const auto& g) { return g.code == 0xED13; });
  ASSERT_NE(three, page.glyphs.end());
  const auto b = *score_reader::patch_engine::glyph::glyph_bounds(0xED13);
  EXPECT_NEAR((b.max.second - b.min.second) * three->size, triplet.bottom - triplet.top, 1e-6);
  EXPECT_NEAR(three->x + b.min.first * three->size, triplet.left, 1e-6);
  EXPECT_EQ(std::count_if(page.glyphs.begin(), page.glyphs.end(), [](const auto& g) { return g.code == 0xED13; }), 1);
}

TEST(OldKeyMarks, APageWithoutFingeringsKeepsItsRingsAndTexts) {
  const nt::PageNotation reading = keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, 0, 0.3f}});
  st::PagePrint print = print_of(reading);
  print.rings = {{0.099f, 0.119f, 0.111f, 0.131f}};
  print.text_runs = {run("C VII", 0.12f, 0.15f, 0.18f, 0.01f)};
  const st::TransposedPage page = st::transpose_page_with(reading, print, false, 2, {});
  for (const auto& w : page.whiteouts) {
    EXPECT_FALSE(w.left <= 0.099f && w.right >= 0.111f && w.top <= 0.119f) << w.left;
    EXPECT_FALSE(w.left <= 0.12f && w.right >= 0.15f && w.top <= 0.17f) << w.left;
  }
}

// ---- The fixed score ----------------------------------------------------------------------------

shared::score_patch::ScorePatch patch(std::string id, uint16_t page, shared::score_patch::PatchOperation op,
                                      shared::score_patch::GlyphType glyph, float space = kS) {
  shared::score_patch::ScorePatch p;
  p.patch_id = std::move(id);
  p.page_index = page;
  p.operation = op;
  p.glyph_type = glyph;
  p.staff_space = space;
  p.staff_top = 0.2f;
  p.head_center = std::array<float, 2>{0.8f, 0.1f};  // over no note of the page
  p.glyph_origin = {0.795f, 0.1f};
  p.mask = shared::score_patch::RectF32{0.79f, 0.095f, 0.02f, 0.01f};
  p.redraw = {{0.81f, 0.1f, 0.81f, 0.1f - 3 * kS}, {0.8f, 0.1f, 0.82f, 0.1f}};
  return p;
}

TEST(FixedScore, PatchesSortedIntoThePagesTheyDrawOn) {
  namespace sp = shared::score_patch;
  const std::vector<nt::PageNotation> pages = {keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, 0, 0.3f}})};
  {
    const st::FixedScore fixed = fixed_of(pages, {}, {});
    EXPECT_EQ(*fixed.pages, pages);
    ASSERT_EQ(fixed.fixes.size(), 1u);
    EXPECT_EQ(fixed.fixes[0], st::PageFixes{});
  }
  const std::vector<sp::ScorePatch> patches = {
      patch("past", 3, sp::InsertFingering{}, sp::FingeringDigit{2}),
      patch("erase", 0, sp::WhiteoutErase{}, sp::NoteHeadBlack{}),
      patch("erase-sign", 0, sp::WhiteoutErase{}, sp::Sharp{}),
      patch("head", 0, sp::ReplaceNotehead{}, sp::NoteHeadHalf{}),
      patch("note", 0, sp::InsertNote{}, sp::NoteHeadBlack{}),
      patch("flat note", 0, sp::InsertNote{}, sp::NoteHeadBlack{}, 0),
      patch("finger", 0, sp::InsertFingering{}, sp::FingeringDigit{3}),
      patch("length", 0, sp::SetLength{}, sp::NoteHeadBlack{}),
  };
  const st::FixedScore fixed = fixed_of(pages, patches, {});
  ASSERT_EQ(fixed.fixes.size(), 1u);
  const st::PageFixes& f = fixed.fixes[0];
  EXPECT_EQ(f.erased_heads, (std::vector<std::pair<float, float>>{{0.8f, 0.1f}}));
  EXPECT_EQ(f.new_heads, (std::vector<st::NewHead>{{{0.8f, 0.1f}, 0xE0A3}}));
  // The note drawn with its stem; the one with no staff space is not placed.
  ASSERT_EQ(f.added_notes.size(), 1u);
  EXPECT_EQ(f.added_notes[0].glyph, 0xE0A4u);
  EXPECT_EQ(f.added_notes[0].stems, (std::vector<std::array<float, 4>>{{0.81f, 0.1f, 0.81f, 0.1f - 3 * kS}}));
  // Both erasures and the fingering draw on the page; nothing is drawn on a page past the last.
  ASSERT_EQ(f.patches.size(), 3u);
  EXPECT_EQ(f.patches[2].glyph, 0xED13u);
  ASSERT_TRUE(f.patches[0].whiteout);
  EXPECT_NEAR(f.patches[0].whiteout->right, 0.81f, 1e-6);
  EXPECT_NEAR(f.patches[0].whiteout->bottom, 0.105f, 1e-6);
}

// ---- Transposed readings ------------------------------------------------------------------------

TEST(TransposedReadings, MusicMovesInTheKeyInForce) {
  // Page 1: a bar in G, then one in D; page 2: a bar without a key, and a chord bound to no note.
  std::vector<nt::PageNotation> pages = {
      keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, 1, 0.3f}, {0, 0.5f, 0.9f, 2, 0.7f}}),
      keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, std::nullopt, 0.3f, 36, 126}}),
  };
  auto& drums = std::get<nt::Ok>(pages[0].measures[1].music).music;
  pages[0].chords = {{0, 0.2f, 0.1f, *score_reader::harmony::parse_chord("G7"), nt::NoteRef{0, 0}},
                     {0, 0.6f, 0.1f, *score_reader::harmony::parse_chord("F#m"), std::nullopt}};
  pages[1].chords = {{0, 0.2f, 0.1f, *score_reader::harmony::parse_chord("D"), std::nullopt}};
  pages[1].measures[0].by_eye = {{125, {0.4f, 0.2f}, Frac{0, 1}, Frac{1, 4}}};
  drums.written.drums.emplace();
  {
    const auto out = st::transposed_reading_pages(pages, false, 3, {});
    // G up a minor third: B flat; D5 becomes F5, a step two up.
    const auto& first = std::get<nt::Ok>(out[0].measures[0].music).music;
    EXPECT_EQ(first.notes[0].midi, 77);
    EXPECT_EQ(first.written.steps, std::vector<int32_t>{38});
    EXPECT_EQ(first.written.key, tr::KeySignature{-2}.alters());
    // A drum bar keeps its pitches and steps.
    EXPECT_EQ(std::get<nt::Ok>(out[0].measures[1].music).music, drums);
    // 126 up three is clamped to 127; so is the note read by eye.
    EXPECT_EQ(std::get<nt::Ok>(out[1].measures[0].music).music.notes[0].midi, 127);
    EXPECT_EQ(out[1].measures[0].by_eye[0].midi, 127);
    EXPECT_EQ(score_reader::harmony::name(out[0].chords[0].chord), "Bb7");
    // Without its note a chord takes the key in force after the page's last bar (D: to F).
    EXPECT_EQ(score_reader::harmony::name(out[0].chords[1].chord), "Am");
    EXPECT_EQ(score_reader::harmony::name(out[1].chords[0].chord), "F");
  }
  {
    // A page outside the choice is unchanged, but its keys still hold for the next page.
    const auto out = st::transposed_reading_pages(pages, false, 3, st::PageSelection{std::set<std::size_t>{1}});
    EXPECT_EQ(out[0], pages[0]);
    EXPECT_EQ(score_reader::harmony::name(out[1].chords[0].chord), "F");
  }
  EXPECT_EQ(st::transposed_reading_pages(pages, false, 0, {}), pages);
}

TEST(TransposedReadings, ABarLeftAsPrintedReadsAsUnread) {
  std::vector<nt::PageNotation> pages = {keyed_page({{0.2f, 0}}, {{0, 0.1f, 0.5f, 0, 0.3f}, {0, 0.5f, 0.9f, 0, 0.7f}})};
  pages[0].fingerings.fingerings = {fingering(nt::FingeringCategory::LeftHand, {0.3f, 0.1f, 0.31f, 0.11f}, "1")};
  st::FixedScore fixed{std::make_shared<const std::vector<nt::PageNotation>>(pages), {st::PageFixes{}}};
  st::TransposedPage drawn;
  drawn.moved_bars = {0};
  const float y = std::get<nt::Ok>(pages[0].measures[0].music).music.heads[0].second;
  drawn.moved_heads = {{0.3f + 5e-5f, y, 0.3f, y - kS}};
  const auto out = st::drawn_reading_pages(fixed, {drawn}, false, 2, {});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].fingerings.fingerings.empty());
  const auto& moved = std::get<nt::Ok>(out[0].measures[0].music).music;
  EXPECT_EQ(moved.heads[0], (nt::Point{0.3f, y - kS}));
  EXPECT_TRUE(nt::is_refusal(out[0].measures[1].music, nt::Unplayable::UnreadNote));
  ASSERT_TRUE(out[0].measures[1].partial);
  EXPECT_EQ(out[0].measures[1].partial->notes[0].midi, 76);  // the transposed music
}

}  // namespace
