/*
 * Forwards the transposition commands' work to the score transposition library, unpacking
 * intervals and corrections into its arguments and repacking its results. The corrections are
 * first merged over the reading by `transposition_fixes_of`; the fixed score and the MusicXML
 * export then take that merged form, while the PDF export draws from a fixed score already built.
 * The engine has no data members: the opened PDF lives in a slot the caller passes in, so
 * measuring a page can change the caller's state.
 */
#include "client/src/document_actions/transposition_engine.hpp"


#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"
#include "shared/src/score_transpose/file.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/page.hpp"

namespace client::document_actions {

namespace {

namespace sct = shared::score_transpose;
namespace sctr = score_reader::transposition;
namespace mx = score_reader::musicxml;

// The key of the first bar read that carries one; none when that bar's key is no key signature.
std::optional<sctr::KeySignature> first_key(const Pages& pages) {
  // The search ends at the first bar carrying a key, even if that key gives no signature; later
  // bars are then not consulted. If bar 1 carries none and bar 2 does, bar 2 decides.
  for (const auto& page : pages)
    for (const auto& m : page.measures)
      if (const auto* music = score_reader::notation::reading_of(m.music); music && music->written.key)
        return sctr::KeySignature::from_alters(*music->written.key);
  return std::nullopt;
}

// The score's own fingerprint, an empty one when none was handed over.
const mx::ScoreFingerprint& fingerprint_of(const Reading& reading) {
  // Static because a reference is returned: a local one would be gone before the caller could read
  // it.
  static const mx::ScoreFingerprint none;
  return reading.fingerprint ? *reading.fingerprint : none;
}

}  // namespace

FixedScore TransposeEngine::fixed_score(std::shared_ptr<const Pages> pages, const TranspositionFixes& fixes) {
  // Without a reading the result is a default-built score, and the corrections are ignored.
  if (!pages) return {};
  return sct::fixed_score(std::move(pages), fixes.patches, fixes.confirmations);
}

std::optional<PagePrint> TransposeEngine::measure_page(std::optional<score_reader::pdf::ScorePdf>& score_pdf,
                                                       const base::SharedBytes& pdf, std::size_t page) {
  // Once a PDF is open, `pdf` is no longer looked at. A caller that changes to other bytes must
  // empty `score_pdf` first, or pages would be measured on the earlier document.
  if (!score_pdf && pdf) {
    if (auto made = score_reader::pdf::ScorePdf::load(pdf)) score_pdf.emplace(std::move(*made));
  }
  // Page indices are zero-based: in a PDF of 4 pages, 3 is the last one measured and 4 gives none.
  if (!score_pdf || page >= score_pdf->page_count()) return std::nullopt;
  return sct::page_print_of(*score_pdf, page);
}

TransposedPage TransposeEngine::transpose_page_with(const score_reader::notation::PageNotation& reading,
                                                    const PagePrint& print, bool flats, std::int8_t semitones,
                                                    const sct::PageFixes& fixes) {
  return sct::transpose_page_with(reading, print, flats, semitones, fixes);
}

base::Result<Bytes> TransposeEngine::exported_pages(std::span<const std::uint8_t> pdf, const FixedScore& fixed,
                                                    TranspositionInterval interval, const PageSelection& pages) {
  // The spelling flag goes before the semitones. A bool and a small integer convert into each
  // other silently, so swapping them would still compile.
  return sct::exported_pages(pdf, fixed, interval.prefer_flats, interval.semitones, pages);
}

std::optional<std::int8_t> TransposeEngine::printed_key(const Pages& pages) {
  const auto key = first_key(pages);
  if (!key) return std::nullopt;
  return key->fifths;
}

std::optional<std::string> TransposeEngine::transposed_key_name(const Pages& pages, TranspositionInterval interval) {
  const auto key = first_key(pages);
  if (!key) return std::nullopt;
  return key->transposed_by(interval).name();
}

std::variant<TransposeEngine::MusicXmlFile, std::string> TransposeEngine::transposed_export_pages(
    const Reading& reading, const TranspositionFixes& fixes, TranspositionInterval interval,
    const PageSelection& pages, mx::ExportFormat format, const std::string& stem) {
  auto made = sct::transposed_export_pages(reading.pages, fingerprint_of(reading), fixes.patches, fixes.confirmations,
                                           interval.prefer_flats, interval.semitones, pages, format, stem);
  if (auto* error = std::get_if<std::string>(&made)) return *error;
  auto& file = std::get<mx::TransposedExport>(made);
  // Filled by position: `qualifying` becomes `written` and `bars` becomes `considered`. Both are
  // plain counts, so the compiler would not notice them exchanged.
  return MusicXmlFile{file.file_name, Bytes(file.bytes.begin(), file.bytes.end()), file.qualifying, file.bars};
}

TranspositionFixes transposition_fixes_of(const Reading* reading, const StoredCorrections& stored) {
  TranspositionFixes out;
  // Corrections mean nothing without pages to apply them to, so both lists stay empty even when
  // some are stored.
  if (!reading || !reading->pages) return out;
  const auto& pages = *reading->pages;
  // The stored fixes, then the notes the reader left out of refused bars that the user confirmed
  // were heard; the bars the user confirmed go in as they are.
  if (stored.patches) out.patches = *stored.patches;
  const auto heard = shared::bar_fixer::left_out_notes_heard(pages, stored.word, fingerprint_of(*reading).hash);
  // Appended to this function's own copy; the document's shared list stays untouched. With 3
  // stored patches and 2 heard notes, the notes take positions 3 and 4.
  out.patches.insert(out.patches.end(), heard.begin(), heard.end());
  // A word without a user is matched under an empty user name, and a reading without a fingerprint
  // under the empty one.
  out.confirmations =
      mx::confirmed_bars(pages, fingerprint_of(*reading), stored.word.user.value_or(""),
                         std::vector<std::string>(stored.word.bars.begin(), stored.word.bars.end()));
  return out;
}

std::shared_ptr<TransposeEngine> make_transpose_engine() { return std::make_shared<TransposeEngine>(); }

}  // namespace client::document_actions
