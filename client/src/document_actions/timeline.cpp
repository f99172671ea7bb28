#include "client/src/document_actions/timeline.hpp"

#include "client/src/sync/markup_watch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/src/codec_templates.hpp"
#include "client/src/tools/markup_access.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"

namespace client::document_actions {

namespace {

// The maps of dated marks and their labels: the ones the room's arrival flashes watch.
const std::vector<TimelineKind>& kinds() {
  static const std::vector<TimelineKind> k = [] {
    std::vector<TimelineKind> out;
    for (const auto& [map, label] : sync::markup_flash::watched_maps()) out.push_back({map, label});
    return out;
  }();
  return k;
}

constexpr std::string_view kPointMaps[] = {
    "texts_map",
    "audios_map",
    "comments_map",
    "lh_stamps_map",
    "staff_bars_map",
    "zorv_stamps_map",
    "piano_marks_map",
    "piano_stamps_map",
    "chord_stamps_map",
    "string_stamps_map",
    "violin_stamps_map",
    "notation_stamps_map",
    "piano_keyboards_map",
    "violin_harmonics_map",
    "accidental_stamps_map",
    "fretboard_diagrams_map",
    "violin_fingerboards_map",
};
constexpr std::string_view kSegmentMaps[] = {"barres_map", "ligados_map", "metric_rulers_map"};
constexpr std::string_view kPathMaps[] = {"strokes_map", "voice_highlights_map"};

template <std::size_t N>
bool among(const std::string_view (&list)[N], std::string_view map) {
  return std::find(std::begin(list), std::end(list), map) != std::end(list);
}

// Reads the leading fields of a record: little-endian integers, texts as a u64 length and bytes.
struct HeadReader {
  std::span<const std::uint8_t> b;
  std::size_t at = 0;
  bool ok = true;
  template <class T>
  T fixed() {
    T v{};
    if (!ok || b.size() - at < sizeof(T)) {
      ok = false;
      return v;
    }
    std::memcpy(&v, b.data() + at, sizeof(T));
    at += sizeof(T);
    return v;
  }
  void skip_text() {
    const auto n = fixed<std::uint64_t>();
    if (!ok || n > b.size() - at) {
      ok = false;
      return;
    }
    at += static_cast<std::size_t>(n);
  }
  std::pair<float, float> point() {
    float x = fixed<float>();
    float y = fixed<float>();
    return {x, y};
  }
};

std::optional<MarkAnchor> finite(std::uint16_t page, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return MarkAnchor{page, x, y};
}

template <class R>
std::optional<MarkAnchor> whole_midpoint(std::span<const std::uint8_t> bytes) {
  auto r = base::decode_lenient<R>(bytes);
  if (!r) return std::nullopt;
  return finite(r->page_index, (r->start[0] + r->end[0]) / 2, (r->start[1] + r->end[1]) / 2);
}

// A sum over the marks, so that one mark coming or going changes it by its own term alone.
std::uint64_t mark_hash(std::uint64_t created_ms) { return created_ms * 0x9E3779B97F4A7C15ull; }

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

std::span<const TimelineKind> timeline_kinds() { return kinds(); }

std::optional<MarkAnchor> mark_anchor(std::string_view map, std::span<const std::uint8_t> bytes) {
  if (among(kPointMaps, map) || among(kSegmentMaps, map) || among(kPathMaps, map)) {
    HeadReader r{bytes};
    r.skip_text();
    r.skip_text();
    const auto page = r.fixed<std::uint16_t>();
    if (among(kPointMaps, map)) {
      auto [x, y] = r.point();
      if (!r.ok) return std::nullopt;
      return finite(page, x, y);
    }
    if (among(kSegmentMaps, map)) {
      auto [sx, sy] = r.point();
      auto [ex, ey] = r.point();
      if (!r.ok) return std::nullopt;
      return finite(page, (sx + ex) / 2, (sy + ey) / 2);
    }
    const auto n = r.fixed<std::uint64_t>();
    if (!r.ok || n > (bytes.size() - r.at) / 8) return std::nullopt;
    if (n == 0) return MarkAnchor{page, 0.5f, 0.5f};
    float minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
    for (std::uint64_t i = 0; i < n; ++i) {
      auto [x, y] = r.point();
      minx = std::min(minx, x);
      maxx = std::max(maxx, x);
      miny = std::min(miny, y);
      maxy = std::max(maxy, y);
    }
    if (!r.ok) return std::nullopt;
    return finite(page, (minx + maxx) / 2, (miny + maxy) / 2);
  }
  if (map == "masks_map") return whole_midpoint<shared::masking_tape::MaskingTapeData>(bytes);
  if (map == "hairpin_guides_map") return whole_midpoint<shared::hairpin_guide::HairpinGuideData>(bytes);
  if (map == "piano_guides_map") return whole_midpoint<shared::piano_guide::PianoGuideData>(bytes);
  if (map == "violin_guides_map") return whole_midpoint<shared::violin_guide::ViolinGuideData>(bytes);
  if (map == "score_patches_map") {
    auto r = base::decode_lenient<shared::score_patch::ScorePatch>(bytes);
    if (!r) return std::nullopt;
    const auto point = r->head_center.value_or(r->glyph_origin);
    return finite(r->page_index, point[0], point[1]);
  }
  return std::nullopt;
}

TimelineEntry TimelineEntry::for_located_mark(std::string_view map, std::string_view id,
                                              std::optional<MarkAnchor> anchor) {
  TimelineEntry e;
  e.id = std::string(id);
  e.map = std::string(map);
  e.kind = "Mark";
  for (const auto& k : kinds())
    if (k.map == map) e.kind = std::string(k.label);
  e.anchor = anchor;
  e.at_ms = tools::markup_access::created_at_ms_from_id(id);
  return e;
}

RehearsalTimelineIndex RehearsalTimelineIndex::make(std::vector<TimelineEntry> entries) {
  RehearsalTimelineIndex index;
  for (auto& e : entries)
    if (e.at_ms != 0) index.entries.push_back(std::move(e));
  std::stable_sort(index.entries.begin(), index.entries.end(), [](const TimelineEntry& a, const TimelineEntry& b) {
    if (a.at_ms != b.at_ms) return a.at_ms < b.at_ms;
    return a.id < b.id;
  });
  for (const auto& e : index.entries)
    if (index.stamps.empty() || index.stamps.back() != e.at_ms) index.stamps.push_back(e.at_ms);
  return index;
}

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
  return newest_at_or_before(entries, stamps[k]);
}

const TimelineEntry* RehearsalTimelineIndex::step_backward_target(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return stamps.empty() ? nullptr : &entries.back();
  if (position(cutoff) == 0) return nullptr;
  return newest_at_or_before(entries, *cutoff);
}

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
  if (!cutoff) move_to(index, 0);
  playing = true;
}

bool TimelineScrubber::tick(const RehearsalTimelineIndex& index, std::uint64_t dt) {
  if (!playing) return false;
  const auto before = cutoff;
  elapsed = dt > UINT64_MAX - elapsed ? UINT64_MAX : elapsed + dt;
  const std::uint64_t step = step_ms();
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
  if (!cutoff || index.stamps.empty() || *cutoff >= index.stamps.back()) {
    cutoff.reset();
    playing = false;
    elapsed = 0;
  }
}

TimelineFingerprint fingerprint(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn) {
  TimelineFingerprint f;
  for (const auto& k : kinds()) {
    auto map = doc.get_map(k.map);
    if (!map) continue;
    map->for_each(txn, [&](std::string_view key, const platform::crdt::Value&) {
      const std::uint64_t t = tools::markup_access::created_at_ms_from_id(key);
      if (t == 0) return;
      f.hash += mark_hash(t);
      ++f.count;
    });
  }
  return f;
}

RehearsalTimelineIndex timeline_index(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn) {
  std::vector<TimelineEntry> entries;
  for (const auto& k : kinds()) {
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
      const std::uint64_t at = tools::markup_access::created_at_ms_from_id(key);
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
        t.built->count += 1;
        t.built->hash += mark_hash(at);
      } else {
        // The same id may sit in two maps: the one of this map goes.
        while (at_place != entries.end() && at_place->at_ms == at && at_place->id == key && at_place->map != map_name)
          ++at_place;
        if (at_place != entries.end() && at_place->at_ms == at && at_place->id == key) entries.erase(at_place);
        t.indexed.erase({map_name, key});
        t.built->count -= 1;
        t.built->hash -= mark_hash(at);
      }
      changed = true;
    }
    t.touched->keys.clear();
    if (changed) {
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
    // Auditioning a passage only listens; it stays armed while the past is shown.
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
        for (const auto& k : kinds()) {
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
                    TimelineLockTarget target) {
  if (!t.open) return false;
  if (!has_pages || t.doc_id != doc_identity(doc)) {
    close_timeline(t, target, t.doc_id == doc_identity(doc) ? &doc : nullptr);
    return false;
  }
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
