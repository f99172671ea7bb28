/*
 * Orders dated marks by time and moves a cutoff through their distinct times.
 * RehearsalTimelineIndex::make sorts the entries and derives stamps from them, and the lookups are
 * binary searches that rely on that order. An empty cutoff shows everything; a set one shows the
 * marks at or before it. The scrubber stores that time and not a position, so its steps ask the
 * index for the position, shift it and turn it back with move_to.
 */
#include "client/src/document_actions/timeline.hpp"

#include "client/src/sync/markup_watch.hpp"

#include <algorithm>

#include "shared/src/markup_access/markup_access.hpp"

namespace client::document_actions {

namespace {

// The maps of dated marks and their labels: the ones the room's arrival flashes watch.
const std::vector<TimelineKind>& kinds() {
  // Built on the first call and kept, so the span from timeline_kinds stays valid.
  static const std::vector<TimelineKind> k = [] {
    std::vector<TimelineKind> out;
    for (const auto& [map, label] : sync::markup_flash::watched_maps()) out.push_back({map, label});
    return out;
  }();
  return k;
}

}  // namespace

std::span<const TimelineKind> timeline_kinds() { return kinds(); }

TimelineEntry TimelineEntry::for_located_mark(std::string_view map, std::string_view id,
                                              std::optional<MarkAnchor> anchor) {
  TimelineEntry e;
  e.id = std::string(id);
  e.map = std::string(map);
  e.kind = "Mark";
  for (const auto& k : kinds())
    if (k.map == map) e.kind = std::string(k.label);
  e.anchor = anchor;
  e.at_ms = shared::markup_access::created_at_ms_from_id(id);
  return e;
}

RehearsalTimelineIndex RehearsalTimelineIndex::make(std::vector<TimelineEntry> entries) {
  RehearsalTimelineIndex index;
  for (auto& e : entries)
    if (e.at_ms != 0) index.entries.push_back(std::move(e));
  std::stable_sort(index.entries.begin(), index.entries.end(), [](const TimelineEntry& a, const TimelineEntry& b) {
    if (a.at_ms != b.at_ms) return a.at_ms < b.at_ms;
    // Marks with the same time are ordered by id, which fixes which of them counts as the newest.
    return a.id < b.id;
  });
  for (const auto& e : index.entries)
    if (index.stamps.empty() || index.stamps.back() != e.at_ms) index.stamps.push_back(e.at_ms);
  return index;
}

// Counts the stamps at or before the cutoff: with stamps 10, 20, 30 a cutoff of 25 gives 2, one of
// 9 gives 0, and none gives 3.
std::size_t RehearsalTimelineIndex::position(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return stamps.size();
  return static_cast<std::size_t>(std::upper_bound(stamps.begin(), stamps.end(), *cutoff) - stamps.begin());
}

std::optional<std::uint64_t> RehearsalTimelineIndex::shown_timestamp(std::optional<std::uint64_t> cutoff) const {
  const auto k = position(cutoff);
  if (k == 0) return std::nullopt;
  return stamps[k - 1];
}

namespace {
const TimelineEntry* newest_at_or_before(const std::vector<TimelineEntry>& entries, std::uint64_t t) {
  auto it = std::upper_bound(entries.begin(), entries.end(), t,
                             [](std::uint64_t v, const TimelineEntry& e) { return v < e.at_ms; });
  if (it == entries.begin()) return nullptr;
  return &*std::prev(it);
}
}  // namespace

const TimelineEntry* RehearsalTimelineIndex::newest_visible(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return entries.empty() ? nullptr : &entries.back();
  return newest_at_or_before(entries, *cutoff);
}

const TimelineEntry* RehearsalTimelineIndex::step_forward_target(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return nullptr;
  const auto k = position(cutoff);
  if (k >= stamps.size()) return nullptr;
  if (k + 1 == stamps.size()) return &entries.back();
  // stamps[k] is the first stamp still hidden, so this is the newest mark the next step reveals.
  return newest_at_or_before(entries, stamps[k]);
}

const TimelineEntry* RehearsalTimelineIndex::step_backward_target(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return stamps.empty() ? nullptr : &entries.back();
  if (position(cutoff) == 0) return nullptr;
  return newest_at_or_before(entries, *cutoff);
}

// The inverse of position. At n or more the cutoff is cleared, which also covers an empty index,
// so stamps[0] is read only when it exists. With stamps 10, 20, 30, p from 0 to 3 gives 9, 10, 20
// and none.
void TimelineScrubber::move_to(const RehearsalTimelineIndex& index, std::size_t p) {
  const auto n = index.stamps.size();
  if (p >= n)
    cutoff.reset();
  else if (p > 0)
    cutoff = index.stamps[p - 1];
  else
    cutoff = index.stamps[0] == 0 ? 0 : index.stamps[0] - 1;
}

void TimelineScrubber::scrub_to(const RehearsalTimelineIndex& index, std::size_t p) {
  playing = false;
  elapsed = 0;
  move_to(index, p);
}

void TimelineScrubber::to_start(const RehearsalTimelineIndex& index) {
  playing = false;
  elapsed = 0;
  if (index.stamps.empty())
    cutoff.reset();
  else
    move_to(index, 0);
}

void TimelineScrubber::step_forward(const RehearsalTimelineIndex& index) {
  playing = false;
  elapsed = 0;
  move_to(index, index.position(cutoff) + 1);
}

void TimelineScrubber::step_backward(const RehearsalTimelineIndex& index) {
  playing = false;
  elapsed = 0;
  if (index.stamps.empty()) {
    cutoff.reset();
    return;
  }
  // An empty cutoff counts as position n, so the first step back hides the newest stamp.
  const auto k = index.position(cutoff);
  move_to(index, k == 0 ? 0 : k - 1);
}

void TimelineScrubber::toggle_play(const RehearsalTimelineIndex& index) {
  if (playing) {
    playing = false;
    return;
  }
  elapsed = 0;
  if (index.entries.empty()) return;
  // Play pressed with everything shown starts over from before the first mark.
  if (!cutoff) move_to(index, 0);
  playing = true;
}

bool TimelineScrubber::tick(const RehearsalTimelineIndex& index, std::uint64_t dt) {
  if (!playing) return false;
  const auto before = cutoff;
  elapsed = dt > UINT64_MAX - elapsed ? UINT64_MAX : elapsed + dt;
  const std::uint64_t step = step_ms();
  // A long frame can take several steps. The last stamp is not stored as the cutoff: reaching it
  // clears the cutoff and ends play, so from 9 stamps 10, 20, 30 give 10, 20, then none.
  while (elapsed >= step) {
    const auto k = index.position(cutoff);
    if (k + 1 >= index.stamps.size()) {
      playing = false;
      cutoff.reset();
      elapsed = 0;
      break;
    }
    cutoff = index.stamps[k];
    elapsed -= step;
  }
  return before != cutoff;
}

void TimelineScrubber::settle(const RehearsalTimelineIndex& index) {
  // A cutoff at or past the last stamp hides nothing, so it becomes the empty one and play ends,
  // as when a rebuilt index has lost its newest marks.
  if (!cutoff || index.stamps.empty() || *cutoff >= index.stamps.back()) {
    cutoff.reset();
    playing = false;
    elapsed = 0;
  }
}

}  // namespace client::document_actions
