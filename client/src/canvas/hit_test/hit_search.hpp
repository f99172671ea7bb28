#pragma once
// The pieces of one hit test shared by the files that search each family of marks: the search
// over a page, whose kind-by-kind lookups are compiled in
// hit_test.cpp (the order of the search, pins and chord diagrams), hit_test_spans.cpp (tapes,
// barres, rulers, ligados), hit_test_stamps.cpp (stamps) and hit_test_ink.cpp (voice highlights,
// texts, strokes). Included only by those files.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

namespace client::canvas::hit_test {

using tools::SelKind;
using tools::Vec2;
using shared::markup_metrics::segment_distance;
using shared::markup_metrics::text_hit;
using shared::markup_metrics::voice_hit;

namespace hit_search {

template <class R>
bool decode_entry(const crdt::Value& v, R& out) {
  if (!v.is_bytes()) return false;
  auto r = canvas::view_frame::decode<R>(v.as_bytes());
  if (!r) return false;
  out = std::move(*r);
  return true;
}

// A stamp under the pointer: the selection, its author and its position in screen points.
struct StampCandidate {
  SelectedItem item;
  std::string author;
  Vec2 pos{};
};

inline float dist(Vec2 a, Vec2 b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

class Search {
 public:
  Search(uint16_t page, const crdt::ReadTxn& txn, const MarkFilter& filter, const HitPoint& at)
      : page_(page), txn_(txn), filter_(filter), at_(at), write_(nullptr) {
    P_ = {at.x * at.W, at.y * at.H};
    PW_ = at.W / at.scale;
    PH_ = at.H / at.scale;
    Q_ = {at.x * PW_, at.y * PH_};
  }

  // The same search inside a write transaction, which the finders that take one are handed.
  Search(uint16_t page, const crdt::TransactionMut& txn, const MarkFilter& filter, const HitPoint& at)
      : Search(page, static_cast<const crdt::ReadTxn&>(txn), filter, at) {
    write_ = &txn;
  }

  std::optional<SelectedItem> run();

 private:
  // Every decodable record of a map on this page, in the map's order, until `f` says it found
  // its mark. Every entry of the map is decoded, also those after the mark (the page test comes
  // after decoding).
  template <class R, class F>
  void each(std::string_view map_name, F&& f) {
    const auto map = txn_.get_map(map_name);
    if (!map) return;
    bool done = false;
    map->for_each(txn_, [&](std::string_view key, const crdt::Value& v) {
      R r;
      if (!decode_entry(v, r) || done || r.page_index != page_) return;
      done = f(std::string(key), r);
    });
  }

  Vec2 screen(const std::array<float, 2>& p) const { return {p[0] * at_.W, p[1] * at_.H}; }

  // A finder's candidate through the acceptance step: its author read, then the filter asked.
  std::optional<SelectedItem> accept(std::optional<SelectedItem> candidate);
  // A finder that reads in either transaction, handed the search's own: the write transaction
  // when the search runs in one, else the read one.
  template <class Find>
  std::optional<SelectedItem> in_txn(const Find& find) const {
    if (write_) return find(*write_);
    return find(txn_);
  }
  std::optional<SelectedItem> tapes();
  std::optional<SelectedItem> barres();
  std::optional<SelectedItem> rulers();
  std::optional<SelectedItem> ligados();
  std::optional<SelectedItem> voices();
  template <class R, class Glyph>
  void glyph_stamps(std::string_view map_name, SelKind kind, Glyph&& glyph_of, std::vector<StampCandidate>& out);
  // The stamps an instrument's own finder returns under the pointer, each turned into a candidate
  // at its position on screen when the filter lets it through.
  template <class Records>
  void found_stamps(const Records& records, SelKind kind, std::vector<StampCandidate>& out);
  std::optional<SelectedItem> stamps();
  std::optional<SelectedItem> diagrams();
  template <class R>
  std::optional<SelectedItem> pins(std::string_view map_name, SelKind kind);
  std::optional<SelectedItem> comments();
  std::optional<SelectedItem> audios();
  std::optional<SelectedItem> texts();
  std::optional<SelectedItem> strokes();

  uint16_t page_;
  const crdt::ReadTxn& txn_;
  const MarkFilter& filter_;
  HitPoint at_;
  const crdt::TransactionMut* write_;  // the write transaction the search runs in, if any
  Vec2 P_{}, Q_{};
  float PW_ = 1, PH_ = 1;
};

}  // namespace hit_search

}  // namespace client::canvas::hit_test
