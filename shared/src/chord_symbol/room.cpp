/*
 * Turns a chord stamp into a JSON body of ready MIDI notes, wraps the body in a room message, and
 * on the other side admits and plays it. The sender works out the voicing, so a receiver needs
 * only the numbers. Both directions read the body through from_json, so one without notes is
 * neither sent nor admitted.
 */
#include "shared/src/chord_symbol/room.hpp"

#include "base/src/json_codec.hpp"
#include "shared/src/chord_symbol/layout.hpp"
#include "shared/src/chord_symbol/voicing.hpp"

TESSALINE_JSON_CODEC(shared::chord_symbol::room::RoomChordAudition)

namespace shared::chord_symbol::room {

std::string RoomChordAudition::to_json() const { return base::json::write(*this); }

std::optional<RoomChordAudition> RoomChordAudition::from_json(std::string_view text) {
  auto read = base::json::read<RoomChordAudition>(text);
  if (!read || read->midis.empty()) return std::nullopt;
  return std::move(*read);
}

std::string room_audition_json(const ChordStampData& stamp, std::string_view sender,
                               score_audio::PlaybackInstrument instrument) {
  RoomChordAudition a;
  a.sender = std::string(sender);
  a.chord_id = stamp.id;
  a.page_index = stamp.page_index;
  a.midis = voicing::voicing(stamp.chord);
  a.instrument = instrument;
  a.label = stamp.label();
  return a.to_json();
}

std::optional<room_messages::ChordAudition> room_audition_message(std::string_view room_code, std::string_view json) {
  const auto a = RoomChordAudition::from_json(json);
  if (!a) return std::nullopt;
  room_messages::ChordAudition m;
  m.room_code = std::string(room_code);
  // Copied from the body, so that received_audition finds the same name in both places.
  m.sender = a->sender;
  m.chord_json = a->to_json();
  return m;
}

std::optional<RoomChordAudition> received_audition(const room_messages::ChordAudition& message,
                                                   const std::optional<std::string>& attested_sender) {
  auto a = RoomChordAudition::from_json(message.chord_json);
  if (!a || a->sender != message.sender) return std::nullopt;
  // Without an attested name, only the body and the message have to agree.
  if (attested_sender && *attested_sender != message.sender) return std::nullopt;
  return a;
}

std::vector<score_audio::ScoreNote> audition_notes(const RoomChordAudition& audition) {
  std::vector<std::uint8_t> playable;
  for (std::uint8_t m : audition.midis) {
    // Skipped before the count is tested, so a value such as 200 does not use up one of the nine
    // places.
    if (m > 127) continue;
    if (playable.size() == kMaxAuditionNotes) break;
    playable.push_back(m);
  }
  return voicing::block_chord(playable);
}

}  // namespace shared::chord_symbol::room
