#pragma once
// The rehearsal timeline: every dated mark of a document in the order it was made, grouped by
// moment, and the scrubber that steps and plays through those moments while the page shows only
// the marks made up to the moment shown (the cut-off).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::rehearsal_timeline {

struct MarkAnchor {
  std::uint16_t page_index = 0;
  std::array<float, 2> point = {0, 0};  // page-normalised x, y
  bool operator==(const MarkAnchor&) const = default;
};

// The leading fields of the stored records a mark's anchor is read from; the rest of a record
// is not read.
struct PointHead {
  std::string _id;
  std::string _author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};
  TESSALINE_RECORD(PointHead, _id, _author, page_index, pos)
};
struct SegmentHead {
  std::string _id;
  std::string _author;
  std::uint16_t page_index = 0;
  std::array<float, 2> start = {0, 0};
  std::array<float, 2> end = {0, 0};
  TESSALINE_RECORD(SegmentHead, _id, _author, page_index, start, end)
};
struct PathHead {
  std::string _id;
  std::string _author;
  std::uint16_t page_index = 0;
  std::vector<std::array<float, 2>> points;
  TESSALINE_RECORD(PathHead, _id, _author, page_index, points)
};

// The anchor of one stored record, read from the head of its binary encoding (or the whole
// record for the guides, tapes and bar fixes); none for an unknown map or bytes that do not read.
std::optional<MarkAnchor> mark_anchor(std::string_view map, std::span<const std::uint8_t> bytes);

// The 27 maps of dated marks in reading order, with their labels.
struct TimelineKind {
  std::string_view map;
  std::string_view label;
};
std::span<const TimelineKind> timeline_kinds();

struct TimelineEntry {
  std::string id;
  std::string map;
  std::string text;
  std::string kind;
  std::optional<MarkAnchor> anchor;
  std::uint64_t at_ms = 0;
  static TimelineEntry for_located_mark(std::string_view map, std::string_view id, std::optional<MarkAnchor> anchor);
};

struct RehearsalTimelineIndex {
  std::vector<TimelineEntry> entries;
  std::vector<std::uint64_t> stamps;
  static RehearsalTimelineIndex make(std::vector<TimelineEntry> entries);
  std::size_t position(std::optional<std::uint64_t> cutoff) const;
  std::optional<std::uint64_t> shown_timestamp(std::optional<std::uint64_t> cutoff) const;
  const TimelineEntry* newest_visible(std::optional<std::uint64_t> cutoff) const;
  const TimelineEntry* step_forward_target(std::optional<std::uint64_t> cutoff) const;
  const TimelineEntry* step_backward_target(std::optional<std::uint64_t> cutoff) const;
};

struct TimelineScrubber {
  std::optional<std::uint64_t> cutoff;
  std::uint64_t elapsed = 0;
  bool playing = false;
  std::uint8_t speed = 0;  // 1x, 2x, 4x

  void scrub_to(const RehearsalTimelineIndex& index, std::size_t position);
  void to_start(const RehearsalTimelineIndex& index);
  void step_forward(const RehearsalTimelineIndex& index);
  void step_backward(const RehearsalTimelineIndex& index);
  void toggle_play(const RehearsalTimelineIndex& index);
  // True when the moment shown changed.
  bool tick(const RehearsalTimelineIndex& index, std::uint64_t dt_ms);
  void settle(const RehearsalTimelineIndex& index);
  std::uint64_t step_ms() const { return 250u >> speed; }

 private:
  void move_to(const RehearsalTimelineIndex& index, std::size_t position);
};

}  // namespace shared::rehearsal_timeline
