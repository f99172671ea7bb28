/*
 * Turns facts about a whole page into settings for reading its single staves, and corrects the
 * readings afterwards. The font of the first note head and the producer set the switches in the
 * staff inputs and the way the page's vertical lines are joined; the joined lines can then give
 * staves new bar lines. The functions further down take a staff's reading already made and read it
 * again with another meter, refuse its short bars, or play its repeat signs. No state is kept here
 * between calls: what one line hands to the next comes in through Carry and the flags, and results
 * leave through the reference arguments.
 */
#include "score_reader/src/page_reading/system_staves.hpp"

#include <algorithm>
#include <cctype>
#include <span>

#include "base/src/ascii.hpp"
#include "score_reader/src/page_reading/bars.hpp"
#include "score_reader/src/page_reading/named.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::page_reading {

using notation::Measure;
using notation::MeasureMusic;
using staff_reading::StaffInput;
using staff_reading::StaffRead;

namespace {

using Names = std::vector<std::optional<std::string>>;

// An empty list passes, since all_of holds for no elements; a name that is present but blank does
// not.
bool fully_named(const Names& names) {
  return std::all_of(names.begin(), names.end(), [](const auto& n) { return n.has_value() && !n->empty(); });
}

// At least two bars do not fill, and every other bar reads whole without notes.
bool overfull_or_silent(const std::vector<Measure>& measures) {
  // Two bars that do not fill beside one bar of rests give true; a single bar that does not fill
  // gives false, as does one bar with notes anywhere in the line.
  std::size_t unfilled = 0;
  for (const Measure& m : measures) {
    if (notation::is_refusal(m.music, notation::Unplayable::DoesNotFill)) {
      ++unfilled;
      continue;
    }
    const MeasureMusic* r = notation::reading_of(m.music);
    if (!r || !r->notes.empty()) return false;
  }
  return unfilled >= 2;
}

// The one length of the bars that hold notes or are refused, when at least two of them read and
// all read that length.
std::optional<Frac> one_length(const std::vector<Measure>& measures) {
  std::optional<Frac> length;
  std::size_t count = 0;
  for (const Measure& m : measures) {
    const MeasureMusic* r = notation::reading_of(m.music);
    // Silent bars are passed over without being counted. Lengths 3/4, silent, 3/4 give 3/4; 3/4
    // and 4/4 give nothing, and neither does a lone 3/4, because the count stays at 1.
    if (r && r->notes.empty()) continue;
    if (!r || (length && *length != r->length)) return std::nullopt;
    length = r->length;
    ++count;
  }
  return count >= 2 ? length : std::nullopt;
}

}  // namespace

// The result is empty when the page has no primitives or no usable head mark; an empty name fails
// the prefix tests of opus_font, so such a page gets no Opus habits.
std::string music_font(const page::PageScene& scene) {
  std::string head_font;
  if (!scene.prims) return head_font;
  const auto& glyphs = scene.prims->glyphs;
  for (const auto& m : scene.marks)
    if (m.symbol.is(symbols::SymbolKind::Head) && m.glyph < glyphs.size()) {
      head_font = glyphs[m.glyph].font;
      break;
    }
  // The character goes through unsigned char because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(head_font.begin(), head_font.end(), head_font.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return head_font;
}

namespace {

// Expects a name already lower-cased, as music_font gives it: "Opus" with a capital would not
// match.
bool opus_font(const std::string& font) { return font.starts_with("opus") || font.starts_with("helsinki"); }

// Reads scene.prims without a test, so opus may be true only when the primitives exist; with opus
// false the short circuit keeps the pointer untouched.
bool solo_layout(const page::PageScene& scene, bool opus) {
  return opus && layout::qt_sibelius_solo(scene.prims->producer, scene.staves,
                                          layout::join_plumb_lines(scene.plumb_rules(), false, true));
}

}  // namespace

bool mark_engraver_flags(const page::PageScene& scene, std::vector<StaffInput>& inputs) {
  if (!scene.prims) return false;
  const auto& glyphs = scene.prims->glyphs;
  const std::string head_font = music_font(scene);
  bool capella = false;
  const std::string* asked = nullptr;  // glyphs come in runs of one font: each run is asked once
  for (const primitives::MusicGlyph& g : glyphs) {
    if (asked && *asked == g.font) continue;
    asked = &g.font;
    // The assignment inside the condition is meant: the loop stops at the first capella glyph with
    // the flag set, and otherwise leaves it false.
    if ((capella = symbols::family(g.font) == symbols::FontFamily::Capella)) break;
  }
  const bool finale = symbols::is_finale(head_font);
  const bool opus = opus_font(head_font);
  const bool dorico = scene.prims->producer.find("Dorico") != std::string::npos;
  const bool solo = solo_layout(scene, opus);
  // MuseScore prints a drum's notes at the staff places its drum map gives them: they are read there.
  const bool drum = engraver_of_scene(scene) == notation::SlurEngraver::MuseScore;
  for (auto& in : inputs) {
    in.sw.drum = drum;
    in.sw.capella = capella;
    in.sw.finale = finale;
    in.sw.opus = opus;
    in.sw.dorico = dorico;
    // A staff that arrives already marked solo stays so, while the other switches are overwritten
    // with the page's values.
    in.sw.solo_staff = in.sw.solo_staff || solo;
  }
  return finale || opus || capella;
}

std::vector<layout::Plumb> bar_plumbs(const page::PageScene& scene, bars::Flavour& flavour) {
  // Set before the early return so that the caller has a value in any case: 2 by default, 1 for an
  // Opus or Helsinki page, 0 when that page is also a solo layout.
  flavour = 2;
  if (!scene.prims) return layout::join_plumb_lines(scene.plumb_rules(), false, false);
  const bool opus = opus_font(music_font(scene));
  const bool tef = std::any_of(scene.prims->glyphs.begin(), scene.prims->glyphs.end(), [](const auto& g) {
    return base::ascii_lower(std::string_view(g.font).substr(0, 3)) == "tef";
  });
  if (opus) flavour = solo_layout(scene, opus) ? 0 : 1;
  return layout::join_plumb_lines(scene.plumb_rules(), opus, tef);
}

// Staves, symbols and inputs are matched by index, so the three lists must follow the same staff
// order.
std::vector<bool> gap_bar_lines(const page::PageScene& scene, const std::vector<layout::Plumb>& plumbs,
                                const std::vector<std::vector<notation::G>>& symbols, std::vector<StaffInput>& inputs) {
  std::vector<bool> marked;
  std::vector<bars::StaffPt> staves;
  for (const auto& st : scene.staves) staves.push_back({st.top, st.bottom, st.left, st.right, st.space, st.lines});
  std::vector<bars::Plumb> lines;
  for (const auto& l : plumbs) lines.push_back({l.x, l.top, l.bottom});
  std::vector<std::vector<float>> bar_lines;
  // The search works on copies. Only marked staves get their list written back, so the others keep
  // the bar lines they came with.
  for (const auto& in : inputs) bar_lines.push_back(in.bar_lines);
  marked = bars::mensurstriche(staves, symbols, lines, bar_lines);
  for (std::size_t k = 0; k < inputs.size() && k < marked.size(); ++k)
    if (marked[k]) {
      bars::drop_empty_end(staves[k], k < symbols.size() ? symbols[k] : std::vector<notation::G>{}, bar_lines[k]);
      inputs[k].bar_lines = bar_lines[k];
      inputs[k].sw.mensurstrich = true;
    }
  return marked;
}

void reread_without_carried_meter(const StaffInput& in, const Names& system_names, const Carry& into,
                                  std::optional<Frac> upbeat_in, staff_reading::Tally& tally, StaffRead& read,
                                  std::optional<Frac>& upbeat) {
  if (fully_named(system_names) && !into.meters.empty() &&
      std::none_of(into.meters.begin(), into.meters.end(), [](const auto& e) { return e.first.has_value(); }) &&
      !read.last_meter && overfull_or_silent(read.measures)) {
    // A trial reading without a meter, on copies of the input, the upbeat and the tally, so that a
    // trial that finds no common length leaves the caller's values as they were.
    StaffInput free = in;
    free.meter_in.reset();
    std::optional<Frac> free_upbeat = upbeat_in;
    staff_reading::Tally free_tally = tally;
    const StaffRead loose = staff_reading::read_staff(free, free_upbeat, free_tally);
    if (const auto length = one_length(loose.measures)) {
      StaffInput fixed = in;
      fixed.meter_in = staff_reading::Meter{*length, false};
      // Starts again from upbeat_in, because the trial had its own copy to change; this reading
      // goes to the caller's tally and replaces both the staff's reading and its upbeat.
      std::optional<Frac> fixed_upbeat = upbeat_in;
      read = staff_reading::read_staff(fixed, fixed_upbeat, tally);
      upbeat = fixed_upbeat;
    }
  }
}

// A staff that just touches the edge is not cut: bottom equal to height gives false.
bool cut_by_page_edge(const layout::StaffPt& staff, float height) { return staff.top < 0 || staff.bottom > height; }

void refuse_short_bars(std::vector<Measure>& measures, bool open_before, bool open_after) {
  for (std::size_t i = 0; i < measures.size(); ++i) {
    // In a line of one bar that bar is both first and last, so either flag spares it.
    if ((i == 0 && open_before) || (i + 1 == measures.size() && open_after)) continue;
    Measure& m = measures[i];
    const MeasureMusic* r = notation::reading_of(m.music);
    // A bar of 3/8 where 3/4 is expected is refused; one of 5/4 against 4/4 is left alone here, as
    // is a bar without an expected length.
    if (r && m.expected && Frac::compare(r->length, *m.expected) < 0) bars::refuse_keeping_reading(m);
  }
}

void line_start_repeats(StaffRead& read, const StaffInput& in, const Carry& into, const Names& system_names,
                        std::size_t place, const layout::StaffPt& st,
                        const std::vector<std::array<std::pair<float, float>, 4>>& slashes, float scale) {
  // These point into read.measures, so the repeats change the reading in place; the vector must
  // not grow while they are in use.
  std::vector<Measure*> line;
  for (Measure& m : read.measures) line.push_back(&m);
  const auto* before = named(into.last_bars, system_names, place);
  const auto drawn =
      bars::drawn_bar_repeats(slashes, {st.top, st.bottom, st.left, st.right, st.space, st.lines}, in.glyphs);
  // Declared outside the block because the span passed to play_repeats may view it; with no drawn
  // signs the span views the input's glyphs and nothing is copied.
  std::vector<notation::G> signs;
  if (!drawn.empty()) {
    signs = in.glyphs;
    signs.insert(signs.end(), drawn.begin(), drawn.end());
  }
  bars::play_repeats(line,
                     drawn.empty() ? std::span<const notation::G>(in.glyphs) : std::span<const notation::G>(signs),
                     before ? *before : std::nullopt, scale);
}

}  // namespace score_reader::page_reading
