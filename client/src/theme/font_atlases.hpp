#pragma once
// The font atlases built so far and how one is built, shared by the building of the families
// (fonts.cpp) and the staging of the whole set on a worker thread for a window that started with
// the first frame's (font_staging.cpp, the one file of the fonts that needs the toolkit's
// internals: its contexts' shutdown hooks and frame count).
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

// Atlases of a window's first frame: Latin text only, from the faces compiled in.
std::vector<ImFontAtlas*>& first_atlases();

// What an atlas holds: the first frame's Latin text, every compiled-in face, or also the
// system's faces and the emoji.
enum class Breadth { FirstFrame, CompiledIn, Whole };

// A just built atlas's file, made ready to write: what it holds is taken from the atlas at once,
// so that the writing may wait (a window's first atlas is written after its first frame).
struct AtlasFile {
  std::string path;
  std::string bytes;
  Breadth breadth = Breadth::Whole;
  bool replace = false;  // the file there was found damaged
};

// Builds the families of `definitions` into `atlas`, as far as `breadth` goes, or reads them from
// the file an earlier build of the same atlas left (and writes that file when there was none; with
// `later`, the file is handed to it instead, to be written once the frame that waits for the atlas
// is up). Touches no toolkit context, so a worker thread may build an atlas of its own while the
// window draws with another.
FontSet build_into(ImFontAtlas* atlas, Breadth breadth, const FontDefinitions& definitions,
                   const std::function<void(AtlasFile)>& later = {});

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

// Writes a window's first atlas's file on the thread that builds its whole set, before that
// build, once the first screen is up; at once when no build is waiting to start.
void write_after_first_screen(AtlasFile file);

// Starts building a context's whole set with `build` on a thread of its own, as
// start_staged_fonts does with the whole breadth of `definitions`; `built` runs on that thread
// once the set is ready to adopt, and the adopted atlas holds `definitions`. A context shut down
// first does not wait for the build.
void start_staged_build(ImGuiContext* ctx, std::function<void()> built, std::function<FontSet(ImFontAtlas*)> build,
                        bool after_first_screen = false, FontDefinitions definitions = {});

// An atlas freed with its context may be replaced by a new one at the same address, with fonts
// that happen to sit at the old fonts' addresses too; so the entry goes when its context shuts
// down, and nothing stale can ever be matched.
void forget_atlas_at_shutdown(ImFontAtlas* atlas);

}  // namespace client::theme::font_atlases
