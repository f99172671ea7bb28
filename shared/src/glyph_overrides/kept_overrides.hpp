#pragma once
// Every score override the user has made, in the one record the settings keep and the account
// carries: what a glyph is read as (in one score, or everywhere in its font), whether a font is
// music or text, and the system edits of each score's pages. Its JSON text is compact, with the
// keys "glyphs", "fonts" and (when there are any) "systems"; reading it is lenient: an element
// that cannot be read (damaged, or written by a newer version) is kept as its JSON and written
// back after the elements that were read, and a text that is not JSON gives no overrides.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/pdf/overrides.hpp"

namespace shared::glyph_overrides {

enum class FontKind : std::uint8_t { Music, Text };

struct KeptGlyph {
  std::string font;  // without its subset tag
  std::uint64_t print = 0;
  score_reader::pdf::Target target = score_reader::pdf::Target::Ignore;
  std::optional<std::string> score;  // the score key when the naming holds in that score only
  bool operator==(const KeptGlyph&) const = default;
};

struct KeptFont {
  std::string font;  // without its subset tag
  FontKind kind = FontKind::Music;
  bool operator==(const KeptFont&) const = default;
};

struct KeptSystem {
  std::uint64_t page = 0;
  score_reader::primitives::SystemEdit edit;
  bool operator==(const KeptSystem&) const = default;
};

struct KeptOverrides {
  std::vector<KeptGlyph> glyphs;  // in order of creation; a later one wins for the same font and print
  std::vector<KeptFont> fonts;    // at most one per font
  std::map<std::string, std::vector<KeptSystem>> systems;  // score key -> its system edits in order
  // The elements that could not be read, as compact JSON, by list (and score key).
  std::vector<std::string> unread_glyphs, unread_fonts;
  std::map<std::string, std::vector<std::string>> unread_systems;

  std::string to_json() const;
  static KeptOverrides from_json(std::string_view text);

  // The repair tools' changes (defined beside the views of a page's repairs). Names a glyph
  // (replacing a naming of the same font, print and scope); without a score key the naming holds
  // everywhere in its font.
  void name_glyph(std::string_view font, std::uint64_t print, score_reader::pdf::Target target,
                  std::optional<std::string> score);
  void edit_systems(const std::string& score, std::uint64_t page, score_reader::primitives::SystemEdit edit);
  // Removes the newest system edit of that page; false when the page has none.
  bool undo_system(const std::string& score, std::uint64_t page);
  void mark_font(std::string_view font, FontKind kind);
  void unmark_font(std::string_view font);
  bool operator==(const KeptOverrides&) const = default;
};

// The key of a score: the lower-case hexadecimal SHA-256 of its PDF file's bytes.
std::string score_key(const std::vector<std::uint8_t>& pdf_bytes);

// The overrides the reader takes for one score: the glyph namings that hold everywhere or in this
// score, every font marking, and this score's system edits.
score_reader::pdf::GlyphOverrides glyph_overrides_for(const KeptOverrides& kept, std::string_view key);
std::vector<score_reader::pdf::SystemOverride> system_overrides_for(const KeptOverrides& kept, std::string_view key);

}  // namespace shared::glyph_overrides
