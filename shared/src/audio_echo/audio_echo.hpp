#pragma once
// Takes recorded on an audio pin: other participants answer a pin's recording with short takes,
// and the pin's author or the room's host reviews them. The two stored records, as the room
// document holds them under the take's id: a take (its pin's id, author, length in seconds and the
// WAV file) and its note (reviewed flag, optional feedback). Both are fixed-width little-endian
// fields in order, no header: a text is a u64 byte length and UTF-8, a byte list a u64 count and
// the bytes, a float 4 bytes, a bool one byte 0 or 1, an optional value a tag byte 0 or 1 and then
// the value. Trailing bytes are accepted; anything truncated or out of range reads as absent.
#include <cstdint>
#include <map>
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

// Whether a take waits for this viewer: only the host, or a viewer whose name is not blank and is
// the pin's author byte for byte, is waited for; for them a take is new until a note marks it
// reviewed.
bool is_new_for(std::string_view pin_author, std::string_view user, TakeRole role, const std::optional<TakeNote>& note);

// Nobody records on their own pin, nor without a name.
bool can_record_take(std::string_view pin_author, std::string_view user);
// The host notes every take; anyone else only the takes on their own pin.
bool can_note_take(std::string_view pin_author, std::string_view user, TakeRole role);
// Outside a room and as host any take goes; a guest deletes only their own.
bool can_delete_take(std::string_view take_author, std::string_view user, TakeRole role);

// The creation time a take id carries (Unix ms), 0 for an id that carries none.
std::uint64_t created_at_ms(std::string_view take_id);
// Oldest first: by the time in the ids, then by the id texts byte for byte.
bool take_before(std::string_view a, std::string_view b);

// "Ann's Take 3" for the third take (index 2) by Ann; "Take 1" when the author is blank.
std::string take_title(std::uint64_t index, std::string_view author);
// "Thu 3:05 PM" at the creation time shifted by the UTC offset in minutes; none for time 0.
std::optional<std::string> recorded_label(std::uint64_t created_ms, std::int32_t utc_offset_minutes);
// "Thu 3:05 PM (0:07)", or the length alone when the time is unknown.
std::string take_label(std::uint64_t created_ms, std::int32_t utc_offset_minutes, float duration_secs);
// The reviewer's note trimmed and cut to 140 characters; none when blank.
std::optional<std::string> clamp_feedback(std::string_view text);
inline constexpr std::size_t kFeedbackChars = 140;

// Whether one more take fits on a pin of at most three: simply added, replacing the user's own
// oldest take, or not at all.
struct TakePlan {
  enum class Kind : std::uint8_t { Add, ReplaceOldest, Full } kind = Kind::Add;
  std::string replaced;  // the take that goes, for ReplaceOldest
  bool operator==(const TakePlan&) const = default;
};
inline constexpr std::size_t kTakesPerPin = 3;
// `takes`: every take of the pin as (take id, author).
TakePlan plan_add_take(const std::vector<std::pair<std::string, std::string>>& takes, std::string_view user);

// One take as a viewer sees it in the pin's list (never stored; the recording is not in it).
struct EchoTakeView {
  std::string id;
  std::string parent_id;
  std::string author;
  std::string title;
  std::string label;
  std::optional<std::string> feedback;
  std::uint64_t recorded_at_ms = 0;
  float duration_secs = 0;
  bool reviewed = false;
  bool is_new = false;
  bool can_delete = false;
  bool can_note = false;
};

// A take taken out of the document, with the note that went with it.
struct RemovedTake {
  std::string id;
  std::vector<std::uint8_t> take_bytes;
  std::optional<std::vector<std::uint8_t>> note_bytes;
};

// The pin's list built from its takes (any order) and their notes: oldest first, titled by
// their place in it.
std::vector<EchoTakeView> views_for_pin(std::vector<std::pair<std::string, EchoTake>> takes,
                                        const std::map<std::string, TakeNote>& notes, std::string_view pin_author,
                                        std::string_view user, TakeRole role, std::int32_t utc_offset_minutes);

}  // namespace shared::audio_echo

namespace shared::audio_limits {

// The longest take, in seconds.
inline constexpr float kTakeLimitSecs = 30.0f;
// "00:07 / 00:30": the elapsed whole seconds (clamped to the limit) against the limit.
std::string countdown_label(float elapsed_secs);

}  // namespace shared::audio_limits
