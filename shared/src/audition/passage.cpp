/*
 * Turns a selected rectangle of a page into a passage that can be played, and answers where its
 * dial stands at a given time. The builder normalises the selection, picks one reading of the
 * music according to the user's fixes and confirmations, and makes a waypoint of each played note.
 * Two derived layers follow: rename fills in the note names, then retime computes seconds, dial
 * keyframes and the label. The with_ methods copy a passage and redo just the layers their change
 * affects, without reading the page again. The lookups after them work on a finished passage and
 * change nothing in it.
 */
#include "shared/src/audition/passage.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <variant>

#include "shared/src/audition/tempo.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"
#include "shared/src/hidden_bars/voiced.hpp"
#include "shared/src/note_name/note_name.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace shared::audition {

namespace nt = score_reader::notation;
namespace hd = score_reader::hidden;
namespace spe = shared::score_patch_engine;
using score_audio::ScoreNote;

namespace {

// A zero denominator becomes 1 so that later divisions are defined; the fraction is otherwise kept
// as written.
Frac whole(Frac f) { return Frac{f.num, std::max<std::uint32_t>(f.den, 1)}; }
Frac reduced(Frac f) { return Frac::make(f.num, std::max<std::uint32_t>(f.den, 1)); }
// Equal values, without reducing either (the products fit in 64 bits).
bool same_value(Frac a, Frac b) {
  return std::uint64_t{a.num} * std::max<std::uint32_t>(b.den, 1) == std::uint64_t{b.num} * std::max<std::uint32_t>(a.den, 1);
}
// A fraction is a share of a whole note, which lasts 240 / bpm seconds at a quarter-note beat: 1/4
// at 120 bpm gives 240 / (4 x 120) = 0.5 s.
double secs_of(Frac f, double bpm) { return 240.0 * f.num / (std::max<std::uint32_t>(f.den, 1) * bpm); }

// The reading codes of the hidden music: 0 refuses a doubtful bar, 1 plays what could be read of
// it, 2 trusts the user's fixes and confirmations, 3 keeps it silent in time.
std::uint8_t code_of(std::uint8_t tolerance) { return tolerance == 0 ? 0 : tolerance == 1 ? 1 : 3; }

// The pairs are staff first, then bar.
bool is_confirmed(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& confirmed, const UnreadableBar& b) {
  return std::find(confirmed.begin(), confirmed.end(), std::pair{b.staff, b.bar}) != confirmed.end();
}

}  // namespace

// Builds the passage in a fixed order: settle the rectangle, collect the page's fixes, choose a
// reading, then fill in notes or a refusal. Refused passages also pass through rename and retime,
// so they carry a label too. The reading's pages pointer must not be null.
AuditionPassage build_audition_passage_voiced(const hidden_bars::ScorePages& reading, std::uint64_t page,
                                              std::array<float, 4> rect, std::uint16_t base_bpm,
                                              std::uint8_t instrument, std::uint8_t note_format,
                                              std::uint8_t tolerance, const std::vector<score_patch::ScorePatch>& patches,
                                              float speed,
                                              const std::vector<std::pair<std::uint32_t, std::uint32_t>>& confirmed,
                                              const std::optional<voice_playback::VoiceSolo>& solo) {
  const Pages& pages = *reading.pages;
  AuditionPassage p;
  p.base_bpm = clamp_base_bpm(base_bpm);
  p.speed = clamp_speed(speed);
  p.bpm = effective_bpm(p.base_bpm, p.speed);
  p.page = page;
  // The corners may come in any order, as from a drag up or to the left; everything below relies
  // on left before right and top before bottom.
  p.rect = {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
            std::max(rect[1], rect[3])};
  p.note_format = note_format;
  p.instrument = instrument;
  p.tolerance = tolerance;
  std::vector<score_patch::ScorePatch> own;
  for (const auto& patch : patches)
    if (patch.page_index == page) own.push_back(patch);
  // Tested on the rectangle as given, because std::min and std::max can drop a NaN and hide it.
  const bool finite = std::all_of(rect.begin(), rect.end(), [](float v) { return std::isfinite(v); });
  if (!finite) {
    p.refusal = "empty";
    p.rename();
    p.retime();
    return p;
  }
  // A page past the end leaves this null, and each later use of the notation is guarded by it.
  const nt::PageNotation* sheet = page < pages.size() ? &pages[page] : nullptr;
  // A line dragged along a staff (a selection thinner than half a staff) selects that staff from
  // its top line to its bottom line, as a box over it would: the staff nearest the line, within
  // a staff's height of it.
  if (sheet) {
    const float mid = (p.rect[1] + p.rect[3]) / 2;
    const nt::Staff* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const nt::Staff& st : sheet->staves) {
      const float height = st.bottom - st.top;
      // Skips staves without height, staves for which the selection is too tall to be a line, and
      // those it does not overlap sideways.
      if (!(height > 0) || p.rect[3] - p.rect[1] >= 0.5f * height || st.x1 <= p.rect[0] || st.x0 >= p.rect[2])
        continue;
      // The distance is 0 inside the staff. For a staff from 0.20 to 0.24, a selection from 0.245
      // to 0.255 has its middle 0.01 below it, within the height of 0.04, and is widened to 0.20
      // to 0.255.
      const float d = mid < st.top ? st.top - mid : std::max(mid - st.bottom, 0.0f);
      if (d < height && d < best) {
        best = d;
        nearest = &st;
      }
    }
    if (nearest) {
      p.rect[1] = std::min(p.rect[1], nearest->top);
      p.rect[3] = std::max(p.rect[3], nearest->bottom);
    }
  }
  const auto fixes = spe::page_fixes(pages, own);
  const auto slurs = spe::slur::page_slurs(pages, own);
  // Taken after the widening above, or a line along a staff would still be read as a thin strip.
  const hd::Rectangle area{p.rect[0], p.rect[1], p.rect[2], p.rect[3]};
  // The candidate readings share the area, fixes and slurs and differ by their code alone.
  const auto read = [&](std::uint8_t code) {
    return reading.music_with_fixes(page, area, instrument, code, fixes.pitch_edits, fixes.added_notes, slurs);
  };
  // A user's fix on a refused bar lying at least half across the selection: the reading that
  // trusts the fixes, playing what is still doubtful.
  std::optional<hidden_bars::Music> music;
  if (sheet)
    for (const auto& patch : own) {
      // A patch may name no bar, or an index this page does not have; neither can select a
      // reading.
      if (!patch.measure_index || *patch.measure_index >= sheet->measures.size()) continue;
      const nt::Measure& m = sheet->measures[*patch.measure_index];
      // Only a bar the reader refused matters here. Fixes on other bars still reach the music
      // through the edits passed to every reading.
      if (!std::holds_alternative<nt::Err>(m.music)) continue;
      if (half_inside(m.x0, m.x1, p.rect[0], p.rect[2])) {
        // The tolerance is raised along with the reading, so the passage reports how it was really
        // read; it falls back to 0 below if no doubt remains.
        p.tolerance = 1;
        music = read(2);
        break;
      }
    }
  if (!music && !confirmed.empty()) {
    // The doubt-aware reading stands when the user confirmed its doubtful bars (some of them
    // are enough while doubtful bars play).
    auto trusting = read(2);
    // A trusting reading that is itself unplayable is dropped, and the ordinary one is tried
    // below.
    if (const auto* v = std::get_if<hidden_bars::VoicedMusic>(&trusting)) {
      std::size_t found = 0, bars = 0;
      for (const hd::UnverifiedBar& u : v->music.unverified)
        if (auto b = unverified_bar(pages, page, u)) {
          ++bars;
          if (is_confirmed(confirmed, *b)) ++found;
        }
      // With three doubtful bars of which two are confirmed, the reading stands at tolerance 1 but
      // not at 0, where all three are needed. At least one confirmed bar is required in either
      // case, so a reading without doubtful bars is not marked as confirmed.
      if (found > 0 && (p.tolerance == 1 || found == bars)) {
        p.confirmed = true;
        music = std::move(trusting);
      }
    }
  }
  // Reached when neither a fix nor a confirmation settled the matter; from here on music holds a
  // value.
  if (!music) music = read(code_of(p.tolerance));

  if (auto* v = std::get_if<hidden_bars::VoicedMusic>(&*music)) {
    std::vector<hd::HiddenNote>& played = v->music.notes;
    p.notes = std::move(v->notes);
    if (solo) {
      for (hd::HiddenNote& n : played) n.page = page;  // the voice marks are found by page
      // No result means the solo does not apply, and everything stays. Otherwise the sounding
      // notes are made again from the kept ones, so that sound and waypoints agree.
      if (auto kept = voice_playback::keep_soloed(played, *solo)) {
        played = std::move(*kept);
        p.notes = hidden_bars::voiced(played, instrument != 0);
      }
    }
    p.playable = true;
    p.length = whole(v->music.length);
    p.bar_count = static_cast<std::uint32_t>(v->music.bars_read);
    // The band of each staff's system, once.
    std::vector<std::pair<float, float>> bands;
    if (sheet) {
      bands.reserve(sheet->staves.size());
      for (const nt::Staff& st : sheet->staves) {
        // Starts inverted, so the first staff sets both ends. Two staves of one system at 0.10 to
        // 0.14 and 0.18 to 0.22 both get the band 0.10 to 0.22.
        std::pair<float, float> band{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
        for (const nt::Staff& s : sheet->staves)
          if (s.system == st.system) band = {std::min(band.first, s.top), std::max(band.second, s.bottom)};
        bands.push_back(band);
      }
    }
    p.waypoints.reserve(played.size());
    // Waypoints keep the order of the played notes. retime groups neighbours with equal onsets, so
    // notes struck together must be adjacent here.
    for (const hd::HiddenNote& n : played) {
      // Filled in place: a waypoint put together aside and moved in waits on its own stores.
      AuditionWaypoint& w = p.waypoints.emplace_back();
      w.x = n.x;
      w.y = n.y;
      w.staff = static_cast<std::uint32_t>(n.staff);
      w.onset = whole(n.onset);
      w.dur = whole(n.dur);
      w.midi = n.midi;
      w.voice = n.voice;
      if (sheet)
        for (const nt::Measure& m : sheet->measures)
          if (m.staff == n.staff && n.x >= m.x0 && n.x < m.x1) {
            // The bar's bounds are half open, so a note exactly on a shared edge takes the key of
            // the bar to its right. Without a written key the waypoint keeps its default.
            if (const nt::MeasureMusic* r = nt::reading_of(m.music); r && r->written.key) w.key = *r->written.key;
            break;
          }
      if (n.staff < bands.size()) std::tie(w.band_top, w.band_bottom) = bands[n.staff];
    }
    for (const hd::UnverifiedBar& u : v->music.unverified)
      if (auto b = unverified_bar(pages, page, u); b && !is_confirmed(confirmed, *b)) p.unreadable.push_back(std::move(*b));
    p.has_unreadable = !p.unreadable.empty();
    // When no doubt is left the passage counts as strictly read, whatever tolerance was asked for;
    // a confirmed one keeps its own.
    if (!p.has_unreadable && !p.confirmed) p.tolerance = 0;
    if (sheet)
      for (UnreadableBar& b : p.unreadable)
        b.fixed = std::any_of(own.begin(), own.end(), [&](const score_patch::ScorePatch& patch) {
          if (!patch.measure_index || *patch.measure_index >= sheet->measures.size()) return false;
          const nt::Measure& m = sheet->measures[*patch.measure_index];
          // The left edges are compared exactly, so the bar must carry the very float of its
          // measure; a rounded copy would not be seen as fixed.
          return m.staff == b.staff && m.x0 == b.x0;
        });
  } else {
    p.refusal = reason_word(std::get<nt::Unplayable>(*music));
    for (UnreadableBar& b : unreadable_bars(pages, page, p.rect))
      if (!is_confirmed(confirmed, b)) p.unreadable.push_back(std::move(b));
    // The first bar still in doubt gives a more specific reason than the reading as a whole.
    // Confirmed bars are already left out.
    if (!p.unreadable.empty()) p.refusal = p.unreadable.front().reason;
  }
  // Names come first, because retime copies them into the keyframes.
  p.rename();
  p.retime();
  return p;
}

// Names do not depend on the tempo, so only the times are redone. The speed is kept and applied to
// the new base.
AuditionPassage AuditionPassage::with_base_bpm(std::uint16_t value) const {
  AuditionPassage p = *this;
  p.base_bpm = clamp_base_bpm(value);
  p.bpm = effective_bpm(p.base_bpm, p.speed);
  p.retime();
  return p;
}

AuditionPassage AuditionPassage::with_speed_multiplier(float value) const {
  AuditionPassage p = *this;
  p.speed = clamp_speed(value);
  p.bpm = effective_bpm(p.base_bpm, p.speed);
  p.retime();
  return p;
}

// Times are unchanged, but the keyframes and the detected notes hold copies of the names, so both
// layers are redone.
AuditionPassage AuditionPassage::with_note_format(std::uint8_t format) const {
  AuditionPassage p = *this;
  p.note_format = format;
  p.rename();
  p.retime();
  return p;
}

// A waypoint with a key is spelled in that key; key 0 uses the plain table, which is indexed by
// MIDI number. Bars to be filled then get their detected notes again, since those store names as
// text.
void AuditionPassage::rename() {
  const auto& names = note_names(note_format);
  for (AuditionWaypoint& w : waypoints)
    w.name = w.key ? note_name::format_midi_pitch_in_key(w.midi, note_format != 0, true, note_name::key_alterations(w.key))
                   : names[w.midi];
  if (!playable) return;
  for (UnreadableBar& b : unreadable)
    if (b.fill) detect(b);
}

void AuditionPassage::detect(UnreadableBar& bar) const {
  std::vector<const AuditionWaypoint*> in;
  for (const AuditionWaypoint& w : waypoints)
    if (w.staff == bar.staff && w.x >= bar.x0 && w.x < bar.x1) in.push_back(&w);
  // Sorted by time, then from the lowest pitch up, the reverse of the keyframes' order. Being
  // stable, it leaves equal notes in waypoint order.
  std::stable_sort(in.begin(), in.end(), [](const AuditionWaypoint* a, const AuditionWaypoint* b) {
    const double x = a->onset.to_double(), y = b->onset.to_double();
    if (x != y) return x < y;
    return a->midi < b->midi;
  });
  bar.detected.clear();
  for (const AuditionWaypoint* w : in)
    bar.detected.push_back({w->midi, w->name, reduced(w->onset).text(), reduced(w->dur).text(), w->voice, w->x, w->y});
  bar.detected_label = detected_label(bar.detected);
}

// Rebuilds everything that depends on tempo from the stored fractions, so repeated tempo changes
// do not add up rounding errors. It must run after any change to the waypoints, their names or
// bpm.
void AuditionPassage::retime() {
  // Guards the division in secs_of against a tempo of 0.
  const double tempo = bpm < 2 ? 1.0 : bpm;
  double total = secs_of(length, tempo);
  for (AuditionWaypoint& w : waypoints) {
    w.t_secs = static_cast<float>(secs_of(w.onset, tempo));
    w.dur_secs = static_cast<float>(secs_of(w.dur, tempo));
    const double end = double(w.t_secs) + w.dur_secs;
    // A note held past the last bar lengthens the passage, so the dial does not end while it
    // sounds.
    if (!std::isnan(end)) total = std::max(total, end);
  }
  total_secs = static_cast<float>(total);
  keyframes.clear();
  keyframes.reserve(waypoints.size());
  std::vector<const AuditionWaypoint*> group;
  const std::size_t count = waypoints.size();
  for (std::size_t i = 0; i < count;) {
    std::size_t j = i + 1;
    while (j < count && same_value(waypoints[j].onset, waypoints[i].onset)) ++j;
    DialKeyframe& k = keyframes.emplace_back();  // in place, as the waypoints are
    k.t_secs = waypoints[i].t_secs;
    // A position lasts until the next onset, not until its notes end, so rests leave no hole
    // between keyframes.
    k.end_secs = j < count ? waypoints[j].t_secs : total_secs;
    // Gathered in locals: stores into the keyframe could be read back as a waypoint's floats.
    double sx = 0, sy = 0;
    float y_top = std::numeric_limits<float>::max(), y_bottom = std::numeric_limits<float>::lowest();
    float band_top = y_top, band_bottom = y_bottom;
    for (std::size_t g = i; g < j; ++g) {
      const AuditionWaypoint& w = waypoints[g];
      sx += w.x;
      sy += w.y;
      y_top = std::min(y_top, w.y);
      y_bottom = std::max(y_bottom, w.y);
      const bool band = w.band_bottom > w.band_top;
      // The band is stretched to take in notes outside the staves, such as those on ledger lines;
      // without a band the note's own height stands in.
      band_top = std::min(band_top, band ? std::min(w.band_top, w.y) : w.y);
      band_bottom = std::max(band_bottom, band ? std::max(w.band_bottom, w.y) : w.y);
    }
    k.y_top = y_top;
    k.y_bottom = y_bottom;
    k.band_top = band_top;
    k.band_bottom = band_bottom;
    // A single note is its own mean, and the division (most positions being single notes) would
    // be the slowest step of the loop.
    if (j - i == 1) {
      k.x = static_cast<float>(sx);
      k.y = static_cast<float>(sy);
      k.names.push_back(waypoints[i].name);
    } else {
      k.x = static_cast<float>(sx / double(j - i));
      k.y = static_cast<float>(sy / double(j - i));
      group.clear();
      for (std::size_t g = i; g < j; ++g) group.push_back(&waypoints[g]);
      // Highest first, equal pitches in their order: an insertion sort, the groups being chords
      // of a few notes (a library sort would ask for a buffer for each).
      for (std::size_t g = 1; g < group.size(); ++g)
        for (std::size_t h = g; h > 0 && group[h - 1]->midi < group[h]->midi; --h) std::swap(group[h - 1], group[h]);
      // Equal names are dropped only next to each other, which the sort ensures for equal pitches:
      // E4, C4, E4 becomes E4, C4.
      for (const AuditionWaypoint* w : group)
        if (k.names.empty() || k.names.back() != w->name) k.names.push_back(w->name);
    }
    i = j;
  }
  if (!playable) {
    label = kUnreadableLabel;
    return;
  }
  const char* plural = bar_count == 1 ? "" : "s";  // "1 bar", "2 bars"
  // Doubtful bars the user has fixed no longer count, so a passage with only those gets the plain
  // label, such as "2 bars · 4.0 s".
  const bool doubts = std::any_of(unreadable.begin(), unreadable.end(), [](const auto& b) { return !b.fixed; });
  label = doubts ? fmt::format("{} bar{} verified \u00B7 {} \u00B7 {:.1f} s", bar_count, plural,
                               unverified_note(unreadable), total_secs)
                 : fmt::format("{} bar{} \u00B7 {:.1f} s", bar_count, plural, total_secs);
}

// Gives no position for NaN or for a time outside the passage; the exact end still belongs to the
// last keyframe.
std::optional<DialAt> dial_at(const std::vector<DialKeyframe>& keyframes, float t) {
  if (keyframes.empty() || std::isnan(t) || t < 0 || t > keyframes.back().end_secs) return std::nullopt;
  std::size_t i = 0;
  // Searches from the end for the last keyframe already begun. If none has, i stays 0 and the dial
  // waits at the first position.
  for (std::size_t k = keyframes.size(); k-- > 0;)
    if (keyframes[k].t_secs <= t) {
      i = k;
      break;
    }
  const DialKeyframe& a = keyframes[i];
  DialAt d{i, {a.x, a.y, a.y_top, a.y_bottom}, {a.band_top, a.band_bottom}};
  if (i + 1 < keyframes.size()) {
    const DialKeyframe& b = keyframes[i + 1];
    // The dial rests on a position and moves in the last quarter of its time, for at most 0.12 s.
    // With onsets at 0 and 1 s, the glide starts at 0.88 and is halfway at 0.94.
    const float glide = std::min(0.25f * (b.t_secs - a.t_secs), 0.12f);
    // Onsets that round to the same time give a glide of 0, which must not reach the division.
    if (glide > 0 && t > b.t_secs - glide) {
      const float u = std::clamp((t - (b.t_secs - glide)) / glide, 0.0f, 1.0f);
      // Eases in and out, with no speed at either end, so the dial does not jerk.
      const float s = u * u * (3 - 2 * u);
      const auto mix = [s](float from, float to) { return from + (to - from) * s; };
      d.geometry = {mix(a.x, b.x), mix(a.y, b.y), mix(a.y_top, b.y_top), mix(a.y_bottom, b.y_bottom)};
      d.band = {mix(a.band_top, b.band_top), mix(a.band_bottom, b.band_bottom)};
    }
  }
  return d;
}

// Adds a margin around the position and cuts it at the page edges, 0 and 1.
std::array<float, 4> view_box(float x, float y_top, float y_bottom) {
  return {std::max(0.0f, x - 0.04f), std::max(0.0f, y_top - 0.03f), std::min(1.0f, x + 0.04f),
          std::min(1.0f, y_bottom + 0.03f)};
}

std::optional<std::array<float, 4>> active_playback_bounds(const AuditionPassage& passage, float t) {
  if (!passage.playable || passage.keyframes.empty()) return std::nullopt;
  const auto& ks = passage.keyframes;
  const DialKeyframe* k = nullptr;
  for (const DialKeyframe& f : ks)
    if (f.t_secs <= t && t < f.end_secs) {
      k = &f;
      break;
    }
  // Outside every keyframe the nearest end is shown: the first before the start, the last from the
  // end onwards.
  if (!k) k = t < ks.front().t_secs ? &ks.front() : &ks.back();
  return view_box(k->x, k->y_top, k->y_bottom);
}

std::optional<std::size_t> waypoint_index_at(const AuditionPassage& passage, std::uint64_t, float x, float y,
                                             float radius) {
  if (!passage.playable || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  std::optional<std::size_t> best;
  float best_d = 0;
  for (std::size_t i = 0; i < passage.waypoints.size(); ++i) {
    const float dx = passage.waypoints[i].x - x, dy = passage.waypoints[i].y - y;
    const float d = dx * dx + dy * dy;
    // Squared distances avoid a root. The radius is inclusive, and at equal distance the earlier
    // waypoint wins.
    if (d <= radius * radius && (!best || d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

// The pointer refers into the passage and is valid only while its waypoints are left unchanged.
const AuditionWaypoint* find_waypoint_at(const AuditionPassage& passage, std::uint64_t page, float x, float y,
                                         float radius) {
  const auto i = waypoint_index_at(passage, page, x, y, radius);
  return i ? &passage.waypoints[*i] : nullptr;
}

// Finds the pitch played for a written note by matching onsets. An exact pitch wins at once;
// otherwise one an octave lower is taken, as for an instrument that sounds below its notation:
// written 64 with 52 sounding gives 52. With neither, the written pitch is returned.
std::uint8_t sounding_midi(const AuditionPassage& passage, const AuditionWaypoint& w) {
  std::optional<std::uint8_t> below;
  for (const ScoreNote& n : passage.notes) {
    if (n.ornament || !same_value(Frac{n.onset_num, n.onset_den}, w.onset)) continue;
    if (n.midi == w.midi) return n.midi;
    if (n.midi + 12 == w.midi) below = n.midi;
  }
  return below.value_or(w.midi);
}

// A refused passage gives its label as the headline, with details if there are any. A playable one
// gives a note only while some doubtful bar is not fixed.
std::optional<PassageNote> passage_note(const AuditionPassage& passage) {
  std::vector<std::string> details;
  for (const auto& bar : passage.unreadable)
    if (!bar.fixed) details.push_back(unreadable_detail(bar));
  if (!passage.playable) {
    if (passage.label.empty()) return std::nullopt;
    return PassageNote{passage.label, std::move(details)};
  }
  if (details.empty()) return std::nullopt;
  return PassageNote{unverified_note(passage.unreadable), std::move(details)};
}

}  // namespace shared::audition
