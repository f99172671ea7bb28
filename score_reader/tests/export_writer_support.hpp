#pragma once
// What the MusicXML writer's tests read a written document with: the whole text of a model, one
// measure's text, and finding pieces in it. Defined in export_writer_support.cpp.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "score_reader/src/musicxml/writer.hpp"
#include "score_reader/tests/export_written_support.hpp"

namespace export_test {

// The document written for `m`; a failure to write is a failed expectation and an empty text.
std::string doc(const Model& m, const MusicXmlExportOptions& o = {}, const std::vector<uint64_t>& withheld = {});

bool has(const std::string& text, const std::string& piece);

std::size_t count_of(const std::string& text, const std::string& piece);

// The text of one measure of `bars` (one bar a staff), after `prev`.
std::string one_measure(const std::vector<const PartBar*>& bars, const std::vector<const PartBar*>& prev = {},
                        uint32_t divisions = 4);

}  // namespace export_test
