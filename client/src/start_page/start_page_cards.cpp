// The start page's cards: the invitations, joining or creating a room, and the people strip of
// recent collaborators.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "imgui.h"
#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/start_page/dialogs.hpp"
#include "client/src/start_page/invitation_cards.hpp"
#include "client/src/start_page/page_frame.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/toolkit_window.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/base_controls.hpp"
#include "shared/src/room_code/room_code.hpp"

namespace client::start_page::page_frame {

namespace {

// Reserves a 26-point square, paints the icon inset by 3 points on each side (so 20 across) and
// sets the title beside it. `icon` only appends shapes to the list it is given; nothing shows
// until `paint_here` draws them. The title is also recorded in the layout's texts.
void card_heading(Frame& f, void (*icon)(theme::Shapes&, theme::Rect, theme::Color32), std::string_view title) {
  ImGui::Dummy({26, 26});
  const theme::Rect square = last_rect();
  theme::Shapes shapes;
  icon(shapes, {{square.min.x + 3, square.min.y + 3}, {square.max.x - 3, square.max.y - 3}}, theme::tokens().accent);
  theme::paint_here(shapes);
  ImGui::SameLine(0, 8);
  theme::title(title, 17);
  f.layout.texts.emplace_back(title);
  // ImGui adds ItemSpacing.y after the spacer too, so that amount is taken off its height: with a
  // spacing of 3 the spacer is 1 tall and moves the cursor down 4 in all.
  ImGui::Dummy({0, 4 - ImGui::GetStyle().ItemSpacing.y});
}

}  // namespace

// Draws nothing at all without invitations, not even the gap below the card, so the cards that
// follow move up. `pad` is extra height added inside the card, at its end.
void invitations_card(Frame& f, float pad) {
  if (!f.view.invitations || f.view.invitations->empty()) return;
  theme::card("invitations", [&] {
    card_heading(f, theme::icon_person, "Invitations");
    std::vector<InvitationRects> drawn;
    const auto answer = render_invitations(*f.view.invitations, &drawn);
    for (const InvitationRects& r : drawn) f.layout.invitations.push_back({r.id, r.accept, r.decline});
    for (const auto& inv : *f.view.invitations) f.layout.texts.push_back(invitation_sentence(inv, false));
    // The answer is reduced to a flag: true for Accept, false for any other action. It replaces an
    // action already put in the slot this frame.
    if (answer) set_action(f.action, act::AnswerInvitation{answer->id, answer->action == InvitationAction::Accept});
    if (pad > 0) ImGui::Dummy({0, pad});
  });
  ImGui::Dummy({0, 16 - ImGui::GetStyle().ItemSpacing.y});
}

namespace {

// The "Create a Room" pill: an accent outline, a plus on an accent disc, the label in accent; its
// fill warms towards the raised surface under the pointer.
bool create_room_button(theme::Rect& where) {
  const theme::Tokens t = theme::tokens();
  // The label starts 36 points in (disc centre at 17, radius 11, gap 8) and keeps 16 points to its
  // right. `join_card` repeats this sum to size its code field, so the two must change together.
  const float width = theme::measure_text("Create a Room", 14).x + 36 + 16;
  const bool clicked = ImGui::InvisibleButton("##create_room", {width, 44});
  where = last_rect();
  // Both queries refer to the last item submitted, so they must stay ahead of any further item.
  const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID hover_id = ImGui::GetID("create_room_hover");
  // The hover fade runs from 0 to 1 and lives in the window's storage between frames. A full fade
  // takes 0.12 seconds: at 60 frames a second each step is about 0.14, so it ends on the eighth
  // frame.
  float h = memory->GetFloat(hover_id, 0.0f);
  const float step = ImGui::GetIO().DeltaTime / 0.12f;
  const float next = std::clamp(h + (hovered ? step : -step), 0.0f, 1.0f);
  if (next != h) {
    memory->SetFloat(hover_id, next);
    h = next;
  }
  const theme::Color32 raised = t.surface_alt;
  // Hovering carries the fill at most half way to the raised colour, as `h` is halved; pressing
  // shows the full raised colour at once.
  const theme::Color32 fill = held ? raised : theme::lerp_opaque(t.surface, raised, std::clamp(h / 2, 0.0f, 1.0f));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // A corner radius of 22 is half the 44-point height, which rounds the ends into a pill.
  theme::paint(dl, theme::RectShape{where, 22, fill, {1.5f, t.accent}});
  const theme::Vec2 disc{where.min.x + 17, where.center().y};
  theme::paint(dl, theme::CircleShape{disc, 11, t.accent, {}});
  theme::paint(dl, theme::PathShape{{{disc.x - 5, disc.y}, {disc.x + 5, disc.y}}, false, {}, {2, t.surface}});
  theme::paint(dl, theme::PathShape{{{disc.x, disc.y - 5}, {disc.x, disc.y + 5}}, false, {}, {2, t.surface}});
  theme::draw_text_anchored(dl, {disc.x + 11 + 8, disc.y}, {0, 0.5f}, "Create a Room", 14, t.accent);
  if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    theme::hover_text("Open a score and invite people to play it with you");
  }
  return clicked;
}

}  // namespace

void join_card(Frame& f, float pad) {
  f.layout.join_card = theme::card("join_room", [&] {
                         card_heading(f, theme::icon_room, "Rooms");
                         const theme::Tokens t = theme::tokens();
                         // Both the service and a signed-in identity are needed. Otherwise the
                         // card holds only the note, and the rectangles of the field and both
                         // buttons are not set here.
                         if (!f.view.rooms_available || !f.view.identity) {
                           theme::label({std::string(kRoomsNeedAccount), 13, t.text_muted},
                                        std::max(ImGui::GetContentRegionAvail().x, 1.0f));
                           f.layout.texts.emplace_back(kRoomsNeedAccount);
                           // The early return skips the padding at the end of the card, so it is
                           // added here as well.
                           if (pad > 0) ImGui::Dummy({0, pad});
                           return;
                         }
                         const std::string intro = "Join a shared room with its code, or create one from a PDF score.";
                         theme::label({intro, 13, t.text_muted});
                         f.layout.texts.push_back(intro);
                         ImGui::Dummy({0, 16 - ImGui::GetStyle().ItemSpacing.y});
                         theme::eyebrow("Room code");
                         f.layout.texts.emplace_back("Room code");
                         ImGui::Dummy({0, 4 - ImGui::GetStyle().ItemSpacing.y});
                         // Without a caller's string the typed code goes into this static one,
                         // which keeps it from frame to frame and is shared by every call.
                         static std::string scratch;
                         std::string& text = f.view.join_text ? *f.view.join_text : scratch;
                         const float create = theme::measure_text("Create a Room", 14).x + 36 + 16;
                         // The field takes what the create pill, a fixed 136 points and a gap of 8
                         // leave over, but at least 120. With 600 available and a pill of 150 it
                         // gets 306; with 350 available the remainder is 56, so it gets 120.
                         const float field_width =
                             std::max(ImGui::GetContentRegionAvail().x - (create + 136) - 8, 120.0f);
                         const theme::Response field =
                             theme::sized_field(theme::FontId{15, theme::Family::Proportional}, theme::FieldEditor{"room_code", text, "e.g. KHDZRN5FXA"}, theme::style_fields, field_width, 44, 12);
                         f.layout.join_field = field.rect;
                         ImGui::SameLine(0, 8);
                         const theme::Response join = theme::primary_sized("Join Room", {0, 0}, 16, 44, 24);
                         f.layout.join = join.rect;
                         // Submitting the field and clicking the button take the same path. A code
                         // that normalizes to nothing sets no action, so the page simply stays as
                         // it is.
                         if (join.clicked || field.submitted) {
                           std::string code = shared::room_code::normalize_room_code(text);
                           if (!code.empty()) set_action(f.action, act::OpenRoom{code});
                         }
                         ImGui::SameLine(0, 8);
                         if (create_room_button(f.layout.create_room)) set_action(f.action, act::CreateRoom{});
                         if (pad > 0) ImGui::Dummy({0, pad});
                       }).response.rect;
}

namespace {

// One avatar of the people strip: a monogram disc over the caption, the tile lit under the pointer.
// A tile is as wide as its caption, shaped for right-to-left scripts, between 66 and 112 points.
float avatar_width(const std::string& shaped_caption) {
  // The caption gets 8 points of room within the limits: 40 wide gives 66 (raised from 48), 80
  // gives 88, and 150 gives 112, where the caption is then shortened.
  return std::clamp(theme::measure_text(shaped_caption, 11).x + 8, 66.0f, 112.0f);
}

// `shown`, when given, receives the caption as painted: shaped, then shortened to the tile.
theme::Response person_avatar(const std::string& key, std::string_view initials, theme::Color32 colour,
                              const std::string& caption, bool online, std::string* shown_caption = nullptr) {
  const theme::Tokens t = theme::tokens();
  // Shaping comes before measuring because it can change the glyphs and so the width; `next_place`
  // measures the same way, which keeps its prediction equal to the tile drawn.
  const std::string shaped = bidi::bidi_reshape(caption);
  const float width = avatar_width(shaped);
  // Every tile's button has the same label, so the key is what keeps their ImGui ids apart.
  ImGui::PushID(key.c_str());
  const bool clicked = ImGui::InvisibleButton("##avatar", {width, 68});
  ImGui::PopID();
  theme::Response r;
  r.rect = last_rect();
  r.hovered = ImGui::IsItemHovered();
  r.clicked = clicked;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (r.hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    theme::paint(dl,
                 theme::RectShape{r.rect, 12, theme::from_unmultiplied(t.accent.r, t.accent.g, t.accent.b, 22), {}});
  }
  theme::Shapes face;
  // The disc spans 6 to 44 points of the 68-point tile, leaving the foot for the caption.
  theme::paint_monogram(face, {r.rect.center().x, r.rect.min.y + 25}, 19, initials, colour, online, t);
  theme::paint(dl, face);
  const std::string shown =
      elide_to_width(shaped, width - 6, [](std::string_view s) { return theme::measure_text(s, 11).x; });
  if (shown_caption) *shown_caption = shown;
  theme::draw_text_anchored(dl, {r.rect.center().x, r.rect.max.y - 4}, {0.5f, 1.0f}, shown, 11,
                            online ? t.success : t.text);
  return r;
}

// Declared ahead because `recent_people`, outside the unnamed namespace, calls it before its
// definition.
void people_strip(Frame& f, float pad);

}  // namespace

void recent_people(Frame& f, float pad) {
  if (!f.view.identity) return;
  theme::card("recent_people", [&] { people_strip(f, pad); });
}

namespace {

// Lays the tiles out like words in a paragraph: "My activity" first, then the people, then the
// toggle, each staying on the line while it fits.
void people_strip(Frame& f, float pad) {
  card_heading(f, theme::icon_person, "Recent people");
  ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
  const theme::Tokens t = theme::tokens();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {4, 8});
  theme::Response me = person_avatar("me", "Me", t.accent, "My activity", false);
  me.fancy_tooltip("My Activity & Scores — all local & shared comments");
  f.layout.me = me.rect;
  if (me.clicked) set_action(f.action, act::ShowActivity{});
  // The right edge is in screen coordinates, to match the item rectangle it is compared with.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // Keeps the next avatar on this line when a tile of its caption's width still fits.
  auto next_place = [&](const std::string& caption) {
    const float width = avatar_width(bidi::bidi_reshape(caption));
    // Reads the tile drawn last, so it must run just before the next one, with that tile's own
    // caption. If the last tile ends at 300 and the next is 80 wide, the line must reach at least
    // 384; otherwise ImGui starts a new line.
    if (ImGui::GetItemRectMax().x + 4 + width <= right) ImGui::SameLine(0, 4);
  };
  if (f.view.recent_people) {
    const auto& people = *f.view.recent_people;
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID expanded_id = ImGui::GetID("people_strip_expanded");
    const bool expanded = memory->GetBool(expanded_id, false);
    // The subtraction is unsigned, so `people_hidden` must not return more than the number of
    // people.
    const std::size_t shown = people.size() - people_hidden(people.size(), expanded);
    for (std::size_t i = 0; i < shown; ++i) {
      const auto& p = people[i];
      // A person is online when any room's presence list holds exactly this username; without
      // presence data everyone counts as offline.
      bool online = false;
      if (f.view.presence)
        for (const auto& [code, names] : *f.view.presence)
          online = online || std::find(names.begin(), names.end(), p.username) != names.end();
      std::string sub = online ? "Online now"
                               : (p.shared_rooms.size() == 1 ? std::string("1 shared room")
                                                             : fmt::format("{} shared rooms", p.shared_rooms.size()));
      next_place(p.username);
      std::string shown_caption;
      // The index in the key keeps the ids distinct even if a username occurs twice.
      theme::Response r = person_avatar(fmt::format("person_{}", i), theme::monogram_initials(p.username),
                                        avatar_colour(p.username, t), p.username, online, &shown_caption);
      r.fancy_tooltip(fmt::format("{} · {}", p.username, sub));
      if (r.clicked) set_action(f.action, act::ShowActivity{p.username});
      // `sub` and `shown_caption` are moved from here, so the tooltip that reads `sub` has to come
      // first.
      f.layout.people.push_back({p.username, std::move(sub), std::move(shown_caption), r.rect});
    }
    if (auto toggle = strip_toggle_label(people.size(), expanded)) {
      const std::string caption = expanded ? "Fewer" : "More";
      next_place(caption);
      theme::Response r = person_avatar("people_toggle", *toggle, t.text_muted, caption, false);
      f.layout.people_toggle = r.rect;
      // `expanded` was read before the tiles were drawn, so the strip changes its length in the
      // next frame.
      if (r.clicked) memory->SetBool(expanded_id, !expanded);
    }
  }
  ImGui::PopStyleVar();
  if (pad > 0) ImGui::Dummy({0, pad});
}

}  // namespace

// What a list of the page shows when it has nothing: the note in the theme's grained well, wrapping
// within its whole width.

}  // namespace client::start_page::page_frame
