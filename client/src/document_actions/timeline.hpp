#pragma once
// The rehearsal timeline on the application's side: the index built from the collaborative
// document and kept fresh, the scrubber's moment followed each frame, and the tools put away while
// a past moment is shown. The index and the scrubber are shared/src/rehearsal_timeline.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/tools/tool_type.hpp"
#include "shared/src/rehearsal_timeline/rehearsal_timeline.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::document_actions {

using shared::rehearsal_timeline::mark_anchor;
using shared::rehearsal_timeline::MarkAnchor;
using shared::rehearsal_timeline::RehearsalTimelineIndex;
using shared::rehearsal_timeline::timeline_kinds;
using shared::rehearsal_timeline::TimelineEntry;
using shared::rehearsal_timeline::TimelineKind;
using shared::rehearsal_timeline::TimelineScrubber;

// Count and hash of the document's dated marks: cheap enough for every frame, changed by adding
// or removing a dated mark, not by editing one in place.
struct TimelineFingerprint {
  std::uint64_t count = 0;
  std::uint64_t hash = 0;
  bool operator==(const TimelineFingerprint&) const = default;
};
// A fingerprint no document has (its count is more marks than a document can hold): set to force
// the next refresh to build the index.
inline constexpr TimelineFingerprint kNoFingerprint{UINT64_MAX, UINT64_MAX};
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
  TimelineFingerprint built = kNoFingerprint;
  std::optional<tools::ToolType> put_away;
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
// One frame while open: a new document or no pages closes it; else `refresh`, and while playing
// advance by the time since the last tick (whole milliseconds, nearest) and `lock`; `lock` once
// more at the end (and after closing). The application hands in its own refresh and lock. True
// when a repaint is wanted soon.
bool timeline_frame(RehearsalTimeline& t, const platform::crdt::Doc& doc, bool has_pages, double now_s,
                    const std::function<void()>& refresh, const std::function<void()>& lock);

}  // namespace client::document_actions
