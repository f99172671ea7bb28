// The score library's room inspector: a room's info, editable by its owner.
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/bidi/bidi.hpp"
#include "client/src/library/ui_state.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/sync/room_search.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"

namespace client::library_window {

namespace {

namespace da = document_actions;
namespace act = document_actions::action;

// A read-only value: the text shaped, serif 13 in the secondary text colour; "—" faint when blank.
void value_line(std::string_view text, LibraryWindowLayout& l) {
  const theme::Tokens t = theme::tokens();
  // Text of nothing but spaces counts as blank. The layout receives the trimmed, unshaped text, so
  // what is recorded can differ from the shaped text on screen.
  const std::string shown = trimmed(text);
  if (shown.empty()) {
    theme::label({"\u2014", 13, t.text_faint});
    l.texts.emplace_back("\u2014");
    return;
  }
  theme::label({bidi::bidi_reshape(shown), 13, t.text, theme::serif_font(13).family}, ImGui::GetContentRegionAvail().x);
  l.texts.push_back(shown);
}

// The room inspector: the room's info, editable by its owner and saved to the server; the
// participants lead to the activity with them.
std::optional<da::LibraryAction> render_room_inspector(library::RoomInspectorState& in, LibraryWindowLayout& l,
                                                        bool& keep) {
  // This one flag picks between fields and read-only lines all the way down, and decides whether
  // Save is drawn at all.
  const bool owner = in.hosted;
  const theme::Tokens t = theme::tokens();
  std::optional<da::LibraryAction> action;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The main viewport's work height less 80, held between 320 and 860: 700 gives 620, 1080 gives
  // 860, and 300 still gives 320.
  const float height = std::clamp(vp->WorkSize.y - 80, 320.0f, 860.0f);
  bool open = true;
  begin_framed_window("Room Info", {560, height}, &open, l.room_inspector);
  // The fields below write straight into this copy. Nothing leaves the inspector until Save hands
  // the copy on.
  api::RoomInfo& e = in.edited;
  auto say = [&](std::string line, float size, theme::Color32 colour) {
    // Drawn before the line is moved into the layout; after the move there would be no text left
    // to draw.
    theme::label({line, size, colour}, ImGui::GetContentRegionAvail().x);
    l.texts.push_back(std::move(line));
  };
  // One item spacing is taken off the gap, since ImGui adds its own between items: with a spacing
  // of 4, space(12) lays a dummy 8 high. The floor of 0 keeps a larger spacing from making the
  // height negative.
  auto space = [](float points) { ImGui::Dummy({0, std::max(0.0f, points - ImGui::GetStyle().ItemSpacing.y)}); };
  auto section = [&](const char* name) {
    space(12);
    theme::section_eyebrow(name);
    space(8);
  };
  // Only this child scrolls. The 46 points held back leave the separator and the buttons in place
  // below it, however long the lists grow.
  ImGui::BeginChild("room_inspector_body", {0, std::min(height - 70, ImGui::GetContentRegionAvail().y - 46)}, false);
  const float panel = ImGui::GetContentRegionAvail().x;
  {
    const std::string heading = library::room_inspector_heading(in);
    theme::label({bidi::bidi_reshape(heading), 17, t.text_strong, theme::serif_font(17).family}, panel);
    l.texts.push_back(heading);
  }
  const std::string owner_name = trimmed(in.owner_name);
  if (!owner_name.empty())
    say(owner ? fmt::format("Owned by you ({})", owner_name) : fmt::format("Owned by {}", owner_name), 12, t.text);
  else
    say(owner ? "Owned by you" : "Owner unknown", 12, t.text);
  if (const auto created = library::created_label(in.created_ms))
    say(fmt::format("Created {}", *created), 12, t.text_muted);
  else
    say("Created: unknown", 12, t.text_muted);
  if (owner) {
    section("Room code");
    theme::label({in.code, 18, t.text_strong, theme::Family::Proportional, false, true});
    l.texts.push_back(in.code);
  } else {
    space(8);
    say("Only the owner can change this room's info.", 12, t.text_muted);
  }
  section("Title");
  if (owner) {
    l.room_inspector_title = theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"room_inspector_title", e.title, "A title for this room"}, theme::style_library_fields, panel, 28, 8)
                                 .rect;
  } else {
    value_line(e.title, l);
  }
  section("Difficulty & key");
  theme::label({"Difficulty", 12, t.text_muted});
  ImGui::SameLine();
  if (owner) {
    for (std::uint8_t d = 1; d <= 5; ++d) {
      if (d > 1) ImGui::SameLine();
      // The offset gives each chip an ID of its own, 201 to 205, within the body.
      ImGui::PushID(200 + d);
      const theme::Response chip = theme::toggle_chip(fmt::format("{}", d), e.difficulty == d);
      ImGui::PopID();
      // A click on the lit chip clears the difficulty: at 3, clicking 3 gives 0 (none set), while
      // clicking 4 gives 4.
      if (chip.clicked) e.difficulty = e.difficulty == d ? 0 : d;
      l.room_difficulty.push_back(chip.rect);
    }
    ImGui::SameLine(0, 16);
    key_dropdown("room_inspector_key", e.key_signature, "No key", 150);
  } else {
    // A difficulty of 0 is passed on as an empty string, which value_line turns into the dash.
    value_line(e.difficulty ? fmt::format("{} of 5", e.difficulty) : std::string(), l);
    ImGui::SameLine(0, 16);
    theme::label({"Key", 12, t.text_muted});
    ImGui::SameLine();
    value_line(e.key_signature.value_or(""), l);
  }
  // The owner edits each list as chips; everybody else reads it as one line.
  auto list = [&](const char* eyebrow, std::string_view noun, std::vector<std::string>& items, std::string& input,
                  bool tags) {
    section(eyebrow);
    if (owner) {
      // Whether the list changed is not needed here, because Save compares the whole record
      // further down. The null facet means no suggestion chips.
      token_list(noun, items, input, nullptr, tags, l);
      return;
    }
    std::string joined;
    // The comma is added once something has been joined: the tags jazz and solo become "#jazz,
    // #solo". An empty list leaves the string empty and so shows the dash.
    for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + (tags ? "#" + item : item);
    value_line(joined, l);
  };
  list("Composers", "composer", e.composers, in.composer_input, false);
  list("Arrangers", "arranger", e.arrangers, in.arranger_input, false);
  list("Genres", "genre", e.genres, in.genre_input, false);
  list("Tags", "tag", e.tags, in.tag_input, true);
  section("Participants");
  // A click is only noted here and answered after the window has been ended, so every Begin and
  // Push in between still gets its matching call.
  std::optional<std::string> person;
  const std::vector<std::string> people = library::room_participants(in);
  if (people.empty()) {
    say("Nobody else yet.", 12, t.text_muted);
  } else {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {12, 8});
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    for (std::size_t i = 0; i < people.size(); ++i) {
      const std::string& name = people[i];
      // A face takes 56 points after a gap of 12. With the last one ending at 400, the next stays
      // on the row if the right edge is at 468 or beyond; otherwise it starts a new row.
      if (i > 0 && ImGui::GetItemRectMax().x + 12 + 56 <= right) ImGui::SameLine(0, 12);
      // Every face's button has the same label, so the index keeps their IDs apart, even for two
      // equal names.
      ImGui::PushID(static_cast<int>(i));
      ImGui::BeginGroup();
      const bool clicked = ImGui::InvisibleButton("##face", {56, 30});
      // Read before another item is submitted, as it describes the last item; the hover test below
      // depends on the same order.
      const theme::Rect cell = last_item();
      // Only the owner is led from a face to the activity with that person; a viewer's faces are pictures.
      const bool inert = !owner || name == owner_name;
      // The owner's own face is inert too, so it gets neither the ring nor the hand cursor.
      const bool hot = !inert && ImGui::IsItemHovered();
      theme::Shapes face;
      theme::paint_monogram(face, cell.center(), 13, theme::monogram_initials(name), start_page::face_colour(name, t),
                            false, t);
      if (hot) face.push_back(theme::CircleShape{cell.center(), 15, {}, {1.5f, t.accent}});
      theme::paint_here(face);
      // The name is shaped first and then cut, measured at the size 10 it is drawn in, so the
      // shortened text fits the 56-point cell.
      const std::string shown = start_page::elide_to_width(bidi::bidi_reshape(name), 56, [](std::string_view x) {
        return theme::measure_text(x, 10).x;
      });
      // Text put on the draw list takes no room in the layout, so this dummy reserves the name's
      // row inside the group.
      ImGui::Dummy({56, 14});
      const theme::Rect below = last_item();
      theme::draw_text_anchored(ImGui::GetWindowDrawList(), {below.center().x, below.center().y}, {0.5f, 0.5f}, shown,
                                10, t.text_muted);
      ImGui::EndGroup();
      if (hot) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        // The name is drawn as text, never read as a format.
        theme::hover_text(fmt::format("See your activity with {}", name));
      }
      if (clicked && !inert) person = name;
      l.room_members.emplace_back(name, cell);
      l.texts.push_back(name);
      ImGui::PopID();
    }
    ImGui::PopStyleVar();
    if (const auto with = sync::room_search::members_line(in.members)) {
      const std::string line = fmt::format("with {}", *with);
      theme::label({bidi::bidi_reshape(line), 11, t.accent}, panel);
      l.texts.push_back(line);
    }
  }
  section("Notes");
  if (owner)
    theme::library_field_multiline(3, theme::FieldEditor{"room_inspector_notes", e.notes, "What this room is for, what to practise before next time\u2026"}, panel);
  else
    value_line(e.notes, l);
  ImGui::EndChild();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6});
  separator();
  ImGui::PopStyleVar();
  if (owner) {
    // The whole record is compared, so an edit typed and then taken back disables Save again.
    const bool unsaved = !(e == in.base);
    ImGui::BeginDisabled(!unsaved);
    const theme::Response save = theme::primary_sized("Save", {0, 0}, 12, 27, 12);
    ImGui::EndDisabled();
    if (save.clicked && unsaved) {
      // The base catches up as the action is handed out, without waiting for the server's answer,
      // so Save is disabled from the next frame until another edit.
      in.base = e;
      da::set_action(action, act::SaveRoomInfo{in.code, e});
    }
    l.room_inspector_save = save.rect;
    ImGui::SameLine();
  }
  const bool done = theme::secondary_compact("Done").clicked;
  l.room_inspector_done = last_item();
  ImGui::End();
  // A chosen person closes the inspector and is answered in place of any other action. Edits not
  // yet saved go with the inspector's state.
  if (person) {
    keep = false;
    std::optional<da::LibraryAction> show;
    da::set_action(show, act::ShowPerson{*person});
    return moved_answer(show);
  }
  // Done and the window's own close control end the inspector alike, and neither one saves.
  keep = !done && open;
  return moved_answer(action);
}

}  // namespace

// The caller must have a room inspector open: the optional is dereferenced without a check.
std::optional<da::LibraryAction> render_room_inspector(library::LibraryUiState& ui, LibraryWindowLayout& l) {
  bool keep = true;
  auto action = render_room_inspector(*ui.room_inspector, l, keep);
  // Reset only after the inner call has returned, since that call works through references into
  // this state.
  if (!keep) ui.room_inspector.reset();
  return action;
}

}  // namespace client::library_window
