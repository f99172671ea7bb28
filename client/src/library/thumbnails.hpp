#pragma once
// First-page pictures of the library's scores: textures handed out by score and width, missing
// ones rendered on the "library-thumbnails" thread and kept as PNG files in the user's thumbs
// folder, so later starts only decode a small file. The UI thread never waits for a render.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "base/src/channel.hpp"
#include "client/src/library/pdf_text.hpp"
#include "client/src/pdf/engine.hpp"
#include "shared/src/library/records.hpp"

namespace client::library {

using TextureId = uint64_t;

// A first page as a texture, with the picture's own size in pixels.
struct Thumbnail {
  TextureId texture = 0;
  uint32_t width = 0, height = 0;
  bool operator==(const Thumbnail&) const = default;
};

// Where pictures become GPU textures; the window's renderer, or a recording fake in tests.
class TextureSink {
 public:
  virtual ~TextureSink() = default;
  virtual TextureId upload(const std::string& name, const pdf::RgbaImage& image) = 0;
  virtual void release(TextureId id) = 0;
};

// The PDF bytes embedded in a sidecar file, or nothing (the sidecar decoder supplies it).
using EmbeddedPdf = std::function<std::optional<std::vector<uint8_t>>(std::span<const uint8_t>)>;

std::string thumbnail_key(const shared::library::ScoreRecord& record, uint16_t width);
std::optional<pdf::RgbaImage> render_first_page_at(const std::filesystem::path& path, uint16_t width,
                                                   const EmbeddedPdf& embedded);
std::optional<pdf::RgbaImage> load_or_render_at(const std::filesystem::path& pdf_path,
                                                const std::filesystem::path& png_path, uint16_t width,
                                                const EmbeddedPdf& embedded);

class ThumbnailCache {
 public:
  ThumbnailCache(std::filesystem::path dir, EmbeddedPdf embedded = sidecar_embedded_pdf,
                 std::function<void()> wake = {})
      : dir_(std::move(dir)), embedded_(std::move(embedded)), wake_(std::move(wake)) {}
  ~ThumbnailCache();
  ThumbnailCache(const ThumbnailCache&) = delete;
  ThumbnailCache& operator=(const ThumbnailCache&) = delete;

  // Called every frame for every visible card: a map lookup once the picture is there.
  std::optional<Thumbnail> thumbnail_at(const shared::library::ScoreRecord& record, uint16_t width);
  // Turns the pictures that arrived into textures; true when one was made.
  bool poll(TextureSink& sink);
  // The pictures asked of the render thread and not yet taken by `poll`, while the thread runs;
  // none once it has ended (or never started).
  size_t pending() const { return in_flight_; }

 private:
  struct Request {
    std::string key;
    std::filesystem::path pdf_path, png_path;
    uint16_t size;
  };
  struct Answer {
    std::string key;
    std::optional<pdf::RgbaImage> image;
  };
  std::filesystem::path dir_;
  EmbeddedPdf embedded_;
  std::function<void()> wake_;
  struct Worker;
  std::map<std::string, Thumbnail> textures_;
  // Every key asked for: a picture that could not be drawn is not asked again.
  std::set<std::string> asked_;
  size_t in_flight_ = 0;
  std::optional<base::Sender<Request>> requests_;
  std::optional<base::Receiver<Answer>> results_;
  std::shared_ptr<Worker> worker_;
  TextureSink* last_sink_ = nullptr;
};

}  // namespace client::library
