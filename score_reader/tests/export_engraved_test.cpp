// Scores engraved by LilyPond from our own sources, read and exported whole: the meters, the
// printed tempo and the transposing parts of the export, held to LilyPond's own MIDI of the same
// source, to what MuseScore 3 makes of our MusicXML, and to mido's reading of our MIDI.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/export_written_support.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/mido_notes.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace score_reader;

// Engraves small scores with LilyPond or MuseScore 3, reads the PDF back and checks what the
// export makes of it. In most tests export_of carries the data from PDF bytes through the page
// reading and an export session to MusicXML and MIDI. The MusicXML is then searched with regular
// expressions and the MIDI is read by mido. Where sound is compared, the engraver's own MIDI is
// the reference, so no note list is kept by hand. Some tests also send the MusicXML through
// MuseScore 3 and check what comes back. Two tests stop at the page reading or drive the session
// themselves.
struct Exported {
  std::string musicxml;
  std::filesystem::path musicxml_file;
  std::filesystem::path midi_file;
};

// Binary mode keeps the PDF's bytes as they are. A file that cannot be opened gives an empty
// vector and no error here, so callers check the result of loading it.
std::vector<uint8_t> bytes_of(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Reads an engraved PDF and exports it at the dialog's defaults (Strict Reject at 95 %).
Exported export_of(const std::filesystem::path& pdf_file, const std::string& name) {
  // This function returns a value, so it can only use EXPECT checks; ASSERT needs a void function.
  // After a failure the fields stay empty, which is why callers first assert that musicxml is not
  // empty and stop there.
  Exported out;
  auto pdf = pdf::ScorePdf::load(bytes_of(pdf_file));
  EXPECT_TRUE(pdf.has_value());
  if (!pdf) return out;
  // The pages are read once and shared as const, so both formats are exported from one and the
  // same reading.
  auto pages = std::make_shared<const musicxml::Pages>(page_reading::read_score(*pdf));
  musicxml::ExportSession session(pages, std::make_shared<const musicxml::ScoreFingerprint>(),
                                  musicxml::ManualEdits{});
  // Left at its defaults apart from the format, which the loop sets for each round.
  musicxml::DialogRequest request;
  for (auto format : {musicxml::ExportFormat::MusicXml, musicxml::ExportFormat::Midi}) {
    request.format = format;
    auto file = session.export_file(request, name + ".pdf");
    // Alternative 0 holds the file's data and alternative 1 an error, whose text goes into the
    // failure message.
    EXPECT_EQ(file.index(), 0u) << name << ": " << (file.index() == 1 ? std::get<1>(file).text() : "");
    // Goes on to the other format, so one failed export does not hide the result of the other.
    if (file.index() != 0) continue;
    const std::string& data = std::get<0>(file);
    if (format == musicxml::ExportFormat::MusicXml) {
      out.musicxml = data;
      // Kept on disk as well as in memory, because MuseScore takes a path while the pattern
      // searches work on the text.
      out.musicxml_file = export_test::temp_file(name + ".musicxml", data);
    } else {
      out.midi_file = export_test::temp_file(name + ".mid", data);
    }
  }
  return out;
}

// Every match of a pattern's first group, in order.
std::vector<std::string> all_of(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  // Needs a name of its own: the iterators keep a pointer to the regex, and a temporary would be
  // gone before the loop ends.
  std::regex re(pattern);
  // The first group is what gets collected, so a pattern must have one. A search that only counts
  // tags wraps the whole tag, as "(<harmony)" does; without the group each entry would be an empty
  // string.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// The time signatures of a MusicXML text as "measure:beats/beat-type", hidden ones marked "(hidden)".
std::vector<std::string> meters_of(const std::string& xml) {
  // Scans the text without parsing it. The positions of the measure tags are collected first, then
  // each time signature is given to the last measure that starts before it. A score with several
  // parts lists its meters once for each part that writes them.
  std::vector<std::string> out;
  std::regex measure("<measure number=\"([^\"]+)\"");
  std::regex time("<time([^>]*)>\\s*<beats>(\\d+)</beats>\\s*<beat-type>(\\d+)</beat-type>");
  auto starts = std::sregex_iterator(xml.begin(), xml.end(), measure);
  std::vector<std::pair<std::size_t, std::string>> at;
  for (auto it = starts; it != std::sregex_iterator(); ++it) at.emplace_back(std::size_t(it->position()), (*it)[1]);
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), time); it != std::sregex_iterator(); ++it) {
    std::string number;
    // There is no break because the positions rise, so the last assignment wins. With measures at
    // 100, 400 and 900 and a time signature at 500, the number first becomes that of the measure
    // at 100 and then that of the one at 400.
    for (const auto& [pos, n] : at)
      if (pos < std::size_t(it->position())) number = n;
    // The mark becomes part of the compared string, so an expected "3:2/4" also demands that the
    // signature is printed.
    std::string hidden = (*it)[1].str().find("print-object=\"no\"") != std::string::npos ? " (hidden)" : "";
    out.push_back(number + ":" + (*it)[2].str() + "/" + (*it)[3].str() + hidden);
  }
  return out;
}

// The tempi (quarter notes a minute, rounded) a MIDI file sets, as mido reads them.
std::vector<int> midi_tempi(const std::filesystem::path& midi) {
  // Prints a line for every set_tempo message, track by track, so a tempo set twice appears twice.
  // MIDI counts in quarter notes whatever beat the page names: a half note at 60 gives 120, and an
  // eighth at 144 gives 72.
  auto r = test_support::run_tool({"/usr/bin/python3", "-c",
                                   "import sys, mido\n"
                                   "for t in mido.MidiFile(sys.argv[1]).tracks:\n"
                                   "  for m in t:\n"
                                   "    if m.type == 'set_tempo': print(round(mido.tempo2bpm(m.tempo)))\n",
                                   midi.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<int> out;
  std::istringstream in(r.out);
  for (int v; in >> v;) out.push_back(v);
  return out;
}

// Keeps only where a note starts and its pitch; lengths and loudness are not compared. Sorting
// removes the order in which tracks and chord notes were written, which may differ between two
// programs. Duplicates stay, so a note sounded twice does not equal one sounded once.
std::vector<std::pair<uint64_t, int>> onsets(const test_support::MidoNotes& n) {
  std::vector<std::pair<uint64_t, int>> out;
  for (const auto& x : n.notes) out.emplace_back(x.quarter, x.pitch);
  std::sort(out.begin(), out.end());
  return out;
}

// One LilyPond source with the values its export must show. The source leaves out \version and the
// tagline setting, which the tests put in front of it.
struct Piece {
  const char* name;
  const char* source;
  std::vector<std::string> meters;  // as meters_of gives them
  std::vector<int> tempi;           // as midi_tempi gives them
  std::vector<std::string> transpose;  // "diatonic chromatic" of each <transpose>
  // Empty means that the names are not checked, while an empty transpose list does demand that no
  // transposition is found.
  std::vector<std::string> part_names;
  // A source without a title is expected to take the name of its PDF without the extension.
  const char* title;  // the work title written
};

// The order matters: the MuseScore playback test takes the clarinet part as entry 1, so new pieces
// belong after it. The transpositions count from written to sounding pitch, first in scale steps
// and then in semitones. A part in B flat sounds a major second lower, "-1 -2"; the alto saxophone
// in E flat a major sixth lower, "-5 -9"; the horn in F a fifth lower, "-4 -7".
const Piece kPieces[] = {
    {"engraved-piano-study",
     R"(\header { title = "Little Study" composer = "A. Tester" }
\score { \new PianoStaff <<
  \new Staff { \clef treble \key f \major \time 3/4 \tempo "Andante" 4 = 90
    a'4\mf bes' c'' | d''2 c''4 | \time 2/4 bes'4 a' | g'2 | \time 3/4 f'4 g' a' | bes'2. \bar "|." }
  \new Staff { \clef bass \key f \major \time 3/4
    f2. | bes,2. | \time 2/4 c2 | c2 | \time 3/4 f2 c4 | bes,2. \bar "|." } >>
  \layout { } \midi { } })",
     {"1:3/4", "3:2/4", "5:3/4"},
     {90},
     {},
     {},
     "Little Study"},
    {"engraved-clarinet-part",
     R"(\score { \new Staff \with { instrumentName = "Clarinet in B♭" midiInstrument = "clarinet" }
  { \transposition bes \clef treble \key g \major \time 4/4 \tempo 4 = 100
    g'4 a' b' c'' | d''2 b' | c''4 b' a' g' | a'1 | g'4 b' d'' b' | c''2 a' | fis'4 g' a' fis' | g'1 \bar "|." }
  \layout { indent = 25\mm } \midi { } })",
     {"1:4/4"},
     {100},
     {"-1 -2"},
     {"Clarinet in B♭"},
     "engraved-clarinet-part"},
    // LilyPond's usual markup for the flat of a name sets it from its music font.
    {"engraved-clarinet-flat-glyph",
     R"(\score { \new Staff \with { instrumentName = \markup \concat { "Clarinet in B" \flat } midiInstrument = "clarinet" }
  { \transposition bes \clef treble \key d \major \time 4/4 \tempo 4 = 96
    d'4 e' fis' g' | a'2 d'' | b'4 a' g' fis' | e'1 \bar "|." }
  \layout { indent = 25\mm } \midi { } })",
     {"1:4/4"},
     {96},
     {"-1 -2"},
     {"Clarinet in B♭"},
     "engraved-clarinet-flat-glyph"},
    {"engraved-alto-flat-glyph",
     R"(\score { \new Staff \with { instrumentName = \markup \concat { "Alto Sax in E" \flat } midiInstrument = "alto sax" }
  { \transposition ees \clef treble \key a \major \time 3/4 \tempo 4 = 80
    a'4 b' cis'' | e''2 cis''4 | b'4 a' gis' | a'2. \bar "|." }
  \layout { indent = 25\mm } \midi { } })",
     {"1:3/4"},
     {80},
     {"-5 -9"},
     {"Alto Sax in E♭"},
     "engraved-alto-flat-glyph"},
    // A grand staff's name stands beside the gap between its staves.
    {"engraved-named-grand-staff",
     R"(\score { \new PianoStaff \with { instrumentName = "Piano" } <<
  \new Staff { \clef treble \time 4/4 \tempo 4 = 76 c''4 d'' e'' f'' | g''1 | e''4 c'' d'' b' | c''1 \bar "|." }
  \new Staff { \clef bass c4 e g c' | b,1 | c4 a, g, g | c1 } >>
  \layout { indent = 25\mm } \midi { } })",
     {"1:4/4"},
     {76},
     {},
     {"Piano"},
     "engraved-named-grand-staff"},
    // Meters whose lower number is a half: the whole bar of 2/2 is not written as 4/4.
    {"engraved-half-note-meters",
     R"(\score { \new Staff { \clef treble \numericTimeSignature \time 2/2 \tempo 2 = 60
    c''2 d'' | e''1 | \time 3/2 f''2 e'' d'' | c''1. | \time 4/4 b'4 c'' d'' b' | c''1 \bar "|." }
  \layout { } \midi { } })",
     {"1:2/2", "3:3/2", "5:4/4"},
     {120},
     {},
     {},
     "engraved-half-note-meters"},
    {"engraved-horn-part",
     R"(\score { \new Staff \with { instrumentName = \markup \center-column { "Horn" "in F" } }
  { \transposition f \clef treble \key c \major \time 3/8 \tempo 8 = 144
    c''8 g' e' | g'4. | c''8 e'' g'' | e''4. | d''8 b' g' | c''4. \bar "|." }
  \layout { indent = 25\mm } \midi { } })",
     {"1:3/8"},
     {72},
     {"-4 -7"},
     {"Horn in F"},
     "engraved-horn-part"},
};

TEST(ExportEngraved, MetersTempoAndTranspositionsAreThePagesAndSoundAsLilyPondPlaysThem) {
  std::vector<test_support::LilyPondSource> sources;
  for (const Piece& p : kPieces)
    sources.push_back({p.name, std::string("\\version \"2.24.0\"\n\\header { tagline = ##f }\n") + p.source + "\n"});
  // All the pieces are engraved in one call, and the loop pairs results with pieces by index. The
  // size check below keeps that index within range.
  auto engraved = test_support::engraved_all(sources);
  ASSERT_EQ(engraved.size(), std::size(kPieces));
  for (std::size_t i = 0; i < std::size(kPieces); ++i) {
    const Piece& p = kPieces[i];
    // Names the piece in every failure of this round, including those raised inside the helpers.
    SCOPED_TRACE(p.name);
    // Ends the whole test and not just this round, so the pieces after a failed engraving are not
    // examined.
    ASSERT_EQ(engraved[i].run.status, 0) << engraved[i].run.err;
    Exported e = export_of(engraved[i].prefix.string() + ".pdf", p.name);
    ASSERT_FALSE(e.musicxml.empty());
    EXPECT_TRUE(export_test::valid_against(e.musicxml, "musicxml.xsd", std::string(p.name) + ".musicxml"));
    EXPECT_EQ(meters_of(e.musicxml), p.meters);
    EXPECT_EQ(all_of(e.musicxml, "<work-title>([^<]*)</work-title>"), std::vector<std::string>{p.title});
    EXPECT_EQ(midi_tempi(e.midi_file), p.tempi);
    std::vector<std::string> transpose;
    // Both numbers must stand next to each other in this order. A pair that is found is joined as
    // "diatonic chromatic", the form kPieces uses.
    std::regex tr("<transpose>\\s*<diatonic>(-?\\d+)</diatonic>\\s*<chromatic>(-?\\d+)</chromatic>");
    for (auto it = std::sregex_iterator(e.musicxml.begin(), e.musicxml.end(), tr); it != std::sregex_iterator(); ++it)
      transpose.push_back((*it)[1].str() + " " + (*it)[2].str());
    EXPECT_EQ(transpose, p.transpose);
    // Pieces engraved without an instrument name say nothing about the name the export gives their
    // part.
    if (!p.part_names.empty()) {
      EXPECT_EQ(all_of(e.musicxml, "<part-name>([^<]*)</part-name>"), p.part_names);
    }
    // Our MIDI sounds what LilyPond's MIDI of the same source sounds, note for note.
    auto theirs = test_support::mido_note_ons(engraved[i].prefix.string() + ".midi");
    auto ours = test_support::mido_note_ons(e.midi_file.string());
    ASSERT_EQ(ours.run.status, 0) << ours.run.err;
    EXPECT_EQ(onsets(ours), onsets(theirs));
  }
}

// LilyPond sets the letters of its dynamics in its music font at the Latin letters' code points:
// each reaches the export on its note, in the order the page prints them.
TEST(ExportEngraved, LilyPondsDynamicsAreExportedOnTheirNotes) {
  auto engraved = test_support::engraved_all({{"engraved-dynamics", R"(\version "2.24.0"
\header { tagline = ##f title = "Little Piece" }
\score {
  \new Staff { \clef treble \time 4/4 \tempo "Andante" 4 = 90
    c'4\mf d' e' f' | g'1\p | e'4\f d' c'\pp d' | c'1\sfz \bar "|." }
  \layout { } \midi { } })"}});
  ASSERT_EQ(engraved.size(), 1u);
  ASSERT_EQ(engraved[0].run.status, 0) << engraved[0].run.err;
  Exported e = export_of(engraved[0].prefix.string() + ".pdf", "engraved-dynamics");
  ASSERT_FALSE(e.musicxml.empty());
  EXPECT_TRUE(export_test::valid_against(e.musicxml, "musicxml.xsd", "engraved-dynamics.musicxml"));
  // Takes the first element inside each <dynamics>, which in MusicXML is named after the mark
  // itself, so \mf is found as <mf/>. Comparing the whole list catches a lost mark, an extra one
  // and a changed order.
  EXPECT_EQ(all_of(e.musicxml, "<dynamics[^>]*>\\s*<([a-z]+)/>"),
            (std::vector<std::string>{"mf", "p", "f", "pp", "sfz"}));
}

// MuseScore 3 opens the export of the transposing part and plays it at the pitch and tempo
// LilyPond plays the source: the transposition and the tempo reach another program.
TEST(ExportEngraved, MuseScorePlaysTheExportedClarinetPartAtItsSoundingPitchAndTempo) {
  // A missing MuseScore 3 fails the test and does not skip it.
  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const Piece& p = kPieces[1];
  auto e0 = test_support::engraved_all(
      {{p.name, std::string("\\version \"2.24.0\"\n\\header { tagline = ##f }\n") + p.source + "\n"}});
  ASSERT_EQ(e0.size(), 1u);
  Exported e = export_of(e0[0].prefix.string() + ".pdf", p.name);
  ASSERT_FALSE(e.musicxml.empty());
  const auto back = e.musicxml_file.parent_path() / "clarinet.back.mid";
  // MuseScore gets a home directory of its own beside the export, so settings in the user's home
  // neither affect the run nor are changed by it.
  std::filesystem::create_directories(e.musicxml_file.parent_path() / "home");
  test_support::ToolOptions headless;
  // Qt's offscreen platform lets the program run without a display.
  headless.env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + (e.musicxml_file.parent_path() / "home").string()};
  // MuseScore chooses the output format from the extension of the -o file, here MIDI.
  auto r = test_support::run_tool({"mscore3", "-o", back.string(), e.musicxml_file.string()}, headless);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The pitches are compared in playing order without sorting, which works because the part has a
  // single voice and no chords. The first written note, g' (67), must sound as 65; a lost
  // transposition would leave 67 in the list.
  std::vector<int> pitches, want;
  for (const auto& n : test_support::mido_note_ons(back.string()).notes) pitches.push_back(n.pitch);
  for (const auto& n : test_support::mido_note_ons(e0[0].prefix.string() + ".midi").notes) want.push_back(n.pitch);
  EXPECT_EQ(pitches, want);
  auto tempi = midi_tempi(back);
  ASSERT_FALSE(tempi.empty());
  // Only the first tempo is compared, however many MuseScore writes.
  EXPECT_EQ(tempi.front(), 100);
}

// A lead sheet: chord names over the melody and two verses under it.
TEST(ExportEngraved, ALeadSheetKeepsItsChordNamesAndBothVerses) {
  // The melody has 22 notes and each verse 22 syllables, so every note carries one syllable of
  // both verses. Changing the melody or a verse means changing the expected strings and the count
  // of 44 below as well.
  const std::string source = R"(\version "2.24.0"
\header { title = "Evening Song" composer = "B. Writer" tagline = ##f }
harmonies = \chordmode { g1 | c1 | d1:7 | g1 | e1:m | a1:m7 | d1:7 | g1 }
melody = \relative c'' { \clef treble \key g \major \time 4/4
  b4 b a g | e'2 c | a4 b c a | g1 | g4 b e d | c2 a | fis4 g a fis | g1 \bar "|." }
verseOne = \lyricmode { The sun goes down be -- hind the hill, and all the birds are still, so still, we sing the eve -- ning home }
verseTwo = \lyricmode { The moon comes up a -- bove the trees, and light is on the seas, the seas, we dream the night a -- way }
\score { <<
  \new ChordNames \harmonies
  \new Staff { \new Voice = "mel" \melody }
  \new Lyrics \lyricsto "mel" \verseOne
  \new Lyrics \lyricsto "mel" \verseTwo >>
  \layout { } }
)";
  auto e0 = test_support::engraved_all({{"engraved-lead-sheet", source}});
  ASSERT_EQ(e0.size(), 1u);
  ASSERT_EQ(e0[0].run.status, 0) << e0[0].run.err;
  Exported e = export_of(e0[0].prefix.string() + ".pdf", "engraved-lead-sheet");
  ASSERT_FALSE(e.musicxml.empty());
  // Its lyrics set the median text size, and its title is still the printed one.
  EXPECT_EQ(all_of(e.musicxml, "<work-title>([^<]*)</work-title>"), std::vector<std::string>{"Evening Song"});
  std::vector<std::string> chords;
  // The alteration of the root is optional and stands outside the captured groups, so the groups
  // stay root letter and kind. For example d1:7 is listed as "D dominant" and a1:m7 as "A
  // minor-seventh".
  std::regex harmony("<root-step>([A-G])</root-step>\\s*(?:<root-alter>-?\\d+</root-alter>\\s*)?</root>\\s*<kind[^>]*>([a-z-]+)</kind>");
  for (auto it = std::sregex_iterator(e.musicxml.begin(), e.musicxml.end(), harmony); it != std::sregex_iterator(); ++it)
    chords.push_back((*it)[1].str() + " " + (*it)[2].str());
  EXPECT_EQ(chords, (std::vector<std::string>{"G major", "C major", "D dominant", "G major", "E minor",
                                              "A minor-seventh", "D dominant", "G major"}));
  // Joins the syllables of one verse with spaces in the order of the text. Hyphens between
  // syllables are not part of <text>, so "be -- hind" in the source comes back as "be hind".
  auto verse = [&](int n) {
    std::string joined;
    std::regex lyric("<lyric number=\"" + std::to_string(n) + "\">\\s*<syllabic>[a-z]+</syllabic>\\s*<text>([^<]*)</text>");
    for (auto it = std::sregex_iterator(e.musicxml.begin(), e.musicxml.end(), lyric); it != std::sregex_iterator(); ++it)
      joined += (joined.empty() ? "" : " ") + (*it)[1].str();
    return joined;
  };
  EXPECT_EQ(verse(1), "The sun goes down be hind the hill, and all the birds are still, so still, we sing the eve ning home");
  EXPECT_EQ(verse(2), "The moon comes up a bove the trees, and light is on the seas, the seas, we dream the night a way");
  // MuseScore 3 opens the export and keeps every chord name and syllable.
  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const auto back = e.musicxml_file.parent_path() / "lead-sheet.back.musicxml";
  std::filesystem::create_directories(e.musicxml_file.parent_path() / "home");
  test_support::ToolOptions headless;
  headless.env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + (e.musicxml_file.parent_path() / "home").string()};
  auto r = test_support::run_tool({"mscore3", "-o", back.string(), e.musicxml_file.string()}, headless);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::ifstream in(back);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The opening tag alone is counted, since "</harmony>" does not contain "<harmony". There is one
  // for each of the eight bars' chords.
  EXPECT_EQ(all_of(theirs, "(<harmony)").size(), 8u);
  // Two verses of 22 syllables each.
  EXPECT_EQ(all_of(theirs, "(<lyric )").size(), 44u);
}

// A LilyPond song with a repeat, two endings and a second tempo: the export writes the repeat
// signs and endings the page prints and both tempi, our MIDI and MuseScore 3's playing of our
// MusicXML sound every note of LilyPond's unfolded MIDI in its order and at its second.
TEST(ExportEngraved, ALilyPondSongKeepsItsRepeatEndingsAndTempi) {
  // The path is built from the source directory given at compile time, so the test does not depend
  // on the directory it is run from.
  std::ifstream file(std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/round-song.ly");
  const std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto e0 = test_support::engraved_all({{"engraved-round-song", source}});
  ASSERT_EQ(e0.size(), 1u);
  ASSERT_EQ(e0[0].run.status, 0) << e0[0].run.err;
  Exported e = export_of(e0[0].prefix.string() + ".pdf", "engraved-round-song");
  ASSERT_FALSE(e.musicxml.empty());
  EXPECT_TRUE(export_test::valid_against(e.musicxml, "musicxml.xsd", "engraved-round-song.musicxml"));
  EXPECT_EQ(all_of(e.musicxml, "<repeat direction=\"([a-z]+)\""), (std::vector<std::string>{"forward", "backward"}));
  // Captures the tag up to its type, which checks number, type and order together. The second
  // ending closes with "discontinue", MusicXML's value for an ending bracket without a downward
  // stroke at its end.
  EXPECT_EQ(all_of(e.musicxml, "(<ending number=\"[0-9]\" type=\"[a-z]+\")"),
            (std::vector<std::string>{"<ending number=\"1\" type=\"start\"", "<ending number=\"1\" type=\"stop\"",
                                      "<ending number=\"2\" type=\"start\"",
                                      "<ending number=\"2\" type=\"discontinue\""}));
  EXPECT_EQ(all_of(e.musicxml, "<sound tempo=\"([0-9.]+)\""), (std::vector<std::string>{"88", "132"}));
  EXPECT_EQ(all_of(e.musicxml, "<part-name>([^<]*)</part-name>"), std::vector<std::string>{"Voice"});
  // Seconds are used here in place of quarters, because a second tempo that came in at the wrong
  // place would leave the positions in quarters unchanged.
  const auto theirs = test_support::mido_timed_note_ons(e0[0].prefix.string() + ".midi");
  ASSERT_EQ(theirs.run.status, 0) << theirs.run.err;
  // Makes sure that the reference itself plays the repeat. Without this, two files that both left
  // it out would still agree.
  ASSERT_EQ(theirs.notes.size(), 40u) << "the repeated bars twice, each ending once";
  // Used for our MIDI and for MuseScore's. A failed ASSERT inside leaves only this function, so
  // the test goes on to the next comparison.
  const auto same_as_theirs = [&](const test_support::TimedNotes& ours) {
    ASSERT_EQ(ours.run.status, 0) << ours.run.err;
    ASSERT_EQ(ours.notes.size(), theirs.notes.size());
    for (std::size_t i = 0; i < ours.notes.size(); ++i) {
      EXPECT_EQ(ours.notes[i].pitch, theirs.notes[i].pitch) << "note " << i;
      // A hundredth of a second leaves room for rounding to ticks but not for a wrong tempo: a
      // quarter lasts about 0.68 s at 88 and 0.45 s at 132.
      EXPECT_NEAR(ours.notes[i].secs, theirs.notes[i].secs, 0.01) << "note " << i;
    }
  };
  {
    // The braces end this trace after the one call, so that it does not also label the failures of
    // MuseScore's playing further down.
    SCOPED_TRACE("our MIDI");
    same_as_theirs(test_support::mido_timed_note_ons(e.midi_file.string()));
  }
  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const auto back = e.musicxml_file.parent_path() / "round-song.back.mid";
  std::filesystem::create_directories(e.musicxml_file.parent_path() / "home");
  test_support::ToolOptions headless;
  headless.env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + (e.musicxml_file.parent_path() / "home").string()};
  auto r = test_support::run_tool({"mscore3", "-o", back.string(), e.musicxml_file.string()}, headless);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  SCOPED_TRACE("MuseScore 3 playing our MusicXML");
  same_as_theirs(test_support::mido_timed_note_ons(back.string()));
}

// LilyPond numbers its second page in the margin above the first line, where the line's bar
// number stands too: the page number is not taken for a bar number that starts counting again,
// so a key change at the page's head starts no movement.
TEST(ExportEngraved, APageNumberAboveTheFirstLineStartsNoMovement) {
  // The forced page break after eight bars puts a key change at the head of page two, whose first
  // bar is number 9. The page number 2 printed above it, if read as a bar number, would look like
  // a count that had started again.
  auto e0 = test_support::engraved_all({{"engraved-page-number", R"(\version "2.24.0"
\header { title = "Key Change" tagline = ##f }
\paper { #(set-paper-size "a6") }
\score { \new Staff \relative c'' { \clef treble \key g \major \time 4/4 \tempo 4 = 90
  g4 a b c | d2 b | c4 b a g | a1 | g4 a b c | d2 b | c4 b a g | g1 | \pageBreak
  \key f \major f4 g a bes | c2 a | bes4 a g f | g1 | f4 g a bes | c1 \bar "|." } \layout { } }
)"}});
  ASSERT_EQ(e0.size(), 1u);
  ASSERT_EQ(e0[0].run.status, 0) << e0[0].run.err;
  auto pdf = pdf::ScorePdf::load(bytes_of(e0[0].prefix.string() + ".pdf"));
  ASSERT_TRUE(pdf.has_value());
  const auto pages = page_reading::read_score(*pdf);
  // With a single page there would be no page number above a first line, and the check below would
  // pass without testing anything.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(movements::movement_starts(pages).empty());
}

// Engraves a MusicXML source with MuseScore 3 into a PDF and its own MIDI beside it.
std::filesystem::path musescore_engraved(const std::string& name, const std::string& musicxml) {
  // The source gets its own ".source.musicxml" ending, which keeps it apart from a file that
  // export_of writes under the same name.
  const auto source = export_test::temp_file(name + ".source.musicxml", musicxml);
  const auto dir = source.parent_path();
  std::filesystem::create_directories(dir / "home");
  test_support::ToolOptions headless;
  headless.env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + (dir / "home").string()};
  // Each run writes one file, so MuseScore is started twice on the same source. The MIDI then
  // holds what MuseScore plays for the very score it printed.
  for (const char* ext : {".pdf", ".mid"}) {
    auto r = test_support::run_tool({"mscore3", "-o", (dir / (name + ext)).string(), source.string()}, headless);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  // A path without an extension; the caller adds ".pdf" or ".mid".
  return dir / name;
}

// With one division to the quarter, durations count quarters. In each bar the upper staff is
// written first, then <backup> goes back to the bar's start for the lower staff. Its length must
// equal what the upper staff filled: 4 in the first two bars, 3 after the change to 3/4. Otherwise
// the staves would no longer start together.
const char* const kGrandStaff = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="4.0">
  <work><work-title>Two Hands</work-title></work>
  <identification><creator type="composer">C. Maker</creator></identification>
  <part-list><score-part id="P1"><part-name>Piano</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>
        <clef number="1"><sign>G</sign><line>2</line></clef><clef number="2"><sign>F</sign><line>4</line></clef></attributes>
      <direction placement="above"><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>84</per-minute></metronome></direction-type><staff>1</staff><sound tempo="84"/></direction>
      <note><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type><staff>1</staff></note>
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type><staff>1</staff></note>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>
      <backup><duration>4</duration></backup>
      <note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration><voice>5</voice><type>whole</type><staff>2</staff></note>
    </measure>
    <measure number="2">
      <note><pitch><step>G</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>
      <note><pitch><step>A</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>
      <backup><duration>4</duration></backup>
      <note><pitch><step>G</step><octave>2</octave></pitch><duration>4</duration><voice>5</voice><type>whole</type><staff>2</staff></note>
    </measure>
    <measure number="3">
      <attributes><time><beats>3</beats><beat-type>4</beat-type></time></attributes>
      <note><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type><staff>1</staff></note>
      <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type><staff>1</staff></note>
      <note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type><staff>1</staff></note>
      <backup><duration>3</duration></backup>
      <note><pitch><step>F</step><octave>2</octave></pitch><duration>3</duration><voice>5</voice><type>half</type><dot/><staff>2</staff></note>
    </measure>
    <measure number="4">
      <note><pitch><step>C</step><octave>4</octave></pitch><duration>3</duration><voice>1</voice><type>half</type><dot/><staff>1</staff></note>
      <backup><duration>3</duration></backup>
      <note><pitch><step>C</step><octave>3</octave></pitch><duration>3</duration><voice>5</voice><type>half</type><dot/><staff>2</staff></note>
      <barline location="right"><bar-style>light-heavy</bar-style></barline>
    </measure>
  </part>
</score-partwise>
)";
// The &#10; in each part name is the line break that makes MuseScore print it on two lines. Both
// parts are in concert F major: the clarinet is written in G and sounds a major second lower, the
// horn is written in C and sounds a fifth lower.
const char* const kTwoLineNames = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="4.0">
  <work><work-title>Two Lines</work-title></work>
  <part-list>
    <score-part id="P1"><part-name>Clarinet&#10;in B♭</part-name><score-instrument id="P1-I1"><instrument-name>Clarinet</instrument-name></score-instrument></score-part>
    <score-part id="P2"><part-name>Horn&#10;in F</part-name><score-instrument id="P2-I1"><instrument-name>Horn</instrument-name></score-instrument></score-part>
  </part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><key><fifths>1</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>
      <note><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>
      <note><pitch><step>A</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>
      <note><pitch><step>B</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>
    </measure>
    <measure number="2">
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>
      <barline location="right"><bar-style>light-heavy</bar-style></barline>
    </measure>
  </part>
  <part id="P2">
    <measure number="1">
      <attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef><transpose><diatonic>-4</diatonic><chromatic>-7</chromatic></transpose></attributes>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type></note>
      <note><pitch><step>G</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice><type>half</type></note>
    </measure>
    <measure number="2">
      <note><pitch><step>E</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>
      <barline location="right"><bar-style>light-heavy</bar-style></barline>
    </measure>
  </part>
</score-partwise>
)";

// MuseScore's piano (two staves under one brace) is one part of two staves; parts named on two
// lines ("Clarinet" over "in B♭") are transposed as the one-line names are.
TEST(ExportEngraved, MuseScoresGrandStaffIsOnePartAndItsTwoLineNamesTranspose) {
  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const auto grand = musescore_engraved("musescore-grand-staff", kGrandStaff);
  Exported g = export_of(grand.string() + ".pdf", "musescore-grand-staff");
  ASSERT_FALSE(g.musicxml.empty());
  // Two staves read as two parts would give two <score-part> elements here and no <staves> of 2 in
  // the next check.
  EXPECT_EQ(all_of(g.musicxml, "(<score-part )").size(), 1u);
  EXPECT_EQ(all_of(g.musicxml, "<staves>(\\d+)</staves>"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(meters_of(g.musicxml), (std::vector<std::string>{"1:4/4", "3:3/4"}));
  EXPECT_EQ(midi_tempi(g.midi_file), (std::vector<int>{84}));
  // The reference is MuseScore's MIDI of the same source, so both hands must sound at their places
  // across the change of meter.
  EXPECT_EQ(onsets(test_support::mido_note_ons(g.midi_file.string())),
            onsets(test_support::mido_note_ons(grand.string() + ".mid")));

  const auto two = musescore_engraved("musescore-two-line-names", kTwoLineNames);
  Exported t = export_of(two.string() + ".pdf", "musescore-two-line-names");
  ASSERT_FALSE(t.musicxml.empty());
  // The two printed lines come back as one name joined by a space.
  EXPECT_EQ(all_of(t.musicxml, "<part-name>([^<]*)</part-name>"),
            (std::vector<std::string>{"Clarinet in B♭", "Horn in F"}));
  EXPECT_EQ(all_of(t.musicxml, "<chromatic>(-?\\d+)</chromatic>"), (std::vector<std::string>{"-2", "-7"}));
  EXPECT_EQ(onsets(test_support::mido_note_ons(t.midi_file.string())),
            onsets(test_support::mido_note_ons(two.string() + ".mid")));
}

}  // namespace

namespace {

// An orchestra of 22 one-staff parts that MuseScore 3 cannot fit on its page: the system runs
// off the foot of the page, which cuts the sixteenth staff (the harp) through its lines, and the
// staves below it are not printed at all. Each part opens with a low whole note (below the harp's
// part of the page), then plays quarters.
std::string overflowing_orchestra() {
  // The order is the order of the staves on the page. The test counts on the harp being sixteenth,
  // so adding, removing or moving a name above it changes which staff the page cuts.
  const char* names[] = {"Piccolo",       "Flute", "Oboe",    "English Horn",  "Clarinet",  "Bass Clarinet",
                         "Bassoon",       "Contrabassoon", "Horn 1", "Horn 2", "Trumpet", "Trombone",
                         "Bass Trombone", "Tuba",  "Timpani", "Harp",          "Celesta",   "Violin I",
                         "Violin II",     "Viola", "Cello",   "Contrabass"};
  // Compares whole names, so every part not listed gets the treble clef except the viola. The
  // letter also serves as the clef's <sign> and picks the octaves below.
  auto clef_of = [](std::string_view n) {
    for (std::string_view f : {"Bassoon", "Contrabassoon", "Trombone", "Bass Trombone", "Tuba", "Timpani", "Cello",
                               "Contrabass"})
      if (n == f) return 'F';
    return n == "Viola" ? 'C' : 'G';
  };
  // In MusicXML 40 tenths are the height of a five-line staff, so this sets staves 6.9 mm high.
  // The 22 staves alone take about 152 mm before any space between them. The figure decides where
  // the page cuts the system, and changing it may move the cut off the harp.
  std::string x = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="4.0">
<defaults><scaling><millimeters>6.9</millimeters><tenths>40</tenths></scaling></defaults>
<part-list>)";
  for (std::size_t i = 0; i < std::size(names); ++i)
    x += fmt::format(R"(<score-part id="P{}"><part-name>{}</part-name></score-part>)", i + 1, names[i]);
  x += "</part-list>\n";
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const char c = clef_of(names[i]);
    // Low whole note, then four quarters climbing from the staff's lowest line's neighbour.
    const char* low = c == 'F' ? "<step>E</step><octave>2</octave>" : c == 'C' ? "<step>C</step><octave>3</octave>"
                                                                             : "<step>C</step><octave>4</octave>";
    // Puts the quarters C to F inside the staff of each clef, above the low opening note. Their
    // order turns with the bar number: bar 2 plays E F C D, bar 3 F C D E.
    const int octave = c == 'F' ? 3 : c == 'C' ? 4 : 5;
    x += fmt::format(R"(<part id="P{}">)", i + 1);
    for (int b = 1; b <= 8; ++b) {
      x += fmt::format(R"(<measure number="{}">)", b);
      // Clef, key and meter are written once, in the first bar, and hold for the rest of the part.
      // The whole note there fills the bar with its duration of 4.
      if (b == 1)
        x += fmt::format(
            R"(<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>{}</sign><line>{}</line></clef></attributes><note><pitch>{}</pitch><duration>4</duration><type>whole</type></note>)",
            c, c == 'F' ? 4 : c == 'C' ? 3 : 2, low);
      else
        for (int q = 0; q < 4; ++q)
          x += fmt::format(R"(<note><pitch><step>{}</step><octave>{}</octave></pitch><duration>1</duration><type>quarter</type></note>)",
                           "CDEF"[(b + q) % 4], octave);
      x += "</measure>";
    }
    x += "</part>\n";
  }
  return x + "</score-partwise>\n";
}

}  // namespace

TEST(ExportEngraved, AScoreWhosePageCutsItsLowestStaffIsStillWritten) {
  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const auto engraved = musescore_engraved("musescore-page-edge", overflowing_orchestra());
  auto pdf = pdf::ScorePdf::load(bytes_of(engraved.string() + ".pdf"));
  ASSERT_TRUE(pdf.has_value());
  auto pages = std::make_shared<const musicxml::Pages>(page_reading::read_score(*pdf));
  // The cut staff is found, its first bar has nothing on the page to read.
  ASSERT_FALSE(pages->empty());
  // The score's lowest printed staff is the last one on the last page.
  const auto& last = pages->back();
  ASSERT_FALSE(last.staves.empty());
  // Shows that the page really cuts a staff: a bottom beyond 1 lies below the foot of the page. If
  // MuseScore laid the score out differently and everything fitted, the test would stop covering
  // its case, and this check would report it.
  EXPECT_GT(last.staves.back().bottom, 1.0f);
  musicxml::ExportSession session(pages, std::make_shared<const musicxml::ScoreFingerprint>(), musicxml::ManualEdits{});
  musicxml::DialogRequest request;
  // Chosen in place of the default Strict Reject because the cut staff has a bar that cannot be
  // read, and the score is still to be written.
  request.mode = musicxml::ExportMode::FlagAndAnnotate;
  request.format = musicxml::ExportFormat::MusicXml;
  auto file = session.export_file(request, "musescore-page-edge.pdf");
  ASSERT_EQ(file.index(), 0u) << std::get<1>(file).text();
  const auto parts = all_of(std::get<0>(file), "<part-name>([^<]*)</part-name>");
  // One part for each staff found, so the six instruments below the cut do not appear in the
  // export.
  EXPECT_EQ(parts.size(), last.staves.size());
  ASSERT_FALSE(parts.empty());
  // The harp is the staff the page cuts. Finding it last shows that it kept its name and was not
  // dropped along with the staves that were never printed.
  EXPECT_EQ(parts.back(), "Harp");
}
