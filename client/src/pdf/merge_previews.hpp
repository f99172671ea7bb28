#pragma once
// The Add Pages dialog's page pictures: every page of the chosen file drawn small on a worker of
// its own, so that the window stays responsive while a long file is drawn; the frame takes the
// pictures once they are all made and turns them into textures.
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/pdf/engine.hpp"

namespace client::pdf {

// The pages to add could not be drawn (or read): the dialog says so above its tiles.
inline constexpr const char* kPreviewErrorPrefix = "Could not read that PDF: ";

// At most this many pages get a picture; the dialog shows no more tiles than that.
inline constexpr std::size_t kMaxMergePreviews = 200;

// The pictures of the pages in order, or the sentence of why they could not be made.
using MergePreviewResult = std::variant<std::vector<RgbaImage>, std::string>;

// Draws the pages of `pdf` to `height` pixels (width from each page's shape, at least 1), at most
// kMaxMergePreviews of them; gives up early when `stop` is set.
MergePreviewResult render_merge_previews(const std::vector<std::uint8_t>& pdf, std::uint32_t height,
                                         const std::atomic<bool>& stop);

// One job of pictures: started when the dialog opens; dropping it asks the worker to stop.
class MergePreviewJob {
 public:
  MergePreviewJob(std::vector<std::uint8_t> pdf, std::uint32_t height);
  ~MergePreviewJob();
  MergePreviewJob(const MergePreviewJob&) = delete;
  MergePreviewJob& operator=(const MergePreviewJob&) = delete;

  // The result once the worker has finished, taken once; nothing before.
  std::optional<MergePreviewResult> take();

 private:
  std::shared_ptr<std::atomic<bool>> stop_;
  std::future<MergePreviewResult> result_;
};

}  // namespace client::pdf
