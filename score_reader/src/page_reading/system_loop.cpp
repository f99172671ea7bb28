#include "score_reader/src/page_reading/read_score.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "score_reader/src/page_reading/bars.hpp"
#include "score_reader/src/page_reading/cross_staff_retries.hpp"
#include "score_reader/src/form/form.hpp"
#include "score_reader/src/page_reading/retries.hpp"
#include "score_reader/src/page_reading/system_staves.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "score_reader/src/staff_reading/separation.hpp"

namespace score_reader::page_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;
using staff_reading::StaffInput;
using staff_reading::StaffRead;

using Names = std::vector<std::optional<std::string>>;

Names staff_names(const page::PageScene& scene) {
  Names out;
  for (const auto& s : scene.staves)
    out.push_back(scene.prims ? staff_groups::staff_name(*scene.prims, s, scene.page_size.first, scene.page_size.second)
                              : std::nullopt);
  if (!scene.prims) return out;
  // Two unnamed staves of one system with a name in the gap between them (a grand staff's):
  // the upper one carries it.
  const auto systems = scene.systems();
  for (std::size_t k = 0; k + 1 < scene.staves.size() && k + 1 < systems.size(); ++k)
    if (systems[k] == systems[k + 1] && !out[k] && !out[k + 1])
      out[k] = staff_groups::name_between(*scene.prims, scene.staves[k], scene.staves[k + 1], scene.page_size.first,
                                          scene.page_size.second);
  return out;
}

namespace {

// A bar line standing at the staff's right end across its lines ends the line on a whole bar:
// nothing of it goes on to the next line.
bool closed_at_end(const page::PageScene& scene, const layout::StaffPt& s) {
  for (const auto& r : scene.plumb_rules())
    if (std::fabs(r.x - s.right) <= 1.5f * s.space && r.top <= s.top + 0.3f * s.space &&
        r.bottom >= s.bottom - 0.3f * s.space)
      return true;
  return false;
}

// The scene the staves are read from: the page's own, less the repeat dots drawn as shapes (they
// are the form's, and the staves' shape reader would take them for music it cannot read).
const page::PageScene& staff_scene(const page::PageScene& scene, std::optional<primitives::PagePrimitives>& prims,
                                   std::optional<page::PageScene>& own) {
  if (!scene.prims) return scene;
  auto dots = [&](const primitives::Blob& b) {
    for (std::size_t k = 0; k < scene.staves.size(); ++k)
      if (form::repeat_dots(scene, b, k)) return true;
    return false;
  };
  if (std::none_of(scene.prims->blobs.begin(), scene.prims->blobs.end(), dots)) return scene;
  prims = *scene.prims;
  std::erase_if(prims->blobs, dots);
  own = scene;
  own->prims = &*prims;
  return *own;
}

// The repeat dots drawn as shapes, which the staves were read without, go back to each staff's
// symbols as repeat dots: a bar opened or closed by a repeat sign is read short by them.
void given_repeat_dots(std::vector<StaffInput>& inputs, const page::PageScene& scene) {
  if (!scene.prims) return;
  const float W = scene.page_size.first, H = scene.page_size.second;
  for (std::size_t k = 0; k < inputs.size() && k < scene.staves.size(); ++k)
    for (const primitives::Blob& b : scene.prims->blobs) {
      if (!form::repeat_dots(scene, b, k)) continue;
      notation::G g{b.left * W, (b.right - b.left) * W, (b.top + b.bottom) / 2 * H, (b.bottom - b.top) * H, 0,
                    symbols::Symbol::unit(symbols::SymbolKind::RepeatDot)};
      auto& glyphs = inputs[k].glyphs;
      glyphs.insert(std::upper_bound(glyphs.begin(), glyphs.end(), g,
                                     [](const notation::G& a, const notation::G& c) { return a.x < c.x; }),
                    g);
    }
}

// The digits of the staves' symbol lists that were read as fingers' digits: they are no tuplet
// numbers, and a staff reader that met them would refuse their bars.
void drop_finger_digits(std::vector<StaffInput>& inputs, const page::PageScene& scene,
                        const notation::PageFingerings& fingerings) {
  const float W = scene.page_size.first, H = scene.page_size.second;
  if (fingerings.fingerings.empty() || W <= 0 || H <= 0) return;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    auto fingered = [&](const notation::G& g) {
      if (!g.symbol.is(symbols::SymbolKind::Digit) && !g.symbol.is(symbols::SymbolKind::TupletDigit)) return false;
      const float cx = g.x + g.width / 2, cy = g.y;
      return std::any_of(fingerings.fingerings.begin(), fingerings.fingerings.end(), [&](const auto& f) {
        return f.staff_index == k && f.category == notation::FingeringCategory::LeftHand && cx >= f.rect.left * W - 1 &&
               cx <= f.rect.right * W + 1 && cy >= f.rect.top * H - 1 && cy <= f.rect.bottom * H + 1;
      });
    };
    std::erase_if(inputs[k].glyphs, fingered);
  }
}

}  // namespace

Loop system_loop(const page::PageScene& scene, Carry& carry, std::pair<float, float> scale,
                 const notation::PageFingerings& fingerings) {
  Loop out;
  std::optional<primitives::PagePrimitives> own_prims;
  std::optional<page::PageScene> own_scene;
  const auto chord_signs =
      scene.prims ? harmony::chord_name_signs(*scene.prims, scene.marks) : std::vector<std::size_t>{};
  std::vector<page::Tuplet> drawn_tuplets;
  const page::PageScene& read_from = staff_scene(scene, own_prims, own_scene);
  auto inputs = staff_reading::staff_inputs(read_from, chord_signs, &drawn_tuplets);
  if (&read_from == &scene && chord_signs.empty()) out.page_inputs = PageInputs{inputs, drawn_tuplets};
  given_repeat_dots(inputs, scene);
  drop_finger_digits(inputs, scene, fingerings);
  auto systems = scene.systems();
  Names names = staff_names(scene);
  staff_reading::Tally tally;
  const bool meter_carried = carry.default_meter.has_value();
  const bool continues = carry.page > 0 && (meter_carried || !carry.staff_state.empty());

  // The state carried into the current system, and the state the current system leaves.
  Carry into = carry, from;
  into.fixes.clear();
  for (auto& [name, tail] : into.tails)
    if (tail) tail->over_page = true;
  std::optional<staff_reading::Meter> fallback = carry.default_meter;
  bool tuplets3 = carry.seen_triplets, tuplets6 = carry.seen_sextuplets;
  for (const std::vector<page::Tuplet>* list : {&scene.tuplets, static_cast<const std::vector<page::Tuplet>*>(&drawn_tuplets)})
    for (const auto& t : *list) {
      tuplets3 = tuplets3 || t.actual == 3;
      tuplets6 = tuplets6 || t.actual == 6;
    }
  carry.seen_triplets = tuplets3;
  carry.seen_sextuplets = tuplets6;

  std::vector<std::vector<notation::G>> symbols;
  for (const auto& in : inputs) symbols.push_back(in.glyphs);
  const auto plumbs = layout::join_plumb_lines(scene.plumb_rules(), false, false);
  const bool engraver_conventions = mark_engraver_flags(scene, inputs);
  const auto groups = cross_groups(symbols, scene.staves, systems, plumbs, scene.beams, engraver_conventions);

  // Bar lines drawn only in the gaps between staves are the bar lines of the staves on both sides.
  out.mensurstrich = gap_bar_lines(scene, plumbs, symbols, inputs);

  // The four-cornered filled shapes of the page, in points: some are one-bar repeat signs.
  std::vector<std::array<std::pair<float, float>, 4>> slashes;
  if (scene.prims)
    for (const auto& q : scene.prims->beams) {
      std::array<std::pair<float, float>, 4> c;
      for (std::size_t i = 0; i < 4; ++i)
        c[i] = {q[i].first * scene.page_size.first, q[i].second * scene.page_size.second};
      slashes.push_back(c);
    }

  const uint32_t first_system = systems.empty() ? 0 : systems.front();
  std::size_t start = 0;  // the current system's first staff
  out.reads.reserve(inputs.size());
  std::map<std::size_t, LoneNotes> lone_below;  // staff -> what the staff above left it
  // A staff is read again around its cross-staff groups, tuplets and lone notes with a few symbols
  // more: its other bars read from what the first reading found.
  const staff_reading::BarVoiceMemory bar_voices;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const uint32_t sys = k < systems.size() ? systems[k] : uint32_t(k);
    if (k > 0 && sys != (k - 1 < systems.size() ? systems[k - 1] : uint32_t(k - 1))) {
      into.staff_state = std::move(from.staff_state);
      into.meters = std::move(from.meters);
      into.last_bars = std::move(from.last_bars);
      into.tails = std::move(from.tails);
      from = Carry{};
      start = k;
    }
    std::size_t end = k;
    while (end < inputs.size() && (end < systems.size() ? systems[end] : uint32_t(end)) == sys) ++end;
    Names system_names(names.begin() + std::ptrdiff_t(start), names.begin() + std::ptrdiff_t(end));
    const std::size_t place = k - start;
    const auto& name = names[k];

    StaffInput& in = inputs[k];
    in.page_scale = scale.first;
    in.second_scale = scale.second;
    const auto* state = named_text(into.staff_state, system_names, place);
    const auto* meter = named(into.meters, system_names, place);
    const auto* tail = named(into.tails, system_names, place);
    if (state) in.carried = *state;
    in.meter_in = meter && *meter ? *meter : fallback;
    in.sw.first_page = !state && !continues;
    in.sw.triplets_seen = tuplets3;
    in.sw.sextuplets_seen = tuplets6;
    in.timed_cues = entering_cues(groups, k, out.measures, scale.first, scene.staves[k].space);

    std::optional<Frac> upbeat = carry.short_bar;
    const std::optional<Frac> upbeat_in = upbeat;
    StaffRead read = staff_reading::read_staff(in, upbeat, tally);
    // A staff whose lines run past the page's edge shows only what lies on the page: the engraver
    // leaves out what falls wholly beyond the edge (the notes under the staff, the staves below
    // it). Its bars that read short have lost notes there, whatever length they would fit.
    const bool cut = cut_by_page_edge(scene.staves[k], scene.page_size.second);
    if (!cut) reread_without_carried_meter(in, system_names, into, upbeat_in, tally, read, upbeat);
    bare_tuplets(in, upbeat_in, read);
    bare_fours(in, upbeat_in, read);
    cross_staff_retries(in, upbeat_in, upbeat, read, groups, out.measures, scene.staves, scale);
    if (auto l = lone_below.find(k); l != lone_below.end()) read_lone_notes(in, upbeat_in, upbeat, read, l->second, scale);
    if (k + 1 < end) lone_below[k + 1] = lone_notes_across(in, inputs[k + 1], upbeat_in, upbeat, read, groups, scale);
    if (cut) refuse_short_bars(read.measures, tail && *tail, !closed_at_end(scene, scene.staves[k]));
    if (read.upbeat)
      carry.short_bar = read.upbeat;
    else if (upbeat)
      carry.short_bar = upbeat;
    else if (!meter_carried && !carry.short_bar && sys == first_system)
      for (const Measure& m : read.measures) {
        const MeasureMusic* r = notation::reading_of(m.music);
        if (!r || !m.expected) continue;
        if (r->length.num != 0 && Frac::compare(r->length, *m.expected) < 0) carry.short_bar = r->length;
        break;
      }

    // Line start: one-bar repeat signs play the bar before them (for the first bar, the staff's
    // last bar of the line before), then the bar the previous line left open is completed by
    // this line's first bar.
    line_start_repeats(read, in, into, system_names, place, scene.staves[k], slashes, scale.first);
    Edges edges = edges_of(read.measures, read.accidentals);
    std::optional<Tail> open = tail ? *tail : std::nullopt;
    std::optional<std::pair<std::size_t, MeasureMusic>> fix;
    if (open && open->over_page) {
      fix = make_up(out.measures, open, read.measures, edges);
      if (fix) carry.fixes.push_back(Fix{open->page, fix->first, std::move(fix->second)});
    } else if (open) {
      make_up(out.measures, open, read.measures, edges);
    }
    edges = edges_of(read.measures, read.accidentals);

    // Line end: the last bar, when cut short, waits for the staff's next line.
    std::optional<Tail> left;
    if (!read.measures.empty() && !closed_at_end(scene, scene.staves[k])) {
      std::size_t last = read.measures.size() - 1;
      if (auto s = short_bar(read.measures, edges, last))
        left = Tail{s->edge, out.measures.size() + last, s->expected, false, carry.page};
    }
    std::optional<MeasureMusic> last_bar;
    if (!read.measures.empty())
      if (const MeasureMusic* r = notation::reading_of(read.measures.back().music)) last_bar = *r;
    std::optional<staff_reading::Meter> meter_out = read.last_meter ? read.last_meter : in.meter_in;
    std::optional<Frac> after_repeat;
    if (read.closed_by_repeat && last_bar && !read.measures.empty() && read.measures.back().expected) {
      const Frac e = *read.measures.back().expected;
      if (last_bar->length.num != 0 && last_bar->length < e) after_repeat = e - last_bar->length;
    }
    from.staff_state.emplace_back(name, staff_reading::Carried{read.key_out, read.clef_out, after_repeat});
    from.meters.emplace_back(name, meter_out);
    from.last_bars.emplace_back(name, last_bar);
    from.tails.emplace_back(name, left);
    if (read.last_meter) fallback = read.last_meter;

    const auto& pre = read.clef_and_time;
    if (pre.size() >= 2 && pre[0] && pre[1]) out.prefatory.emplace_back(k, out.measures.size());
    const auto& few = read.few_unread;
    if (!meter_carried && sys == first_system && few.size() >= 2 && few[0])
      out.incipits.emplace_back(k, out.measures.size());

    for (const staff_reading::Pending& p : read.pending)
      out.pending.push_back(bars::Pending{p.reading, p.lengths, out.measures.size() + p.bar, p.last});
    out.measures.insert(out.measures.end(), read.measures.begin(), read.measures.end());
    out.reads.push_back(std::move(read));
  }
  doubt_accidentals_across(out.measures, groups, scene.staves, scale);
  if (!inputs.empty()) {
    carry.staff_state = std::move(from.staff_state);
    carry.meters = std::move(from.meters);
    carry.last_bars = std::move(from.last_bars);
    carry.tails = std::move(from.tails);
  }
  carry.default_meter = fallback;
  return out;
}

}  // namespace score_reader::page_reading
