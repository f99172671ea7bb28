/*
 * Cuts incoming samples into steps of about 10 ms and hands the notes found in each step to
 * whichever of the three followers exist. Within a step the bar follower goes first, then the cued
 * start, then the page-turn tracker, whose decision may begin the next pass or emit a turn.
 * Setting a page chooses its pass from the turns already counted for it, so those counts outlive
 * the tracker. The queries measure time on the front end's clock, which moves with the samples
 * pushed and not with wall time.
 */
#include "shared/src/audio_tracker/session.hpp"

#include <algorithm>
#include <cmath>

namespace shared::audio_tracker {

AcousticSession::AcousticSession(std::uint32_t sample_rate, const AcousticPageTurnConfig& c)
    : frontend(sample_rate, c.sanitized().instrument_pitch_range.low_midi,
               c.sanitized().instrument_pitch_range.high_midi),
      chunk(std::max<std::uint64_t>(1, sample_rate / 100)),
      config(c.sanitized()) {}

const std::vector<TrackerEvent>& AcousticSession::process(std::span<const float> samples) {
  std::vector<TrackerEvent>& events = events_;
  events.clear();
  for (std::size_t at = 0; at < samples.size(); at += chunk) {
    const auto step = samples.subspan(at, std::min<std::size_t>(chunk, samples.size() - at));
    const std::vector<onset::Observation>& observations_ = frontend.push(step);
    if (follower)
      for (const auto& o : observations_) follower->observe(o);
    const double now = frontend.now();
    if (cued) {
      for (double t : frontend.unpitched_strikes) {
        // A strike may lead the cue by a quarter of a count-in beat: with beats of 0.6 s, one 0.15
        // s early still counts and an earlier one is dropped.
        if (t < cued->cue_time - 0.25 * cued->count_in_spb) continue;
        cued->resume(t);
        cued->last_strike = std::max(cued->last_strike, t);
        cued->last_activity = std::max(cued->last_activity, t);
        ++cued->unaccepted;
      }
      for (const auto& o : observations_) cued->observe(o);
      const auto& levels = frontend.recent_levels;
      const bool quiet = levels.empty() || levels.back() < 0.004f;
      if (quiet) {
        // The start of a silence is stamped once. Stamping it at every quiet step would shrink the
        // gap recorded when sound returns to a single step.
        if (std::holds_alternative<cued::Sounding>(cued->silence)) cued->silence = cued::SilentSince{now};
      } else {
        if (const auto* s = std::get_if<cued::SilentSince>(&cued->silence)) cued->last_gap = {{s->time, now}};
        cued->silence = cued::Sounding{};
      }
      cued->tick(now);
    }
    if (tracker) {
      for (const auto& o : observations_) tracker->observe(o);
      // The decision is held by value because both branches below replace or destroy the tracker
      // that made it.
      const alignment::PassDecision d = tracker->decide(now);
      if (d.kind == alignment::PassKind::Advance) {
        ++pass;
        start_pass();
      } else if (d.kind == alignment::PassKind::Turn) {
        ++turns_by_page[score.page];
        tracker.reset();
        events.push_back(Turn{d.next_page, now});
      }
    }
    if (observations_.empty()) continue;
    Position p{score.page, 0, 0.0f, false};
    if (tracker) {
      if (const auto tp = tracker->position()) {
        const auto& e = tracker->events[tp->event];
        const double s = tp->tempo_known ? tp->seconds_per_beat : 0.3;
        // The bar is withheld early in a pass that has lead beats. With 4 lead beats, an event at
        // beat 0, 0.5 s per beat and an anticipation of 1, that lasts 0.5 x (4 x 0.75 + 1) = 2 s.
        const bool young = tracker->lead_beats > 0 &&
                           now - tracker->pass_start < s * ((tracker->lead_beats + e.beat) * 0.75 + tracker->anticipation);
        if (!young) p = Position{score.page, e.bar, tp->confidence, e.in_last_system};
      }
    }
    if (!last_position || !(*last_position == p)) {
      last_position = p;
      events.push_back(p);
    }
  }
  return events;
}

void AcousticSession::set_page(anchors::TrackerScore s) {
  const auto found = turns_by_page.find(s.page);
  const std::uint64_t q = found == turns_by_page.end() ? 0 : found->second;
  std::uint64_t n = 0, leaving = 0;
  // Steps past as many page-leaving segments as turns were made. With exits stay, leave, leave and
  // one turn made, n stops at 2, the third segment.
  while (n < s.segments.size() && leaving < q) {
    if (s.segments[n].exit == anchors::SegmentExit::LeavesPages) ++leaving;
    ++n;
  }
  // A page shown again after all its passes were played is a new take from it (the player went
  // back to the start): it is followed from its first pass, and the turns count afresh.
  if (leaving < q || n >= s.segments.size()) {
    n = 0;
    turns_by_page.clear();
  }
  score = std::move(s);
  pass = n;
  start_pass();
}

void AcousticSession::start_pass() {
  if (pass < score.segments.size())
    tracker.emplace(score.segments[pass], static_cast<double>(config.anticipation_beats), frontend.now(),
                    config.min_confidence);
  else
    tracker.reset();
}

void AcousticSession::set_follow(std::optional<anchors::TrackerScore> s) {
  follower.reset();
  if (s) follower.emplace(std::move(*s));
}

bool AcousticSession::cue(anchors::CuedScore s, double delay, double seconds_per_beat) {
  // The negated test also refuses NaN. Refusing before the emplace leaves a cue already running
  // untouched.
  if (!(seconds_per_beat > 0) || !std::isfinite(seconds_per_beat)) return false;
  cued.emplace(std::move(s), frontend.now() + delay, seconds_per_beat);
  return true;
}

void AcousticSession::uncue() { cued.reset(); }

bool AcousticSession::cued_live() const {
  if (!cued) return false;
  const cued::CuedFollower& f = *cued;
  const double now = frontend.now();
  if (now - f.last_strike <= 4) return true;
  const std::size_t n = f.score.events.size();
  if ((f.current && *f.current + 1 == n) || (n == 0 && !f.current)) return false;
  // Strikes not yet accepted push the expected event further on, by at most 8: with current 5 and
  // 2 unaccepted, event 8 is next.
  const std::size_t k = f.current ? *f.current + std::min<std::uint64_t>(f.unaccepted, 8) + 1 : 0;
  const double next = k < n ? f.score.events[k].beat : f.score.total_beats;
  // The position runs on with the clock but waits just short of the next event, so a pause before
  // it does not end the cue.
  const double e =
      std::max(std::min(f.pos + std::max(now - f.t0, 0.0) / f.seconds_per_beat, next - 0.001), f.pos);
  return e < f.score.total_beats - 0.01;
}

std::optional<follow::FollowedBar> AcousticSession::followed_bar() const {
  const double now = frontend.now();
  if (cued_live()) return cued->bar(now);
  if (follower && follower->last_bar && now - follower->last_bar->time < 4) return follower->last_bar;
  return std::nullopt;
}

std::vector<cued::LitPiece> AcousticSession::lit(double behind, double ahead) const {
  if (!cued_live()) return {};
  return cued->lit(frontend.now(), behind, ahead);
}

bool AcousticSession::is_cued() const { return cued_live(); }

bool AcousticSession::is_following_cue() const { return cued && frontend.now() >= cued->cue_time && cued_live(); }

}  // namespace shared::audio_tracker
