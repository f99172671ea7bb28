#include "score_reader/src/page_reading/read_score.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "base/src/freed_memory.hpp"
#include "score_reader/src/page_reading/bars.hpp"
#include "score_reader/src/page_reading/fingerings.hpp"
#include "score_reader/src/page_reading/line_breaks.hpp"
#include "score_reader/src/staff_reading/voices.hpp"
#include "score_reader/src/form/form.hpp"
#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/staff_marks/marks.hpp"
#include "score_reader/src/page_reading/profile.hpp"
#include "score_reader/src/page_reading/slurs.hpp"
#include "score_reader/src/page_reading/ties.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

namespace score_reader::page_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;
using staff_reading::StaffInput;
using staff_reading::StaffRead;

namespace {

using Names = std::vector<std::optional<std::string>>;

}  // namespace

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

namespace {

// Ties cut by the lines' ends: each staff line's first bar takes the pitches its staff's line
// before tied out, from the system above on this page or, for the page's first system, from the
// last system of the page before; the last system's line ends go on to the next page.
void carry_line_ends(PageNotation& page, const Names& names,
                     std::vector<std::optional<std::vector<LineEnd>>>& line_ends, Carry& carry) {
  const auto incoming = std::move(carry.line_ends);
  carry.line_ends.clear();
  if (page.staves.empty()) return;
  uint64_t first = page.staves[0].system, last = first;
  for (const auto& s : page.staves) first = std::min(first, s.system), last = std::max(last, s.system);
  auto system = [&](uint64_t sys) {
    std::vector<std::size_t> staves;
    Names of;
    for (std::size_t k = 0; k < page.staves.size(); ++k)
      if (page.staves[k].system == sys) staves.push_back(k), of.push_back(k < names.size() ? names[k] : std::nullopt);
    return std::pair{staves, of};
  };
  const auto [opening, opening_names] = system(first);
  // System by system, so that a line of one bar tied in and out passes the pitch on.
  auto onward = [&](std::size_t k) { return k < line_ends.size() ? &line_ends[k] : nullptr; };
  for (std::size_t place = 0; place < opening.size(); ++place)
    if (const auto* e = named(incoming, opening_names, place); e && *e)
      take_tied_in(page.measures, opening[place], **e, onward(opening[place]));
  for (std::size_t k = 0; k < page.staves.size() && k < line_ends.size(); ++k)
    if (line_ends[k])
      if (auto next = next_line_staff(page, k)) take_tied_in(page.measures, *next, *line_ends[k], onward(*next));
  const auto [closing, closing_names] = system(last);
  for (std::size_t place = 0; place < closing.size(); ++place)
    carry.line_ends.emplace_back(closing_names[place],
                                 closing[place] < line_ends.size() ? line_ends[closing[place]] : std::nullopt);
}

}  // namespace

PageFonts fonts_of(const page::PageScene& scene) {
  PageFonts fonts;
  if (scene.prims) {
    fonts.producer = scene.prims->producer;
    for (const auto& m : scene.marks)
      if (m.symbol.is(symbols::SymbolKind::Head) && m.glyph < scene.prims->glyphs.size()) {
        fonts.head_font = scene.prims->glyphs[m.glyph].font;
        break;
      }
  }
  return fonts;
}

notation::SlurEngraver engraver_of_scene(const page::PageScene& scene) {
  const PageFonts fonts = fonts_of(scene);
  return engraver_for_page(rules_of(profile_for(fonts)), fonts.producer, fonts.head_font);
}

PageNotation read_scene(const page::PageScene& scene, Carry& carry) {
  const float w = scene.page_size.first, h = scene.page_size.second;
  if (scene.staves.empty()) return PageNotation::empty(w, h);
  PageNotation page;
  page.size_pts = {w, h};
  auto runs = split_runs(scene);
  page.fingerings = page_fingerings(scene, runs);

  const PageFonts fonts = fonts_of(scene);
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
  {
    std::vector<std::uint64_t> system_of_staff;
    for (const auto& s : page.staves) system_of_staff.push_back(s.system);
    bars::agree_unmetered_lengths(page.measures, page.groups, system_of_staff);
  }
  std::vector<std::optional<std::vector<LineEnd>>> line_ends;
  auto arcs = staff_arcs_of(scene, page, rules, &line_ends, loop.page_inputs ? &*loop.page_inputs : nullptr);
  mark_ties(page.measures, arcs, &line_ends);
  carry_line_ends(page, names, line_ends, carry);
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
  // The page's bars were gathered staff by staff into a list that grew by doubling; the reading
  // keeps every page's, so each keeps room for its own bars only.
  page.measures.shrink_to_fit();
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

// The piece's last bar on each staff of its last system, refused as not filling, is read as far as
// its notes go when that is what the opening upbeat (`upbeat`) left of the bar: the bar the upbeat
// borrowed from, closing the piece with a plain bar line.
void settle_last_bars(std::vector<PageNotation>& pages, const std::optional<Frac>& upbeat) {
  if (pages.empty() || !upbeat || upbeat->num == 0) return;
  PageNotation& page = pages.back();
  if (page.staves.empty()) return;
  const uint64_t last_system = page.staves.back().system;
  for (std::size_t s = 0; s < page.staves.size(); ++s) {
    if (page.staves[s].system != last_system) continue;
    Measure* last = nullptr;
    for (Measure& m : page.measures)
      if (m.staff == s) last = &m;
    if (!last || !last->expected || !last->partial || !(*upbeat < *last->expected) ||
        !notation::is_refusal(last->music, notation::Unplayable::DoesNotFill))
      continue;
    const Frac rest = *last->expected - *upbeat;
    // The partial reading is kept at the bar's expected length; read short, it ends where its
    // notes do.
    notation::MeasureMusic r = *last->partial;
    if (r.notes.empty() || !(staff_reading::read_short(r) == rest) || r.length < rest) continue;
    r.length = rest;
    r.written.complete = r.written.steps.size() == r.notes.size() && r.written.held_steps.size() == r.held.size();
    settle(*last, r);
  }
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
  settle_last_bars(out, carry.short_bar);
  settle_unmetered(out);
  return out;
}

std::vector<PageNotation> read_score(const pdf::ScorePdf& score) {
  // A stored reading is used only once it has been checked against the document and every
  // index in it points into its page.
  if (auto stored = pdf::embedded_reading(score)) return std::move(*stored);
  // The document's objects are let go every few pages: a long score's reading would otherwise
  // hold the objects of all its pages at the end (a page read again later reads them again).
  return read_pages(
      score.page_count(),
      [&](std::size_t i) -> std::optional<primitives::PagePrimitives> {
        if (i > 0 && i % pdf::ScorePdf::kPagesHeld == 0) {
          score.forget_read_objects();
          // The objects just freed lie scattered among the pages read, where the allocator would
          // keep their memory for good.
          base::give_back_freed_memory();
        }
        return score.page(i);
      });
}

}  // namespace score_reader::page_reading
