#pragma once
// The score map of a whole PDF (read on a worker, with progress and a cancel flag), and the cheap
// look at its first pages that tells whether it can be split by instrument at all.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>

#include "base/src/result.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_map/detect.hpp"
#include "shared/src/score_map/schema.hpp"

namespace shared::score_map {

namespace extract {

// A score PDF, asked for the drawing of one page at a time (one thread at a time).
class ScorePdf {
 public:
  static base::Result<ScorePdf> load(std::span<const uint8_t> bytes);
  // A file's bytes, shared: read in place, or from the file while not read into memory.
  static base::Result<ScorePdf> load_held(const base::SharedBytes& bytes);
  std::size_t page_count() const { return pdf_.page_count(); }
  // The lines, boxes and texts of page `index` (below the page count).
  detect::PagePrimitives page(std::size_t index) const;

 private:
  explicit ScorePdf(score_reader::pdf::ScorePdf pdf) : pdf_(std::move(pdf)) {}
  score_reader::pdf::ScorePdf pdf_;
};

// The detection's view of a page the score reader interpreted.
detect::PagePrimitives from_reader(const score_reader::primitives::PagePrimitives& page);

}  // namespace extract

struct Cancelled {};
struct NoStaves {};
struct PdfError {
  std::string text;
};
using AnalyzeError = std::variant<Cancelled, NoStaves, PdfError>;
// "Cancelled.", "No engraved staves were found in this PDF." or "This PDF could not be read: …".
std::string message(const AnalyzeError& e);

std::variant<ScoreMap, AnalyzeError> analyze(std::span<const uint8_t> pdf,
                                             const std::function<void(uint32_t, uint32_t)>& progress,
                                             const std::atomic<bool>& cancel);

struct Splittable {
  uint16_t staves = 0;
};
struct NotEngraved {};
struct OneStaffPerSystem {};
struct Unreadable {};
using Eligibility = std::variant<Splittable, NotEngraved, OneStaffPerSystem, Unreadable>;

// How many leading pages the probe samples before it goes on only while no staff has shown.
inline constexpr std::size_t kSampledPages = 6;

// A file's bytes, shared: one not read into memory is read where its sampled pages lie.
Eligibility eligibility(const base::SharedBytes& pdf);
// The same for pages already read (the probe's decision alone).
Eligibility eligibility_of_pages(std::size_t page_count,
                                 const std::function<detect::PagePrimitives(std::size_t)>& page);

}  // namespace shared::score_map
