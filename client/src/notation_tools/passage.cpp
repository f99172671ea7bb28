/*
 * Turns the music read under a rectangle into a passage that can be played and followed: timed
 * waypoints, keyframes for the dial, a label, and rows for the bars that could not be read with
 * certainty. build_passage gathers the notes, rename spells them, and retime derives seconds,
 * keyframes and label. Keyframes copy the waypoint names, so a change of spelling needs rename and
 * then retime, while a change of tempo needs only retime. dial_at and waypoint_at read the
 * finished passage without changing it.
 */
#include "client/src/notation_tools/passage.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "score_reader/src/hidden/hidden.hpp"
#include "shared/src/hidden_bars/voiced.hpp"
#include "shared/src/note_name/note_name.hpp"

namespace client::notation_tools::passage {

namespace nt = score_reader::notation;
namespace hd = score_reader::hidden;
using shared::score_audio::ScoreNote;

namespace {

// Only a zero denominator is altered: 3/0 becomes 3/1, so later divisions are defined.
Frac whole(Frac f) { return Frac{f.num, std::max<std::uint32_t>(f.den, 1)}; }
// A whole note lasts four beats of 60 / bpm seconds, hence 240. A quarter at 120 gives 240 × 1 /
// (4 × 120) = 0.5 s.
double secs_of(Frac f, double bpm) { return 240.0 * f.num / (std::max<std::uint32_t>(f.den, 1) * bpm); }
std::string spaced(std::string s) {
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

// The bar a refused bar of the hidden music is, numbered among its staff's measures of the page.
std::optional<audition::UnreadableBar> unverified_bar(const nt::PageNotation& page, std::uint16_t page_index,
                                                      const hd::UnverifiedBar& u) {
  if (u.staff >= page.staves.size()) return std::nullopt;
  std::uint32_t count = 0;
  for (const nt::Measure& m : page.measures) {
    if (m.staff != u.staff) continue;
    ++count;
    if (m.x0 != u.x0) continue;
    const nt::Staff& s = page.staves[u.staff];
    audition::UnreadableBar b;
    b.reason = reason_word(u.why);
    b.fallback = u.silent ? "measured_rest" : "partial_notes";
    b.page = page_index;
    b.bar = count;
    b.staff = static_cast<std::uint32_t>(u.staff);
    b.culprit_x = u.culprit_x;
    b.x0 = u.x0;
    b.x1 = u.x1;
    b.top = s.top;
    b.bottom = s.bottom;
    // Only the x of the culprit is known, so the suspect point is put at mid-height of the staff.
    if (u.culprit_x) b.suspects.push_back({*u.culprit_x, (s.top + s.bottom) / 2});
    return b;
  }
  return std::nullopt;
}

// The doubt part of the summary: distinct bar columns (x0 within 0.004 are one) and reasons.
std::string unverified_note(const std::vector<audition::UnreadableBar>& bars) {
  std::vector<float> columns;
  std::vector<std::string> reasons;
  for (const auto& b : bars) {
    if (b.fixed) continue;
    if (std::none_of(columns.begin(), columns.end(), [&](float x) { return std::fabs(x - b.x0) < 0.004f; }))
      columns.push_back(b.x0);
    const std::string r = spaced(b.reason);
    if (std::find(reasons.begin(), reasons.end(), r) == reasons.end()) reasons.push_back(r);
  }
  return fmt::format("{} unverified ({})", columns.size(), fmt::join(reasons, ", "));
}

}  // namespace

Passage build_passage(const Pages& pages, std::uint16_t page, std::array<float, 4> rect, std::uint16_t bpm,
                      std::uint8_t instrument, bool solfege, bool play_doubtful) {
  Passage p;
  p.page = page;
  p.bpm = bpm;
  p.instrument = instrument;
  p.solfege = solfege;
  // The corners may come in any order, so a rectangle dragged up or to the left works as well.
  p.rect = {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
            std::max(rect[1], rect[3])};
  const bool finite = std::all_of(rect.begin(), rect.end(), [](float v) { return std::isfinite(v); });
  // These refusals still run through rename and retime below, so the passage gets its label and an
  // empty keyframe list.
  if (!finite || page >= pages.size()) {
    p.refusal = "empty";
  } else {
    const nt::PageNotation& reading = pages[page];
    const auto music = hd::hidden_music_with_tolerance(reading, {p.rect[0], p.rect[1], p.rect[2], p.rect[3]},
                                                       play_doubtful ? 1 : 0);
    if (const auto* why = std::get_if<nt::Unplayable>(&music)) {
      p.refusal = reason_word(*why);
      // Name the bars that stand in the way, so that the rows above the selection can offer a fix.
      for (const nt::Measure& m : reading.measures) {
        const auto* refused = std::get_if<nt::Err>(&m.music);
        // A bar that merely touches the rectangle's edge counts as in the way. Bars refused as
        // Empty are passed over, as they hold nothing to fix.
        if (!refused || refused->reason == nt::Unplayable::Empty || m.x1 < p.rect[0] || m.x0 > p.rect[2]) continue;
        if (m.staff >= reading.staves.size()) continue;
        const nt::Staff& s = reading.staves[m.staff];
        if (s.bottom < p.rect[1] || s.top > p.rect[3]) continue;
        // The refused measure is put in the form used for doubtful bars, so that both kinds are
        // numbered and described by unverified_bar.
        hd::UnverifiedBar u;
        u.staff = m.staff;
        u.x0 = m.x0;
        u.x1 = m.x1;
        u.why = refused->reason;
        u.culprit_x = m.culprit_x;
        u.silent = !m.partial.has_value();
        if (auto bar = unverified_bar(reading, page, u)) p.unreadable.push_back(std::move(*bar));
      }
      // Nothing of a refused passage is played, so none of its bars has a stand-in to judge.
      for (audition::UnreadableBar& b : p.unreadable) b.fallback.reset();
      // The first named bar's reason replaces the general one, so the refusal agrees with the
      // first row shown.
      if (!p.unreadable.empty()) p.refusal = p.unreadable.front().reason;
    } else {
      const hd::HiddenMusic& m = std::get<hd::HiddenMusic>(music);
      p.playable = true;
      p.length = whole(m.length);
      p.bar_count = m.bars_read;
      for (const hd::HiddenNote& n : m.notes) {
        Waypoint w;
        w.x = n.x;
        w.y = n.y;
        w.staff = n.staff;
        w.onset = whole(n.onset);
        w.dur = whole(n.dur);
        w.midi = n.midi;
        w.voice = n.voice;
        if (n.staff < reading.staves.size()) {
          const std::uint64_t system = reading.staves[n.staff].system;
          // The band covers every staff of the note's system: staves at 0.10 to 0.14 and 0.18 to
          // 0.22 give 0.10 to 0.22. The extreme starting values let the first staff set both
          // edges.
          w.band_top = std::numeric_limits<float>::max();
          w.band_bottom = std::numeric_limits<float>::lowest();
          for (const nt::Staff& s : reading.staves)
            if (s.system == system) {
              w.band_top = std::min(w.band_top, s.top);
              w.band_bottom = std::max(w.band_bottom, s.bottom);
            }
        }
        p.waypoints.push_back(w);
      }
      // A guitar sounds an octave below its treble staff.
      p.notes = shared::hidden_bars::voiced(m.notes, instrument != 0);
      // These bars keep their fallback, which is what makes rename list the notes detected in
      // them.
      for (const hd::UnverifiedBar& u : m.unverified)
        if (auto bar = unverified_bar(reading, page, u)) p.unreadable.push_back(std::move(*bar));
    }
  }
  // The names must be in place before retime joins them into the keyframes.
  rename(p);
  retime(p);
  return p;
}

void rename(Passage& p) {
  for (Waypoint& w : p.waypoints) w.name = shared::note_name::format_midi_pitch(w.midi, p.solfege, true);
  // The bars of a refused passage have no waypoints to list, so their rows stay as they are.
  if (!p.playable) return;
  for (audition::UnreadableBar& b : p.unreadable)
    if (b.fallback) detect(p, b);
}

void detect(const Passage& p, audition::UnreadableBar& bar) {
  std::vector<const Waypoint*> in;
  // The right edge is left out, so a note exactly on a shared barline goes to the following bar
  // and is not listed twice.
  for (const Waypoint& w : p.waypoints)
    if (w.staff == bar.staff && w.x >= bar.x0 && w.x < bar.x1) in.push_back(&w);
  std::stable_sort(in.begin(), in.end(), [](const Waypoint* a, const Waypoint* b) {
    const double x = a->onset.to_double(), y = b->onset.to_double();
    if (x != y) return x < y;
    return a->midi < b->midi;
  });
  bar.notes.clear();
  for (const Waypoint* w : in)
    bar.notes.push_back({w->midi, w->name, Frac::make(w->onset.num, w->onset.den).text(),
                         Frac::make(w->dur.num, w->dur.den).text(), w->voice, w->x, w->y});
  bar.detected = detected_label(bar.notes);
}

// Notes with the same onset are joined with "+", and the groups follow in time order: C4 and E4 at
// 0/1 with G4 at 1/4 read "C4+E4  G4". The input need not be sorted.
std::string detected_label(const std::vector<shared::bar_verdict::DetectedNote>& notes) {
  if (notes.empty()) return "No notes heard (rest)";
  // The onsets read back from their text.
  const auto onset = [](const std::string& t) {
    const auto slash = t.find('/');
    // Unreadable onsets do not fail: without a slash the onset is 0/1, a bad numerator reads as 0
    // and a bad denominator as 1.
    if (slash == std::string::npos) return Frac{0, 1};
    const auto number = [](std::string_view s) -> std::optional<std::uint32_t> {
      // Ten digits always fit stoull, so it cannot throw here; the check after it turns away
      // values such as 4294967296 that exceed 32 bits.
      if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
      const unsigned long long v = std::stoull(std::string(s));
      if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      return static_cast<std::uint32_t>(v);
    };
    const std::uint32_t num = number(std::string_view(t).substr(0, slash)).value_or(0);
    std::uint32_t den = number(std::string_view(t).substr(slash + 1)).value_or(1);
    if (den == 0) den = 1;
    return Frac::make(num, den);
  };
  std::vector<std::pair<Frac, const shared::bar_verdict::DetectedNote*>> sorted;
  for (const auto& n : notes) sorted.push_back({onset(n.onset), &n});
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    const double x = a.first.to_double(), y = b.first.to_double();
    if (x != y) return x < y;
    return a.second->midi < b.second->midi;
  });
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    std::vector<std::string> names;
    for (; j < sorted.size() && sorted[j].first == sorted[i].first; ++j)
      if (std::find(names.begin(), names.end(), sorted[j].second->name) == names.end())
        names.push_back(sorted[j].second->name);
    groups.push_back(fmt::format("{}", fmt::join(names, "+")));
    i = j;
  }
  // Thirteen different onsets show as twelve groups and an ellipsis; a chord counts as one group.
  const bool more = groups.size() > 12;
  if (more) groups.resize(12);
  return fmt::format("{}", fmt::join(groups, "  ")) + (more ? " \u2026" : "");
}

void retime(Passage& p) {
  // Tempos of 0 and 1 both play at 1, which keeps secs_of from dividing by zero.
  const double bpm = p.bpm < 2 ? 1.0 : p.bpm;
  double total = secs_of(p.length, bpm);
  for (Waypoint& w : p.waypoints) {
    w.t_secs = static_cast<float>(secs_of(w.onset, bpm));
    w.dur_secs = static_cast<float>(secs_of(w.dur, bpm));
    const double end = double(w.t_secs) + w.dur_secs;
    // A note may sound past the last bar. At 120, a 4/4 bar lasts 2 s, but a half note starting at
    // 3/4 ends at 2.5 s, so the total becomes 2.5.
    if (!std::isnan(end)) total = std::max(total, end);
  }
  p.total_secs = static_cast<float>(total);
  p.keyframes.clear();
  // Only neighbours are grouped, so the waypoints must already be in onset order; a chord whose
  // notes lay apart in the list would split into several keyframes. Comparing fractions instead of
  // seconds keeps the grouping the same at every tempo.
  for (std::size_t i = 0; i < p.waypoints.size();) {
    std::size_t j = i + 1;
    const Frac onset = Frac::make(p.waypoints[i].onset.num, p.waypoints[i].onset.den);
    while (j < p.waypoints.size() && Frac::make(p.waypoints[j].onset.num, p.waypoints[j].onset.den) == onset) ++j;
    Keyframe k;
    k.t_secs = p.waypoints[i].t_secs;
    // Each keyframe lasts until the next begins, rests included, and the last runs to the end of
    // the passage.
    k.end_secs = j < p.waypoints.size() ? p.waypoints[j].t_secs : p.total_secs;
    std::vector<const Waypoint*> group;
    double sx = 0, sy = 0;
    k.y_top = std::numeric_limits<float>::max();
    k.y_bottom = std::numeric_limits<float>::lowest();
    k.band_top = std::numeric_limits<float>::max();
    k.band_bottom = std::numeric_limits<float>::lowest();
    for (std::size_t g = i; g < j; ++g) {
      const Waypoint& w = p.waypoints[g];
      group.push_back(&w);
      sx += w.x;
      sy += w.y;
      k.y_top = std::min(k.y_top, w.y);
      k.y_bottom = std::max(k.y_bottom, w.y);
      // Without a usable system band the note's own height stands in. With one, the band still
      // stretches to take in notes above or below the staves.
      const bool band = w.band_bottom > w.band_top;
      k.band_top = std::min(k.band_top, band ? std::min(w.band_top, w.y) : w.y);
      k.band_bottom = std::max(k.band_bottom, band ? std::max(w.band_bottom, w.y) : w.y);
    }
    k.x = static_cast<float>(sx / double(j - i));
    k.y = static_cast<float>(sy / double(j - i));
    // Names run from the highest pitch down. Sorting also puts unisons side by side, so comparing
    // with the last name is enough to list them once.
    std::stable_sort(group.begin(), group.end(), [](const Waypoint* a, const Waypoint* b) { return a->midi > b->midi; });
    std::vector<std::string> names;
    for (const Waypoint* w : group)
      if (names.empty() || names.back() != w->name) names.push_back(w->name);
    k.names = fmt::format("{}", fmt::join(names, " "));
    p.keyframes.push_back(std::move(k));
    i = j;
  }
  if (!p.playable) {
    p.label = kUnreadableLabel;
    return;
  }
  const std::string bars = p.bar_count == 1 ? std::string("1 bar") : fmt::format("{} bars", p.bar_count);
  // Once each doubtful bar is marked fixed, the next retime drops "verified" and the doubt part,
  // leaving for example "3 bars · 6.0 s".
  const bool doubts = std::any_of(p.unreadable.begin(), p.unreadable.end(), [](const auto& b) { return !b.fixed; });
  p.label = doubts ? fmt::format("{} verified \u00B7 {} \u00B7 {:.1f} s", bars, unverified_note(p.unreadable), p.total_secs)
                   : fmt::format("{} \u00B7 {:.1f} s", bars, p.total_secs);
}

std::optional<audition::DialRecord> dial_at(const Passage& p, float t) {
  if (p.keyframes.empty() || std::isnan(t) || t < 0 || t > p.keyframes.back().end_secs) return std::nullopt;
  std::size_t i = 0;
  // Searching from the end finds the latest keyframe already begun. Before the first onset none
  // has, so i stays 0 and the dial waits at the first notes.
  for (std::size_t k = p.keyframes.size(); k-- > 0;)
    if (p.keyframes[k].t_secs <= t) {
      i = k;
      break;
    }
  const Keyframe& a = p.keyframes[i];
  audition::DialRecord d{a.names, a.x, a.y, a.y_top, a.y_bottom, a.band_top, a.band_bottom};
  if (i + 1 < p.keyframes.size()) {
    const Keyframe& b = p.keyframes[i + 1];
    // The move to the next keyframe takes the last quarter of the gap, at most 0.12 s: a gap of
    // 0.4 s glides for 0.1 s, a gap of 1 s for 0.12 s. The names stay those of the current
    // keyframe until the next begins.
    const float glide = std::min(0.25f * (b.t_secs - a.t_secs), 0.12f);
    if (glide > 0 && t > b.t_secs - glide) {
      const float u = std::clamp((t - (b.t_secs - glide)) / glide, 0.0f, 1.0f);
      // Eases in and out: u of 0.25 gives about 0.16 and 0.5 gives 0.5. At u of 1 the dial is
      // exactly on the next keyframe, so there is no jump when that one takes over.
      const float s = u * u * (3 - 2 * u);
      const auto mix = [s](float from, float to) { return from + (to - from) * s; };
      d.x = mix(a.x, b.x);
      d.y = mix(a.y, b.y);
      d.y_top = mix(a.y_top, b.y_top);
      d.y_bottom = mix(a.y_bottom, b.y_bottom);
      d.band_top = mix(a.band_top, b.band_top);
      d.band_bottom = mix(a.band_bottom, b.band_bottom);
    }
  }
  return d;
}

std::optional<std::size_t> waypoint_at(const Passage& p, float x, float y, float radius) {
  if (!p.playable || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  std::optional<std::size_t> best;
  float best_d = 0;
  for (std::size_t i = 0; i < p.waypoints.size(); ++i) {
    const float dx = p.waypoints[i].x - x, dy = p.waypoints[i].y - y;
    const float d = dx * dx + dy * dy;
    // Squared distances spare the root. A waypoint exactly at the radius counts, and of two
    // equally near the earlier one is kept.
    if (d <= radius * radius && (!best || d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

}  // namespace client::notation_tools::passage
