// What applying the room's messages (room_network/) is handed of the application: the room's
// session, the mode, the annotation document, the board and the rooms' states, and the calls that
// adopt a room's score, follow its page shifts and join or leave.
#include "client/src/app/room_network_calls.hpp"

#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/tools/access.hpp"

namespace client::app::room_network_calls {

room_network::Deps deps(PdfViewerApp& app) {
  return {.session = app.room.get(),
          .mode = &app.mode,
          .document = [&app] { return app.annotations->doc.get(); },
          .history = [&app] { return app.history.get(); },
          .local_name = [&app] { return app.local_participant_name(); },
          .zoom = [&app] { return app.document->zoom_factor; },
          .score_open = [&app] { return static_cast<bool>(app.document->pdf_bytes); },
          .board = app.board.get(),
          .author_shown = [&app](const std::string& author) { return tools::shows_markup(access_of(app), "", author); },
          .chrome = app.chrome.get(),
          .presence = app.presence.get(),
          .rooms = app.rooms.get(),
          .adopt_room_score = [&app](const std::vector<std::uint8_t>& pdf) { rooms::adopt_room_score(app, pdf); },
          .room_document_arrived = [&app] { rooms::room_document_arrived(app); },
          .cache_room_comments = [&app] { rooms::cache_current_room_comments(app); },
          .pages_deferred_first = &app.adding_pages->deferred_first,
          .follow_page_shift =
              [&app](bool first) { adding_pages::follow_page_shift(*app.adding_pages, pages_calls::deps(app), first); },
          .leave_room = [&app] { app.leave_room(); },
          .join_connection = [&app](const std::string& code) { app.join_connection(code); }};
}

}  // namespace client::app::room_network_calls
