#include "client/src/canvas/page_load.hpp"

#include <fmt/format.h>

#include "client/src/pdf/loader.hpp"

namespace client::canvas {

namespace {

const pdf::RgbaImage& white_pixel() {
  static const pdf::RgbaImage image{1, 1, {255, 255, 255, 255}};
  return image;
}

bool first_load(const PageLoad& load) { return load.kind == pdf::LoadKind::Document; }

// A load that ended badly. The first load of a document takes its bytes with it; a re-render
// leaves the pages of the earlier zoom on the board, so nothing the user has is lost.
void failed(PageLoad& load, LoadEffects& fx, std::string_view crash_text, std::string_view toast_text,
            std::string_view reason) {
  load.channel.reset();
  load.started.reset();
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

void start_page_load(PageLoad& load, std::vector<std::uint8_t> bytes, std::function<void()> repaint, float scale,
                     pdf::LoadKind kind, std::optional<platform::shell::Instant> now) {
  const bool send_sizes = kind == pdf::LoadKind::Document || !load.sizes_known;
  load.kind = send_sizes && kind == pdf::LoadKind::ZoomRerender && !load.sizes_known ? pdf::LoadKind::Document : kind;
  load.channel = std::make_unique<pdf::LoadReceiver>(
      pdf::start_pdf_load(std::move(bytes), std::move(repaint), send_sizes, load.current_page, scale, kind));
  load.started = now;
  load.start_at_next_drain = !now.has_value();
}

void reset_page_load(PageLoad& load, PageTextureStore& store) {
  for (const PageTexture& t : load.textures) store.release(t.handle);
  load.textures.clear();
  load.sizes.clear();
  load.content_bounds.clear();
  load.sizes_known = false;
  load.channel.reset();
  load.started.reset();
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
      failed(load, fx, "PDF Load Error: the loader stopped unexpectedly.",
             "Failed to load PDF: the loader stopped unexpectedly.", "the renderer stopped unexpectedly.");
      return fx;
    }
    fx.changed = true;
    pdf::PdfLoadMessage& message = *received;
    if (auto* sizes = std::get_if<pdf::PageSizes>(&message)) {
      load.started.reset();
      load.sizes = std::move(sizes->sizes);
      load.sizes_known = true;
      load.content_bounds.assign(load.sizes.size(), std::nullopt);
      for (const PageTexture& t : load.textures) store.release(t.handle);
      load.textures.clear();
      for (std::size_t i = 0; i < load.sizes.size(); ++i) {
        const std::string name = page_texture_name(i, true);
        load.textures.push_back(PageTexture{name, store.upload(name, white_pixel(), true), 1, 1, true});
      }
    } else if (auto* image = std::get_if<pdf::PageImage>(&message)) {
      load.started.reset();
      const std::size_t page = image->page;
      // An image before the sizes (or past the end) has no page to go to.
      if (page >= load.textures.size()) continue;
      PageTexture& slot = load.textures[page];
      const std::string name = page_texture_name(page, false);
      const TextureHandle handle = store.upload(name, image->image, true);
      store.release(slot.handle);
      slot = PageTexture{name, handle, image->image.width, image->image.height, false};
    } else if (auto* bounds = std::get_if<pdf::ContentBounds>(&message)) {
      if (bounds->page < load.content_bounds.size()) load.content_bounds[bounds->page] = bounds->bounds;
    } else if (std::holds_alternative<pdf::Done>(message)) {
      load.channel.reset();
      load.started.reset();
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
  uploads.push_back(Upload{name, image.width, image.height, linear, h});
  return h;
}

void RecordingTextureStore::release(TextureHandle handle) {
  if (handle != 0) released.push_back(handle);
}

}  // namespace client::canvas
