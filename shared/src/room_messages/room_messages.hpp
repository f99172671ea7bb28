#pragma once
// The messages of a room's WebSocket connection, in both directions. Each binary WebSocket
// message holds exactly one MessagePayload: a u32 little-endian wire index, then the fields of
// that kind in order with nothing between them (no names, no lengths, no padding). Strings and
// byte strings are a u64 length and the bytes, lists a u64 count and the elements, an optional a
// tag byte (0 absent, 1 present) and the value, a bool one byte (0 or 1), numbers fixed-width
// little-endian, a point two f32 (x, y), the metronome's sound and audience a u32 index. Bytes
// after a complete value are ignored.
//
// The wire indices have gaps (12, 13 and 23 are not used): the std::variant's own index is the
// position in the list below, and kWireIndex maps it to the index on the wire.
//
// The messages that files outside the room connection make or read on their own are declared in
// headers of their own, included here.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/src/result.hpp"
#include "shared/src/room_messages/chord_audition.hpp"
#include "shared/src/room_messages/init_room.hpp"
#include "shared/src/room_messages/markup_arrival_flash.hpp"
#include "shared/src/room_messages/metronome_messages.hpp"
#include "shared/src/room_messages/record.hpp"
#include "shared/src/room_messages/viewport_update.hpp"

namespace shared::room_messages {

struct JoinRoom {
  std::string room_code;
  std::optional<std::string> auth_token;
  std::optional<std::string> client_version;
  TESSALINE_ROOM_MESSAGE(JoinRoom, room_code, auth_token, client_version)
};
struct RoomState {
  Bytes pdf_bytes;
  Bytes initial_crdt_state;
  TESSALINE_ROOM_MESSAGE(RoomState, pdf_bytes, initial_crdt_state)
};
struct SyncUpdate {
  std::string room_code;
  Bytes crdt_delta;
  TESSALINE_ROOM_MESSAGE(SyncUpdate, room_code, crdt_delta)
};
// The server refuses or ends this client's part in the room; the text follows the index directly.
struct ServerError {
  std::string text;
  TESSALINE_ROOM_MESSAGE(ServerError, text)
};
struct UpdateRequired {
  std::string latest_version;
  std::string download_url;
  std::string message;
  TESSALINE_ROOM_MESSAGE(UpdateRequired, latest_version, download_url, message)
};
struct CrashReport {
  std::string user;
  std::string os;
  std::string backtrace;
  TESSALINE_ROOM_MESSAGE(CrashReport, user, os, backtrace)
};
struct RequestToPresent {
  std::string room_code;
  std::string from_user_id;
  std::string from_username;
  TESSALINE_ROOM_MESSAGE(RequestToPresent, room_code, from_user_id, from_username)
};
struct Resync {
  std::string room_code;
  std::string user;
  Bytes state_vector;
  TESSALINE_ROOM_MESSAGE(Resync, room_code, user, state_vector)
};
struct Presence {
  std::string room_code;
  std::vector<std::string> users;
  TESSALINE_ROOM_MESSAGE(Presence, room_code, users)
};
struct ReplaceDocument {
  std::string room_code;
  Bytes pdf_bytes;
  Bytes crdt_delta;
  TESSALINE_ROOM_MESSAGE(ReplaceDocument, room_code, pdf_bytes, crdt_delta)
};
// One bool after the index: this participant may only view.
struct ReadOnly {
  bool read_only = false;
  TESSALINE_ROOM_MESSAGE(ReadOnly, read_only)
};
// One bool after the index: this participant hosts the room.
struct HostStatus {
  bool host = false;
  TESSALINE_ROOM_MESSAGE(HostStatus, host)
};
struct PresenterFlash {
  std::string room_code;
  std::string user;
  uint64_t page_index = 0;
  Point pos;
  float radius_pts = 0;
  TESSALINE_ROOM_MESSAGE(PresenterFlash, room_code, user, page_index, pos, radius_pts)
};
struct RoomMarkups {
  std::string room_code;
  Bytes crdt_state;
  TESSALINE_ROOM_MESSAGE(RoomMarkups, room_code, crdt_state)
};
struct PageLayout {
  std::string room_code;
  std::string user;
  bool two_page_supported = false;
  bool is_two_page = false;
  bool two_page_cover = false;
  TESSALINE_ROOM_MESSAGE(PageLayout, room_code, user, two_page_supported, is_two_page, two_page_cover)
};
struct PageLayoutBook {
  std::string room_code;
  std::string user;
  bool is_book_mode = false;
  TESSALINE_ROOM_MESSAGE(PageLayoutBook, room_code, user, is_book_mode)
};
struct AuditionState {
  std::string room_code;
  std::string sender;
  std::string state_json;
  TESSALINE_ROOM_MESSAGE(AuditionState, room_code, sender, state_json)
};
struct AuditionNoteTap {
  std::string room_code;
  std::string sender;
  std::string tap_json;
  TESSALINE_ROOM_MESSAGE(AuditionNoteTap, room_code, sender, tap_json)
};
struct AuditionMute {
  std::string room_code;
  std::string user;
  bool muted = false;
  TESSALINE_ROOM_MESSAGE(AuditionMute, room_code, user, muted)
};

using MessagePayload =
    std::variant<InitRoom, JoinRoom, RoomState, SyncUpdate, ViewportUpdate, ServerError, UpdateRequired, CrashReport,
                 RequestToPresent, Resync, Presence, ReplaceDocument, ReadOnly, HostStatus, PresenterFlash, RoomMarkups,
                 PageLayout, MarkupArrivalFlash, MetronomeState, MetronomeMute, PageLayoutBook, AuditionState,
                 AuditionNoteTap, AuditionMute, MetronomePulse, ChordAudition>;

// The wire index of each alternative, in the variant's order.
inline constexpr std::array<uint32_t, std::variant_size_v<MessagePayload>> kWireIndex = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28};

// The wire index of a message.
uint32_t wire_index(const MessagePayload& message);

// The bytes of one binary WebSocket message; never fails.
Bytes encode_message(const MessagePayload& message);

// Reads one binary WebSocket message. Fails on fewer than 4 bytes, an index that names no kind,
// any field running past the end (a stated length is checked against the bytes left before
// anything is reserved), text that is not UTF-8, a bool or option tag other than 0 or 1, and a
// metronome sound or audience index out of range.
base::Result<MessagePayload> decode_message(std::span<const uint8_t> bytes);

}  // namespace shared::room_messages
