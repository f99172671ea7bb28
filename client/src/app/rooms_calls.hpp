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

}  // namespace client::app::rooms
