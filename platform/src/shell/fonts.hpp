#pragma once
// The fonts the GUI lays text out with. Font files are compiled into the program
// (cmake/Embed.cmake) or read from the system; a FontDefinitions names the faces and groups them
// into families, and build_fonts turns it into ImGui fonts (FreeType rasteriser), one ImFont per
// family, with every later face of a family merged in as a fallback for the glyphs the earlier
// ones lack.
//
// Adding a face from another module:
//   module.cmake:  tessaline_embed(${TESSALINE_LIB} font_bravura ${TESSALINE_NODE_MODULES}/...)
//   code:          #include "embedded/font_bravura.hpp"
//                  defs.font_data.push_back({"Bravura", embedded::font_bravura()});
//                  defs.families.push_back({"smufl", {"Bravura"}});
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"

struct ImFontAtlas;
struct ImFont;

namespace platform::shell {

// Unicode ranges: pairs of first and last code point, as ImGui wants them.
struct GlyphRange {
  uint32_t first = 0;
  uint32_t last = 0;
};

struct FontData {
  std::string name;
  std::span<const uint8_t> bytes;  // must outlive the atlas (embedded or mapped for good)
  uint32_t face_index = 0;         // inside a collection (.ttc)
  std::vector<GlyphRange> ranges;  // empty: Basic Latin, Latin-1 and Latin Extended-A/B
  float scale = 1.0f;              // size relative to the family's size
  float y_offset = 0.0f;           // in pixels at scale 1
  bool color = false;              // colour glyphs (emoji)
};

struct FontFamily {
  std::string name;                // "proportional", "monospace" or a name of the caller's
  std::vector<std::string> faces;  // names of FontData, first face first
};

inline constexpr const char* kProportional = "proportional";
inline constexpr const char* kMonospace = "monospace";

struct FontDefinitions {
  std::vector<FontData> font_data;
  std::vector<FontFamily> families;

  // The toolkit's own faces: Ubuntu Light for "proportional", Hack for "monospace".
  static FontDefinitions defaults();
  const FontData* find_data(const std::string& name) const;
  FontFamily* find_family(const std::string& name);
};

// Clears `atlas` and builds one font per family in order (the first becomes ImGui's default
// font) at `size_pixels`. Fails with a sentence when a face is unknown or cannot be read.
base::Result<void> build_fonts(ImFontAtlas& atlas, const FontDefinitions& defs, float size_pixels);

// The font built for a family by the last build_fonts on that atlas, or null.
ImFont* family_font(ImFontAtlas& atlas, const std::string& family);

}  // namespace platform::shell
