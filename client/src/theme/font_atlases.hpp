#pragma once
// The font atlases built so far and how one is built, shared by the building of the families
// (fonts.cpp), the atlas files (font_cache.cpp) and the forgetting of an atlas with its context
// (font_staging.cpp, the one file of the fonts that needs the toolkit's internals: its
// contexts' shutdown hooks).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/theme/fonts.hpp"

struct ImFontAtlas;

namespace client::theme::font_atlases {

struct AtlasFonts {
  ImFontAtlas* atlas = nullptr;
  FontSet set;
  FontDefinitions definitions;  // what the atlas was built from
};

// Every atlas whose fonts are built, with its set.
std::vector<std::unique_ptr<AtlasFonts>>& registry();

// What an atlas holds: every compiled-in face, or also the system's faces and the emoji.
enum class Breadth { CompiledIn, Whole };

// A just built atlas's file, made ready to write.
struct AtlasFile {
  std::string path;
  std::string bytes;
  Breadth breadth = Breadth::Whole;
  bool replace = false;  // the file there was found damaged
};

// Builds the families of `definitions` into `atlas`, as far as `breadth` goes, or reads them from
// the file an earlier build of the same atlas left (and writes that file when there was none).
// Touches no toolkit context.
FontSet build_into(ImFontAtlas* atlas, Breadth breadth, const FontDefinitions& definitions);

// The atlas files (font_cache.cpp). An atlas is named by its breadth, the program's own build (a
// new build never reads an older one's file: the compiled-in faces, the toolkit and the layout of
// what is written all come with it), the rasteriser's version and every system face it draws
// from (path, index, size and modification time), in the order they are merged.
std::string cache_key(Breadth breadth, const std::vector<FontData>& system_faces);
// Fills `atlas` and `set` from the file kept for `key`, if there is one that is whole and was
// written for that key; otherwise leaves both untouched and says whether a file was there.
struct Loaded {
  bool loaded = false;
  bool rejected = false;  // a file was found but is short, damaged or another atlas's
};
Loaded load_cached(ImFontAtlas* atlas, FontSet& set, Breadth breadth, const std::string& key);
// The file of a just built atlas; none when no folder is set or the atlas cannot be kept.
std::optional<AtlasFile> atlas_file_of(ImFontAtlas* atlas, const FontSet& set, Breadth breadth, const std::string& key,
                                       bool replace);
// Writes an atlas's file: under a name of its own first, then moved into place, so that a reader
// never sees half a file. When another process put one there meanwhile, that one stays, unless
// the file is to replace a damaged one.
void write_atlas_file(const AtlasFile& file);
// Both at once.
void store_cached(ImFontAtlas* atlas, const FontSet& set, Breadth breadth, const std::string& key, bool replace);
// The file an atlas of `breadth` with `key` is kept in; empty when no folder is set.
std::string cache_file(Breadth breadth, const std::string& key);
// That file's name, without the folder.
std::string atlas_file_name(Breadth breadth, const std::string& key);
// How many atlases this process has rasterised rather than read from their files.
std::size_t rasterised_atlases();
void count_rasterised();

// An atlas freed with its context may be replaced by a new one at the same address, with fonts
// that happen to sit at the old fonts' addresses too; so the entry goes when its context shuts
// down, and nothing stale can ever be matched.
void forget_atlas_at_shutdown(ImFontAtlas* atlas);

}  // namespace client::theme::font_atlases
