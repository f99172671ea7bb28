#pragma once
// The access rules' inputs taken from the open document: the role, whether the current room is
// one the host chose not to be asked in, and adding a room to that list.
#include <string>
#include <vector>

#include "client/src/document_actions/session.hpp"
#include "client/src/tools/access.hpp"

namespace client::document_actions {

struct AccessSettings {
  std::string user_name;
  std::vector<std::string> blocked_users;
  std::vector<std::string> erase_warning_muted_rooms;
  std::uint64_t saves = 0;
};

tools::AccessContext access_context(const DocumentSession& s, const AccessSettings& settings,
                                    const tools::markup_access::ScoreFilter& filter, std::uint64_t now_s);
// The tick box "Don't show this again in this room" confirmed: the room joins the list (once);
// the settings are saved either way. Nothing outside a room.
void mute_current_room(const DocumentSession& s, AccessSettings& settings);

}  // namespace client::document_actions
