#pragma once
// Which mark of the room document lies under the pointer on a page. Every kind is searched in a
// fixed order (tapes on top, strokes last), the caller's filter decides who may touch what, and
// the answer is a selection naming the kind, the record and the grabbed handle.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/tools/markup_metrics.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"

namespace client::tools {

namespace crdt = platform::crdt;

// The caller's rule over (id, author): a mark that fails it is never returned.
using MarkFilter = std::function<bool(std::string_view id, std::string_view author)>;

// Where the pointer is: (x, y) in page fractions of the view frame; the page rectangle is W × H
// screen points; `scale` is screen points per page point.
struct HitPoint {
  float x = 0;
  float y = 0;
  float W = 1;
  float H = 1;
  float scale = 1;
};

// A stamp found by an instrument's own finder: the selection, its author and its position in
// screen points.
struct StampCandidate {
  SelectedItem item;
  std::string author;
  Vec2 pos{};
};

// The lookups whose geometry lives with each instrument's own tool. An empty one finds nothing;
// each is filled in by the module that owns that kind's shape.
struct HitFinders {
  using Finder = std::function<std::optional<SelectedItem>(const crdt::Doc&, const crdt::ReadTxn&, uint16_t page,
                                                           const HitPoint&)>;
  using StampFinder = std::function<std::vector<StampCandidate>(const crdt::Doc&, const crdt::ReadTxn&, uint16_t page,
                                                                const HitPoint&)>;
  // The part of a ruler under the pointer: 0 start handle, 1 end handle, 2 body.
  using RulerPart = std::function<std::optional<int>(const shared::metric_ruler::MetricRulerData& ruler,
                                                     const crdt::Doc&, const crdt::ReadTxn&, const HitPoint&)>;
  Finder violin_guide_at, piano_guide_at, hairpin_guide_at;
  Finder chord_at, staff_item_at, violin_harmonic_at, violin_fingerboard_at, piano_keyboard_at;
  StampFinder violin_stamps_at, piano_stamps_at, piano_marks_at;
  RulerPart ruler_part;
};

// Decoded records of the document's maps, kept from call to call. Each committed transaction
// marks the entries it touched, so an entry is decoded again only after it changed (or the view
// turn changed); a hit test inside a write transaction also re-reads what that transaction has
// changed so far. Goes before its document does, or is told that its document is gone; one
// thread.
class MarkCache {
 public:
  explicit MarkCache(crdt::Doc& doc);
  ~MarkCache();
  MarkCache(const MarkCache&) = delete;
  MarkCache& operator=(const MarkCache&) = delete;

  // How many map entries have been decoded so far (to see the cache at work).
  uint64_t decoded_entries() const;
  // The document is gone already (freed with what watched it): the cache no longer unsubscribes
  // from it when it goes, and must not be used again.
  void document_gone();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// The first mark under the pointer that the filter accepts, or nothing. Only reads the document.
// Without a cache every record is decoded afresh.
std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::Doc& doc, const crdt::TransactionMut& txn,
                                           const MarkFilter& filter, const HitPoint& at, const HitFinders& finders = {},
                                           MarkCache* cache = nullptr);
std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                           const MarkFilter& filter, const HitPoint& at, const HitFinders& finders = {},
                                           MarkCache* cache = nullptr);

// The first mark the filter accepts under `uv` (page fractions) on the page of `in`, searched with
// the finders `in` carries.
std::optional<SelectedItem> hit_on_page(const PageToolInput& in, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                        const MarkFilter& filter, Vec2 uv);

}  // namespace client::tools
