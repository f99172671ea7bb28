#include "shared/src/chord_symbol/voicing.hpp"

#include <algorithm>

#include "base/src/json_codec.hpp"
#include "shared/src/chord_symbol/layout.hpp"

TESSALINE_JSON_CODEC(shared::chord_symbol::RoomChordAudition)

namespace shared::chord_symbol {

namespace {

void remove_all(std::vector<int>& v, std::initializer_list<int> values) {
  for (int x : values) v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

void add(std::vector<int>& v, std::initializer_list<int> values) {
  for (int x : values) v.push_back(x);
}

score_audio::ScoreNote half_note(std::uint8_t midi) {
  score_audio::ScoreNote n;
  n.onset_num = 0;
  n.onset_den = 1;
  n.dur_num = 1;
  n.dur_den = 2;
  n.midi = midi;
  return n;
}

}  // namespace

std::vector<std::uint8_t> voicing(const Chord& chord) {
  const Chord n = chord.cleaned();
  const auto set = facts(n.kind).intervals;
  std::vector<int> iv(set.begin(), set.end());
  for (Alteration a : n.alterations) {
    switch (a) {
      case Alteration::Flat5: remove_all(iv, {7}), add(iv, {6}); break;
      case Alteration::Sharp5: remove_all(iv, {7}), add(iv, {8}); break;
      case Alteration::Flat9: remove_all(iv, {14}), add(iv, {13}); break;
      case Alteration::Sharp9: remove_all(iv, {14}), add(iv, {15}); break;
      case Alteration::Sharp11: remove_all(iv, {17}), add(iv, {18}); break;
      case Alteration::Flat13: remove_all(iv, {21}), add(iv, {20}); break;
      case Alteration::Alt: remove_all(iv, {7, 14, 21}), add(iv, {13, 15, 20}); break;
      case Alteration::No3: remove_all(iv, {3, 4}); break;
      case Alteration::No5: remove_all(iv, {6, 7, 8}); break;
    }
  }
  if (n.mode == ChordMode::Phrygian) remove_all(iv, {14}), add(iv, {13});
  if (n.mode == ChordMode::PhrygianDominant) remove_all(iv, {14, 21}), add(iv, {13, 20});
  std::vector<std::uint8_t> out;
  const int root = 48 + n.root.pitch_class();
  for (int i : iv) out.push_back(static_cast<std::uint8_t>(root + i));
  if (n.bass) out.push_back(static_cast<std::uint8_t>(36 + n.bass->pitch_class()));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<score_audio::ScoreNote> chord_notes(const Chord& chord) {
  std::vector<score_audio::ScoreNote> out;
  for (std::uint8_t m : voicing(chord)) out.push_back(half_note(m));
  return out;
}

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
  a.midis = voicing(stamp.chord);
  a.instrument = instrument;
  a.label = format(stamp.chord, stamp.style);
  return a.to_json();
}

std::optional<room_messages::ChordAudition> room_audition_message(std::string_view room_code, std::string_view json) {
  const auto a = RoomChordAudition::from_json(json);
  if (!a) return std::nullopt;
  room_messages::ChordAudition m;
  m.room_code = std::string(room_code);
  m.sender = a->sender;
  m.chord_json = a->to_json();
  return m;
}

std::optional<RoomChordAudition> received_audition(const room_messages::ChordAudition& message,
                                                   const std::optional<std::string>& attested_sender) {
  auto a = RoomChordAudition::from_json(message.chord_json);
  if (!a || a->sender != message.sender) return std::nullopt;
  if (attested_sender && *attested_sender != message.sender) return std::nullopt;
  return a;
}

std::vector<score_audio::ScoreNote> audition_notes(const RoomChordAudition& audition) {
  std::vector<score_audio::ScoreNote> out;
  for (std::uint8_t m : audition.midis) {
    if (m > 127) continue;
    if (out.size() == kMaxAuditionNotes) break;
    out.push_back(half_note(m));
  }
  return out;
}

}  // namespace shared::chord_symbol
