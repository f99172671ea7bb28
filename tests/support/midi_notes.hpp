#pragma once
// The notes a standard MIDI file starts, read for tests that hold what we play to the MIDI files
// other programs (LilyPond, MuseScore) write of the same music.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct MidiNoteOn {
  std::uint64_t tick = 0;
  std::uint8_t pitch = 0;
};

struct MidiNotes {
  std::uint32_t per_quarter = 0;  // ticks in a quarter note
  std::vector<MidiNoteOn> ons;    // every note-on of velocity above 0, track by track
};

// Empty when the bytes do not start with a MIDI header.
inline MidiNotes read_midi_notes(const std::vector<std::uint8_t>& f) {
  MidiNotes out;
  auto be = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | f.at(at + std::size_t(i));
    return v;
  };
  if (f.size() <= 14 || std::string(f.begin(), f.begin() + 4) != "MThd") return out;
  out.per_quarter = be(12, 2);
  std::size_t at = 8 + be(4, 4);
  while (at + 8 <= f.size()) {
    const std::size_t end = at + 8 + be(at + 4, 4);
    at += 8;
    std::uint64_t tick = 0;
    std::uint8_t status = 0;
    auto varlen = [&] {
      std::uint32_t v = 0;
      while (true) {
        const std::uint8_t b = f.at(at++);
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) return v;
      }
    };
    while (at < end) {
      tick += varlen();
      if (f.at(at) & 0x80) status = f.at(at++);
      if (status == 0xFF) {
        ++at;
        at += varlen();
      } else if (status == 0xF0 || status == 0xF7) {
        at += varlen();
      } else {
        const std::uint8_t kind = status & 0xF0;
        const std::size_t data = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (kind == 0x90 && f.at(at + 1) > 0) out.ons.push_back({tick, f.at(at)});
        at += data;
      }
    }
    at = end;
  }
  return out;
}

}  // namespace test_support
