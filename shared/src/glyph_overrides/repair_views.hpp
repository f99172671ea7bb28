#pragma once
// The changes the repair tools make to the kept overrides (a glyph named, systems split or joined
// and the last such change undone, a font marked), and what the tools show of a page: the glyphs
// the reader could not name, the boxes drawn in each font, the fonts with their marks and what the
// reader decides alone, and the handles between staves. Positions are page fractions, y down.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/src/glyph_overrides/kept_overrides.hpp"
#include "score_reader/src/notation/page.hpp"

namespace shared::glyph_overrides {

// ---- Changes of the kept overrides: the members of KeptOverrides, defined here ----
// The namings in force in a score: those that hold everywhere, then this score's own.
std::vector<KeptGlyph> symbols_for(const KeptOverrides& kept, std::string_view score);

// ---- What the tools show ----
using Box = std::array<float, 4>;  // left, top, right, bottom

struct UnknownGlyph {
  std::string font;  // as the page gives it, subset tag included
  std::uint64_t print = 0;
  Box box{};
  bool operator==(const UnknownGlyph&) const = default;
};

enum class AutoKind : std::uint8_t { Music, Text, Neither };
struct ScoreFont {
  std::string name;
  std::optional<std::string> note;  // a font marked Text that draws the page's music
  bool music = false;               // the page's music glyphs use it, read with every override
  std::optional<FontKind> mark;     // none: Auto
  AutoKind automatic = AutoKind::Neither;
  bool operator==(const ScoreFont&) const = default;
};

struct SystemHandle {
  bool join = false;  // the two staves are in different systems
  std::uint64_t system = 0;
  std::uint64_t after = 0;  // a split's staff within its system
  float y = 0, left = 0, right = 0;
  bool operator==(const SystemHandle&) const = default;
  score_reader::primitives::SystemEdit edit() const;
};

std::vector<UnknownGlyph> unknown_glyphs(const std::vector<std::uint8_t>& pdf, std::size_t page,
                                         const KeptOverrides& kept);
std::map<std::string, std::vector<Box>> font_boxes(const std::vector<std::uint8_t>& pdf, std::size_t page,
                                                   const KeptOverrides& kept);
std::vector<ScoreFont> score_fonts(const std::vector<std::uint8_t>& pdf, std::size_t page, const KeptOverrides& kept);
std::vector<SystemHandle> system_handles(const std::vector<score_reader::notation::PageNotation>& pages,
                                         std::size_t page);
// "Auto: Music", "Auto: Text" or "Auto".
std::string auto_label(AutoKind kind);

// ---- Under the pointer ----
std::optional<UnknownGlyph> glyph_at(const std::vector<UnknownGlyph>& glyphs, float x, float y);
std::optional<std::string> font_in(const std::map<std::string, std::vector<Box>>& boxes, float x, float y);
std::optional<SystemHandle> handle_at(const std::vector<SystemHandle>& handles, float x, float y);

}  // namespace shared::glyph_overrides

namespace shared::glyph_overrides {
// What the repair tools call a glyph's target ("Black note head", "Sharp", "Not music: ignore it").
std::string_view target_label(score_reader::pdf::Target target);
}  // namespace shared::glyph_overrides
