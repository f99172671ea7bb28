/*
 * Picks a page's engraving profile from its font names and producer text, turns the profile into
 * limits for ties and slurs, and works back from those limits to an engraver. The profile is an
 * index into one constant table, whose row is copied out as the rules. The engraver is found by
 * comparing finished rules with the presets, so editing a number in the table can also change
 * which engraver is reported. Pages whose rules match no named preset get a second test on font
 * and producer.
 */
#include "score_reader/src/page_reading/profile.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::page_reading {

namespace {

// Infinity compares equal to itself, so rows without a cap still pass the exact comparison of
// rules.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The rows are filled by position, so two neighbouring floats swapped in the table still compile.
// Each field here must also be copied in rules_of.
struct Row {
  float gap_min, gap_max, centre_gap_max, height_max, start_inset, end_inset, start_inset_cap, height_ratio_max,
      end_inset_b, slur_gap_max;
  bool breve_ties, centre_band, end_first, inner_window, wide_fallback;
};

// In the order of Profile.
constexpr std::array<Row, kProfileCount> kRows{{
    {-0.25f, 1.0f, 0.92f, 1.8f, 0.5f, 0.55f, kInf, 0.12f, 0.55f, 2.5f, false, true, false, false, false},
    {-0.25f, 1.35f, 1.35f, 1.8f, 0.5f, 0.55f, kInf, 0.12f, 0.55f, 2.5f, false, true, false, false, false},
    {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, kInf, 0.12f, 0.42f, 1.5f, false, false, false, false, false},
    {0.1f, 1.3f, 0.92f, 1.8f, 0.58f, 0.42f, kInf, 0.12f, 0.42f, 1.5f, false, false, false, false, false},
    {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, kInf, 0.12f, 0.42f, 1.5f, true, false, false, false, false},
    {-0.25f, 0.95f, 0.92f, 1.2f, 0.45f, 0.6f, kInf, 0.12f, 0.6f, 1.5f, false, false, false, false, false},
    {0.1f, 0.85f, 0.92f, 1.2f, 0.45f, 0.42f, 0.7f, 0.16f, 0.55f, 1.5f, false, false, false, true, false},
    {0.1f, 0.85f, 0.92f, 1.8f, 0.45f, 0.55f, 0.7f, 0.16f, 0.55f, 1.5f, false, false, false, true, false},
    {0.1f, 1.3f, 0.92f, 1.6f, 0.58f, 0.6f, kInf, 0.16f, 0.6f, 1.5f, false, false, false, false, false},
    {0.1f, 1.3f, 0.92f, 1.6f, 0.58f, 0.42f, kInf, 0.16f, 0.42f, 1.5f, false, false, false, false, false},
    {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, kInf, 0.12f, 0.42f, 1.5f, false, false, false, false, true},
    {0.1f, 1.3f, 0.92f, 1.6f, 0.4f, 0.8f, kInf, 0.12f, 0.8f, 1.5f, false, false, false, false, false},
    {-0.25f, 1.3f, 0.92f, 1.5f, 0.58f, 0.42f, kInf, 0.12f, 0.42f, 1.5f, false, false, false, false, false},
    {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, kInf, 0.12f, 0.42f, 1.5f, false, false, false, false, true},
    {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, kInf, 0.12f, 0.42f, 1.5f, false, false, true, false, false},
    {0.1f, 1.3f, 0.92f, 1.6f, 0.58f, 0.42f, kInf, 0.12f, 0.42f, 1.5f, false, false, false, false, false},
}};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
  // undefined.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool has(std::string_view s, std::string_view w) { return s.find(w) != std::string_view::npos; }
bool starts(std::string_view s, std::string_view w) { return s.substr(0, w.size()) == w; }

}  // namespace

// The profile indexes the table unchecked, so it must be one of the enumerators. TextFonts and
// Abcm2psUnlabelled have identical rows and cannot be told apart afterwards.
ArcRules rules_of(Profile p) {
  const Row& r = kRows[std::size_t(p)];
  ArcRules a;
  a.gap_min = r.gap_min;
  a.gap_max = r.gap_max;
  // The same for every profile, hence no column: the centre band runs from 0.87 to 0.92 for Plain
  // and to 1.35 for MuseScoreJazz.
  a.centre_gap_min = 0.87f;
  a.centre_gap_max = r.centre_gap_max;
  a.height_max = r.height_max;
  a.start_inset = r.start_inset;
  a.end_inset = r.end_inset;
  a.start_inset_cap = r.start_inset_cap;
  a.height_ratio_max = r.height_ratio_max;
  a.end_inset_b = r.end_inset_b;
  a.slur_gap_max = r.slur_gap_max;
  a.breve_ties = r.breve_ties;
  a.centre_band = r.centre_band;
  a.end_first = r.end_first;
  a.inner_window = r.inner_window;
  a.wide_fallback = r.wide_fallback;
  return a;
}

// Later tests override earlier ones, so their order matters: first the font, then the producer,
// then the outline-only cases. Font names are compared in lower case, producer words with their
// case kept. A page that matches nothing stays Plain.
Profile profile_for(const PageFonts& page) {
  const bool head = page.head_font.has_value();
  const std::optional<std::string>& font = head ? page.head_font : page.outline_font;
  Profile p = Profile::Plain;
  std::string f = font ? lower(*font) : std::string();
  if (font) {
    if (has(f, "leland") || f == "mscore")
      p = Profile::MuseScore;
    else if (has(f, "abc2svg"))
      p = Profile::Abc2svg;
    else if (has(f, "capella"))
      p = Profile::Capella;
    else if (has(f, "bravura") && !has(f, "text"))
      p = Profile::Bravura;
    else if (has(f, "opus") || has(f, "helsinki"))
      p = Profile::Opus;
    else if (has(f, "betvnfin"))
      p = Profile::Betvnfin;
    else if (has(f, "maestro") || starts(f, "engraverfontset"))
      p = Profile::Maestro;
    else if ((f.size() >= 4 && starts(f, "nwcv")) || f == "type3 mup" || symbols::is_harp(*font))
      p = Profile::TextFonts;
  }
  const std::string& pr = page.producer;
  if (has(pr, "MuseScore")) {
    bool jazz = has(f, "musejazz") || has(f, "finalebroadway") || has(f, "finale broadway") ||
                (has(f, "petaluma") && !has(f, "text"));
    // Replaces whatever the font chose: a Bravura head font under a MuseScore producer gives
    // MuseScore, and the cairo test for Bravura below then no longer applies.
    p = jazz ? Profile::MuseScoreJazz : Profile::MuseScore;
  }
  if (has(pr, "cairo") && p == Profile::Bravura) p = Profile::BravuraCairo;
  if (has(pr, "cairo") && page.outline_font && !head) p = Profile::CairoOutlines;
  if (starts(pr, "abcm2ps") && !head)
    p = starts(pr, "abcm2ps (unlabelled)") ? Profile::Abcm2psUnlabelled : Profile::Abcm2ps;
  // Runs last, so outlines of this font win even over a head font or an abcm2ps producer. Opus
  // outlines from cairo are already CairoOutlines here and do not become OpusOutlines.
  if (page.outline_font && *page.outline_font == "tuxguitar")
    p = Profile::Tuxguitar;
  else if (!head && p == Profile::Opus)
    p = Profile::OpusOutlines;
  return p;
}

notation::SlurEngraver engraver_of(const ArcRules& r) {
  using E = notation::SlurEngraver;
  // Rebuilds the MuseScoreJazz row from the MuseScore one, from which it differs in these two
  // limits only. If that row changes, this must change with it, or jazz pages fall through to
  // Other.
  ArcRules jazz = rules_of(Profile::MuseScore);
  jazz.gap_max = 1.35f;
  jazz.centre_gap_max = 1.35f;
  if (r == rules_of(Profile::MuseScore) || r == jazz) return E::MuseScore;
  if (r == rules_of(Profile::Maestro)) return E::Finale;
  if (r == rules_of(Profile::Bravura)) return E::Dorico;
  if (r == rules_of(Profile::Capella)) return E::Capella;
  if (r == rules_of(Profile::Opus) || r == rules_of(Profile::OpusOutlines)) return E::Sibelius;
  // BravuraCairo ends here too: its height limit is 1.6 where Bravura has 1.2, so such a page is
  // not reported as Dorico.
  return E::Other;
}

notation::SlurEngraver engraver_for_page(const ArcRules& rules, std::string_view producer,
                                         const std::optional<std::string>& music_font) {
  auto e = engraver_of(rules);
  // A recognised profile outranks the font and producer: a MuseScore producer with an Emmentaler
  // font stays MuseScore.
  if (e != notation::SlurEngraver::Other) return e;
  if (music_font) {
    std::string f = lower(*music_font);
    if (has(f, "emmentaler") || starts(f, "feta")) return notation::SlurEngraver::LilyPond;
  }
  if (has(producer, "LilyPond")) return notation::SlurEngraver::LilyPond;
  return notation::SlurEngraver::Other;
}

bool articulation_written(notation::SlurEngraver e, std::string_view name) {
  using E = notation::SlurEngraver;
  static constexpr std::array<std::string_view, 6> kNames{"staccato", "staccatissimo", "accent",
                                                          "tenuto",   "marcato",       "fermata"};
  // One row per engraver, in the order of SlurEngraver, one column per name.
  static constexpr std::array<std::array<bool, 6>, 7> kWritten{{
      {true, true, true, true, true, true},
      {true, false, true, true, false, true},
      {true, true, true, true, true, true},
      {false, false, false, false, false, false},
      {false, false, false, true, true, false},
      {true, true, false, true, true, false},
      {false, false, false, false, false, false},
  }};
  auto it = std::find(kNames.begin(), kNames.end(), name);
  // An unknown name, or an engraver beyond the last row, counts as not written; this must precede
  // the lookup, which has no bounds check.
  if (it == kNames.end() || std::size_t(e) >= kWritten.size()) return false;
  return kWritten[std::size_t(e)][std::size_t(it - kNames.begin())];
  // Stops the build if Other moves from the last row, index 6, as when an engraver is added before
  // it. Swapping two earlier engravers goes unnoticed.
  static_assert(std::size_t(E::Other) == 6);
}

}  // namespace score_reader::page_reading
