#pragma once
// The notation palette's cells: titled sections of square cells (the recent symbols first), a
// framed band around the accidentals, and the panel placed beside the point it was opened at.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace shared::notation_palette {

using notation_stamp::NotationGroup;
using notation_stamp::NotationSymbol;

struct PaletteMetrics {
  std::uint32_t max_columns = 10;  // at least 3
  float cell = 40;
  float gap = 4;
  float panel_margin = 12;
  float header_height = 22;
  float title_height = 34;
  float section_gap = 8;
  float screen_margin = 8;
  float anchor_offset = 12;
  float max_height_share = 0.8f;
  float band_inset = 6;
};

// The recent section, or a group's tag.
inline constexpr std::uint8_t kRecentSection = 255;

using PRect = std::array<float, 4>;  // x, y, width, height
using PPoint = std::array<float, 2>;

struct PaletteHeader {
  PRect rect = {};
  std::uint8_t section = 0;
  bool operator==(const PaletteHeader&) const = default;
};
struct PaletteBand {
  PRect rect = {};
  std::uint8_t section = 0;
  bool operator==(const PaletteBand&) const = default;
};
struct PaletteCell {
  PRect rect = {};
  NotationSymbol symbol = NotationSymbol::Fermata;
  bool recent = false;
  bool operator==(const PaletteCell&) const = default;
};

// Header, band and cell rectangles are relative to `content_origin`.
struct PaletteLayout {
  std::vector<PaletteHeader> headers;
  std::vector<PaletteBand> bands;
  std::vector<PaletteCell> cells;
  PPoint origin = {};
  PPoint size = {};
  PPoint content_origin = {};
  PPoint view_size = {};
  std::uint32_t columns = 0;
  PPoint content_size = {};
};

// "Recent" or the group's title.
std::string_view section_title(std::uint8_t section);

PaletteLayout layout(PPoint screen_origin, PPoint screen_size, const PaletteMetrics& m,
                     std::span<const NotationSymbol> recent, PPoint anchor);

}  // namespace shared::notation_palette
