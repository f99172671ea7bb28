#pragma once
// The two outputs of a transposition: the score's PDF with its chosen pages redrawn in the new
// key, carrying the transposed reading of those pages inside it, and the transposed page
// readings that the MusicXML export writes. The other pages stay untouched.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/result.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/pages.hpp"
#include "shared/src/score_transpose/print.hpp"
#include "shared/src/score_transpose/transposed.hpp"

namespace shared::score_transpose {

using Readings = std::vector<score_reader::notation::PageNotation>;

struct DrawnPdf {
  // The score with the new ink drawn into its pages, not written yet: the export cuts it to the
  // chosen pages and stores their reading in it before it is written once.
  score_reader::pdf::ScorePdf document;
  std::vector<TransposedPage> pages;  // one per page drawn, empty where the page was not chosen
};

// The chosen pages as a PDF in the new key with their transposed readings carried inside; at
// concert pitch a set of pages is given as printed, without a reading.
base::Result<std::vector<uint8_t>> exported_pages(std::span<const uint8_t> pdf, const FixedScore& fixed, bool flats,
                                                  int8_t semitones, const PageSelection& selection);
// Every page redrawn, with the whole transposed reading carried.
base::Result<std::vector<uint8_t>> transposed_file(std::span<const uint8_t> pdf, const FixedScore& fixed, bool flats,
                                                   int8_t semitones);
// The chosen pages redrawn, and their drawings.
base::Result<DrawnPdf> drawn_pdf(std::span<const uint8_t> pdf, const FixedScore& fixed, bool flats, int8_t semitones,
                                 const PageSelection& selection);
// The transposed readings as the drawn pages show them: a bar left as printed reads as not read,
// its transposed music kept as its partial reading; moved heads stand where they were drawn; the
// fingerings of the printed key are gone.
Readings drawn_reading_pages(const FixedScore& fixed, const std::vector<TransposedPage>& drawn, bool flats,
                             int8_t semitones, const PageSelection& selection);
// Every page reading, the chosen ones moved by the interval in the key in force at each bar; the
// others unchanged.
Readings transposed_reading_pages(const Readings& pages, bool flats, int8_t semitones, const PageSelection& selection);
// The chosen pages of a reading written as MusicXML (or compressed MusicXML) in the new key: the
// user's fixes applied (the patches and the confirmed bars), the pages moved by the interval, and
// the result exported under the stem's name. The file's name, bytes and bar counts, or the
// export's error text.
std::variant<score_reader::musicxml::TransposedExport, std::string> transposed_export_pages(
    std::shared_ptr<const Readings> pages, const score_reader::musicxml::ScoreFingerprint& fingerprint,
    const std::vector<shared::score_patch::ScorePatch>& patches,
    const std::vector<score_reader::musicxml::BarKey>& confirmations, bool flats, int8_t semitones,
    const PageSelection& selection, score_reader::musicxml::ExportFormat format, std::string_view stem);
// A bar's music moved in place: its written steps and key, and its pitches (clamped to 0..127).
// A drum staff keeps its music.
void move_music(score_reader::notation::MeasureMusic& music, const score_reader::transposition::Transposer& transposer);

}  // namespace shared::score_transpose
