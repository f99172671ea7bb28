#pragma once
// The rooms' calls for the files that read them without the rooms' state (rooms.hpp).
#include <map>
#include <string>
#include <vector>

#include "client/src/frame/frame_step.hpp"

namespace client::model {
struct CommentData;
}

namespace client::app::rooms {

// The comments last seen in each room, by room code.
const std::map<std::string, std::vector<model::CommentData>>& room_comments_cache(const PdfViewerApp& app);

// A join asked for by the user: it waits for a sign-in when no account is signed in (the
// sign-in opens, and the join goes on once the account is there), else the room is joined.
void begin_join(PdfViewerApp& app, const std::string& code);
// The room of the history with this code recorded among the account's recent rooms (nothing
// when signed out or when the history has no such room).
void push_recent_room(PdfViewerApp& app, const std::string& code);

}  // namespace client::app::rooms
