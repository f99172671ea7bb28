/*
 * Translates menu actions into queued commands, and finds the key text a menu row shows by looking
 * its command up among the keyboard's rows. Both label lookups go through the translation first,
 * then swap in another command where the key belongs to a toggle rather than to the row's own
 * command. An action without a command, or a command without a row, ends as an empty label, so
 * callers need no check of their own.
 */
#include "client/src/ui/chrome/menu_commands.hpp"

namespace client::ui::chrome {

using frame::commands::Queued;
using frame::commands::Row;
using frame::commands::row_of;
using C = frame::commands::Command;

// `tool` matters for ChooseTool alone; other actions ignore it. None means there is nothing to
// queue, not that something failed.
std::optional<Queued> command_of(MenuAction action, model::ToolType tool) {
  using M = MenuAction;
  switch (action) {
    case M::None: return std::nullopt;
    case M::OpenFile: return Queued{C::OpenFile};
    case M::ImportForscore: return Queued{C::ImportForscore};
    case M::ExportLibrary: return Queued{C::ExportLibrary};
    case M::ImportLibrary: return Queued{C::ImportLibrary};
    case M::AddPages: return Queued{C::AddPages};
    case M::InsertBlankPage: return Queued{C::InsertBlankPage};
    case M::Save: return Queued{C::Save};
    case M::SaveAs: return Queued{C::SaveAs};
    case M::ExportPdf: return Queued{C::ExportPdf};
    case M::ExportScore: return Queued{C::ExportScore};
    case M::Quit: return Queued{C::Quit};
    case M::Undo: return Queued{C::Undo};
    case M::Redo: return Queued{C::Redo};
    case M::DeleteSelection: return Queued{C::DeleteSelection};
    case M::SearchPdf: return Queued{C::OpenSearch};
    case M::Preferences: return Queued{C::OpenPreferences};
    // The one menu command with a payload: all tool rows share this action, and the tool tells
    // them apart.
    case M::ChooseTool: return Queued{C::ChooseTool, tool};
    case M::NextPage: return Queued{C::NextPage};
    case M::PreviousPage: return Queued{C::PreviousPage};
    case M::ShareRoom: return Queued{C::OpenRoomWindow};
    case M::SendRecap: return Queued{C::SendRecap};
    case M::RequestPresent: return Queued{C::RequestPresent};
    case M::StartPresenting: return Queued{C::CrownPresenter};
    case M::StopPresenting: return Queued{C::StandDown};
    // The Help menu's rows are carried out by its own body, which holds the About window's flag.
    case M::OpenStory:
    case M::About: return std::nullopt;
  }
  // The switch has no default, which lets a compiler warn when a new action lacks a case. This
  // return answers for a value outside the enumerators.
  return std::nullopt;
}

// `index` reaches the command only for SecondaryToolbar, where it says which toolbar to toggle.
std::optional<Queued> command_of(ViewAction action, std::uint8_t index) {
  using V = ViewAction;
  switch (action) {
    case V::None: return std::nullopt;
    case V::ZoomIn: return Queued{C::ZoomIn};
    case V::ZoomOut: return Queued{C::ZoomOut};
    case V::ResetZoom: return Queued{C::ResetZoom};
    // The two layout rows each ask for a fixed layout, so choosing the same row twice asks for the
    // same thing again, whereas CoverPageAlone asks for a toggle.
    case V::SinglePage: return Queued{C::ShowSinglePage};
    case V::TwoPages: return Queued{C::ShowTwoPages};
    case V::CoverPageAlone: return Queued{C::ToggleCoverPage};
    case V::CropAndRotate: return Queued{C::OpenCrop};
    case V::SecondaryToolbar: return Queued{C::ToggleSecondaryToolbar, index};
    case V::NotationToolbar: return Queued{C::ToggleNotationToolbar};
    case V::ToolSettings: return Queued{C::ToggleToolSettings};
    case V::TipBar: return Queued{C::ToggleTipBar};
    case V::Metronome: return Queued{C::ToggleMetronomeBar};
    case V::PageControls: return Queued{C::TogglePageControls};
    case V::ResetToolbarPositions: return Queued{C::ResetToolbarPositions};
    case V::HighlightBar: return Queued{C::ToggleHighlightBar};
    case V::Transpose: return Queued{C::ReopenTransposition};
    case V::PeekAll: return Queued{C::PeekAllMasks};
    case V::MaskAll: return Queued{C::MaskAll};
    case V::CommentsPanel: return Queued{C::ToggleComments};
    case V::Fullscreen: return Queued{C::ToggleFullScreen};
    case V::ConnectedUsers: return Queued{C::ShowConnectedUsers};
    case V::TimelineScrubber: return Queued{C::ToggleTimeline};
  }
  return std::nullopt;
}

// Only the command of the translated action is read, so leaving the tool at its default does no
// harm, and every ChooseTool row would get the same label here.
std::string_view menu_label(std::span<const Row> rows, MenuAction action) {
  const std::optional<Queued> q = command_of(action);
  if (!q) return {};
  // Edit ▸ Search shows the key of the search toggle, which opens the same bar; Share Room the
  // room key's, which opens the same window.
  C shown = q->command;
  // These swaps change only the label: a click on Search PDF still queues OpenSearch, though the
  // text comes from the row of ToggleSearch.
  if (action == MenuAction::SearchPdf) shown = C::ToggleSearch;
  if (action == MenuAction::ShareRoom) shown = C::ShareRoom;
  // `row_of` gives null for a command that has no row, which becomes an empty label.
  const Row* r = row_of(rows, shown);
  return r ? r->label : std::string_view{};
}

std::string_view menu_label(std::span<const Row> rows, ViewAction action) {
  // The View menu's page layout and transposition rows show the keys of the toggles the keys ask
  // for, which are not the rows' own commands.
  std::optional<C> command;
  // TwoPages looks up TogglePageView although its click queues ShowTwoPages. SinglePage has no
  // such swap and is looked up under ShowSinglePage.
  if (action == ViewAction::TwoPages)
    command = C::TogglePageView;
  else if (action == ViewAction::Transpose)
    command = C::ToggleTransposition;
  else if (const std::optional<Queued> q = command_of(action))
    command = q->command;
  // Reached without a command only for an action that translates to none, such as
  // ViewAction::None.
  if (!command) return {};
  // The zoom's keys are no rows: the board's zoom input reads them itself.
  if (const std::string_view zoom = frame::commands::zoom_key_label(*command); !zoom.empty()) return zoom;
  // Commands for which the zoom gave no text are looked up among the rows.
  const Row* r = row_of(rows, *command);
  return r ? r->label : std::string_view{};
}

}  // namespace client::ui::chrome
