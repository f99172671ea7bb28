#pragma once
// The chrome's share of the application object: the registries and motion of the current frame,
// the pending generic toast, and the chord actions the window's input of this frame produced.
#include <optional>
#include <vector>

#include "client/src/app/frame_step.hpp"
#include "client/src/chrome/chords.hpp"
#include "client/src/chrome/islands.hpp"
#include "client/src/chrome/toast.hpp"
#include "platform/src/shell/input.hpp"

struct ImGuiContext;

namespace client::chrome {

struct ChromeState {
  ChromeRegistry registry;
  BoardMotion motion;
  ScrollDim dim;
  PendingToast toast;
  std::vector<ChordAction> pending_actions;  // from this frame's keys, applied by the frame step
  std::optional<float> pending_zoom;
};

// Runs the chord tables over the window's events of the coming frame, before the toolkit sees
// them, and removes what they consumed.
void take_chords(app::PdfViewerApp& app, ImGuiContext* imgui, platform::shell::RawInput& input);

// Frame step: empties the registries, computes the scroll dim, carries out the chords' actions
// that this build can do (quit, full screen, zoom), and draws the pending toast.
void frame(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);

}  // namespace client::chrome
