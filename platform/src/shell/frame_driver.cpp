#include "platform/src/shell/frame_driver.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <string_view>

#include "platform/src/shell/layers.hpp"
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
        // A faded window's opacity is part of what it shows.
        if (cmd.UserCallback == fade_callback()) f.add_value(cmd.UserCallbackData);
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

bool same_command(const DrawnLists::Command& a, const ImDrawCmd& b) {
  return a.clip[0] == b.ClipRect.x && a.clip[1] == b.ClipRect.y && a.clip[2] == b.ClipRect.z &&
         a.clip[3] == b.ClipRect.w && a.texture == b.TextureId && a.vtx_offset == b.VtxOffset &&
         a.idx_offset == b.IdxOffset && a.elem_count == b.ElemCount &&
         a.callback == reinterpret_cast<void*>(b.UserCallback) &&
         (b.UserCallback != fade_callback() || a.data == b.UserCallbackData);
}

// Which elements of two buffers differ: those that are not the same in both, and those only one
// of them has. Empty when the buffers are the same.
template <class T>
std::vector<bool> differences(const T* a, std::size_t na, const T* b, std::size_t nb) {
  if (na == nb && std::memcmp(a, b, sizeof(T) * na) == 0) return {};
  std::vector<bool> out(std::max(na, nb), true);
  for (std::size_t i = 0; i < std::min(na, nb); ++i) out[i] = std::memcmp(&a[i], &b[i], sizeof(T)) != 0;
  return out;
}

struct Box {
  float min_x = FLT_MAX, min_y = FLT_MAX, max_x = -FLT_MAX, max_y = -FLT_MAX;
  void add(ImVec2 p) {
    min_x = std::min(min_x, p.x), min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x), max_y = std::max(max_y, p.y);
  }
  bool empty() const { return min_x > max_x; }
};

// Adds the triangles of one list that have an index or a vertex that changed.
template <class Cmds, class Offsets>
void add_changed(Box& box, const ImDrawVert* vtx, std::size_t nv, const ImDrawIdx* idx, const Cmds& cmds,
                 Offsets offsets, const std::vector<bool>& vertices, const std::vector<bool>& indices) {
  auto changed = [](const std::vector<bool>& v, std::size_t i) { return i < v.size() && v[i]; };
  for (const auto& cmd : cmds) {
    const auto [vtx_offset, idx_offset, count] = offsets(cmd);
    for (std::size_t k = idx_offset; k + 2 < std::size_t(idx_offset) + count; k += 3) {
      const std::size_t a = vtx_offset + idx[k], b = vtx_offset + idx[k + 1], c = vtx_offset + idx[k + 2];
      if (!changed(indices, k) && !changed(indices, k + 1) && !changed(indices, k + 2) && !changed(vertices, a) &&
          !changed(vertices, b) && !changed(vertices, c))
        continue;
      for (std::size_t v : {a, b, c})
        if (v < nv) box.add(vtx[v].pos);
    }
  }
}

}  // namespace

WindowSizes window_sizes(const ImGuiIO& io) {
  WindowSizes s;
  s.width = static_cast<int>(io.DisplaySize.x);
  s.height = static_cast<int>(io.DisplaySize.y);
  // The scale is the framebuffer's pixels over the window's points, a quotient of two whole
  // numbers: rounded back to the whole number of pixels it came from. A window of no size (shown
  // as an icon) has no framebuffer either.
  if (s.width > 0 && s.height > 0) {
    s.framebuffer_width = static_cast<int>(std::lround(io.DisplaySize.x * io.DisplayFramebufferScale.x));
    s.framebuffer_height = static_cast<int>(std::lround(io.DisplaySize.y * io.DisplayFramebufferScale.y));
  }
  return s;
}

DrawnLists keep_drawn(const ImDrawData& dd) {
  DrawnLists out;
  out.display[0] = dd.DisplayPos.x, out.display[1] = dd.DisplayPos.y;
  out.display[2] = dd.DisplaySize.x, out.display[3] = dd.DisplaySize.y;
  out.scale[0] = dd.FramebufferScale.x, out.scale[1] = dd.FramebufferScale.y;
  for (int i = 0; i < dd.CmdListsCount; ++i) {
    const ImDrawList* list = dd.CmdLists[i];
    DrawnLists::List& l = out.lists.emplace_back();
    l.vertices.assign(list->VtxBuffer.Data, list->VtxBuffer.Data + list->VtxBuffer.Size);
    l.indices.assign(list->IdxBuffer.Data, list->IdxBuffer.Data + list->IdxBuffer.Size);
    for (const ImDrawCmd& c : list->CmdBuffer)
      l.commands.push_back({{c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w},
                            c.TextureId,
                            c.VtxOffset,
                            c.IdxOffset,
                            c.ElemCount,
                            reinterpret_cast<void*>(c.UserCallback),
                            c.UserCallbackData});
  }
  return out;
}

std::optional<PaintRect> damaged_part(const DrawnLists& before, const ImDrawData& now) {
  if (before.lists.size() != std::size_t(now.CmdListsCount) || before.display[0] != now.DisplayPos.x ||
      before.display[1] != now.DisplayPos.y || before.display[2] != now.DisplaySize.x ||
      before.display[3] != now.DisplaySize.y || before.scale[0] != now.FramebufferScale.x ||
      before.scale[1] != now.FramebufferScale.y)
    return std::nullopt;
  Box box;
  for (int i = 0; i < now.CmdListsCount; ++i) {
    const DrawnLists::List& old = before.lists[std::size_t(i)];
    const ImDrawList* list = now.CmdLists[i];
    if (old.commands.size() != std::size_t(list->CmdBuffer.Size)) return std::nullopt;
    for (int c = 0; c < list->CmdBuffer.Size; ++c)
      if (!same_command(old.commands[std::size_t(c)], list->CmdBuffer[c])) return std::nullopt;
    const std::size_t nv = std::size_t(list->VtxBuffer.Size), ni = std::size_t(list->IdxBuffer.Size);
    const std::vector<bool> fv = differences(old.vertices.data(), old.vertices.size(), list->VtxBuffer.Data, nv);
    const std::vector<bool> fi = differences(old.indices.data(), old.indices.size(), list->IdxBuffer.Data, ni);
    if (fv.empty() && fi.empty()) continue;
    add_changed(box, old.vertices.data(), old.vertices.size(), old.indices.data(), old.commands,
                [](const DrawnLists::Command& c) { return std::tuple{c.vtx_offset, c.idx_offset, c.elem_count}; }, fv,
                fi);
    add_changed(box, list->VtxBuffer.Data, nv, list->IdxBuffer.Data, list->CmdBuffer,
                [](const ImDrawCmd& c) { return std::tuple{c.VtxOffset, c.IdxOffset, c.ElemCount}; }, fv, fi);
  }
  const float x0 = now.DisplayPos.x, y0 = now.DisplayPos.y;
  const float x1 = x0 + now.DisplaySize.x, y1 = y0 + now.DisplaySize.y;
  if (box.empty()) return PaintRect{x0, y0, x0, y0};
  // A pixel around, for the edges a triangle's pixels may reach past its corners when rounded.
  PaintRect r{std::max(x0, std::floor(box.min_x) - 1), std::max(y0, std::floor(box.min_y) - 1),
              std::min(x1, std::ceil(box.max_x) + 1), std::min(y1, std::ceil(box.max_y) + 1)};
  if (r.max_x <= r.min_x || r.max_y <= r.min_y) return PaintRect{x0, y0, x0, y0};
  // Most of the window: drawing all of it costs about the same.
  if ((r.max_x - r.min_x) * (r.max_y - r.min_y) > 0.5f * now.DisplaySize.x * now.DisplaySize.y) return std::nullopt;
  return r;
}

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
    Frame frame(imgui_, signal_, start_, now, dropped_, requests, input_.trail);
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
  // A texture that changed counts when this frame or the picture on screen shows it.
  const auto shows = [&](ImTextureID t) {
    if (const ImDrawData* dd = ImGui::GetDrawData(); dd && dd->Valid)
      for (int i = 0; i < dd->CmdListsCount; ++i)
        for (const ImDrawCmd& cmd : dd->CmdLists[i]->CmdBuffer)
          if (cmd.TextureId == t && cmd.ElemCount > 0) return true;
    for (const DrawnLists::List& l : shown_lists_.lists)
      for (const DrawnLists::Command& cmd : l.commands)
        if (cmd.texture == t && cmd.elem_count > 0) return true;
    return false;
  };
  out.new_pixels = textures != shown_textures_ && textures_changed_since(shown_textures_, shows);
  const bool whole = picture_lost_ || picture.painted || !shown_picture_ || out.new_pixels;
  out.picture_changed = whole || *shown_picture_ != picture.print;
  if (ImDrawData* dd = ImGui::GetDrawData(); out.picture_changed && dd && dd->Valid) {
    if (!whole) out.damage = damaged_part(shown_lists_, *dd);
    shown_lists_ = keep_drawn(*dd);
  }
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
