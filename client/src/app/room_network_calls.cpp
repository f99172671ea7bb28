// What applying the room's messages (room_network/) is handed of the application: the room's
// session, the mode, the annotation document, the board and the rooms' states, and the calls that
// adopt a room's score, follow its page shifts and join or leave; and what the room's edits step
// (sync/room_edits_step.hpp) reads: the room in view and the annotation document.
#include "client/src/app/room_network_calls.hpp"

#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/sync/room_edits_step.hpp"
#include "client/src/tools/access.hpp"

namespace client::app::room_network_calls {

namespace {

// The application as applying the room's messages sees it.
class AppRoomNetwork final : public room_network::Host {
 public:
  // Keeps a reference only. The accessors below hand out the application's own states, so what is
  // written through them takes effect at once.
  explicit AppRoomNetwork(PdfViewerApp& app) : app_(app) {}
  sync::RoomSession& session() const override { return *app_.room; }
  model::AppMode& mode() const override { return app_.mode; }
  // May return null when there is no document, unlike the session, board, chrome and rooms
  // accessors, which dereference and need their state to exist.
  platform::crdt::Doc* document() const override { return app_.annotations->doc.get(); }
  history::HistoryManager* history() const override { return app_.history.get(); }
  std::string local_name() const override { return app_.local_participant_name(); }
  float zoom() const override { return app_.document->zoom_factor; }
  // A score counts as open when its PDF bytes are held, whether or not it has a path on disk.
  bool score_open() const override { return static_cast<bool>(app_.document->pdf_bytes); }
  const board::BoardState& board() const override { return *app_.board; }
  bool author_shown(const std::string& author) const override {
    return app_.shows_markup("", author);
  }
  ui::chrome::ChromeState& chrome() const override { return *app_.chrome; }
  canvas::PresenceState& presence() const override { return *app_.presence; }
  rooms_frame::RoomsState& rooms() const override { return *app_.rooms; }
  void apply_room_state(const std::vector<std::uint8_t>& pdf, std::span<const std::uint8_t> state) const override {
    app_.apply_room_state(pdf, state);
  }
  void adopt_room_crdt(std::span<const std::uint8_t> state, bool first) const override {
    app_.adopt_room_crdt(state, first);
  }
  void adopt_room_score(const std::vector<std::uint8_t>& pdf) const override { rooms::adopt_room_score(app_, pdf); }
  // Asks for the room the application is in at this moment, so the answer can differ before and
  // after a message is applied.
  std::optional<std::string> active_presenter() const override {
    return app_.rooms->presenter.get_active_presenter(rooms::presenter_room(app_));
  }
  // The caller must read the presenter before applying the change and pass it as before; here it
  // is compared with the room's state as it is now. The commands this asks for are gathered in out
  // and go through the commands step.
  void presenter_changed_from(const std::optional<std::string>& before) const override {
    command_step::asking(app_, *app_.commands, [&](commands::Commands& out) {
      (void)rooms_frame::presenter_changed(*app_.rooms, rooms::presenter_room(app_), before, out);
    });
  }
  void room_document_arrived() const override { rooms::room_document_arrived(app_); }
  void cache_room_comments() const override { rooms::cache_current_room_comments(app_); }
  void rebuild_records() const override {
    // The records sit on the board's tools and are built from the annotation document, so without
    // either the old records stay.
    if (!app_.board || !app_.board->tools || !app_.annotations || !app_.annotations->doc) return;
    sidecar::SidecarState& records = *app_.board->tools->written;
    // The path is not taken from the document, and the next assignment replaces the whole record.
    // It is therefore moved out first and put back afterwards, or the link to the PDF would be
    // lost.
    std::optional<std::string> link = std::move(records.pdf_path);
    records = sidecar::from_doc(*app_.annotations->doc);
    records.pdf_path = std::move(link);
  }
  // Returned by reference so that applying messages can set the flag that the page-adding state
  // keeps.
  bool& pages_deferred_first() const override { return app_.adding_pages->deferred_first; }
  void follow_page_shift(bool first) const override {
    adding_pages::follow_page_shift(*app_.adding_pages, pages_calls::deps(app_), first);
  }
  void leave_room() const override { app_.leave_room(); }
  void join_connection(const std::string& code) const override { app_.join_connection(code); }
  void push_recent_room(const std::string& code) const override { app_.push_recent_room(code); }
  // Answers false without a students' state, without a guest record, or when the guest's code is
  // for another room.
  bool guest_lesson_in(const std::string& code) const override {
    const auto& students = app_.rooms->students;
    return students && students->guest && students->guest->room_code == code;
  }
  void end_guest_lesson() const override { rooms::end_guest_lesson(app_); }
  // Sets the live view as well as the open flag, so the panel opens on the live room. Without a
  // share state it does nothing.
  void open_live_panel() const override {
    if (!app_.rooms->share) return;
    app_.rooms->share->room_window_live = true;
    app_.rooms->share->open = true;
  }
  void clear_selection() const override {
    // Resets the selection if there are tools to hold one; called before the board exists, it does
    // nothing.
    if (app_.board && app_.board->tools) app_.board->tools->selection.reset();
  }

 private:
  PdfViewerApp& app_;
};

// The application as the room's edits step sees it.
class AppRoomEdits final : public sync::RoomEditsHost {
 public:
  explicit AppRoomEdits(PdfViewerApp& app) : app_(app) {}
  // Null means that no room is open. Otherwise the pointer leads into app_.mode and is valid only
  // until the mode is replaced, so it should be read at once and not stored.
  const std::string* room_code() const override {
    const auto* room = std::get_if<mode::Room>(&app_.mode);
    return room ? &room->code : nullptr;
  }
  // Dereferences both the annotations and their document, so the edits step may ask for it only
  // while they exist.
  platform::crdt::Doc& document() const override { return *app_.annotations->doc; }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// Each call makes a new host, shared by the copies of the bundle. The shared pointer keeps the
// host alive but not the application, which must outlive it.
room_network::Deps deps(PdfViewerApp& app) { return {std::make_shared<AppRoomNetwork>(app)}; }

sync::RoomEditsDeps room_edits_deps(PdfViewerApp& app) { return {std::make_shared<AppRoomEdits>(app)}; }

}  // namespace client::app::room_network_calls

namespace client::app {

// The host's method of the same name calls this one, which goes on to the room_network function
// with new deps. Callers inside the application and the message code thus take the same path.
void PdfViewerApp::apply_room_state(const std::vector<std::uint8_t>& pdf, std::span<const std::uint8_t> state) {
  room_network::apply_room_state(room_network_calls::deps(*this), pdf, state);
}

void PdfViewerApp::adopt_room_crdt(std::span<const std::uint8_t> state, bool first) {
  // With no annotation document there is nothing to adopt the state into, so the call is dropped
  // here; the host would otherwise hand on a null document or dereference missing annotations.
  if (!annotations || !annotations->doc) return;
  room_network::adopt_room_crdt(room_network_calls::deps(*this), state, first);
}

}  // namespace client::app
