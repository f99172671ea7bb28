#pragma once
// The student pass claim window shown after a guest lesson: an e-mail address and "Get Free
// Student Pass", or the confirmation with "Back to my score".
#include <optional>

#include "client/src/rooms/guest_lesson.hpp"
#include "client/src/rooms/layouts.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::rooms {

inline constexpr const char* kClaimTitle = "Access your marked score at home";

// Where the window put its buttons in the last frame: `ClaimLayout` (layouts.hpp).

// Draws the window for one frame; at most one answer.
ClaimAction render_claim_modal(ClaimModal& modal, ClaimLayout* layout = nullptr);

// The frame's step: draws the form when it is open, submits through the controller, and on close
// forgets both the form and the guest lesson.
void render_claim_student_pass_modal(StudentController& c, Repaint repaint, ClaimLayout* layout = nullptr);

}  // namespace client::rooms
