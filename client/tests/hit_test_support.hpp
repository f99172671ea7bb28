#pragma once
// The hit test asked for any mark under a point, every author allowed: the search the Mover, the
// Eraser and the selection run, with the kinds the instrument tools lay out among the others.
#include <cstdint>
#include <optional>
#include <string_view>

#include "client/src/canvas/hit_test/hit_test.hpp"

namespace client::hit_test_support {

template <class Txn>
std::optional<tools::SelectedItem> any_at(const Txn& txn, uint16_t page, const tools::HitPoint& at) {
  return canvas::hit_test::hit_test_where(
      page, txn, [](std::string_view, std::string_view) { return true; }, at.x, at.y, at.W, at.H, at.scale);
}

}  // namespace client::hit_test_support
