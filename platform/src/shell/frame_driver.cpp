#include "platform/src/shell/frame_driver.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string_view>

#include "platform/src/shell/paint_callback.hpp"

namespace platform::shell {

namespace {

struct Fingerprint {
  std::uint64_t value = 0xcbf29ce484222325ull;
  void add(std::string_view bytes) { mix(std::hash<std::string_view>{}(bytes)); }
  template <class T>
  void add_value(const T& v) {
    add(std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
  }
  void mix(std::uint64_t h) { value = (value ^ h) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull; }
};

// What a frame's draw lists show: their shapes, textures and clips (a paint callback's own data
// is made anew each frame, so only which callback stands where counts), and whether a paint
// callback is among them.
struct Picture {
  std::uint64_t print = 0;
  bool painted = false;
};

Picture picture_of(const ImDrawData* dd) {
  Fingerprint f;
  if (dd && dd->Valid) {
    f.add_value(dd->DisplaySize);
    f.add_value(dd->FramebufferScale);
    for (int i = 0; i < dd->CmdListsCount; ++i) {
      const ImDrawList* list = dd->CmdLists[i];
      f.add(std::string_view(reinterpret_cast<const char*>(list->VtxBuffer.Data),
                             sizeof(ImDrawVert) * static_cast<std::size_t>(list->VtxBuffer.Size)));
      f.add(std::string_view(reinterpret_cast<const char*>(list->IdxBuffer.Data),
                             sizeof(ImDrawIdx) * static_cast<std::size_t>(list->IdxBuffer.Size)));
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        f.add_value(cmd.ClipRect);
        f.add_value(cmd.TextureId);
        f.add_value(cmd.VtxOffset);
        f.add_value(cmd.IdxOffset);
        f.add_value(cmd.ElemCount);
        f.add_value(cmd.UserCallback);
      }
    }
  }
  return {f.value, has_paint_callbacks(dd)};
}

// What a frame showed and what the toolkit carries into the next one: its picture, the items
// hovered, active and focused, the open popups, and each window's scroll and sizes, which its
// next frame lays out with. Two frames with the same print need no third.
std::uint64_t fingerprint(std::uint64_t picture) {
  Fingerprint f;
  f.mix(picture);
  const ImGuiContext& g = *GImGui;
  f.add_value(g.HoveredId);
  f.add_value(g.ActiveId);
  f.add_value(g.NavId);
  f.add_value(g.OpenPopupStack.Size);
  f.add_value(g.Windows.Size);
  f.add_value(g.MouseCursor);
  f.add_value(g.NavWindow);
  for (const ImGuiWindow* w : g.Windows) {
    f.add_value(w->Scroll);
    f.add_value(w->Size);
    f.add_value(w->ContentSize);
    f.add_value(w->ScrollMax);
  }
  return f.value;
}

// Whether the toolkit has work it shows only in a later frame: a window hidden while it measures
// itself or fitting its size, or a scroll asked for and not yet made.
bool still_settling() {
  for (const ImGuiWindow* w : GImGui->Windows) {
    if (!w->Active) continue;
    if (w->HiddenFramesCanSkipItems > 0 || w->HiddenFramesCannotSkipItems > 0 || w->AutoFitFramesX > 0 ||
        w->AutoFitFramesY > 0 || w->ScrollTarget.x != FLT_MAX || w->ScrollTarget.y != FLT_MAX)
      return true;
  }
  return false;
}

}  // namespace

FrameDriver::FrameDriver(ImGuiContext* imgui, std::shared_ptr<RepaintSignal> signal, Instant start,
                         Duration autosave_interval)
    : imgui_(imgui), signal_(std::move(signal)), start_(start), scheduler_(start, autosave_interval) {}

void FrameDriver::push(Event event) {
  arrived_.push_back(std::move(event));
  scheduler_.input_arrived();
}

void FrameDriver::absorb_signal() { scheduler_.absorb(signal_->take()); }

bool FrameDriver::frame_due(Instant now) {
  absorb_signal();
  return scheduler_.frame_due(now);
}

Duration FrameDriver::wait_time(Instant now) {
  absorb_signal();
  return scheduler_.wait_time(now);
}

FrameOutcome FrameDriver::run_frame(App& app, Instant now, Vec2 screen_size, float pixels_per_point) {
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  // Requests made before this frame are answered by it.
  absorb_signal();
  scheduler_.frame_started(now);

  RawInput raw;
  raw.events = std::move(arrived_);
  arrived_.clear();
  raw.screen_size = screen_size;
  raw.pixels_per_point = pixels_per_point;
  raw.time = std::chrono::duration<double>(now - start_).count();
  raw.focused = input_.focused;
  app.raw_input_hook(imgui_, raw);
  for (auto& e : raw.events) pending_.push_back(std::move(e));

  dropped_.clear();
  FrameOutcome out;
  out.input_left_over = apply_events(io, input_, pending_, dropped_, text_field_has_keys());

  FrameRequests requests;
  requests.is_fullscreen = fullscreen_;
  begin_paint_frame(imgui_);
  ImGui::NewFrame();
  {
    Frame frame(imgui_, signal_, start_, now, dropped_, requests);
    app.update(frame);
  }
  ImGui::Render();

  absorb_signal();
  const Picture picture = picture_of(ImGui::GetDrawData());
  const std::uint64_t print = fingerprint(picture.print);
  scheduler_.frame_finished(print != last_print_ || still_settling());
  last_print_ = print;
  // A frame that draws what the window shows already, from the same textures, need not be drawn
  // again: under a software OpenGL drawing a frame costs far more than making it. What a paint
  // callback draws is its own, so a frame with one is always drawn.
  const std::uint64_t textures = texture_generation();
  out.picture_changed = picture_lost_ || picture.painted || !shown_picture_ || *shown_picture_ != picture.print ||
                        textures != shown_textures_;
  shown_picture_ = picture.print;
  shown_textures_ = textures;
  picture_lost_ = false;
  if (out.input_left_over) scheduler_.input_arrived();
  out.title = std::move(requests.title);
  out.close = requests.close;
  out.focus = requests.focus;
  out.fullscreen = requests.fullscreen;
  out.draw_data = ImGui::GetDrawData();
  return out;
}

}  // namespace platform::shell
