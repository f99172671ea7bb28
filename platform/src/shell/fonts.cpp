/*
 * Describes the built-in faces and turns a set of font definitions into fonts in an ImGui atlas.
 * build_fonts checks the definitions first, then clears the atlas, adds the faces family by
 * family, and builds. Each font carries its family's name, which is how family_font finds it
 * afterwards. The glyph ranges handed to ImGui are kept in a map shared by all atlases and guarded
 * by a mutex.
 */
#include "platform/src/shell/fonts.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <cstring>
#include <map>
#include <mutex>

#include "embedded/font_hack_regular.hpp"
#include "embedded/font_ubuntu_light_latin.hpp"
#include "embedded/font_ubuntu_light_latin_ext.hpp"

namespace platform::shell {

FontDefinitions FontDefinitions::defaults() {
  FontDefinitions defs;
  // Ubuntu ships as two subsets (Latin, and the Latin Extended blocks); together they are one
  // face. General punctuation, arrows and a few symbols live in the Latin subset.
  defs.font_data.push_back({"Ubuntu-Light",
                            embedded::font_ubuntu_light_latin(),
                            0,
                            {{0x0020, 0x00FF},
                             {0x0131, 0x0131},
                             {0x0152, 0x0153},
                             {0x02BB, 0x02DC},
                             {0x2000, 0x206F},
                             {0x20AC, 0x20AC},
                             {0x2122, 0x2122},
                             {0x2190, 0x2193},
                             {0x2212, 0x2215},
                             {0xFFFD, 0xFFFD}}});
  // These ranges fill gaps left by the first subset: U+0100 is outside its ranges, so that glyph
  // comes from this face once the two are merged.
  defs.font_data.push_back(
      {"Ubuntu-Light-Ext",
       embedded::font_ubuntu_light_latin_ext(),
       0,
       {{0x0100, 0x02FF}, {0x1E00, 0x1EFF}, {0x20A0, 0x20C0}, {0x2C60, 0x2C7F}, {0xA720, 0xA7FF}}});
  defs.font_data.push_back({"Hack",
                            embedded::font_hack_regular(),
                            0,
                            {{0x0020, 0x02FF},
                             {0x0370, 0x03FF},
                             {0x0400, 0x04FF},
                             {0x2000, 0x206F},
                             {0x20A0, 0x20CF},
                             {0x2100, 0x21FF},
                             {0x2200, 0x22FF},
                             {0x2500, 0x25FF},
                             {0xFFFD, 0xFFFD}}});
  // The order matters twice: this family comes first and so supplies the default font, and within
  // it the Latin subset comes first and so takes precedence where both faces have a glyph.
  defs.families.push_back({kProportional, {"Ubuntu-Light", "Ubuntu-Light-Ext"}});
  defs.families.push_back({kMonospace, {"Hack"}});
  return defs;
}

// With duplicate names the first entry wins. The pointer refers into font_data, so adding entries
// to that vector may invalidate it.
const FontData* FontDefinitions::find_data(const std::string& name) const {
  for (const auto& d : font_data) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// Returns a mutable entry, so a caller can add fallback faces to an existing family in place.
// Growing families may invalidate the pointer.
FontFamily* FontDefinitions::find_family(const std::string& name) {
  for (auto& f : families) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

namespace {

// ImGui keeps pointers to glyph ranges for as long as the atlas may be rebuilt, so the ranges of
// each atlas live here until that atlas is built again.
std::mutex g_ranges_mutex;
// Keyed by the atlas's address; a later build of the same atlas replaces its entry.
std::map<const ImFontAtlas*, std::vector<std::vector<ImWchar>>> g_ranges;

const std::vector<GlyphRange>& default_ranges() {
  static const std::vector<GlyphRange> ranges = {{0x0020, 0x024F}};
  return ranges;
}

}  // namespace

base::Result<void> build_fonts(ImFontAtlas& atlas, const FontDefinitions& defs, float size_pixels) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(size_pixels > 0.0f)) return base::err("The font size must be greater than zero.");
  // Every face is checked before the atlas is touched, so an error found here leaves the existing
  // fonts in place. It also lets the second pass dereference find_data without a test.
  for (const auto& family : defs.families) {
    if (family.faces.empty()) {
      return base::err(fmt::format("The font family \"{}\" has no faces.", family.name));
    }
    for (const auto& face : family.faces) {
      const FontData* data = defs.find_data(face);
      if (!data) {
        return base::err(fmt::format("The font family \"{}\" names an unknown face \"{}\".", family.name, face));
      }
      if (data->bytes.empty()) {
        return base::err(fmt::format("The font \"{}\" has no data.", face));
      }
    }
  }

  // One inner vector per face. When the outer vector grows, the inner ones are moved and keep
  // their heap buffers, so the pointers already given to ImGui stay valid.
  std::vector<std::vector<ImWchar>> ranges;
  atlas.Clear();
  for (const auto& family : defs.families) {
    bool first = true;
    for (const auto& face : family.faces) {
      const FontData& data = *defs.find_data(face);
      std::vector<ImWchar> r;
      for (const auto& g : data.ranges.empty() ? default_ranges() : data.ranges) {
        r.push_back(static_cast<ImWchar>(g.first));
        r.push_back(static_cast<ImWchar>(g.last));
      }
      // ImGui reads the pairs up to a zero, so the default range becomes 0x0020, 0x024F, 0.
      // Without the terminator it would read past the end.
      r.push_back(0);
      ranges.push_back(std::move(r));

      ImFontConfig cfg;
      // The bytes belong to the caller, so the atlas must not free them; this also goes with the
      // const_cast below, needed only because ImGui takes a non-const pointer.
      cfg.FontDataOwnedByAtlas = false;
      cfg.FontNo = static_cast<int>(data.face_index);
      // The first face creates the font and later ones merge into the font added last, so the
      // faces of a family have to be added one after another.
      cfg.MergeMode = !first;
      cfg.GlyphOffset = ImVec2(0.0f, data.y_offset);
      cfg.GlyphRanges = ranges.back().data();
      cfg.OversampleH = 1;
      cfg.OversampleV = 1;
      if (data.color) cfg.FontBuilderFlags |= (1u << 8);  // ImGuiFreeTypeBuilderFlags_LoadColor
      // The family name travels with the font (ImFontConfig::Name) so family_font can find it.
      std::snprintf(cfg.Name, sizeof(cfg.Name), "%s", family.name.c_str());
      // The scale applies to each face separately: at 20 pixels, a face with scale 0.9 is added at
      // 18.
      ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<uint8_t*>(data.bytes.data()),
                                                static_cast<int>(data.bytes.size()), size_pixels * data.scale, &cfg);
      if (!font) return base::err(fmt::format("The font \"{}\" could not be added.", face));
      first = false;
    }
  }
  {
    std::lock_guard lock(g_ranges_mutex);
    // Moving the vectors keeps their buffers, so the configured pointers still hold after this
    // function returns. Storing them before Build keeps them alive even if it fails.
    g_ranges[&atlas] = std::move(ranges);
  }
  if (!atlas.Build()) {
    return base::err("The fonts could not be built (a font file may be damaged).");
  }
  return base::ok();
}

ImFont* family_font(ImFontAtlas& atlas, const std::string& family) {
  for (ImFont* font : atlas.Fonts) {
    // The first configuration is enough, since every face merged into a font is given the same
    // family name. If two families share a name, the one built first is returned.
    if (font->ConfigDataCount > 0 && family == font->ConfigData[0].Name) return font;
  }
  return nullptr;
}

}  // namespace platform::shell
