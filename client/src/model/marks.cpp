/*
 * Turns a drag along one fret row into the edited diagram's barre, or clears the barre already
 * there.
 */
#include "client/src/model/marks.hpp"

#include <algorithm>

namespace client::model {

bool FretboardEditor::drag_barre(std::uint8_t row, std::uint8_t string_a, std::uint8_t string_b) {
  if (row == kOpenMuteRow || string_a == string_b) return false;
  const auto lo = std::clamp<std::uint8_t>(std::min(string_a, string_b), 1, 6);
  const auto hi = std::clamp<std::uint8_t>(std::max(string_a, string_b), 1, 6);
  const Triple wanted = {row, lo, hi};
  if (diagram.barre == wanted) {
    diagram.barre.reset();
    return true;
  }
  diagram.barre = wanted;
  // Dragging from string 5 to 2 on row 3 drops that row's dots on strings 2 to 5; clearing the
  // barre later does not bring them back.
  std::erase_if(diagram.dots, [&](const Triple& d) { return d[1] == row && d[0] >= lo && d[0] <= hi; });
  return true;
}

}  // namespace client::model
