// The score library's window content: the header with the import and export buttons, the
// confirmations, the search and category chips, and the body that chooses the face (recent,
// library, rooms) and opens the two inspectors; the faces and inspectors are drawn by the files
// library_window_hub_draw.hpp names. It draws from the library's records and the screens' state and
// hands back at most one action; the application's state is not seen here.
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/bidi/bidi.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"

namespace client::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;
using library::LibraryCategory;

}  // namespace

theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

void separator() {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float end = at.x + ImGui::GetContentRegionAvail().x;
  ImGui::Dummy({0, 0});
  ImGui::GetWindowDrawList()->AddLine(at, {end, at.y}, ImGui::GetColorU32(ImGuiCol_Separator));
}

void begin_framed_window(const char* title, theme::Vec2 size, bool* open, theme::Rect& where, bool centred) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          centred ? ImGuiCond_Always : ImGuiCond_Appearing, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({std::min(size.x, vp->WorkSize.x - 16), std::min(size.y, vp->WorkSize.y - 16)},
                           ImGuiCond_Always);
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  auto colour = [](theme::Color32 c) { return theme::to_toolkit(c); };
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24, 20));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.outline.width);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colour(frame.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, colour(frame.outline.color));
  // The title bar is of the frame's fill, its title in the strong text colour.
  for (ImGuiCol bar : {ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed})
    ImGui::PushStyleColor(bar, colour(frame.fill));
  ImGui::PushStyleColor(ImGuiCol_Text, colour(theme::tokens().text_strong));
  ImGui::Begin(title, open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor(6);
  ImGui::PopStyleVar(3);
  const ImVec2 at = ImGui::GetWindowPos(), extent = ImGui::GetWindowSize();
  where = {{at.x, at.y}, {at.x + extent.x, at.y + extent.y}};
}

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

theme::Color32 with_alpha(theme::Color32 c, std::uint8_t alpha) {
  // The palette stores premultiplied colours; opaque ones are their own unmultiplied form.
  return theme::from_unmultiplied(c.r, c.g, c.b, alpha);
}

// Draws `content` over a rounded frame whose size is that of what it drew plus the margins.
void framed(theme::Color32 fill, theme::Color32 outline, float radius, theme::Vec2 margin,
            const std::function<void()>& content) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos({start.x + margin.x, start.y + margin.y});
  ImGui::BeginGroup();
  content();
  ImGui::EndGroup();
  const ImVec2 end = ImGui::GetItemRectMax();
  const float right = std::max(end.x + margin.x, ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x);
  dl->ChannelsSetCurrent(0);
  theme::paint(dl, theme::RectShape{{{start.x, start.y}, {right, end.y + margin.y}}, radius, fill, {1, outline}});
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos({start.x, end.y + margin.y});
  ImGui::Dummy({0, 0});
}

theme::ChipStyle danger_chip_style(theme::AppTheme t) {
  using theme::rgb;
  switch (t) {
    case theme::AppTheme::DarkRosewood:
      return {rgb(0x14, 0x11, 0x10), rgb(0xd6, 0x6a, 0x54), rgb(0x2e, 0x27, 0x21), 14};
    case theme::AppTheme::IvoryWhite: return {rgb(0xff, 0xff, 0xff), rgb(0xc0, 0x32, 0x22), rgb(0xd2, 0xd2, 0xd7), 14};
    case theme::AppTheme::Nocturn: return {rgb(0xf8, 0xfb, 0xff), rgb(0xcc, 0x34, 0x34), rgb(0xcc, 0xda, 0xea), 14};
    case theme::AppTheme::SonataGold:
    case theme::AppTheme::Spruce: break;
  }
  return {rgb(0xfa, 0xf5, 0xed), rgb(0xb8, 0x2e, 0x1e), rgb(0xd8, 0xc8, 0xb0), 14};
}

// The first page of a score at this width, once the thumbnail thread has made it.
std::optional<library::Thumbnail> Hub::picture(const lib::ScoreRecord& s, std::uint16_t width) const {
  return thumbs ? thumbs->thumbnail_at(s, width) : std::nullopt;
}
// The room's score, when the library holds it: the first score whose digest the room names.
std::optional<library::Thumbnail> Hub::room_picture(const api::RoomCard& c) const {
  if (!c.info.score_sha256 || c.info.score_sha256->empty()) return std::nullopt;
  for (const auto& s : m.scores)
    if (s.sha256_hash == *c.info.score_sha256) return picture(s, 720);
  return std::nullopt;
}

// Keeps the next item on this line when it fits in the window, else starts a new line.
void Hub::flow(const std::string& label) {
  const std::size_t hidden = label.find("##");
  flow_width(ImGui::CalcTextSize(label.substr(0, hidden).c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f);
}
void Hub::flow_width(float width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= right) ImGui::SameLine();
}
void Hub::text(std::string line) {
  ImGui::TextWrapped("%s", line.c_str());
  l.texts.push_back(std::move(line));
}
// A confirmation strip's question, in the serif face at 13 points and the strong text colour,
// wrapped to the strip; its chips follow on its last line while they fit.
void Hub::strip_text(std::string line) {
  theme::label({line, 13, theme::tokens().text_strong, theme::Family::Serif}, ImGui::GetContentRegionAvail().x);
  l.texts.push_back(std::move(line));
}

// While a score is being chosen for a new room.
void Hub::room_banner() {
  const theme::Tokens t = theme::tokens();
  theme::extra_gap(8);
  framed(t.accent_wash, t.accent, 10, {16, 8}, [&] {
    ImGui::Dummy({20, 20});
    theme::paint_icon(theme::icon_music_room, last_item(), t.accent);
    ImGui::SameLine();
    theme::label({"Pick a score to host a room", 13.5f, t.text, theme::Family::Proportional, false, true});
    l.texts.emplace_back("Pick a score to host a room");
    // A frameless Cancel after the words.
    ImGui::SameLine(0, 16);
    const theme::Response cancel =
        theme::add({{"Cancel", 14, t.text_muted}, theme::kTransparent, theme::kTransparent, 0});
    l.cancel_room_pick = cancel.rect;
    if (cancel.clicked) da::set_action(action, act::CancelHostPick{});
  });
}

// A chip of the two confirmation strips, in the danger colours of the theme.
bool Hub::danger_chip(const std::string& label, theme::Rect* where) {
  const theme::Response r = theme::add(theme::chip(label, danger_chip_style(theme::active_theme())));
  if (where) *where = r.rect;
  return r.clicked;
}
void Hub::strip(const std::function<void()>& content) {
  const theme::Tokens t = theme::tokens();
  theme::extra_gap(8);
  framed(with_alpha(t.danger, 24), with_alpha(t.danger, 160), 6, {12, 8}, content);
}

void Hub::strips() {
  if (ui.pending_delete && !m.score(*ui.pending_delete)) ui.pending_delete.reset();
  if (ui.pending_delete) {
    const lib::ScoreRecord* s = m.score(*ui.pending_delete);
    strip([&] {
      strip_text(fmt::format(
          "Remove \u201c{}\u201d from library? Annotations and local files on disk will not be deleted.",
          bidi::bidi_reshape(s->title)));
      flow("Confirm Delete");
      if (danger_chip("Confirm Delete", &l.confirm_delete)) {
        da::set_action(action, act::RemoveScore{*ui.pending_delete});
        ui.pending_delete.reset();
      }
      ImGui::SameLine();
      ImGui::PushID("delete_strip");
      const theme::Response cancel = theme::secondary_compact("Cancel");
      ImGui::PopID();
      l.cancel_delete = cancel.rect;
      if (cancel.clicked) ui.pending_delete.reset();
    });
  }
  if (ui.confirm_reset) {
    strip([&] {
      strip_text(
          "Reset the three sample scores? Their markings go back to how they shipped; your own scores are not "
          "touched.");
      flow("Reset Sample Scores");
      if (danger_chip("Reset Sample Scores", &l.confirm_reset)) {
        da::set_action(action, act::ResetSamples{});
        ui.confirm_reset = false;
      }
      ImGui::SameLine();
      ImGui::PushID("reset_strip");
      const theme::Response cancel = theme::secondary_compact("Cancel");
      ImGui::PopID();
      l.cancel_reset = cancel.rect;
      if (cancel.clicked) ui.confirm_reset = false;
    });
  }
}

void Hub::body(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live) {
  if (ui.view == library::HubView::Recent) {
    recent();
    return;
  }
  if (ui.view == library::HubView::Rooms) {
    rooms(found, signed_in, live);
    return;
  }
  ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
  search_and_categories();
  ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
  if (library::has_search(ui)) {
    search_results();
    return;
  }
  switch (ui.category) {
    case LibraryCategory::AllScores: score_rows(ui.view_cache.listed(m, ui)); break;
    case LibraryCategory::Folders: folders(); break;
    case LibraryCategory::Composers:
    case LibraryCategory::Genres:
    case LibraryCategory::Tags:
      facets();
      ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
      score_rows(ui.view_cache.listed(m, ui));
      break;
    case LibraryCategory::Setlists: setlists(); break;
    case LibraryCategory::Bookmarks: bookmarks(); break;
  }
}

std::optional<da::LibraryAction> render_library(const lib::UserLibraryManifest& manifest, library::LibraryUiState& ui,
                                                std::uint64_t indexing, LibraryWindowLayout& layout,
                                                const RoomsOnline& rooms) {
  layout = {};
  ui.view_cache.follow(manifest, ui.library_revision);
  Hub hub{manifest, ui, layout, std::nullopt, rooms.thumbnails, rooms.recent_rooms};
  hub.header(indexing);
  // The reset is asked here, in the hub's own strip: that request never reaches the application.
  if (hub.action && std::holds_alternative<act::AskResetSamples>(*hub.action)) {
    ui.confirm_reset = true;
    hub.action.reset();
  }
  hub.strips();
  separator();
  static const std::set<std::string> kNoneLive;
  hub.body(rooms.library, rooms.signed_in, rooms.live ? *rooms.live : kNoneLive);
  if (ui.inspector) {
    take_answer(hub.action, render_inspector(manifest, ui, layout));
  } else {
    layout.inspector = {};
  }
  if (ui.room_inspector) {
    take_answer(hub.action, render_room_inspector(ui, layout));
  } else {
    layout.room_inspector = {};
  }
  return moved_answer(hub.action);
}

}  // namespace client::library_window
