/*
 * Matches strikes to score events by dynamic programming and turns the result into a moving beat.
 * For each event in a window of beats, `columns` can hold the cheapest path of strikes that ends
 * there; `observe` extends the paths by one strike and, when the best is convincing, moves the
 * time base `t0`/`pos`. `tick` then moves `display` towards the beat that time base implies, and
 * `bar` and `lit` read it. `silence` and `last_gap` are read here but not set.
 */
#include "shared/src/audio_tracker/cued.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/src/audio_tracker/alignment.hpp"

namespace shared::audio_tracker::cued {

using alignment::match_cost;

// Copies `old`, anchor included, and adds one strike. A match moves confidence towards 1 by its
// weight: from zero, exact matches of 0.3 give 0.3, 0.51, 0.657, near ones of 0.13 give 0.13,
// 0.243, 0.342. A strike without a match keeps 70% of it.
Path Path::step(const Path& old, const std::optional<MatchRecord>& m, float x) {
  Path p = old;
  p.cost = old.cost + x;
  if (m) {
    p.pairs.push_back({m->time, m->beat});
    if (p.pairs.size() > 8) p.pairs.erase(p.pairs.begin());
    p.confidence = m->weight + (1 - m->weight) * old.confidence;
  } else {
    p.confidence = old.confidence * 0.7f;
  }
  return p;
}

onset::Observation lowered(const onset::Observation& o, int k) {
  onset::Observation out = o;
  out.midi = o.midi - static_cast<float>(k);
  std::vector<std::uint8_t> notes;
  for (std::uint8_t n : o.chord.used()) notes.push_back(static_cast<std::uint8_t>(std::clamp(n - k, 0, 127)));
  out.chord = chord::Chord::from_notes(notes);
  return out;
}

CuedFollower::CuedFollower(anchors::CuedScore s, double cue, double spb)
    : score(std::move(s)), cue_time(cue), count_in_spb(spb), seconds_per_beat(spb) {
  t0 = cue_time;
  columns.assign(score.events.size(), std::nullopt);
  last_strike = last_activity = cue_time;
}

// Makes a stretch of time count as not played by moving the time base and the anchors of the live
// paths together. With `t0` moved alone, the paths would still be charged for the pause.
void CuedFollower::shift_time_base(double by) {
  t0 += by;
  for (std::size_t i = window.first; i < window.second && i < columns.size(); ++i)
    if (columns[i]) columns[i]->anchor_time += by;
}

// Handles the first strike after a pause of more than three beats, and must run before
// `last_strike` takes the new time. The pause is cut to one beat: at 0.5 s per beat a gap of 4 s
// shifts the time base by 3.5 s.
bool CuedFollower::resume(double t) {
  if (!current) return false;
  const double gap = t - last_strike;
  if (gap <= 3 * seconds_per_beat) return false;
  shift_time_base(std::max(gap - seconds_per_beat, 0.0));
  tempo_history.clear();
  bool long_silence = false;
  if (last_gap && last_gap->second >= last_strike && last_gap->second - last_gap->first >= 1.5 * seconds_per_beat)
    long_silence = true;
  if (const auto* s = std::get_if<SilentSince>(&silence); s && t - s->time >= 1.5 * seconds_per_beat)
    long_silence = true;
  const std::uint64_t c = *current;
  const bool inside = c + 1 < score.events.size() && score.events[c + 1].beat - pos <= 1.5;
  resume_point = Resume{long_silence && inside, pos, c, 6};
  return true;
}

namespace {
// Ties keep the path offered first, so the order of offers in `observe` matters.
void offer_cued(std::optional<Path>& slot, Path p) {
  if (!slot || p.cost < slot->cost) slot = std::move(p);
}
}  // namespace

void CuedFollower::observe(const onset::Observation& heard) {
  if (heard.time < cue_time - 0.25 * count_in_spb) return;
  const onset::Observation o = octave_shift != 0 ? lowered(heard, octave_shift) : heard;
  const double t = o.time;
  const auto& ev = score.events;
  const std::size_t n = ev.size();
  const auto cost_at = [&](std::size_t i) { return match_cost(o, ev[i].notes); };

  // Taken before the update below, since the shift for stray strikes measures from the previous
  // strike.
  const double prev = last_strike;
  const bool resumed = resume(t);
  last_strike = std::max(last_strike, t);

  bool back = false;
  if (resume_point.active)
    for (std::size_t i = 0; i < n && i <= resume_point.index; ++i)
      if (ev[i].beat >= resume_point.beat - 8 && cost_at(i) < 1.0f) {
        back = true;
        break;
      }
  bool unmatched_strike = false;
  if (current) {
    const std::uint64_t c = *current;
    const std::size_t from = c == 0 ? 0 : c - 1;
    const std::size_t to = std::min<std::size_t>(n, c + std::min<std::uint64_t>(unaccepted, 8) + 6);
    bool near = false;
    for (std::size_t i = from; i < to; ++i)
      if (cost_at(i) < 1.0f) {
        near = true;
        break;
      }
    if (!near && !back) {
      unmatched_strike = true;
      // From the second stray strike on, the time since the last strike is taken out, so the
      // prediction stands still while the player is elsewhere. `resume` has already done this for
      // a pause.
      if (unmatched > 0 && !resumed) shift_time_base(std::max(t - prev, 0.0));
    }
  }

  // The slack grows with the beats elapsed. For e = 5 the prediction is pos + 5, the tolerance 2
  // and the window pos - 3.25 to pos + 11.5. An active resume point extends it to eight beats
  // before that point.
  const double e = std::min(std::max(t - t0, 0.0) / seconds_per_beat, 64.0);
  const double predicted = pos + e, tolerance = 1 + 0.2 * e;
  const double low = std::min(pos - 2 - 0.25 * e,
                              resume_point.active ? resume_point.beat - 8 : std::numeric_limits<double>::infinity());
  const double high = predicted + 4 + 0.5 * e;
  std::size_t lo = 0;
  while (lo < n && ev[lo].beat < low) ++lo;
  std::size_t hi = lo;
  while (hi < n && !(ev[hi].beat > high)) ++hi;

  next_.assign(hi - lo, std::nullopt);
  const auto [old_lo, old_hi] = window;
  for (std::size_t i = lo; i < hi; ++i) {
    const float c = cost_at(i);
    const double b = ev[i].beat;
    const std::optional<MatchRecord> m =
        c <= 0.35f ? std::optional<MatchRecord>(MatchRecord{t, b, c == 0.0f ? 0.3f : 0.13f}) : std::nullopt;
    const float late = resume_point.active && b <= resume_point.beat
                           ? 0.0f
                           : static_cast<float>(0.25 * std::max(std::fabs(b - predicted) - tolerance, 0.0));
    // Beats moved since the anchor against beats elapsed at the present tempo, less some slack.
    // Six beats moved in the time of four gives 2 - 0.9 = 1.1.
    const auto dev = [&](double ta, double ba) {
      const double eb = std::max(t - ta, 0.0) / seconds_per_beat;
      return static_cast<float>(std::max(std::fabs((b - ba) - eb) - (0.5 + 0.1 * eb), 0.0));
    };
    std::optional<Path>& slot = next_[i - lo];
    {
      Path entry = Path::step(start, m, c + 0.03f * static_cast<float>(i) + 0.6f * dev(cue_time, 0) + late);
      entry.anchor_time = t;
      entry.anchor_beat = b;
      offer_cued(slot, std::move(entry));
    }
    const std::size_t j_from = i >= 48 ? std::max(i - 48, old_lo) : old_lo;
    const std::size_t j_to = std::min(i, old_hi);
    for (std::size_t j = j_from; j < j_to; ++j) {
      if (!columns[j]) continue;
      offer_cued(slot, Path::step(*columns[j], m,
                                  c + 0.03f * static_cast<float>(i - 1 - j) +
                                      0.6f * dev(columns[j]->anchor_time, columns[j]->anchor_beat) + late));
    }
    // A restart pays a flat 0.6 in place of the position charges and begins with no confidence, so
    // it must earn that from this strike on.
    if (resume_point.active && b <= resume_point.beat) {
      Path fresh;
      fresh.cost = 0.6f;
      Path restart = Path::step(fresh, m, c);
      restart.anchor_time = t;
      restart.anchor_beat = b;
      offer_cued(slot, std::move(restart));
    }
    // The strike may also add nothing to a path. Repeating the same notes is cheap and keeps the
    // confidence, but the last pair still has the earlier strike's time, so it does not pass for a
    // new match below.
    if (i >= old_lo && i < old_hi && columns[i]) {
      if (c == 0.0f) {
        Path stay = Path::step(*columns[i], std::nullopt, 0.25f + late);
        stay.confidence = columns[i]->confidence;
        offer_cued(slot, std::move(stay));
      } else {
        offer_cued(slot, Path::step(*columns[i], std::nullopt, 0.7f + late));
      }
    }
  }
  start = Path::step(start, std::nullopt,
                     0.7f + static_cast<float>(0.25 * std::max(std::fabs(predicted) - tolerance, 0.0)));
  float least = start.cost;
  for (const auto& p : next_)
    if (p) least = std::min(least, p->cost);
  // Costs matter by their differences, so the cheapest is brought back to 0. That also gives the
  // flat 0.6 of a restart a steady level to compete with.
  if (std::isfinite(least)) {
    start.cost -= least;
    for (auto& p : next_)
      if (p) p->cost -= least;
  }
  // Clear before storing: the old and new windows may overlap, and columns outside `window` must
  // stay empty.
  for (std::size_t i = old_lo; i < old_hi && i < columns.size(); ++i) columns[i].reset();
  for (std::size_t i = lo; i < hi; ++i) columns[i] = std::move(next_[i - lo]);
  window = {lo, std::max(lo, hi)};

  std::optional<std::size_t> best;
  for (std::size_t i = window.first; i < window.second; ++i)
    if (columns[i] && (!best || std::strong_order(columns[i]->cost, columns[*best]->cost) <= 0)) best = i;
  bool accepted = false;
  if (best) {
    const Path& p = *columns[*best];
    // Going back more than 0.75 beats before the resume point takes 0.65, which a restart reaches
    // with three exact matches; elsewhere one exact match is enough.
    const float need = resume_point.active && ev[*best].beat < resume_point.beat - 0.75 ? 0.65f : 0.3f;
    accepted = p.cost <= start.cost && p.confidence >= need && !p.pairs.empty() && p.pairs.back().first == t;
  }
  if (accepted) {
    const std::size_t b = *best;
    const double bb = ev[b].beat;
    vote_octave(heard, b);
    if (!tempo_history.empty() && tempo_history.back().second > bb) tempo_history.clear();
    t0 = t;
    pos = bb;
    current = b;
    if (resume_point.active) {
      if (bb >= resume_point.beat - 0.75) {
        resume_point.active = resume_point.remaining > 1;
        --resume_point.remaining;
      } else {
        resume_point.active = false;
        went_back = true;
      }
    }
    unaccepted = 0;
    unmatched = 0;
    last_activity = t;
    fitted_seconds_per_beat(t, bb);
    return;
  }
  // A run of stray strikes raises `unaccepted` once, so `cap` moves on by one event and not by one
  // per strike. A strike that fits the stretch up to the resume point raises neither count.
  if (unmatched_strike) {
    if (unmatched == 0) {
      ++unaccepted;
      last_activity = t;
    }
    ++unmatched;
  } else if (!back) {
    ++unaccepted;
    last_activity = t;
  }
}

// Votes on the strike as heard, so a vote names the whole shift and not a change to the present
// one. Four of the last six votes decide, which two values cannot both have.
void CuedFollower::vote_octave(const onset::Observation& heard, std::size_t event) {
  for (int k : {0, 12, -12}) {
    if (match_cost(lowered(heard, k), score.events[event].notes) != 0.0f) continue;
    octave_votes.push_back(static_cast<std::int16_t>(k));
    if (octave_votes.size() > 6) octave_votes.pop_front();
    for (int v : {0, 12, -12})
      if (std::count(octave_votes.begin(), octave_votes.end(), v) >= 4) {
        octave_shift = static_cast<std::int16_t>(v);
        break;
      }
    return;
  }
}

// Fits time against beat by least squares over the last 12 beats, once they span 4, and goes 30%
// of the way. With count-in and present tempo at 0.5 s and a slope of 0.6, the result is 0.53.
void CuedFollower::fitted_seconds_per_beat(double t, double beat) {
  tempo_history.push_back({t, beat});
  while (!tempo_history.empty() && tempo_history.front().second < beat - 12) tempo_history.pop_front();
  if (tempo_history.empty() || tempo_history.back().second - tempo_history.front().second < 4) return;
  double mt = 0, mb = 0;
  for (const auto& [ht, hb] : tempo_history) {
    mt += ht;
    mb += hb;
  }
  mt /= static_cast<double>(tempo_history.size());
  mb /= static_cast<double>(tempo_history.size());
  double sbb = 0, sbt = 0;
  for (const auto& [ht, hb] : tempo_history) {
    sbb += (hb - mb) * (hb - mb);
    sbt += (hb - mb) * (ht - mt);
  }
  if (!(sbb > 0)) return;
  const double slope = sbt / sbb;
  if (!(slope > 0.05)) return;
  seconds_per_beat += 0.3 * (std::clamp(slope, count_in_spb / 1.35, count_in_spb * 1.35) - seconds_per_beat);
}

// With current 10 and two unaccepted strikes the limit lies just short of event 13. Before any
// strike is accepted it lies just short of event 0.
double CuedFollower::cap() const {
  const std::size_t n = score.events.size();
  const std::size_t k = current ? *current + std::min<std::uint64_t>(unaccepted, 8) + 1 : 0;
  return (k < n ? score.events[k].beat : score.total_beats) - 0.001;
}

double CuedFollower::target(double now) const {
  return std::max(std::min(pos + std::max(now - t0, 0.0) / seconds_per_beat, cap()), pos);
}

void CuedFollower::tick(double now) {
  const double s = seconds_per_beat;
  if (now < cue_time) {
    display.reset();
    return;
  }
  if (!display) {
    const double at_cue = std::max(std::max(std::min(pos + std::max(cue_time - t0, 0.0) / s, cap()), pos), 0.0);
    display = {now, std::min(target(now), at_cue)};
    return;
  }
  const auto [tl, d] = *display;
  // After 0.2 s of silence the beat is held if one of the last four events begun should still be
  // sounding. Storing `now` keeps the held time out of the next tick's `dt`.
  if (const auto* q = std::get_if<SilentSince>(&silence); q && now - q->time > 0.2) {
    std::size_t j = 0;
    for (const auto& e : score.events)
      if (e.beat <= d) ++j;
    for (std::size_t back = 1; back <= 4 && back <= j; ++back) {
      const auto& e = score.events[j - back];
      if (e.beat + e.span > d + 0.000001) {
        display = {now, d};
        return;
      }
    }
  }
  const double dt = std::max(now - tl, 0.0);
  const double rate = now - last_activity > 1.5 * s ? 0.0 : 1.0 / s;
  const double advanced = d + dt * rate;
  const double goal = target(now);
  const double error = goal - advanced;
  const bool was_back = went_back;
  if (goal >= d - 0.75 && went_back) went_back = false;
  double beat;
  if ((was_back && goal < d - 0.75) || std::fabs(error) > 4) {
    went_back = false;
    beat = goal;
  } else {
    // Closes the error with a time constant of 0.35 s, without moving backwards and at no more
    // than twice the tempo. For dt = 0.035 about 9.5% of the error goes.
    const double hi = d + 2 * dt / s;
    const double lead = unaccepted == 0 && unmatched == 0 ? 0.5 : 0.0;
    const double v = std::clamp(advanced + (1 - std::exp(-dt / 0.35)) * error, d, std::max(d, hi));
    beat = std::min(v, std::max(goal + lead, d));
  }
  display = {now, std::min(beat, score.total_beats - 0.001)};
}

std::optional<follow::FollowedBar> CuedFollower::bar(double now) const {
  const auto& bars = score.bars;
  if (now < cue_time) {
    if (bars.empty()) return std::nullopt;
    return follow::FollowedBar{follow::BarSource::Cued, 0.0f, bars.front().second, now};
  }
  if (now - last_strike > 4) return std::nullopt;
  const double beat = display ? display->second : target(now);
  std::optional<std::size_t> k;
  for (std::size_t i = 0; i < bars.size(); ++i)
    if (bars[i].first <= beat) k = i;
  if (!k) return std::nullopt;
  const double b0 = bars[*k].first;
  const double b1 = *k + 1 < bars.size() ? bars[*k + 1].first : score.total_beats;
  const float progress = b1 > b0 ? static_cast<float>(std::clamp((beat - b0) / (b1 - b0), 0.0, 1.0)) : 0.0f;
  return follow::FollowedBar{follow::BarSource::Cued, progress, bars[*k].second, t0};
}

// Cuts the band around the beat `w` at the bar lines and at `w`. A bar from 4 to 8 with w = 5,
// behind 2 and ahead 4 gives fractions 0 to 0.25 and 0.25 to 1, offsets -1 to 0 and 0 to 3.
std::vector<LitPiece> CuedFollower::lit(double now, double behind, double ahead) const {
  std::vector<LitPiece> out;
  if (!bar(now)) return out;
  const double w = now < cue_time ? 0.0 : display ? display->second : target(now);
  const double T = score.total_beats;
  const double lo = std::max(w - behind, 0.0), hi = std::min(w + ahead, T);
  const auto& bars = score.bars;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double D = bars[i].first;
    const double C = i + 1 < bars.size() ? bars[i + 1].first : T;
    if (!(D < hi && C > D && C > lo)) continue;
    const double E = std::max(lo, D), F = std::min(hi, C);
    const auto piece = [&](double p0, double p1) {
      out.push_back({bars[i].second, static_cast<float>((p0 - D) / (C - D)), static_cast<float>((p1 - D) / (C - D)),
                     static_cast<float>(p0 - w), static_cast<float>(p1 - w)});
    };
    if (E < w && w < F) {
      piece(E, w);
      piece(w, F);
    } else {
      piece(E, F);
    }
  }
  return out;
}

}  // namespace shared::audio_tracker::cued
