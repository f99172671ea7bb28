// The score library's inspector of one score: every change is stored at once as the edited record.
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

#include "client/src/archives/forscore_text.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/library/stars.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "shared/src/library/identity.hpp"

namespace client::app::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;

}  // namespace

// The inspector: every change is stored at once as the edited record.
std::optional<da::LibraryAction> render_inspector(const lib::UserLibraryManifest& m, library::LibraryUiState& ui,
                                                  LibraryWindowLayout& l) {
  library::InspectorState& in = *ui.inspector;
  // The record is looked up anew every frame, as the score may be gone while its inspector is
  // open. Leaving here, before Begin, also means that no window or child is left without its end
  // call.
  const lib::ScoreRecord* stored = m.score(in.score_id);
  if (!stored) {
    ui.inspector.reset();
    return std::nullopt;
  }
  std::optional<da::LibraryAction> action;
  bool changed = false;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Appearing, {0.5f, 0.5f});
  // A fixed size, smaller than the screen where the screen is small: the body scrolls, the footer's
  // buttons stay under it.
  ImGui::SetNextWindowSize({std::min(620.0f, vp->WorkSize.x - 16), std::min(560.0f, vp->WorkSize.y - 16)},
                           ImGuiCond_Always);
  bool open = true;
  ImGui::Begin("Score Info", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  l.inspector = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  // A negative height leaves that much room below the scrolling body: 52 pixels for the row of
  // buttons, 96 when the delete question and its buttons take their place. The click on delete is
  // handled further down, so the larger gap shows from the next frame.
  ImGui::BeginChild("inspector_body", {0, in.confirm_delete ? -96.0f : -52.0f}, false);
  lib::ScoreRecord& e = in.edited;
  // True only in a frame where the text was edited. Callers join the results with |=, which
  // evaluates its right side each time; a short-circuiting || would stop drawing the later widgets
  // in the frame where an earlier one changed.
  auto field = [&](const char* label, std::string& value) {
    char buf[512] = {};
    value.copy(buf, sizeof buf - 1);
    ImGui::SetNextItemWidth(260);
    if (ImGui::InputText(label, buf, sizeof buf)) {
      value = buf;
      return true;
    }
    return false;
  };
  const theme::Tokens t = theme::tokens();
  // The metadata were read from the file and the catalogue: the user may confirm them.
  if (e.confidence == lib::MetadataConfidence::High || e.confidence == lib::MetadataConfidence::Inferred) {
    ImGui::Dummy({16, 16});
    const theme::Rect cell = last_item();
    theme::paint_here(library::paint_star(true, t.accent, cell.center().x, cell.center().y, 6));
    ImGui::SameLine();
    theme::label({"Auto-detected from file & catalog", 12, t.text_muted});
    ImGui::SameLine();
    // Confirming updates the working copy too, so this row is gone from the next frame. It sends
    // its own action and leaves changed alone.
    if (theme::secondary_compact("Confirm").clicked) {
      e.confidence = lib::MetadataConfidence::UserVerified;
      da::set_action(action, act::ConfirmMetadata{in.score_id});
    }
    l.inspector_confirm = last_item();
  } else {
    // Cleared so that the layout holds no rectangle for a button that is not drawn.
    l.inspector_confirm = {};
  }
  changed |= field("Title", e.title);
  l.inspector_title = last_item();
  {
    const std::string file = bidi::bidi_reshape(stored->file_name());
    theme::label({file, 11, t.text_muted});
    l.texts.push_back(file);
  }
  // Counted over all the manifest's scores on every frame. Composers, genres and tags pass their
  // counts to the list widget; arrangers pass null.
  const lib::LibraryFacets facets = lib::LibraryQueryEngine::facet_counts(m.scores, std::nullopt);
  auto list = [&](const char* eyebrow, std::string_view noun, std::vector<std::string>& items, std::string& input,
                  const std::vector<std::pair<std::string, std::uint64_t>>* facet, bool tags) {
    ImGui::TextDisabled("%s", eyebrow);
    return token_list(noun, items, input, facet, tags, l);
  };
  changed |= list("Composers", "composer", e.composers, in.composer_input, &facets.composers, false);
  changed |= list("Arrangers", "arranger", e.arrangers, in.arranger_input, nullptr, false);
  changed |= list("Genres", "genre", e.genres, in.genre_input, &facets.genres, false);
  changed |= list("Tags", "tag", e.tags, in.tag_input, &facets.tags, true);
  // The rating as five stars to click (the lit one again clears it), the difficulty as five chips.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {2, ImGui::GetStyle().ItemSpacing.y});
  for (std::uint8_t n = 1; n <= 5; ++n) {
    ImGui::PushID(n);
    if (n > 1) ImGui::SameLine();
    const bool clicked = ImGui::InvisibleButton("##star", {20, 20});
    const theme::Rect cell = last_item();
    // With a rating of 3, stars 1 to 3 are lit. Clicking star 2 stores 2, and only star 3 clears
    // the rating to 0, since the click below tests for equality. lit is taken before the click is
    // applied, so the new rating shows in the next frame.
    const bool lit = e.rating >= n, hot = ImGui::IsItemHovered();
    theme::paint_here(
        library::paint_star(lit, lit || hot ? t.accent : t.text_faint, cell.center().x, cell.center().y, 9));
    if (hot) ImGui::SetTooltip("%s", fmt::format("{} star{}", n, n > 1 ? "s" : "").c_str());
    if (clicked) e.rating = e.rating == n ? 0 : n, changed = true;
    l.inspector_stars.push_back(cell);
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
  ImGui::SameLine(0, 16);
  theme::label({"Difficulty", 12, t.text_muted});
  for (std::uint8_t n = 1; n <= 5; ++n) {
    ImGui::SameLine();
    // The offset keeps the chips' ids, 101 to 105, apart from the stars' 1 to 5.
    ImGui::PushID(100 + n);
    const theme::Response chip = theme::toggle_chip(fmt::format("{}", n), e.difficulty == n);
    ImGui::PopID();
    if (chip.clicked) e.difficulty = e.difficulty == n ? 0 : n, changed = true;
    l.inspector_difficulty.push_back(chip.rect);
  }
  if (key_dropdown("inspector_key", e.key_signature, "No key")) changed = true;
  // The typed text is held apart from the parsed seconds, so half-typed input is not rewritten
  // under the cursor. Each edit of the text parses it again.
  if (field("Duration", in.duration_text)) {
    e.duration_seconds = archives::parse_duration(in.duration_text);
    changed = true;
  }
  l.inspector_duration = last_item();
  // Where the score lies: its linked folder, its place in it, the file, and the library folder.
  ImGui::TextDisabled("Storage & location");
  auto line = [&](const char* name, const std::string& value) {
    theme::label({name, 12, t.text_muted});
    ImGui::SameLine();
    // Only the drawn text is reshaped for right-to-left scripts; l.texts gets the value as stored.
    const std::string shown = bidi::bidi_reshape(value);
    theme::label({shown, 12, t.text});
    l.texts.push_back(fmt::format("{} {}", name, value));
  };
  // Nothing is drawn when the score has no root id or when no watched folder has that id.
  for (const auto& root : m.watched_roots)
    if (e.root_id && root.id == *e.root_id) line("Linked folder", root.display_name);
  if (e.relative_path) line("Path in folder", *e.relative_path);
  line("On disk", e.file_path);
  // Read from the record looked up this frame, not from the working copy, so the notice follows
  // the manifest while the window is open.
  if (stored->missing) {
    const std::string gone = "The file was not found at the last scan. Its details are kept.";
    theme::label({gone, 12, t.danger});
    l.texts.push_back(gone);
  }
  if (theme::secondary_compact("Reveal in Finder / File Explorer").clicked)
    da::set_action(action, act::RevealInFileManager{e.file_path});
  ImGui::SameLine();
  if (theme::dropdown(theme::dropdown_id("inspector_folder"), std::optional<std::string_view>("Folder"),
                      e.virtual_folder_path, folder_items(m), 180))
    changed = true;
  // Bookmarks: removed or added in the edited copy.
  ImGui::TextDisabled("Bookmarks");
  // The index is only noted in the loop and the bookmark erased after it; erasing inside would
  // shift the bookmarks still to be drawn and skip one.
  std::optional<std::size_t> drop;
  for (std::size_t i = 0; i < e.bookmarks.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // Pages are stored from 0 and shown from 1: a start_page of 4 reads "p. 5".
    const std::string line = fmt::format("{} (p. {})", e.bookmarks[i].title, e.bookmarks[i].start_page + 1);
    ImGui::TextUnformatted(line.c_str());
    l.texts.push_back(line);
    ImGui::SameLine();
    if (ImGui::SmallButton("Remove")) drop = i;
    ImGui::PopID();
  }
  if (drop) {
    e.bookmarks.erase(e.bookmarks.begin() + static_cast<std::ptrdiff_t>(*drop));
    changed = true;
  }
  text_field("##bookmark_title", "Bookmark title", in.bookmark_title_input, 160);
  l.inspector_bookmark_title = last_item();
  ImGui::SameLine();
  text_field("##bookmark_page", "Page", in.bookmark_page_input, 56);
  l.inspector_bookmark_page = last_item();
  ImGui::SameLine();
  // The click is tested first, so add_bookmark runs only on a click. When it returns false, both
  // inputs keep their text.
  if (ImGui::Button("+ Add Bookmark") &&
      library::add_bookmark(e, in.bookmark_title_input, in.bookmark_page_input, lib::unix_now())) {
    in.bookmark_title_input.clear();
    in.bookmark_page_input.clear();
    changed = true;
  }
  l.inspector_add_bookmark = last_item();
  // Setlist membership is kept by the setlists: ticking adds the score, unticking removes it.
  if (!m.setlists.empty()) {
    ImGui::TextDisabled("Setlists");
    for (const auto& list : m.setlists) {
      // Membership is worked out from the manifest each frame and ImGui flips only this local
      // value, so the tick follows the setlist itself. The change goes out as its own action,
      // apart from the edited record.
      bool member = std::any_of(list.items.begin(), list.items.end(),
                                [&](const lib::SetlistItem& it) { return it.score_id == in.score_id; });
      // The id comes from the setlist's own id, so two lists with the same name stay distinct.
      ImGui::PushID(list.id.c_str());
      // The setlist's name is drawn beside the box, never as its label: a name may hold anything.
      if (ImGui::Checkbox("##member", &member)) {
        if (member)
          da::set_action(action, act::AddToSetlist{list.id, in.score_id});
        else
          da::set_action(action, act::RemoveFromSetlist{list.id, in.score_id});
      }
      l.inspector_setlists.emplace_back(list.id, last_item());
      ImGui::SameLine();
      theme::label({bidi::bidi_reshape(list.name), 13, t.text});
      ImGui::PopID();
    }
  }
  changed |= field("Notes", e.notes);
  ImGui::EndChild();
  ImGui::Separator();
  // Set by Done, Copy to Room, Open Score and a confirmed delete. The state is dropped only after
  // End, once the window has been drawn in full.
  bool close = false;
  if (!in.confirm_delete) {
    const theme::Response del =
        theme::add(theme::chip("Delete from Library\u2026", danger_chip_style(theme::active_theme())));
    if (del.clicked) in.confirm_delete = true;
    l.inspector_remove = del.rect;
    ImGui::SameLine();
    if (theme::secondary_compact("Export to forScore").clicked)
      da::set_action(action, act::ExportForscoreCsv{in.score_id});
    // From the right edge leftwards: Open Score, Copy to Room (when offered), Done.
    const bool can_copy = ui.can_copy_to_room && !stored->missing;
    // The row is measured first because ImGui places items from the left. With text widths of 60,
    // 80 and 30 it is 84 + 8 + 104 + 8 + 54 = 258 wide, so a right edge of 600 starts it at 342.
    // Without Copy to Room it is 146.
    auto width = [](std::string_view x, float size, float pad) { return theme::measure_text(x, size).x + 2 * pad; };
    const float row =
        width("Open Score", 12, 12) + 8 + (can_copy ? width("Copy to Room", 12, 12) + 8 : 0) + width("Done", 12, 12);
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SameLine(std::max(right - row, ImGui::GetCursorPosX() + 8));
    close = theme::secondary_compact("Done").clicked;
    l.inspector_close = last_item();
    if (can_copy) {
      ImGui::SameLine(0, 8);
      if (theme::secondary_compact("Copy to Room").clicked) {
        da::set_action(action, act::CopyToRoom{in.score_id});
        close = true;
      }
    }
    ImGui::SameLine(0, 8);
    if (theme::primary_small("Open Score").clicked) {
      da::set_action(action, act::OpenScore{in.score_id});
      close = true;
    }
  } else {
    const std::string question = fmt::format(
        "Remove \u201c{}\u201d from library? Annotations and local files on disk will not be deleted.", e.title);
    theme::label({question, 13, t.text_strong, theme::serif_font(13)}, ImGui::GetContentRegionAvail().x);
    l.texts.push_back(question);
    const theme::Response yes = theme::add(theme::chip("Confirm Delete", danger_chip_style(theme::active_theme())));
    if (yes.clicked) {
      da::set_action(action, act::RemoveScore{in.score_id});
      in.confirm_delete = false;
      close = true;
    }
    l.inspector_remove_confirm = yes.rect;
    ImGui::SameLine();
    if (theme::secondary_compact("Cancel").clicked) in.confirm_delete = false;
  }
  ImGui::End();
  // One action leaves per frame, and a button's action goes before the edited record.
  if (changed && !action) da::set_action(action, act::ReplaceScore{e});
  // This comes last because in and e refer into the state that is reset.
  if (close || !open) ui.inspector.reset();
  return moved_answer(action);
}

}  // namespace client::app::library_window
