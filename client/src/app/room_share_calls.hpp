#pragma once
// Turning the open score into a hosted room, and the room-share window on the application: opened
// from the room button, the share shortcut and the menus, drawn over the board, its answers carried
// out by the rooms' share actions. These are the calls as the rest of the application makes them
// (room_share_calls.cpp); the window and the hosting themselves work over the records of
// client/src/rooms_frame/room_share_state.hpp and room_share_inputs.hpp.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"

namespace client::api {
struct SentInvite;
}
namespace client::rooms::share::action {
struct Confirm;
}

namespace client::app {

namespace room_share {

// Whether the share window is open, and closing it.
bool window_open(const PdfViewerApp& app);
// Whether the window shows the running room's live panel rather than the set-up form.
bool live_panel_shown(const PdfViewerApp& app);
void close_window(PdfViewerApp& app);
// The service's answer to the invitations sent from the form: success clears the picks, a
// failure keeps them for a retry and shows why.
void invites_answered(PdfViewerApp& app, std::size_t invited,
                      const std::vector<std::pair<std::string, std::string>>& failures,
                      std::optional<std::string> error);
// The open room's invitations as the service listed them.
void take_sent_invites(PdfViewerApp& app, std::vector<api::SentInvite> invites);
void take_workshops(PdfViewerApp& app, std::vector<api::HostingWorkshop> workshops);

// Starts hosting the open local document as the room `code`: the network connection with the
// room's first state (the score's bytes, read from its file when they are not in memory, and its
// marks without any private comment, which stay in this client's own store), the room mode, the
// history, the room's name in its document and the window's live panel. Does nothing outside a
// local document; a score that cannot be read is told and hosts nothing.
void share_room_with_code(PdfViewerApp& app, const std::string& code, const std::string& name);
// The window's part of a room just hosted: the code copied (or the room told invite-only), the
// live panel open, and the people picked in the set-up form invited.
void room_hosted(PdfViewerApp& app, const std::string& code, const std::string& name);
// The set-up form confirmed: the choices are kept and a room with a new code is hosted.
void confirm_share_room(PdfViewerApp& app, const ::client::rooms::share::action::Confirm& choices);
// Opens the window: the set-up form over a local document, the live panel in a room.
void trigger_share_room(PdfViewerApp& app);
// The open local score hosted at once as a room open to anyone with its code, the set-up form
// made afresh for it first (without opening the window).
void host_open_score(PdfViewerApp& app);
// The room window opened from the menus and the rail's room key: as trigger_share_room (but for
// the escape guard, which it leaves down), and in a room a signed-in user's room invitations asked
// for again, for the window shows them.
void trigger_open_room_window(PdfViewerApp& app);
// Lowers the escape guard the share-room window raised; true when it was raised.
bool lower_escape_guard(PdfViewerApp& app);

// What the window reads of the application now, and the calls its answers make into it, for the
// rooms' steps (rooms::deps).
rooms_frame::ShareWindowInputs window_inputs(PdfViewerApp& app);
std::shared_ptr<rooms_frame::ShareCalls> share_calls(PdfViewerApp& app);

}  // namespace room_share
}  // namespace client::app
