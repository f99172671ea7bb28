#pragma once
// Comment signs: one of five performance reminders a comment's pin carries, two of which may hold
// an anti-rush alarm with a dwell time. The stored record is 5 bytes: the kind, then the dwell in
// milliseconds as u32 little-endian (0 without one). Also the draft the comment editors edit, the
// check for pages turned forward before a dwell ran out, and the two-note alert it plays.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shared::comment_sign {

enum Kind : std::uint8_t { kEyesUp = 1, kCaution = 2, kDontRush = 3, kFingerShift = 4, kBreath = 5 };

// Kinds 2 and 3 may carry a dwell alarm.
inline bool is_dwell_kind(std::uint8_t kind) { return (kind & 6) == 2; }
std::string_view caption(std::uint8_t kind);

// 1,000..10,000 ms, rounded to the nearest 500 with halves going up.
std::uint32_t clamp_dwell(std::uint32_t ms);

struct CommentSignSpec {
  std::uint8_t kind = 0;
  std::optional<std::uint32_t> dwell_ms;

  static CommentSignSpec make(std::uint8_t kind, bool alarm, std::uint32_t dwell_ms);
  std::array<std::uint8_t, 5> encode() const;
  static std::optional<CommentSignSpec> decode(std::span<const std::uint8_t> bytes);
  bool operator==(const CommentSignSpec&) const = default;
};

// The sign of a comment while it is written: kind 0 none, 1..5 the kinds above.
struct CommentSignDraft {
  std::uint32_t dwell_ms = 2500;
  std::uint8_t kind = 0;
  bool alarm = false;

  std::optional<CommentSignSpec> spec() const;
  // The draft for editing a comment that has this sign (or none).
  static CommentSignDraft from(const std::optional<CommentSignSpec>& sign);
  bool operator==(const CommentSignDraft&) const = default;
};

struct TrapComment {
  std::string comment_id;
  std::string author;
  CommentSignSpec sign;
};

struct SpeedTrapViolation {
  std::string comment_id;
  std::uint32_t dwell_ms = 0;
  std::uint32_t elapsed_ms = 0;
  std::uint32_t remaining_ms = 0;
  std::uint8_t kind = 0;
  // "Don't rush! Hold here 1.5s longer"
  std::string message() const;
  bool operator==(const SpeedTrapViolation&) const = default;
};

// Why the view position changed: the player's own turn, a jump the application made, or
// following the presenter. Only the first can break a dwell.
enum TurnCause : std::uint8_t { kOwnTurn = 0, kJump = 1, kFollowingPresenter = 2 };

// The view position the player is on and when they arrived there.
struct DwellWatch {
  std::optional<std::pair<std::uint32_t, std::uint64_t>> at;
  // A change of position: the dwell signs of the position left (`leaving`) that a forward own
  // turn broke.
  std::vector<SpeedTrapViolation> turn(std::uint32_t position, std::uint64_t now_ms, std::uint8_t cause,
                                       std::string_view local_user, const std::vector<TrapComment>& leaving);
};

// "Don't Rush · anti-rush alarm 2.5 s", or the kind's label alone without a dwell.
std::string sign_caption(const CommentSignSpec& sign);

// The rush alert: a 1480 Hz bell note, 60 ms of silence, a 988 Hz note; mono.
std::vector<float> generate_rush_alert_pcm(std::uint32_t sample_rate, float volume);

}  // namespace shared::comment_sign
