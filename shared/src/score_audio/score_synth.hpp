#pragma once
// The score's own sound: the note record every playback path produces, and a small additive
// synthesiser of three instruments (classical guitar, piano, violin) that turns those notes into
// mono samples at any rate. Each note is a sum of sine partials with their own exponential decay,
// an attack, a release tail after the written end and the instrument's details (the guitar's
// pluck position, the piano's stiff-string stretch and hammer noise, the violin's vibrato and
// resonance). Notes are added in 64-bit floats, soft-clipped by tanh and handed out as 32-bit
// floats. Everything here is a pure function of its arguments.
//
// The score player renders a first window of half a second, then windows of 8 s, so sound can
// start before the whole score is rendered.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"

namespace base::json::detail {
class Writer;
}

namespace shared::score_audio {

// One note to sound. Times are fractions of a whole note from the start of the passage; a
// denominator of 0 counts as 1 and fractions need not be reduced.
struct ScoreNote {
  std::uint8_t midi = 60;
  std::uint32_t onset_num = 0;
  std::uint32_t onset_den = 1;
  std::uint32_t dur_num = 1;
  std::uint32_t dur_den = 4;
  bool ornament = false;  // realised from a trill, turn or mordent: not a note group of its own
  bool slur_in = false;   // reached by a slur from the note before
  bool slur_out = false;  // slurred into the next note
  TESSALINE_RECORD(ScoreNote, midi, onset_num, onset_den, dur_num, dur_den, ornament, slur_in, slur_out)
  TESSALINE_FIELD_OPTIONS(base::defaulted("ornament"), base::defaulted("slur_in"), base::defaulted("slur_out"))
  bool operator==(const ScoreNote&) const = default;
  // The slur flags are written only when set.
  static void tessaline_json_write(base::json::detail::Writer& w, const ScoreNote& n);
};

// The instrument of a stored code (0 guitar, 1 piano, 2 violin; anything else the piano).
PlaybackInstrument instrument_of(std::uint8_t code);

// The samples of a written length `note_samples` followed by the release tail.
std::vector<double> render_note(std::uint8_t midi, std::uint64_t note_samples, bool slur_in, bool slur_out,
                                PlaybackInstrument instrument, std::uint32_t sample_rate);

// The mixed sound from sample `start`, at most `max_len` samples and never past the last tail.
std::vector<float> render_window(std::span<const ScoreNote> notes, std::uint16_t bpm, PlaybackInstrument instrument,
                                 std::uint32_t sample_rate, std::uint64_t start, std::uint64_t max_len);

// What a renderer of consecutive windows keeps between them: for each note still sounding, its
// partials' phases and levels where the last window ended, so that the next window goes on from
// there instead of running the note again from its onset. The samples are those of a window
// rendered without it; a window that does not start where the last one ended ignores it.
struct RenderCarry {
  struct Partials;
  RenderCarry();
  ~RenderCarry();
  std::vector<std::unique_ptr<Partials>> notes;  // by index in the note list
};
std::vector<float> render_window(std::span<const ScoreNote> notes, std::uint16_t bpm, PlaybackInstrument instrument,
                                 std::uint32_t sample_rate, std::uint64_t start, std::uint64_t max_len,
                                 RenderCarry& carry);

// From `start` to the end of the last tail, of the notes that start at or after `start`.
std::vector<float> render_from(std::span<const ScoreNote> notes, std::uint16_t bpm, PlaybackInstrument instrument,
                               std::uint32_t sample_rate, std::uint64_t start);

// One note held for min(secs, 1.5) s in whole milliseconds (at least 1), with its tail; nothing
// for a length that is not a finite number above 0.
std::vector<float> render_single_note(std::uint8_t midi, PlaybackInstrument instrument, std::uint32_t sample_rate,
                                      float secs);

// The first one, two or three note groups of a passage in time order (the ornament notes before
// them ride along), each ringing no longer than the last group's longest note; Full keeps all.
std::vector<ScoreNote> apply(PlayNotesLimit limit, std::span<const ScoreNote> notes);

}  // namespace shared::score_audio
