/*
 * Shows a keyboard or fingerboard diagram enlarged on a floating panel and turns clicks into edits
 * of its data. In a frame the shapes are built first, show_panel paints them and gathers the
 * input, and the click function then resolves the point against the same rectangle, so an edit
 * shows in the next frame. The keyboard panel only raises a finish flag; the fingerboard panel
 * also closes on Escape or an outside click and calls the host's commit.
 */
#include "client/src/instrument_inspectors/inspectors.hpp"

#include <algorithm>
#include <variant>

#include "client/src/canvas/overlays/diagram_editor.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"

namespace client::instrument_inspectors {

namespace pk = shared::piano_keyboard;
namespace vf = shared::violin_fingerboard;

namespace {

constexpr theme::Color32 kPaper = theme::rgb(250, 247, 241);
constexpr theme::Color32 kEdge = theme::rgb(196, 152, 78);
// The keyboard's button outlines repeat these numbers at alpha 128, so a new ink must be set there
// too.
constexpr theme::Color32 kInk = theme::rgb(120, 92, 40);

// Goes into the list first, since the opaque paper would cover shapes painted before it.
void frame_shapes(Shapes& out, Rect r) {
  out.push_back(theme::RectShape{r, 8, kPaper, {}});
  out.push_back(theme::RectShape{r, 8, theme::kTransparent, {1.5f, kEdge}});
}

void done_label(Shapes& out, Rect r) {
  out.push_back(theme::TextShape{
      {r.center().x, r.max.y - kDoneBand / 2}, {0.5f, 0.5f}, "Done", 14, theme::Family::Proportional, kInk});
}

// Takes the full width, edges included, not just the word: in a panel ending at y 400, from 370 to
// 400.
bool in_done_band(Rect r, Vec2 p) {
  return r.min.x <= p.x && p.x <= r.max.x && r.max.y - kDoneBand <= p.y && p.y <= r.max.y;
}

// primary_click has passed show_panel's press test, while any_click is taken without regard to
// hover, which lets closes see clicks outside the panel.
struct Frame {
  std::optional<Vec2> primary_click;
  std::optional<Vec2> any_click;
  bool hovered = false;
  bool escape = false;
};

// Opens the panel's area for this frame and paints the shapes into it.
Frame show_panel(std::string_view id, Rect r, const Shapes& shapes, std::string_view hint) {
  ImGui::SetNextWindowPos({r.min.x, r.min.y});
  ImGui::SetNextWindowSize({r.width(), r.height()});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  const std::string name(id);
  ImGui::Begin(name.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  ImGui::Dummy({r.width(), r.height()});
  theme::paint(ImGui::GetWindowDrawList(), shapes);
  Frame f;
  f.hovered = ImGui::IsWindowHovered();
  const ImGuiIO& io = ImGui::GetIO();
  // A tap on the panel is a click: the primary button let go over it within the drag threshold
  // of a press that came down on it while it was shown. The release of the click that opened the
  // panel (the second of a double click on the diagram) taps nothing.
  const auto press_ms = [&io] { return static_cast<int>(io.MouseClickedTime[ImGuiMouseButton_Left] * 1000.0); };
  // The window's own storage keeps the press time between frames, in whole milliseconds because it
  // is held as an int. A press over the panel at 12.5 s stores 12500, and a release counts only
  // while the last press still reads 12500. A press made elsewhere leaves the older number, or the
  // default -1, and matches nothing.
  ImGuiStorage& memory = *ImGui::GetStateStorage();
  const ImGuiID press_key = ImGui::GetID("press");
  if (f.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) memory.SetInt(press_key, press_ms());
  if (const auto click = canvas::overlays::click_of_button(ImGuiMouseButton_Left);
      click && f.hovered && memory.GetInt(press_key, -1) == press_ms())
    f.primary_click = click;
  f.any_click = canvas::overlays::click_of_any_button();
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  // The hint after the panel's own bare style is gone, so that it takes the theme's tooltip style.
  theme::Response hover;
  hover.rect = r;
  hover.hovered = f.hovered;
  hover.fancy_tooltip(hint);
  f.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  return f;
}

}  // namespace

bool closes(bool& shown, Rect panel, std::optional<Vec2> any_click, bool escape) {
  bool close = false;
  // Tested before shown is set below; the other order would let the opening click close the panel.
  // With the right edge at 208, a click at 209 keeps it open and one at 211 closes it.
  if (shown && any_click && !panel.expand(2, 2).contains(*any_click)) close = true;
  shown = true;
  return close || escape;
}

// ---- keyboard ----

void apply(KeyboardControl c, PianoKeyboardData& d) {
  switch (c) {
    case KeyboardControl::TransposeDown: d.transpose(-1); break;
    case KeyboardControl::TransposeUp: d.transpose(1); break;
    case KeyboardControl::Octaves: d.set_octaves(pk::next_octaves(d.octaves)); break;
    case KeyboardControl::Labels:
      d.labels = d.labels == pk::KeyLabels::Fingers ? pk::KeyLabels::Pitches : pk::KeyLabels::Fingers;
      break;
    case KeyboardControl::Hand:
      d.hand = d.hand == pk::KeyboardHand::Right ? pk::KeyboardHand::Left : pk::KeyboardHand::Right;
      break;
  }
}

std::string label(KeyboardControl c, const PianoKeyboardData& d) {
  switch (c) {
    case KeyboardControl::TransposeDown: return "\u266d down";
    case KeyboardControl::TransposeUp: return "\u266f up";
    case KeyboardControl::Octaves: return std::to_string(pk::clamp_octaves(d.octaves)) + " oct";
    case KeyboardControl::Labels: return d.labels == pk::KeyLabels::Fingers ? "1\u20135" : "C D E";
    case KeyboardControl::Hand: return d.hand == pk::KeyboardHand::Right ? "RH" : "LH";
  }
  return {};
}

Vec2 keyboard_inspector_size(std::uint8_t octaves) {
  const float unit = pk::editor_multiplier(octaves);
  const auto box = pk::box_size(octaves, unit);
  // 86 is both margins (28), the button row (28) and the Done strip (30).
  return {box[0] + 2 * kMargin, box[1] + 86};
}

// The cells split the full width without gaps: at 348 wide each takes 69.6, so cell 2 runs from
// 139.2 to 208.8.
Rect keyboard_button_cell(Rect w, int i) {
  const float step = w.width() / kKeyboardControls;
  return {{w.min.x + static_cast<float>(i) * step, w.max.y - 58},
          {w.min.x + static_cast<float>(i + 1) * step, w.max.y - 30}};
}

Shapes keyboard_inspector_shapes(Rect w, const PianoKeyboardData& d, float unit) {
  Shapes out;
  frame_shapes(out, w);
  canvas::paint::paint_guide_layout(out, pk::layout_at(d, {0, 0}, unit), d.color, w.min + Vec2{kMargin, kMargin}, 1);
  // The index is cast to KeyboardControl, so the enum's order is the order from left to right and
  // kKeyboardControls must match its length.
  for (int i = 0; i < kKeyboardControls; ++i) {
    const Rect cell = keyboard_button_cell(w, i);
    out.push_back(
        theme::RectShape{cell.shrink(3), 4, theme::kTransparent, {1, canvas::paint::record_color({120, 92, 40, 128})}});
    out.push_back(theme::TextShape{
        cell.center(), {0.5f, 0.5f}, label(static_cast<KeyboardControl>(i), d), 12, theme::Family::Proportional, kInk});
  }
  done_label(out, w);
  return out;
}

bool keyboard_inspector_click(Rect w, PianoKeyboardData& d, float unit, Vec2 p) {
  // Tested before the buttons: a point exactly 30 above the bottom lies on the edge of both and
  // counts as Done.
  if (in_done_band(w, p)) return true;
  for (int i = 0; i < kKeyboardControls; ++i) {
    if (keyboard_button_cell(w, i).contains(p)) {
      apply(static_cast<KeyboardControl>(i), d);
      return false;
    }
  }
  // Takes off the same offset the shapes were painted with, so the two must change together.
  const auto key = pk::nearest_key(d.octaves, {0, 0}, unit, {p.x - (w.min.x + kMargin), p.y - (w.min.y + kMargin)});
  if (key) d.tap_key(*key);
  return false;
}

void draw_piano_keyboard_inspector(Rect w, PianoKeyboardData& d, float unit, bool& finish) {
  const Frame f = show_panel(kKeyboardArea, w, keyboard_inspector_shapes(w, d, unit), kKeyboardHint);
  // finish is only ever raised here, so the caller has to clear it beforehand.
  if (f.primary_click && keyboard_inspector_click(w, d, unit, *f.primary_click)) finish = true;
}

// ---- fingerboard ----

Vec2 fingerboard_inspector_size() {
  return {51 * kFingerboardUnit + 2 * kMargin, 78 * kFingerboardUnit + 2 * kMargin + kDoneBand};
}

Vec2 fingerboard_panel_origin(Vec2 at, Rect area) {
  const Vec2 size = fingerboard_inspector_size();
  Vec2 p = at;
  // The far edges are applied first so that the near ones win. In an area from 0 to 1000 a panel
  // asked for at x 900 moves to 792; in one 150 wide x drops to -58, then returns to 0.
  p.x = std::min(p.x, area.max.x - size.x);
  p.y = std::min(p.y, area.max.y - size.y);
  p.x = std::max(p.x, area.min.x);
  p.y = std::max(p.y, area.min.y);
  return p;
}

Shapes fingerboard_inspector_shapes(Rect panel, const ViolinFingerboardData& d) {
  Shapes out;
  frame_shapes(out, panel);
  canvas::paint::paint_guide_layout(out, vf::layout_at(d, 0, 0, kFingerboardUnit), d.color,
                                    panel.min + Vec2{kMargin, kMargin}, 1);
  done_label(out, panel);
  return out;
}

bool fingerboard_inspector_click(Rect panel, ViolinFingerboardData& d, Vec2 p) {
  if (in_done_band(panel, p)) return true;
  const auto cell =
      vf::nearest_cell(0, 0, kFingerboardUnit, p.x - (panel.min.x + kMargin), p.y - (panel.min.y + kMargin));
  if (!cell) return false;
  if (const auto* dot = std::get_if<vf::fingerboard_cell::Dot>(&*cell))
    d.tap_dot(dot->string, dot->slot);
  else if (const auto* bracket = std::get_if<vf::fingerboard_cell::Bracket>(&*cell))
    d.toggle_bracket(bracket->string, bracket->lower_slot);
  return false;
}

void draw_violin_fingerboard_inspector(ViolinFingerboardEditor& e, Vec2 diagram_on_screen, Rect board_area,
                                       const FingerboardInspectorHost& host) {
  const Rect panel =
      Rect::from_size(fingerboard_panel_origin(diagram_on_screen, board_area), fingerboard_inspector_size());
  const Frame f = show_panel(kFingerboardArea, panel, fingerboard_inspector_shapes(panel, e.working), kFingerboardHint);
  bool close = false;
  if (f.primary_click) close = fingerboard_inspector_click(panel, e.working, *f.primary_click);
  if (host.request_repaint) host.request_repaint();
  // Called even when Done has closed the panel, because closes also records that it was shown;
  // joining the results leaves one commit for the frame.
  if (closes(e.shown, panel, f.any_click, f.escape)) close = true;
  if (close && host.commit) host.commit();
}

}  // namespace client::instrument_inspectors
