/*
 * Looks up Dear ImGui windows by name and returns copies of their geometry, padding or vertices.
 * The harness functions go through read_window, which switches to the harness's context for the
 * lookup; the last two work on whatever context is current.
 */
#include "client/tests/toolkit_support.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace client::toolkit_testing {

namespace sh = platform::shell;

namespace {

// `read` of the window named `window` in the harness's toolkit context (null when there is none),
// the caller's context put back after.
template <class Read>
auto read_window(platform::shell::Harness& h, const char* window, Read read) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  // The window may be null, so each reader has to handle that. Results should be copies, because
  // the window belongs to the other context and its draw list is rebuilt in later frames.
  auto out = read(ImGui::FindWindowByName(window));
  ImGui::SetCurrentContext(previous);
  return out;
}

}  // namespace

bool click_in(platform::shell::Harness& h, const char* window, const char* label) {
  // GetID mixes the label with the window's own id, so a widget made under a further pushed id is
  // not found this way. A missing window yields 0, which the loop refuses, since items without an
  // id could otherwise match it.
  const ImGuiID id = read_window(h, window, [&](ImGuiWindow* w) { return w ? w->GetID(label) : ImGuiID{0}; });
  for (const sh::DrawnItem& item : h.last_items())
    if (id != 0 && item.id == id) {
      h.click({(item.rect.min_x + item.rect.max_x) / 2, (item.rect.min_y + item.rect.max_y) / 2});
      return true;
    }
  return false;
}

std::optional<theme::Rect> window_rect(platform::shell::Harness& h, const char* window) {
  return read_window(h, window, [](const ImGuiWindow* w) -> std::optional<theme::Rect> {
    if (!w) return std::nullopt;
    return theme::Rect{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
  });
}

std::optional<theme::Vec2> window_padding(platform::shell::Harness& h, const char* window) {
  return read_window(h, window, [](const ImGuiWindow* w) -> std::optional<theme::Vec2> {
    if (!w) return std::nullopt;
    return theme::Vec2{w->WindowPadding.x, w->WindowPadding.y};
  });
}

std::optional<std::vector<DrawnVertex>> window_vertices(platform::shell::Harness& h, const char* window) {
  return read_window(h, window, [](const ImGuiWindow* w) -> std::optional<std::vector<DrawnVertex>> {
    if (!w) return std::nullopt;
    std::vector<DrawnVertex> out;
    out.reserve(static_cast<std::size_t>(w->DrawList->VtxBuffer.Size));
    for (const ImDrawVert& v : w->DrawList->VtxBuffer) out.push_back({{v.pos.x, v.pos.y}, {v.uv.x, v.uv.y}, v.col});
    return out;
  });
}

ImGuiWindow* current_window(const char* window) { return ImGui::FindWindowByName(window); }

theme::Rect window_rect_of(const ImGuiWindow& w) {
  return theme::Rect{{w.Pos.x, w.Pos.y}, {w.Pos.x + w.Size.x, w.Pos.y + w.Size.y}};
}

}  // namespace client::toolkit_testing
