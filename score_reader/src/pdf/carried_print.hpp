#pragma once
// The fingerprint a stored reading is checked against (carried.hpp describes what it covers),
// apart from the storing and reading of pages.
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPDF;

namespace score_reader::pdf {

class ScorePdf;

// The fingerprint of the document's pages: 16 lowercase hexadecimal digits.
std::string pages_print(const ScorePdf& score);
std::string pages_print(QPDF& document);
// Streams made for a document but held apart from it until it is written, by object number
// (generation 0): their dictionaries and data, unfiltered.
using HeldStreams = std::map<int, std::pair<QPDFObjectHandle, std::string>>;
// The fingerprint the document will have once written with the held streams in place, keeping only
// the pages at the given indices (from 0, ascending and within its count) when given.
std::string pages_print(QPDF& document, const std::optional<std::vector<std::size_t>>& kept, const HeldStreams& held);

// The text a page-box value is fingerprinted by (exposed for tests): "[0 0 612 792]", "/Name", "-90".
std::string value_text(const QPDFObjectHandle& value);

}  // namespace score_reader::pdf
