/*
 * Turns the symbol groups, the recent symbols and a screen size into rectangles, keeping no state
 * between calls. `layout` settles the column count, then walks the sections down one running y to
 * place headers, cells and the accidentals band. The panel's size, position and visible area come
 * last, because they depend on the content height.
 */
#include "shared/src/notation_palette/palette_layout.hpp"

#include "base/src/utf8.hpp"

#include <algorithm>
#include <cmath>

namespace shared::notation_palette {

namespace {

// Only italic words widen with their text: "rit." (4 characters) takes one column, "a tempo" (7)
// two and "poco a poco" (11) three.
std::uint32_t span_of(NotationSymbol s, std::uint32_t columns) {
  std::uint32_t span = 1;
  if (notation_stamp::font(s) == notation_stamp::SymbolFont::Italic) {
    const std::size_t n = base::utf8_scalar_count(notation_stamp::glyph(s));
    span = n < 5 ? 1 : n < 10 ? 2 : 3;
  }
  return std::min(span, columns);
}

// Handles one axis. With origin 0, screen 1000, size 400, margin 8 and offset 12, `largest` is
// 592: anchor 100 gives 112, but anchor 700 would give 712 and so flips to 288. The final max
// wins, so a panel too big for the screen starts at the leading margin.
float place(float anchor, float origin, float screen, float size, const PaletteMetrics& m) {
  const float largest = origin + screen - m.screen_margin - size;
  float at = anchor + m.anchor_offset;
  if (at > largest) at = anchor - m.anchor_offset - size;
  at = std::min(at, largest);
  return std::max(at, origin + m.screen_margin);
}

}  // namespace

std::string_view section_title(std::uint8_t section) {
  if (section == kRecentSection || section >= notation_stamp::kGroupCount) return "Recent";
  return notation_stamp::title(static_cast<NotationGroup>(section));
}

PaletteLayout layout(PPoint screen_origin, PPoint screen_size, const PaletteMetrics& m,
                     std::span<const NotationSymbol> recent, PPoint anchor) {
  PaletteLayout out;
  // n cells need only n - 1 gaps, hence the added gap: a width of 400 with the default metrics
  // gives 364 / 44, so 8 columns.
  const float fit_f =
      std::floor((screen_size[0] - 2 * m.screen_margin - 2 * m.panel_margin + m.gap) / (m.cell + m.gap));
  // Converting a non-finite or out-of-range float to an integer is undefined, so such values are
  // screened out or capped first.
  const std::uint32_t fit = std::isfinite(fit_f) && fit_f > 0 ? static_cast<std::uint32_t>(std::min(fit_f, 1e6f)) : 0;
  const std::uint32_t columns = std::clamp<std::uint32_t>(fit, 3, std::max<std::uint32_t>(m.max_columns, 3));
  out.columns = columns;
  const float grid = static_cast<float>(columns) * m.cell + static_cast<float>(columns - 1) * m.gap;

  struct Section {
    std::uint8_t id;
    std::vector<NotationSymbol> symbols;
  };
  std::vector<Section> sections;
  if (!recent.empty())
    sections.push_back({kRecentSection, {recent.begin(), recent.begin() + std::min<std::size_t>(recent.size(), 8)}});
  for (std::size_t g = 0; g < notation_stamp::kGroupCount; ++g) {
    const auto members = notation_stamp::members(static_cast<NotationGroup>(g));
    sections.push_back({static_cast<std::uint8_t>(g), {members.begin(), members.end()}});
  }

  float y = 0;
  for (std::size_t si = 0; si < sections.size(); ++si) {
    const Section& sec = sections[si];
    const bool accidentals = sec.id == static_cast<std::uint8_t>(NotationGroup::Accidentals);
    if (si > 0) y += m.section_gap;
    const float top = y;
    const float header_y = accidentals ? y + m.band_inset : y;
    out.headers.push_back({{0, header_y, grid, m.header_height}, sec.id});
    y = header_y + m.header_height;
    float x = 0;
    for (NotationSymbol s : sec.symbols) {
      const auto span = static_cast<float>(span_of(s, columns));
      const float w = span * m.cell + (span - 1) * m.gap;
      // The 0.01 absorbs float rounding, so a cell that exactly fills the row stays on it.
      if (x > 0 && x + w > grid + 0.01f) {
        x = 0;
        y += m.cell + m.gap;
      }
      out.cells.push_back({{x, y, w, m.cell}, s, sec.id == kRecentSection});
      x += w + m.gap;
    }
    // Wrapping adds only the finished rows; this adds the last one.
    y += m.cell;
    if (accidentals) {
      y += m.band_inset;
      out.bands.push_back({{-m.band_inset, top, grid + 2 * m.band_inset, y - top}, sec.id});
    }
  }
  out.content_size = {grid, y};
  out.size = {grid + 2 * m.panel_margin,
              std::min(y + m.title_height + m.panel_margin, m.max_height_share * screen_size[1])};
  out.origin = {place(anchor[0], screen_origin[0], screen_size[0], out.size[0], m),
                place(anchor[1], screen_origin[1], screen_size[1], out.size[1], m)};
  out.content_origin = {out.origin[0] + m.panel_margin, out.origin[1] + m.title_height};
  out.view_size = {grid, out.size[1] - m.title_height - m.panel_margin};
  return out;
}

}  // namespace shared::notation_palette
