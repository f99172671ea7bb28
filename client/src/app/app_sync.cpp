// The annotation document's and the room connection's members of the application object.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/src/ascii.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/overlays/overlays_room.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/sync/markup_watch.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/crdt/annotation_undo.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/markup_access/markup_access.hpp"
#include "shared/src/room_roster/room_roster.hpp"
#include "shared/src/platform/platform.hpp"

namespace client::app {

namespace rm = shared::room_messages;

void PdfViewerApp::clear_annotation_undo() { annotations->undo->clear(); }

platform::crdt::UndoManager PdfViewerApp::create_undo_mgr(platform::crdt::Doc& doc) {
  return platform::crdt::create_undo_mgr(doc);
}

void PdfViewerApp::seed_annotations() {
  sync::seed_annotations(*annotations, &PdfViewerApp::create_undo_mgr);
}

// The account's roster name when signed in, else the guest lesson's student name, else the
// settings' user name.
std::string PdfViewerApp::local_participant_name() const {
  if (const api::Identity* id = account::identity(*this)) return id->roster_name();
  if (rooms && rooms->students && rooms->students->guest) return rooms->students->guest->student_name;
  return history->config.username;
}

std::string PdfViewerApp::local_user() const {
  const std::string& name = history->config.username;
  // A guest in a lesson who never set a name would write marks with no author, which the access
  // rules make no one's: the guest could not move or erase their own marks. The name they go by in
  // the room stands in until a name is set (and a host with none could crown no one).
  if (shared::markup_access::is_blank(name)) return local_participant_name();
  return name;
}

void PdfViewerApp::join_connection(const std::string& code) {
  sync::RoomSession& session = *room;
  sync::disconnect(session);
  const std::string url = sync::server_address(session, test_session != nullptr);
  platform::shell::RepaintHandle wake = repaint;
  // The session's token goes with the join when signed in; the network thread leaves it out over
  // a connection others could read.
  sync::connect(session, url,
                rm::JoinRoom{code, account::session_token(*this), std::string(shared::platform::kClientVersion)},
                [wake] {
                  if (wake) wake.request_repaint();
                });
}

void PdfViewerApp::broadcast_crdt_update() {
  if (const auto* r = std::get_if<mode::Room>(&mode)) sync::broadcast_crdt_update(*room, *annotations->doc, r->code);
}

void PdfViewerApp::leave_room() {
  sync::disconnect(*room);
  // Nothing reaches the room any more: a score's own file takes back the room's private notes.
  if (document->path) app::rooms::private_comments_home(*this);
  if (document->path)
    mode = mode::LocalDocument{*document->path};
  else
    mode = mode::Dashboard{};
}

void PdfViewerApp::reset_room_scoped_state() {
  if (overlays) ::client::overlays::room::forget_followed_framing(*overlays);
  if (presence) ::client::canvas::forget_room(*presence);
  if (overlays) ::client::overlays::room::forget_presence(*overlays);
  if (room) sync::forget_room_roster(*room);
  if (chrome) ::client::chrome_frame::forget_room_roster(*chrome);
  if (board) ::client::canvas::page_view::forget_room(board->page_view);
  if (chrome) ::client::chrome_frame::forget_room_notices(*chrome);
  if (room) sync::forget_room_arrivals(*room);
  if (rooms && rooms->share) ::client::rooms_frame::room_share::forget_sent_invites(*rooms->share);
  if (overlays) ::client::overlays::room::forget_cursors(*overlays);
  if (bars) app::hands_free::of(*this).forget_viewfinder();
  if (room) sync::forget_deferred_markups(*room);
  if (board && instrument_views) instrument_audition::forget_room_audition(*this);
}

}  // namespace client::app
