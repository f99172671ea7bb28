#include "client/src/canvas/page_load.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "client/src/pdf/loader.hpp"

namespace client::canvas {

namespace {

bool first_load(const PageLoad& load) { return load.kind == pdf::LoadKind::Document; }

const pdf::RgbaImage& white_pixel() {
  static const pdf::RgbaImage image{1, 1, {255, 255, 255, 255}};
  return image;
}

// A page without a texture (handle 0) gives the store nothing to release.
void release_texture(PageTextureStore& store, TextureHandle handle) {
  if (handle != 0) store.release(handle);
}

// Gives the page's texture new pixels, keeping its handle where the store can; a page without one
// gets one.
void fill_slot(PageTexture& slot, PageTextureStore& store, const std::string& name, const pdf::RgbaImage& image,
               bool placeholder, float scale) {
  if (slot.handle == 0 || !store.refill(slot.handle, name, image, true)) {
    const TextureHandle handle = store.upload(name, image, true);
    release_texture(store, slot.handle);
    slot.handle = handle;
  }
  slot.name = name;
  slot.width = image.width;
  slot.height = image.height;
  slot.placeholder = placeholder;
  slot.scale = scale;
}

// A page whose image has not come: a white texture of one texel of its own, under the
// placeholder's name; the page's first image fills that same texture.
PageTexture placeholder_page(PageTextureStore& store, std::size_t page) {
  PageTexture slot;
  fill_slot(slot, store, page_texture_name(page, true), white_pixel(), true, 0);
  return slot;
}

// A page the view left: white again, its texture given back its one texel, so that the page's
// next image fills the same texture.
void empty_slot(PageLoad& load, PageTextureStore& store, std::size_t page) {
  fill_slot(load.textures[page], store, page_texture_name(page, true), white_pixel(), true, 0);
}

// The job has ended: what it took and never sent is no longer on its way.
void job_ended(PageLoad& load) {
  if (load.wants) load.wants->forget_taken();
}

// A load that ended badly. The first load of a document takes its bytes with it; a re-render
// leaves the pages of the earlier zoom on the board, so nothing the user has is lost.
void failed(PageLoad& load, LoadEffects& fx, std::string_view crash_text, std::string_view toast_text,
            std::string_view reason) {
  load.channel.reset();
  load.started.reset();
  job_ended(load);
  fx.changed = true;
  if (first_load(load)) {
    fx.crash_report = std::string(crash_text);
    fx.toast = std::string(toast_text);
    fx.drop_pdf_bytes = true;
  } else {
    fx.toast = std::string(kRerenderFailedToast) + std::string(reason);
  }
}

}  // namespace

PageLoad::PageLoad() = default;
PageLoad::PageLoad(PageLoad&&) noexcept = default;
PageLoad& PageLoad::operator=(PageLoad&&) noexcept = default;
PageLoad::~PageLoad() = default;

std::string page_texture_name(std::size_t page, bool placeholder) {
  return placeholder ? fmt::format("pdf_page_{}_ph", page) : fmt::format("pdf_page_{}", page);
}

void start_page_load(PageLoad& load, base::SharedBytes bytes, std::function<void()> repaint, float scale,
                     pdf::LoadKind kind, std::optional<platform::shell::Instant> now) {
  const bool send_sizes = kind == pdf::LoadKind::Document || !load.sizes_known;
  load.kind = send_sizes && kind == pdf::LoadKind::ZoomRerender && !load.sizes_known ? pdf::LoadKind::Document : kind;
  load.channel.reset();  // the job before stops (and asks for nothing more) before the new one is told what to draw
  load.scale = scale;
  // A document's pages are sized by its job; a re-render keeps the pages and wants them again.
  load.wants = std::make_shared<pdf::PageWants>(send_sizes ? 0 : load.page_count());
  if (!send_sizes) {
    for (std::size_t i = 0; i < load.textures.size(); ++i)
      if (load.held.empty() || load.held[i]) load.wants->want(i, true);
  } else {
    load.held.clear();
  }
  // A document's page in view is shown before its neighbours are drawn: on one processor their
  // drawing would slow the frame that shows it. The board lets the job go on once a frame has.
  if (load.kind == pdf::LoadKind::Document)
    load.wants->hold_back(load.current_page ? load.current_page->load() : 0, pdf::kFirstScreenHeldAtMost);
  load.channel = std::make_unique<pdf::LoadReceiver>(pdf::start_pdf_load(
      std::move(bytes), std::move(repaint), send_sizes, load.current_page, scale, kind, load.wants));
  load.started = now;
  load.start_at_next_drain = !now.has_value();
}

void reset_page_load(PageLoad& load, PageTextureStore& store) {
  for (const PageTexture& t : load.textures) release_texture(store, t.handle);
  load.textures.clear();
  load.sizes.clear();
  load.content_bounds.clear();
  load.sizes_known = false;
  load.channel.reset();
  load.started.reset();
  load.start_at_next_drain = false;
  load.wants.reset();
  load.held.clear();
}

std::vector<std::uint8_t> pages_to_hold(const HoldInput& in) {
  std::vector<std::uint8_t> held(in.page_count, 0);
  if (in.page_count == 0) return held;
  std::size_t lo = SIZE_MAX, hi = 0;
  for (std::size_t p : in.in_view) {
    if (p >= in.page_count) continue;
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  if (lo == SIZE_MAX) lo = hi = std::min(in.current, in.page_count - 1);
  for (std::size_t p = lo; p <= hi; ++p) held[p] = 1;
  std::size_t used = 0;
  auto bytes = [&](std::size_t p) { return p < in.page_bytes.size() ? in.page_bytes[p] : 0; };
  for (std::size_t d = 1; d <= in.neighbours; ++d) {
    for (const bool before : {true, false}) {
      if (before ? lo < d : hi + d >= in.page_count) continue;
      const std::size_t p = before ? lo - d : hi + d;
      if (used + bytes(p) > in.budget) return held;
      used += bytes(p);
      held[p] = 1;
    }
  }
  return held;
}

bool keep_pages_in_view(PageLoad& load, PageTextureStore& store, std::span<const std::size_t> in_view) {
  const std::size_t n = load.page_count();
  if (!load.sizes_known || n == 0 || !load.wants || load.wants->size() != n) return false;
  std::vector<std::size_t> bytes(n, 0);
  for (std::size_t p = 0; p < n && p < load.sizes.size(); ++p)
    if (auto size = pdf::render_size(load.sizes[p], load.scale)) bytes[p] = std::size_t{size->first} * size->second * 4;
  HoldInput in;
  in.page_count = n;
  in.current = load.current_page ? load.current_page->load() : 0;
  in.in_view = in_view;
  in.page_bytes = bytes;
  in.neighbours = pdf::kNeighbourPages;
  load.held = pages_to_hold(in);
  bool wanted = false;
  for (std::size_t p = 0; p < n; ++p) {
    PageTexture& slot = load.textures[p];
    if (!load.held[p]) {
      if (!slot.placeholder) empty_slot(load, store, p);
      load.wants->want(p, false);
      continue;
    }
    const bool lacking = slot.placeholder || slot.scale != load.scale;
    load.wants->want(p, lacking);
    wanted = wanted || load.wants->state(p) == pdf::PageWants::State::Wanted;
  }
  return wanted && !load.channel;
}

bool page_lacks_image(const PageLoad& load, std::size_t page) {
  return page < load.textures.size() && load.textures[page].placeholder;
}

void start_page_refill(PageLoad& load, base::SharedBytes bytes, std::function<void()> repaint,
                       platform::shell::Instant now) {
  if (!load.sizes_known || !load.wants || load.channel) return;
  load.kind = pdf::LoadKind::ZoomRerender;
  load.channel = std::make_unique<pdf::LoadReceiver>(pdf::start_pdf_load(
      std::move(bytes), std::move(repaint), false, load.current_page, load.scale, load.kind, load.wants,
      pdf::JobPages::WantedOnly));
  load.started = now;
  load.start_at_next_drain = false;
}

LoadEffects drain_page_load(PageLoad& load, PageTextureStore& store, platform::shell::Instant now) {
  LoadEffects fx;
  if (!load.channel) return fx;
  if (load.start_at_next_drain) {
    load.started = now;
    load.start_at_next_drain = false;
  }
  if (load.started && now - *load.started > kLoaderSilence) {
    failed(load, fx, kHungCrashText, kHungToast, "the renderer stopped answering.");
    return fx;
  }
  for (;;) {
    auto received = load.channel->try_recv();
    if (received.is_empty()) break;
    if (received.is_disconnected()) {
      // The worker ended without its last message: it died.
      failed(load, fx, kDeadCrashText, kDeadToast, "the renderer stopped unexpectedly.");
      return fx;
    }
    fx.changed = true;
    pdf::PdfLoadMessage& message = *received;
    if (auto* sizes = std::get_if<pdf::PageSizes>(&message)) {
      load.started.reset();
      // A damaged file the engine read only in part opens with what it holds, and the user is told.
      if (sizes->repaired && load.kind == pdf::LoadKind::Document) fx.toast = pdf::kRecoveredPdf;
      load.sizes = std::move(sizes->sizes);
      load.sizes_known = true;
      load.content_bounds.assign(load.sizes.size(), std::nullopt);
      for (const PageTexture& t : load.textures) release_texture(store, t.handle);
      load.textures.clear();
      // Every page has its texture from the start, white until its image comes, in page order.
      load.textures.reserve(load.sizes.size());
      for (std::size_t i = 0; i < load.sizes.size(); ++i) load.textures.push_back(placeholder_page(store, i));
      load.held.clear();
    } else if (auto* image = std::get_if<pdf::PageImage>(&message)) {
      load.started.reset();
      const std::size_t page = image->page;
      // An image before the sizes (or past the end) has no page to go to.
      if (page >= load.textures.size()) continue;
      if (load.wants) load.wants->arrived(page);
      // The view left the page while it was drawn: its image is not kept.
      if (page < load.held.size() && !load.held[page]) continue;
      fill_slot(load.textures[page], store, page_texture_name(page, false), image->image, false, load.scale);
    } else if (auto* bounds = std::get_if<pdf::ContentBounds>(&message)) {
      if (bounds->page < load.content_bounds.size()) load.content_bounds[bounds->page] = bounds->bounds;
    } else if (std::holds_alternative<pdf::Done>(message)) {
      load.channel.reset();
      load.started.reset();
      job_ended(load);
      return fx;
    } else if (auto* error = std::get_if<pdf::Error>(&message)) {
      failed(load, fx, fmt::format("PDF Load Error: {}", error->text),
             fmt::format("Failed to load PDF: {}", error->text), error->text);
      return fx;
    }
  }
  return fx;
}

TextureHandle RecordingTextureStore::upload(const std::string& name, const pdf::RgbaImage& image, bool linear) {
  const TextureHandle h = next_++;
  uploads.push_back(Upload{name, image.width, image.height, linear, h, image.channels});
  return h;
}

bool RecordingTextureStore::refill(TextureHandle handle, const std::string& name, const pdf::RgbaImage& image,
                                   bool linear) {
  uploads.push_back(Upload{name, image.width, image.height, linear, handle, image.channels});
  return true;
}

void RecordingTextureStore::release(TextureHandle handle) { released.push_back(handle); }

}  // namespace client::canvas
