#pragma once
// Which faces text is laid out with: the compiled-in script, music and serif faces, and the
// system's Chinese, Japanese and Korean faces found by fixed candidate paths and ordered by the
// user's locale.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/fallback_fonts.hpp"

struct ImFont;
struct ImFontAtlas;

struct ImGuiContext;

namespace client::theme {

// A compiled-in face by its font data name ("Vazirmatn", "NotoSansArabic", "NotoSansHebrew",
// "NotoMusic", "Bravura", "EBGaramond", "Ubuntu-Light", "Hack", "NotoColorEmoji"); empty when the
// build lacks it.
std::span<const uint8_t> compiled_font(std::string_view name);

// Families produced for the toolkit. Each family is one merged toolkit font per raster size.
// The raster size of small proportional text (its line height, as the toolkit counts a font's
// size).
inline constexpr float kSmallTextPx = 13.0f;
// The empty texels every glyph's quad takes beyond its ink on each side (colour glyphs take none).
// Text drawn smaller than its glyphs were rasterised, at fractional positions, would otherwise give
// a stem one texel wide a quad narrower than a pixel; a quad that covers no pixel's centre draws
// nothing at all, and the letter vanishes. With the margin the quad always reaches a pixel
// centre, and the filtering spreads the stem over the pixels beside it.
inline constexpr float kGlyphMargin = 1.0f;

struct FontSet {
  ImFont* proportional = nullptr;        // body sizes
  ImFont* proportional_small = nullptr;  // text below 15.5 pixels (menus, labels)
  ImFont* proportional_large = nullptr;  // headings
  ImFont* monospace = nullptr;
  ImFont* serif = nullptr;  // "Serif"
  ImFont* smufl = nullptr;  // "smufl"
  ImFont* italic = nullptr;  // the proportional face's italic
  std::vector<std::string> proportional_faces, monospace_faces, serif_faces, smufl_faces;
};

// The family lists of the font definitions (font data names in fallback order).
struct FamilyLists {
  std::vector<std::string> proportional, monospace, serif, smufl;
};
FamilyLists font_families(const std::vector<FontData>& system_faces);

// The complete font definitions: the data of every face under its font data name, in the order
// the faces are added, and the families above.
struct FontDefinitions {
  std::vector<FontData> fonts;
  FamilyLists families;
  // A face's data by its name; empty when the definitions hold no such face.
  std::span<const uint8_t> data(std::string_view name) const;
  // The system's faces among the fonts, in their order.
  std::vector<FontData> system_faces() const;
  bool operator==(const FontDefinitions&) const;
};
// Built afresh on every call; the system's faces are looked for on the first call of the process
// only, and every face's data is referenced, not copied.
FontDefinitions font_definitions();

// Test harnesses that need neither the system's CJK faces nor emoji build a smaller atlas
// (building those glyphs takes a second or two). Takes effect for atlases built afterwards.
void use_lean_fonts(bool lean);

// Built atlases are kept in files in `folder`, and a later build of the same atlas (same
// program, same faces) reads the file instead of rasterising again. An empty path keeps no
// files. Until this is called the folder is the user's cache folder ("tessaline/fonts" under
// $XDG_CACHE_HOME, or under ~/.cache).
void use_atlas_cache(const std::string& folder);
// The folder atlases are kept in now, or empty when none is.
std::string atlas_cache_folder();

// Installs font definitions into an atlas and returns its fonts: the atlas is built from them,
// unless it holds the same definitions already, which it keeps (applying a theme again rebuilds
// no glyph and reopens no file).
const FontSet& install_font_definitions(ImFontAtlas* atlas, const FontDefinitions& definitions);

// A window's first frame should not wait for the system's CJK faces and the emoji (seconds of
// rasterising), nor even for the compiled-in scripts beyond Latin and the music font. Called
// before the style is first applied: the context's atlas gets Latin text only, and a worker
// thread builds the whole set into an atlas of its own, then calls `built` (on the worker: it
// should only ask the window for a frame).
// With `after_first_screen`, the worker waits for `first_screen_shown`: on one processor it would
// take its share of the processor from the first screen.
void start_staged_fonts(ImGuiContext* ctx, std::function<void()> built, bool after_first_screen = false);
// The frame being built shows the first screen: the whole set's build, if it was told to wait,
// starts with the next frame, once this one is on the screen (and the first atlas's file is
// written then, before that build).
void first_screen_shown(ImGuiContext* ctx);
// At the end of a frame: starts the build that waited for a first screen an earlier frame
// showed; once the whole set is built, the context takes its atlas and draws with it from the
// next frame on (the old one is freed at the end of a later frame). Returns whether it switched.
bool adopt_full_fonts(ImGuiContext* ctx);
// The families installed for the current toolkit context, or null before apply_style.
const FontSet* current_fonts();

}  // namespace client::theme
