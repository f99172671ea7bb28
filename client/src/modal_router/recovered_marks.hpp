#pragma once
// The offer made when a score opens whose marks were kept aside because the program was told to
// end while they could not be saved: put them back on the score, or let them go.
#include "client/src/theme/shapes.hpp"

namespace client::modal_router {

inline constexpr const char* kRecoveredMarksWindowId = "Marks kept from the last session###recovered_marks";

// Later: the window closed, the marks stay aside for the next opening of the score.
enum class RecoveredMarksAnswer { None, Restore, Discard, Later };

// Where the window drew its controls this frame (for pointer scripts).
struct RecoveredMarksLayout {
  theme::Rect window, restore, discard;
};

RecoveredMarksAnswer render_recovered_marks(RecoveredMarksLayout* layout = nullptr);

}  // namespace client::modal_router
