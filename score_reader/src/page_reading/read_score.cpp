#include "score_reader/src/page_reading/read_score.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "score_reader/src/page_reading/bars.hpp"
#include "score_reader/src/page_reading/cross_staff.hpp"
#include "score_reader/src/page_reading/fingerings.hpp"
#include "score_reader/src/form/form.hpp"
#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/staff_marks/marks.hpp"
#include "score_reader/src/page_reading/profile.hpp"
#include "score_reader/src/page_reading/retries.hpp"
#include "score_reader/src/page_reading/slurs.hpp"
#include "score_reader/src/page_reading/ties.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"

namespace score_reader::page_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;
using staff_reading::StaffInput;
using staff_reading::StaffRead;

namespace {

using Names = std::vector<std::optional<std::string>>;

Names staff_names(const page::PageScene& scene) {
  Names out;
  for (const auto& s : scene.staves)
    out.push_back(scene.prims ? staff_groups::staff_name(*scene.prims, s, scene.page_size.first, scene.page_size.second)
                              : std::nullopt);
  return out;
}

// A bar line standing at the staff's right end across its lines ends the line on a whole bar:
// nothing of it goes on to the next line.
bool closed_at_end(const page::PageScene& scene, const layout::StaffPt& s) {
  for (const auto& r : scene.plumb_rules())
    if (std::fabs(r.x - s.right) <= 1.5f * s.space && r.top <= s.top + 0.3f * s.space &&
        r.bottom >= s.bottom - 0.3f * s.space)
      return true;
  return false;
}

bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Reads the staff again with extra symbols and takes, for each bar refused as not filling that
// holds a member of the group, the new reading's bar at the same place when it fills.
void read_with(const StaffInput& in, std::optional<Frac> upbeat, StaffRead& read, const std::vector<notation::G>& extra,
               const CrossGroup& g, float scale) {
  if (extra.empty()) return;
  StaffInput copy = in;
  copy.glyphs.insert(copy.glyphs.end(), extra.begin(), extra.end());
  staff_reading::Tally scratch;
  StaffRead again = staff_reading::read_staff(copy, upbeat, scratch);
  for (Measure& m : read.measures) {
    if (!notation::is_refusal(m.music, notation::Unplayable::DoesNotFill)) continue;
    bool holds = std::any_of(g.members.begin(), g.members.end(), [&](const Member& mm) {
      float c = (mm.note.x + mm.note.width / 2) / scale;
      return c >= m.x0 && c < m.x1;
    });
    if (!holds) continue;
    for (const Measure& n : again.measures) {
      if (std::fabs(n.x0 - m.x0) >= 0.0001f || std::fabs(n.x1 - m.x1) >= 0.0001f) continue;
      const auto* r = notation::reading_of(n.music);
      if (r && n.expected && r->length == *n.expected) m = n;
      break;
    }
  }
}

// Cross-staff groups: first the other staff's notes stand in as rests; then, on the lower staff,
// the time around the group comes from the upper staff's bar, read already.
void cross_staff_retries(const StaffInput& in, std::optional<Frac> upbeat, StaffRead& read,
                         const std::vector<CrossGroup>& groups, const std::vector<Measure>& page,
                         const std::vector<layout::StaffPt>& staves, std::pair<float, float> scale) {
  const std::size_t k = in.staff;
  auto takes = [&](const CrossGroup& g) {
    if (g.own_place(k).empty()) return false;
    Frac sum;
    for (const Member& m : g.members) sum = sum + m.value;
    if (!power_of_two(sum.num) || !power_of_two(sum.den)) return false;
    return std::any_of(read.measures.begin(), read.measures.end(), [&](const Measure& m) {
      if (!notation::is_refusal(m.music, notation::Unplayable::DoesNotFill)) return false;
      return std::any_of(g.members.begin(), g.members.end(), [&](const Member& mm) {
        float c = (mm.note.x + mm.note.width / 2) / scale.first;
        return c >= m.x0 && c < m.x1;
      });
    });
  };
  for (const CrossGroup& g : groups)
    if (takes(g)) read_with(in, upbeat, read, guests(g, k), g, scale.first);
  for (const CrossGroup& g : groups) {
    if (!takes(g)) continue;
    std::size_t lo = g.members.front().staff;
    for (const Member& m : g.members) lo = std::min(lo, m.staff);
    if (k != lo + 1) continue;
    auto upper = g.own_place(lo);
    if (upper.empty()) continue;
    const float c = upper[0]->note.x + upper[0]->note.width / 2;
    const Measure* bar = nullptr;
    for (const Measure& m : page)
      if (m.staff == lo && c / scale.first >= m.x0 && c / scale.first < m.x1) bar = &m;
    const auto* r = bar ? notation::reading_of(bar->music) : nullptr;
    if (!r || !bar->expected) continue;
    const float sp = staves[lo].space;
    std::optional<Frac> at;
    for (std::size_t j = 0; j < r->notes.size() && j < r->heads.size(); ++j)
      if (std::fabs(r->heads[j].first * scale.first - c) <= 0.3f * sp &&
          (!at || Frac::compare(r->notes[j].onset, *at) < 0))
        at = r->notes[j].onset;
    if (!at) continue;
    Frac before;
    for (const Member& m : g.members) {
      if (&m == upper[0]) break;
      before = before + m.value;
    }
    Frac onset = Frac::compare(*at, before) > 0 ? *at - before : Frac{};
    auto extra = around(g, k, onset, *bar->expected, bar->x0 * scale.first, bar->x1 * scale.first);
    if (!extra) continue;
    auto more = guests(g, k);
    extra->insert(extra->end(), more.begin(), more.end());
    read_with(in, upbeat, read, *extra, g, scale.first);
  }
}

bool fully_named(const Names& names) {
  return std::all_of(names.begin(), names.end(), [](const auto& n) { return n.has_value() && !n->empty(); });
}

// At least two bars do not fill, and every other bar reads whole without notes.
bool overfull_or_silent(const std::vector<Measure>& measures) {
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
    if (r && r->notes.empty()) continue;
    if (!r || (length && *length != r->length)) return std::nullopt;
    length = r->length;
    ++count;
  }
  return count >= 2 ? length : std::nullopt;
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
        return f.staff_index == k && f.category == notation::FingeringCategory::LeftHand &&
               cx >= f.rect.left * W - 1 && cx <= f.rect.right * W + 1 && cy >= f.rect.top * H - 1 &&
               cy <= f.rect.bottom * H + 1;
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
  auto inputs = staff_reading::staff_inputs(staff_scene(scene, own_prims, own_scene));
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
  for (const auto& t : scene.tuplets) {
    tuplets3 = tuplets3 || t.actual == 3;
    tuplets6 = tuplets6 || t.actual == 6;
  }
  carry.seen_triplets = tuplets3;
  carry.seen_sextuplets = tuplets6;

  std::vector<std::vector<notation::G>> symbols;
  for (const auto& in : inputs) symbols.push_back(in.glyphs);
  const auto plumbs = layout::join_plumb_lines(scene.plumb_rules(), false, false);
  const auto groups = cross_groups(symbols, scene.staves, systems, plumbs, scene.beams, false);

  // A solo part: a page in an Opus or Helsinki music font whose staves each stand alone.
  if (scene.prims) {
    std::string head_font;
    for (const auto& m : scene.marks)
      if (m.symbol.is(symbols::SymbolKind::Head) && m.glyph < scene.prims->glyphs.size()) {
        head_font = scene.prims->glyphs[m.glyph].font;
        break;
      }
    std::transform(head_font.begin(), head_font.end(), head_font.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool tight = head_font.starts_with("opus") || head_font.starts_with("helsinki");
    if (tight && layout::qt_sibelius_solo(scene.prims->producer, scene.staves,
                                          layout::join_plumb_lines(scene.plumb_rules(), false, true)))
      for (auto& in : inputs) in.sw.solo_staff = true;
  }

  // Bar lines drawn only in the gaps between staves are the bar lines of the staves on both sides.
  {
    std::vector<bars::StaffPt> staves;
    for (const auto& st : scene.staves) staves.push_back({st.top, st.bottom, st.left, st.right, st.space, st.lines});
    std::vector<bars::Plumb> lines;
    for (const auto& l : plumbs) lines.push_back({l.x, l.top, l.bottom});
    std::vector<std::vector<float>> bar_lines;
    for (const auto& in : inputs) bar_lines.push_back(in.bar_lines);
    out.mensurstrich = bars::mensurstriche(staves, symbols, lines, bar_lines);
    for (std::size_t k = 0; k < inputs.size() && k < out.mensurstrich.size(); ++k)
      if (out.mensurstrich[k]) {
        // The staff's right end closes its last bar, as a line within the staff would.
        const auto& st = scene.staves[k];
        if (bar_lines[k].empty() || st.right - bar_lines[k].back() > 1.5f * st.space) bar_lines[k].push_back(st.right);
        inputs[k].bar_lines = bar_lines[k];
        inputs[k].sw.mensurstrich = true;
      }
  }

  // The four-cornered filled shapes of the page, in points: some are one-bar repeat signs.
  std::vector<std::array<std::pair<float, float>, 4>> slashes;
  if (scene.prims)
    for (const auto& q : scene.prims->beams) {
      std::array<std::pair<float, float>, 4> c;
      for (std::size_t i = 0; i < 4; ++i) c[i] = {q[i].first * scene.page_size.first, q[i].second * scene.page_size.second};
      slashes.push_back(c);
    }

  const uint32_t first_system = systems.empty() ? 0 : systems.front();
  std::size_t start = 0;  // the current system's first staff
  out.reads.reserve(inputs.size());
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

    std::optional<Frac> upbeat = carry.short_bar;
    const std::optional<Frac> upbeat_in = upbeat;
    StaffRead read = staff_reading::read_staff(in, upbeat, tally);
    // A fully named system after one whose staves were all unnamed may carry a meter that is not
    // its own: when the bars do not fill, read again without one, and when the bars then read
    // one length, read with that length as the meter.
    if (fully_named(system_names) && !into.meters.empty() &&
        std::none_of(into.meters.begin(), into.meters.end(), [](const auto& e) { return e.first.has_value(); }) &&
        !read.last_meter && overfull_or_silent(read.measures)) {
      StaffInput free = in;
      free.meter_in.reset();
      std::optional<Frac> free_upbeat = upbeat_in;
      staff_reading::Tally free_tally = tally;
      const StaffRead loose = staff_reading::read_staff(free, free_upbeat, free_tally);
      if (const auto length = one_length(loose.measures)) {
        StaffInput fixed = in;
        fixed.meter_in = staff_reading::Meter{*length, false};
        std::optional<Frac> fixed_upbeat = upbeat_in;
        read = staff_reading::read_staff(fixed, fixed_upbeat, tally);
        upbeat = fixed_upbeat;
      }
    }
    bare_tuplets(in, upbeat_in, read);
    cross_staff_retries(in, upbeat_in, read, groups, out.measures, scene.staves, scale);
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
    {
      std::vector<Measure*> line;
      for (Measure& m : read.measures) line.push_back(&m);
      const auto* before = named(into.last_bars, system_names, place);
      const auto& st = scene.staves[k];
      const auto drawn =
          bars::drawn_bar_repeats(slashes, {st.top, st.bottom, st.left, st.right, st.space, st.lines}, in.glyphs);
      std::vector<notation::G> signs;
      if (!drawn.empty()) {
        signs = in.glyphs;
        signs.insert(signs.end(), drawn.begin(), drawn.end());
      }
      bars::play_repeats(line, drawn.empty() ? std::span<const notation::G>(in.glyphs) : std::span<const notation::G>(signs),
                         before ? *before : std::nullopt, scale.first);
    }
    Edges edges = edges_of(read.measures);
    std::optional<Tail> open = tail ? *tail : std::nullopt;
    std::optional<std::pair<std::size_t, MeasureMusic>> fix;
    if (open && open->over_page) {
      fix = make_up(out.measures, open, read.measures, edges);
      if (fix) carry.fixes.push_back(Fix{open->page, fix->first, std::move(fix->second)});
    } else if (open) {
      make_up(out.measures, open, read.measures, edges);
    }
    edges = edges_of(read.measures);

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
    from.staff_state.emplace_back(name, staff_reading::Carried{read.key_out, read.clef_out});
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
  if (!inputs.empty()) {
    carry.staff_state = std::move(from.staff_state);
    carry.meters = std::move(from.meters);
    carry.last_bars = std::move(from.last_bars);
    carry.tails = std::move(from.tails);
  }
  carry.default_meter = fallback;
  return out;
}

std::vector<std::size_t> bars_to_drop(std::span<const std::pair<std::size_t, std::size_t>> prefatory,
                                      std::span<const std::pair<std::size_t, std::size_t>> incipits,
                                      std::span<const uint64_t> system_of_staff) {
  auto listed = [](std::span<const std::pair<std::size_t, std::size_t>> list, std::size_t staff) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == staff; });
  };
  auto whole = [&](std::span<const std::pair<std::size_t, std::size_t>> list, uint64_t system) {
    for (std::size_t k = 0; k < system_of_staff.size(); ++k)
      if (system_of_staff[k] == system && !listed(list, k)) return false;
    return true;
  };
  std::vector<std::size_t> out;
  for (const auto& [staff, first] : prefatory)
    if (staff < system_of_staff.size() && whole(prefatory, system_of_staff[staff])) out.push_back(first);
  if (!incipits.empty() && !system_of_staff.empty() &&
      whole(incipits, *std::min_element(system_of_staff.begin(), system_of_staff.end())))
    for (const auto& e : incipits) out.push_back(e.second);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

PageNotation read_scene(const page::PageScene& scene, Carry& carry) {
  const float w = scene.page_size.first, h = scene.page_size.second;
  if (scene.staves.empty()) return PageNotation::empty(w, h);
  PageNotation page;
  page.size_pts = {w, h};
  auto runs = split_runs(scene);
  page.fingerings = page_fingerings(scene, runs);

  PageFonts fonts;
  if (scene.prims) {
    fonts.producer = scene.prims->producer;
    for (const auto& m : scene.marks)
      if (m.symbol.is(symbols::SymbolKind::Head) && m.glyph < scene.prims->glyphs.size()) {
        fonts.head_font = scene.prims->glyphs[m.glyph].font;
        break;
      }
  }
  const ArcRules rules = rules_of(profile_for(fonts));
  page.slur_engraver = engraver_for_page(rules, fonts.producer, fonts.head_font);

  auto systems = scene.systems();
  Names names = staff_names(scene);
  for (std::size_t k = 0; k < scene.staves.size(); ++k) {
    const auto& s = scene.staves[k];
    page.staves.push_back(notation::Staff{s.top / h, s.bottom / h, s.left / w, s.right / w,
                                          k < systems.size() ? systems[k] : uint64_t(k), names[k]});
  }
  Loop loop = system_loop(scene, carry, {w, h}, page.fingerings);
  page.measures = std::move(loop.measures);
  // Bars settled over the page: held-in starts from the staves beside them, and the bars bound by
  // lines between staves to one length.
  {
    std::vector<std::uint64_t> system_of_staff;
    float least_space = std::numeric_limits<float>::max();
    for (std::size_t k = 0; k < scene.staves.size(); ++k) {
      system_of_staff.push_back(page.staves[k].system);
      least_space = std::min(least_space, scene.staves[k].space);
    }
    bars::anchor_held(page.measures, std::move(loop.pending), system_of_staff, 0.4f * least_space / w);
    bars::share_bar_lengths(page.measures, loop.mensurstrich, system_of_staff);
    // Bars that only show what stands before the music go, before anything points into the
    // page's bars by index; a bar left open at the page's end would point past them.
    const auto drop = bars_to_drop(loop.prefatory, loop.incipits, system_of_staff);
    if (!drop.empty()) {
      carry.tails.clear();
      for (auto d = drop.rbegin(); d != drop.rend(); ++d)
        page.measures.erase(page.measures.begin() + std::ptrdiff_t(*d));
    }
  }
  page.drawn_as_paths.assign(scene.staves.size(), false);
  if (scene.prims) {
    page.text_meter = notation::text_meter_of(scene.prims->glyphs);
    page.overridden = notation::overridden_of(scene.prims->glyphs);
  }
  page.groups = brace_groups_of(page, scene);
  auto arcs = staff_arcs_of(scene, page, rules);
  mark_ties(page.measures, arcs);
  auto slurs = page_slurs(page, arcs);
  page.slurs = std::move(slurs.slurs);
  page.slur_skips = std::move(slurs.skips);
  page.edge_slurs = std::move(slurs.edge);
  // What is printed around the staves: the form signs, then tablature, chords, articulations,
  // lyrics, tempos, dynamics and hairpins; a Coda or Fine that is sung is no jump.
  page.form = form::read_form(scene, layout::join_plumb_lines(scene.plumb_rules(), false, false));
  staff_marks::read_marks(scene, page, carry.tab_tuning, page.drawn_as_paths);
  form::drop_sung_words(page.form.jumps, page.lyrics);
  // The system cues (headings, movement titles) look at the staves and the end-repeat signs.
  if (scene.prims) page.systems = movements::page_systems(*scene.prims, page);
  for (const auto& o : scene.ottavas)
    if (o.shift) page.ottavas.push_back(notation::OttavaSpan{o.staff, o.x0 / w, o.x1 / w, *o.shift});
  return page;
}

void apply_fixes(std::vector<PageNotation>& pages, std::vector<Fix>& fixes) {
  // A bar completed from a later page belongs to the page its first piece stands on, which is not
  // always the page just before (a page without staves carries nothing and changes nothing).
  for (Fix& f : fixes)
    if (f.page < pages.size() && f.bar < pages[f.page].measures.size()) settle(pages[f.page].measures[f.bar], f.music);
  fixes.clear();
}

void settle_unmetered(std::vector<PageNotation>& pages) {
  std::vector<Measure*> unmetered;
  for (PageNotation& page : pages)
    for (Measure& m : page.measures)
      if (page.text_meter || (m.staff < page.drawn_as_paths.size() && page.drawn_as_paths[m.staff]))
        unmetered.push_back(&m);
  if (!unmetered.empty()) bars::meter_of_paths(unmetered);
}

std::vector<PageNotation> read_pages(std::size_t page_count, const PageSource& source) {
  std::vector<PageNotation> out;
  Carry carry;
  for (std::size_t i = 0; i < page_count; ++i) {
    auto prims = source(i);
    if (!prims) break;
    carry.page = i;
    PageNotation page;
    {
      auto scene = page::PageScene::build(*prims);
      page = read_scene(scene, carry);
    }
    apply_fixes(out, carry.fixes);
    out.push_back(std::move(page));
  }
  settle_unmetered(out);
  return out;
}

std::vector<PageNotation> read_score(const pdf::ScorePdf& score) {
  // A stored reading is used only once it has been checked against the document and every
  // index in it points into its page.
  if (auto stored = pdf::embedded_reading(score)) return std::move(*stored);
  return read_pages(score.page_count(),
                    [&](std::size_t i) -> std::optional<primitives::PagePrimitives> { return score.page(i); });
}

}  // namespace score_reader::page_reading
