#pragma once
// The room session's own names: the room codes this client makes up. The session's operations
// (`begin_room`, `start_join`, `report_crash`, `push_recent_room`, `sync_recent_rooms_once`) are
// members of the application object, defined in session_calls.cpp.
#include <array>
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
// One 64-byte block of the ChaCha stream of `key` (eight little-endian words) at block `counter`
// (stream number 0) after `rounds` rounds, as sixteen words; the room codes draw on 12 rounds.
std::array<std::uint32_t, 16> chacha_block(const std::array<std::uint32_t, 8>& key, std::uint64_t counter,
                                           int rounds);

}  // namespace client::app
