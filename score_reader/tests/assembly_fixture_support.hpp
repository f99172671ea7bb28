#pragma once
// What the assembly tests over engraved fixtures share: the reading of every page of a fixture as
// the assembly takes it, and measures of a written part and of another program's MusicXML put in
// one form both can give; defined in assembly_fixture_support.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "score_reader/src/musicxml/model.hpp"
#include "score_reader/src/notation/page.hpp"

namespace assembly_fixture {

// The reading of every page of a fixture, as the assembly takes it.
std::vector<score_reader::notation::PageNotation> pages_of(
    const std::string& fixture,
    score_reader::notation::SlurEngraver engraver = score_reader::notation::SlurEngraver::Other);

// One measure in a form both sides can give: attributes in force, then per voice its events as
// onset, pitches (or "r"), note type with dots, tuplet ratio and ties.
struct Canon {
  std::string attrs;
  std::vector<std::string> voices;
  bool operator==(const Canon&) const = default;
};

std::string text_of(const Canon& c);

// The text inside the first <tag> element of `s` that starts in [from, to); empty when there is none.
std::string between(const std::string& s, const std::string& tag, std::size_t from = 0,
                    std::size_t to = std::string::npos);

// The measures of the `index`-th part of a MusicXML document, as written by another program.
std::vector<Canon> read_musicxml(const std::string& doc, std::size_t index = 0);

// The measures of a written part; `divisible` counts the events whose duration is a whole number
// of `divisions` per quarter note.
std::vector<Canon> canon_of(const score_reader::musicxml::Part& part, uint32_t divisions, std::size_t& divisible);

}  // namespace assembly_fixture
