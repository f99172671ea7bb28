/*
 * Draws pending invitations as cards in the page's flow or as one banner window, and returns a
 * click to the caller as an action; no request is sent from here. Both forms share the sentence,
 * the two buttons and card_frame, but they find the frame's size differently: a list card knows
 * its height only after its content is laid out, while the banner takes the size of its ImGui
 * window. Colours follow the active theme on each call.
 */
#include "client/src/start_page/invitation_cards.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "client/src/api/conventions.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::start_page {

namespace th = client::theme;

std::string invitation_sentence(const api::PendingInvitation& inv, bool banner) {
  // A missing name and one made of blanks alone both end up empty here and get the wording without
  // a name.
  const std::string room = inv.room_name ? api::trim_unicode(*inv.room_name) : std::string();
  if (room.empty()) return inv.from + (banner ? " invited you to join a room" : " invited you to a room");
  return inv.from + (banner ? " invited you to join room " : " invited you to ") + room;
}

theme::ChipStyle join_style(th::AppTheme theme) {
  using th::rgb;
  switch (theme) {
    case th::AppTheme::DarkRosewood:
      return {rgb(0xD2, 0xA0, 0x5C), rgb(0x26, 0x1A, 0x0E), th::from_unmultiplied(0xFF, 0xFF, 0xFF, 0x38), 16};
    case th::AppTheme::IvoryWhite: return {rgb(0x56, 0x56, 0x5A), rgb(0xFF, 0xFF, 0xFF), rgb(0x76, 0x76, 0x7C), 16};
    case th::AppTheme::Spruce: return {rgb(0x93, 0x56, 0x18), rgb(0xFF, 0xFF, 0xFF), rgb(0xBA, 0x77, 0x28), 16};
    case th::AppTheme::Nocturn: return {rgb(0x1C, 0x69, 0xC4), rgb(0xFF, 0xFF, 0xFF), rgb(0x2D, 0x82, 0xE6), 16};
    // Leaves the switch for the return below it, which also serves a value outside the enum.
    case th::AppTheme::SonataGold: break;
  }
  return {rgb(0x94, 0x55, 0x17), rgb(0xFF, 0xFF, 0xFF), rgb(0xBA, 0x77, 0x28), 16};
}

namespace {

th::Color32 card_fill() {
  return th::active_theme() == th::AppTheme::Spruce ? th::rgb(0xFA, 0xF5, 0xEC) : th::tokens().surface;
}

theme::Response join_button() {
  theme::ButtonSpec b = theme::chip("Join", join_style(th::active_theme()));
  b.padding = {10, 4};
  b.rounding = 12;
  return theme::add(b);
}

theme::Response dismiss_button() {
  theme::ButtonSpec b{{"Dismiss", 13, th::tokens().text_muted}, th::kTransparent, th::kTransparent, 0, 0, {0, 34}, {10, 4}};
  return theme::add(b);
}

// The card frame: 16 points of margin left and right, 12 above and below, corner radius 20.
void card_frame(const th::Rect& r) {
  th::paint(ImGui::GetWindowDrawList(), th::RectShape{r, 20, card_fill(), {1, th::tokens().border}});
}

}  // namespace

std::optional<InvitationAnswer> render_invitations(const std::vector<api::PendingInvitation>& list,
                                                   std::vector<InvitationRects>* drawn) {
  std::optional<InvitationAnswer> answer;
  if (list.empty()) return answer;
  const th::Tokens& t = th::tokens();
  theme::extra_gap(4);
  for (const api::PendingInvitation& inv : list) {
    ImGui::PushID(static_cast<int>(inv.id));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImDrawListSplitter split;
    // The content goes into the upper channel first, because the frame's height depends on how the
    // sentence wraps. The frame is drawn into channel 0 afterwards, and Merge puts that channel
    // first, so it lies underneath.
    split.Split(dl, 2);
    split.SetCurrentChannel(dl, 1);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos({start.x + 16, start.y + 12});
    ImGui::BeginGroup();
    const std::string line = invitation_sentence(inv, false);
    // Both labels, 10 points of padding on each side of each, and the gap of 12 between the
    // buttons. If the labels measure 28 and 46 this is 126, and a card 500 wide leaves its
    // sentence 500 - 32 - 126 - 12 = 330 points. The numbers must follow those in join_button and
    // dismiss_button.
    const float buttons = th::measure_text("Join", 16).x + th::measure_text("Dismiss", 13).x + 4 * 10 + 12;
    const theme::Response said = theme::label({bidi::bidi_reshape(line), 14, t.text}, std::max(60.0f, width - 32 - buttons - 12));
    // The 17 below is half of the 34 given as Dismiss's height, which sets the buttons level with
    // the middle of a wrapped sentence. The clamp stops a short sentence from lifting them into
    // the top margin.
    ImGui::SameLine();
    // Laid out from the right end, the row's items centred on the sentence.
    ImGui::SetCursorScreenPos({start.x + width - 16 - buttons, std::max(start.y + 12, said.rect.center().y - 17)});
    const theme::Response join = join_button();
    ImGui::SameLine(0, 12);
    const theme::Response dismiss = dismiss_button();
    ImGui::EndGroup();
    // The group ends with the taller of sentence and buttons, so the bottom margin is right for
    // both.
    const float bottom = ImGui::GetItemRectMax().y + 12;
    ImGui::SetCursorScreenPos({start.x, bottom});
    ImGui::Dummy({width, 4});
    split.SetCurrentChannel(dl, 0);
    card_frame({{start.x, start.y}, {start.x + width, bottom}});
    split.Merge(dl);
    if (join.clicked) answer = InvitationAnswer{InvitationAction::Accept, inv.id};
    if (dismiss.clicked) answer = InvitationAnswer{InvitationAction::Decline, inv.id};
    // Rectangles are appended and the vector is not cleared here, so the caller empties it between
    // frames.
    if (drawn) drawn->push_back({inv.id, join.rect, dismiss.rect});
    ImGui::PopID();
  }
  return answer;
}

std::optional<InvitationAction> render_invitation_banner(const api::PendingInvitation& inv, BannerRects* drawn) {
  const th::Tokens& t = th::tokens();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot {1, 0} pins the window's top-right corner: a larger banner grows to the left and
  // downwards.
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x - 16, vp->WorkPos.y + 16}, ImGuiCond_Always, {1, 0});
  // The sentence's 320 points plus 16 of padding on each side; the height is left free.
  ImGui::SetNextWindowSizeConstraints({0, 0}, {320 + 32, FLT_MAX});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 12));
  ImGui::Begin("invitation_banner", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const th::Rect window{{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRectFullScreen();
  card_frame(window);
  dl->PopClipRect();
  std::optional<InvitationAction> answer;
  theme::label({bidi::bidi_reshape(invitation_sentence(inv, true)), 14, t.text}, 320);
  theme::extra_gap(8);
  const theme::Response join = join_button();
  ImGui::SameLine(0, 12);
  const theme::Response dismiss = dismiss_button();
  ImGui::SameLine(0, 12);
  theme::Response hide = theme::icon_button_sized(th::icon_close, t.text_muted, 22);
  hide.fancy_tooltip("Hide this. The invitation stays on your dashboard.");
  ImGui::End();
  if (join.clicked) answer = InvitationAction::Accept;
  if (dismiss.clicked) answer = InvitationAction::Decline;
  if (hide.clicked) answer = InvitationAction::Hide;
  if (drawn) *drawn = {window, join.rect, dismiss.rect, hide.rect};
  return answer;
}

}  // namespace client::start_page
