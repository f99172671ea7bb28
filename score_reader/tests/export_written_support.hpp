#pragma once
// Small builders of written scores for the export tests, and the outside checks they share
// (export_support.hpp adds the builders of pages read and the test assembly), defined in
// export_written_support.cpp.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "score_reader/src/musicxml/model.hpp"

namespace export_test {

using namespace score_reader;
using namespace score_reader::musicxml;

inline Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

Sounding pitch(int32_t step, uint8_t midi);

Event note_event(std::vector<Sounding> notes, Frac onset, Frac dur, NoteValue v, uint8_t dots = 0);

Event rest_event(Frac onset, Frac dur, NoteValue v);

// A 4/4 bar in C major with a G clef holding one voice.
PartBar bar_of(std::vector<Event> voice, uint64_t number = 1);

// Four quarter notes C4 D4 E4 F4.
Voice scale_voice();

Model one_staff(std::vector<PartBar> bars);

// The folder of the MusicXML 4.0 schema kept with the tests (or the one a variable names).
std::optional<std::filesystem::path> schema_dir();

std::filesystem::path temp_file(const std::string& name, const std::string& bytes);

// xmllint's verdict on a document against one schema of the folder, offline.
::testing::AssertionResult valid_against(const std::string& text, const std::string& xsd,
                                         const std::string& name = "score.musicxml");

}  // namespace export_test
