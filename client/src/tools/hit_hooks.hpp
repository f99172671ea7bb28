#pragma once
// What the search of the marks under the pointer is given and hands out, for the tools below the
// hit test that ask it: the caller's filter, the pointer's place, and the search itself as a hook.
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

// The search of the marks under the pointer across every kind, which lives in the hit test above
// the tools and the instrument tools whose finders it calls. The tools that pick marks up (the
// pins, the page tools, the eraser) and the editors that delete the mark they edit are handed it
// by whoever builds their input; without one they find nothing. It also reads a mark's author and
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
