#pragma once
// Who the room's presenter entry names, as this client reads it.
#include <string_view>

namespace client::model {

// Whether a presenter entry names this client. It crowns itself and asks to present under the
// settings' user name; the host's share window crowns a member under the name the room lists it
// by, the name this client goes by in the room (earlier builds crowned themselves under that one
// too). Either names this client; an empty entry names no one.
inline bool names_this_client(std::string_view entry, std::string_view user_name, std::string_view room_name) {
  return !entry.empty() && (entry == user_name || entry == room_name);
}

}  // namespace client::model
