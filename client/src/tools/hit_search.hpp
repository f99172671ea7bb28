#pragma once
// The pieces of one hit test shared by the files that search each family of marks: the decoded
// record cache and the search over a page, whose kind-by-kind lookups are compiled in
// hit_test.cpp (the order of the search, pins and chord diagrams), hit_test_spans.cpp (tapes,
// barres, rulers, ligados), hit_test_stamps.cpp (stamps) and hit_test_ink.cpp (voice highlights,
// texts, strokes). Included only by those files.
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/tools/hit_test.hpp"
#include "client/src/tools/view_frame.hpp"

namespace client::tools {

namespace hit_search {

struct Slot {
  bool full = false;
  uint8_t turn = 0;
  std::set<std::string, std::less<>> dirty;
  std::shared_ptr<void> records;  // std::map<std::string, R, std::less<>>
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

  // The decoded records of a map in the current turn. `pending` lists what the caller's open
  // write transaction has changed so far.
  template <class R>
  const std::map<std::string, R, std::less<>>& records(const crdt::ReadTxn& txn, std::string_view name,
                                                       const crdt::ChangeSummary* pending) {
    using Table = std::map<std::string, R, std::less<>>;
    hit_search::Slot& slot = slots[std::string(name)];
    if (!slot.records) slot.records = std::make_shared<Table>();
    auto& table = *std::static_pointer_cast<Table>(slot.records);
    const uint8_t turn = view_frame::turn().quarter_turns;
    const auto map = doc->get_map(name);
    if (!slot.full || slot.turn != turn) {
      table.clear();
      slot.dirty.clear();
      if (map) {
        map->for_each(txn, [&](std::string_view key, const crdt::Value& v) {
          R r;
          ++decoded;
          if (hit_search::decode_entry(v, r)) table.emplace(std::string(key), std::move(r));
        });
      }
      slot.full = true;
      slot.turn = turn;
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
    for (const auto& key : redo) {
      const crdt::Value* v = map ? map->get(txn, key) : nullptr;
      R r;
      if (v) ++decoded;
      if (v && hit_search::decode_entry(*v, r))
        table.insert_or_assign(key, std::move(r));
      else
        table.erase(key);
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
      for (const auto& [id, r] : cache_->impl().records<R>(txn_, map_name, pending_))
        if (r.page_index == page_ && f(id, r)) return;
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

}  // namespace client::tools
