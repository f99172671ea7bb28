#include "shared/src/score_transpose/file.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_transpose/page.hpp"

namespace shared::score_transpose {

base::Result<DrawnPdf> drawn_pdf(std::span<const uint8_t> pdf, const FixedScore& fixed, bool flats, int8_t semitones,
                                 const std::optional<std::set<std::size_t>>& pages) {
  if (semitones == 0) return base::err("At concert pitch the score is the print itself.");
  auto loaded = score_reader::pdf::ScorePdf::load(pdf);
  if (!loaded) return base::err(fmt::format("Could not read the PDF: {}", loaded.error()));
  DrawnPdf out;
  std::vector<score_reader::patch_engine::flatten::PageInk> inks;
  const std::size_t count = std::min(fixed.pages ? fixed.pages->size() : 0, loaded->page_count());
  const PageFixes none;
  for (std::size_t i = 0; i < count; ++i) {
    TransposedPage page;
    if (!pages || pages->count(i))
      page = transpose_page_with((*fixed.pages)[i], page_print_of(*loaded, i), flats, semitones,
                                 i < fixed.fixes.size() ? fixed.fixes[i] : none);
    inks.push_back(page.to_ink(i));
    out.pages.push_back(std::move(page));
  }
  auto drawn = score_reader::patch_engine::flatten::apply_ink(pdf, inks);
  if (!drawn) return base::err(drawn.error());
  out.bytes = std::move(*drawn);
  return out;
}

}  // namespace shared::score_transpose
