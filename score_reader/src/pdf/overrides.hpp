#pragma once
// The user's corrections that every page read of a score carries: glyph and font overrides, and
// system split and merge edits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf {

enum class Target : uint8_t {
  HeadBlack,
  HeadHalf,
  HeadWhole,
  RestWhole,
  RestHalf,
  RestQuarter,
  RestEighth,
  Rest16th,
  Rest32nd,
  FlagUp1,
  FlagUp2,
  FlagUp3,
  FlagDown1,
  FlagDown2,
  FlagDown3,
  Sharp,
  Flat,
  Natural,
  DoubleSharp,
  DoubleFlat,
  ClefG,
  ClefF,
  ClefC,
  Dot,
  Paren,
  Ignore,
  Text,
};
inline constexpr std::size_t kTargetCount = 27;

// The target's name ("head-black", ...), used after "tessaline-override:" in glyph names.
std::string_view tag(Target t);
// The target of a name, or nothing.
std::optional<Target> target_of(std::string_view name);

// A leading subset tag (six capital ASCII letters and "+") removed.
std::string_view without_leading_tag(std::string_view name);

struct FontOverride {
  std::string font;
  bool as_text = false;  // true: marked as text; false: marked as music
};
struct GlyphOverride {
  std::string font;
  uint64_t print = 0;
  Target target = Target::Ignore;
};

struct GlyphOverrides {
  std::vector<FontOverride> fonts;
  std::vector<GlyphOverride> glyphs;
  // The user's mark of a font: true text, false music, nothing unmarked. The last entry wins.
  std::optional<bool> font(std::string_view name) const;
  std::optional<Target> glyph(std::string_view font, uint64_t print) const;
};

// Rewrites the system of each staff (in the page's staff order, top down) by the page's edits in
// stored order, each on the outcome of those before it: a split of system s after its staff a
// gives the later staves of s to a new system s+1 and moves every later system one down; a merge
// of s joins s+1 to it and moves every later system one up. An edit that finds no such staves
// changes nothing.
void apply_system_edits(std::vector<uint32_t>& systems, const std::vector<primitives::SystemEdit>& edits);

struct SystemOverride {
  primitives::SystemEdit edit;
  uint64_t page = 0;
};

}  // namespace score_reader::pdf
