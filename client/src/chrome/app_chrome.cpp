// The chrome's members of the application's frame: the chords before the frame, and the chrome
// step inside it.
#include "client/src/app/app.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/shell_chords.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"

namespace client::chrome {

void take_chords(app::PdfViewerApp& app, ImGuiContext* imgui, platform::shell::RawInput& input) {
  if (!app.chrome) return;
  ShellChords chords = chord_input_from(input, app.text_entry_active(imgui));
  if (chords.input.presses.empty()) return;
  // What the menus' conditions need is not held by the application yet: no modal, no room, no
  // timeline; the chords whose operations are missing do nothing but are still consumed.
  const ChordContext ctx{};
  std::vector<ChordAction> actions = frame_stage_chords(chords.input, ctx);
  for (ChordAction a : board_stage_chords(chords.input, ctx)) actions.push_back(a);
  for (ChordAction a : side_chords(chords.input, ctx)) actions.push_back(a);
  const float zoom = app.document ? app.document->zoom_factor : 1.0f;
  if (auto z = zoom_chords(chords.input, zoom)) app.chrome->pending_zoom = z;
  remove_consumed(input, chords);
  for (ChordAction a : actions) app.chrome->pending_actions.push_back(a);
}

void frame(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  if (!app.chrome) return;
  ChromeState& s = *app.chrome;
  begin_frame(s.registry);
  const double now = f.time();
  set_scrolling(s.dim, s.motion, now);
  for (ChordAction a : s.pending_actions) {
    switch (a) {
      case ChordAction::Quit:
        f.close_window();
        break;
      case ChordAction::ToggleFullScreen:
        f.set_fullscreen(!f.fullscreen());
        break;
      case ChordAction::Dismiss:
        if (f.fullscreen()) f.set_fullscreen(false);
        break;
      default:
        break;
    }
  }
  s.pending_actions.clear();
  if (s.pending_zoom && app.document) app.document->zoom_factor = *s.pending_zoom;
  s.pending_zoom.reset();
  if (auto message = generic_toast_frame(s.toast, now)) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    show_generic_toast(*message, {size.x, size.y}, theme::active_theme());
    theme::request_repaint();
  }
}

}  // namespace client::chrome
