#pragma once
// The router's own windows as one record the frame holds, and the frame step that draws them in
// their fixed order: the open-file question, then the update window, then the About window.
// The dialogs other modules own are drawn by their own steps between these, in the order of
// `Step`.
#include <filesystem>
#include <optional>

#include "client/src/modal_router/router.hpp"
#include "client/src/modal_router/search_bar.hpp"
#include "client/src/modal_router/update_about.hpp"

namespace client::modal_router {

struct RouterWindows {
  SearchBar search;
  std::optional<std::filesystem::path> pending_os_open;
  UpdateStatus update_status = update::Idle{};
  std::optional<UpdateSender> update_sender;
  bool show_update_window = false;
  bool show_about_window = false;
};

struct RouterServices {
  OpenFilePorts open_file;
  SelfUpdate* self_update = nullptr;  // the stand-in that reports "not available" when none is given
  Launch launch = spawn_detached;
};

// The open-file question, the update window and the About window, each drawn at its own place
// among the dialogs.
void render_open_file_step(RouterWindows& w, const RouterServices& services);
void render_update_step(RouterWindows& w, const RouterServices& services);
void render_about_step(RouterWindows& w, const RouterServices& services);

}  // namespace client::modal_router
