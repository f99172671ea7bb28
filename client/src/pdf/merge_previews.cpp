/*
 * Renders the leading pages of a PDF to small images on a background thread, all of one height.
 * The job's constructor starts the render, its owner polls for the outcome without blocking, and a
 * shared stop flag lets the destructor cut the work short. One failing page discards the images
 * already made and yields text instead.
 */
#include "client/src/pdf/merge_previews.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace client::pdf {

MergePreviewResult render_merge_previews(const std::vector<std::uint8_t>& pdf, std::uint32_t height,
                                         const std::atomic<bool>& stop) {
  auto engine = bind_pdfium();
  if (!engine) return std::string(kPreviewErrorPrefix) + engine.error();
  auto doc = (*engine)->open_document(pdf);
  if (!doc) return std::string(kPreviewErrorPrefix) + doc.error();
  const std::size_t pages = std::min((*doc)->page_count(), kMaxMergePreviews);
  // A height of 0 becomes 1, so the bitmap is never empty.
  const std::uint32_t h = std::max<std::uint32_t>(height, 1);
  std::vector<RgbaImage> out;
  out.reserve(pages);
  for (std::size_t i = 0; i < pages; ++i) {
    if (stop.load()) return std::string("stopped");
    auto size = (*doc)->page_size(i);
    if (!size) return std::string(kPreviewErrorPrefix) + size.error();
    const float aspect = size->height > 0 ? size->width / size->height : 1.0f;
    // Width follows the page's shape: 595 × 842 points at height 200 gives 0.7067 × 200, so 141
    // pixels.
    const auto w = static_cast<std::uint32_t>(std::clamp(std::lround(aspect * static_cast<float>(h)), 1L, 4096L));
    std::vector<std::uint8_t> buffer;
    auto image = (*doc)->render_page(i, w, h, buffer, [&stop] { return stop.load(); });
    if (!image) return std::string(kPreviewErrorPrefix) + image.error();
    out.push_back(std::move(*image));
  }
  return out;
}

MergePreviewJob::MergePreviewJob(std::vector<std::uint8_t> pdf, std::uint32_t height)
    : stop_(std::make_shared<std::atomic<bool>>(false)) {
  result_ = std::async(std::launch::async, [stop = stop_, pdf = std::move(pdf), height] {
    return render_merge_previews(pdf, height, *stop);
  });
}

MergePreviewJob::~MergePreviewJob() {
  // The worker holds its own copy of the bytes; it sees the flag between pages and while a page
  // is drawn. Waiting here is short for that reason.
  stop_->store(true);
  if (result_.valid()) result_.wait();
}

// Hands the result over once: get() leaves the future invalid, so later calls return nothing, as
// do calls made while the worker still runs.
std::optional<MergePreviewResult> MergePreviewJob::take() {
  if (!result_.valid()) return std::nullopt;
  if (result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
  return result_.get();
}

}  // namespace client::pdf
