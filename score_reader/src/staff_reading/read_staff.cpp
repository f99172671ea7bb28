#include "score_reader/src/staff_reading/read_staff.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "score_reader/src/staff_reading/checks.hpp"
#include "score_reader/src/staff_reading/faults.hpp"
#include "score_reader/src/staff_reading/graces.hpp"
#include "score_reader/src/staff_reading/items.hpp"
#include "score_reader/src/staff_reading/marks.hpp"
#include "score_reader/src/staff_reading/salvage.hpp"
#include "score_reader/src/staff_reading/staff_content.hpp"
#include "score_reader/src/staff_reading/stems.hpp"
#include "score_reader/src/page_reading/signs.hpp"

namespace score_reader::staff_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::Music;

std::vector<ClefAt> clefs_of(std::span<const G> glyphs, std::optional<symbols::Clef> carried, std::vector<bool>& used) {
  std::vector<ClefAt> out;
  if (carried) out.push_back(ClefAt{std::numeric_limits<float>::lowest(), carried});
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& g = glyphs[i];
    if (g.symbol.is(SymbolKind::Clef)) {
      out.push_back(ClefAt{g.x, g.symbol.clef_kind()});
      used[i] = true;
    } else if (g.symbol.is(SymbolKind::PercussionClef)) {
      out.push_back(ClefAt{g.x, symbols::Clef::Percussion});
      used[i] = true;
    } else if (g.symbol.is(SymbolKind::ClefOctave)) {
      used[i] = true;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const ClefAt& a, const ClefAt& b) { return float_less(a.x, b.x); });
  return out;
}

std::vector<TimeAt> times_of(std::span<const G> glyphs, const Frame& f, std::vector<bool>& used) {
  // The signs are found as the page reader finds them: digit pairs by their two rows, then the
  // common and cut time signs. The glyphs' sizes here are their ink heights, which do not
  // compare with the heads' (a digit without ink of its own stands at one staff space), so no
  // digit is set aside as small.
  const layout::StaffPt staff{f.top, f.bottom, f.left, f.right, f.sp, 5};
  std::vector<TimeAt> out;
  for (const auto& t : page_reading::time_signs(glyphs, staff, used, 0))
    out.push_back(TimeAt{t.x, Meter{t.meter.length, t.meter.cut, t.meter.unit, t.meter.beat_type}});
  return out;
}
namespace {

// How long the stem of a cue-sized head is: the staff's usual stem (3.5 spaces without one) made
// as much shorter as its small heads are smaller than its usual ones; 0 without small heads.
float cue_stem_length(std::span<const G> glyphs, std::span<const Stroke> stems, float sp) {
  std::vector<float> sizes, small, lengths;
  for (const G& g : glyphs)
    if (is_head_glyph(g)) sizes.push_back(g.height);
  if (sizes.empty()) return 0;
  std::sort(sizes.begin(), sizes.end());
  // The full-size heads' size, not the middle one of all: on a line of few notes and a long cue,
  // the small heads are the most.
  const float usual = full_size(sizes);
  for (float h : sizes)
    if (h < 0.8f * usual) small.push_back(h);
  if (small.empty() || !(usual > 0)) return 0;
  for (const Stroke& s : stems) lengths.push_back(s.bottom - s.top);
  std::sort(lengths.begin(), lengths.end());
  const float stem = lengths.empty() ? 3.5f * sp : lengths[lengths.size() / 2];
  return stem * small[small.size() / 2] / usual;
}

}  // namespace

StaffContent gather_staff(const StaffInput& in, StaffRead& out) {
  const Frame& f = in.frame;
  const float sp = f.sp;
  const Switches& sw = in.sw;

  // Percussion.
  std::vector<G> glyphs = in.glyphs;
  bool has_perc = false, has_clef = false, has_x = false;
  for (const G& g : glyphs) {
    has_perc |= g.symbol.is(SymbolKind::PercussionClef);
    has_clef |= g.symbol.is(SymbolKind::Clef);
    has_x |= g.symbol.is(SymbolKind::XHead);
  }
  bool unpitched = false, drums_read = false;
  std::vector<std::tuple<float, float, symbols::Notehead>> drum_heads;
  if (has_perc && sw.drum) {
    glyphs = as_round_heads(glyphs, drum_heads);
    drums_read = true;
  } else if (has_perc || (!has_clef && has_x)) {
    unpitched = true;
  }

  // A glyph that draws head, stem and flags in one becomes the three.
  std::vector<Stroke> strokes = in.strokes;
  std::size_t original = glyphs.size();
  for (std::size_t i = 0; i < original; ++i) {
    G g = glyphs[i];
    if (!g.symbol.is(SymbolKind::Note)) continue;
    bool up = g.symbol.note_up();
    uint8_t flags = g.symbol.note_flags();
    glyphs[i].symbol = symbols::Symbol::head(g.symbol.head_kind());
    float x = up ? right_edge(g) - 0.05f * sp : g.x + 0.05f * sp;
    strokes.push_back(up ? Stroke{x, g.y - 3.5f * sp, g.y} : Stroke{x, g.y, g.y + 3.5f * sp});
    if (flags > 0) {
      G fl;
      fl.x = x;
      fl.width = 0;
      fl.y = up ? g.y - 3.0f * sp : g.y + 3.0f * sp;
      fl.height = sp;
      fl.symbol = symbols::Symbol::flag(up, flags);
      glyphs.push_back(fl);
    }
  }

  // Stems.
  auto stems = stem_lines(strokes, f, in.beams, in.bar_lines, sw.opus);
  if (const float cue = cue_stem_length(glyphs, stems, sp); cue > 0) {
    const auto small = cue_stems(strokes, f, in.bar_lines, glyphs, cue, stems, in.beams);
    stems.insert(stems.end(), small.begin(), small.end());
  }
  stems = join_split_stems(std::move(stems), glyphs, in.beams, sp);
  glyphs = with_shared_twins(std::move(glyphs), stems, sp);
  auto stem_of = assign_stems(glyphs, stems, in.beams, sp);

  // Clefs and meters.
  std::vector<bool> used(glyphs.size(), false);
  auto clefs = clefs_of(glyphs, in.carried.clef, used);
  auto times = times_of(glyphs, f, used);
  if (!times.empty()) out.last_meter = times.back().meter;

  // Tuplet numbers are the tuplets' own glyphs.
  for (const TupletSpan& t : in.tuplets)
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const G& g = glyphs[i];
      if ((g.symbol.is(SymbolKind::TupletDigit) || g.symbol.is(SymbolKind::TupletColon)) &&
          std::fabs(centre_x(g) - t.x) <= 1.5f * sp)
        used[i] = true;
    }

  // Chords and rests.
  ItemInput ii{glyphs, stems, stem_of, in.beams, in.tuplets, in.bar_lines, strokes, f, sw.opus};
  ItemList il = build_items(ii);
  for (std::size_t i : il.used) used[i] = true;
  std::vector<std::size_t> alt_items;
  for (const AltPair& p : il.alternatives) alt_items.push_back(p.item);
  std::vector<Item> items = il.items;
  std::vector<std::pair<std::size_t, std::size_t>> chord_beams = il.chord_beams;
  std::vector<AltPair> alternatives = il.alternatives;
  InColumn small{f.top - 3 * sp, f.bottom + 3 * sp, {}, {}};
  auto graces = take(items, glyphs, il.reference_size, chord_beams, alt_items, &small);
  const std::vector<std::size_t>& small_items = small.items;
  for (std::size_t n = 0; n < alternatives.size() && n < alt_items.size(); ++n) alternatives[n].item = alt_items[n];
  if (alt_items.size() < alternatives.size()) alternatives.resize(alt_items.size());

  // Accidentals: those an ornament owns first, then heads, keys and signs. An ornament owns an
  // accidental for sure once a note of its bar stands before it; one it would own ahead of
  // every note of its bar may be a sign of a key, and the key reading decides.
  std::vector<std::size_t> all_acc, free_acc;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].symbol.is(SymbolKind::Accidental)) {
      all_acc.push_back(i);
      if (!accidental_head(glyphs, i, sp)) free_acc.push_back(i);
    }
  auto orn_signs = ornament_signs(glyphs, free_acc, sp);
  const auto not_yet_music = accidentals_after_music(all_acc, orn_signs, glyphs, in.bar_lines, f);
  std::vector<std::size_t> orn_taken, key_or_ornament;
  for (const auto& [a, s] : orn_signs)
    (std::binary_search(not_yet_music.begin(), not_yet_music.end(), a) ? key_or_ornament : orn_taken).push_back(a);
  std::vector<float> item_xs;
  for (const Item& it : items) item_xs.push_back(it.x);
  auto acc = read_accidentals(glyphs, f, clefs, in.bar_lines, item_xs, orn_taken, key_or_ornament, sw.capella);
  for (std::size_t a : key_or_ornament)
    if (std::find(acc.used.begin(), acc.used.end(), a) != acc.used.end()) orn_signs.erase(a);
  for (const auto& [a, s] : orn_signs) used[a] = true;
  if (in.carried.key && !acc.keys.empty()) {
    bool signature_printed = acc.keys[0].alter != Key{};
    if (!signature_printed) acc.keys[0].alter = *in.carried.key;
  }
  for (std::size_t i : acc.used) used[i] = true;

  std::vector<Fault> faults = acc.faults;
  faults.insert(faults.end(), il.faults.begin(), il.faults.end());

  auto rests = bar_rests(glyphs, items, in.beams, strokes, in.bar_lines, f);
  for (std::size_t i : rests.used) used[i] = true;
  faults.insert(faults.end(), rests.faults.begin(), rests.faults.end());

  std::vector<std::size_t> orn_used;
  auto ornaments = attach_ornaments(glyphs, items, sp, orn_used);
  for (std::size_t i : orn_used) used[i] = true;
  for (const Item& g : graces)
    for (std::size_t h : g.heads()) used[h] = true;
  for (const Item& it : items)
    for (std::size_t h : it.heads()) used[h] = true;
  // A head between parentheses (an editorial or ghost note) accounts for them.
  for (const auto* list : {&items, &graces})
    for (const Item& it : *list)
      for (std::size_t h : it.heads())
        if (auto parens = parenthesised(glyphs, h, sp)) used[parens->first] = used[parens->second] = true;

  // Fault pass.
  auto pass =
      fault_pass(glyphs, used, items, in.bar_lines, f, FaultSwitches{sw.opus, sw.staff_check, sw.line_below}, graces);
  faults.insert(faults.end(), pass.begin(), pass.end());
  auto heads_left = head_faults(glyphs, used);
  faults.insert(faults.end(), heads_left.begin(), heads_left.end());
  for (std::size_t n = 0; n < items.size(); ++n) {
    const Item& it = items[n];
    // A small chord in a full-size chord's column is read with the bar, or as a grace note.
    if (std::find(small_items.begin(), small_items.end(), n) != small_items.end()) continue;
    bool small = false;
    for (std::size_t h : it.heads()) small |= glyphs[h].height < 0.8f * il.reference_size;
    if (small) faults.push_back(Fault{it.x, Unplayable::GraceOrCue, std::pair{it.x, glyphs[it.heads()[0]].y}});
  }
  for (const OttavaLine& o : in.ottavas) {
    if (o.shift) continue;
    // An ottava figure without a line beside a harmonic's diamond head is the harmonic's octave
    // mark, not an ottava line.
    bool harmonic_mark = !(o.x1 > o.x0) && std::any_of(glyphs.begin(), glyphs.end(), [&](const G& g) {
      if (!g.symbol.is(SymbolKind::Head)) return false;
      auto h = g.symbol.head_kind();
      float c = centre_x(g);
      return (h == symbols::Head::HollowDiamond || h == symbols::Head::BlackDiamond) && c > o.x0 - sp &&
             c < o.x0 + 4 * sp;
    });
    if (harmonic_mark) continue;
    faults.push_back(Fault{std::max(o.x0, f.left), Unplayable::Ottava, std::nullopt});
    for (float b : in.bar_lines)
      if (b > o.x0 && b < o.x1) faults.push_back(Fault{b + 0.01f, Unplayable::Ottava, std::nullopt});
  }

  StaffContent content;
  content.glyphs = std::move(glyphs);
  content.strokes = std::move(strokes);
  content.unpitched = unpitched;
  content.drums_read = drums_read;
  content.drum_heads = std::move(drum_heads);
  content.used = std::move(used);
  content.clefs = std::move(clefs);
  content.times = std::move(times);
  content.il = std::move(il);
  content.items = std::move(items);
  content.graces = std::move(graces);
  content.small_items = std::move(small.items);
  content.small_beside_notes = std::move(small.beside_notes);
  content.chord_beams = std::move(chord_beams);
  content.alternatives = std::move(alternatives);
  content.orn_signs = std::move(orn_signs);
  content.acc = std::move(acc);
  content.faults = std::move(faults);
  content.rests = std::move(rests);
  content.ornaments = std::move(ornaments);
  return content;
}

StaffRead read_staff(const StaffInput& in, std::optional<Frac>& upbeat, Tally& tally) {
  StaffRead out;
  StaffContent content = gather_staff(in, out);
  read_bars(in, content, upbeat, tally, out);
  return out;
}

}  // namespace score_reader::staff_reading
