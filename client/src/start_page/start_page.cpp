/*
 * Draws the start page anew each frame and returns at most one action for the caller to carry out.
 * render_start_page empties the layout, builds the frame that all cards share, and picks one of
 * three arrangements by sign-in and width. The cards read the view, record rectangles and texts in
 * the layout, and put requests into the frame's single slot through set_action, where a later one
 * replaces an earlier. Menu state that must last between frames lives in the toolkit's storage.
 * The remaining functions work out colours, the rosette's place and a tile's data.
 */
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
#include "client/src/frame/keyboard_owner.hpp"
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
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/controls.hpp"
#include "shared/src/room_code/room_code.hpp"

namespace client::start_page {
namespace {

using namespace page_frame;
// (other files of the start page draw with a frame of their own)
using page_frame::Frame;

// Gives the menu its order and both the chip and the rows their names. A theme missing here would
// have no row and would be shown under the fallback name.
constexpr std::pair<theme::AppTheme, const char*> kThemes[] = {
    {theme::AppTheme::DarkRosewood, "Dark Rosewood"},
    {theme::AppTheme::IvoryWhite, "Ivory White"},
    {theme::AppTheme::SonataGold, "Sonata Gold"},
    {theme::AppTheme::Spruce, "Spruce"},
    {theme::AppTheme::Nocturn, "Nocturn"},
};

// Signed in, this shows the account's label, settings and sign-out and returns early; a guest gets
// the theme menu and, where rooms are available, the sign-in chip. hero places the block by
// account_width, so a change in widths or gaps here has to be matched there.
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
  // Two flags outlive the frame: whether the menu was open when last drawn, and a copy of that
  // taken at the press. Both ids are made under the chip's pushed id, so they must be read before
  // PopID.
  const ImGuiID was_open_id = ImGui::GetID("menu_was_open"), open_at_press_id = ImGui::GetID("menu_open_at_press");
  // Runs before this frame's state is stored further down, so at the press it still sees the
  // previous frame's. With the menu open the copy is true, and the click that comes with the
  // release opens nothing. It asks about the last item, so it must directly follow the chip.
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
  // Stored every frame, closed or open; otherwise a menu dismissed by a click elsewhere would
  // still count as open at the next press.
  memory->SetBool(was_open_id, open);
  if (open) {
    if (frame::escape_beside_board()) ImGui::CloseCurrentPopup();
    for (auto& [t, n] : kThemes) {
      // All rows use the same button label, so the theme's name has to tell their ids apart.
      ImGui::PushID(n);
      if (theme_menu_row(t, t == current).clicked) {
        // Only asks for the theme. It is not switched here, so the rows after this one are still
        // drawn in the current theme.
        set_action(f.action, act::SetTheme{t});
        ImGui::CloseCurrentPopup();
      }
      ImGui::PopID();
      // The rectangles follow the order of kThemes, one for each row; the list stays empty while
      // the menu is closed.
      f.layout.theme_rows.push_back(last_rect());
    }
    ImGui::EndPopup();
  }
  if (f.view.rooms_available) {
    ImGui::SameLine(0, 12);
    if (f.chip("Sign in", f.layout.sign_in, {92, 34})) set_action(f.action, act::SignIn{});
  }
}

// Draws the logo, the title block with its two file buttons, and the account controls, beside them
// or on a row below. narrow shrinks the logo and title, while wide adds the second label and the
// longer tagline.
void hero(Frame& f, bool narrow, bool wide) {
  // The logo square: the application's logo filling it, or, without one, the theme's rosette at
  // full strength.
  const float side = narrow ? 56.0f : 68.0f;
  ImGui::Dummy({side, side});
  const theme::Rect logo = last_rect();
  // Tinted through the theme's colours, so the logo fades in with the rest of the hero.
  if (f.view.logo && *f.view.logo != 0)
    ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*f.view.logo)),
                                         ImVec2(logo.min.x, logo.min.y), ImVec2(logo.max.x, logo.max.y),
                                         ImVec2(0, 0), ImVec2(1, 1), theme::to_toolkit(theme::kWhite));
  else {
    theme::Shapes rosette;
    // The radius is a little under half the square: 0.46 of 68 is about 31.3 against 34, which
    // leaves a thin margin.
    theme::rosette_for(rosette, theme::active_theme(), logo.center(), side * 0.46f, 1.0f);
    theme::paint_here(rosette);
  }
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
  theme::extra_gap(8);
  if (f.chip("Open File…", f.layout.open_file, {0, 34}, "Open a PDF from this computer"))
    set_action(f.action, act::OpenFile{});
  ImGui::SameLine(0, 8);
  if (f.chip("New Blank", f.layout.new_blank, {0, 34}, "New blank score")) set_action(f.action, act::NewBlank{});
  ImGui::EndGroup();
  float remaining = ImGui::GetContentRegionAvail().x - ImGui::GetItemRectSize().x;
  // A narrow page gives the account controls a row of their own, whatever they measure.
  if (!narrow && remaining > account_width(f.view.identity)) {
    ImGui::SameLine(ImGui::GetContentRegionAvail().x - account_width(f.view.identity));
  } else {
    // A row of their own, the controls still ending at its right end.
    theme::extra_gap(12);
    const float avail = ImGui::GetContentRegionAvail().x;
    // Works out how far to move right so that the controls end at the edge. With 400 available,
    // controls of 300 and a spacing of 8, it is 92. Controls wider than the row give -8, which the
    // next line raises to 0 so that they start at the left.
    const float advance = avail - std::min(account_width(f.view.identity), avail) - ImGui::GetStyle().ItemSpacing.x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(advance, 0.0f));
  }
  ImGui::BeginGroup();
  account_controls(f);
  ImGui::EndGroup();
  // The toolkit adds its item spacing after the dummy, so the spacing is taken off first and the
  // two together come to 8. The gaps between the cards below are made the same way.
  ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
  theme::string_divider();
}

// A card's heading: the icon in a 26-point square in the accent colour, then the title at 17.

}  // namespace

// Hovering outranks being in force: alpha 36 under the pointer, 20 for the current theme at rest,
// and no tint at all for other rows.
std::optional<theme::Color32> theme_row_tint(bool in_force, bool hovered, const theme::Tokens& palette) {
  if (!in_force && !hovered) return std::nullopt;
  const theme::Color32 a = palette.accent;
  return theme::from_unmultiplied(a.r, a.g, a.b, hovered ? 36 : 20);
}

// Draws one row of the theme menu and reports its click, hover and rectangle. The button's id is
// the same for every row, so the caller must push an id of its own around each call.
theme::Response theme_menu_row(theme::AppTheme row_theme, bool in_force) {
  const theme::Tokens t = theme::tokens();
  // The toolkit asserts on an invisible button of zero width, so at least 1 is asked for.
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
  // The disc shows the row's own theme as a sample, while the text, tint and tick use the theme in
  // force.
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

// The colours are fixed here instead of read from the active tokens, so the style of any theme can
// be asked for. The return after the switch covers a value outside the enum and repeats Sonata
// Gold's.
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

// The index must stay below the five entries here, so avatar_colour_index and this array have to
// change together. The name picks the place and the palette the colour, so an avatar changes
// colour with the theme.
theme::Color32 avatar_colour(std::string_view username, const theme::Tokens& p) {
  const theme::Color32 colours[] = {p.accent, p.success, p.danger, p.text_strong, p.accent_bright};
  return colours[avatar_colour_index(username)];
}

// The size is also the radius. A width of 1000 gives 340, with the centre 40.8 left of the corner
// and 17 above it; 400 would give 136 and is raised to 180, and 2000 would give 680 and is cut to
// 460.
Decoration page_rosette(theme::Vec2 top_right, float width) {
  const float s = std::clamp(0.34f * width, 180.0f, 460.0f);
  return {{top_right.x - 0.12f * s, top_right.y - 0.05f * s}, s};
}

// Builds a room's card from the local history and completes it from the server's list when there
// is one. The history's owner name is kept if present; info comes from the server alone. A null
// list or no match leaves the card as the history has it.
api::RoomCard tile_card(const history::HistoryItem& it, const std::vector<api::RoomCard>* server_rooms) {
  api::RoomCard c;
  c.room_code = it.id;
  // A name equal to the code is left out, so room_name is set only when it says more than the code
  // does.
  if (it.name && *it.name != it.id) c.room_name = it.name;
  c.hosted = it.hosted;
  c.archived = it.archived;
  c.members = it.members;
  c.created_ms = it.created_ms;
  c.owner_name = it.owner_name;
  constexpr std::uint64_t kMaxSeconds = static_cast<std::uint64_t>(INT64_MAX) / 1000;
  // Seconds become milliseconds: 1,700,000,000 becomes 1,700,000,000,000. A count whose product
  // would not fit is held at INT64_MAX, because the signed multiplication would overflow.
  c.last_joined_ms = it.last_accessed > kMaxSeconds ? INT64_MAX : static_cast<std::int64_t>(it.last_accessed) * 1000;
  if (server_rooms) {
    // Matches codes without regard to case, so "AB12" finds "ab12". The casts are needed because
    // tolower is undefined for negative char values.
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

// Draws the rooms list without the page around it. The frame needs a view, so an empty static one
// is passed. Unlike render_start_page, this does not clear the layout first; that is left to the
// caller.
std::optional<DashboardAction> render_rooms_list(const RoomsListView& view, StartLayout& layout) {
  static const StartView kNoPage;
  page_frame::Frame f{kNoPage, layout, std::nullopt};
  rooms_list(f, view);
  return moved_answer(f.action);
}

// layout may be null, and then a local one takes the records and is thrown away. A given one is
// emptied first, because lists such as theme_rows are appended to and would grow from frame to
// frame.
std::optional<DashboardAction> render_start_page(const StartView& view, StartLayout* layout) {
  StartLayout scratch;
  StartLayout& out = layout ? *layout : scratch;
  out = StartLayout{};
  page_frame::Frame f{view, out, std::nullopt};
  {
    // Behind everything: the theme's rosette, faint, off the panel's top-right corner.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    // Placed and painted before the child window begins, so the rosette lies behind the page's
    // content and does not scroll with it.
    const Decoration d = page_rosette({at.x + w, at.y}, w);
    theme::Shapes rosette;
    theme::rosette_for(rosette, theme::active_theme(), d.centre, d.radius, 0.03f);
    theme::paint_here(rosette);
  }
  ImGui::BeginChild("start_page", {0, 0}, false);
  // The column's width, as the content column lays it out in the scroll area.
  const float column = theme::content_column_layout(ImGui::GetContentRegionAvail().x).column_width;
  theme::content_column([&](int size_class) {
    const bool narrow = size_class == 0;
    const bool wide = size_class == 2;
    ImGui::PushItemWidth(column);
    theme::entrance(0, [&] { theme::card("hero", [&] { hero(f, narrow, wide); }); });
    theme::extra_gap(24);
    // Signed in, only size class 2 gets the two columns; both smaller classes use the single
    // column in the next branch.
    if (view.identity && wide) {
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
    // Common to all three arrangements, after the last card and still within the column's item
    // width.
    undo_strip(f);
    ImGui::PopItemWidth();
  });
  // The toolkit wants EndChild for every BeginChild, whatever that returned, so this stands
  // outside any condition.
  ImGui::EndChild();
  return moved_answer(f.action);
}

}  // namespace client::start_page
