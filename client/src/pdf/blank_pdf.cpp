/*
 * Supplies the small decisions of the blank-page flows: a usable page size, two toast texts and a
 * save path, each computed from its arguments alone.
 */
#include "client/src/pdf/blank_pdf.hpp"

#include <cmath>

#include <fmt/format.h>

namespace client::pdf {

geometry::PageSize blank_insert_page_size(std::span<const geometry::PageSize> sizes) {
  // NaN already fails the comparison with 0, but infinity passes it, hence the finite test.
  if (!sizes.empty() && sizes[0].width > 0 && sizes[0].height > 0 && std::isfinite(sizes[0].width) &&
      std::isfinite(sizes[0].height))
    return sizes[0];
  return geometry::PageSize{612, 792};
}

std::string added_pages_toast(uint32_t pages) { return fmt::format("Added {} page{}", pages, pages == 1 ? "" : "s"); }

std::string new_blank_score_toast(uint32_t pages) {
  return fmt::format("New blank score \u2014 {} page{}", pages, pages == 1 ? "" : "s");
}

std::filesystem::path new_score_path(const std::filesystem::path& chosen) {
  if (chosen.has_extension()) return chosen;
  std::filesystem::path p = chosen;
  // `+=` appends to the name itself, where `/=` would start a new path component.
  p += ".pdf";
  return p;
}

}  // namespace client::pdf
