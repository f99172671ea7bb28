#pragma once
// The dialogs' files between themselves. The dialogs are drawn from modals.cpp in the router's
// order, over the dialogs' state and what they are handed (modals_step.hpp); those whose records
// are gathered from the application are reached from there through the calls gathered in
// app/modals_calls.cpp. The bar fixer (modals_bar_fixer.cpp), the score export
// (modals_score_export.cpp), the lesson recap (modals_recap.cpp), the question before erasing
// other people's marks (modals_owner_erase.cpp), and the comments panel with the verdict card
// (modals_panels.cpp) each live in a file of their own, so that each includes only the headers
// its own job needs. Only those files include this one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/frame/frame_step.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/model/tool_type.hpp"

namespace client::bar_fixer {
struct BarFixerState;
struct BarFixerCardInputs;
}  // namespace client::bar_fixer
namespace shared::bar_fixer {
class FixerHost;
}
namespace client::modals {
struct ModalsInputs;
class ModalsCalls;
}  // namespace client::modals
namespace client::modal_router {
struct OpenDialogs;
}
namespace client::tools {
using model::ToolType;
struct OwnerErase;
struct SelectedItem;
}  // namespace client::tools
namespace client::rooms {
class StudentController;
}
namespace client::rooms::recap {
struct RecapRoom;
struct RecapLayout;
}  // namespace client::rooms::recap
namespace client::sidecar {
struct SidecarState;
}
namespace platform::crdt {
class Doc;
}
namespace client::document_actions {
struct MusicXmlDialog;
struct ScoreReading;
struct ScoreMapState;
struct DocumentSession;
struct DocumentWorld;
class Dialogs;
}  // namespace client::document_actions
namespace shared::score_map {
struct ScoreMap;
}  // namespace shared::score_map
namespace client::modal_router::score_map_ui {
struct PageView;
}


namespace client::modals {

struct ModalsState;
struct RecapWindows;

// What the lesson recap's windows read of the rooms: the student controller that holds the
// recap's flow (none outside the rooms), whether a score is open for the snapshot, and the
// repaint the flow's answers wake the window with.
struct RecapInputs {
  ::client::rooms::StudentController* students = nullptr;
  bool has_score = false;
  platform::shell::RepaintHandle repaint;
};

// What the recap's answers ask of the others: the path the recap is saved to (the save dialog's,
// or the queued one in a run without it), leaving the room for the dashboard, and the annotated
// snapshot written to a file. The application implements every call.
class RecapActions {
 public:
  virtual ~RecapActions() = default;
  virtual std::optional<std::filesystem::path> save_path(std::string suggested) const = 0;
  virtual void close_to_dashboard() const = 0;
  virtual base::Result<void> snapshot(const std::filesystem::path& file) const = 0;
};

// Those calls, kept with an answer that waits for its file dialog, and the file dialogs, which run
// beside the frames and carry the command out again once answered (none in a run without them).
struct RecapCalls {
  std::shared_ptr<const RecapActions> actions;
  const RecapActions* operator->() const { return actions.get(); }
  document_actions::Dialogs* dialogs = nullptr;
};

// What the erase question reads and writes of the board and the settings: the eraser's marks
// waiting for it, the annotation document they are in (none without one), its sidecar, // the room's code while in a room, and the settings' list of rooms where the
// question is no longer asked.
struct OwnerEraseInputs {
  tools::OwnerErase* question = nullptr;
  platform::crdt::Doc* doc = nullptr;
  sidecar::SidecarState* written = nullptr;
  std::optional<std::string> room_code;
  std::vector<std::string>* muted_rooms = nullptr;
};

// What the erase question's answer asks of the others: the settings saved, every reference to an
// erased mark dropped, the room's comment list refreshed, and the frame told that the marks
// changed (in a room with its connection up, the whole document is sent to the room at once).
// The application implements every call.
class OwnerEraseCalls {
 public:
  virtual ~OwnerEraseCalls() = default;
  virtual void save_settings() const = 0;
  virtual void forget_erased(const tools::SelectedItem& gone) const = 0;
  virtual void comments_changed() const = 0;
  virtual void marks_changed() const = 0;
};

// What the score map's windows read of the others: the open score's session, which the map is
// written through, and the editor's page as the board holds it (its size, and its texture once
// drawn), left as it is for a page the board does not hold. The application implements every call.
class ScoreMapInputs {
 public:
  virtual ~ScoreMapInputs() = default;
  virtual void with_session(
      const std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>& call) const = 0;
  virtual void page_view(std::size_t page, modal_router::score_map_ui::PageView& view) const = 0;
  // The map stored with the document (none removes it): true when it was written.
  virtual bool write_score_map(const std::optional<shared::score_map::ScoreMap>& map) const = 0;
};

}  // namespace client::modals
namespace client::frame {
extern template struct StateFree<bar_fixer::BarFixerState>;
extern template struct StateFree<modals::RecapWindows>;
extern template struct StateFree<std::optional<document_actions::MusicXmlDialog>>;
}  // namespace client::frame
namespace client::modals {

namespace commands = frame::commands;
using frame::OwnedState;

// The parts of the dialogs' state each file makes (and frees) where its type is complete.
OwnedState<bar_fixer::BarFixerState> make_bar_fixer();
OwnedState<RecapWindows> make_recap();
OwnedState<std::optional<document_actions::MusicXmlDialog>> make_musicxml();

// Whether the score export dialog and the bar fixer's menu are open (their files hold their types).
bool score_export_open(const ModalsState& m);
bool bar_fixer_menu_open(const ModalsState& m);
// The steps of the router that these files draw; each draws nothing when its dialog is closed.
void draw_recap_prompt(ModalsState& m, const RecapInputs& in, const RecapCalls& calls);
void draw_recap(ModalsState& m, const RecapInputs& in, const RecapCalls& calls, commands::Commands& out);
void render_owner_erase_prompt(ModalsState& m, const OwnerEraseInputs& in, const OwnerEraseCalls& calls);
// The recap's room and buttons in the dialogs' state, and the recap opened on a room (the
// controller's side of it in the rooms' flow).
void set_recap_room(ModalsState& m, ::client::rooms::recap::RecapRoom room);
const ::client::rooms::recap::RecapLayout& recap_buttons(const ModalsState& m);
void open_lesson_recap(ModalsState& m, const RecapInputs& in, ::client::rooms::recap::RecapRoom room,
                       bool leave_after_send);
// The verdict card and the comments panel, over the dialogs' state and what they are handed
// (modals_panels.cpp).
void draw_verdict_card(ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls);
void draw_comments_panel(ModalsState& m, const ModalsCalls& calls, commands::Commands& out, bool fullscreen);
// The analysis window while a split runs, otherwise the part-map editor when it is open.
void draw_score_map_windows(document_actions::ScoreMapState& m, const ScoreMapInputs& in);

}  // namespace client::modals

namespace client::app {
using ::client::modals::OwnerEraseCalls;
using ::client::modals::OwnerEraseInputs;
using ::client::modals::RecapCalls;
using ::client::modals::RecapInputs;
using ::client::modals::ScoreMapInputs;
}  // namespace client::app
