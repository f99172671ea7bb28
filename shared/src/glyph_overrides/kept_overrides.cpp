#include "shared/src/glyph_overrides/kept_overrides.hpp"

#include "shared/src/glyph_overrides/repair_views.hpp"

#include <span>

#include "shared/src/library/identity.hpp"

namespace shared::glyph_overrides {

namespace pdf = score_reader::pdf;

std::string score_key(const std::vector<std::uint8_t>& pdf_bytes) {
  return shared::library::sha256_hex(std::span<const std::uint8_t>(pdf_bytes));
}

pdf::GlyphOverrides glyph_overrides_for(const KeptOverrides& kept, std::string_view key) {
  pdf::GlyphOverrides out;
  // The namings that hold everywhere come first, then this score's own: the reader takes the last
  // match, so a naming for this score wins whatever the order they were made in.
  for (const auto& g : symbols_for(kept, key))
    out.glyphs.push_back(pdf::GlyphOverride{std::string(pdf::without_leading_tag(g.font)), g.print, g.target});
  for (const auto& f : kept.fonts)
    out.fonts.push_back(pdf::FontOverride{std::string(pdf::without_leading_tag(f.font)), f.kind == FontKind::Text});
  return out;
}

std::vector<pdf::SystemOverride> system_overrides_for(const KeptOverrides& kept, std::string_view key) {
  std::vector<pdf::SystemOverride> out;
  auto it = kept.systems.find(std::string(key));
  if (it == kept.systems.end()) return out;
  for (const auto& s : it->second) out.push_back(pdf::SystemOverride{s.edit, s.page});
  return out;
}

}  // namespace shared::glyph_overrides
