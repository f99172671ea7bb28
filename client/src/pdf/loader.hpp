#pragma once
// The streaming page loader: on a worker thread of its own it turns PDF bytes into page sizes,
// then one RGBA image per page, nearest the page the user looks at first, sent one at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "client/src/canvas/geometry/geometry.hpp"
#include "client/src/pdf/engine.hpp"

namespace client::pdf {

struct PageSizes {
  std::vector<canvas::PageSize> sizes;  // every page, in page order, in points
  TESSALINE_RECORD(PageSizes, sizes)
};
struct PageImage {
  RgbaImage image;
  uint16_t page = 0;
};
struct ContentBounds {
  uint16_t page = 0;
  std::optional<canvas::NormRect> bounds;  // fractions of the rendered image, top-down
  TESSALINE_RECORD(ContentBounds, page, bounds)
};
struct Done {
  TESSALINE_RECORD(Done)
};
struct Error {
  std::string text;
  TESSALINE_RECORD(Error, text)
};

// Variant index is the message number: 0 PageSizes, 1 PageImage, 2 ContentBounds, 3 Done,
// 4 Error.
using PdfLoadMessage = std::variant<PageSizes, PageImage, ContentBounds, Done, Error>;

using LoadSender = base::Sender<PdfLoadMessage>;
using LoadReceiver = base::Receiver<PdfLoadMessage>;
// Unbounded: the worker never waits on the frame.
inline std::pair<LoadSender, LoadReceiver> make_load_channel() { return base::channel<PdfLoadMessage>(); }

// Asks the window for another frame; may be empty.
using RepaintFn = std::function<void()>;
// The page the view shows, shared with the worker (read only there).
using CurrentPage = std::shared_ptr<std::atomic<uint32_t>>;

// Content bounds are measured for this many leading pages.
inline constexpr uint16_t kContentBoundsPages = 30;
// The longer side of a rendered page, at most.
inline constexpr float kMaxRenderSide = 4096;

// The pixel size of a page rendered at `scale` pixels per point, or nothing when the page has no
// area. Width: scale × width, shrunk so that the longer side is at most 4096, truncated, 1..65535;
// height: page height × width / page width, rounded, 1..65535.
std::optional<std::pair<uint32_t, uint32_t>> render_size(canvas::PageSize page, float scale);

// The page to render next: the unrendered page nearest `current`, the lower index on a tie.
std::optional<std::size_t> next_page(const std::vector<uint8_t>& rendered, std::size_t current);

// One load job, blocking: binds the engine, opens the bytes, sends PageSizes (when asked), then
// ContentBounds (first 30 pages) and PageImage for each page in nearest-first order, then Done.
// Stops early when the receiver is gone. Returns the engine's error when binding or opening
// failed, having sent nothing; it never sends Error itself.
base::Result<void> load_pdf_streaming(std::vector<uint8_t> bytes, const LoadSender& sender,
                                      const RepaintFn& repaint, bool send_sizes,
                                      const CurrentPage& current_page, float scale);

// What started a load, which decides the wording of its error.
enum class LoadKind : uint8_t { Document, ZoomRerender, MergePreview };

// Starts a load on a thread of its own and returns the receiving end; dropping it stops the job
// at its next page. On a binding or opening failure the thread sends one Error ("Pdfium Error: "
// and the description for a document load or a re-render, the description alone for a preview)
// and asks for a repaint.
LoadReceiver start_pdf_load(std::vector<uint8_t> bytes, RepaintFn repaint, bool send_sizes,
                            CurrentPage current_page, float scale, LoadKind kind);

}  // namespace client::pdf
