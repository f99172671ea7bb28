/*
 * Carries the update and About windows' close requests back into the RouterWindows flags that keep
 * them showing, and passes the pending open-file question on with its ports.
 */
#include "client/src/modal_router/frame.hpp"

#include "client/src/frame/keyboard_owner.hpp"

namespace client::modal_router {

void render_open_file_step(RouterWindows& w, const RouterServices& services) {
  render_os_open_modal(w.pending_os_open, services.open_file);
}

void render_update_step(RouterWindows& w, const RouterServices& services) {
  // Built once and kept for the program's life, so the reference below is valid whether or not the
  // caller supplied its own.
  static const std::unique_ptr<SelfUpdate> fallback = unavailable_self_update();
  SelfUpdate& self_update = services.self_update ? *services.self_update : *fallback;
  if (w.show_update_window) {
    bool close = false;
    render_update_window(w.update_status, w.update_sender, self_update, services.launch, close);
    if (close) w.show_update_window = false;
  }
}

void render_about_step(RouterWindows& w, const RouterServices& services) {
  if (w.show_about_window) {
    // Escape closes the About window (the update window has no Escape of its own).
    bool close = ::client::frame::escape_for("About");
    // Drawn also in the frame Escape arrives; the cleared flag takes effect from the next.
    render_about_window(kInstalledVersion, latest_version(w.update_status), services.launch, close);
    if (close) w.show_about_window = false;
  }
}

}  // namespace client::modal_router
