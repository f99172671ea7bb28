// MIDI files of written scores: exact bytes of small files, ties, channels and signatures, and
// the notes an independent MIDI reader finds in them.
#include "score_reader/src/musicxml/midi.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/tests/export_written_support.hpp"
#include "tests/support/run_tool.hpp"

using namespace export_test;
namespace midi = score_reader::musicxml::midi;
using Bytes = midi::Bytes;

namespace {

// Default options write the repeats unrolled, so a test that wants the bars once each passes its
// own options.
midi::MidiFile file_of(const Model& m, const MusicXmlExportOptions& o = {}) { return midi::write(m, o); }

// The start must not lie past the end of b, because the iterator range is not checked.
Bytes tail_from(const Bytes& b, std::size_t from) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end());
}

// The bytes of the n-th track chunk (0 = tempo track), without its header.
Bytes chunk(const Bytes& file, std::size_t n) {
  // The file header takes 14 bytes: the tag MThd, a four-byte length and six bytes of data. The
  // first track chunk starts right after it.
  std::size_t at = 14;
  for (std::size_t i = 0;; ++i) {
    // The chunk length is big-endian and sits behind the four-byte tag. Reading with at() also
    // ends the otherwise endless loop: asking for a track the file does not hold throws instead of
    // running past the buffer.
    uint32_t len = uint32_t(file.at(at + 4)) << 24 | uint32_t(file.at(at + 5)) << 16 | uint32_t(file.at(at + 6)) << 8 |
                   file.at(at + 7);
    if (i == n)
      return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                   file.begin() + static_cast<std::ptrdiff_t>(at + 8 + len));
    // The length counts only the chunk's data, so the eight bytes of tag and length are added to
    // reach the next chunk.
    at += 8 + len;
  }
}

// One bar of 4/4: a C4 quarter, then a dotted half rest that fills the other 3/4. The bar carries
// no key, yet the exact bytes expected below still hold a key signature event with no sharps or
// flats.
Model quarter_c4() {
  PartBar b = bar_of({note_event({pitch(28, 60)}, F(0, 1), F(1, 4), NoteValue::Quarter),
                      note_event({}, F(1, 4), F(3, 4), NoteValue::Half, 1)});
  b.key.reset();
  return one_staff({b});
}

}  // namespace

TEST(ExportMidi, OneQuarterNoteExactBytes) {
  auto f = file_of(quarter_c4());
  // The header reads format 1, two tracks and 0x01E0 = 480 ticks to the quarter, which the delta
  // times in these tests build on.
  Bytes want{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
  // 0x0B71B0 is 750000 microseconds a quarter, or 80 bpm. In the time signature the denominator is
  // stored as a power of two, so 4/4 is written 4, 2. All events stand at delta 0, with the end of
  // track last.
  Bytes tempo{0x00, 0xFF, 0x51, 0x03, 0x0B, 0x71, 0xB0, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02,
              0x18, 0x08, 0x00, 0xFF, 0x59, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  // Writing the length as three zeros and one byte works only while the chunk stays under 256
  // bytes; this one has 25.
  want.insert(want.end(), {'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(tempo.size())});
  want.insert(want.end(), tempo.begin(), tempo.end());
  std::string name = "Part 1 voice 1";
  Bytes voice{0x00, 0xFF, 0x03, uint8_t(name.size())};
  voice.insert(voice.end(), name.begin(), name.end());
  // The delta 0x83 0x60 is 3 * 128 + 96 = 480 ticks, one quarter. The end of track follows the
  // note off at delta 0, so the closing rest adds no time to the track.
  voice.insert(voice.end(), {0x00, 0x90, 0x3C, 0x50, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
  want.insert(want.end(), {'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(voice.size())});
  want.insert(want.end(), voice.begin(), voice.end());
  EXPECT_EQ(f.bytes, want);
  EXPECT_EQ(f.tracks, 2u);
  EXPECT_EQ(f.notes, 1u);
}

TEST(ExportMidi, VariableLengthAndTempoField) {
  // Each byte carries seven bits, high group first, and all but the last have the top bit set. The
  // cases sit on the edges: 0x7F is the last one-byte value, 0x80 the first to need two, and
  // 0x0FFFFFFF the largest that four bytes can hold.
  struct Case {
    uint32_t v;
    Bytes b;
  } cases[] = {
      {0, {0x00}}, {0x7F, {0x7F}}, {0x80, {0x81, 0x00}}, {480, {0x83, 0x60}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const auto& c : cases) {
    Bytes out;
    midi::var_len(out, c.v);
    EXPECT_EQ(out, c.b) << c.v;
  }
  EXPECT_EQ(midi::quarter_micros(80), 750000u);
  // Below 4 bpm the microseconds would not fit the three bytes of a tempo event.
  for (uint16_t bpm : {0, 1, 3, 4}) EXPECT_EQ(midi::quarter_micros(bpm), 15000000u) << bpm;
  // The limit is 16777216. At 4 bpm a quarter lasts 60000000 / 4 = 15000000 and fits, while 3 bpm
  // would need 20000000. The floor also gives 0 bpm a value without a division by zero.
  EXPECT_LT(midi::quarter_micros(0), 1u << 24);
}

TEST(ExportMidi, TiesJoinOnlyWithinAVoice) {
  Sounding out = pitch(28, 60), in = pitch(28, 60);
  out.tie_start = true;
  in.tie_stop = true;
  PartBar tied =
      bar_of({note_event({out}, F(0, 1), F(1, 4), NoteValue::Quarter),
              note_event({in}, F(1, 4), F(1, 4), NoteValue::Quarter), rest_event(F(1, 2), F(1, 2), NoteValue::Half)});
  auto f = file_of(one_staff({tied}));
  EXPECT_EQ(f.notes, 1u);
  Bytes voice = chunk(f.bytes, 1);
  // Skips the track name event: four bytes of delta, 0xFF, type and length, then the 14 characters
  // of "Part 1 voice 1".
  Bytes notes = tail_from(voice, 4 + 14);
  // One note on and one note off, 0x87 0x40 = 7 * 128 + 64 = 960 ticks apart: the two tied
  // quarters sound as a single half.
  EXPECT_EQ(notes, (Bytes{0x00, 0x90, 0x3C, 0x50, 0x87, 0x40, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}));

  PartBar apart =
      bar_of({note_event({out}, F(0, 1), F(1, 4), NoteValue::Quarter), rest_event(F(1, 4), F(3, 4), NoteValue::Half)});
  // The tie's end now stands in a second voice, with the same pitch and starting just where the
  // first note stops. Time and pitch alone would join them, so the count of two notes shows that
  // the voice decides. The three tracks are the tempo track and one for each voice.
  apart.voices.push_back({rest_event(F(0, 1), F(1, 4), NoteValue::Quarter),
                          note_event({in}, F(1, 4), F(1, 4), NoteValue::Quarter),
                          rest_event(F(1, 2), F(1, 2), NoteValue::Half)});
  auto g = file_of(one_staff({apart}));
  EXPECT_EQ(g.notes, 2u);
  EXPECT_EQ(g.tracks, 3u);
}

// Cue notes are printed for the player's bearings and do not sound.
TEST(ExportMidi, CueNotesAreNotPlayed) {
  PartBar b = bar_of({note_event({pitch(28, 60)}, F(0, 1), F(1, 1), NoteValue::Whole)});
  Voice cues{note_event({pitch(35, 72)}, F(0, 1), F(1, 2), NoteValue::Half), rest_event(F(1, 2), F(1, 2), NoteValue::Half)};
  // The mark is set on every event of the voice, the rest included, so nothing in it is left to
  // sound.
  for (Event& e : cues) e.cue = true;
  b.voices.push_back(cues);
  auto f = file_of(one_staff({b}));
  EXPECT_EQ(f.notes, 1u);
}

TEST(ExportMidi, RepeatedNoteOffComesFirst) {
  PartBar b = bar_of(scale_voice());
  // Four equal quarters in a row make each note's end fall on the same tick as the next one's
  // start. With the note on written first, the note off behind it would cut the new note short.
  for (auto& e : b.voices[0]) e.notes[0] = pitch(28, 60);
  Bytes voice = chunk(file_of(one_staff({b})).bytes, 1);
  // After the first note on: delta 480, note off (running status 0x80 is new), then delta 0 and
  // a note on whose status byte is written again.
  Bytes notes = tail_from(voice, 4 + 14);
  Bytes want{0x00, 0x90, 0x3C, 0x50, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x90, 0x3C, 0x50};
  EXPECT_EQ(Bytes(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(want.size())), want);
}

TEST(ExportMidi, AnOpeningBarPaddedFromItsReadingLastsWhatWasRead) {
  // A quarter upbeat read short in 3/4 and padded with rests, then a bar of 3/4: the bar after
  // it starts where the upbeat's quarter ends, not after the padding; a later padded bar keeps
  // its whole length.
  auto bar = [](uint8_t midi) {
    PartBar b = bar_of({note_event({pitch(28, midi)}, F(0, 1), F(1, 4), NoteValue::Quarter)});
    b.beats = 3;
    b.length = F(3, 4);
    return b;
  };
  PartBar upbeat = bar(60), next = bar(62), last = bar(64);
  upbeat.padded_from = F(1, 4);
  next.padded_from = F(1, 4);
  Bytes voice = chunk(file_of(one_staff({upbeat, next, last})).bytes, 1);
  Bytes notes = tail_from(voice, 4 + 14);
  // On at 0, off after 480 ticks, the next on at once; after the second bar's quarter, 960 ticks
  // of its padding (0x87 0x40) before the third.
  Bytes want{0x00, 0x90, 0x3C, 0x50, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x90, 0x3E, 0x50,
             0x83, 0x60, 0x80, 0x3E, 0x00, 0x87, 0x40, 0x90, 0x40, 0x50};
  // Stops the test here if the track is too short, since the range built below would otherwise run
  // past its end.
  ASSERT_GE(notes.size(), want.size());
  EXPECT_EQ(Bytes(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(want.size())), want);
}

TEST(ExportMidi, SignaturesFollowPlayedOrder) {
  PartBar a = bar_of(scale_voice(), 1), b = bar_of(scale_voice(), 2);
  b.beats = 3;
  b.length = F(3, 4);
  b.voices[0].pop_back();
  Model m = one_staff({a, b});
  // The two bars are played twice over. The meter changes at each step, 4/4, 3/4, 4/4, 3/4, which
  // gives four time signatures; the key stays the same, so it is written once.
  m.parts[0].played = {0, 1, 0, 1};
  // Looks for the byte pair anywhere in the track instead of parsing events, which is enough for
  // the tempo track's few short events. The bound i + 1 < size also holds for an empty track,
  // where size - 1 would wrap.
  auto count_meta = [](const Bytes& t, uint8_t type) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
      if (t[i] == 0xFF && t[i + 1] == type) ++n;
    return n;
  };
  Bytes unrolled = chunk(file_of(m).bytes, 0);
  EXPECT_EQ(count_meta(unrolled, 0x58), 4u);
  EXPECT_EQ(count_meta(unrolled, 0x59), 1u);
  MusicXmlExportOptions written;
  written.unroll_repeats = false;
  EXPECT_EQ(count_meta(chunk(file_of(m, written).bytes, 0), 0x58), 2u);
  // The bars hold 4 and 3 notes: twice through makes 14, once as written makes 7.
  EXPECT_EQ(file_of(m).notes, 14u);
  EXPECT_EQ(file_of(m, written).notes, 7u);

  PartBar six = bar_of(scale_voice());
  six.beat_type = 6;
  Bytes t = chunk(file_of(one_staff({six})).bytes, 0);
  // The tempo event fills the first seven bytes of the track, so the eight bytes of the time
  // signature start at index 7.
  EXPECT_EQ(Bytes(t.begin() + 7, t.begin() + 15), (Bytes{0x00, 0xFF, 0x58, 0x04, 0x04, 0x01, 0x18, 0x08}));
}

TEST(ExportMidi, ChannelsSkipDrumsAndStayApart) {
  struct Case {
    std::size_t part;
    bool drums;
    uint8_t channel;
  } cases[] = {{0, false, 0},  {8, false, 8},   {9, false, 10}, {14, false, 15},
               {15, false, 0}, {24, false, 10}, {3, true, 9}};
  for (const auto& c : cases) EXPECT_EQ(midi::channel_for(c.part, c.drums), c.channel) << c.part;
  // Fifteen melodic parts take fifteen different channels, none of them the drum channel.
  std::set<uint8_t> used;
  for (std::size_t p = 0; p < 15; ++p) used.insert(midi::channel_for(p, false));
  EXPECT_EQ(used.size(), 15u);
  EXPECT_FALSE(used.count(9));
}

TEST(ExportMidi, SilentVoicesGiveNoTrack) {
  PartBar rests = bar_of({rest_event(F(0, 1), F(1, 1), NoteValue::Whole)});
  auto f = file_of(one_staff({rests}));
  EXPECT_EQ(f.tracks, 1u);
  // Byte 11 is the low byte of the header's track count, which has to agree with the chunks that
  // were really written.
  EXPECT_EQ(f.bytes[11], 1);
  Model none;
  EXPECT_EQ(file_of(none).tracks, 1u);
}

// mido (the Debian package, for the system's python3), an independent reader, reads the file back to the same notes,
// tempo and channels.
TEST(ExportMidi, IndependentReaderAgrees) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  Model m;
  // The score's own divisions do not reach the MIDI file: the reader below still finds 480 ticks
  // to the quarter.
  m.divisions = 4;
  // Eleven parts are enough for a melodic part, index 9, to meet the drum channel and be moved
  // past it.
  for (std::size_t p = 0; p < 11; ++p) {
    Part part;
    part.name = p == 0 ? std::optional<std::string>("Flute") : std::nullopt;
    for (uint64_t n = 1; n <= 2; ++n) part.bars.push_back(bar_of(scale_voice(), n));
    if (p == 10) {
      Sounding d = pitch(29, 40);
      // One X notehead in the second bar puts the whole part on the drum channel, its ordinary
      // notes in the first bar included. The X note itself is expected as key 38, not as the 40
      // given to it here.
      d.notehead = Notehead::X;
      part.bars[1].voices[0][0].notes[0] = d;
    }
    m.parts.push_back(part);
  }
  // A MIDI file holds sounding pitch, so this part's keys come out two semitones below the written
  // ones: 60 is read back as 58.
  m.parts[1].transposition = Transposition{-1, -2, 0};
  MusicXmlExportOptions o;
  o.tempo_bpm = 120;
  auto f = midi::write(m, o);
  auto path = temp_file("independent.mid", std::string(f.bytes.begin(), f.bytes.end()));
  // mido gives each event's time as ticks since the one before, so the script adds them up afresh
  // for each track. Track 0 is the tempo track, which puts part p at index p + 1.
  const char* script = R"(import sys, mido
m = mido.MidiFile(sys.argv[1])
print(m.type, m.ticks_per_beat, len(m.tracks))
for i, t in enumerate(m.tracks):
    now = 0
    for e in t:
        now += e.time
        if e.type == 'set_tempo': print('tempo', e.tempo)
        if e.type == 'track_name': print('name', i, e.name)
        if e.type == 'note_on': print('on', i, now, e.channel, e.note)
)";
  auto r = test_support::run_tool({"/usr/bin/python3", "-c", script, path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = r.out_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "1 480 12");
  std::ostringstream want;
  want << "tempo 500000\n";
  for (std::size_t p = 0; p < 11; ++p) {
    want << "name " << p + 1 << " " << (p == 0 ? std::string("Flute") : "Part " + std::to_string(p + 1))
         << " voice 1\n";
    int channel = p == 10 ? 9 : p == 9 ? 10 : int(p);
    static const int keys[4] = {60, 62, 64, 65};
    for (int bar = 0; bar < 2; ++bar)
      for (int i = 0; i < 4; ++i) {
        // The onset is counted from the start of the piece: the third note of the second bar
        // starts at (4 + 2) * 480 = 2880.
        int key = p == 10 && bar == 1 && i == 0 ? 38 : keys[i] - (p == 1 ? 2 : 0);
        want << "on " << p + 1 << " " << (bar * 4 + i) * 480 << " " << channel << " " << key << "\n";
      }
  }
  std::string got;
  for (std::size_t i = 1; i < lines.size(); ++i) got += lines[i] + "\n";
  EXPECT_EQ(got, want.str());
}

namespace {

// A model built without a recorded order is played as its bars' own signs say.
TEST(ExportMidi, BarsWithoutARecordedOrderFollowTheirSigns) {
  struct Case {
    const char* name;
    // Puts the signs on four plain bars by index from 0, though the bars are numbered from 1. No
    // played order is set on the part, so the signs alone decide.
    std::function<void(std::vector<PartBar>&)> sign;
    std::vector<std::size_t> want;
  };
  const std::vector<Case> cases = {
      {"no signs", [](std::vector<PartBar>&) {}, {0, 1, 2, 3}},
      {"a repeat of the middle bars",
       [](std::vector<PartBar>& b) {
         b[1].repeat_start = true;
         b[2].repeat_end = true;
       },
       {0, 1, 2, 1, 2, 3}},
      {"first and second endings",
       [](std::vector<PartBar>& b) {
         // The repeat has no start sign and goes back to the first bar. The second time through,
         // the bar marked "1" is passed over for the one marked "2".
         b[1].endings_read = {"1"};
         b[1].repeat_end = true;
         b[2].endings_read = {"2"};
       },
       {0, 1, 0, 2, 3}},
      {"D.C. al Fine",
       [](std::vector<PartBar>& b) {
         // The Fine has no effect the first time through; it ends the piece only after the jump
         // back, and its own bar is still played.
         b[1].jumps = {{Jump::Fine, JumpUntil::None}};
         b[3].jumps = {{Jump::DaCapo, JumpUntil::Fine}};
       },
       {0, 1, 2, 3, 0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<PartBar> bars;
    for (uint64_t n = 1; n <= 4; ++n) bars.push_back(bar_of(scale_voice(), n));
    c.sign(bars);
    Model m = one_staff(bars);
    EXPECT_EQ(played_order(m.parts[0]), c.want) << c.name;
    // Each bar holds four notes, so the D.C. al Fine case with its six played bars gives 24. This
    // ties the file to the same order that played_order reports.
    EXPECT_EQ(file_of(m).notes, 4 * c.want.size()) << c.name;
  }
}

}  // namespace
