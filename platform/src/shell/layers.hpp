#pragma once
// The chrome's windows kept as pictures. Under a software OpenGL every pixel of every triangle is
// the processor's work, and the bars and pills over the page are drawn in many layers: soft
// shadows ring under ring, a sheet, its border, the icons. A page turn changes the page under
// them, not them, yet the whole window is drawn again. So a window's draw list that came out the
// same two frames running is drawn once into a texture of its own (colours premultiplied, over
// nothing), and laid over what lies under it as one rectangle from then on, until it changes.
// Laying a premultiplied picture over the frame gives what drawing its triangles there gives.
#include <imgui.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::shell {

// The callback that marks the colours drawn after it, until the render state is reset, as
// premultiplied already (a glow that adds light). Draw lists use this one so that the layers
// know it only sets the renderer's own state.
ImDrawCallback premultiplied_colors_callback();

// A window shown at one opacity as a whole (a pill fading while the board moves): its list is
// drawn at full strength and marked with the opacity, so that the same shapes at another opacity
// are the same picture, laid over the frame at that opacity. Where its shapes overlap (a card
// over its shadow, text on the card), the window fades as one sheet: what lies under it shows
// through by the same share everywhere. Call before anything is drawn into the list; an
// opacity of 1 or more leaves the list as it is.
void fade_list(ImDrawList& list, float opacity);
// The opacity a list was marked with, 1 when none.
float list_fade(const ImDrawList& list);
// The mark's callback (it draws nothing): its data, the opacity, counts in what a frame shows.
ImDrawCallback fade_callback();
// Every list of `dd` still marked faded is drawn shape by shape at its opacity: each colour's
// alpha scaled (a list no cache could keep, such as one that shows a page).
void apply_fades(ImDrawData& dd);

// Pictures drawn into their textures by every cache of the process: a window that stays the same
// is drawn into one once.
inline std::atomic<std::uint64_t> g_layer_pictures_built{0};
inline std::uint64_t layer_pictures_built() { return g_layer_pictures_built.load(std::memory_order_relaxed); }

// A list's rectangle in framebuffer pixels, from the top-left corner.
struct LayerRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const LayerRect&) const = default;
};

// Whether a list may be kept as a picture: it draws from `atlas` alone (a list that shows other
// textures, the pages, changes with them), and its callbacks only reset or set the renderer's
// blend of colours. The rectangle it covers, its clipped triangles' bounds on the framebuffer,
// when it covers any.
std::optional<LayerRect> layer_rect(const ImDrawList& list, const ImDrawData& dd, ImTextureID atlas);

// A texture of `w` × `h` pixels (8-bit RGBA, sampled nearest, to be laid texel on pixel) and a
// framebuffer that draws into it; none made, and false, when the framebuffer is incomplete. The
// bindings are left as they were. Needs the GL context current.
bool make_picture_target(int w, int h, unsigned& texture, unsigned& framebuffer);

// What a list draws: its vertices, indices and commands.
std::uint64_t list_print(const ImDrawList& list);

class LayerCache {
 public:
  LayerCache();
  ~LayerCache();
  LayerCache(const LayerCache&) = delete;
  LayerCache& operator=(const LayerCache&) = delete;

  // Before a frame is drawn: each list of `dd` that the frame before drew the same, and that may
  // be kept, is drawn into its texture when it is not there yet (`build`: a frame drawn whole;
  // other frames use the pictures ready and build none) and put in the draw data's place by a
  // list of one rectangle that lays the texture over the frame. Needs the GL context current.
  // A picture shows the glyph atlas alone, so other textures (the pages coming and going) leave
  // it as it is.
  // A list marked faded is shown from its picture at its opacity, the picture drawn afresh in
  // the frame the list changed when need be (in any frame); with `faded_only`, the other lists
  // are left as they are (a renderer fast enough to draw them).
  // Returns whether a list that may be kept has no picture ready yet (one that changed this
  // frame, or that a frame not drawn whole could not build).
  bool substitute(ImDrawData& dd, ImTextureID atlas, bool build, bool faded_only = false);
  // For a frame that is not drawn (it shows what the window shows already): each list that came
  // out the same as in the frame before and has no picture yet is drawn into one now, while the
  // window rests, so that the next frame drawn (a page turned to) only lays it.
  void prepare(const ImDrawData& dd, ImTextureID atlas);
  // The atlas's pixels were specified again (the same texture name may come back): every picture
  // is drawn afresh.
  void stale();
  // Frees the textures (the GL context still current).
  void clear();

 private:
  struct Layer;
  std::unordered_map<const ImDrawList*, std::unique_ptr<Layer>> layers_;
  ImTextureID atlas_{};
  int frame_ = 0;
};

}  // namespace platform::shell
