#pragma once
// What the search of the marks under the pointer is given and hands out, for the tools below the
// canvas that ask it: the caller's filter, the pointer's place, the finders of the kinds whose
// geometry lives with their own tools, and the search itself as a hook.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/sidecar/sidecar_types.hpp"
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
  // A finder handed the search's write transaction (only read).
  using WriteFinder = std::function<std::optional<SelectedItem>(const crdt::Doc&, const crdt::TransactionMut&,
                                                                uint16_t page, const HitPoint&)>;
  using StampFinder = std::function<std::vector<StampCandidate>(const crdt::Doc&, const crdt::ReadTxn&, uint16_t page,
                                                                const HitPoint&)>;
  // The part of a ruler under the pointer: 0 start handle, 1 end handle, 2 body.
  using RulerPart = std::function<std::optional<int>(const shared::metric_ruler::MetricRulerData& ruler,
                                                     const crdt::Doc&, const crdt::ReadTxn&, const HitPoint&)>;
  // A finder run in the search's own transaction: the write form when the search runs in a write
  // transaction (the Eraser's), the read form for the searches that hold only a read one (the
  // hover and the clicks). Both forms find the same marks.
  struct TxnFinder {
    WriteFinder write;
    Finder read;
  };
  Finder chord_at, violin_harmonic_at;
  TxnFinder violin_guide_at, piano_guide_at, violin_fingerboard_at, piano_keyboard_at, hairpin_guide_at, staff_item_at;
  StampFinder violin_stamps_at, piano_stamps_at, piano_marks_at;
  RulerPart ruler_part;
};

// The search of the marks under the pointer across every kind, which lives with the canvas above
// the tools. The tools that pick marks up (the pins, the page tools, the eraser) are handed it by
// whoever builds their input; without one they find nothing. It also reads a mark's author and
// removes a mark, for the tools that decide on a selection or erase one.
class HitSearch {
 public:
  virtual ~HitSearch() = default;
  // The first mark under the pointer that the filter accepts, or nothing; only reads the document.
  virtual std::optional<SelectedItem> where(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                            const MarkFilter& filter, const HitPoint& at) const = 0;
  // The same inside a write transaction, which also sees what that transaction changed so far.
  virtual std::optional<SelectedItem> where(uint16_t page, const crdt::Doc& doc, const crdt::TransactionMut& txn,
                                            const MarkFilter& filter, const HitPoint& at) const = 0;
  // The author of the mark a selection names, or nothing (in a read or a write transaction).
  virtual std::optional<std::string> author(const crdt::ReadTxn& txn, const SelectedItem& item) const = 0;
  // Removes the mark a selection names with what belongs to it; true for a comment.
  virtual bool remove(crdt::TransactionMut& txn, sidecar::SidecarState& state, const SelectedItem& item) const = 0;
};

// The first mark the filter accepts under `uv` (page fractions) on the page of `in`, searched
// with `hits` (nothing without one).
std::optional<SelectedItem> hit_on_page(const HitSearch* hits, const PageToolInput& in, const crdt::Doc& doc,
                                        const crdt::ReadTxn& txn, const MarkFilter& filter, Vec2 uv);

}  // namespace client::tools
