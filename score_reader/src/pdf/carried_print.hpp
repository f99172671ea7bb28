#pragma once
// The fingerprint a stored reading is checked against (carried.hpp describes what it covers),
// apart from the storing and reading of pages.
#include <cstddef>
#include <string>
#include <vector>

class QPDF;
class QPDFObjectHandle;

namespace score_reader::pdf {

class ScorePdf;

// The fingerprint of the document's pages: 16 lowercase hexadecimal digits.
std::string pages_print(const ScorePdf& score);
std::string pages_print(QPDF& document);
// The fingerprint the document would have if it kept only the pages at the given indices (from 0,
// ascending and within its count).
std::string pages_print(QPDF& document, const std::vector<std::size_t>& kept);

// The text a page-box value is fingerprinted by (exposed for tests): "[0 0 612 792]", "/Name", "-90".
std::string value_text(const QPDFObjectHandle& value);

}  // namespace score_reader::pdf
