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

// The PDF a reading was read from, loaded once for measuring, and each page's print once
// measured: they depend on the PDF alone, so a new reading or new fixes of it keep them.
struct Prints {
  base::SharedBytes pdf;  // which bytes (a buffer or a file), as the fixed scores hold them
  // None until a load succeeds: a failed one is tried again at the next page asked for.
  std::optional<score_reader::pdf::ScorePdf> loaded;
  std::map<std::size_t, std::shared_ptr<const sct::PagePrint>> measured;
};

// The fixed score with the PDF it was read from and its prints.
struct HeldScore final : FixedScore {
  sct::FixedScore score;
  base::SharedBytes pdf;
  std::shared_ptr<Prints> prints = std::make_shared<Prints>();

  // The print of a page once measured for the window; none when it has not been.
  std::shared_ptr<const sct::PagePrint> kept_print(std::size_t page) const {
    auto it = prints->measured.find(page);
    return it == prints->measured.end() ? nullptr : it->second;
  }

  std::shared_ptr<const sct::PagePrint> print_of(std::size_t page) const {
    if (auto kept = kept_print(page)) return kept;
    Prints& p = *prints;
    if (!p.loaded && pdf) {
      if (auto made = score_reader::pdf::ScorePdf::load_held(pdf)) p.loaded.emplace(std::move(*made));
    }
    if (!p.loaded || page >= p.loaded->page_count()) return nullptr;
    auto print = std::make_shared<const sct::PagePrint>(sct::page_print_of(*p.loaded, page));
    p.measured.emplace(page, print);
    return print;
  }
};

namespace mx = score_reader::musicxml;

// The key of the first bar read that carries one; none when that bar's key is no key signature.
std::optional<sctr::KeySignature> first_key(const Reading& reading) {
  if (!reading.pages) return std::nullopt;
  for (const auto& page : *reading.pages)
    for (const auto& m : page.measures)
      if (const auto* music = score_reader::notation::reading_of(m.music); music && music->written.key)
        return sctr::KeySignature::from_alters(*music->written.key);
  return std::nullopt;
}

mx::ScoreFingerprint fingerprint_of(const Reading& reading) {
  mx::ScoreFingerprint f;
  f.hash = reading.hash;
  f.page_count = static_cast<std::uint32_t>(reading.page_count);
  return f;
}

class ScoreTransposeEngine final : public TransposeEngine {
 public:
  std::shared_ptr<const FixedScore> fixed_score(const Reading& reading, const TranspositionFixes& fixes) override {
    auto held = std::make_shared<HeldScore>();
    held->pdf = reading.pdf;
    held->prints = prints_.lock();
    const auto same_pdf = [&](const Prints& p) {
      return p.pdf && p.pdf.same_as(reading.pdf);
    };
    if (!held->prints || !same_pdf(*held->prints)) {
      held->prints = std::make_shared<Prints>();
      held->prints->pdf = reading.pdf;
      prints_ = held->prints;
    }
    if (!reading.pages) return held;
    held->score = sct::fixed_score(reading.pages, fixes.patches, fixes.confirmations);
    return held;
  }

  std::optional<TransposedPage> transpose_page(const FixedScore& fixed, std::size_t page,
                                               TranspositionInterval interval) override {
    const auto* held = dynamic_cast<const HeldScore*>(&fixed);
    if (!held) return std::nullopt;
    // The page's print first (it is kept for the PDF whatever the reading), then the fixed score's
    // page count.
    const auto print = held->print_of(page);
    if (!print || !held->score.pages || page >= held->score.pages->size()) return std::nullopt;
    return sct::transpose_page_with((*held->score.pages)[page], *print, interval.flats, interval.semitones,
                                   held->score.fixes[page]);
  }

  base::Result<Bytes> exported_pages(std::span<const std::uint8_t> pdf, const FixedScore& fixed,
                                     TranspositionInterval interval, const PageSelection& pages) override {
    const auto* held = dynamic_cast<const HeldScore*>(&fixed);
    if (!held) return base::err("The score is still being read.");
    // The pages the window has shown in the new key are not measured again.
    return sct::exported_pages(pdf, held->score, interval.flats, interval.semitones, pages,
                               [held](std::size_t page) { return held->kept_print(page); });
  }

  std::optional<std::string> transposed_key_name(const Reading& reading, TranspositionInterval interval) override {
    const auto key = first_key(reading);
    if (!key) return std::nullopt;
    return key->transposed_by(sctr::TranspositionInterval{interval.semitones, interval.flats}).name();
  }

  std::variant<MusicXmlFile, std::string> transposed_musicxml(const Reading& reading, const FixedScore& fixed,
                                                              TranspositionInterval interval,
                                                              const PageSelection& pages, bool compressed,
                                                              const std::string& stem) override {
    const auto* held = dynamic_cast<const HeldScore*>(&fixed);
    if (!held) return std::string("The score is still being read.");
    auto moved = sct::transposed_reading_pages(*held->score.pages, interval.flats, interval.semitones, pages);
    std::optional<std::vector<std::size_t>> chosen;
    if (pages.pages) chosen.emplace(pages.pages->begin(), pages.pages->end());
    auto made = mx::transposed_export_pages(std::move(moved), fingerprint_of(reading), chosen,
                                            compressed ? mx::ExportFormat::Mxl : mx::ExportFormat::MusicXml, stem);
    if (auto* error = std::get_if<std::string>(&made)) return *error;
    auto& file = std::get<mx::TransposedExport>(made);
    return MusicXmlFile{file.file_name, Bytes(file.bytes.begin(), file.bytes.end()), file.qualifying, file.bars};
  }

  std::optional<std::int8_t> printed_key(const Reading& reading) override {
    const auto key = first_key(reading);
    if (!key) return std::nullopt;
    return key->fifths;
  }

  std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> fixed_pages(
      const FixedScore& fixed) override {
    const auto* held = dynamic_cast<const HeldScore*>(&fixed);
    return held ? held->score.pages : nullptr;
  }

 private:
  // The prints of the PDF last read, handed to each fixed score built from a reading of it while
  // an earlier one still holds them (the fixed score being replaced is held until its successor is
  // built); they go with the last fixed score that holds them.
  std::weak_ptr<Prints> prints_;
};

}  // namespace

TranspositionFixes transposition_fixes_of(const Reading* reading, const StoredCorrections& stored) {
  TranspositionFixes out;
  if (!reading || !reading->pages) return out;
  const auto& pages = *reading->pages;
  // The stored fixes, then the notes the reader left out of refused bars that the user confirmed
  // were heard; the bars the user confirmed go in as they are.
  if (stored.patches) out.patches = *stored.patches;
  const auto heard = shared::bar_fixer::left_out_notes_heard(pages, stored.word, reading->hash);
  out.patches.insert(out.patches.end(), heard.begin(), heard.end());
  out.confirmations =
      mx::confirmed_bars(pages, fingerprint_of(*reading), stored.word.user.value_or(""),
                         std::vector<std::string>(stored.word.bars.begin(), stored.word.bars.end()));
  return out;
}

std::shared_ptr<TransposeEngine> make_transpose_engine() { return std::make_shared<ScoreTransposeEngine>(); }

}  // namespace client::document_actions
