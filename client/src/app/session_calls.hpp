#pragma once
// The room session's own names: the room codes this client makes up. The session's operations
// (`begin_room`, `start_join`, `report_crash`, `push_recent_room`, `sync_recent_rooms_once`) are
// members of the application object, defined in session_calls.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace client::app {

// Ten characters drawn uniformly from "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789".
std::string generate_room_code();
// The alphabet's index a random 32-bit word gives, by widening multiplication; none for a word
// that is drawn again, so that no index is favoured.
std::optional<std::size_t> room_code_index(std::uint32_t word);

}  // namespace client::app
