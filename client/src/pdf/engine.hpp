#pragma once
// The one door to the PDF engine. Every job (a load, a re-render, a preview, a search) binds its
// own engine instance, uses it and drops it; while an instance or any document opened through it
// is alive it holds one process-wide lock, so PDF jobs never overlap, whichever thread runs them.
// MuPDF is linked into the program; nothing is loaded at run time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/geometry/page_size.hpp"

namespace client::pdf {

// A page's size in PDF points as it is shown: its crop box, with its /Rotate applied.
using PageSize = geometry::PageSize;

// Unmultiplied 8-bit RGBA, rows top to bottom, exactly width × height × 4 bytes; or, with three
// channels, opaque RGB, width × height × 3 bytes (a page drawn over paper has no use for alpha).
struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
  uint8_t channels = 4;  // 4 RGBA, 3 RGB
};

// A rectangle in page points, measured from the page's top-left corner, y growing downwards.
struct PointRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

class PdfDocument {
 public:
  virtual ~PdfDocument() = default;
  virtual std::size_t page_count() const = 0;
  virtual base::Result<PageSize> page_size(std::size_t page) = 0;
  // Every page's size in page order, as page_size gives it; empty for a page whose size cannot be
  // read. Quicker than asking page by page for a document of many pages.
  virtual std::vector<std::optional<PageSize>> page_sizes() = 0;
  // One page's size found on its own, without listing the pages: for the page a document opens
  // at, before the other pages are read. The same size page_size gives, in a well-formed tree.
  virtual base::Result<PageSize> lone_page_size(std::size_t page) = 0;
  // Renders the whole page into exactly width × height pixels over opaque white, annotations and
  // form fields included. The pixels are painted into `buffer`'s memory, which the image takes,
  // when it has room enough (a page image given back for reuse), else into fresh memory; a
  // render that fails leaves the memory in `buffer`, for the caller to keep. A render gives up
  // with an error past kRenderSeconds or kRenderWork, or soon after `stop` (asked now and then,
  // from another thread) says that nobody wants the page any more.
  virtual base::Result<RgbaImage> render_page(std::size_t page, uint32_t width, uint32_t height,
                                              std::vector<uint8_t>& buffer, std::function<bool()> stop) = 0;
  // The same, as opaque RGB (three channels) where the engine can draw it so, for pages that go
  // to the screen; an engine that cannot gives RGBA.
  virtual base::Result<RgbaImage> render_page_rgb(std::size_t page, uint32_t width, uint32_t height,
                                                  std::vector<uint8_t>& buffer, std::function<bool()> stop) {
    return render_page(page, width, height, buffer, std::move(stop));
  }
  // The plain text of the page in reading order, lines separated by line breaks.
  virtual base::Result<std::string> text(std::size_t page) = 0;
  base::Result<RgbaImage> render_page(std::size_t page, uint32_t width, uint32_t height) {
    std::vector<uint8_t> buffer;
    return render_page(page, width, height, buffer, {});
  }
  // Every case-insensitive hit of the needle on the page, in reading order; each hit lists its
  // rectangles (one per line it covers).
  virtual base::Result<std::vector<std::vector<PointRect>>> find_text(std::size_t page, std::string_view needle) = 0;
};

class PdfEngine {
 public:
  virtual ~PdfEngine() = default;
  // Opens a document from bytes with no password (an empty user password is tried, as readers
  // do). The document may outlive the engine object; the lock is held until both are gone.
  virtual base::Result<std::unique_ptr<PdfDocument>> open_document(std::span<const uint8_t> bytes) = 0;
};

// Bounds of one page render: its wall time, and the engine's own count of the work it has done
// (content operators and the like). Pages that are engraved music take milliseconds. The fuzzing
// tree builds the engine with a small cap of its own (tests/pdf_fuzz), so that an input that
// would use the whole budget is given up in milliseconds and the fuzzer goes on exploring.
#if defined(TESSALINE_PDF_FUZZ_CAP)
inline constexpr double kRenderSeconds = 0.05;
inline constexpr int kRenderWork = 200000;
#else
inline constexpr double kRenderSeconds = 1.5;
inline constexpr int kRenderWork = 20000000;
#endif
// The errors of a render that gave up.
inline constexpr const char* kRenderTooLong = "The page is too complex to draw: drawing it was stopped after too long.";
inline constexpr const char* kRenderStopped = "Drawing the page was stopped: it is no longer shown.";
// The error of a page's text (a search, a copy) given up on the same bounds as a render.
inline constexpr const char* kTextTooLong = "The page is too complex to read: reading its text was stopped after too long.";

// The fixed prefixes the callers put in front of the engine's description: a document load or a
// zoom re-render, the page search's bind failure and open failure, and page merging.
inline constexpr const char* kLoadErrorPrefix = "Pdfium Error: ";
inline constexpr const char* kBindErrorPrefix = "Failed to bind to pdfium: ";
inline constexpr const char* kSearchLoadErrorPrefix = "PDF Load Error: ";
inline constexpr const char* kMergeErrorPrefix = "PDF error: ";

// Binds and initialises an engine instance for one job. Blocks while another instance holds the
// process-wide lock. Fails (never deadlocks) when the calling thread already holds an instance.
// The error is the engine's description; callers put their own prefix in front of it.
base::Result<std::unique_ptr<PdfEngine>> bind_pdfium();

// Whether the file was damaged (cut off, or its index of objects broken) and the engine rebuilt
// what it could of it to open it: the pages shown may lack part of what they held. The user is
// told so in these words when such a document opens.
bool repaired(const PdfDocument& doc);
inline constexpr const char* kRecoveredPdf =
    "This file is damaged, and only part of it could be recovered: some pages or parts of pages may be missing.";

// Whether the bytes open as a document with at least one page, before anything is done with
// them: a damaged or cut-off file fails with a sentence for the user (the engine's own words go to
// the log).
inline constexpr const char* kDamagedPdf = "The file is damaged or incomplete: none of its pages can be shown.";
// A file not yet read is opened from the file, not read. The document opened is handed back.
base::Result<std::unique_ptr<PdfDocument>> check_opens_document(const base::SharedBytes& bytes);

// Whether SKIP_PDFIUM asks the search and thumbnail-like callers to skip the engine: set to any
// valid UTF-8 text, the empty string included.
bool skip_pdfium();
bool skip_pdfium_value(const char* value);  // the same rule for a given value (nullptr = unset)

// Makes the engine's own helper (the thread that watches renders) now. The process's end stops
// and joins it after the owners made after this call have gone, so an owner whose threads render
// until the process ends calls this first.
void prepare_engine_helpers();

// How many page sizes the documents of this process have read from the file's text without the
// engine's page objects (for tests and diagnostics).
std::uint64_t page_sizes_read_lightly();
// How many of the document's objects the engine holds parsed; none for a document of another kind
// (for tests and diagnostics).
std::optional<std::size_t> parsed_objects_held(const PdfDocument& doc);
// How many documents were opened over shared bytes, each reading its file's cross-reference
// table (for tests).
std::uint64_t shared_documents_opened();
// How many documents of the engine are open now, in every job of the process (for tests).
std::size_t documents_open();

// True while some engine instance holds the lock (for tests and diagnostics).
bool engine_lock_held();

// True while some thread waits in bind_pdfium for the instance another holds. A job that would
// wait for its own consumer (a loader held back by a slow drain) goes on instead, so that the
// waiter, which may be that very consumer, is not blocked for good.
bool engine_lock_wanted();
// How many jobs are waiting for the lock right now (for tests and diagnostics).
std::size_t engine_lock_waiters();

}  // namespace client::pdf
