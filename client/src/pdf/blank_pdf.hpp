#pragma once
// Blank scores: a PDF of n pages filled with one colour, written by our own writer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "client/src/geometry/page_size.hpp"

namespace client::pdf {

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

struct BlankZeroPages {};
struct BlankTooManyPages {
  uint32_t requested = 0;
};
struct BlankBadPageSize {
  float width = 0;
  float height = 0;
};
struct BlankWriteFailed {
  std::string detail;
};
struct BlankPdfError {
  std::variant<BlankZeroPages, BlankTooManyPages, BlankBadPageSize, BlankWriteFailed> kind;
  std::string text() const;
};

// The PDF bytes, or the reason; never a partial document.
std::variant<std::vector<uint8_t>, BlankPdfError> generate_blank_pdf(const BlankPdfSpec& spec);

// ---- the pure parts of the insert-blank and new-score flows --------------------------------

// Inserted blank pages take the size of the document's first page when it is known and
// positive, otherwise US Letter (612 × 792 points).
geometry::PageSize blank_insert_page_size(std::span<const geometry::PageSize> page_sizes);
// "Added 1 page", "Added 3 pages".
std::string added_pages_toast(uint32_t pages);
// "New blank score — 1 page", "New blank score — 5 pages".
std::string new_blank_score_toast(uint32_t pages);
// The path chosen in the save dialog, with ".pdf" added when it has no extension.
std::filesystem::path new_score_path(const std::filesystem::path& chosen);

// 16 bytes: the time in nanoseconds (big-endian), then that time mixed with a process-wide call
// counter and the process id, so that two documents of one process never share an /ID.
std::array<uint8_t, 16> document_id();

}  // namespace client::pdf
