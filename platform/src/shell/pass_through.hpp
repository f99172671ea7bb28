#pragma once
// Floating windows that let the pointer through where they have no widget: a press on the empty
// part of such a window (its margins, the gaps between its controls, a label) reaches the window
// beneath it, as if the floating one were not there.

struct ImGuiContext;

namespace platform::shell {

// Called right after Begin of a floating window: from the next frame on, the pointer passes
// through the window wherever it laid out no widget in its previous frame. A widget of the
// window that holds the pointer (a slider being dragged) keeps it wherever the pointer goes.
void pass_pointer_through_empty_parts();

// Whether `imgui` has windows of that kind (its item hooks then stay on).
bool passes_pointer_through(const ImGuiContext* imgui);

}  // namespace platform::shell
