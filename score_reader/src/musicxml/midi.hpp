#pragma once
// Standard MIDI files, format 1: one tempo track, then one track per voice of every part that
// has notes, 480 ticks a quarter note.
#include <cstdint>
#include <span>
#include <vector>

#include "score_reader/src/musicxml/model.hpp"
#include "score_reader/src/musicxml/options.hpp"

namespace score_reader::musicxml::midi {

using Bytes = std::vector<uint8_t>;

struct TimedEvent {
  uint32_t tick = 0;
  Bytes bytes;  // one complete channel message or meta event
};

struct MidiFile {
  Bytes bytes;
  std::size_t tracks = 0;  // the tempo track included
  std::size_t notes = 0;
};

// Appends a variable-length quantity: 7 bits a byte, most significant first.
void var_len(Bytes& out, uint32_t value);
// One meta event: 0xFF, its type, the data length and the data.
Bytes meta(uint8_t type, std::span<const uint8_t> data);
// Appends one track chunk: events sorted by tick (stably), running status, end of track.
void track(Bytes& out, std::vector<TimedEvent> events);

// Ticks of a length in whole notes (1920 a whole note), truncated.
uint32_t ticks(Frac f);
// Microseconds a quarter note at a tempo, the tempo held at 4 bpm or more so it fits 3 bytes.
uint32_t quarter_micros(uint16_t bpm);
// The 0-based channel of a part: 9 for a part with drum heads; otherwise the part's index
// among fifteen melodic channels, skipping 9 and wrapping after fifteen parts.
uint8_t channel_for(std::size_t part, bool drums);

// The file for a written score.
MidiFile write(const Model& model, const MusicXmlExportOptions& options);

}  // namespace score_reader::musicxml::midi
