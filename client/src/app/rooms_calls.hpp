#pragma once
// The rooms as the rest of the application calls them: each call gathers what the rooms read of
// the others and runs the rooms' own call over their state (client/src/rooms_frame/rooms.hpp),
// and the record the rooms' steps are bound to when they install themselves (made in
// rooms_calls.cpp).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/frame/commands.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/src/rooms_frame/rooms.hpp"

namespace client::app {

namespace rooms {

// What the rooms' steps are bound to: read views of the application gathered when a step runs,
// the calls of a guest lesson and of the share window's answers, the command queue.
rooms_frame::Deps deps(PdfViewerApp& app);

// The user who hosts the room this client is in, as far as it knows: itself when it hosts, else
// the owner its recent rooms name for the room; none outside a room or when nobody is named.
std::optional<std::string> room_host(const PdfViewerApp& app);

// Whether a newer version was found and not yet installed: then rooms are neither hosted nor
// joined, and the update window is asked to open.
bool update_blocks_rooms(PdfViewerApp& app);

// What the lesson recap knows of the room and the score (the toolbox's Close key, the end-of-lesson
// question and the recap dialog itself are the dialogs' module's, modals/modals_recap.cpp).
::client::rooms::recap::RecapRoom recap_room(PdfViewerApp& app);
// The marks made in the room's document since the lesson began (0 outside a lesson).
std::uint64_t lesson_activity(PdfViewerApp& app);

// At start: the comments kept in the settings, the moderation and whether the student controller
// reaches the service; the first dashboard frame polls the room status at once, the other polls
// wait their period.
void seed(PdfViewerApp& app, AppServices& services);

// Comments of the open document, for the page's comment editor and painter (what each does:
// client/src/rooms_frame/rooms.hpp); the frame's send carries a shared change to the room.
::client::rooms::comments::Viewer comment_viewer(const PdfViewerApp& app);
void write_comment(PdfViewerApp& app, const model::CommentData& comment, bool is_private,
                   const std::optional<::client::rooms::comments::CommentSignSpec>& sign = std::nullopt);
bool edit_comment(PdfViewerApp& app, const std::string& id, std::string_view text, bool is_private,
                  const std::optional<::client::rooms::comments::CommentSignSpec>& sign = std::nullopt);
bool delete_comment(PdfViewerApp& app, const std::string& id);
// What the page shows: the viewer's visible comments, private ones flagged.
std::vector<::client::rooms::comments::ShownComment> shown_comments(PdfViewerApp& app);
// The comments panel's content (the modal router draws its window): the viewer's visible comments
// as cards, and what their buttons ask carried out (an edit or a deletion is sent to the room).
void comments_panel_body(PdfViewerApp& app, float width, bool& open);
// The account as moderation sees it, and the block list's section of the Preferences window.
::client::rooms::moderation::Account moderation_account(const PdfViewerApp& app);
void blocked_people_section(PdfViewerApp& app);
// In a room: the room's visible comments into the cache (memory and settings), written only when
// the list changed.
void cache_current_room_comments(PdfViewerApp& app);
// The private comments of the room `code`, hosted from a score that had them: they go to this
// client's store for the room, not into its document, and show on the board.
void take_private_comments(PdfViewerApp& app, const std::string& code, ::client::rooms::comments::PrivateComments privates);
// The room's document arrived: once per join, the private comments the cache kept come back.
void room_document_arrived(PdfViewerApp& app);
// The room's score arrived with its state: it becomes the open document's PDF and its pages load.
void adopt_room_score(PdfViewerApp& app, const std::vector<std::uint8_t>& pdf);
// The presenter's view of the room this frame: its document and link, whether this window hosts,
// the local name and the members present.
::client::rooms::PresenterRoom presenter_room(PdfViewerApp& app);
// Asking to present, crowning oneself (as the host) and standing down, from the bars' buttons (the
// same as the commands the rooms carry out).
void carry_out_presenter_command(PdfViewerApp& app, commands::Command c);
// Ending a guest lesson (client/src/rooms_frame/rooms.hpp says what it does).
void end_guest_lesson(PdfViewerApp& app);
// Before a room is left for the local score it was hosted from: its private comments go back into
// the score's document, marked private.
void private_comments_home(PdfViewerApp& app);

// The comments last seen in each room, by room code.
const std::map<std::string, std::vector<model::CommentData>>& room_comments_cache(const PdfViewerApp& app);

}  // namespace rooms

}  // namespace client::app
