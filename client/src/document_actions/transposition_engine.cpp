#include "client/src/document_actions/transposition_engine.hpp"

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"
#include "shared/src/score_transpose/file.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/page.hpp"

namespace client::document_actions {

namespace {

namespace sct = shared::score_transpose;
namespace sctr = score_reader::transposition;

// The fixed score with the PDF it was read from, and each page's print once measured.
struct HeldScore final : FixedScore {
  sct::FixedScore score;
  std::shared_ptr<const Bytes> pdf;
  mutable std::optional<score_reader::pdf::ScorePdf> loaded;
  mutable bool load_failed = false;
  mutable std::map<std::size_t, std::shared_ptr<const sct::PagePrint>> prints;

  std::shared_ptr<const sct::PagePrint> print_of(std::size_t page) const {
    if (auto it = prints.find(page); it != prints.end()) return it->second;
    if (!loaded && !load_failed && pdf) {
      auto made = score_reader::pdf::ScorePdf::load(pdf);
      if (made)
        loaded.emplace(std::move(*made));
      else
        load_failed = true;
    }
    if (!loaded || page >= loaded->page_count()) return nullptr;
    auto print = std::make_shared<const sct::PagePrint>(sct::page_print_of(*loaded, page));
    prints.emplace(page, print);
    return print;
  }
};

std::optional<sctr::KeySignature> first_key(const Reading& reading) {
  if (!reading.pages) return std::nullopt;
  for (const auto& page : *reading.pages)
    for (const auto& m : page.measures)
      if (const auto* music = score_reader::notation::reading_of(m.music); music && music->written.key)
        if (auto key = sctr::KeySignature::from_alters(*music->written.key)) return key;
  return std::nullopt;
}

class ScoreTransposeEngine final : public TransposeEngine {
 public:
  std::shared_ptr<const FixedScore> fixed_score(const Reading& reading, const std::vector<std::string>&) override {
    auto held = std::make_shared<HeldScore>();
    held->score.pages = reading.pages;
    // The user's fixes are not drawn yet: every page has none.
    held->score.fixes.resize(reading.pages ? reading.pages->size() : 0);
    held->pdf = reading.pdf;
    return held;
  }

  std::optional<TransposedPage> transpose_page(const FixedScore& fixed, std::size_t page,
                                               TranspositionInterval interval) override {
    const auto* held = dynamic_cast<const HeldScore*>(&fixed);
    if (!held || !held->score.pages || page >= held->score.pages->size()) return std::nullopt;
    const auto print = held->print_of(page);
    if (!print) return std::nullopt;
    return sct::transpose_page_with((*held->score.pages)[page], *print, interval.flats, interval.semitones,
                                   held->score.fixes[page]);
  }

  base::Result<Bytes> exported_pages(std::span<const std::uint8_t> pdf, const FixedScore& fixed,
                                     TranspositionInterval interval, const PageChoice& pages) override {
    const auto* held = dynamic_cast<const HeldScore*>(&fixed);
    if (!held) return base::err("The score is still being read.");
    auto drawn = sct::drawn_pdf(pdf, held->score, interval.flats, interval.semitones, pages.pages);
    if (!drawn) return base::err(drawn.error());
    return std::move(drawn->bytes);
  }

  std::optional<std::string> transposed_key_name(const Reading& reading, TranspositionInterval interval) override {
    const auto key = first_key(reading);
    if (!key) return std::nullopt;
    return key->transposed_by(sctr::TranspositionInterval{interval.semitones, interval.flats}).name();
  }

  std::variant<MusicXmlFile, std::string> transposed_musicxml(const Reading&, TranspositionInterval, const PageChoice&,
                                                              bool, const std::string&) override {
    return std::string("The transposed MusicXML cannot be written yet.");
  }

  std::optional<std::int8_t> printed_key(const Reading& reading) override {
    const auto key = first_key(reading);
    if (!key) return std::nullopt;
    return key->fifths;
  }
};

}  // namespace

std::shared_ptr<TransposeEngine> make_transpose_engine() { return std::make_shared<ScoreTransposeEngine>(); }

}  // namespace client::document_actions
