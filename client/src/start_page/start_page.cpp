#include "client/src/start_page/start_page.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "imgui.h"
#include "client/src/start_page/dialogs.hpp"
#include "client/src/ui/widgets/base_controls.hpp"
#include "client/src/theme/style.hpp"
#include "shared/src/room_code/room_code.hpp"

namespace client::start_page {
namespace {

theme::Rect last_rect() {
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

constexpr std::pair<theme::AppTheme, const char*> kThemes[] = {
    {theme::AppTheme::DarkRosewood, "Dark Rosewood"},
    {theme::AppTheme::IvoryWhite, "Ivory White"},
    {theme::AppTheme::SonataGold, "Sonata Gold"},
    {theme::AppTheme::Spruce, "Spruce"},
    {theme::AppTheme::Nocturn, "Nocturn"},
};

struct Frame {
  const StartView& view;
  StartLayout& layout;
  std::optional<StartAction> action;
  void text(const std::string& s) {
    ImGui::TextUnformatted(s.c_str());
    layout.texts.push_back(s);
  }
  void wrapped(const std::string& s) {
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(s.c_str());
    ImGui::PopTextWrapPos();
    layout.texts.push_back(s);
  }
  // A button that records its rectangle; a later control's action replaces an earlier one's.
  bool button(const std::string& label, theme::Rect& where, bool enabled = true) {
    return button(label.c_str(), where, enabled);
  }
  bool button(const char* label, theme::Rect& where, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    bool clicked = ::client::theme::button(label);
    ImGui::EndDisabled();
    where = last_rect();
    return clicked && enabled;
  }
};

void account_controls(Frame& f) {
  const api::Identity* id = f.view.identity;
  if (id) {
    f.text(fmt::format("Signed in as {}", account_label(*id)));
    ImGui::SameLine();
    if (f.button("Settings", f.layout.settings)) f.action = act::OpenAccountSettings{};
    ImGui::SameLine();
    if (f.button("Sign out", f.layout.sign_out)) f.action = act::SignOut{};
    return;
  }
  theme::AppTheme current = theme::active_theme();
  const char* current_name = "Sonata Gold";
  for (auto& [t, n] : kThemes)
    if (t == current) current_name = n;
  if (f.button(fmt::format("{}  v##theme_chip", current_name).c_str(), f.layout.theme_chip))
    ImGui::OpenPopup("guest_theme_menu");
  if (ImGui::BeginPopup("guest_theme_menu")) {
    for (auto& [t, n] : kThemes) {
      bool sel = t == current;
      if (::client::theme::selectable(n, sel, 0, {185, 30})) f.action = act::SetTheme{t};
      f.layout.theme_rows.push_back(last_rect());
    }
    ImGui::EndPopup();
  }
  if (f.view.rooms_available) {
    ImGui::SameLine(0, 12);
    if (f.button("Sign in", f.layout.sign_in)) f.action = act::SignIn{};
  }
}

void hero(Frame& f) {
  ImGui::BeginGroup();
  ImGui::SetWindowFontScale(1.8f);
  f.text("Tessaline");
  ImGui::SetWindowFontScale(1.0f);
  f.text("Live collaborative score studio");
  if (f.button("Open File…", f.layout.open_file)) f.action = act::OpenFile{};
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Open a PDF from this computer");
  ImGui::SameLine(0, 8);
  if (f.button("New Blank", f.layout.new_blank)) f.action = act::NewBlank{};
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("New blank score");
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

void invitations_card(Frame& f) {
  if (!f.view.invitations || f.view.invitations->empty()) return;
  f.text("Invitations");
  for (const auto& inv : *f.view.invitations) {
    ImGui::PushID(static_cast<int>(inv.id));
    std::string room = inv.room_name && !trim(*inv.room_name).empty() ? *inv.room_name : inv.room_code;
    f.text(fmt::format("{} invited you to {}", inv.from, room));
    bool busy = f.view.answering &&
                std::find(f.view.answering->begin(), f.view.answering->end(), inv.id) != f.view.answering->end();
    StartLayout::Invite where{inv.id, {}, {}};
    ImGui::SameLine();
    if (f.button("Accept", where.accept, !busy)) f.action = act::AnswerInvitation{inv.id, true};
    ImGui::SameLine();
    if (f.button("Decline", where.decline, !busy)) f.action = act::AnswerInvitation{inv.id, false};
    f.layout.invitations.push_back(where);
    ImGui::PopID();
  }
  ImGui::Dummy({0, 16});
}

void join_card(Frame& f) {
  f.text("Rooms");
  if (!f.view.rooms_available || !f.view.identity) {
    f.wrapped(std::string(kRoomsNeedAccount));
    return;
  }
  f.text("Join a shared room with its code, or create one from a PDF score.");
  f.text("Room code");
  static std::string scratch;
  std::string& text = f.view.join_text ? *f.view.join_text : scratch;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 300, 120.0f));
  bool enter =
      ImGui::InputTextWithHint("##room_code", "e.g. KHDZRN5FXA", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue);
  text = buf;
  f.layout.join_field = last_rect();
  ImGui::SameLine(0, 8);
  bool join = f.button("Join Room", f.layout.join) || enter;
  if (join) {
    std::string code = shared::room_code::normalize_room_code(text);
    if (!code.empty()) f.action = act::OpenRoom{code};
  }
  ImGui::SameLine(0, 8);
  if (f.button("+ Create a Room", f.layout.create_room)) f.action = act::CreateRoom{};
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Open a score and invite people to play it with you");
  ImGui::Dummy({0, 16});
}

void recent_people(Frame& f) {
  if (!f.view.identity) return;
  f.text("Recent people");
  if (f.button("Me##me", f.layout.me)) f.action = act::ShowActivity{};
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("My Activity & Scores — all local & shared comments");
  if (!f.view.recent_people) return;
  const auto& people = *f.view.recent_people;
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID expanded_id = ImGui::GetID("people_strip_expanded");
  bool expanded = memory->GetBool(expanded_id, false);
  std::size_t shown = people.size() - people_hidden(people.size(), expanded);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& p = people[i];
    bool online = false;
    if (f.view.presence)
      for (const auto& [code, names] : *f.view.presence)
        online = online || std::find(names.begin(), names.end(), p.username) != names.end();
    std::string sub = online ? "Online now"
                             : (p.shared_rooms.size() == 1 ? std::string("1 shared room")
                                                           : fmt::format("{} shared rooms", p.shared_rooms.size()));
    ImGui::SameLine(0, 4);
    StartLayout::Person where{p.username, sub, {}};
    if (f.button(fmt::format("{}##person_{}", p.username, i).c_str(), where.tile))
      f.action = act::ShowActivity{p.username};
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", fmt::format("{} · {}", p.username, sub).c_str());
    f.layout.people.push_back(std::move(where));
  }
  if (auto toggle = strip_toggle_label(people.size(), expanded)) {
    ImGui::SameLine(0, 4);
    std::string label = fmt::format("{} {}##people_toggle", *toggle, expanded ? "Fewer" : "More");
    if (f.button(label, f.layout.people_toggle)) memory->SetBool(expanded_id, !expanded);
  }
  ImGui::Dummy({0, 16});
}

void recent_files(Frame& f) {
  if (!f.view.history_items) return;
  std::vector<const history::HistoryItem*> files;
  for (const auto& it : *f.view.history_items)
    if (it.item_type == history::ItemType::LocalPdf) files.push_back(&it);
  std::stable_sort(files.begin(), files.end(), [](auto* a, auto* b) { return a->last_accessed > b->last_accessed; });
  f.text("Recent scores");
  if (files.empty()) {
    f.text("No scores yet. Open a PDF to start.");
    return;
  }
  for (std::size_t i = 0; i < files.size() && i < 10; ++i) {
    const auto& it = *files[i];
    std::string name = it.name && !trim(*it.name).empty() ? *it.name : it.id;
    theme::Rect r;
    ImGui::PushID(static_cast<int>(i));
    if (f.button(name.c_str(), r)) f.action = act::OpenRecent{it.id};
    ImGui::PopID();
    f.layout.recent_files.push_back(r);
  }
  ImGui::Dummy({0, 16});
}

void rooms_list(Frame& f) {
  if (!f.view.identity || !f.view.history_items) return;
  f.text("Recent rooms");
  static const Presence kNone;
  const Presence& presence = f.view.presence ? *f.view.presence : kNone;
  auto rooms = recent_rooms(*f.view.history_items, presence);
  if (rooms.empty()) {
    f.text(std::string(kNoRooms));
    return;
  }
  int cols = room_columns(ImGui::GetContentRegionAvail().x);
  float w = (ImGui::GetContentRegionAvail().x - static_cast<float>(cols - 1) * 12) / static_cast<float>(cols);
  for (std::size_t i = 0; i < rooms.size() && i < kMaxRoomTiles; ++i) {
    const auto& it = *rooms[i];
    if (i % static_cast<std::size_t>(cols) != 0) ImGui::SameLine(0, 12);
    ImGui::PushID(it.id.c_str());
    StartLayout::Tile tile;
    tile.code = it.id;
    tile.status = room_status_line(it, presence, f.view.now);
    tile.remove_deletes = can_delete_for_everyone(it);
    ImGui::BeginChild("tile", {w, 96}, true);
    ImGui::TextUnformatted(room_label(it).c_str());
    ImGui::TextUnformatted(tile.status.c_str());
    if (shows_resume_badge(it, f.view.now)) ImGui::TextUnformatted("Resume");
    bool archive = ::client::theme::small_button("Archive");
    tile.archive = last_rect();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Archive room");
    ImGui::SameLine(0, 6);
    bool remove = ::client::theme::small_button(tile.remove_deletes ? "Delete" : "Forget");
    tile.remove = last_rect();
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s",
                        tile.remove_deletes ? "Delete this room for everyone" : "Forget this room on this device");
    bool open =
        !archive && !remove && ImGui::IsWindowHovered() && ImGui::IsMouseReleased(0) && !ImGui::IsAnyItemActive();
    ImGui::EndChild();
    tile.card = last_rect();
    f.layout.texts.push_back(tile.status);
    if (remove) {
      if (tile.remove_deletes) {
        f.action = act::DeleteRoom{it.id};
      } else {
        f.action = act::ForgetRoom{it.id};
      }
    } else if (archive) {
      f.action = act::ArchiveRoom{it.id};
    } else if (open) {
      f.action = act::OpenRoom{it.id};
    }
    f.layout.tiles.push_back(std::move(tile));
    ImGui::PopID();
  }
  ImGui::Dummy({0, 16});
}

void undo_strip(Frame& f) {
  if (!f.view.undo) return;
  f.text(fmt::format("Archived {}", f.view.undo->second));
  ImGui::SameLine(0, 16);
  if (f.button("Undo", f.layout.undo)) f.action = act::UnarchiveRoom{f.view.undo->first};
}

}  // namespace

std::optional<StartAction> render_start_page(const StartView& view, StartLayout* layout) {
  StartLayout scratch;
  StartLayout& out = layout ? *layout : scratch;
  out = StartLayout{};
  Frame f{view, out, std::nullopt};
  ColumnLayout col = column_layout(ImGui::GetContentRegionAvail().x);
  ImGui::BeginChild("start_page", {0, 0}, false);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + col.left);
  ImGui::BeginGroup();
  ImGui::PushItemWidth(col.column);
  ImGui::Dummy({col.column, 24});
  hero(f);
  ImGui::Dummy({0, 24});
  if (view.identity) {
    invitations_card(f);
    join_card(f);
    recent_people(f);
    rooms_list(f);
    recent_files(f);
  } else {
    recent_files(f);
    join_card(f);
  }
  undo_strip(f);
  ImGui::Dummy({0, 48});
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  ImGui::EndChild();
  return f.action;
}

}  // namespace client::start_page
