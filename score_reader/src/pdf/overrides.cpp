/*
 * Resolves the user's corrections for a page read: which symbol a glyph stands for, whether a font
 * is text or music, and which system a staff belongs to. Glyph and font lookups strip a subset tag
 * from the name asked for, then search the stored entries from the newest back. System edits
 * rewrite a list of system numbers in place, so their order matters.
 */
#include "score_reader/src/pdf/overrides.hpp"

#include <algorithm>
#include <array>
#include <variant>

namespace score_reader::pdf {

namespace {
// Must keep the order of Target: tag() indexes it by the enum's value and target_of() casts the
// index back. Leaving a name out would still compile, with an empty name at the end.
constexpr std::array<std::string_view, kTargetCount> kTags = {
    "head-black",  "head-half", "head-whole", "rest-whole", "rest-half",    "rest-quarter", "rest-eighth",
    "rest-16th",   "rest-32nd", "flag-up-1",  "flag-up-2",  "flag-up-3",    "flag-down-1",  "flag-down-2",
    "flag-down-3", "sharp",     "flat",       "natural",    "double-sharp", "double-flat",  "clef-g",
    "clef-f",      "clef-c",    "dot",        "paren",      "ignore",       "text"};
}  // namespace

std::string_view tag(Target t) { return kTags[static_cast<std::size_t>(t)]; }

std::optional<Target> target_of(std::string_view name) {
  for (std::size_t i = 0; i < kTags.size(); ++i)
    if (kTags[i] == name) return static_cast<Target>(i);
  return std::nullopt;
}

std::string_view without_leading_tag(std::string_view name) {
  // "ABCDEF+Opus" gives "Opus", while "ABCDE+Opus" comes back whole. The result is a view into the
  // caller's characters and lives no longer than they do.
  if (name.size() >= 7 && name[6] == '+') {
    for (int i = 0; i < 6; ++i)
      if (name[i] < 'A' || name[i] > 'Z') return name;
    return name.substr(7);
  }
  return name;
}

std::optional<bool> GlyphOverrides::font(std::string_view name) const {
  std::string_view n = without_leading_tag(name);
  // Stored names are compared as they stand, so an entry has to hold the font's name without its
  // subset tag.
  for (auto it = fonts.rbegin(); it != fonts.rend(); ++it)
    if (it->font == n) return it->as_text;
  return std::nullopt;
}

std::optional<Target> GlyphOverrides::glyph(std::string_view font, uint64_t print) const {
  std::string_view n = without_leading_tag(font);
  for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it)
    if (it->font == n && it->print == print) return it->target;
  return std::nullopt;
}

void apply_system_edits(std::vector<uint32_t>& systems, const std::vector<primitives::SystemEdit>& edits) {
  for (const auto& edit : edits) {
    if (const auto* split = std::get_if<primitives::SplitSystem>(&edit)) {
      const uint64_t s = split->system;
      std::vector<std::size_t> members;
      for (std::size_t k = 0; k < systems.size(); ++k)
        if (systems[k] == s) members.push_back(k);
      if (split->after + 1 >= members.size()) continue;
      // Later systems move up before the new number is given out; the other way round, the staves
      // just split off would be moved as well. Splitting system 0 after staff 0 in {0,0,0,1} gives
      // {0,0,0,2}, then {0,1,1,2}.
      for (auto& v : systems)
        if (v > s) ++v;
      for (std::size_t i = split->after + 1; i < members.size(); ++i) systems[members[i]] = uint32_t(s + 1);
    } else {
      const uint64_t s = std::get<primitives::MergeSystem>(edit).system;
      if (std::none_of(systems.begin(), systems.end(), [&](uint32_t v) { return v == s + 1; })) continue;
      for (auto& v : systems)
        if (v > s) --v;
    }
  }
}

}  // namespace score_reader::pdf
