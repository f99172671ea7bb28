#include "client/src/canvas/overlays/text_input.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/caret.hpp"
#include "client/src/text_graphemes/text_graphemes.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/tools/markup_metrics.hpp"

namespace client::canvas::overlays {

TextInputResult text_input_overlay(TextInputState& st, std::uint16_t page, const Rect& full, float scale,
                                   const TextInputContext& cx) {
  TextInputResult out;
  if (!st.open || st.page != page) return out;
  const Vec2 at{full.min.x + st.anchor.x * full.width(), full.min.y + st.anchor.y * full.height()};
  if (cx.band && !cx.band->contains(at)) return out;
  ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##text_input_area", nullptr, flags);
  ImGui::PopStyleVar();
  const std::uint32_t id = ImGui::GetID("text_input_edit");
  const bool opening = st.focus_request;
  if (st.focus_request) {
    theme::request_focus(id);
    st.focus_request = false;
  } else if (!st.editing_id && !theme::has_focus(id) && st.buffer.empty()) {
    theme::request_focus(id);
  }
  theme::EditorOptions o;
  o.multiline = true;
  o.font_size = cx.size * scale;
  o.text_color = theme::from_unmultiplied(cx.color[0], cx.color[1], cx.color[2], cx.color[3]);
  o.caret_color = o.text_color;
  o.selection = theme::rgba(60, 120, 220, 90);
  o.enter_submits = true;
  // The letters stand where the page paints the stored text: from the click, with no margin, and
  // not cut off where they run past the field's sides. A right-to-left text is stored with its box
  // starting at the click, and the page ends its rows at the box's right edge: the input ends them
  // there too, from the frame its first right-to-left letter is typed in, so that the text does not
  // move when it is stored.
  o.margin = {0, 0};
  o.clip_sides = false;
  o.rows_end_for = [size = cx.size, scale](std::string_view text) -> std::optional<float> {
    if (!bidi::holds_rtl(text)) return std::nullopt;
    return tools::text_box(text, size).width * scale;
  };
  // The page paints a stored text with its rows broken only where the text breaks its lines, so
  // the field does the same: its rows are never wrapped at its width, and the field is as wide as
  // its longest row (150 points at the least) and as tall as its rows (3 at the least), so that
  // what was typed keeps its rows and its place when stored (the field never scrolls) and every
  // letter of it lies inside the field, where a click places the caret.
  const bidi::Layouter rows = bidi::create_bidi_layouter(theme::font_for(theme::Family::Proportional, o.font_size),
                                                         o.font_size);
  o.layouter = [rows](std::string_view text, float) { return rows(text, INFINITY); };
  const bidi::Galley typed = rows(st.buffer, INFINITY);
  o.width = std::max(150.0f, std::ceil(typed.width) + 2);
  // One row more than typed, for the line break a Shift+Enter of this frame may add.
  o.rows = std::max<int>(3, static_cast<int>(typed.rows.size()) + 1);
  // Several Backspace or Delete presses in one frame each take a whole cluster.
  theme::ToolkitEditorRegion ui;
  text_graphemes::grapheme_key_prepass(ui, id, st.buffer);
  theme::EditorOutput e = theme::text_editor(id, st.buffer, o);
  ImGui::End();
  // The press that opened the input (a click or double click on a text) is no click elsewhere:
  // the input keeps the focus it was just given.
  if (opening && e.lost_focus) {
    theme::request_focus(id);
    e.lost_focus = false;
  }

  editors::TextFrame f;
  f.tool_still_valid = editors::text_tool_valid(cx.tool, st.editing_id.has_value());
  f.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  f.lost_focus = e.lost_focus;
  f.enter = e.submitted;
  out.outcome = editors::text_outcome(f);
  if (out.outcome == editors::Outcome::Stay) return out;
  theme::surrender_focus(id);
  if (st.editing_id) {
    if (out.outcome == editors::Outcome::Commit && cx.commit_edit)
      out.document_changed = cx.commit_edit(editors::text_to_store(st.buffer));
  } else if (out.outcome == editors::Outcome::Commit) {
    model::TextData t{cx.new_id ? cx.new_id() : std::string(), cx.author, page, {st.anchor.x, st.anchor.y},
                      st.buffer, cx.color, cx.size};
    out.placed = editors::commit_new_text(cx.target, std::move(t));
    out.document_changed = out.placed.has_value();
  }
  st.open = false;
  st.editing_id.reset();
  st.buffer.clear();
  return out;
}

}  // namespace client::canvas::overlays
