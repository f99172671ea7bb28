#pragma once
// One frame of an application, the same in the window and in the headless harness: the raw
// input hook, feeding ImGui, the scheduler's bookkeeping, NewFrame, App::update, Render.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <imgui.h>

#include "platform/src/shell/app.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/imgui_input.hpp"
#include "platform/src/shell/scheduler.hpp"

struct ImDrawData;

namespace platform::shell {

struct FrameOutcome {
  std::optional<std::string> title;  // set by the app during the frame
  bool close = false;                // the app asked the window to close
  bool focus = false;                // the app asked for the window to be focused
  std::optional<bool> fullscreen;    // the app asked to enter or leave full screen
  bool input_left_over = false;      // events wait for the next frame
  ImDrawData* draw_data = nullptr;   // ImGui's, valid until the next frame
  // The frame draws something other than the window shows: other shapes or textures, texture
  // pixels replaced since, a paint callback, or a window whose pixels were lost.
  bool picture_changed = true;
  // When the frame differs from the last one drawn only inside a part of the window: that part
  // (in points, as the draw data's clip rectangles), to draw alone over the last picture kept.
  std::optional<PaintRect> damage;
  // A texture the frame shows had its pixels specified since the last frame drawn (a page's
  // image arriving): the frame the user waits for, which builds no kept pictures of windows.
  bool new_pixels = false;
};

// What the last frame drawn held, to find the part of the window the next one changes.
struct DrawnLists {
  struct Command {
    float clip[4];
    ImTextureID texture;
    unsigned vtx_offset, idx_offset, elem_count;
    void* callback;
    void* data;  // the callback's, which counts for a faded window's mark only
  };
  struct List {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    std::vector<Command> commands;
  };
  std::vector<List> lists;
  float display[4] = {0, 0, 0, 0};  // position and size
  float scale[2] = {0, 0};
};

// Keeps what a draw data holds.
DrawnLists keep_drawn(const ImDrawData& dd);
// The part of the window where `now` draws otherwise than `before` (the triangles either draws
// with a vertex or index that changed, a pixel around), or nothing when that is most of the
// window or the lists differ in their commands (textures, clips, the ranges they draw).
std::optional<PaintRect> damaged_part(const DrawnLists& before, const ImDrawData& now);

// The window's size in points and its framebuffer's in pixels for a frame, from what the
// toolkit's platform layer read of the window as that frame began (its display size and the
// framebuffer's scale over it). Asking the window system again would cost more round trips to
// the X server a frame for the same answer.
struct WindowSizes {
  int width = 0, height = 0;
  int framebuffer_width = 0, framebuffer_height = 0;
};
WindowSizes window_sizes(const ImGuiIO& io);

class FrameDriver {
 public:
  FrameDriver(ImGuiContext* imgui, std::shared_ptr<RepaintSignal> signal, Instant start, Duration autosave_interval);

  // New events from the window (or a test script) for the next frame's raw input.
  void push(Event event);
  bool has_input() const { return !arrived_.empty() || !pending_.empty(); }

  // Whether a frame is due at `now` (input, repaint request or due repaint-after).
  bool frame_due(Instant now);
  // How long the loop may sleep at `now`.
  Duration wait_time(Instant now);

  // Runs one frame at `now`. The caller has set io.DisplaySize, io.DeltaTime and started its
  // platform and renderer frames; this ends with ImGui::Render.
  FrameOutcome run_frame(App& app, Instant now, Vec2 screen_size, float pixels_per_point);

  FrameScheduler& scheduler() { return scheduler_; }
  const std::shared_ptr<RepaintSignal>& signal() const { return signal_; }
  Instant start() const { return start_; }
  const InputState& input_state() const { return input_; }
  // The window's full-screen state, as frames report it to the app.
  void set_fullscreen(bool on) { fullscreen_ = on; }
  // The window's pixels are gone (uncovered, resized) or were not drawn: the next frame draws.
  void picture_lost() { picture_lost_ = true; }

 private:
  void absorb_signal();

  ImGuiContext* imgui_;
  std::shared_ptr<RepaintSignal> signal_;
  Instant start_;
  FrameScheduler scheduler_;
  InputState input_;
  std::vector<Event> arrived_;  // not yet seen by the raw input hook
  std::deque<Event> pending_;   // filtered by the hook, waiting to reach ImGui
  std::vector<FileDropped> dropped_;
  bool fullscreen_ = false;
  std::uint64_t last_print_ = 0;  // of the last frame, telling whether a settle frame is owed
  std::optional<std::uint64_t> shown_picture_;  // what the window shows, drawn by the last frame drawn
  std::uint64_t shown_textures_ = 0;            // the texture generation it was drawn with
  DrawnLists shown_lists_;
  bool picture_lost_ = false;
};

}  // namespace platform::shell
