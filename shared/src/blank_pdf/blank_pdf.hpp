#pragma once
// Blank scores: a PDF of n pages filled with one colour, written by the program's own small PDF
// writer, and the colour text the blank-page dialog and the start page show and read.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::blank_pdf {

struct PageColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  TESSALINE_RECORD(PageColor, r, g, b)
  // Red in the lowest byte: r + 256 × g + 65536 × b.
  uint32_t packed() const { return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16; }
  static PageColor from_packed(uint32_t v) {
    return PageColor{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
  }
  friend bool operator==(const PageColor&, const PageColor&) = default;
};

inline constexpr PageColor kDefaultBlankColor{26, 22, 19};
inline constexpr uint32_t kMaxBlankPages = 100;

std::string to_hex(PageColor c);                            // "#1A1613"
std::optional<PageColor> parse_hex(std::string_view text);  // "#f4ecd8", "##F4ECD8", "f4ecd8"
uint32_t clamp_page_count(uint32_t count);                  // into 1..100

struct BlankPdfSpec {
  uint32_t page_count = 1;
  float page_width = 612;
  float page_height = 792;
  PageColor color = kDefaultBlankColor;
};

struct BlankPdfError {
  struct ZeroPages {};
  struct TooManyPages {
    uint32_t requested = 0;
  };
  struct BadPageSize {
    float width = 0;
    float height = 0;
  };
  struct WriteFailed {
    std::string detail;
  };
  std::variant<ZeroPages, TooManyPages, BadPageSize, WriteFailed> kind;
  std::string text() const;
};

// The PDF bytes, or the reason; never a partial document.
std::variant<std::vector<uint8_t>, BlankPdfError> generate_blank_pdf(const BlankPdfSpec& spec);

// 16 bytes: the time in nanoseconds (big-endian), then that time mixed with a process-wide call
// counter and the process id, so that two documents of one process never share an /ID.
std::array<uint8_t, 16> document_id();

}  // namespace shared::blank_pdf
