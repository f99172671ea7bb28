/*
 * Draws the floating card that writes a rhythm on one rail of the metric ruler, and reports what
 * the user asked for without changing the rhythm itself. Each frame render_rhythm_editor places
 * the window and paints its frame, then rhythm_editor_ui draws the rows and returns at most one
 * edit for the caller to apply. Palette values are matched by a packed key against those that
 * still fit the measure, and the rest are drawn disabled. The rail and the rests switch belong to
 * the caller, who can load them with editor_choices before drawing and store them with
 * keep_editor_choices afterwards.
 */
#include "client/src/ui/metric_ruler_rhythm_editor/rhythm_editor.hpp"

#include <algorithm>
#include <unordered_set>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/notation_tools/rhythm_edits.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

namespace client::ui::metric_ruler_rhythm_editor {

// The card is drawn with the options bar's widget kit.
using namespace ui::toolbar;

using theme::Vec2;

namespace {

using theme::iv;
using theme::vv;

// Packs a note into one number so that a set can hold it: the value in bits 0 to 3, the dot in bit
// 4, the tuplet in bits 5 to 7 and the rest flag in bit 8. A dotted rest without a tuplet adds 16
// and 256 to its value if None is 0. The value must stay below 16 and the tuplet below 8, or two
// different notes would share a key.
uint32_t note_key(const mr::RhythmNote& n) {
  return uint32_t(n.value) | uint32_t(n.dotted) << 4 | uint32_t(n.tuplet) << 5 | uint32_t(n.rest) << 8;
}

// A 30×34 button with the value's music glyph (and its tuplet number), framed in the toolkit's
// look for the state it is in; the caller disables it when the value does not fit.
Response value_button(Row& row, const mr::RhythmNote& note) {
  row.place(30, 34);
  const std::string label = note.describe();
  const Vec2 at = vv(ImGui::GetCursorScreenPos());
  // All the value buttons carry the same "##value" label, so the row's running count is what keeps
  // their ids apart. It must advance once per button.
  ImGui::PushID(row.count++);
  Response r;
  r.clicked = ImGui::InvisibleButton("##value", ImVec2(30, 34));
  r.hovered = ImGui::IsItemHovered();
  r.held = ImGui::IsItemActive();
  ImGui::PopID();
  r.rect = Rect::from_size(at, {30, 34});
  // The invisible button above has already taken the space and the click, so a button scrolled or
  // clipped out of sight can skip its painting.
  if (ImGui::IsRectVisible(iv(r.rect.min), iv(r.rect.max))) {
    const ImGuiStyle& st = ImGui::GetStyle();
    const theme::WidgetState state = r.held      ? theme::WidgetState::Pressed
                                     : r.hovered ? theme::WidgetState::Hovered
                                                 : theme::WidgetState::Idle;
    // Held is tested before hovered, as in the state above, because a pressed button is normally
    // hovered too. GetColorU32 applies the current style alpha, which is how the fill and outline
    // fade inside BeginDisabled.
    const ImGuiCol bg = r.held ? ImGuiCol_ButtonActive : r.hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
    const theme::StateLook look = theme::widget_look(theme::active_theme(), state);
    ImDrawList* d = ImGui::GetWindowDrawList();
    d->AddRectFilled(iv(r.rect.min), iv(r.rect.max), ImGui::GetColorU32(bg), st.FrameRounding);
    if (look.outline_width > 0 && look.outline.a != 0)
      d->AddRect(iv(r.rect.min), iv(r.rect.max), ImGui::GetColorU32(theme::to_toolkit(look.outline)), st.FrameRounding,
                 0, look.outline_width);
    const std::string glyph = note.glyph();
    // A tuplet's number sits in the top left corner, so its glyph moves 3 points to the right to
    // make room.
    const float shift = note.tuplet != mr::Tuplet::None ? 3.0f : 0.0f;
    const theme::Color32 ink = theme::style_text_color();
    theme::draw_text(d, value_glyph_origin(r.rect, glyph, shift), glyph, 20, ink, theme::Family::Smufl);
    const std::string_view number = tuplet_number(note.tuplet);
    if (!number.empty()) theme::draw_text(d, {r.rect.min.x + 4, r.rect.min.y + 2}, number, 9, ink);
  }
  r.fancy_tooltip(label);
  return r;
}

// The value button, enabled only while the value fits.
bool value_clicked(Row& row, const mr::RhythmNote& note, bool enabled) {
  if (!enabled) ImGui::BeginDisabled();
  const Response r = value_button(row, note);
  if (!enabled) ImGui::EndDisabled();
  note_traced(note.describe(), r.rect, enabled, theme::kTransparent);
  // The click is gated on enabled here as well, so a value that doesn't fit can't produce an edit
  // whatever the button reports.
  return enabled && r.clicked;
}

}  // namespace

// The group's number is the index, so the labels must stay in the order of PaletteGroup's values
// and a new group needs its label at the same place.
std::string_view palette_group_label(mr::PaletteGroup g) {
  static constexpr std::string_view kLabels[] = {"Notes",      "Dotted",     "Triplets", "Quintuplets",
                                                 "Sextuplets", "Septuplets", "Duplets",  "Quadruplets"};
  return kLabels[static_cast<std::size_t>(g)];
}

std::string_view tuplet_number(mr::Tuplet t) {
  switch (t) {
    case mr::Tuplet::Triplet: return "3";
    case mr::Tuplet::Quintuplet: return "5";
    case mr::Tuplet::Sextuplet: return "6";
    case mr::Tuplet::Septuplet: return "7";
    case mr::Tuplet::Duplet: return "2";
    case mr::Tuplet::Quadruplet: return "4";
    case mr::Tuplet::None: return "";
  }
  return "";
}

// Centres on the ink because a music glyph's ink may sit off the middle of its line box. With a
// button from x 0 to 30 and ink starting at 2 and 10 wide, the ink's middle is 7, so the origin is
// 15 - 7 = 8, or 11 with a shift of 3.
Vec2 value_glyph_origin(Rect button, std::string_view glyph, float shift) {
  const Vec2 line = theme::measure_text(glyph, 20, theme::Family::Smufl);
  const std::optional<Rect> ink = theme::text_ink_box(glyph, 20, theme::Family::Smufl);
  const float across = ink ? ink->min.x + ink->width() / 2 : line.x / 2;
  return {button.center().x - across + shift, button.center().y - line.y / 2};
}

// With the screen top at 0, a ruler from 300 to 330 puts the card's bottom edge at 290. A ruler
// starting at exactly 260 is not far enough down, and the card's top goes 10 points under the
// ruler.
EditorPlacement rhythm_editor_placement(Rect ruler, float screen_top) {
  if (ruler.min.y - screen_top > 260) return {{ruler.min.x, ruler.min.y - 10}, true};
  return {{ruler.min.x, ruler.max.y + 10}, false};
}

std::optional<RhythmEdit> rhythm_editor_ui(const mr::MetricRulerConfig& config, const mr::CustomRhythm& rhythm,
                                           mr::Rail& rail, bool& rests) {
  std::optional<RhythmEdit> edit;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  {
    Row row;
    draw_caption(row, "Rhythm");
    if (draw_segment(row, "Top", rail == mr::Rail::Top).fancy_tooltip("Write the top rail").clicked)
      rail = mr::Rail::Top;
    if (draw_segment(row, "Bottom", rail == mr::Rail::Bottom)
            .fancy_tooltip("Write the bottom rail \u2014 the beat until you change it")
            .clicked)
      rail = mr::Rail::Bottom;
    row.space(24);
    if (draw_segment(row, "Done", false)
            .fancy_tooltip("Close the editor \u2014 the metronome keeps playing. Choose Custom again to reopen it.")
            .clicked)
      edit = rhythm_edit::Close{};
  }
  // Read after the Top and Bottom segments, so a click on either shows the other rail's notes and
  // fitting values in this same frame.
  const std::vector<mr::RhythmNote> shown = mr::rail(rhythm, config, rail);
  const std::string status = notation_tools::status_text(config, shown);
  theme::label({status, 11, theme::tokens().text});
  note_traced(status, Rect{vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())}, false, theme::kTransparent);
  theme::label({"Click between two notes on the ruler to join or split their beam", 10, theme::tokens().text_muted});
  {
    Row row;
    if (draw_segment(row, "Note", !rests).fancy_tooltip("Place notes").clicked) rests = false;
    if (draw_segment(row, "Rest", rests).fancy_tooltip("Place rests").clicked) rests = true;
    row.space(8);
    // An empty rail has nothing to take back, so "Remove last" and "Clear" are both disabled.
    const bool any = !shown.empty();
    if (segment_if(row, "Remove last", false, any).fancy_tooltip("Take back the last value").clicked)
      edit = rhythm_edit::RemoveLast{};
    if (segment_if(row, "Clear", false, any).fancy_tooltip("Empty the measure").clicked) edit = rhythm_edit::Clear{};
  }
  // Collects the values that the measure still has room for, given the notes already on this rail
  // and the rests switch, which may have changed just above. The palette below shows its full list
  // and uses this set to enable buttons.
  std::unordered_set<uint32_t> fits;
  for (const auto& [group, values] : mr::rail_options(config, shown, rests))
    for (const auto& n : values) fits.insert(note_key(n));
  for (const auto& [group, values] : mr::palette(config)) {
    Row row;
    row.place(74, 34);
    bool group_fits = false;
    std::vector<mr::RhythmNote> taken;
    for (mr::RhythmNote n : values) {
      // The rest flag is part of the key, so it has to be set before the lookup. It also travels
      // with the note into the Add edit.
      n.rest = rests;
      group_fits |= fits.count(note_key(n)) > 0;
      // The values are gone through twice, because the group label is drawn first and its colour
      // depends on whether any of the group's values fits.
      taken.push_back(n);
    }
    const Vec2 at = vv(ImGui::GetCursorScreenPos());
    ImGui::Dummy(ImVec2(74, 34));
    theme::draw_text(ImGui::GetWindowDrawList(), {at.x, at.y + 11}, palette_group_label(group), 10,
                     group_fits ? theme::tokens().text : theme::tokens().text_faint);
    for (const mr::RhythmNote& n : taken)
      if (value_clicked(row, n, fits.count(note_key(n)) > 0)) edit = rhythm_edit::Add{n};
  }
  ImGui::PopStyleVar();
  return edit;
}

namespace {

constexpr const char* kEditorId = "##metric_ruler_rhythm_editor";

// The two bytes in one value of the toolkit's memory: the rail in the low byte, rests in the next.
std::uint32_t choices_key() { return ImHashStr(kEditorId) ^ 0x52485931u; }

}  // namespace

// Nothing kept yet gives the defaults. A low byte other than Bottom's number reads as Top, and any
// nonzero second byte means rests.
EditorChoices editor_choices() {
  const std::optional<double> kept = theme::temp_get(choices_key());
  if (!kept) return {};
  const auto bytes = static_cast<std::uint32_t>(*kept);
  EditorChoices c;
  c.rail = (bytes & 0xff) == static_cast<std::uint32_t>(mr::Rail::Bottom) ? mr::Rail::Bottom : mr::Rail::Top;
  c.rests = ((bytes >> 8) & 0xff) != 0;
  return c;
}

// Rests add 256 to the rail's number. A double holds any 32-bit whole number exactly, so the bytes
// survive the trip through the toolkit's memory.
void keep_editor_choices(const EditorChoices& c) {
  theme::temp_set(choices_key(), static_cast<double>(static_cast<std::uint32_t>(c.rail) | (c.rests ? 1u << 8 : 0u)));
}

std::optional<RhythmEdit> render_rhythm_editor(Rect ruler, const mr::MetricRulerConfig& config,
                                               const mr::CustomRhythm& rhythm, mr::Rail& rail, bool& rests) {
  EditorPlacement p = rhythm_editor_placement(ruler, 0);
  // Above a ruler with less room over it than the editor's height (its size of the last frame),
  // the editor's top rows, "Done" among them, would stand above the screen out of reach: it goes
  // below the ruler instead.
  if (const ImGuiWindow* last = ImGui::FindWindowByName(kEditorId); p.bottom_left && last && p.at.y - last->Size.y < 0)
    p = {{ruler.min.x, ruler.max.y + 10}, false};
  // The pivot makes the point the card's bottom left or top left corner. With a bottom pivot the
  // card grows upwards as rows are added and keeps its distance from the ruler.
  ImGui::SetNextWindowPos(iv(p.at), ImGuiCond_Always, ImVec2(0, p.bottom_left ? 1.0f : 0.0f));
  // On its first frame the window has no measured size for the room check or the automatic fit, so
  // another frame is requested. This must be asked before Begin, which creates the window.
  if (!ImGui::FindWindowByName(kEditorId)) theme::request_repaint();
  // A floating area in the style's popup frame, as the lists and colour popups: the window draws
  // no background or edge of its own, the frame (its shadow, fill and outline, the popup's
  // corners) is painted behind the card's content.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float rounding = style.PopupRounding;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin(kEditorId, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav);
  // Begin has already used the pushed background and border, so they are popped at once and don't
  // reach tooltips or other windows opened from the card.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  // Painted before the rows, since what is added to a draw list later lies on top.
  theme::draw_popup_frame({vv(w->Pos), vv(w->Pos) + vv(w->Size)}, rounding);
  auto edit = rhythm_editor_ui(config, rhythm, rail, rests);
  ImGui::End();
  return edit;
}

}  // namespace client::ui::metric_ruler_rhythm_editor
