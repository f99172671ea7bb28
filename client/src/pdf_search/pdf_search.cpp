#include "client/src/pdf_search/pdf_search.hpp"

#include <algorithm>

#include "base/src/text_space.hpp"
#include "client/src/pdf/engine.hpp"

namespace client::pdf_search {

base::Result<std::vector<SearchMatch>> perform_search(std::span<const uint8_t> bytes, std::string_view query,
                                                      const std::function<bool()>& stopped) {
  const auto stop_now = [&] { return stopped && stopped(); };
  std::vector<SearchMatch> out;
  // Pasted queries carry no-break and ideographic spaces too: blank in Unicode's sense.
  if (base::is_blank(query)) return out;
  if (pdf::skip_pdfium()) return out;
  auto engine = pdf::bind_pdfium();
  if (!engine) return base::err(pdf::kBindErrorPrefix + engine.error());
  if (stop_now()) return out;
  auto doc = (*engine)->open_document(bytes);
  if (!doc) return base::err(pdf::kSearchLoadErrorPrefix + doc.error());
  for (std::size_t page = 0; page < (*doc)->page_count() && !stop_now(); ++page) {
    auto size = (*doc)->page_size(page);
    if (!size || !(size->width > 0) || !(size->height > 0)) continue;
    const float w = size->width, h = size->height;
    // The query as typed: only the emptiness test trims.
    auto hits = (*doc)->find_text(page, query);
    if (!hits) continue;
    for (const auto& hit : *hits) {
      SearchMatch m{static_cast<uint32_t>(page), {}};
      for (const pdf::PointRect& r : hit) {
        // Engine rectangles are already measured from the top: no flip.
        float x0 = r.left / w, x1 = r.right / w, y0 = r.top / h, y1 = r.bottom / h;
        m.rects.push_back(geometry::NormRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
      }
      if (!m.rects.empty()) out.push_back(std::move(m));
    }
  }
  return out;
}

}  // namespace client::pdf_search
