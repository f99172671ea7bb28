#pragma once
// The takes recorded on audio pins as the room document holds them: "audio_takes_map" (take id
// to the encoded take) and "audio_take_notes_map" (the same id to the encoded note). Values of
// another kind, or bytes that do not decode, are skipped by every list and read as absent.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/src/crdt/doc.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace client::sidecar {
struct SidecarState;
}

namespace client::tools::echo_takes {

namespace echo = ::shared::audio_echo;
namespace crdt = ::platform::crdt;

inline constexpr std::string_view kTakesMap = "audio_takes_map";
inline constexpr std::string_view kNotesMap = "audio_take_notes_map";

// Every readable take as (take id, take), in the map's order.
std::vector<std::pair<std::string, echo::EchoTake>> all_takes(const crdt::Doc& doc, const crdt::ReadTxn& txn);
std::optional<echo::EchoTake> take(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view take_id);
std::optional<echo::TakeNote> note_for(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view take_id);

// Removes a take and its note. A value that is not a take's bytes still goes, and takes its note
// with it, but nothing is returned for it.
std::optional<echo::RemovedTake> remove_take(crdt::TransactionMut& txn, std::string_view take_id);
// Removes every take whose pin id is `pin_id` (takes that do not name a pin stay).
std::vector<echo::RemovedTake> remove_takes_of_pin(crdt::TransactionMut& txn, std::string_view pin_id);
// The same, and the removed ids leave the sidecar's mirror of both maps.
void remove_takes_of_pin(crdt::TransactionMut& txn, sidecar::SidecarState& state, std::string_view pin_id);

// The pin's takes as this viewer sees them, oldest first.
std::vector<echo::EchoTakeView> list_for_pin(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view pin_id,
                                             std::string_view pin_author, std::string_view user, echo::TakeRole role,
                                             std::int32_t utc_offset_minutes);
// How many takes each pin has (every entry whose pin id reads).
std::map<std::string, std::size_t> counts_by_pin(const crdt::Doc& doc, const crdt::ReadTxn& txn);
// The pins (of `pin_authors`, pin id to its author) with a take waiting for this viewer; sorted.
std::vector<std::string> pins_with_new_takes(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view user,
                                             echo::TakeRole role,
                                             const std::map<std::string, std::string>& pin_authors);

}  // namespace client::tools::echo_takes
