/*
 * Turns a page tool's input into a hit search query, taking the page size and scale from that
 * input and the position from uv.
 */
#include "client/src/tools/hit_hooks.hpp"

namespace client::tools {

std::optional<SelectedItem> hit_on_page(const HitSearch* hits, const PageToolInput& in, const crdt::Doc& doc,
                                        const crdt::ReadTxn& txn, const MarkFilter& filter, Vec2 uv) {
  if (!hits) return std::nullopt;
  return hits->where(in.page, doc, txn, filter, HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
}

}  // namespace client::tools
