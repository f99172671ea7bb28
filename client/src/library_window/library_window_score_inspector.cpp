// The score library's inspector of one score: every change is stored at once as the edited record.
#include "base/src/platform_words.hpp"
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

#include "client/src/archives/forscore_text.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/library/stars.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "shared/src/library/identity.hpp"

namespace client::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;

// Five stars to click, 20-point squares 2 apart: the lit one clicked again clears the rating.
// True when a star was clicked.
bool star_input(std::uint8_t& rating, LibraryWindowLayout& l) {
  const theme::Tokens t = theme::tokens();
  bool clicked_any = false;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {2, ImGui::GetStyle().ItemSpacing.y});
  for (std::uint8_t n = 1; n <= 5; ++n) {
    ImGui::PushID(n);
    if (n > 1) ImGui::SameLine();
    const bool clicked = ImGui::InvisibleButton("##star", {20, 20});
    const theme::Rect cell = last_item();
    const bool lit = rating >= n, hot = ImGui::IsItemHovered();
    theme::paint_here(
        library::paint_star(lit, lit || hot ? t.accent : t.text_faint, cell.center().x, cell.center().y, 9));
    if (hot) theme::hover_text(fmt::format("{} star{}", n, n > 1 ? "s" : ""));
    if (clicked) rating = rating == n ? 0 : n, clicked_any = true;
    l.inspector_stars.push_back(cell);
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
  return clicked_any;
}

// The colours of a bookmark's "Remove" chip: quieter than the danger chips, in each theme.
theme::ChipStyle bookmark_chip_style(theme::AppTheme t) {
  using theme::rgb;
  switch (t) {
    case theme::AppTheme::DarkRosewood: return {rgb(0x14, 0x11, 0x10), rgb(0xf2, 0xdd, 0xb8), rgb(0x5a, 0x4a, 0x38), 13};
    case theme::AppTheme::IvoryWhite: return {rgb(0xff, 0xff, 0xff), rgb(0x12, 0x12, 0x14), rgb(0xd2, 0xd2, 0xd7), 13};
    case theme::AppTheme::SonataGold: return {rgb(0xfa, 0xf5, 0xed), rgb(0x1c, 0x15, 0x0d), rgb(0xd8, 0xc8, 0xb0), 13};
    case theme::AppTheme::Spruce: return {rgb(0xea, 0xdb, 0xc0), rgb(0x1c, 0x15, 0x0d), rgb(0xc8, 0xb6, 0x9a), 13};
    case theme::AppTheme::Nocturn: break;
  }
  return {rgb(0xf8, 0xfb, 0xff), rgb(0x0e, 0x1a, 0x2a), rgb(0xcc, 0xda, 0xea), 13};
}

// Whether the edited copy holds an edit not yet handed on, and what to hand on: the copy, marked
// as confirmed by the user unless only its confidence changed. Measured against the copy last
// handed on, so that what changed in the manifest meanwhile (a rescan, an opening) is no edit.
std::optional<lib::ScoreRecord> pending_edit(const lib::ScoreRecord& edited, const lib::ScoreRecord& base) {
  if (edited == base) return std::nullopt;
  lib::ScoreRecord out = edited;
  lib::ScoreRecord same_confidence = edited;
  same_confidence.confidence = base.confidence;
  if (!(same_confidence == base)) out.confidence = lib::MetadataConfidence::UserVerified;
  return out;
}

}  // namespace

// The inspector: every change is stored at once as the edited record.
std::optional<da::LibraryAction> render_inspector(const lib::UserLibraryManifest& m, library::LibraryUiState& ui,
                                                  LibraryWindowLayout& l) {
  library::InspectorState& in = *ui.inspector;
  const lib::ScoreRecord* stored = m.score(in.score_id);
  if (!stored) {
    ui.inspector.reset();
    return std::nullopt;
  }
  std::optional<da::LibraryAction> action;
  bool open = true;
  begin_framed_window("Score Info", {620, 560}, &open, l.inspector);
  const theme::Tokens t = theme::tokens();
  lib::ScoreRecord& e = in.edited;
  // Each section: 12 points below what came before, its eyebrow, 8 points above its content.
  bool first_section = true;
  auto section = [&](const char* name) {
    if (!first_section) ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
    first_section = false;
    theme::section_eyebrow(name);
    ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
  };
  auto muted = [&](std::string_view text) { theme::label({std::string(text), 12, t.text_muted}); };
  ImGui::BeginChild("inspector_body", {0, std::min(490.0f, ImGui::GetContentRegionAvail().y -
                                                             (in.confirm_delete ? 96.0f : 52.0f))}, false);
  const float panel = ImGui::GetContentRegionAvail().x;
  // The metadata were read from the file and the catalogue: the user may confirm them.
  if (e.confidence == lib::MetadataConfidence::High || e.confidence == lib::MetadataConfidence::Inferred) {
    first_section = false;
    ImGui::Dummy({16, 16});
    const theme::Rect cell = last_item();
    theme::paint_here(library::paint_star(true, t.accent, cell.center().x, cell.center().y, 6));
    ImGui::SameLine();
    muted("Auto-detected from file & catalog");
    ImGui::SameLine();
    if (theme::secondary_compact("Confirm").clicked) e.confidence = lib::MetadataConfidence::UserVerified;
    l.inspector_confirm = last_item();
  } else {
    l.inspector_confirm = {};
  }
  section("Title");
  l.inspector_title = theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"inspector_title", e.title, ""}, theme::style_library_fields, panel, 28, 8)
                          .rect;
  {
    // A long file name is cut short with an ellipsis at the panel's edge; the whole is its tooltip.
    const std::string file = bidi::bidi_reshape(stored->file_name());
    theme::Truncated cut;
    theme::with_right_edge(ImGui::GetCursorScreenPos().x + panel,
                           [&] { cut = theme::paint_truncated({file, 11, t.text_muted}, theme::Sense::Hover); });
    if (cut.truncated) cut.response.fancy_tooltip(cut.full);
    l.texts.push_back(file);
  }
  section("Rating, difficulty & key");
  // The rating as five stars to click (the lit one again clears it), the difficulty as five chips.
  star_input(e.rating, l);
  ImGui::SameLine(0, 16);
  muted("Difficulty");
  for (std::uint8_t n = 1; n <= 5; ++n) {
    ImGui::SameLine();
    ImGui::PushID(100 + n);
    const theme::Response chip = theme::toggle_chip(fmt::format("{}", n), e.difficulty == n);
    ImGui::PopID();
    if (chip.clicked) e.difficulty = e.difficulty == n ? 0 : n;
    l.inspector_difficulty.push_back(chip.rect);
  }
  key_dropdown("inspector_key", e.key_signature, "No key", 150);
  ImGui::SameLine(0, 12);
  muted("Duration");
  ImGui::SameLine();
  const theme::Response duration = theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"inspector_duration", in.duration_text, "4:05"}, theme::style_library_fields, 64, 28, 8);
  if (duration.changed) e.duration_seconds = archives::parse_duration(in.duration_text);
  l.inspector_duration = duration.rect;
  // The whole library's facets, worked out again only when the library changed.
  const lib::LibraryFacets& facets = ui.view_cache.facets(m, std::nullopt);
  auto list = [&](const char* eyebrow, std::string_view noun, std::vector<std::string>& items, std::string& input,
                  const std::vector<std::pair<std::string, std::uint64_t>>* facet, bool tags) {
    section(eyebrow);
    token_list(noun, items, input, facet, tags, l);
  };
  list("Composers", "composer", e.composers, in.composer_input, &facets.composers, false);
  list("Arrangers", "arranger", e.arrangers, in.arranger_input, nullptr, false);
  list("Genres", "genre", e.genres, in.genre_input, &facets.genres, false);
  list("Tags", "tag", e.tags, in.tag_input, &facets.tags, true);
  // Where the score lies: its linked folder, its place in it, the file, and the library folder.
  section("Storage & location");
  auto line = [&](const char* name, const std::string& value) {
    muted(name);
    ImGui::SameLine();
    theme::label({bidi::bidi_reshape(value), 12, t.text});
    l.texts.push_back(fmt::format("{} {}", name, value));
  };
  for (const auto& root : m.watched_roots)
    if (e.root_id && root.id == *e.root_id) {
      line("Linked folder", root.display_name);
      break;
    }
  if (e.relative_path) line("Path in folder", *e.relative_path);
  line("On disk", e.file_path);
  if (stored->missing) {
    const std::string gone = "The file was not found at the last scan. Its details are kept.";
    theme::label({gone, 12, t.danger});
    l.texts.push_back(gone);
  }
  if (theme::secondary_compact(TESSALINE_SHOW_IN_FILE_MANAGER).clicked)
    da::set_action(action, act::Reveal{e.file_path});
  ImGui::SameLine();
  theme::dropdown("inspector_folder", std::optional<std::string_view>("Folder"),
                  e.virtual_folder_path, folder_items(m), 180);
  // Bookmarks: removed or added in the edited copy.
  section("Bookmarks");
  std::optional<std::size_t> drop;
  for (std::size_t i = 0; i < e.bookmarks.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const std::string mark = fmt::format("{} (p. {})", e.bookmarks[i].title, e.bookmarks[i].start_page + 1);
    theme::label({bidi::bidi_reshape(mark), 12, t.text});
    l.texts.push_back(mark);
    ImGui::SameLine();
    if (theme::add(theme::chip("Remove", bookmark_chip_style(theme::active_theme()))).clicked) drop = i;
    ImGui::PopID();
  }
  if (drop) e.bookmarks.erase(e.bookmarks.begin() + static_cast<std::ptrdiff_t>(*drop));
  l.inspector_bookmark_title =
      theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"inspector_bookmark_title", in.bookmark_title_input, "Mvt II: Andante"}, theme::style_library_fields, 200, 28, 8)
          .rect;
  ImGui::SameLine();
  l.inspector_bookmark_page = theme::sized_field(theme::serif_font(12.5f), theme::FieldEditor{"inspector_bookmark_page", in.bookmark_page_input, "Page"}, theme::style_library_fields, 50, 28, 8)
                                  .rect;
  ImGui::SameLine();
  if (theme::secondary_compact("+ Add Bookmark").clicked &&
      library::add_bookmark(e, in.bookmark_title_input, in.bookmark_page_input, lib::unix_now())) {
    in.bookmark_title_input.clear();
    in.bookmark_page_input.clear();
  }
  l.inspector_add_bookmark = last_item();
  // Setlist membership is kept by the setlists: ticking adds the score, unticking removes it.
  if (!m.setlists.empty()) {
    section("Setlists");
    for (const auto& set : m.setlists) {
      bool member = std::any_of(set.items.begin(), set.items.end(),
                                [&](const lib::SetlistItem& it) { return it.score_id == in.score_id; });
      // Identified by the setlist's id; its name, which may hold anything, is only drawn.
      ImGui::PushID(set.id.c_str());
      const theme::Response box = theme::fancy_checkbox(member, {bidi::bidi_reshape(set.name), 13, t.text});
      if (box.changed) {
        if (member)
          da::set_action(action, act::AddToSetlist{set.id, in.score_id});
        else
          da::set_action(action, act::RemoveScoreFromSetlist{set.id, in.score_id});
      }
      l.inspector_setlists.emplace_back(set.id, box.rect);
      ImGui::PopID();
    }
  }
  section("Notes");
  theme::library_field_multiline(3, theme::FieldEditor{"inspector_notes", e.notes, "Fingerings, cuts, the edition you teach from\u2026"}, panel);
  ImGui::EndChild();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6});
  separator();
  ImGui::PopStyleVar();
  bool close = false;
  if (!in.confirm_delete) {
    const theme::Response del =
        theme::add(theme::chip("Delete from Library\u2026", danger_chip_style(theme::active_theme())));
    if (del.clicked) in.confirm_delete = true;
    l.inspector_remove = del.rect;
    ImGui::SameLine();
    if (theme::secondary_compact("Export to forScore").clicked)
      da::set_action(action, act::ExportScoreCsv{in.score_id});
    // From the right edge leftwards: Open Score, Copy to Room (when offered), Done.
    const bool can_copy = ui.can_copy_to_room && !stored->missing;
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
    // The title is drawn as text, never read as a format.
    const std::string question = fmt::format(
        "Remove \u201c{}\u201d from library? Annotations and local files on disk will not be deleted.", e.title);
    theme::label({question, 13, t.text_strong, theme::serif_font(13).family}, ImGui::GetContentRegionAvail().x);
    l.texts.push_back(question);
    const theme::Response yes = theme::add(theme::chip("Confirm Delete", danger_chip_style(theme::active_theme())));
    if (yes.clicked) {
      da::set_action(action, act::RemoveScore{in.score_id});
      in.confirm_delete = false;
    }
    l.inspector_remove_confirm = yes.rect;
    ImGui::SameLine();
    if (theme::secondary_compact("Cancel").clicked) in.confirm_delete = false;
  }
  ImGui::End();
  // An edit is handed on in the frame it was made, unless a control asked for something else:
  // then it waits for the next frame (or, when the inspector closes now, goes first below).
  if (!action)
    if (auto edit = pending_edit(e, in.base)) {
      e.confidence = edit->confidence;
      da::set_action(action, act::ReplaceScore{std::move(*edit)});
    }
  const bool removed = action && std::holds_alternative<act::RemoveScore>(*action);
  if (close || !open || removed) ui.inspector.reset();
  return moved_answer(action);
}

}  // namespace client::library_window
