/*
 * Turns the host's audition state and note taps into JSON text and back, and checks what a peer
 * sends before a player gets it. A received text goes through from_json and then within_bounds;
 * after both it takes the message's sender and becomes a shared, immutable state. The tracker
 * keeps that pointer and decides whether the participant's mute outlives the change.
 */
#include "shared/src/audition_room/audition_room.hpp"

#include <cmath>

#include "base/src/json_codec.hpp"

TESSALINE_JSON_CODEC(shared::audition_room::RoomAuditionState)
TESSALINE_JSON_CODEC(shared::audition_room::RoomAuditionNoteTap)
TESSALINE_JSON_CODEC(shared::audition::DialKeyframe)

namespace shared::audition {

// An array of strings, read and written as a list of strings is.
bool NoteNames::tessaline_json_read(base::json::detail::Cursor& c, NoteNames& out) {
  using base::json::detail::Tok;
  if (c.kind() != Tok::begin_array) return c.invalid_type("a sequence");
  c.next();
  out.clear();
  while (c.kind() != Tok::end_array) {
    if (c.kind() != Tok::string) return c.invalid_type("a string");
    out.push_back(c.text());
    c.next();
  }
  // Steps past the closing bracket, so that the cursor stands on the token after the list.
  c.next();
  return true;
}

void NoteNames::tessaline_json_write(base::json::detail::Writer& w, const NoteNames& v) {
  w.begin_array();
  bool first = true;
  for (std::string_view n : v) {
    w.array_value(first);
    first = false;
    w.string(n);
  }
  w.end_array();
}

}  // namespace shared::audition

namespace shared::audition_room {

std::string RoomAuditionState::to_json() const {
  RoomAuditionState sent = *this;
  if (!std::isfinite(sent.speed)) sent.speed = 1.0f;
  if (!std::isfinite(sent.elapsed_secs)) sent.elapsed_secs = 0.0f;
  return base::json::write(sent);
}

std::optional<RoomAuditionState> RoomAuditionState::from_json(std::string_view text) {
  auto read = base::json::read<RoomAuditionState>(text);
  if (!read) return std::nullopt;
  return std::move(*read);
}

std::string RoomAuditionNoteTap::to_json() const { return base::json::write(*this); }

std::optional<RoomAuditionNoteTap> RoomAuditionNoteTap::from_json(std::string_view text) {
  auto read = base::json::read<RoomAuditionNoteTap>(text);
  if (!read) return std::nullopt;
  return std::move(*read);
}

bool within_bounds(const RoomAuditionState& s) {
  if (!s.running) return true;
  if (s.notes.size() > kMostNotes || s.bpm < 30 || s.bpm > 360) return false;
  // Seconds in a whole note, four quarters of 60 / bpm each: 2 s at 120 bpm. The tempo check above
  // has already ruled out a division by zero.
  const double per_whole = 240.0 / s.bpm;
  for (const ScoreNote& n : s.notes) {
    // A denominator of 0 counts as 1. At 120 bpm a quarter at onset 3/4 ends at (0.75 + 0.25) * 2
    // = 2 s.
    const double end = (double(n.onset_num) / std::max<std::uint32_t>(n.onset_den, 1) +
                        double(n.dur_num) / std::max<std::uint32_t>(n.dur_den, 1)) *
                       per_whole;
    if (!(end <= kLongestSecs)) return false;
  }
  const float hold = s.keyframes.empty() ? 0.0f : s.keyframes.back().end_secs;
  return hold <= kLongestSecs && !std::isnan(hold);
}

std::shared_ptr<const RoomAuditionState> read_peer_state(std::string_view json, std::string sender) {
  auto read = RoomAuditionState::from_json(json);
  if (!read || !within_bounds(*read)) return nullptr;
  read->sender = std::move(sender);
  return std::make_shared<const RoomAuditionState>(std::move(*read));
}

void RoomAuditionTracker::receive_state(std::shared_ptr<const RoomAuditionState> state) {
  // Must run before latest is replaced, since it compares the old state with the new one. A stop,
  // a null state or a first state drops the mute, so the next audition is heard.
  peer_muted = peer_muted && state && state->running && latest && latest->running;
  latest = std::move(state);
}

void RoomAuditionTracker::clear() {
  latest.reset();
  peer_muted = false;
}

}  // namespace shared::audition_room
