#include "client/src/canvas/overlays/comment_input.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/markdown/render.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

namespace client::canvas::overlays {

namespace {

struct Shown {
  editors::Outcome outcome = editors::Outcome::Stay;
};

// The composer in its own area at a screen point, with the frame's outcome.
Shown composer(const char* area, const char* field, const char* hint, Vec2 at, CommentComposerState& st,
               bool offer_private, bool editing) {
  Shown out;
  // Kept inside the window, by the size it had last frame. The place is settled before the
  // composer begins: moving it afterwards would leave its clipping where it was, and a field
  // moved out of that clipping would take no typing.
  const ImVec2 disp = ImGui::GetIO().DisplaySize;
  ImVec2 pos(at.x, at.y);
  if (const ImGuiWindow* last = ImGui::FindWindowByName(area)) {
    // Moved only as far as it must to lie inside the window; an area larger than the window keeps
    // its top-left corner in it.
    const Vec2 kept = editors::place_editor(at, {last->Size.x, last->Size.y}, Rect{{0, 0}, {disp.x, disp.y}});
    pos = ImVec2(kept.x, kept.y);
  }
  ImGui::SetNextWindowPos(pos);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin(area, nullptr, flags);
  ImGui::PopStyleVar();
  const std::uint32_t id = ImGui::GetID(field);
  const bool had_focus = theme::has_focus(id);
  // A new comment's field takes the focus whenever it has none while it is empty. The editor of a
  // stored comment decides after the composer is drawn, when this frame's controls are known.
  if (!editing && !had_focus && st.buffer.empty()) theme::request_focus(id);
  const ImGuiIO& io = ImGui::GetIO();
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  // Its usual width, narrowed to a window narrower than that (with a margin on each side).
  const float width = std::clamp(disp.x - 16.0f, 240.0f, 520.0f);
  const markdown::ComposerOutput c =
      markdown::render_comment_composer_with_sign(field, st.buffer, &st.sign, offer_private ? &st.private_flag : nullptr, hint, width);
  ImGui::End();
  // Enter without Shift sends, and the field keeps every letter typed before it in this frame
  // (it takes them first) and no line break for it.
  const bool enter = had_focus && c.response.submitted;
  editors::ComposerFrame f;
  f.dismiss = c.cancel;
  f.send = c.save;
  f.escape = escape;
  f.enter = enter;
  f.shift = io.KeyShift;
  f.lost_focus = had_focus && !theme::has_focus(id);
  f.own_control_used = c.changed;
  f.pointer_over = c.hovered;
  out.outcome = editors::composer_outcome(f);
  if (out.outcome != editors::Outcome::Stay && (f.dismiss || f.escape || f.send || f.enter))
    theme::surrender_focus(id);
  if (editing && editors::edit_field_takes_focus(f, theme::has_focus(id))) theme::request_focus(id);
  return out;
}

Vec2 on_screen(Vec2 n, const Rect& full) {
  return {full.min.x + n.x * full.width(), full.min.y + n.y * full.height()};
}

}  // namespace

std::optional<shared::comment_sign::CommentSignSpec> sign_of(const shared::comment_sign::CommentSignDraft& d) {
  if (d.kind == 0) return std::nullopt;
  return shared::comment_sign::CommentSignSpec::make(d.kind, d.alarm, d.dwell_ms);
}

CommentResult comment_input_overlay(CommentComposerState& st, std::uint16_t page, const Rect& full,
                                    const CommentContext& cx) {
  CommentResult out;
  if (!st.open || st.page != page) return out;
  const Vec2 at = on_screen(st.anchor, full);
  if (cx.band && !cx.band->contains(at)) return out;
  const bool offer_private = !editors::comment_to_store(cx.author).empty();
  out.outcome = composer("##comment_input_area", "comment_input_edit", "Add a comment...", at,
                         st, offer_private, false)
                    .outcome;
  if (out.outcome == editors::Outcome::Stay) return out;
  const std::string text = editors::comment_to_store(st.buffer);
  const bool is_private = st.private_flag;
  const auto sign = sign_of(st.sign);
  if (out.outcome == editors::Outcome::Commit && !text.empty()) {
    model::CommentData c{cx.new_id ? cx.new_id() : std::string(), cx.author, page, {st.anchor.x, st.anchor.y}, text,
                         cx.color, cx.now_ms};
    const bool stored = cx.write_new ? cx.write_new(c, is_private, sign)
                                     : editors::commit_new_comment(cx.target, c, is_private, sign);
    if (stored) {
      out.placed = c;
      out.document_changed = true;
    }
  } else {
    out.outcome = editors::Outcome::Cancel;
  }
  st.open = false;
  st.buffer.clear();
  st.private_flag = false;
  st.sign = {};
  return out;
}

CommentResult comment_edit_overlay(CommentComposerState& st, std::uint16_t page, const Rect& full,
                                   const CommentContext& cx) {
  CommentResult out;
  if (!st.editing_id) return out;
  std::optional<model::CommentData> c;
  if (cx.find)
    c = cx.find(*st.editing_id);
  else if (cx.target.doc != nullptr)
    c = editors::find_comment(*cx.target.doc, *st.editing_id);
  if (!c && !cx.find && cx.target.private_cache != nullptr) {
    for (const model::CommentData& own : *cx.target.private_cache)
      if (own.id == *st.editing_id) c = canvas::view_frame::load(own);
  }
  if (!c) return out;
  st.editing_page = c->page_index;
  if (c->page_index != page) return out;
  const Vec2 at = on_screen({c->pos[0], c->pos[1]}, full);
  if (cx.band && !cx.band->contains(at)) return out;
  const bool offer_private = !editors::comment_to_store(cx.author).empty();
  out.outcome = composer("##comment_edit_area", "comment_edit_edit", "Edit your comment...", at, st, offer_private, true)
                    .outcome;
  if (out.outcome == editors::Outcome::Commit)
    out.document_changed = cx.write_edit ? cx.write_edit(*st.editing_id, st.buffer, st.private_flag, sign_of(st.sign))
                                         : editors::save_comment_edit(cx.target, *st.editing_id, st.buffer,
                                                                      st.private_flag, sign_of(st.sign));
  if (out.outcome != editors::Outcome::Stay) st.editing_id.reset();
  return out;
}

}  // namespace client::canvas::overlays
