#pragma once
// The menu bar's menus as values: every frame a menu is open its rows are rebuilt from the
// application's state, and a click answers with the row's action for the application to run.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/ui/chrome/key.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/model/presenter_names.hpp"

namespace client::ui::chrome {

enum class MenuAction : uint8_t {
  None,
  OpenFile,
  ImportForscore,
  ExportLibrary,
  ImportLibrary,
  AddPages,
  InsertBlankPage,
  Save,
  SaveAs,
  ExportPdf,
  ExportScore,
  Quit,
  Undo,
  Redo,
  DeleteSelection,
  SearchPdf,
  Preferences,
  ChooseTool,
  NextPage,
  PreviousPage,
  ShareRoom,
  SendRecap,
  RequestPresent,
  StartPresenting,
  StopPresenting,
  OpenStory,
  About,
};

struct MenuRow {
  bool separator = false;
  std::string label;
  std::string shortcut;
  bool enabled = true;
  bool ticked = false;
  bool selected = false;
  bool stays_open = false;
  bool note = false;           // a plain line of text in the menu, not an entry
  MenuAction action = MenuAction::None;
  std::string_view tool;       // for ChooseTool: the tool's type name
  Face icon;                   // the Tools menu's faces
  std::optional<Color32> ink;  // a label drawn in a colour of its own
};

enum class AppMode : uint8_t { Dashboard, LocalDocument, Room };
enum class ViewAction : uint8_t;

struct MenuContext {
  AppMode mode = AppMode::Dashboard;
  bool document_open = false;
  bool timeline_past = false;
  bool host = false;
  // The presenter the room's entry names, and the two names that entry may name this user by: the
  // settings' user name and the name this client goes by in the room.
  std::optional<std::string> active_presenter;
  std::string username;
  std::string room_name;
  bool mark_selected = false;
  std::optional<std::string> current_tool;
  bool experimental_audition = false;
  // The keyboard's rows, whose keys a row shows beside its label; without them the rows show none.
  std::span<const frame::commands::Row> key_rows;

  bool in_room() const { return mode == AppMode::Room; }
  bool user_presents() const {
    return active_presenter && model::names_this_client(*active_presenter, username, room_name);
  }
  bool may_share() const { return mode == AppMode::LocalDocument || (in_room() && host); }
};


std::vector<std::string> bar_titles(const MenuContext& ctx);
// The File menu in its order: the rows before its two library entries, the library entries,
// and the rows after them.
std::vector<MenuRow> file_menu_head(const MenuContext& ctx);
std::vector<MenuRow> file_menu_library_rows();
std::vector<MenuRow> file_menu_tail(const MenuContext& ctx);
std::vector<MenuRow> edit_menu(const MenuContext& ctx);
std::vector<MenuRow> tools_menu(const MenuContext& ctx);
std::vector<MenuRow> navigation_menu(const MenuContext& ctx);
std::vector<MenuRow> collaboration_menu(const MenuContext& ctx);
std::vector<MenuRow> help_menu();

// What Undo and Redo walk: the Bar Fixer's history while it is the current tool.
enum class UndoTarget : uint8_t { Nothing, BarFixerHistory, Document };
UndoTarget undo_target(const MenuContext& ctx);

// The file chooser for "Import Library…": the queued path of a test run, else the native dialog.
inline constexpr std::string_view kLibraryFilterName = "Tessaline library";
inline constexpr std::string_view kLibraryExtension = "tspak";

}  // namespace client::ui::chrome
