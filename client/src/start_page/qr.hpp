#pragma once
// QR codes of room codes and join links: the module grid with a four-module light margin, as RGBA
// pixels (4 pixels per module), and a per-text texture cache that keeps a texture alive until the
// frame that drew it is over.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace client::start_page {

inline constexpr int kQrPixelsPerModule = 4;
inline constexpr int kQrQuietModules = 4;

struct QrImage {
  int modules = 0;  // per side, without the margin
  int size = 0;     // pixels per side: 4 * (modules + 8)
  std::vector<std::uint8_t> rgba;
  bool dark_at(int px, int py) const { return rgba[(static_cast<std::size_t>(py) * size + px) * 4] < 128; }
};

// Level M, automatic segmentation and version; nothing when the text cannot be encoded.
std::optional<QrImage> qr_image(const std::string& text);

// Where the codes' textures go: one made of a code's picture under a name, and one let go.
class QrTextureStore {
 public:
  virtual ~QrTextureStore() = default;
  virtual std::uint64_t upload(const std::string& name, const QrImage& image) const = 0;
  virtual void release(std::uint64_t texture) const = 0;
};

// Textures by text. `use` gives the texture for a text (made on first use); `end_frame` releases
// every texture that was not used during the frame just finished.
class QrTextures {
 public:
  explicit QrTextures(std::shared_ptr<const QrTextureStore> store) : store_(std::move(store)) {}
  ~QrTextures();
  QrTextures(const QrTextures&) = delete;
  QrTextures& operator=(const QrTextures&) = delete;

  std::optional<std::uint64_t> use(const std::string& text);
  void end_frame();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t texture = 0;
    bool used = false;
  };
  std::shared_ptr<const QrTextureStore> store_;
  std::map<std::string, Entry> entries_;
};

}  // namespace client::start_page
