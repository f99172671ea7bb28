#include "client/src/pdf/loader.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

namespace client::pdf {

std::optional<std::pair<uint32_t, uint32_t>> render_size(canvas::PageSize page, float scale) {
  // A page without a positive, finite size (or a bad scale) cannot be rendered: the division by
  // the page width below would give nonsense.
  if (!(page.width > 0) || !(page.height > 0) || !std::isfinite(page.width) ||
      !std::isfinite(page.height) || !(scale > 0) || !std::isfinite(scale))
    return std::nullopt;
  float w = scale * page.width;
  float h = scale * page.height;
  if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  if (w > kMaxRenderSide || h > kMaxRenderSide) w *= kMaxRenderSide / std::max(w, h);
  auto width = static_cast<uint32_t>(std::clamp(std::trunc(w), 1.f, 65535.f));
  double hh = std::round(static_cast<double>(page.height) * width / page.width);
  auto height = static_cast<uint32_t>(std::clamp(hh, 1.0, 65535.0));
  return std::pair{width, height};
}

std::optional<std::size_t> next_page(const std::vector<uint8_t>& rendered, std::size_t current) {
  std::optional<std::size_t> best;
  std::size_t best_d = 0;
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    if (rendered[i]) continue;
    std::size_t d = i > current ? i - current : current - i;
    if (d == 0) return i;
    if (!best || d < best_d) {  // scanning upwards, so a tie keeps the lower index
      best = i;
      best_d = d;
    }
  }
  return best;
}

base::Result<void> load_pdf_streaming(std::vector<uint8_t> bytes, const LoadSender& sender,
                                      const RepaintFn& repaint, bool send_sizes,
                                      const CurrentPage& current_page, float scale) {
  auto ask_repaint = [&] {
    if (repaint) repaint();
  };
  auto engine = TESSALINE_TRY(bind_pdfium());
  auto doc = TESSALINE_TRY(engine->open_document(bytes));
  bytes.clear();
  bytes.shrink_to_fit();

  const std::size_t n = std::min<std::size_t>(doc->page_count(), 65535);
  std::vector<canvas::PageSize> sizes(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto s = doc->page_size(i);
    if (s) sizes[i] = canvas::PageSize{s->width, s->height};
  }
  if (send_sizes) {
    sender.send(PageSizes{sizes});
    ask_repaint();
  }

  std::vector<uint8_t> rendered(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t current = current_page ? current_page->load() : 0;
    auto pick = next_page(rendered, current);
    if (!pick) break;
    const std::size_t page = *pick;
    rendered[page] = 1;
    auto size = render_size(sizes[page], scale);
    if (!size) continue;
    auto image = doc->render_page(page, size->first, size->second);
    if (!image) continue;
    image->pixels.resize(std::size_t{image->width} * image->height * 4, 0);
    if (page < kContentBoundsPages) {
      auto bounds = canvas::detect_content_bounds_rgba(image->pixels, image->width, image->height);
      sender.send(ContentBounds{static_cast<uint16_t>(page), bounds});
    }
    if (!sender.send(PageImage{std::move(*image), static_cast<uint16_t>(page)})) break;
    ask_repaint();
  }
  sender.send(Done{});
  ask_repaint();
  return base::ok();
}

LoadReceiver start_pdf_load(std::vector<uint8_t> bytes, RepaintFn repaint, bool send_sizes,
                            CurrentPage current_page, float scale, LoadKind kind) {
  auto [sender, receiver] = make_load_channel();
  std::thread([bytes = std::move(bytes), sender = std::move(sender), repaint = std::move(repaint),
               send_sizes, current_page = std::move(current_page), scale, kind]() mutable {
    auto r = load_pdf_streaming(std::move(bytes), sender, repaint, send_sizes, current_page, scale);
    if (!r) {
      std::string text = kind == LoadKind::MergePreview ? r.error() : kLoadErrorPrefix + r.error();
      sender.send(Error{std::move(text)});
      if (repaint) repaint();
    }
  }).detach();
  return std::move(receiver);
}

}  // namespace client::pdf
