#pragma once
// Custom OpenGL drawing inside the GUI's draw: a paint callback is placed in an ImGui draw list
// like any shape; when the renderer reaches it, the callback draws with OpenGL into the same
// frame, between what was drawn before and after it. The renderer's state is restored after
// each callback.
//
//   struct Ink : platform::shell::PaintCallback {
//     void prepare(GpuResources& r, const PaintInfo& i) override { /* upload buffers */ }
//     void paint(GpuResources& r, const PaintInfo& i) override { /* glDrawElements(...) */ }
//   };
//   platform::shell::add_paint_callback(ImGui::GetWindowDrawList(), rect, std::make_shared<Ink>());
//
// Programs and buffers that live as long as the window go in GpuResources, built once from
// the CreationContext's GpuInfo::resources.
#include <imgui.h>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/src/shell/input.hpp"

struct ImDrawList;
struct ImGuiContext;
struct ImDrawData;

// Inside a draw callback of the GUI's OpenGL renderer: the colours drawn after it, until the
// render state is reset, are premultiplied by their alpha already (they may add light). The
// renderer blends every colour premultiplied, so this changes no blend state. Defined in the
// renderer (see imgui_patches/opengl3_premultiplied_colors.patch).
void ImGui_ImplOpenGL3_ColorsPremultiplied(bool premultiplied);

namespace platform::shell {

// Long-lived GPU objects of the application, one of each type.
class GpuResources {
 public:
  template <class T>
  T* get() {
    auto it = items_.find(std::type_index(typeid(T)));
    return it == items_.end() ? nullptr : std::any_cast<std::shared_ptr<T>>(it->second).get();
  }
  template <class T>
  void put(std::shared_ptr<T> value) {
    items_[std::type_index(typeid(T))] = std::move(value);
  }
  void clear() { items_.clear(); }

 private:
  std::map<std::type_index, std::any> items_;
};

struct PaintRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

struct PaintInfo {
  PaintRect rect;           // the callback's rectangle, in points
  PaintRect clip;           // the clip rectangle in points
  Vec2 screen_size_points;  // the whole window
  Vec2 framebuffer_pixels;  // the framebuffer it draws into
  float pixels_per_point = 1.0f;
};

class PaintCallback {
 public:
  virtual ~PaintCallback() = default;
  // Before the GUI's draw begins (upload buffers here).
  virtual void prepare(GpuResources& resources, const PaintInfo& info) {
    (void)resources;
    (void)info;
  }
  // Inside the GUI's draw: the viewport covers the framebuffer and the scissor is the clip
  // rectangle; blending, programs and buffers are the callback's to set.
  virtual void paint(GpuResources& resources, const PaintInfo& info) = 0;
};

// Adds `callback` to `list` over `rect` (in points). The callback is kept until the frame after
// next has started, so it may own what it draws.
void add_paint_callback(ImDrawList* list, PaintRect rect, std::shared_ptr<PaintCallback> callback);

// The paint callbacks of a draw data, in draw order (tests inspect them; the renderer prepares
// them).
std::vector<std::shared_ptr<PaintCallback>> paint_callbacks(const ImDrawData* draw_data);
// Whether a draw data holds a paint callback (other callbacks only set render state).
bool has_paint_callbacks(const ImDrawData* draw_data);

// Texture pixels were specified, replaced or freed under a name a draw list may hold: the next
// frame is drawn even when its draw lists are the same. Counted for the whole process.
void note_texture_pixels_changed();
// The same for the one texture named: a frame whose draw lists show it neither now nor in the
// picture on screen is not drawn for it (a page image arriving for a page out of view).
void note_texture_pixels_changed(ImTextureID texture);
std::uint64_t texture_generation();
// Whether a texture that `shows` answers for changed after `generation`. A change noted without
// its texture, or too long ago to be remembered, counts as one it shows.
bool textures_changed_since(std::uint64_t generation, const std::function<bool(ImTextureID)>& shows);

// Shell internals: forget the callbacks of frames before the one starting now; prepare every
// callback of a draw data; and where a draw command is one of ours.
void begin_paint_frame(ImGuiContext* imgui);
void prepare_paint_callbacks(const ImDrawData* draw_data, GpuResources& resources);
void set_paint_resources(ImGuiContext* imgui, GpuResources* resources);

}  // namespace platform::shell

namespace platform::shell {
// Drops everything kept for a context that is being destroyed.
void forget_paint_context(ImGuiContext* imgui);
}  // namespace platform::shell
