#include "shared/src/score_playback/score_playback.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"
#include "shared/src/audition/tempo.hpp"

namespace shared::score_playback {

namespace nt = score_reader::notation;
namespace hd = score_reader::hidden;
using score_reader::Frac;

namespace {

// The written pitches starting together at one onset, and where they are printed.
struct Moment {
  std::vector<std::uint8_t> pitches;
  Frac onset;
  std::uint64_t page = 0;
  float x = 0, y = 0, y_top = 0, y_bottom = 0;
};

struct Played {
  std::vector<hd::HiddenNote> notes;
  std::vector<Moment> trail;
  std::vector<hd::UnverifiedBar> unverified;
  Frac length;
};

// The bars of the runs one after another: each bar is read under the rectangle of its measures
// on every staff of its system, its onsets moved to where the bar starts in the played order.
std::variant<Played, Unplayable> played_music(const Pages& pages, const score_reader::patch_engine::BarIndex& index,
                                              std::uint64_t first, std::uint64_t last, std::uint8_t tolerance) {
  Played out;
  Frac at{0, 1};
  for (const auto& [a, b] : index.played_runs(pages, first, last)) {
    for (std::size_t n = a; n <= b; ++n) {
      const auto refs = index.locate(n);
      if (refs.empty()) continue;
      const std::size_t page = refs.front().page;
      if (page >= pages.size()) continue;
      const nt::PageNotation& p = pages[page];
      hd::Rectangle rect{INFINITY, INFINITY, -INFINITY, -INFINITY};
      std::optional<Frac> bar_len;
      for (const auto& r : refs) {
        if (r.page != page || r.measure >= p.measures.size() || r.staff >= p.staves.size()) continue;
        const nt::Measure& m = p.measures[r.measure];
        rect.left = std::min(rect.left, m.x0);
        rect.right = std::max(rect.right, m.x1);
        rect.top = std::min(rect.top, p.staves[r.staff].top);
        rect.bottom = std::max(rect.bottom, p.staves[r.staff].bottom);
        if (!bar_len) bar_len = hd::bar_length(p, m);
      }
      if (!(rect.left < rect.right)) continue;
      const auto music = hd::hidden_music_with_tolerance(p, rect, tolerance);
      Frac length = bar_len.value_or(Frac{0, 1});
      if (const auto* why = std::get_if<Unplayable>(&music)) {
        if (*why != Unplayable::Empty) return *why;
      } else {
        const hd::HiddenMusic& m = std::get<hd::HiddenMusic>(music);
        if (m.length.num != 0) length = m.length;
        std::map<Frac, std::size_t, score_reader::FracLess> moment_of;
        for (hd::HiddenNote note : m.notes) {
          note.page = page;
          note.onset = at + note.onset;
          out.notes.push_back(note);
          auto [it, fresh] = moment_of.try_emplace(note.onset, out.trail.size());
          if (fresh) out.trail.push_back({{}, note.onset, page, 0, 0, INFINITY, -INFINITY});
          Moment& mo = out.trail[it->second];
          mo.pitches.push_back(note.midi);
          mo.x += note.x;
          mo.y += note.y;
          mo.y_top = std::min(mo.y_top, note.y);
          mo.y_bottom = std::max(mo.y_bottom, note.y);
        }
        for (auto& [onset, i] : moment_of) {
          const auto k = static_cast<float>(out.trail[i].pitches.size());
          out.trail[i].x /= k;
          out.trail[i].y /= k;
        }
        for (hd::UnverifiedBar u : m.unverified) {
          u.page = page;
          out.unverified.push_back(u);
        }
      }
      at = at + length;
    }
  }
  std::stable_sort(out.trail.begin(), out.trail.end(), [](const Moment& a, const Moment& b) { return a.onset < b.onset; });
  std::stable_sort(out.notes.begin(), out.notes.end(),
                   [](const hd::HiddenNote& a, const hd::HiddenNote& b) { return a.onset < b.onset; });
  out.length = at;
  return out;
}

// The played notes as the synthesiser takes them: a treble staff sounds an octave lower on the
// guitar; slurs carried over.
std::vector<ScoreNote> voice_for(const std::vector<hd::HiddenNote>& notes, PlaybackInstrument instrument) {
  std::vector<ScoreNote> out;
  for (const hd::HiddenNote& n : notes) {
    const bool lower = instrument == PlaybackInstrument::ClassicalGuitar && n.clef == score_reader::symbols::Clef::G;
    ScoreNote s;
    s.midi = lower ? static_cast<std::uint8_t>(std::max(0, n.midi - 12)) : n.midi;
    s.onset_num = n.onset.num;
    s.onset_den = std::max<std::uint32_t>(n.onset.den, 1);
    s.dur_num = n.dur.num;
    s.dur_den = std::max<std::uint32_t>(n.dur.den, 1);
    s.ornament = false;
    s.slur_in = n.slur_in;
    s.slur_out = n.slur_out;
    out.push_back(s);
  }
  std::stable_sort(out.begin(), out.end(), [](const ScoreNote& a, const ScoreNote& b) {
    const auto l = std::uint64_t{a.onset_num} * b.onset_den, r = std::uint64_t{b.onset_num} * a.onset_den;
    return l != r ? l < r : a.midi < b.midi;
  });
  return out;
}

}  // namespace

std::optional<PlayPoint> ScorePlayback::point_at(float t) const {
  const auto it = std::upper_bound(points.begin(), points.end(), t,
                                   [](float v, const PlayPoint& p) { return v < p.t_secs; });
  if (it == points.begin()) return std::nullopt;
  return *std::prev(it);
}

std::optional<float> ScorePlayback::secs_at(std::uint64_t page, float x, float y, float now) const {
  const PlayPoint* chosen = nullptr;
  float best = INFINITY;
  for (const PlayPoint& p : points) {
    if (p.page != page) continue;
    const float d = y < p.band_top ? p.band_top - y : std::max(y - p.band_bottom, 0.0f);
    if (d < best) {
      best = d;
      chosen = &p;
    }
  }
  if (!chosen) return std::nullopt;
  const auto same_line = [&](const PlayPoint& p) {
    return p.page == page && p.band_top <= chosen->band_bottom && p.band_bottom >= chosen->band_top;
  };
  std::optional<float> left_of, smallest;
  for (const PlayPoint& p : points) {
    if (!same_line(p)) continue;
    if (p.x <= x && (!left_of || p.x > *left_of)) left_of = p.x;
    if (!smallest || p.x < *smallest) smallest = p.x;
  }
  const float target = left_of ? *left_of : *smallest;
  std::optional<float> out;
  for (const PlayPoint& p : points) {
    if (!same_line(p) || p.x != target) continue;
    if (!out || std::abs(p.t_secs - now) < std::abs(*out - now)) out = p.t_secs;
  }
  return out;
}

std::variant<ScorePlayback, Unplayable> score_playback_voiced_named(
    const Pages& pages, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
    const std::vector<score_patch::ScorePatch>& patches, PlaybackInstrument instrument, std::uint16_t base_bpm,
    float speed, bool play_doubtful, const std::optional<voice_playback::VoiceSolo>& solo, bool solfege) {
  (void)patches;
  const auto index = score_reader::patch_engine::BarIndex::of(pages);
  const std::uint64_t last = last_bar ? std::min<std::uint64_t>(index.count, *last_bar) : index.count;
  if (first_bar == 0 || first_bar > last) return Unplayable::Empty;
  auto music = played_music(pages, index, first_bar, last, play_doubtful ? 1 : 3);
  if (play_doubtful && std::holds_alternative<Unplayable>(music)) music = played_music(pages, index, first_bar, last, 2);
  if (const auto* why = std::get_if<Unplayable>(&music)) return *why;
  Played& played = std::get<Played>(music);
  if (solo) {
    if (auto kept = voice_playback::keep_soloed(played.notes, *solo)) {
      played.notes = std::move(*kept);
      std::vector<Moment> trail;
      for (Moment m : played.trail) {
        std::vector<std::uint8_t> keep;
        for (std::uint8_t p : m.pitches)
          if (std::any_of(played.notes.begin(), played.notes.end(), [&](const hd::HiddenNote& n) {
                return std::abs(n.onset.to_double() - m.onset.to_double()) < 1e-9 && n.midi == p;
              }))
            keep.push_back(p);
        if (keep.empty()) continue;
        m.pitches = std::move(keep);
        trail.push_back(std::move(m));
      }
      played.trail = std::move(trail);
    }
  }
  ScorePlayback out;
  out.bpm = audition::effective_bpm(base_bpm, speed);
  const double whole_secs = 240.0 / std::max<std::uint16_t>(out.bpm, 1);
  for (const hd::UnverifiedBar& u : played.unverified) {
    if (u.page >= pages.size() || u.staff >= pages[u.page].staves.size()) continue;
    const nt::Staff& s = pages[u.page].staves[u.staff];
    out.doubtful.push_back({u.page, static_cast<std::uint32_t>(u.staff), u.x0, u.x1, s.top, s.bottom});
  }
  for (const Moment& m : played.trail) {
    PlayPoint p;
    std::vector<std::uint8_t> pitches = m.pitches;
    std::sort(pitches.begin(), pitches.end(), std::greater<>());
    pitches.erase(std::unique(pitches.begin(), pitches.end()), pitches.end());
    for (std::uint8_t v : pitches) p.names.push_back(audition::note_name(v, solfege ? 1 : 0));
    p.page = m.page;
    p.t_secs = static_cast<float>(m.onset.to_double() * whole_secs);
    p.x = m.x;
    p.y = m.y;
    p.y_top = m.y_top;
    p.y_bottom = m.y_bottom;
    const auto band = m.page < pages.size() ? audition::system_band_at(pages[m.page], m.y)
                                             : std::pair<float, float>{m.y_top, m.y_bottom};
    p.band_top = std::min(band.first, m.y_top);
    p.band_bottom = std::max(band.second, m.y_bottom);
    out.points.push_back(std::move(p));
  }
  out.notes = voice_for(played.notes, instrument);
  out.total_secs = static_cast<float>(played.length.to_double() * whole_secs);
  out.first_bar = first_bar;
  out.last_bar = last;
  out.play_doubtful = play_doubtful;
  out.instrument = instrument;
  return out;
}

std::variant<ScorePlayback, Unplayable> score_playback_voiced(
    const Pages& pages, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
    const std::vector<score_patch::ScorePatch>& patches, PlaybackInstrument instrument, std::uint16_t base_bpm,
    float speed, bool play_doubtful, const std::optional<voice_playback::VoiceSolo>& solo) {
  return score_playback_voiced_named(pages, first_bar, last_bar, patches, instrument, base_bpm, speed, play_doubtful,
                                     solo, false);
}

std::optional<std::uint64_t> first_bar_on_page(const Pages& pages, std::uint64_t page) {
  const auto index = score_reader::patch_engine::BarIndex::of(pages);
  std::optional<std::uint64_t> best;
  std::optional<std::size_t> on;
  for (const auto& r : index.refs) {
    if (r.page < page) continue;
    if (!on || r.page < *on) {
      on = r.page;
      best = r.number;
    } else if (r.page == *on && r.number < *best) {
      best = r.number;
    }
  }
  return best;
}

bool is_score_playable(const Pages& pages) {
  for (const nt::PageNotation& p : pages)
    for (const nt::Measure& m : p.measures) {
      if (m.partial) return true;
      if (const nt::MeasureMusic* music = nt::reading_of(m.music); music && !music->notes.empty()) return true;
    }
  return false;
}

}  // namespace shared::score_playback
