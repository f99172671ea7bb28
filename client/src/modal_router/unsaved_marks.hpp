#pragma once
// The question asked when the marks could not be saved and the document is about to go (closing
// it, quitting): the reason the save failed, and the choice of saving them elsewhere, trying
// again, letting them go, or staying.
#include <string_view>

#include "client/src/theme/shapes.hpp"

namespace client::modal_router {

inline constexpr const char* kUnsavedMarksWindowId = "Your marks are not saved###unsaved_marks";

enum class UnsavedMarksAnswer { None, SaveElsewhere, TryAgain, Discard, Stay };

// Where the window drew its controls this frame (for pointer scripts).
struct UnsavedMarksLayout {
  theme::Rect window, save_elsewhere, try_again, discard, stay;
};

// Draws the shield and the window. `quitting` words the question for quitting the program
// rather than closing the score.
UnsavedMarksAnswer render_unsaved_marks(std::string_view reason, bool quitting, UnsavedMarksLayout* layout = nullptr);

}  // namespace client::modal_router
