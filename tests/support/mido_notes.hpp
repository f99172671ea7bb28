#pragma once
// The notes a MIDI file starts, as mido (the Python MIDI library, an outside reader) reads them:
// for tests that hold our readings to the MIDI files LilyPond writes of the same music.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_tool.hpp"

namespace test_support {

struct MidoNote {
  std::uint64_t quarter = 0;  // the whole quarter notes before its start
  int pitch = 0;              // its key number
};

struct MidoNotes {
  ToolResult run;               // mido's run: its status and error text
  std::vector<MidoNote> notes;  // every note-on of velocity above 0, track by track
};

inline MidoNotes mido_note_ons(const std::string& midi_path) {
  MidoNotes out;
  out.run = run_tool({"/usr/bin/python3", "-c",
                      "import sys, mido\n"
                      "f = mido.MidiFile(sys.argv[1])\n"
                      "for t in f.tracks:\n"
                      "  tick = 0\n"
                      "  for m in t:\n"
                      "    tick += m.time\n"
                      "    if m.type == 'note_on' and m.velocity > 0: print(tick // f.ticks_per_beat, m.note)\n",
                      midi_path});
  std::istringstream in(out.run.out);
  for (MidoNote n; in >> n.quarter >> n.pitch;) out.notes.push_back(n);
  return out;
}

// Every note-on of velocity above 0 of all tracks in the order they sound, with its second from
// the file's start as mido's player times it (every tempo change taken).
struct TimedNote {
  double secs = 0;
  int pitch = 0;
};
struct TimedNotes {
  ToolResult run;
  std::vector<TimedNote> notes;
};

inline TimedNotes mido_timed_note_ons(const std::string& midi_path) {
  TimedNotes out;
  out.run = run_tool({"/usr/bin/python3", "-c",
                      "import sys, mido\n"
                      "t = 0.0\n"
                      "for m in mido.MidiFile(sys.argv[1]):\n"
                      "  t += m.time\n"
                      "  if m.type == 'note_on' and m.velocity > 0: print(repr(t), m.note)\n",
                      midi_path});
  std::istringstream in(out.run.out);
  for (TimedNote n; in >> n.secs >> n.pitch;) out.notes.push_back(n);
  return out;
}

}  // namespace test_support
