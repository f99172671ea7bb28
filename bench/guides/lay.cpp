// One mark's layout for the guides bench (see guides_bench.cpp).
#include <type_traits>

#include "bench/guides/lay.hpp"
#include "shared/src/chord_symbol/layout.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "shared/src/piano_interactive/piano_interactive.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "shared/src/violin_guide/guide_geometry.hpp"
#include "shared/src/violin_harmonic/harmonic_layout.hpp"

namespace guides_bench {

// The branch is picked at compile time for each alternative of `Mark`, so only the call that fits
// the record's type is compiled. Whichever layout type comes back is wrapped in the variant inside
// `Laid`.
Laid lay(const Mark& m, const Page& page) {
  return std::visit(
      [&](const auto& r) -> Laid {
        using T = std::decay_t<decltype(r)>;
        // The only branch that ignores the page: a staff bar is laid out from its own data.
        if constexpr (std::is_same_v<T, shared::staff_bar::StaffBarData>) {
          return {shared::staff_bar::layout::layout(r)};
        } else if constexpr (std::is_same_v<T, shared::piano_keyboard::PianoKeyboardData>) {
          return {shared::piano_keyboard::layout(r, page)};
        } else if constexpr (std::is_same_v<T, shared::piano_guide::PianoGuideData>) {
          return {shared::piano_guide::layout(r, page)};
        } else if constexpr (std::is_same_v<T, shared::piano_keyboard::PianoMarkData>) {
          // The position is a fraction of the page and is scaled here: 0.5 on a page 595 wide
          // gives 297.5. The size is passed on unscaled.
          return {shared::piano_interactive::layout(r.mark, {r.pos[0] * page[0], r.pos[1] * page[1]}, r.size)};
        } else if constexpr (std::is_same_v<T, shared::violin_guide::ViolinGuideData>) {
          return {shared::violin_guide::layout(r, page[0], page[1])};
        } else if constexpr (std::is_same_v<T, shared::violin_fingerboard::ViolinFingerboardData>) {
          return {shared::violin_fingerboard::layout(r, page[0], page[1])};
        } else if constexpr (std::is_same_v<T, shared::violin_harmonic::ViolinHarmonicData>) {
          return {shared::violin_harmonic::layout(r, page[0], page[1])};
        } else {
          // Chord symbols arrive here by elimination. An alternative added to `Mark` without a
          // branch of its own would also land here, and compiles only if it has these same
          // members.
          return {shared::chord_symbol::layout::layout(r.chord, r.style, r.pos[0] * page[0], r.pos[1] * page[1], r.size)};
        }
      },
      m);
}

}  // namespace guides_bench
