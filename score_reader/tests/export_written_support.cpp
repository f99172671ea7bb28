/*
 * Builds small written scores in memory from the bottom up: soundings go into an event, events
 * into a voice, a voice into a bar and bars into a model of one part. The builders take their
 * vectors by value and move them inward. A separate chain checks finished text: it finds the
 * schema folder, writes the text to a temporary file and runs xmllint on that file.
 */
#include "score_reader/tests/export_written_support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "tests/support/run_tool.hpp"

namespace export_test {

Sounding pitch(int32_t step, uint8_t midi) {
  Sounding s;
  s.step_number = step;
  s.midi = midi;
  return s;
}

Event note_event(std::vector<Sounding> notes, Frac onset, Frac dur, NoteValue v, uint8_t dots) {
  Event e;
  e.notes = std::move(notes);
  e.onset = onset;
  e.duration = dur;
  e.value = v;
  e.dots = dots;
  return e;
}

// A rest is an event with no notes, and its dots stay at the declared default of 0.
Event rest_event(Frac onset, Frac dur, NoteValue v) { return note_event({}, onset, dur, v); }

PartBar bar_of(std::vector<Event> voice, uint64_t number) {
  PartBar b;
  b.number = number;
  b.key = 0;
  b.clef = Clef::G;
  b.clef_line = 2;
  b.length = Frac::make(1, 1);
  b.voices.push_back(std::move(voice));
  return b;
}

Voice scale_voice() {
  Voice v;
  for (int i = 0; i < 4; ++i) {
    // Steps rise by one per note while MIDI follows the scale's tones and semitone: i = 2 gives
    // step 30, MIDI 64 and onset 2/4.
    static const uint8_t midi[4] = {60, 62, 64, 65};
    v.push_back(note_event({pitch(28 + i, midi[i])}, F(i, 4), F(1, 4), NoteValue::Quarter));
  }
  return v;
}

Model one_staff(std::vector<PartBar> bars) {
  Model m;
  m.divisions = 4;
  Part p;
  p.bars = std::move(bars);
  m.parts.push_back(std::move(p));
  return m;
}

std::optional<std::filesystem::path> schema_dir() {
  // The variable wins and its folder is returned unchecked; the source tree's folder counts only
  // if it holds musicxml.xsd.
  if (const char* env = std::getenv("TESSALINE_MUSICXML_SCHEMAS")) return std::filesystem::path(env);
  const auto c = std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader" / "tests" / "schemas" / "musicxml-4.0";
  if (std::filesystem::exists(c / "musicxml.xsd")) return c;
  return std::nullopt;
}

std::filesystem::path temp_file(const std::string& name, const std::string& bytes) {
  // The process id keeps test programs running side by side apart, but within one process a
  // repeated name overwrites the earlier file.
  auto dir = std::filesystem::temp_directory_path() / ("tessaline-export-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  // The unnamed stream closes at the end of this statement, so the bytes are on file before
  // another program opens the path.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

::testing::AssertionResult valid_against(const std::string& text, const std::string& xsd, const std::string& name) {
  auto dir = schema_dir();
  if (!dir) return ::testing::AssertionFailure() << "the MusicXML 4.0 schema folder was not found";
  if (auto r = test_support::require_tool("xmllint"); !r) return r;
  auto path = temp_file(name, text);
  test_support::ToolOptions o;
  // With --nonet nothing is fetched, so addresses the schemas refer to have to resolve through
  // this local catalog.
  o.env.push_back("XML_CATALOG_FILES=" + (*dir / "catalog.xml").string());
  auto r =
      test_support::run_tool({"xmllint", "--nonet", "--noout", "--schema", (*dir / xsd).string(), path.string()}, o);
  if (r.status != 0) return ::testing::AssertionFailure() << r.err;
  return ::testing::AssertionSuccess();
}

}  // namespace export_test
