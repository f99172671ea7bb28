#pragma once
// The pieces of one hit test shared by the files that search each family of marks: the decoded
// record cache and the search over a page, whose kind-by-kind lookups are compiled in
// hit_test.cpp (the order of the search, pins and chord diagrams), hit_test_spans.cpp (tapes,
// barres, rulers, ligados), hit_test_stamps.cpp (stamps) and hit_test_ink.cpp (voice highlights,
// texts, strokes). Included only by those files.
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/canvas/hit_test.hpp"
#include "client/src/tools/view_frame.hpp"

namespace client::canvas::hit_test {

using tools::SelKind;
using tools::StampCandidate;
using tools::Vec2;
using shared::markup_metrics::segment_distance;
using shared::markup_metrics::text_hit;
using shared::markup_metrics::voice_hit;
namespace view_frame = tools::view_frame;

namespace hit_search {

struct Slot {
  bool full = false;
  uint8_t turn = 0;
  std::size_t made = 0;  // the map's keys_made when its new keys were last taken in
  std::set<std::string, std::less<>> dirty;
  std::shared_ptr<void> records;  // Table<R>
};

// The decoded records of one map in the map's own order (the order its keys were first made, which
// a key keeps when it is removed and set again); an entry that is gone or does not decode holds
// its place empty.
template <class R>
struct Table {
  std::vector<std::pair<std::string, std::optional<R>>> entries;
  std::map<std::string, std::size_t, std::less<>> place;
  void clear() {
    entries.clear();
    place.clear();
  }
  void add(std::string_view key, std::optional<R> r) {
    place.emplace(std::string(key), entries.size());
    entries.emplace_back(std::string(key), std::move(r));
  }
};

template <class R>
bool decode_entry(const crdt::Value& v, R& out) {
  if (!v.is_bytes()) return false;
  auto r = view_frame::decode<R>(v.as_bytes());
  if (!r) return false;
  out = std::move(*r);
  return true;
}

inline float dist(Vec2 a, Vec2 b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace hit_search

struct MarkCache::Impl {
  crdt::Doc* doc = nullptr;
  uint64_t subscription = 0;
  uint64_t decoded = 0;
  std::map<std::string, hit_search::Slot, std::less<>> slots;

  void changed(const crdt::ChangeSummary& summary) {
    for (const auto& [name, keys] : summary.maps) {
      auto it = slots.find(name);
      if (it == slots.end()) continue;
      if (keys.empty()) it->second.full = false;
      it->second.dirty.insert(keys.begin(), keys.end());
    }
  }

  // The decoded records of a map in the current turn, in the map's order. `pending` lists what the
  // caller's open write transaction has changed so far.
  template <class R>
  const hit_search::Table<R>& records(const crdt::ReadTxn& txn, std::string_view name,
                                      const crdt::ChangeSummary* pending) {
    using Table = hit_search::Table<R>;
    hit_search::Slot& slot = slots[std::string(name)];
    if (!slot.records) slot.records = std::make_shared<Table>();
    auto& table = *std::static_pointer_cast<Table>(slot.records);
    const uint8_t turn = view_frame::turn().quarter_turns;
    const auto map = doc->get_map(name);
    const auto decoded_value = [this](const crdt::Value* v) -> std::optional<R> {
      R r;
      if (v) ++decoded;
      if (v && hit_search::decode_entry(*v, r)) return r;
      return std::nullopt;
    };
    const auto read_all = [&] {
      table.clear();
      slot.dirty.clear();
      slot.made = 0;
      if (map) {
        map->for_each(txn, [&](std::string_view key, const crdt::Value& v) { table.add(key, decoded_value(&v)); });
        slot.made = map->keys_made(txn);
      }
      slot.full = true;
      slot.turn = turn;
    };
    if (!slot.full || slot.turn != turn) {
      read_all();
      if (!pending) return table;
    }
    std::set<std::string, std::less<>> redo;
    redo.swap(slot.dirty);
    if (pending) {
      auto it = pending->maps.find(std::string(name));
      if (it != pending->maps.end()) {
        redo.insert(it->second.begin(), it->second.end());
        // Read again after the commit too: the transaction may change them further.
        slot.dirty.insert(it->second.begin(), it->second.end());
      }
    }
    // Keys made since the last read take their places at the end, in the order they were made.
    std::set<std::string, std::less<>> added;
    if (map && map->keys_made(txn) > slot.made) {
      map->for_each_since(txn, slot.made, [&](std::string_view key, const crdt::Value& v) {
        if (table.place.count(key)) return;
        table.add(key, decoded_value(&v));
        added.emplace(key);
      });
      slot.made = map->keys_made(txn);
    }
    for (const auto& key : redo) {
      if (added.count(key)) continue;
      const crdt::Value* v = map ? map->get(txn, key) : nullptr;
      const auto at = table.place.find(key);
      if (at != table.place.end()) {
        table.entries[at->second].second = decoded_value(v);
      } else if (v) {
        // A key removed before the last full read and set again keeps its first place, which
        // this table never saw: read the map afresh.
        const std::set<std::string, std::less<>> later = std::move(slot.dirty);
        read_all();
        slot.dirty = later;
        return table;
      }
    }
    return table;
  }
};

namespace hit_search {

class Search {
 public:
  Search(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn, const MarkFilter& filter, const HitPoint& at,
         const HitFinders& finders, MarkCache* cache, const crdt::ChangeSummary* pending)
      : page_(page), doc_(doc), txn_(txn), filter_(filter), at_(at), f_(finders), cache_(cache), pending_(pending) {
    P_ = {at.x * at.W, at.y * at.H};
    PW_ = at.W / at.scale;
    PH_ = at.H / at.scale;
    Q_ = {at.x * PW_, at.y * PH_};
  }

  std::optional<SelectedItem> run();

 private:
  // Every decodable record of a map on this page, in the map's order.
  template <class R, class F>
  void each(std::string_view map_name, F&& f) {
    if (cache_) {
      for (const auto& [id, r] : cache_->impl().records<R>(txn_, map_name, pending_).entries)
        if (r && r->page_index == page_ && f(id, *r)) return;
      return;
    }
    const auto map = doc_.get_map(map_name);
    if (!map) return;
    bool done = false;
    map->for_each(txn_, [&](std::string_view key, const crdt::Value& v) {
      if (done) return;
      R r;
      if (!decode_entry(v, r) || r.page_index != page_) return;
      done = f(std::string(key), r);
    });
  }

  Vec2 screen(const std::array<float, 2>& p) const { return {p[0] * at_.W, p[1] * at_.H}; }

  std::optional<SelectedItem> accept(const HitFinders::Finder& finder);
  std::optional<SelectedItem> tapes();
  std::optional<SelectedItem> barres();
  std::optional<SelectedItem> rulers();
  std::optional<SelectedItem> ligados();
  std::optional<SelectedItem> voices();
  template <class R, class Glyph>
  void glyph_stamps(std::string_view map_name, SelKind kind, Glyph&& glyph_of, std::vector<StampCandidate>& out);
  std::optional<SelectedItem> stamps();
  std::optional<SelectedItem> diagrams();
  template <class R>
  std::optional<SelectedItem> pins(std::string_view map_name, SelKind kind);
  std::optional<SelectedItem> comments();
  std::optional<SelectedItem> audios();
  std::optional<SelectedItem> texts();
  std::optional<SelectedItem> strokes();

  uint16_t page_;
  const crdt::Doc& doc_;
  const crdt::ReadTxn& txn_;
  const MarkFilter& filter_;
  HitPoint at_;
  const HitFinders& f_;
  MarkCache* cache_;
  const crdt::ChangeSummary* pending_;
  Vec2 P_{}, Q_{};
  float PW_ = 1, PH_ = 1;
};

}  // namespace hit_search

}  // namespace client::canvas::hit_test
