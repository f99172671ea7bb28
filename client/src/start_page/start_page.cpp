#include "client/src/start_page/start_page.hpp"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <functional>

#include <fmt/format.h>

#include "imgui.h"
#include "client/src/bidi/bidi.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/start_page/dialogs.hpp"
#include "client/src/start_page/page_frame.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/toolkit_window.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/widgets/base_controls.hpp"
#include "shared/src/room_code/room_code.hpp"

namespace client::start_page {
namespace {

using namespace page_frame;

constexpr std::pair<theme::AppTheme, const char*> kThemes[] = {
    {theme::AppTheme::DarkRosewood, "Dark Rosewood"},
    {theme::AppTheme::IvoryWhite, "Ivory White"},
    {theme::AppTheme::SonataGold, "Sonata Gold"},
    {theme::AppTheme::Spruce, "Spruce"},
    {theme::AppTheme::Nocturn, "Nocturn"},
};

void account_controls(Frame& f) {
  const api::Identity* id = f.view.identity;
  if (id) {
    const theme::Tokens t = theme::tokens();
    ImGui::Dummy({8, 8});
    const theme::Rect dot = last_rect();
    theme::paint_here({theme::CircleShape{dot.center(), 4, t.success, {}}});
    ImGui::SameLine(0, 4);
    f.text(fmt::format("Signed in as {}", account_label(*id)));
    ImGui::SameLine(0, 8);
    if (f.chip("Settings", f.layout.settings, {84, 34}, "Account settings"))
      set_action(f.action, act::OpenAccountSettings{});
    ImGui::SameLine(0, 8);
    // A frameless button: the words alone, muted, lit only by the pointing hand.
    theme::Response out = theme::add({{"Sign out", 14, t.text_muted}, theme::kTransparent, theme::kTransparent, 0});
    f.layout.sign_out = out.rect;
    if (out.clicked) set_action(f.action, act::SignOut{});
    return;
  }
  theme::AppTheme current = theme::active_theme();
  const char* current_name = "Sonata Gold";
  for (auto& [t, n] : kThemes)
    if (t == current) current_name = n;
  ImGui::PushID("theme_chip");
  const bool theme_clicked = f.chip(current_name, f.layout.theme_chip, {145, 34});
  // The press on the chip closes an open menu (a click outside a popup does) before the release
  // counts as a click, so whether the menu was open is read at the press: a click on the chip of an
  // open menu leaves it closed.
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID was_open_id = ImGui::GetID("menu_was_open"), open_at_press_id = ImGui::GetID("menu_open_at_press");
  if (ImGui::IsItemActivated()) memory->SetBool(open_at_press_id, memory->GetBool(was_open_id, false));
  ImGui::PopID();
  {
    const theme::Rect& r = f.layout.theme_chip;
    const float cy = r.center().y, right = r.max.x;
    theme::paint_here({theme::PathShape{{{right - 18, cy - 2}, {right - 14, cy + 2}, {right - 10, cy - 2}},
                                        false,
                                        {},
                                        {1.5f, theme::tokens().text_muted}}});
  }
  const ImGuiID menu_id = ImGui::GetID("guest_theme_menu");
  if (theme_clicked && !memory->GetBool(open_at_press_id, false)) open_popup(menu_id);
  // Below the chip, its left edge at the chip's, at least the chip's width and 40 more.
  ImGui::SetNextWindowPos({f.layout.theme_chip.min.x, f.layout.theme_chip.max.y + 4});
  ImGui::SetNextWindowSizeConstraints({f.layout.theme_chip.width() + 40, 0}, {FLT_MAX, FLT_MAX});
  const bool open = begin_popup(
      menu_id, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
  memory->SetBool(was_open_id, open);
  if (open) {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
    for (auto& [t, n] : kThemes) {
      ImGui::PushID(n);
      if (theme_menu_row(t, t == current).clicked) {
        set_action(f.action, act::SetTheme{t});
        ImGui::CloseCurrentPopup();
      }
      ImGui::PopID();
      f.layout.theme_rows.push_back(last_rect());
    }
    ImGui::EndPopup();
  }
  if (f.view.rooms_available) {
    ImGui::SameLine(0, 12);
    if (f.chip("Sign in", f.layout.sign_in, {92, 34})) set_action(f.action, act::SignIn{});
  }
}

void hero(Frame& f, bool narrow, bool wide) {
  // The logo square: the theme's rosette at full strength, as no logo picture is shipped.
  const float side = narrow ? 56.0f : 68.0f;
  ImGui::Dummy({side, side});
  const theme::Rect logo = last_rect();
  theme::paint_here(theme::rosette_for(theme::active_theme(), logo.center(), side * 0.46f, 1.0f));
  ImGui::SameLine(0, 16);
  ImGui::BeginGroup();
  const theme::Tokens t = theme::tokens();
  theme::label({"Tessaline", narrow ? 26.0f : 30.0f, t.text_strong, theme::Family::Proportional, false, true});
  f.layout.texts.emplace_back("Tessaline");
  if (wide) {
    ImGui::SameLine(0, 12);
    theme::label({"Vuror Uradad", 13, t.accent, theme::Family::Proportional, true, false});
    f.layout.texts.emplace_back("Vuror Uradad");
  }
  const std::string tagline = wide ? "Live collaborative score studio for musicians" : "Live collaborative score studio";
  theme::label({tagline, 13, t.text_muted});
  f.layout.texts.push_back(tagline);
  ImGui::Dummy({0, 8});
  if (f.chip("Open File…", f.layout.open_file, {0, 34}, "Open a PDF from this computer"))
    set_action(f.action, act::OpenFile{});
  ImGui::SameLine(0, 8);
  if (f.chip("New Blank", f.layout.new_blank, {0, 34}, "New blank score")) set_action(f.action, act::NewBlank{});
  ImGui::EndGroup();
  float remaining = ImGui::GetContentRegionAvail().x - ImGui::GetItemRectSize().x;
  if (remaining > account_width(f.view.identity)) {
    ImGui::SameLine(ImGui::GetContentRegionAvail().x - account_width(f.view.identity));
  } else {
    ImGui::Dummy({0, 12});
  }
  ImGui::BeginGroup();
  account_controls(f);
  ImGui::EndGroup();
  ImGui::Separator();
}

// A card's heading: the icon in a 26-point square in the accent colour, then the title at 17.
void card_heading(Frame& f, void (*icon)(theme::Shapes&, theme::Rect, theme::Color32), std::string_view title) {
  ImGui::Dummy({26, 26});
  const theme::Rect square = last_rect();
  theme::Shapes shapes;
  icon(shapes, {{square.min.x + 3, square.min.y + 3}, {square.max.x - 3, square.max.y - 3}}, theme::tokens().accent);
  theme::paint_here(shapes);
  ImGui::SameLine(0, 8);
  theme::title(title, 17);
  f.layout.texts.emplace_back(title);
  ImGui::Dummy({0, 4 - ImGui::GetStyle().ItemSpacing.y});
}

void invitations_card(Frame& f, float pad = 0) {
  if (!f.view.invitations || f.view.invitations->empty()) return;
  theme::card("invitations", [&] {
    card_heading(f, theme::icon_person, "Invitations");
    const theme::Tokens t = theme::tokens();
    for (const auto& inv : *f.view.invitations) {
      ImGui::PushID(static_cast<int>(inv.id));
      std::string room = inv.room_name && !trim(*inv.room_name).empty() ? *inv.room_name : inv.room_code;
      const std::string line = fmt::format("{} invited you to {}", inv.from, room);
      theme::label({bidi::bidi_reshape(line), 13, t.text});
      f.layout.texts.push_back(line);
      bool busy = f.view.answering &&
                  std::find(f.view.answering->begin(), f.view.answering->end(), inv.id) != f.view.answering->end();
      StartLayout::Invite where{inv.id, {}, {}};
      ImGui::SameLine(0, 12);
      ImGui::BeginDisabled(busy);
      const theme::Response accept = theme::primary_small("Accept");
      ImGui::SameLine(0, 8);
      const theme::Response decline = theme::secondary_compact("Decline");
      ImGui::EndDisabled();
      where.accept = accept.rect;
      where.decline = decline.rect;
      if (accept.clicked && !busy) set_action(f.action, act::AnswerInvitation{inv.id, true});
      if (decline.clicked && !busy) set_action(f.action, act::AnswerInvitation{inv.id, false});
      f.layout.invitations.push_back(where);
      ImGui::PopID();
    }
    if (pad > 0) ImGui::Dummy({0, pad});
  });
  ImGui::Dummy({0, 16 - ImGui::GetStyle().ItemSpacing.y});
}

// The "Create a Room" pill: an accent outline, a plus on an accent disc, the label in accent; its
// fill warms towards the raised surface under the pointer.
bool create_room_button(theme::Rect& where) {
  const theme::Tokens t = theme::tokens();
  const float width = theme::measure_text("Create a Room", 14).x + 36 + 16;
  const bool clicked = ImGui::InvisibleButton("##create_room", {width, 44});
  where = last_rect();
  const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID hover_id = ImGui::GetID("create_room_hover");
  float h = memory->GetFloat(hover_id, 0.0f);
  const float step = ImGui::GetIO().DeltaTime / 0.12f;
  const float next = std::clamp(h + (hovered ? step : -step), 0.0f, 1.0f);
  if (next != h) {
    memory->SetFloat(hover_id, next);
    h = next;
  }
  const theme::Color32 raised = t.surface_alt;
  const theme::Color32 fill = held ? raised : theme::lerp_opaque(t.surface, raised, std::clamp(h / 2, 0.0f, 1.0f));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  theme::paint(dl, theme::RectShape{where, 22, fill, {1.5f, t.accent}});
  const theme::Vec2 disc{where.min.x + 17, where.center().y};
  theme::paint(dl, theme::CircleShape{disc, 11, t.accent, {}});
  theme::paint(dl, theme::PathShape{{{disc.x - 5, disc.y}, {disc.x + 5, disc.y}}, false, {}, {2, t.surface}});
  theme::paint(dl, theme::PathShape{{{disc.x, disc.y - 5}, {disc.x, disc.y + 5}}, false, {}, {2, t.surface}});
  theme::draw_text_anchored(dl, {disc.x + 11 + 8, disc.y}, {0, 0.5f}, "Create a Room", 14, t.accent);
  if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetTooltip("Open a score and invite people to play it with you");
  }
  return clicked;
}

void join_card(Frame& f, float pad = 0) {
  f.layout.join_card = theme::card("join_room", [&] {
    card_heading(f, theme::icon_room, "Rooms");
    const theme::Tokens t = theme::tokens();
    if (!f.view.rooms_available || !f.view.identity) {
      ImGui::PushTextWrapPos(0);
      theme::label({std::string(kRoomsNeedAccount), 13, t.text_muted});
      ImGui::PopTextWrapPos();
      f.layout.texts.emplace_back(kRoomsNeedAccount);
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
    static std::string scratch;
    std::string& text = f.view.join_text ? *f.view.join_text : scratch;
    const float create = theme::measure_text("Create a Room", 14).x + 36 + 16;
    const float field_width = std::max(ImGui::GetContentRegionAvail().x - (create + 136) - 8, 120.0f);
    const theme::Response field = theme::sized_field("room_code", text, "e.g. KHDZRN5FXA", 15, theme::Family::Proportional,
                                                     theme::style_fields, field_width, 44, 12);
    f.layout.join_field = field.rect;
    ImGui::SameLine(0, 8);
    const theme::Response join = theme::primary_sized("Join Room", {0, 0}, 16, 44, 24);
    f.layout.join = join.rect;
    if (join.clicked || field.submitted) {
      std::string code = shared::room_code::normalize_room_code(text);
      if (!code.empty()) set_action(f.action, act::OpenRoom{code});
    }
    ImGui::SameLine(0, 8);
    if (create_room_button(f.layout.create_room)) set_action(f.action, act::CreateRoom{});
    if (pad > 0) ImGui::Dummy({0, pad});
  }).rect;
}

// One avatar of the people strip: a monogram disc over the caption, the tile lit under the pointer.
theme::Response person_avatar(const std::string& key, std::string_view initials, theme::Color32 colour,
                              const std::string& caption, bool online) {
  const theme::Tokens t = theme::tokens();
  const float width = std::clamp(theme::measure_text(caption, 11).x + 8, 66.0f, 112.0f);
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
    theme::paint(dl, theme::RectShape{r.rect, 12, theme::from_unmultiplied(t.accent.r, t.accent.g, t.accent.b, 22), {}});
  }
  theme::paint(dl, theme::paint_monogram({r.rect.center().x, r.rect.min.y + 25}, 19, initials, colour, online, t));
  const std::string shown =
      elide_to_width(caption, width - 6, [](std::string_view s) { return theme::measure_text(s, 11).x; });
  theme::draw_text_anchored(dl, {r.rect.center().x, r.rect.max.y - 4}, {0.5f, 1.0f}, shown, 11,
                            online ? t.success : t.text);
  return r;
}

void people_strip(Frame& f, float pad);

void recent_people(Frame& f, float pad = 0) {
  if (!f.view.identity) return;
  theme::card("recent_people", [&] { people_strip(f, pad); });
}

void people_strip(Frame& f, float pad) {
  card_heading(f, theme::icon_person, "Recent people");
  ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
  const theme::Tokens t = theme::tokens();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {4, 8});
  theme::Response me = person_avatar("me", "Me", t.accent, "My activity", false);
  me.fancy_tooltip("My Activity & Scores — all local & shared comments");
  f.layout.me = me.rect;
  if (me.clicked) set_action(f.action, act::ShowActivity{});
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // Keeps the next avatar on this line when a tile of its caption's width still fits.
  auto next_place = [&](const std::string& caption) {
    const float width = std::clamp(theme::measure_text(caption, 11).x + 8, 66.0f, 112.0f);
    if (ImGui::GetItemRectMax().x + 4 + width <= right) ImGui::SameLine(0, 4);
  };
  if (f.view.recent_people) {
    const auto& people = *f.view.recent_people;
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID expanded_id = ImGui::GetID("people_strip_expanded");
    const bool expanded = memory->GetBool(expanded_id, false);
    const std::size_t shown = people.size() - people_hidden(people.size(), expanded);
    for (std::size_t i = 0; i < shown; ++i) {
      const auto& p = people[i];
      bool online = false;
      if (f.view.presence)
        for (const auto& [code, names] : *f.view.presence)
          online = online || std::find(names.begin(), names.end(), p.username) != names.end();
      std::string sub = online ? "Online now"
                               : (p.shared_rooms.size() == 1 ? std::string("1 shared room")
                                                             : fmt::format("{} shared rooms", p.shared_rooms.size()));
      next_place(p.username);
      theme::Response r = person_avatar(fmt::format("person_{}", i), theme::monogram_initials(p.username),
                                        avatar_colour(p.username, t), p.username, online);
      r.fancy_tooltip(fmt::format("{} · {}", p.username, sub));
      if (r.clicked) set_action(f.action, act::ShowActivity{p.username});
      f.layout.people.push_back({p.username, std::move(sub), r.rect});
    }
    if (auto toggle = strip_toggle_label(people.size(), expanded)) {
      const std::string caption = expanded ? "Fewer" : "More";
      next_place(caption);
      theme::Response r = person_avatar("people_toggle", *toggle, t.text_muted, caption, false);
      f.layout.people_toggle = r.rect;
      if (r.clicked) memory->SetBool(expanded_id, !expanded);
    }
  }
  ImGui::PopStyleVar();
  if (pad > 0) ImGui::Dummy({0, pad});
}

// What a list of the page shows when it has nothing: the note in the theme's grained well, wrapping
// within its whole width.
}  // namespace

std::optional<theme::Color32> theme_row_tint(bool in_force, bool hovered, const theme::Tokens& palette) {
  if (!in_force && !hovered) return std::nullopt;
  const theme::Color32 a = palette.accent;
  return theme::from_unmultiplied(a.r, a.g, a.b, hovered ? 36 : 20);
}

theme::Response theme_menu_row(theme::AppTheme row_theme, bool in_force) {
  const theme::Tokens t = theme::tokens();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  theme::Response r;
  r.clicked = ImGui::InvisibleButton("##theme_row", {width, 30});
  r.rect = last_rect();
  r.hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (auto tint = theme_row_tint(in_force, r.hovered, t)) {
    theme::paint(dl, theme::RectShape{r.rect, 12, *tint, {}});
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  const float cy = r.rect.center().y, left = r.rect.min.x, right = r.rect.max.x;
  const theme::Tokens& own = theme::tokens_for(row_theme);
  theme::paint(dl, theme::CircleShape{{left + 16, cy}, 7, own.background, {2, own.accent}});
  const char* name = "Sonata Gold";
  for (auto& [th, n] : kThemes)
    if (th == row_theme) name = n;
  theme::draw_text_anchored(dl, {left + 32, cy}, {0, 0.5f}, name, 13, in_force ? t.text_strong : t.text);
  if (in_force)
    theme::paint(dl, theme::PathShape{{{right - 24, cy}, {right - 21, cy + 3}, {right - 15, cy - 4}},
                                      false,
                                      {},
                                      {1.6f, t.accent}});
  return r;
}

theme::ChipStyle dashboard_chip_style(theme::AppTheme th) {
  using theme::rgb;
  switch (th) {
    case theme::AppTheme::DarkRosewood: return {rgb(20, 17, 16), rgb(242, 221, 184), rgb(90, 74, 56), 13};
    case theme::AppTheme::IvoryWhite: return {rgb(255, 255, 255), rgb(18, 18, 20), rgb(210, 210, 215), 13};
    case theme::AppTheme::SonataGold: return {rgb(250, 245, 237), rgb(28, 21, 13), rgb(216, 200, 176), 13};
    case theme::AppTheme::Spruce: return {rgb(234, 219, 192), rgb(28, 21, 13), rgb(200, 182, 154), 13};
    case theme::AppTheme::Nocturn: return {rgb(248, 251, 255), rgb(14, 26, 42), rgb(204, 218, 234), 13};
  }
  return {rgb(250, 245, 237), rgb(28, 21, 13), rgb(216, 200, 176), 13};
}

theme::Color32 avatar_colour(std::string_view username, const theme::Tokens& p) {
  const theme::Color32 colours[] = {p.accent, p.success, p.danger, p.text_strong, p.accent_bright};
  return colours[avatar_colour_index(username)];
}

Decoration page_rosette(theme::Vec2 top_right, float width) {
  const float s = std::clamp(0.34f * width, 180.0f, 460.0f);
  return {{top_right.x - 0.12f * s, top_right.y - 0.05f * s}, s};
}

api::RoomCard tile_card(const history::HistoryItem& it, const std::vector<api::RoomCard>* server_rooms) {
  api::RoomCard c;
  c.room_code = it.id;
  if (it.name && *it.name != it.id) c.room_name = it.name;
  c.hosted = it.hosted;
  c.archived = it.archived;
  c.members = it.members;
  c.created_ms = it.created_ms;
  c.owner_name = it.owner_name;
  constexpr std::uint64_t kMaxSeconds = static_cast<std::uint64_t>(INT64_MAX) / 1000;
  c.last_joined_ms = it.last_accessed > kMaxSeconds ? INT64_MAX : static_cast<std::int64_t>(it.last_accessed) * 1000;
  if (server_rooms) {
    auto same = [&](const api::RoomCard& r) {
      if (r.room_code.size() != it.id.size()) return false;
      for (std::size_t i = 0; i < r.room_code.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(r.room_code[i])) != std::tolower(static_cast<unsigned char>(it.id[i])))
          return false;
      return true;
    };
    if (auto r = std::find_if(server_rooms->begin(), server_rooms->end(), same); r != server_rooms->end()) {
      if (!c.owner_name) c.owner_name = r->owner_name;
      c.info = r->info;
    }
  }
  return c;
}

std::optional<StartAction> render_rooms_list(const RoomsListView& view, StartLayout& layout) {
  static const StartView kNoPage;
  Frame f{kNoPage, layout, std::nullopt};
  rooms_list(f, view);
  return moved_answer(f.action);
}

std::optional<StartAction> render_start_page(const StartView& view, StartLayout* layout) {
  StartLayout scratch;
  StartLayout& out = layout ? *layout : scratch;
  out = StartLayout{};
  Frame f{view, out, std::nullopt};
  {
    // Behind everything: the theme's rosette, faint, off the panel's top-right corner.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    const Decoration d = page_rosette({at.x + w, at.y}, w);
    theme::paint_here(theme::rosette_for(theme::active_theme(), d.centre, d.radius, 0.03f));
  }
  ColumnLayout col = column_layout(ImGui::GetContentRegionAvail().x);
  const bool narrow = col.cls == WidthClass::Narrow;
  ImGui::BeginChild("start_page", {0, 0}, false);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + col.left);
  ImGui::BeginGroup();
  ImGui::PushItemWidth(col.column);
  ImGui::Dummy({col.column, 24});
  theme::entrance(0, [&] { hero(f, narrow, col.cls == WidthClass::Wide); });
  ImGui::Dummy({0, 24});
  if (view.identity && col.cls == WidthClass::Wide) {
    // Wide: the invitations and the join card beside the recent people, ending on one line.
    split_row(
        "band",
        [&](float pad) {
          theme::entrance(1, [&] { invitations_card(f); });
          theme::entrance(2, [&] { join_card(f, pad); });
        },
        [&](float pad) { theme::entrance(4, [&] { recent_people(f, pad); }); });
    ImGui::Dummy({0, 24 - ImGui::GetStyle().ItemSpacing.y});
    theme::entrance(5, [&] { own_rooms_list(f); });
    theme::entrance(6, [&] { recent_files(f); });
    if (view.library_hub) theme::entrance(4, [&] { library_card(f); });
  } else if (view.identity) {
    theme::entrance(1, [&] { invitations_card(f); });
    theme::entrance(2, [&] { join_card(f); });
    ImGui::Dummy({0, 16 - ImGui::GetStyle().ItemSpacing.y});
    theme::entrance(4, [&] { recent_people(f); });
    ImGui::Dummy({0, 24 - ImGui::GetStyle().ItemSpacing.y});
    theme::entrance(5, [&] { own_rooms_list(f); });
    theme::entrance(6, [&] { recent_files(f); });
    if (view.library_hub) theme::entrance(4, [&] { library_card(f); });
  } else {
    // Signed out, what works without an account comes first: the recent scores and the library,
    // then the join card saying rooms need one.
    theme::entrance(1, [&] { recent_files(f); });
    if (view.library_hub) {
      theme::entrance(2, [&] { library_card(f); });
      ImGui::Dummy({0, 24 - ImGui::GetStyle().ItemSpacing.y});
    }
    theme::entrance(3, [&] { join_card(f); });
    ImGui::Dummy({0, 24 - ImGui::GetStyle().ItemSpacing.y});
  }
  undo_strip(f);
  ImGui::Dummy({0, 48});
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  ImGui::EndChild();
  return moved_answer(f.action);
}

}  // namespace client::start_page
