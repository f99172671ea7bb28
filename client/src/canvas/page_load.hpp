#pragma once
// The pages of the open document as the board holds them: the loader channel that streams them
// in, a texture for each page (white, of one texel, until the page's image comes), the page sizes
// and content bounds, and the zoom's re-render once the zoom has rested. The textures go through
// a store, so that the same drain runs against the GPU and against a recording fake.
//
// Only the pages in view and their neighbours keep their pixels, within a memory budget: a page
// further away is emptied to its white placeholder of one texel and is drawn again when the view
// comes back to it (a long score at full size would not fit in memory otherwise).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/src/shared_bytes.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/canvas/viewport.hpp"
#include "platform/src/shell/app.hpp"

struct ImDrawList;
struct ImDrawCmd;

// The loader's channel and messages are named here only: the files that start, drain or look into
// a load include client/src/pdf/loader.hpp, the many that only hold the board's pages do not.
namespace client::pdf {
struct RgbaImage;
class LoadReceiver;
class PageWants;
enum class LoadKind : std::uint8_t;
}  // namespace client::pdf

namespace client::canvas {

// A texture of the store; 0 names none.
using TextureHandle = std::uint64_t;

class PageTextureStore {
 public:
  virtual ~PageTextureStore() = default;
  // Makes a texture of the image (RGBA, rows top-down); linear or nearest filtering.
  virtual TextureHandle upload(const std::string& name, const pdf::RgbaImage& image, bool linear) = 0;
  // Gives a texture of the store new pixels (and size), keeping its handle; false when the store
  // cannot, and the caller makes a new texture instead.
  virtual bool refill(TextureHandle, const std::string& /*name*/, const pdf::RgbaImage&, bool /*linear*/) {
    return false;
  }
  virtual void release(TextureHandle handle) = 0;
};

struct PageTexture {
  std::string name;
  TextureHandle handle = 0;  // 0: none (the store could not make one)
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  bool placeholder = true;
  float scale = 0;  // pixels per point of the image; 0 for the placeholder
};

// The memory the page images the board keeps may take, beyond those in view.
inline constexpr std::size_t kPageTextureBudget = std::size_t{128} << 20;

// A loader that sends nothing for longer than this is taken as hung.
inline constexpr std::chrono::seconds kLoaderSilence{10};

inline constexpr std::string_view kHungCrashText =
    "PDF Load Error: Worker thread hung (Gatekeeper block or infinite loop).";
// (the sentence names no cause: a system that blocks programs it has not vetted is not this one)
inline constexpr std::string_view kHungToast = "Failed to load PDF: thread hung";
// A loader whose channel closed before its last message: its thread ended without finishing.
inline constexpr std::string_view kDeadCrashText = "PDF Load Error: Worker thread panicked and disconnected.";
inline constexpr std::string_view kDeadToast = "Failed to load PDF: thread panicked";
inline constexpr std::string_view kRerenderFailedToast = "Could not render the pages at the new zoom: ";

struct PageLoad {
  // Made and freed in page_load.cpp, where the channel's type is complete.
  PageLoad();
  PageLoad(PageLoad&&) noexcept;
  PageLoad& operator=(PageLoad&&) noexcept;
  ~PageLoad();

  // The running load's channel; none between loads.
  std::unique_ptr<pdf::LoadReceiver> channel;
  std::optional<platform::shell::Instant> started;
  // Started outside a frame: the silence counts from the first frame that looks at it.
  bool start_at_next_drain = false;
  pdf::LoadKind kind{};  // pdf::LoadKind::Document
  std::vector<geometry::PageSize> sizes;
  bool sizes_known = false;
  std::vector<std::optional<geometry::NormRect>> content_bounds;
  std::vector<PageTexture> textures;
  // The page the view shows, read by the loader's worker to render the nearest pages first.
  std::shared_ptr<std::atomic<uint32_t>> current_page = std::make_shared<std::atomic<uint32_t>>(0);  // pdf::CurrentPage
  ZoomTimers zoom_timers;
  // The render scale of the latest job, and the screen's pixels per point the board last drew at.
  float scale = 0;
  float pixels_per_point = 1;
  // The pages the board wants drawn, shared with the jobs it starts.
  std::shared_ptr<pdf::PageWants> wants;
  // One flag a page: it keeps its pixels. Empty until the board has looked at its view: every
  // page that arrives is kept.
  std::vector<std::uint8_t> held;

  std::size_t page_count() const { return textures.size(); }
};

// What a drain asks of the rest of the application.
struct LoadEffects {
  std::optional<std::string> crash_report;  // for the crash reporter
  std::optional<std::string> toast;
  bool drop_pdf_bytes = false;  // only a failed first load drops the document's bytes
  bool changed = false;         // something arrived: another frame is worth drawing
};

// Starts streaming `bytes` at `scale` pixels per point; a document load reports the page sizes,
// a re-render reports them only when the first load never did.
void start_page_load(PageLoad& load, base::SharedBytes bytes, std::function<void()> repaint, float scale,
                     pdf::LoadKind kind, std::optional<platform::shell::Instant> now);
// Takes every message waiting on the loader channel, without blocking. A re-render that fails,
// hangs or dies keeps the pages already shown and the document's bytes.
LoadEffects drain_page_load(PageLoad& load, PageTextureStore& store, platform::shell::Instant now);
// Drops every texture and the channel (a new document, or the dashboard).
void reset_page_load(PageLoad& load, PageTextureStore& store);

// Which pages keep their pixels, one flag a page: those in view (the current page when none is
// known), then the pages up to kNeighbourPages either side of them, nearest first (the lower on
// a tie), while their images fit in `budget` bytes beside those in view.
struct HoldInput {
  std::size_t page_count = 0;
  std::size_t current = 0;
  std::span<const std::size_t> in_view;
  std::span<const std::size_t> page_bytes;  // each page's image at the render scale
  std::size_t budget = kPageTextureBudget;
  std::size_t neighbours = 2;
};
std::vector<std::uint8_t> pages_to_hold(const HoldInput& in);

// After the drain, with the pages the board showed last: empties the textures of pages it no
// longer holds, and marks wanted those it holds without an image at the current scale. True when
// no job runs and some page is wanted: start_page_refill then draws them.
bool keep_pages_in_view(PageLoad& load, PageTextureStore& store, std::span<const std::size_t> in_view);
// Whether the board holds no image of `page` yet (its texture is the white placeholder).
bool page_lacks_image(const PageLoad& load, std::size_t page);

// A job drawing only the wanted pages at the latest scale, without sizes.
void start_page_refill(PageLoad& load, base::SharedBytes bytes, std::function<void()> repaint,
                       platform::shell::Instant now);

// The name of a page's texture, and of its placeholder.
std::string page_texture_name(std::size_t page, bool placeholder);

// A store that keeps nothing on a GPU: it numbers the textures and records every upload and
// release, for runs without a window and for tests.
class RecordingTextureStore : public PageTextureStore {
 public:
  struct Upload {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool linear = false;
    TextureHandle handle = 0;
    std::uint8_t channels = 0;  // of the image given
  };
  TextureHandle upload(const std::string& name, const pdf::RgbaImage& image, bool linear) override;
  // Recorded as an upload keeping the handle.
  bool refill(TextureHandle handle, const std::string& name, const pdf::RgbaImage& image, bool linear) override;
  void release(TextureHandle handle) override;
  std::vector<Upload> uploads;
  std::vector<TextureHandle> released;

 private:
  TextureHandle next_ = 1;
};

// Textures in the window's OpenGL context (which must be current on the calling thread).
std::unique_ptr<PageTextureStore> make_gl_texture_store();
// A draw callback for the toolkit's OpenGL renderer: the image drawn after it, until the render
// state is reset, is copied texel for texel (see texel_on_pixel). An image the right way up is
// copied into the framebuffer as it is, with no pixel program; any other is drawn from the
// nearest texel and not blended, unless the callback's data is kPageCopyWithoutProgram, which
// leaves it to be drawn as every image is (a software OpenGL builds a pixel program for the
// nearest texel, which the first screen has no time for).
using DrawCallback = void (*)(const ImDrawList*, const ImDrawCmd*);
DrawCallback page_copy_callback();
inline void* const kPageCopyWithoutProgram = reinterpret_cast<void*>(std::intptr_t{1});

}  // namespace client::canvas
