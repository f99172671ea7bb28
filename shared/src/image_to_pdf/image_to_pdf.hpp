#pragma once
// Pictures to PDF: a picture becomes a one-page PDF whose page shows it edge to edge.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/result.hpp"

namespace shared::image_to_pdf {

inline constexpr uint64_t kMaxPicturePixels = 178'956'970;
inline constexpr float kMaxPicturePageSide = 1224;

struct ImageToPdfError {
  struct Empty {};
  struct Unreadable {
    std::string detail;
  };
  struct TooLarge {
    uint32_t width = 0;
    uint32_t height = 0;
  };
  struct PdfFailed {
    std::string detail;
  };
  std::variant<Empty, Unreadable, TooLarge, PdfFailed> kind;
  std::string text() const;
};

// "png", "jpg", "jpeg", "webp", "gif", "bmp", "tiff", after trimming, dropping leading dots and
// lower-casing.
bool is_supported_image(std::string_view extension);
// The text after the last "." of a file name names a picture format.
bool is_image_file(std::string_view file_name);

// The one-page PDF of a picture; the format is recognised from the bytes.
std::variant<std::vector<uint8_t>, ImageToPdfError> image_to_pdf(std::span<const uint8_t> bytes);

}  // namespace shared::image_to_pdf
