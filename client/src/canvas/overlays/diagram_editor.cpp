/*
 * Runs an editor area over the page one frame at a time and tells the caller when it closes. The
 * area is placed, its body runs inside a bare window, and this frame's Done, Escape, click and
 * pointer go to the shared closing rule. The chord body covers its rectangle with one invisible
 * button and sorts a press into a click on Done, a click on a cell or a drag. A drag's start cell
 * waits in the editor's state until the button is let go.
 */
#include "client/src/canvas/overlays/diagram_editor.hpp"

#include <imgui.h>

namespace client::canvas::overlays {

namespace {
ImVec2 im(Vec2 v) { return {v.x, v.y}; }
}  // namespace

std::optional<Vec2> click_of_button(int button) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!ImGui::IsMousePosValid()) return std::nullopt;
  const float threshold = io.MouseDragThreshold * io.MouseDragThreshold;
  // Both sides are squared distances, and the left one is the furthest the press ever strayed:
  // with a threshold of 6, a press that went 7 away and came back gives 49 against 36 and is no
  // click.
  if (ImGui::IsMouseReleased(button) && io.MouseDragMaxDistanceSqr[button] < threshold)
    return Vec2{io.MousePos.x, io.MousePos.y};
  return std::nullopt;
}

std::optional<Vec2> click_of_any_button() {
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
    if (auto at = click_of_button(b)) return at;
  return std::nullopt;
}

bool show_diagram_editor(const DiagramArea& a, bool& armed, const std::function<bool(const Rect&)>& body) {
  const Vec2 at = editors::place_editor(a.anchor, a.size, a.visible);
  ImGui::SetNextWindowPos(im(at));
  ImGui::SetNextWindowSize(im(a.size));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
  bool done = false;
  if (ImGui::Begin(a.name, nullptr, flags)) done = body ? body(Rect::from_size(at, a.size)) : false;
  // The toolkit wants End after every Begin, even one that answered false and left the body out.
  ImGui::End();
  ImGui::PopStyleVar(2);
  const ImGuiIO& io = ImGui::GetIO();
  editors::EditorFrame f;
  f.done = done;
  f.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  f.clicked = click_of_any_button().has_value();
  if (ImGui::IsMousePosValid(&io.MousePos)) f.pointer = Vec2{io.MousePos.x, io.MousePos.y};
  return editors::editor_closes(armed, f, Rect::from_size(at, a.size));
}

bool chord_editor_body(model::FretboardEditor& e, const Rect& r, float scale, const ChordGrid& grid) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGui::SetCursorScreenPos(im(r.min));
  const bool released_over = ImGui::InvisibleButton("##chord_editor", im(Vec2{r.width(), r.height()}));
  const ImGuiIO& io = ImGui::GetIO();
  const float threshold = io.MouseDragThreshold;
  const bool dragged = io.MouseDragMaxDistanceSqr[0] >= threshold * threshold;
  const bool clicked = released_over && !dragged;
  dl->AddRectFilled(im(r.min), im(r.max), IM_COL32(250, 247, 241, 255), 8);
  dl->AddRect(im(r.min), im(r.max), IM_COL32(196, 152, 78, 255), 8, 0, 1.5f);
  const float pad = 0.13f * scale, strip = 0.22f * scale;
  const Vec2 origin = r.min + Vec2{pad, pad};
  if (grid.paint) grid.paint(e.diagram, origin, scale);
  const Rect done{{r.min.x, r.max.y - strip}, r.max};
  const char* label = "Done";
  ImFont* font = ImGui::GetFont();
  const float size = 0.44f * strip;
  const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, label);
  dl->AddText(font, size, ImVec2(done.center().x - ts.x / 2, done.center().y - ts.y / 2), IM_COL32(120, 92, 40, 255), label);
  const Vec2 p{io.MousePos.x, io.MousePos.y};
  const auto cell = [&] { return grid.nearest_cell ? grid.nearest_cell(p, origin, scale) : editors::Cell{}; };
  // A drag starts in the frame the press has moved past the toolkit's threshold, at the cell under
  // the pointer then, once per press. This toolkit does not say which frame a drag begins in, so
  // whether the press under way has begun its drag is kept in the toolkit's own memory of this
  // widget, not in the editor's state.
  const bool active = ImGui::IsItemActive();
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID begun_key = ImGui::GetID("##chord_editor_drag_begun");
  if (active && ImGui::IsMouseDragging(0) && !e.drag_start && !memory->GetBool(begun_key, false)) {
    memory->SetBool(begun_key, true);
    const editors::Cell c = cell();
    // A drag that begins off the frets leaves no start, yet its press is marked: it can't become a
    // barre later, and its release has travelled too far to count as a click.
    if (c.kind == editors::Cell::Kind::Fret) e.drag_start = std::pair{c.fret, static_cast<std::uint8_t>(c.string)};
  }
  if (!active) memory->SetBool(begun_key, false);
  // Deactivation is also seen when the button is let go outside the rectangle, where released_over
  // stays false, so a drag ending out there still finishes.
  if (ImGui::IsItemDeactivated() && dragged && e.drag_start) {
    const auto [fret, string] = *e.drag_start;
    e.drag_start.reset();
    // The stored pair has the fret first, the cell the string first.
    editors::chord_drag_end(e, {editors::Cell::Kind::Fret, string, fret}, cell());
    return false;
  }
  if (!clicked) return false;
  if (done.contains(p)) return true;
  editors::chord_click(e.diagram, cell());
  return false;
}

}  // namespace client::canvas::overlays
