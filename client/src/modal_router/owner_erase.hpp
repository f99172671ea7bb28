#pragma once
// The question asked before the eraser removes marks that other people made: the title names how
// many marks and whose, a tick box keeps the question away in this room, and the answer is
// cancel or erase. The router applies the answer.
#include <string_view>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/controls.hpp"

namespace client::modal_router {

inline constexpr const char* kOwnerEraseWindow = "Erase someone else's marks?";
inline constexpr const char* kOwnerEraseShield = "owner_erase_shield";
inline constexpr const char* kOwnerEraseRemember = "Don't show this again in this room";

enum class OwnerEraseAnswer { None, Cancel, Erase };

// Where the window drew its controls this frame (for pointer scripts).
struct OwnerEraseLayout {
  theme::Rect window, title, explanation, remember, box, rule, cancel, erase;  // `remember`: the box and its label
};

// The question's two chips per theme: "Cancel", and "Erase" in red lettering.
struct OwnerEraseChips {
  theme::ChipStyle cancel, erase;
};
OwnerEraseChips owner_erase_chips(theme::AppTheme theme);

// Draws the shield and the window; `remember` is the tick box's state, changed in place.
OwnerEraseAnswer render_owner_erase(std::string_view title, bool& remember, OwnerEraseLayout* layout = nullptr);

}  // namespace client::modal_router
