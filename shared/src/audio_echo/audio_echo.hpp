#pragma once
// Takes recorded on an audio pin: other participants answer a pin's recording with short takes,
// and the pin's author or the room's host reviews them. The two stored records, as the room
// document holds them under the take's id: a take (its pin's id, author, length in seconds and the
// WAV file) and its note (reviewed flag, optional feedback). Both are fixed-width little-endian
// fields in order, no header: a text is a u64 byte length and UTF-8, a byte list a u64 count and
// the bytes, a float 4 bytes, a bool one byte 0 or 1, an optional value a tag byte 0 or 1 and then
// the value. Trailing bytes are accepted; anything truncated or out of range reads as absent.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shared::audio_echo {

// Who views the takes: 0 outside a room, 1 the room's host, 2 any other participant.
enum class TakeRole : std::uint8_t { Solo = 0, Host = 1, Guest = 2 };

struct EchoTake {
  std::string parent_id;
  std::string author;
  float duration_secs = 0;
  std::vector<std::uint8_t> audio_bytes;

  std::vector<std::uint8_t> encode() const;
  static std::optional<EchoTake> decode(std::span<const std::uint8_t> bytes);
};

struct TakeNote {
  bool reviewed = false;
  std::optional<std::string> feedback;

  std::vector<std::uint8_t> encode() const;
  static std::optional<TakeNote> decode(std::span<const std::uint8_t> bytes);
};

// The pin a take answers, read from the take's leading field without touching its recording.
std::optional<std::string> decode_parent_id(std::span<const std::uint8_t> bytes);
// The same, only when the whole take is readable (as a take must be to wait for review), still
// without copying the recording.
std::optional<std::string> decode_whole_parent_id(std::span<const std::uint8_t> bytes);

// Whether a take waits for this viewer: only the host, or a viewer whose name is not blank and is
// the pin's author byte for byte, is waited for; for them a take is new until a note marks it
// reviewed.
bool is_new_for(std::string_view pin_author, std::string_view user, TakeRole role, const std::optional<TakeNote>& note);

}  // namespace shared::audio_echo
