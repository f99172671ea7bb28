/*
 * Carries custom OpenGL drawing through ImGui's draw lists. Adding a callback stores an entry
 * under the current ImGui context and puts a raw pointer to it in the list, which `trampoline`
 * reads back when the renderer reaches that command. In each frame begin_paint_frame must come
 * before the adds, and prepare_paint_callbacks before the draw. A separate log with its own mutex
 * numbers texture changes, so that a caller can ask whether one since a given generation concerns
 * what it shows.
 */
#include "platform/src/shell/paint_callback.hpp"

#include "platform/src/shell/gl.hpp"

#include <imgui.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace platform::shell {

namespace {

struct Entry {
  ImGuiContext* imgui = nullptr;
  PaintRect rect;
  std::shared_ptr<PaintCallback> callback;
};

// Entries live for two frame starts: one added in frame 1 moves to `previous` when frame 2 begins
// and is freed when frame 3 begins. `resources` is borrowed, and stays null until
// set_paint_resources.
struct ContextCallbacks {
  std::vector<std::unique_ptr<Entry>> current;
  std::vector<std::unique_ptr<Entry>> previous;
  GpuResources* resources = nullptr;
};

std::mutex g_mutex;
std::unordered_map<ImGuiContext*, ContextCallbacks> g_callbacks;
std::atomic<std::uint64_t> g_texture_generation{0};

PaintInfo info_for(const Entry& e, const ImDrawCmd& cmd, const ImDrawData& dd) {
  PaintInfo info;
  info.rect = e.rect;
  info.clip = {cmd.ClipRect.x - dd.DisplayPos.x, cmd.ClipRect.y - dd.DisplayPos.y, cmd.ClipRect.z - dd.DisplayPos.x,
               cmd.ClipRect.w - dd.DisplayPos.y};
  info.screen_size_points = {dd.DisplaySize.x, dd.DisplaySize.y};
  info.framebuffer_pixels = {dd.DisplaySize.x * dd.FramebufferScale.x, dd.DisplaySize.y * dd.FramebufferScale.y};
  info.pixels_per_point = dd.FramebufferScale.x > 0 ? dd.FramebufferScale.x : 1.0f;
  return info;
}

// The lock covers the lookup alone, so a callback's paint runs without g_mutex held.
GpuResources* resources_of(ImGuiContext* imgui) {
  std::lock_guard lock(g_mutex);
  auto it = g_callbacks.find(imgui);
  return it == g_callbacks.end() ? nullptr : it->second.resources;
}

void trampoline(const ImDrawList*, const ImDrawCmd* cmd) {
  auto* e = static_cast<Entry*>(cmd->UserCallbackData);
  ImDrawData* dd = ImGui::GetDrawData();
  if (!e || !dd) return;
  GpuResources* resources = resources_of(e->imgui);
  if (!resources) return;
  PaintInfo info = info_for(*e, *cmd, *dd);
  float s = info.pixels_per_point;
  glViewport(0, 0, static_cast<GLsizei>(info.framebuffer_pixels.x), static_cast<GLsizei>(info.framebuffer_pixels.y));
  // OpenGL's scissor counts from the bottom-left corner.
  auto x0 = static_cast<GLint>(std::floor(info.clip.min_x * s));
  // Edges round outward so that partly covered pixels are kept: at scale 1.5, a clip from 11 to 21
  // points becomes pixels 16 to 32.
  auto y0 = static_cast<GLint>(std::floor(info.clip.min_y * s));
  auto x1 = static_cast<GLint>(std::ceil(info.clip.max_x * s));
  auto y1 = static_cast<GLint>(std::ceil(info.clip.max_y * s));
  if (x1 <= x0 || y1 <= y0) return;
  glEnable(GL_SCISSOR_TEST);
  // In a framebuffer 600 pixels high, rows 10 to 50 from the top start at 600 - 50 = 550 from the
  // bottom, 40 high.
  glScissor(x0, static_cast<GLint>(info.framebuffer_pixels.y) - y1, x1 - x0, y1 - y0);
  e->callback->paint(*resources, info);
}

}  // namespace

void add_paint_callback(ImDrawList* list, PaintRect rect, std::shared_ptr<PaintCallback> callback) {
  if (!list || !callback) return;
  auto entry = std::make_unique<Entry>();
  entry->imgui = ImGui::GetCurrentContext();
  entry->rect = rect;
  entry->callback = std::move(callback);
  // The entry has its own heap allocation, so this pointer holds while the vector grows or moves
  // to `previous`.
  Entry* raw = entry.get();
  {
    std::lock_guard lock(g_mutex);
    g_callbacks[entry->imgui].current.push_back(std::move(entry));
  }
  list->AddCallback(trampoline, raw);
  // paint may leave its own program, buffers and blending bound; this makes the renderer set its
  // state again before the next shapes.
  list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

std::vector<std::shared_ptr<PaintCallback>> paint_callbacks(const ImDrawData* dd) {
  std::vector<std::shared_ptr<PaintCallback>> out;
  if (!dd || !dd->Valid) return out;
  for (int i = 0; i < dd->CmdListsCount; ++i) {
    for (const ImDrawCmd& cmd : dd->CmdLists[i]->CmdBuffer) {
      if (cmd.UserCallback == trampoline) {
        out.push_back(static_cast<Entry*>(cmd.UserCallbackData)->callback);
      }
    }
  }
  return out;
}

bool has_paint_callbacks(const ImDrawData* dd) {
  if (!dd || !dd->Valid) return false;
  for (int i = 0; i < dd->CmdListsCount; ++i)
    for (const ImDrawCmd& cmd : dd->CmdLists[i]->CmdBuffer)
      if (cmd.UserCallback == trampoline) return true;
  return false;
}

void begin_paint_frame(ImGuiContext* imgui) {
  std::lock_guard lock(g_mutex);
  auto it = g_callbacks.find(imgui);
  if (it == g_callbacks.end()) return;
  it->second.previous = std::move(it->second.current);
  it->second.current.clear();
}

// The shell narrows the clip rectangles to the changed part after this call, so paint may get a
// smaller clip than prepare did.
void prepare_paint_callbacks(const ImDrawData* dd, GpuResources& resources) {
  if (!dd || !dd->Valid) return;
  for (int i = 0; i < dd->CmdListsCount; ++i) {
    for (const ImDrawCmd& cmd : dd->CmdLists[i]->CmdBuffer) {
      if (cmd.UserCallback != trampoline) continue;
      auto* e = static_cast<Entry*>(cmd.UserCallbackData);
      e->callback->prepare(resources, info_for(*e, cmd, *dd));
    }
  }
}

namespace {

// The textures named by the latest changes, with the generation each change began: an unnamed
// change is kept as a null name. Older changes than these are no longer known by name.
constexpr std::size_t kNamedChanges = 256;
std::mutex g_changes_mutex;
std::deque<std::pair<std::uint64_t, ImTextureID>> g_changes;

// The number is taken under the lock, which keeps the log in ascending order. A change is stored
// with the count before it, so a caller holding generation 5 must count an entry numbered 5 as
// new.
void note_change(ImTextureID texture) {
  std::lock_guard lock(g_changes_mutex);
  g_changes.emplace_back(g_texture_generation.fetch_add(1, std::memory_order_relaxed), texture);
  if (g_changes.size() > kNamedChanges) g_changes.pop_front();
}

}  // namespace

void note_texture_pixels_changed() { note_change(ImTextureID{}); }

void note_texture_pixels_changed(ImTextureID texture) { note_change(texture); }

// `shows` runs with g_changes_mutex held, so it must not note a change itself.
bool textures_changed_since(std::uint64_t generation, const std::function<bool(ImTextureID)>& shows) {
  std::lock_guard lock(g_changes_mutex);
  if (g_texture_generation.load(std::memory_order_relaxed) == generation) return false;
  // After 300 changes the log holds 44 to 299: a caller at 43 has lost one and gets true, while
  // one at 44 can still be answered by name.
  if (g_changes.empty() || g_changes.front().first > generation) return true;
  for (const auto& [at, texture] : g_changes)
    if (at >= generation && (texture == ImTextureID{} || shows(texture))) return true;
  return false;
}

std::uint64_t texture_generation() { return g_texture_generation.load(std::memory_order_relaxed); }

void set_paint_resources(ImGuiContext* imgui, GpuResources* resources) {
  std::lock_guard lock(g_mutex);
  g_callbacks[imgui].resources = resources;
}

void forget_paint_context(ImGuiContext* imgui) {
  std::lock_guard lock(g_mutex);
  g_callbacks.erase(imgui);
}

}  // namespace platform::shell
