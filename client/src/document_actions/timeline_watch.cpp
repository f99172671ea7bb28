// Keeping the rehearsal timeline's index up to date with the document: built whole when the
// marks' fingerprint changes, else mended key by key from what each transaction touched; and
// the tools put away while the past is shown.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "client/src/document_actions/timeline.hpp"
#include "shared/src/markup_access/markup_access.hpp"

namespace client::document_actions {

namespace {

bool entry_before(const TimelineEntry& a, std::uint64_t at_ms, std::string_view id) {
  if (a.at_ms != at_ms) return a.at_ms < at_ms;
  return a.id < id;
}

void rebuild_stamps(RehearsalTimelineIndex& index) {
  index.stamps.clear();
  for (const auto& e : index.entries)
    if (index.stamps.empty() || index.stamps.back() != e.at_ms) index.stamps.push_back(e.at_ms);
}

}  // namespace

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
std::string doc_identity(const platform::crdt::Doc& doc) { return fmt::format("{}:{}", doc.guid(), doc.client_id()); }

void stop_watching(RehearsalTimeline& t, platform::crdt::Doc* doc) {
  // The watch is dropped only on the document it was set on; another document's watch died
  // with it, and its counter is no longer read.
  if (t.watch && doc) doc->unobserve(*t.watch);
  t.watch.reset();
  t.touched = std::make_shared<RehearsalTimeline::Touched>();
}

void close_timeline(RehearsalTimeline& t, TimelineLockTarget target, platform::crdt::Doc* same_doc) {
  stop_watching(t, same_doc);
  t.scrubber.cutoff.reset();
  t.scrubber.elapsed = 0;
  t.scrubber.playing = false;
  t.open = false;
  t.index = {};
  t.last_tick_s.reset();
  t.doc_id.reset();
  t.built.reset();
  apply_timeline_lock(t, target);
}
}  // namespace

void refresh_timeline_index(RehearsalTimeline& t, const platform::crdt::Doc& doc) {
  auto txn = doc.transact();
  if (!txn) return;
  if (t.watch && t.built && !t.touched->everything) {
    // Only the touched keys can have come or gone: each is put into or taken out of the sorted
    // entries where it belongs, so a frame that adds or removes a mark costs that mark alone.
    bool changed = false;
    for (const auto& [map_name, key] : t.touched->keys) {
      const std::uint64_t at = shared::markup_access::created_at_ms_from_id(key);
      if (at == 0) continue;
      auto map = doc.get_map(map_name);
      const platform::crdt::Value* value = map ? map->get(*txn, key) : nullptr;
      const bool indexed = t.indexed.count({map_name, key}) > 0;
      if ((value != nullptr) == indexed) continue;
      auto& entries = t.index.entries;
      auto at_place = std::lower_bound(entries.begin(), entries.end(), std::make_pair(at, std::string_view(key)),
                                       [](const TimelineEntry& e, const std::pair<std::uint64_t, std::string_view>& k) {
                                         return entry_before(e, k.first, k.second);
                                       });
      if (value) {
        std::optional<MarkAnchor> anchor;
        if (value->is_bytes()) anchor = mark_anchor(map_name, value->as_bytes());
        entries.insert(at_place, TimelineEntry::for_located_mark(map_name, key, anchor));
        t.indexed.emplace(map_name, key);
      } else {
        // The same id may sit in two maps: the one of this map goes.
        while (at_place != entries.end() && at_place->at_ms == at && at_place->id == key && at_place->map != map_name)
          ++at_place;
        if (at_place != entries.end() && at_place->at_ms == at && at_place->id == key) entries.erase(at_place);
        t.indexed.erase({map_name, key});
      }
      changed = true;
    }
    t.touched->keys.clear();
    if (changed) {
      // The fingerprint depends on the order of the marks, so it is taken again whole; the frames
      // in which no dated mark came or went never get here.
      t.built = fingerprint(doc, *txn);
      rebuild_stamps(t.index);
      t.scrubber.settle(t.index);
    }
    return;
  }
  t.touched->keys.clear();
  t.touched->everything = false;
  const auto now = fingerprint(doc, *txn);
  if (t.built && *t.built == now) return;
  t.index = timeline_index(doc, *txn);
  t.built = now;
  t.indexed.clear();
  for (const auto& e : t.index.entries) t.indexed.emplace(e.map, e.id);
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
    close_timeline(t, target, t.doc_id == doc_identity(doc) ? &doc : nullptr);
    return;
  }
  if (!has_pages) return;
  t.open = true;
  t.doc_id = doc_identity(doc);
  t.built.reset();
  stop_watching(t, nullptr);
  t.watch = doc.observe_after_transaction(
      [touched = t.touched](const platform::crdt::ChangeSummary& changes, const std::optional<std::string>&) {
        if (changes.nested) touched->everything = true;
        for (const auto& k : timeline_kinds()) {
          auto it = changes.maps.find(std::string(k.map));
          if (it == changes.maps.end()) continue;
          for (const auto& key : it->second) touched->keys.emplace_back(k.map, key);
        }
        // A long run of writes between two frames is looked at once, whole.
        if (touched->keys.size() > 4096) {
          touched->keys.clear();
          touched->everything = true;
        }
      });
  refresh_timeline_index(t, doc);
}

bool timeline_frame(RehearsalTimeline& t, platform::crdt::Doc& doc, bool has_pages, double now_s,
                    TimelineLockTarget target, const std::function<void()>& refresh) {
  if (!t.open) return false;
  if (!has_pages || t.doc_id != doc_identity(doc)) {
    close_timeline(t, target, t.doc_id == doc_identity(doc) ? &doc : nullptr);
    return false;
  }
  if (refresh)
    refresh();
  else
    refresh_timeline_index(t, doc);
  bool repaint = false;
  if (t.scrubber.playing) {
    std::uint64_t dt = 0;
    if (t.last_tick_s) dt = static_cast<std::uint64_t>(std::max(0.0, std::round((now_s - *t.last_tick_s) * 1000.0)));
    t.last_tick_s = now_s;
    t.scrubber.tick(t.index, dt);
    apply_timeline_lock(t, target);
    repaint = true;
  } else {
    t.last_tick_s.reset();
  }
  apply_timeline_lock(t, target);
  return repaint;
}

}  // namespace client::document_actions
