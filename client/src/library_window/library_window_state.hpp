#pragma once
// What the score library's window keeps between frames: the library and its commands' runtime,
// the screens' own state, the dialogs, the thumbnails, and where each window drew its controls.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/src/library_window/library_window_layout.hpp"
#include "client/src/archives/tspak_results.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/library/forscore_dialog.hpp"
#include "client/src/library/tspak_dialog.hpp"
#include "client/src/library/ui_state.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/start_page/start_action.hpp"

namespace client::library {
class TextureSink;
}
namespace client::document_actions {
class ManagerPort;
}

namespace client::library_window {

struct LibraryWindowState {
  // How the library's worker asks for a frame: the library is opened when the application is
  // built, before the window's repaint handle is known; the first step hands it over (and notes
  // so in the runtime).
  struct RepaintHook {
    std::mutex mutex;
    platform::shell::RepaintHandle handle;
  };
  std::shared_ptr<RepaintHook> repaint_hook = std::make_shared<RepaintHook>();
  // Where the runtime's thumbnails put their textures: the board's store. It outlives the
  // thumbnails, which hand their textures back to it when they end.
  std::unique_ptr<library::TextureSink> thumbnail_sink;
  // The library's runtime: the library itself, the screens' state, the thumbnails and the import
  // dialogs are in it.
  document_actions::LibraryRuntime runtime;
  // The commands' view of the runtime's library; it ends before the library does.
  std::unique_ptr<document_actions::ManagerPort> port;
  // The account the library belongs to (none: the local library).
  std::optional<std::string> account;
  // The signed-in account the last frame saw; unset before the first frame.
  std::optional<std::optional<std::string>> followed;
  // The start page scrolls to the library at the next frame.
  bool scroll_to_card = false;
  // Whether the window holds the keyboard focus, as this frame's input left it.
  bool window_focused = true;
  // The user the runtime's thumbnails were made for.
  std::string thumbnails_user;
  // Whether the start page drew the hub this frame, and what it asked for there (carried out by
  // the library's step).
  bool hub_drawn = false;
  std::optional<document_actions::LibraryAction> hub_action;
  std::optional<start_page::DashboardAction> hub_room_action;
  // The account whose rooms were asked for once, so the recent rooms know their details.
  std::optional<std::string> rooms_asked_for;
  LibraryWindowLayout layout;
  ForscoreDialogLayout forscore_layout;
  ArchiveDialogLayout archive_layout;

  LibraryWindowState();
  ~LibraryWindowState();
};

}  // namespace client::library_window
