/*
 * Draws the comments panel with ImGui: the header, the read filter, the sort dropdown and a
 * scrolling list of cards, each with its text or its editor. Widgets write the filter, the sort
 * order and the edit draft straight into the panel's state. Everything else leaves as one
 * PanelAction for the caller to carry out. The cards are drawn in the order given, so sorting and
 * filtering must already have been done. When a layout is passed, it receives the rectangles of
 * what was drawn in this frame.
 */
#include "client/src/rooms/comments_panel_view.hpp"

#include <algorithm>
#include <array>
#include <cfloat>

#include <fmt/format.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/markdown/render.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/ui/moderation/moderation_dialogs.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

namespace client::rooms::comments {

namespace th = client::theme;

namespace {

constexpr th::Color32 kGrey = th::rgb(160, 160, 160);

ImU32 im(th::Color32 c) { return th::to_toolkit(c); }

using theme::last_rect;

// A footer button; `over` notes that the pointer is on one (the card's own click then waits).
bool small_button(const std::string& label, const std::string& id, th::Rect* rect, bool& over,
                  std::optional<th::Color32> ink = std::nullopt) {
  ImGui::PushID(id.c_str());
  const th::Color32 text = ink.value_or(th::tokens().text);
  const theme::Response r = theme::add(theme::ButtonSpec{
      theme::StyledText{label, 11, text}, th::tokens().surface_alt, th::tokens().border, 1, 5, {0, 0}, {8, 3}});
  ImGui::PopID();
  if (rect) *rect = last_rect();
  // Or-ed into `over`, so one flag gathers all buttons of a card. `held` counts as well: a press
  // that began on a button and slid off it still belongs to the button.
  over = over || r.hovered || r.held;
  return r.clicked;
}

// Places the next footer button beside the last one, or on the next row when it would not fit.
void next_in_row(const std::string& label, float right_edge) {
  // Estimates the button's width before it is drawn: the text width scaled from the current font
  // size to 11, plus 18 for the 8 of padding at each side and 2 more. A label 60 wide at size 20
  // gives 33 + 18 = 51. Size and padding must stay in step with small_button. The lower bound of 1
  // avoids dividing by zero.
  const float w = ImGui::CalcTextSize(label.c_str()).x * 11 / std::max(ImGui::GetFontSize(), 1.0f) + 18;
  // Reads the last item's rectangle, so this has to be called right after the previous button,
  // with no other item between.
  const float after = ImGui::GetItemRectMax().x + 6;
  if (after + w <= right_edge) {
    ImGui::SameLine(0, 6);
  } else {
    // ImGui has already moved the cursor down by the item spacing; taking that off and adding 2
    // leaves the smaller gap. With a spacing of 8 the cursor goes up by 6.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + 2);  // rows of the footer 2 apart
  }
}

// The false turns key repeat off, so holding Enter or Escape counts as one press.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace

namespace {

constexpr th::Color32 kCheck = th::rgb(210, 160, 92);

// A vertical arrow from `top` to `top + height`, its head at the top (up) or the bottom.
void paint_arrow(ImDrawList* dl, ImU32 colour, float x, float top, float height, bool up, float head_half,
                 float head_depth, float stroke) {
  // The two head strokes start `head_depth` inside the shaft and meet at the tip. For top 10,
  // height 9 and depth 2.5, an upward arrow has its tip at 10 and its strokes from 12.5; a
  // downward one has 19 and 16.5.
  const float tip = up ? top : top + height;
  const float back = up ? tip + head_depth : tip - head_depth;
  dl->AddLine({x, top}, {x, top + height}, colour, stroke);
  dl->AddLine({x - head_half, back}, {x, tip}, colour, stroke);
  dl->AddLine({x + head_half, back}, {x, tip}, colour, stroke);
}

void text_at(ImDrawList* dl, float size, ImVec2 at, ImU32 colour, std::string_view text) {
  // Both ends of the text are passed, so the view need not be null-terminated.
  dl->AddText(ImGui::GetFont(), size, at, colour, text.data(), text.data() + text.size());
}

float text_height(float size) { return size; }

}  // namespace

void paint_position_icon(ImDrawList* dl, ImU32 colour, ImVec2 c) {
  dl->AddCircle(c, 3.5f, colour, 20, 1.5f);
  dl->AddLine({c.x - 5, c.y}, {c.x + 5, c.y}, colour, 1.5f);
  dl->AddLine({c.x, c.y - 5}, {c.x, c.y + 5}, colour, 1.5f);
}

// The closed control is an invisible button painted by hand, and the list is a popup placed 4
// below it at the same width. Picking a row writes `order` directly and closes the popup.
void draw_comment_sort_dropdown(SortOrder& order, PanelLayout* layout) {
  const th::Tokens t = th::tokens();
  const ImGuiID popup = ImGui::GetID("comments_sort_dropdown_popup");
  // Read before the button is handled, so the colours, the chevron and the press test below all
  // use the same answer for this frame.
  const bool open = ImGui::IsPopupOpen(popup, 0);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 80.0f);
  const bool clicked = ImGui::InvisibleButton("##comments_sort", {width, 26});
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  if (layout) layout->sort = {{a.x, a.y}, {b.x, b.y}};
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const th::Color32 fill = open ? t.accent_wash : hovered ? t.surface_alt : t.surface;
  const th::Color32 edge = open ? t.accent : hovered ? t.text_muted : t.border;
  dl->AddRectFilled(a, b, im(fill), 6);
  dl->AddRect(a, b, im(edge), 6, 0, 1);
  const float mid = (a.y + b.y) / 2;
  const ImU32 ink = im(t.text_muted);
  paint_arrow(dl, ink, a.x + 7.5f, mid - 4.5f, 9, true, 2, 2.5f, 1.5f);
  paint_arrow(dl, ink, a.x + 12.5f, mid - 4.5f, 9, false, 2, 2.5f, 1.5f);
  text_at(dl, 11.5f, {a.x + 20, mid - text_height(11.5f) / 2}, ink, "Sort:");
  const float sort_w = ImGui::GetFont()->CalcTextSizeA(11.5f, FLT_MAX, 0, "Sort:").x;
  text_at(dl, 12, {a.x + 20 + sort_w + 4, mid - text_height(12) / 2}, im(t.text_strong), sort_label(order));
  // The chevron: down while closed, up while open.
  const float cx = b.x - 10, dy = open ? -2.0f : 2.0f;
  dl->AddLine({cx - 4, mid - dy}, {cx, mid + dy}, ink, 1.5f);
  dl->AddLine({cx + 4, mid - dy}, {cx, mid + dy}, ink, 1.5f);
  // A press outside the open popup closes it already; the release then must not open it again.
  ImGuiStorage* store = ImGui::GetStateStorage();
  // Press and release usually fall in different frames, so the answer is kept in the window's
  // state storage; a local variable would be gone by the release.
  const ImGuiID open_at_press = ImGui::GetID("comments_sort_open_at_press");
  if (ImGui::IsItemActivated()) store->SetBool(open_at_press, open);
  if (clicked && !store->GetBool(open_at_press, false)) ImGui::OpenPopupEx(popup, ImGuiPopupFlags_None);

  ImGui::SetNextWindowPos({a.x, b.y + 4});
  ImGui::SetNextWindowSize({width, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 3});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 3});
  // Cleared first, because the block that sets it runs only while the popup is open.
  if (layout) layout->sort_open = false;
  if (ImGui::BeginPopupEx(popup, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove)) {
    if (layout) layout->sort_open = true;
    ImDrawList* pl = ImGui::GetWindowDrawList();
    int n = 0;
    for (SortOrder o : {SortOrder::Newest, SortOrder::Oldest, SortOrder::Position}) {
      // The three rows share the label "##sort_row"; the pushed number keeps their ids apart.
      ImGui::PushID(n);
      const bool picked = ImGui::InvisibleButton("##sort_row", {width, 26});
      const bool over = ImGui::IsItemHovered();
      const ImVec2 ra = ImGui::GetItemRectMin(), rb = ImGui::GetItemRectMax();
      if (layout) layout->sort_rows[static_cast<std::size_t>(n)] = {{ra.x, ra.y}, {rb.x, rb.y}};
      const float rm = (ra.y + rb.y) / 2;
      if (o == order)
        pl->AddRectFilled({ra.x + 3, ra.y}, {rb.x - 3, rb.y}, im(t.accent_wash), 5);
      else if (over)
        pl->AddRectFilled({ra.x + 3, ra.y}, {rb.x - 3, rb.y}, im(t.surface_alt), 5);
      if (over) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      const ImU32 icon = im(o == order ? t.text_strong : t.text_muted);
      if (o == SortOrder::Position)
        paint_position_icon(pl, icon, {ra.x + 12, rm});
      else
        paint_arrow(pl, icon, ra.x + 12, rm - 4.5f, 9, o == SortOrder::Oldest, 2.5f, 2.5f, 1.3f);
      text_at(pl, 12, {ra.x + 24, rm - text_height(12) / 2}, im(t.text), sort_label(o));
      if (o == order) {
        const float kx = rb.x - 12;
        pl->AddLine({kx - 4, rm}, {kx - 1.5f, rm + 3}, im(kCheck), 1.6f);
        pl->AddLine({kx - 1.5f, rm + 3}, {kx + 4, rm - 3.5f}, im(kCheck), 1.6f);
      }
      if (picked) {
        order = o;
        ImGui::CloseCurrentPopup();
      }
      ImGui::PopID();
      ++n;
    }
    ImGui::EndPopup();
  }
  // Matches the two pushes above and stands outside the block, because they happen whether or not
  // the popup is open. EndPopup, by contrast, belongs only to a BeginPopupEx that returned true.
  ImGui::PopStyleVar(2);
}

std::optional<PanelAction> render_comments_panel(CommentsPanel& state, const PanelView& view, float width,
                                                 PanelLayout* layout) {
  std::optional<PanelAction> out;
  auto act = [&out](PanelAction::Kind kind, const std::string& id) {
    // The first action of a frame wins and later ones are dropped, so the order of the calls below
    // is also their priority.
    if (!out) out = PanelAction{kind, id};
  };
  const th::Tokens t = th::tokens();
  // Body text inside the panel (the comments' own text) is 13 points.
  const th::BodyTextStyle body_text(13);
  if (layout) {
    // The caller may pass the same layout each frame; without clearing, cards no longer drawn
    // would keep their old rectangles.
    layout->cards.clear();
    layout->order.clear();
    layout->empty_line = false;
  }

  // Header: the title and the close button at the right.
  theme::label({"Comments", 15, t.text});
  ImGui::SameLine(std::max(width - 34, 0.0f));
  if (theme::icon_button_sized(th::icon_close, t.text, 34).clicked) act(PanelAction::Kind::Close, "");
  if (layout) layout->close = last_rect();
  theme::extra_gap(8);

  // Hide Read and the sort order.
  theme::fancy_checkbox(state.hide_read, {"Hide Read", 12, t.text});
  if (layout) layout->hide_read = last_rect();
  ImGui::SameLine(0, 8);
  draw_comment_sort_dropdown(state.sort, layout);
  theme::extra_gap(16);

  if (view.cards.empty()) {
    theme::label({kNoComments, 13, kGrey}, width);
    if (layout) layout->empty_line = true;
    // Leaves before BeginChild, so there is no child window to end on this path.
    return out;
  }
  // The list scrolls within what is left of the screen below the controls.
  const float list_height = std::max(ImGui::GetIO().DisplaySize.y - ImGui::GetCursorScreenPos().y - 40, 120.0f);
  // The result is not tested, because ImGui wants EndChild called whatever BeginChild returns.
  ImGui::BeginChild("##comments_list", {width, list_height}, false);
  for (const CommentData& c : view.cards) {
    const bool read = state.read.count(c.id) > 0;
    const bool editing = state.editing == c.id;
    const bool mine = may_change(c, view.viewer);
    CardRects r;
    bool over_button = false;
    theme::extra_gap(6);
    // The id comes from the comment and not from its place in the list, so a card's widgets keep
    // their state when the order changes.
    ImGui::PushID(("comment_card_body" + c.id).c_str());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The card's background depends on the height of its content, known only after drawing it. The
    // content therefore goes into channel 1 first and the background into channel 0 later; merging
    // puts the background underneath.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // Leaves a margin of 8 at each side: 300 available gives 284 for the content, and never less
    // than 40.
    const float inner = std::max(ImGui::GetContentRegionAvail().x - 16, 40.0f);
    ImGui::SetCursorScreenPos({top.x + 8, top.y + 8});
    // The group makes everything inside the card one item, whose rectangle later gives the card's
    // lower edge.
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);

    // Header: the author, the private tag, the time.
    theme::label({bidi::bidi_reshape(c.author.empty() ? std::string("You") : c.author), 13, t.text_strong});
    if (view.private_ids.count(c.id)) {
      ImGui::SameLine(0, 6);
      theme::private_note_tag("Private");
    }
    if (const std::string when = card_time(c.timestamp); !when.empty()) {
      // Scales the measured width to size 10 so that the time ends at the right edge: for an inner
      // width of 284 and a text of 60 it starts at 224. A long header cannot push the offset below
      // zero.
      const float w = ImGui::CalcTextSize(when.c_str()).x * 10 / std::max(ImGui::GetFontSize(), 1.0f);
      ImGui::SameLine(std::max(inner - w, 0.0f));
      theme::label({when, 10, kGrey});
    }
    theme::extra_gap(4);

    if (editing) {
      const std::string id = "panel_comment_edit" + c.id;
      // The field leaves an Escape that is a dialog's (it would end the typing behind it).
      if (view.dialog_has_keys) theme::consume_key(ImGui::GetKeyIndex(ImGuiKey_Escape));
      // Edits the draft in the panel's state, not the comment itself, so nothing is stored until
      // SaveEdit is carried out. Where privacy is not offered the composer gets a null pointer,
      // and edit_private keeps what start_edit loaded.
      auto ed = markdown::render_comment_composer_with_sign(id.c_str(), state.edit_buffer, &state.sign,
                                                            view.offer_private ? &state.edit_private : nullptr,
                                                            "Edit your comment...", std::max(inner - 26, 120.0f));
      const bool shift = ImGui::GetIO().KeyShift;
      // Enter saves and Shift+Enter does not. Saving is tested before cancelling, so it wins when
      // both come in one frame.
      if (ed.save || (key_pressed(ImGuiKey_Enter) && !shift))
        act(PanelAction::Kind::SaveEdit, c.id);
      else if (ed.cancel || (!view.dialog_has_keys && key_pressed(ImGuiKey_Escape)))
        act(PanelAction::Kind::CancelEdit, c.id);
    } else {
      markdown::render(c.text);
      theme::extra_gap(4);
      const float right_edge = top.x + 8 + inner;
      if (small_button(read ? "Mark Unread" : "Mark Read", "read", &r.read, over_button)) act(PanelAction::Kind::ToggleRead, c.id);
      next_in_row("Go to page", right_edge);
      if (small_button("Go to page", "go", &r.go, over_button)) act(PanelAction::Kind::GoTo, c.id);
      if (ImGui::IsItemHovered()) theme::hover_text("Go to this comment");
      // The check may be unset, so it is tested before it is called. Report and Block show only on
      // other people's comments, Edit and Delete only on the viewer's own.
      if (!mine && view.offers_moderation && view.offers_moderation(c.author)) {
        next_in_row("Report", right_edge);
        // Report in the moderation windows' muted colour, Block in their danger colour.
        const ui::moderation::DialogColors mc = ui::moderation::dialog_colors(th::active_theme());
        if (small_button("Report", "report", &r.report, over_button, mc.muted)) act(PanelAction::Kind::Report, c.id);
        next_in_row("Block", right_edge);
        if (small_button("Block", "block", &r.block, over_button, mc.danger)) act(PanelAction::Kind::Block, c.id);
      }
      if (mine) {
        next_in_row("Edit", right_edge);
        if (small_button("Edit", "edit", &r.edit, over_button)) act(PanelAction::Kind::StartEdit, c.id);
        // The id stays "delete" while the label changes, and the changed label is also what
        // next_in_row measures. The action goes out on both presses alike;
        // CommentsPanel::press_delete is what tells the first from the second.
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
    // Puts the cursor at the card's lower edge, past the padding that the group does not include.
    // The empty Dummy submits an item there, so the scrolling area reaches down to it.
    ImGui::SetCursorScreenPos({top.x, bottom.y});
    ImGui::Dummy({0, 0});
    ImGui::PopID();
    r.card = {{top.x, top.y}, {bottom.x, bottom.y}};
    // The whole card goes to its comment, but for its buttons and while it is edited.
    if (!editing && !over_button && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
        ImGui::IsMouseHoveringRect(top, bottom)) {
      // IsMouseHoveringRect clips to the visible part of the window, so the part of a card
      // scrolled out of the list takes no clicks.
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      theme::hover_text("Go to this comment");
      // Acts on the press, not the release. Buttons drawn earlier in this card have already set
      // over_button by now, which keeps a press on one of them from also jumping to the page.
      if (ImGui::IsMouseClicked(0)) act(PanelAction::Kind::GoTo, c.id);
    }
    if (layout) {
      layout->cards[c.id] = r;
      // Records the drawing order on its own, since `cards` is looked up by comment id.
      layout->order.push_back(c.id);
    }
  }
  ImGui::EndChild();
  return out;
}

}  // namespace client::rooms::comments
