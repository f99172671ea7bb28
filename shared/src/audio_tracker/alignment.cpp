/*
 * Follows a player through one segment by dynamic programming and decides when to move on. For
 * each expected event, `columns` holds the cheapest path ending there, while `start` is the path
 * that has matched nothing yet. Each strike builds new columns from the old ones, position() reads
 * the cheapest, and decide() turns that into a wait, an advance or a page turn. After an advance
 * or a turn, `finished` makes further strikes count for nothing and further decisions wait.
 */
#include "shared/src/audio_tracker/alignment.hpp"

#include <algorithm>
#include <cmath>

namespace shared::audio_tracker::alignment {

float match_cost(const Observation& o, const std::vector<std::uint8_t>& expected) {
  // With fewer than two chord notes the strike is judged by its single pitch, otherwise by the
  // chord alone.
  if (o.chord.len < 2) {
    if (expected.empty()) return 1.0f;
    // c is the distance to the nearest expected note, d the distance from lying exactly an octave
    // off one. With 64 expected, 64.3 costs 0, 52.2 costs 0.35 and 66 costs 1.
    float c = 1e9f, d = 1e9f;
    for (std::uint8_t e : expected) {
      const float diff = std::fabs(o.midi - static_cast<float>(e));
      c = std::min(c, diff);
      d = std::min(d, std::fabs(diff - 12.0f));
    }
    return c < 0.5f ? 0.0f : d < 0.5f ? 0.35f : 1.0f;
  }
  const std::size_t h = o.chord.len;
  // f counts heard notes expected at that very pitch, g those whose pitch class is expected.
  std::size_t f = 0, g = 0;
  for (std::uint8_t n : o.chord.used()) {
    if (std::find(expected.begin(), expected.end(), n) != expected.end()) ++f;
    if (std::any_of(expected.begin(), expected.end(), [&](std::uint8_t e) { return e % 12 == n % 12; })) ++g;
  }
  const std::size_t m = std::min<std::size_t>(expected.size(), 2);
  if (f >= m) {
    // Besides the m hits, at least half of what was heard must fit, unless just one note is
    // expected. Two exact hits among four heard notes cost 0; among five they no longer do.
    if (expected.size() == 1 || 2 * f >= h) return 0.0f;
    if (g < m) return 1.0f;
    return 2 * g >= h ? 0.35f : 1.0f;
  }
  if (g < m) return 1.0f;
  if (expected.size() == 1) return 0.35f;
  return 2 * g >= h ? 0.35f : 1.0f;
}

Path Path::step(const Path& old, const std::optional<Match>& input, float x) {
  Path p = old;
  p.cost = old.cost + x;
  if (!input) {
    p.streak = 0;
    p.last_system_streak = 0;
    p.confidence = old.confidence * 0.7f;
    return p;
  }
  p.pairs.push_back({input->time, input->beat});
  if (p.pairs.size() > 8) p.pairs.erase(p.pairs.begin());
  p.streak = old.streak + 1;
  p.last_system_streak = input->in_last_system ? old.last_system_streak + 1 : 0;
  // Confidence climbs toward 1 with matches and shrinks by 0.7 without: from 0, five matches in a
  // row give 0.30, 0.51, 0.66, 0.76, 0.83.
  p.confidence = old.confidence * 0.7f + 0.3f;
  return p;
}

AcousticTracker::AcousticTracker(const ScoreSegment& s, double anticipation_, double pass_start_, float min_conf)
    : exit(s.exit),
      next_page(s.next_page),
      events(s.events),
      total_beats(s.total_beats),
      lead_beats(s.lead_beats),
      columns(s.events.size()),
      anticipation(anticipation_),
      pass_start(pass_start_),
      min_confidence(min_conf) {}

namespace {
// On equal cost the path offered first stays, so the order of the offers in observe() matters.
void offer_path(std::optional<Path>& slot, Path candidate) {
  if (!slot || candidate.cost < slot->cost) slot = std::move(candidate);
}
}  // namespace

void AcousticTracker::observe(const Observation& o) {
  if (finished) return;
  const double t = o.time;
  const std::size_t n = events.size();
  // The new columns are built apart from the old ones; updating in place would let one strike
  // carry a path over several events.
  next_.assign(n, std::nullopt);
  for (std::size_t i = 0; i < n; ++i) {
    const float c = match_cost(o, events[i].notes);
    const std::optional<Match> input =
        c == 0.0f ? std::optional<Match>(Match{t, events[i].beat, events[i].in_last_system}) : std::nullopt;
    // Beginning at the first event is free; joining the segment anywhere later costs 2.
    offer_path(next_[i], Path::step(start, input, c + (i == 0 ? 0.0f : 2.0f)));
    if (i > 0)
      for (std::size_t k = 0; k <= std::min<std::size_t>(i - 1, 3); ++k) {
        // k is the number of events skipped, at 0.6 each: event 5 can be reached from 4, 3, 2 or
        // 1, the last for 1.8 extra.
        const std::size_t j = i - 1 - k;
        if (columns[j]) offer_path(next_[i], Path::step(*columns[j], input, c + 0.6f * static_cast<float>(k)));
      }
    if (columns[i]) {
      // A strike that matches the event the path already stands on keeps the path there cheaply.
      // The streaks and confidence that step() lowers are put back, and no pair is added, so the
      // tempo still rests on the first strike.
      if (c == 0.0f) {
        Path stay = Path::step(*columns[i], std::nullopt, 0.25f);
        stay.streak = columns[i]->streak;
        stay.last_system_streak = columns[i]->last_system_streak;
        stay.confidence = columns[i]->confidence;
        offer_path(next_[i], std::move(stay));
      } else {
        offer_path(next_[i], Path::step(*columns[i], std::nullopt, 0.7f));
      }
    }
  }
  // Has to follow the loop, which extends the old `start`.
  start = Path::step(start, std::nullopt, 0.5f);
  float m = start.cost;
  for (const auto& p : next_)
    if (p) m = std::min(m, p->cost);
  // Taking the lowest cost off all paths keeps their differences and stops the costs from growing
  // with every strike.
  start.cost -= m;
  for (auto& p : next_)
    if (p) p->cost -= m;
  start.confidence = 0;
  columns.swap(next_);
}

std::optional<TrackerPosition> AcousticTracker::position() const {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i]) continue;
    // Among equal costs the later event wins.
    if (!best || std::strong_order(columns[i]->cost, columns[*best]->cost) <= 0) best = i;
  }
  if (!best || columns[*best]->cost > start.cost) return std::nullopt;
  const Path& p = *columns[*best];
  TrackerPosition out;
  out.event = *best;
  out.confidence = p.confidence;
  out.streak = p.streak;
  out.last_system_streak = p.last_system_streak;
  if (!p.pairs.empty()) {
    const double span = p.pairs.back().second - p.pairs.front().second;
    // A tempo needs matches at least half a beat apart, which also rules out dividing by zero.
    // Pairs from (10 s, beat 4) to (12 s, beat 8) give 0.5 seconds per beat.
    if (span >= 0.5) {
      out.seconds_per_beat = (p.pairs.back().first - p.pairs.front().first) / span;
      out.tempo_known = out.seconds_per_beat > 0.05 && out.seconds_per_beat < 4.0;
    }
  }
  return out;
}

PassDecision AcousticTracker::decide(double now) {
  if (finished) return {};
  const auto p = position();
  if (!p || p->confidence < min_confidence) return {};
  const ScoreEvent& e = events[p->event];
  const double spb = p->tempo_known ? p->seconds_per_beat : 0.3;
  // Waits until the music before this event could have been played, at three quarters of its
  // length. With 4 lead beats, an event at beat 2, 0.5 s per beat and an anticipation of 1, that
  // is 2.75 s.
  if (lead_beats > 0 && now - pass_start < spb * (0.75 * (lead_beats + e.beat) + anticipation)) return {};
  if (exit != SegmentExit::LeavesPages) {
    if (p->last_system_streak > 0 && p->event + 1 == events.size()) {
      finished = true;
      return {PassKind::Advance, 0};
    }
    return {};
  }
  std::size_t in_last = 0;
  for (const ScoreEvent& ev : events) in_last += ev.in_last_system ? 1 : 0;
  if (!e.in_last_system) return {};
  // The streak asked for is the number of events in the last system, at most 3.
  if (p->last_system_streak < (in_last == 0 ? 1u : static_cast<std::uint32_t>(std::min<std::size_t>(in_last, 3))))
    return {};
  if (!p->tempo_known) return {};
  const auto& column = columns[p->event];
  if (!column || column->pairs.empty()) return {};
  const double last = column->pairs.back().first;
  // The turn has a window after the last match. At 0.5 s per beat, with the event at beat 14 of
  // 16, a span of 1 and an anticipation of 1, it opens after 0.5 s and closes after 0.75 s.
  if (now > last + spb * (e.span + 0.5)) return {};
  if (now < last + spb * (total_beats - e.beat - anticipation)) return {};
  finished = true;
  return {PassKind::Turn, next_page};
}

}  // namespace shared::audio_tracker::alignment
