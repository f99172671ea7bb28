#pragma once
// The room's chord audition: the small JSON body a participant sends when a chord is played to
// the room, the wire message that carries it, and what a receiver admits and plays of it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/room_messages/chord_audition.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace shared::chord_symbol::room {

struct RoomChordAudition {
  std::string sender;
  std::string chord_id;
  std::uint16_t page_index = 0;
  std::vector<std::uint8_t> midis;
  score_audio::PlaybackInstrument instrument = score_audio::PlaybackInstrument::Piano;
  std::string label;
  TESSALINE_RECORD(RoomChordAudition, sender, chord_id, page_index, midis, instrument, label)
  bool operator==(const RoomChordAudition&) const = default;

  // Compact, keys in field order; empty on a writing error.
  std::string to_json() const;
  // None when the text does not read (a key missing, repeated or of the wrong type or range) or
  // holds no notes. Keys not listed are skipped.
  static std::optional<RoomChordAudition> from_json(std::string_view text);
};

std::string room_audition_json(const ChordStampData& stamp, std::string_view sender,
                               score_audio::PlaybackInstrument instrument);
// The wire message carrying the audition as read back, so the body sent is always in its own
// form; none (nothing to send) when the body does not read.
std::optional<room_messages::ChordAudition> room_audition_message(std::string_view room_code, std::string_view json);

// The most notes any chord's voicing holds (a thirteenth chord whose altered ninth and thirteenth
// join the plain ones under a mode, and a bass); a peer's audition never plays more.
inline constexpr std::size_t kMaxAuditionNotes = 9;

// The audition a received message carries, when it is to be played: the body reads, names the
// same sender as the message, and, once the server attests who sent the message, that sender.
// This is the one place received auditions are admitted.
std::optional<RoomChordAudition> received_audition(const room_messages::ChordAudition& message,
                                                   const std::optional<std::string>& attested_sender);

// The score notes a received audition plays: only MIDI notes 0 to 127, at most kMaxAuditionNotes
// of them, as the half-note block chord `chord_notes` builds.
std::vector<score_audio::ScoreNote> audition_notes(const RoomChordAudition& audition);

}  // namespace shared::chord_symbol::room
