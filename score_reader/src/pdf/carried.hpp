#pragma once
// A reading stored inside the PDF it was made from, so that opening the file again gives it back
// without interpreting the pages. The stored text is one compact JSON object,
//   {"version":1,"print":"<16 hex digits>","pages":[<page readings>]}
// in a stream whose dictionary has /Type /TessalineReading, referenced from the catalog's
// /TessalineReading entry. The print is a 64-bit FNV-1a fingerprint of the page numbers, their
// MediaBox, CropBox and Rotate, their content, and the forms and fonts their content draws with;
// a stored reading whose print no longer matches the file is ignored.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/pdf/carried_print.hpp"

class QPDF;

namespace score_reader::pdf {

inline constexpr uint32_t kCarriedVersion = 1;
// The most decoded bytes a stored reading may take.
inline constexpr std::size_t kCarriedLimit = 268435456;

// A copy of the PDF that carries the reading (replacing any reading it carried), or a sentence.
base::Result<std::vector<uint8_t>> carry_reading(std::span<const uint8_t> pdf,
                                                 const std::vector<notation::PageNotation>& pages);

// The same, stored into a document open in qpdf, for a caller that writes it once afterwards.
base::Result<void> carry_reading_in(QPDF& document, const std::vector<notation::PageNotation>& pages);

// A loaded score (then spent) written out once, with what was drawn into it: only the pages
// `keep` kept when given, and `reading` carried for the pages kept when given. The writer then
// resolves only what the kept pages use. When the file allows it (additions_for), what was drawn
// and stored goes after the file's own bytes as an update section (appended_document), and chosen
// pages are then written whole from that.
base::Result<std::vector<uint8_t>> written_score(ScorePdf&& score, const std::optional<std::vector<std::size_t>>& keep,
                                                 const std::vector<notation::PageNotation>* reading);

// The stored reading when it belongs to the document as it is now; nothing on any doubt.
std::optional<std::vector<notation::PageNotation>> embedded_reading(const ScorePdf& score);

// The compact JSON text of the stored record, or why it cannot be stored (a number that is not
// finite, an index outside its page).
base::Result<std::string> carried_text(std::string_view print, const std::vector<notation::PageNotation>& pages);

// The text of a stored reading read and checked against a document of `page_count` pages and the
// given print: version 1, one reading per page, the same print, every index inside its page,
// every number finite (what carried_text would store again).
std::optional<std::vector<notation::PageNotation>> read_carried(std::string_view text, std::size_t page_count,
                                                                std::string_view print);

// A copy of the PDF keeping only the pages at the given indices (from 0), in document order.
base::Result<std::vector<uint8_t>> keep_pages(std::span<const uint8_t> pdf, const std::vector<std::size_t>& indices);
// The same, in a document open in qpdf: the other pages leave its page tree.
base::Result<void> keep_pages_in(QPDF& document, const std::vector<std::size_t>& indices);

}  // namespace score_reader::pdf
