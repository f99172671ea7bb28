// Keeping the rehearsal timeline's index up to date with the document: built whole when the
// marks' fingerprint changes; and the tools put away while the past is shown.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "client/src/document_actions/timeline.hpp"
#include "shared/src/markup_access/markup_access.hpp"

namespace client::document_actions {

TimelineFingerprint fingerprint(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn) {
  TimelineFingerprint f;
  for (const auto& k : timeline_kinds()) {
    auto map = doc.get_map(k.map);
    if (!map) continue;
    map->for_each(txn, [&](std::string_view key, const platform::crdt::Value&) {
      const std::uint64_t t = shared::markup_access::created_at_ms_from_id(key);
      if (t == 0) return;
      f.hash = (t * 0x9E3779B97F4A7C15ull) ^ std::rotl(f.hash, 7);
      ++f.count;
    });
  }
  return f;
}

RehearsalTimelineIndex timeline_index(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn) {
  std::vector<TimelineEntry> entries;
  for (const auto& k : timeline_kinds()) {
    auto map = doc.get_map(k.map);
    if (!map) continue;
    map->for_each(txn, [&](std::string_view key, const platform::crdt::Value& value) {
      std::optional<MarkAnchor> anchor;
      if (value.is_bytes()) anchor = mark_anchor(k.map, value.as_bytes());
      entries.push_back(TimelineEntry::for_located_mark(k.map, key, anchor));
    });
  }
  return RehearsalTimelineIndex::make(std::move(entries));
}

namespace {
// Every document draws a unique guid of its own when made, so another document, even one written
// under the same client id, has another identity.
const std::string& doc_identity(const platform::crdt::Doc& doc) { return doc.guid(); }

// Back to closed; the caller applies the lock then (with no cutoff it gives the tool back).
void close_timeline(RehearsalTimeline& t) {
  t.scrubber.cutoff.reset();
  t.scrubber.elapsed = 0;
  t.scrubber.playing = false;
  t.open = false;
  t.index = {};
  t.last_tick_s.reset();
  t.doc_id.reset();
}
}  // namespace

void refresh_timeline_index(RehearsalTimeline& t, const platform::crdt::Doc& doc) {
  auto txn = doc.transact();
  if (!txn) return;
  const TimelineFingerprint now = fingerprint(doc, *txn);
  if (t.built == now) return;
  t.index = timeline_index(doc, *txn);
  t.built = now;
  t.scrubber.settle(t.index);
}

void apply_timeline_lock(RehearsalTimeline& t, TimelineLockTarget target) {
  if (t.scrubber.cutoff) {
    // Auditioning a passage only listens: the reduced rail offers its key while the past is
    // shown, and the options bar shows its row then, so it stays in hand.
    if (target.active_tool != tools::ToolType::None && target.active_tool != tools::ToolType::PassageAudition) {
      if (!t.put_away) t.put_away = target.active_tool;
      target.active_tool = tools::ToolType::None;
    }
    target.text_editing = false;
    target.selection = false;
    return;
  }
  if (!t.put_away) return;
  const auto tool = *t.put_away;
  t.put_away.reset();
  if (!target.read_only && target.active_tool == tools::ToolType::None) target.active_tool = tool;
}

void toggle_rehearsal_timeline(RehearsalTimeline& t, platform::crdt::Doc& doc, bool has_pages,
                               TimelineLockTarget target) {
  if (t.open) {
    close_timeline(t);
    apply_timeline_lock(t, target);
    return;
  }
  if (!has_pages) return;
  t.open = true;
  t.doc_id = doc_identity(doc);
  t.built = kNoFingerprint;
  refresh_timeline_index(t, doc);
}

bool timeline_frame(RehearsalTimeline& t, const platform::crdt::Doc& doc, bool has_pages, double now_s,
                    const std::function<void()>& refresh, const std::function<void()>& lock) {
  if (!t.open) return false;
  if (!has_pages || t.doc_id != doc_identity(doc)) {
    close_timeline(t);
    lock();
    return false;
  }
  refresh();
  bool repaint = false;
  if (t.scrubber.playing) {
    std::uint64_t dt = 0;
    if (t.last_tick_s) dt = static_cast<std::uint64_t>(std::max(0.0, std::round((now_s - *t.last_tick_s) * 1000.0)));
    t.last_tick_s = now_s;
    t.scrubber.tick(t.index, dt);
    lock();
    repaint = true;
  } else {
    t.last_tick_s.reset();
  }
  lock();
  return repaint;
}

}  // namespace client::document_actions
