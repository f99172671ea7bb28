#pragma once
// The rehearsal timeline: every dated mark of the document in the order it was made, grouped by
// moment, and the scrubber that steps and plays through those moments while the canvas shows
// only the marks made up to the moment shown (the cut-off).
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/tools/tool_type.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::document_actions {

struct MarkAnchor {
  std::uint16_t page_index = 0;
  float x = 0, y = 0;
  bool operator==(const MarkAnchor&) const = default;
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

// Count and hash of the document's dated marks: cheap enough for every frame, changed by adding
// or removing a dated mark, not by editing one in place.
struct TimelineFingerprint {
  std::uint64_t count = 0;
  std::uint64_t hash = 0;
  bool operator==(const TimelineFingerprint&) const = default;
};
TimelineFingerprint fingerprint(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn);
RehearsalTimelineIndex timeline_index(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn);

// The application's side: open or closed, the index kept fresh, the tool put away while a past
// moment is shown.
struct RehearsalTimeline {
  TimelineScrubber scrubber;
  bool open = false;
  std::optional<double> last_tick_s;
  RehearsalTimelineIndex index;
  std::optional<std::string> doc_id;
  std::optional<TimelineFingerprint> built;
  std::optional<tools::ToolType> put_away;
  // While open, a watch on the document gathers the (map, key) pairs its writes touched, so that
  // a frame scans the document only when a dated mark came or went: editing a mark in place, or
  // writing nothing, costs no scan. A change inside a nested value asks for a full look.
  struct Touched {
    std::vector<std::pair<std::string, std::string>> keys;
    bool everything = false;
  };
  std::shared_ptr<Touched> touched = std::make_shared<Touched>();
  std::set<std::pair<std::string, std::string>> indexed;  // (map, id) of the index's entries
  std::optional<std::uint64_t> watch;
};

// What the lock acts on.
struct TimelineLockTarget {
  tools::ToolType& active_tool;
  bool read_only = false;
  bool& text_editing;  // closed without committing
  bool& selection;     // the Mover's selection and the mark dragged with it
};

void refresh_timeline_index(RehearsalTimeline& t, const platform::crdt::Doc& doc);
void apply_timeline_lock(RehearsalTimeline& t, TimelineLockTarget target);
void toggle_rehearsal_timeline(RehearsalTimeline& t, platform::crdt::Doc& doc, bool has_pages,
                               TimelineLockTarget target);
// One frame while open: a new document or no pages closes it; else refresh, and while playing
// advance by the time since the last tick (whole milliseconds, nearest). True when a repaint is
// wanted soon.
bool timeline_frame(RehearsalTimeline& t, platform::crdt::Doc& doc, bool has_pages, double now_s,
                    TimelineLockTarget target);

}  // namespace client::document_actions
