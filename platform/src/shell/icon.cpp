#include "platform/src/shell/icon.hpp"

#include <stb_image.h>

#include <climits>

#include "embedded/app_icon_png.hpp"

namespace platform::shell {

std::optional<IconData> decode_icon(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  IconData icon;
  icon.width = static_cast<uint32_t>(w);
  icon.height = static_cast<uint32_t>(h);
  icon.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return icon;
}

std::shared_ptr<const IconData> app_icon() {
  auto icon = decode_icon(embedded::app_icon_png());
  if (!icon) return nullptr;
  return std::make_shared<const IconData>(std::move(*icon));
}

}  // namespace platform::shell
