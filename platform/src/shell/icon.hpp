#pragma once
// The window icon: RGBA rows decoded from an image file's bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform::shell {

struct IconData {
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  uint32_t width = 0;
  uint32_t height = 0;
};

// Decodes an image by its content (PNG, JPEG, BMP, GIF, ...) into 8-bit RGBA. Nothing when the
// bytes are not an image.
std::optional<IconData> decode_icon(std::span<const uint8_t> bytes);

// Tessaline's own icon, compiled into the program; nothing if it does not decode.
std::shared_ptr<const IconData> app_icon();

}  // namespace platform::shell
