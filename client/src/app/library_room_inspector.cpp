// The score library's room inspector: a room's info, editable by its owner.
#include "client/src/app/library_hub_parts.hpp"
#include "client/src/app/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"

namespace client::app::library_window {

namespace {

namespace da = document_actions;
namespace act = document_actions::action;

}  // namespace

// The room inspector: the room's info, editable by its owner and saved to the server; the
// members lead to the activity with them.
std::optional<da::LibraryAction> render_room_inspector(library::LibraryUiState& ui, LibraryWindowLayout& l) {
  // ui.room_inspector must be set by the caller. in and e below refer into it, so it is reset only
  // after their last use.
  library::RoomInspectorState& in = *ui.room_inspector;
  const bool owner = in.hosted;
  std::optional<da::LibraryAction> action;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Appearing, {0.5f, 0.5f});
  // The height follows the screen less 80 pixels, within limits: 720 gives 640, 1200 gives 1120
  // cut to 860, and 300 gives 220 raised to 320. The size is forced each frame but the position
  // only on appearing, so the window can still be moved.
  ImGui::SetNextWindowSize({560, std::clamp(vp->WorkSize.y - 80, 320.0f, 860.0f)}, ImGuiCond_Always);
  bool open = true;
  ImGui::Begin("Room Info", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  l.room_inspector = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  api::RoomInfo& e = in.edited;
  // Draws a line and records it in l.texts. The text goes through "%s" because titles and names
  // may hold percent signs, and it is moved away only after drawing.
  auto say = [&](std::string line) {
    ImGui::TextWrapped("%s", line.c_str());
    l.texts.push_back(std::move(line));
  };
  say(trimmed(e.title).empty() ? in.code : trimmed(e.title));
  const std::string owner_name = trimmed(in.owner_name);
  if (!owner_name.empty())
    say(owner ? fmt::format("Owned by you ({})", owner_name) : fmt::format("Owned by {}", owner_name));
  else
    say(owner ? "Owned by you" : "Owner unknown");
  if (const auto created = library::created_label(in.created_ms))
    say(fmt::format("Created {}", *created));
  else
    say("Created: unknown");
  if (owner) {
    ImGui::TextDisabled("Room code");
    say(in.code);
  } else {
    say("Only the owner can change this room's info.");
  }
  // The owner gets an input that writes to the edited copy, others a line of text. string::copy
  // adds no terminator, so one byte less than the buffer is copied and the zeroed array ends the
  // text.
  auto field = [&](const char* label, std::string& value) {
    if (!owner) {
      say(fmt::format("{}: {}", label, value));
      return;
    }
    char buf[512] = {};
    value.copy(buf, sizeof buf - 1);
    ImGui::SetNextItemWidth(320);
    if (ImGui::InputText(label, buf, sizeof buf)) value = buf;
  };
  // The owner edits each list as chips; everybody else reads it as one line.
  auto list = [&](const char* eyebrow, std::string_view noun, std::vector<std::string>& items, std::string& input,
                  bool tags) {
    if (owner) {
      ImGui::TextDisabled("%s", eyebrow);
      token_list(noun, items, input, nullptr, tags, l);
      return;
    }
    std::string joined;
    // Tags {jazz, duet} become "#jazz, #duet"; the other lists get no hash. An empty list leaves
    // just its label.
    for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + (tags ? "#" + item : item);
    say(fmt::format("{}: {}", eyebrow, joined));
  };
  field("Title", e.title);
  l.room_inspector_title = last_item();
  if (owner) {
    ImGui::TextDisabled("Difficulty");
    for (std::uint8_t d = 1; d <= 5; ++d) {
      ImGui::SameLine();
      // Taken before the button because a click changes e.difficulty, and the colour push and pop
      // must see the same answer. Clicking the lit 3 stores 0, which is shown as no difficulty.
      const bool on = e.difficulty == d;
      if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
      if (ImGui::Button(fmt::format("{}##room_difficulty", d).c_str())) e.difficulty = on ? 0 : d;
      if (on) ImGui::PopStyleColor();
    }
    key_dropdown("room_inspector_key", e.key_signature, "No key");
  } else {
    say(e.difficulty ? fmt::format("Difficulty: {} of 5", e.difficulty) : std::string("Difficulty:"));
    say(fmt::format("Key: {}", e.key_signature.value_or("")));
  }
  list("Composers", "composer", e.composers, in.composer_input, false);
  list("Arrangers", "arranger", e.arrangers, in.arranger_input, false);
  list("Genres", "genre", e.genres, in.genre_input, false);
  list("Tags", "tag", e.tags, in.tag_input, true);
  field("Notes", e.notes);
  std::optional<std::string> person;
  if (!in.members.empty()) {
    ImGui::TextDisabled("Participants");
    const theme::Tokens t = theme::tokens();
    for (std::size_t i = 0; i < in.members.size(); ++i) {
      const std::string& name = in.members[i];
      // All these buttons share one label, so the index keeps their ids distinct, even for two
      // members with the same name.
      ImGui::PushID(static_cast<int>(i));
      if (i > 0) ImGui::SameLine();
      // The name is copied, since the list it comes from is gone once the inspector is reset
      // below.
      if (ImGui::InvisibleButton("##member", {44, 44})) person = name;
      const theme::Rect r = last_item();
      theme::paint_here(theme::paint_monogram(r.center(), 18, theme::monogram_initials(name),
                                              start_page::avatar_colour(name, t), false, t));
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", name.c_str());
      l.room_members.emplace_back(name, r);
      ImGui::PopID();
    }
  }
  ImGui::Separator();
  if (owner) {
    // Save is enabled only while the edited info differs from base. A click copies the edit into
    // base, so the button is disabled again from the next frame until something else changes.
    ImGui::BeginDisabled(e == in.base);
    if (ImGui::Button("Save##room_info")) {
      in.base = e;
      da::set_action(action, act::SaveRoomInfo{in.code, e});
    }
    l.room_inspector_save = last_item();
    ImGui::EndDisabled();
    ImGui::SameLine();
  }
  const bool done = ImGui::Button("Done##room_info");
  l.room_inspector_done = last_item();
  ImGui::End();
  // A click on a member closes the inspector, and its action is returned in place of any other.
  if (person) {
    ui.room_inspector.reset();
    std::optional<da::LibraryAction> show;
    da::set_action(show, act::ShowActivityWith{*person});
    return moved_answer(show);
  }
  // Done and the title bar's close box end alike: the state is dropped without saving, so only
  // Save sends an edit.
  if (done || !open) ui.room_inspector.reset();
  return moved_answer(action);
}

}  // namespace client::app::library_window
