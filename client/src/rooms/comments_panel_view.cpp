#include "client/src/rooms/comments_panel_view.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/markdown/render.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/ui/widgets/controls.hpp"

namespace client::rooms::comments {

namespace th = client::theme;

namespace {

constexpr th::Color32 kGrey = th::rgb(160, 160, 160);
constexpr th::Color32 kTagFill = th::rgb(110, 72, 8);
constexpr th::Color32 kTagText = th::rgb(255, 214, 120);

ImU32 im(th::Color32 c) { return IM_COL32(c.r, c.g, c.b, c.a); }

th::Rect last_rect() {
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

// A footer button; `over` notes that the pointer is on one (the card's own click then waits).
bool small_button(const std::string& label, const std::string& id, th::Rect* rect, bool& over) {
  ImGui::PushID(id.c_str());
  const th::Response r = th::add(th::ButtonSpec{th::StyledText{label, 11, th::tokens().text}, th::tokens().surface_alt,
                                                th::tokens().border, 1, 5, {0, 0}, {8, 3}});
  ImGui::PopID();
  if (rect) *rect = last_rect();
  over = over || r.hovered || r.held;
  return r.clicked;
}

// Places the next footer button beside the last one, or on the next row when it would not fit.
void next_in_row(const std::string& label, float right_edge) {
  const float w = ImGui::CalcTextSize(label.c_str()).x * 11 / std::max(ImGui::GetFontSize(), 1.0f) + 18;
  const float after = ImGui::GetItemRectMax().x + 6;
  if (after + w <= right_edge) {
    ImGui::SameLine(0, 6);
  } else {
    ImGui::Dummy({0, 2});
  }
}

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace

void private_note_tag(const std::string& text) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float size = 10;
  const ImVec2 text_size = ImGui::CalcTextSize(text.c_str());
  const float scale = size / std::max(ImGui::GetFontSize(), 1.0f);
  const ImVec2 inner{text_size.x * scale, text_size.y * scale};
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 end{at.x + inner.x + 10, at.y + inner.y + 2};
  dl->AddRectFilled(at, end, im(kTagFill), 4);
  dl->AddText(ImGui::GetFont(), size, {at.x + 5, at.y + 1}, im(kTagText), text.c_str());
  ImGui::Dummy({end.x - at.x, end.y - at.y});
}

std::optional<PanelAction> render_comments_panel(CommentsPanel& state, const PanelView& view, float width,
                                                 PanelLayout* layout) {
  std::optional<PanelAction> out;
  auto act = [&out](PanelAction::Kind kind, const std::string& id) {
    if (!out) out = PanelAction{kind, id};
  };
  const th::Tokens t = th::tokens();
  if (layout) {
    layout->cards.clear();
    layout->order.clear();
    layout->empty_line = false;
  }

  // Header: the title and the close button at the right.
  th::label({"Comments", 15, t.text});
  ImGui::SameLine(std::max(width - 34, 0.0f));
  if (th::icon_button_sized(th::icon_close, t.text, 34).clicked) act(PanelAction::Kind::Close, "");
  if (layout) layout->close = last_rect();
  ImGui::Dummy({0, 8});

  // Hide Read and the sort order.
  th::fancy_checkbox(state.hide_read, {"Hide Read", 12, t.text});
  if (layout) layout->hide_read = last_rect();
  ImGui::SameLine(0, 8);
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x, 80.0f));
  const std::string current = fmt::format("Sort: {}", sort_label(state.sort));
  if (ImGui::BeginCombo("##comments_sort_dropdown_popup", current.c_str())) {
    for (SortOrder o : {SortOrder::Newest, SortOrder::Oldest, SortOrder::Position}) {
      const std::string label(sort_label(o));
      if (ImGui::Selectable(label.c_str(), state.sort == o)) state.sort = o;
    }
    ImGui::EndCombo();
  }
  if (layout) layout->sort = last_rect();
  ImGui::Dummy({0, 16});

  if (view.cards.empty()) {
    th::label({kNoComments, 13, kGrey}, width);
    if (layout) layout->empty_line = true;
    return out;
  }
  // The list scrolls within what is left of the screen below the controls.
  const float list_height = std::max(ImGui::GetIO().DisplaySize.y - ImGui::GetCursorScreenPos().y - 40, 120.0f);
  ImGui::BeginChild("##comments_list", {width, list_height}, false);
  for (const CommentData& c : view.cards) {
    const bool read = state.read.count(c.id) > 0;
    const bool editing = state.editing == c.id;
    const bool mine = may_change(c, view.viewer);
    CardRects r;
    bool over_button = false;
    ImGui::Dummy({0, 6});
    ImGui::PushID(("comment_card_body" + c.id).c_str());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float inner = std::max(ImGui::GetContentRegionAvail().x - 16, 40.0f);
    ImGui::SetCursorScreenPos({top.x + 8, top.y + 8});
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);

    // Header: the author, the private tag, the time.
    th::label({bidi::bidi_reshape(c.author.empty() ? std::string("You") : c.author), 13, t.text_strong});
    if (view.private_ids.count(c.id)) {
      ImGui::SameLine(0, 6);
      private_note_tag("Private");
    }
    if (const std::string when = card_time(c.timestamp); !when.empty()) {
      const float w = ImGui::CalcTextSize(when.c_str()).x * 10 / std::max(ImGui::GetFontSize(), 1.0f);
      ImGui::SameLine(std::max(inner - w, 0.0f));
      th::label({when, 10, kGrey});
    }
    ImGui::Dummy({0, 4});

    if (editing) {
      const std::string id = "panel_comment_edit" + c.id;
      auto ed = markdown::render_comment_composer_with_sign(id.c_str(), state.edit_buffer, &state.sign,
                                                            view.offer_private ? &state.edit_private : nullptr,
                                                            "Edit your comment...", std::max(inner - 26, 120.0f));
      const bool shift = ImGui::GetIO().KeyShift;
      if (ed.save || (key_pressed(ImGuiKey_Enter) && !shift))
        act(PanelAction::Kind::SaveEdit, c.id);
      else if (ed.cancel || key_pressed(ImGuiKey_Escape))
        act(PanelAction::Kind::CancelEdit, c.id);
    } else {
      markdown::render(c.text, 13);
      ImGui::Dummy({0, 4});
      const float right_edge = top.x + 8 + inner;
      if (small_button(read ? "Mark Unread" : "Mark Read", "read", &r.read, over_button)) act(PanelAction::Kind::ToggleRead, c.id);
      next_in_row("Go to page", right_edge);
      if (small_button("Go to page", "go", &r.go, over_button)) act(PanelAction::Kind::GoTo, c.id);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("Go to this comment");
      if (!mine && view.offers_moderation && view.offers_moderation(c.author)) {
        next_in_row("Report", right_edge);
        if (small_button("Report", "report", &r.report, over_button)) act(PanelAction::Kind::Report, c.id);
        next_in_row("Block", right_edge);
        if (small_button("Block", "block", &r.block, over_button)) act(PanelAction::Kind::Block, c.id);
      }
      if (mine) {
        next_in_row("Edit", right_edge);
        if (small_button("Edit", "edit", &r.edit, over_button)) act(PanelAction::Kind::StartEdit, c.id);
        const std::string del = state.confirm_delete == c.id ? "Confirm?" : "Delete";
        next_in_row(del, right_edge);
        if (small_button(del, "delete", &r.remove, over_button)) act(PanelAction::Kind::Delete, c.id);
      }
    }
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    const ImVec2 group_end = ImGui::GetItemRectMax();
    const ImVec2 bottom{top.x + inner + 16, group_end.y + 8};
    dl->ChannelsSetCurrent(0);
    dl->AddRectFilled(top, bottom, im(read ? t.inset : t.surface_alt), 6);
    dl->AddRect(top, bottom, read ? IM_COL32(74, 61, 41, 30) : IM_COL32(118, 100, 69, 80), 6, 0, 1);
    dl->ChannelsMerge();
    ImGui::SetCursorScreenPos({top.x, bottom.y});
    ImGui::Dummy({0, 0});
    ImGui::PopID();
    r.card = {{top.x, top.y}, {bottom.x, bottom.y}};
    // The whole card goes to its comment, but for its buttons and while it is edited.
    if (!editing && !over_button && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
        ImGui::IsMouseHoveringRect(top, bottom)) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      ImGui::SetTooltip("Go to this comment");
      if (ImGui::IsMouseClicked(0)) act(PanelAction::Kind::GoTo, c.id);
    }
    if (layout) {
      layout->cards[c.id] = r;
      layout->order.push_back(c.id);
    }
  }
  ImGui::EndChild();
  return out;
}

}  // namespace client::rooms::comments
