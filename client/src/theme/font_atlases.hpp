#pragma once
// The font atlases built so far and how one is built, shared by the building of the families
// (fonts.cpp) and the staging of the whole set on a worker thread for a window that started with
// the first frame's (font_staging.cpp, the one file of the fonts that needs the toolkit's
// internals: its contexts' shutdown hooks and frame count).
#include <functional>
#include <memory>
#include <vector>

#include "client/src/theme/fonts.hpp"

struct ImFontAtlas;

namespace client::theme::font_atlases {

struct AtlasFonts {
  ImFontAtlas* atlas = nullptr;
  FontSet set;
};

// Every atlas whose fonts are built, with its set.
std::vector<std::unique_ptr<AtlasFonts>>& registry();

// Atlases of a window's first frame: Latin text only, from the faces compiled in.
std::vector<ImFontAtlas*>& first_atlases();

// What an atlas holds: the first frame's Latin text, every compiled-in face, or also the
// system's faces and the emoji.
enum class Breadth { FirstFrame, CompiledIn, Whole };

// Builds the families into `atlas`. Touches no toolkit context, so a worker thread may build an
// atlas of its own while the window draws with another.
FontSet build_into(ImFontAtlas* atlas, Breadth breadth);

// Starts building a context's whole set with `build` on a thread of its own, as
// start_staged_fonts does with the whole breadth; `built` runs on that thread once the set is
// ready to adopt. A context shut down first does not wait for the build.
void start_staged_build(ImGuiContext* ctx, std::function<void()> built, std::function<FontSet(ImFontAtlas*)> build,
                        bool after_first_screen = false);

// An atlas freed with its context may be replaced by a new one at the same address, with fonts
// that happen to sit at the old fonts' addresses too; so the entry goes when its context shuts
// down, and nothing stale can ever be matched.
void forget_atlas_at_shutdown(ImFontAtlas* atlas);

}  // namespace client::theme::font_atlases
