// The library's dialogs over the start page and the board: the forScore import dialog and the
// library archive's export and import windows. They draw from the window's records and hand back
// what was chosen; the library's step carries it out.
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/library_window/library_window_state.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/library_window/library_window_widgets.hpp"
#include "base/src/utf8.hpp"
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/archives/forscore_text.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/library/tspak_dialog.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/controls.hpp"

namespace client::library_window {

namespace {
namespace da = document_actions;
namespace fa = library::forscore_action;
namespace fp = library::forscore_phase;

// A count in a rounded chip: the badges of the forScore preview and of a library archive's.
void count_badge(const std::string& text) {
  // The badge is drawn as a themed button whose response is dropped, so clicking it does nothing.
  // Callers lay several in one row themselves by calling SameLine between them.
  const theme::Tokens tk = theme::tokens();
  theme::ButtonSpec badge = theme::skinned(text, {tk.surface_alt, tk.text_strong, tk.border, 11.5f});
  badge.padding = {8, 3};
  badge.min_size = {0, 0};
  badge.rounding = 10;
  badge.outline_width = 1;
  theme::add(badge);
}

// One row of the forScore preview table, 18 points high: cells 270, 80 and 150 wide at 12
// points, the last taking the rest at 11; strong rows in the strong colour. A cell too narrow for
// its text is cut, its whole text in a tooltip.
void preview_row(const std::string (&cells)[4], bool strong, std::vector<std::string>& texts) {
  const theme::Tokens tk = theme::tokens();
  const theme::Color32 ink = strong ? tk.text_strong : tk.text;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  // The row's right edge is fixed before any cell moves the cursor, because the last cell is sized
  // from it. With start.x at 100 and 600 points available, end is 700; the first three cells take
  // x to 600, which leaves 100 for the last.
  const float end = start.x + std::max(ImGui::GetContentRegionAvail().x, 0.0f);
  // The whole cell texts are recorded as given, before the reshaping and cutting below, so the
  // layout's list does not depend on the column widths.
  for (std::size_t k = 0; k < 4; ++k) texts.push_back(cells[k]);
  const float widths[3] = {270, 80, 150};
  float x = start.x;
  // The vertical spacing is kept as it was, since forscore_table reckons a row as 18 points plus
  // that spacing when it sizes the scrolling area.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, ImGui::GetStyle().ItemSpacing.y});
  for (std::size_t k = 0; k < 4; ++k) {
    // At least one point wide even when the fixed columns already reach past the right edge,
    // because ImGui asserts on an invisible button of zero width.
    const float width = k < 3 ? widths[k] : std::max(end - x, 1.0f);
    const float size = k < 3 ? 12.0f : 11.0f;
    if (k > 0) ImGui::SameLine(0, 0);
    // The four cells share one label, so the index keeps their ids apart. Rows are told apart by
    // the id the caller has pushed.
    ImGui::PushID(static_cast<int>(k));
    // This button is the cell's place in the layout and its hover target; its click result is
    // ignored. The text is painted over it afterwards and adds no item of its own.
    ImGui::InvisibleButton("##cell", {width, 18});
    const theme::Rect cell = last_item();
    // Reshaping comes before cutting, so that what is measured is what is drawn. The tooltip below
    // gets the cell's text as it was before reshaping.
    const std::string shown = bidi::bidi_reshape(cells[k]);
    // Six points stay free as a gutter to the next column: a 270-point cell holds 264 points of
    // text. The measuring function uses the same size as the drawing call, otherwise the cut would
    // fall in the wrong place.
    const std::string cut = start_page::elide_to_width(
        shown, width - 6, [size](std::string_view t) { return theme::measure_text(t, size).x; });
    theme::draw_text_anchored(ImGui::GetWindowDrawList(), {cell.min.x, cell.center().y}, {0, 0.5f}, cut, size, ink);
    if (cut != shown && ImGui::IsItemHovered()) theme::hover_text(cells[k]);
    ImGui::PopID();
    x += width;
  }
  ImGui::PopStyleVar();
}

// The preview's table: the header, then in a scrolling area each score's row (with the triangle
// that lists its bookmarks when it has any) and, while open, its bookmarks' rows.
void forscore_table(library::ForscoreImportState& d, ForscoreDialogLayout& l) {
  // The manifest must be present. The dialog's render checks that before it calls
  // forscore_preview, which in turn draws this table.
  const archives::ForscoreCollectionManifest& c = *d.manifest;
  const theme::Tokens tk = theme::tokens();
  // Width of the disclosure triangle's slot plus the gap after it. The header is moved right by
  // this much so that its columns stand over those of the score rows: with a spacing of 8 it
  // starts at 20.
  const float box = 12 + ImGui::GetStyle().ItemSpacing.x;
  ImGui::Dummy({ImGui::GetContentRegionAvail().x, 0});
  {
    const std::string header[] = {"Title / Movement", "Page(s)", "Composer / Artist", "Type"};
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + box);
    preview_row(header, true, l.texts);
  }
  // One open flag for each score, grown here because the loops below index it without a check. New
  // flags start closed, and the flags already there keep their state.
  if (d.expanded.size() < c.items.size()) d.expanded.resize(c.items.size(), false);
  // Counts the rows that will take up space: three scores, one of them open with five bookmarks,
  // make eight.
  std::size_t rows = c.items.size();
  for (std::size_t i = 0; i < c.items.size(); ++i)
    if (d.expanded[i]) rows += c.items[i].bookmarks.size();
  const float row_height = 18 + ImGui::GetStyle().ItemSpacing.y;
  // The area fits its rows up to 176 points and scrolls beyond that. With a vertical spacing of 4
  // a row takes 22 points, so three rows give 70, while eight would need 180 and are held to 176.
  ImGui::BeginChild("forscore_preview_rows", {0, std::min(176.0f, row_height * static_cast<float>(rows) + 4)}, false);
  // A row scrolled out of sight only takes its place: a collection may list thousands.
  auto out_of_sight = [] {
    // Tests a strip one point wide and a row high at the cursor. When it is not visible, a dummy
    // of the same height replaces the row, so the scroll range and the positions of later rows
    // stay the same, and the caller must not draw the row again.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (ImGui::IsRectVisible(at, {at.x + 1, at.y + 18})) return false;
    ImGui::Dummy({1, 18});
    return true;
  };
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const auto& it = c.items[i];
    if (out_of_sight()) {
      if (d.expanded[i])
        for (std::size_t k = 0; k < it.bookmarks.size(); ++k) ImGui::Dummy({1, 18});
      continue;
    }
    // The index serves as id, not the title, since two scores may carry the same title.
    ImGui::PushID(static_cast<int>(i));
    if (!it.bookmarks.empty()) {
      // The flag flips before the triangle and the bookmark rows are drawn, so both follow the
      // click at once. The area's height was reckoned earlier and catches up in the next frame.
      if (ImGui::InvisibleButton("##open", {12, 18})) d.expanded[i] = !d.expanded[i];
      const theme::Rect r = last_item();
      theme::Shapes tri;
      paint_disclosure(tri, d.expanded[i], tk.text_muted, r.center());
      theme::paint_here(tri);
      l.expanders.push_back(r);
      ImGui::SameLine();
    } else {
      // A score without bookmarks keeps an empty slot as wide as the triangle, so that its title
      // lines up with the others.
      ImGui::Dummy({12, 18});
      ImGui::SameLine();
    }
    // The page count from the metadata wins when it is present, and the PDF's own count stands in
    // when it is not. A result of zero leaves the cell blank rather than showing an empty range.
    const std::uint64_t pages = it.metadata.page_count.value_or(it.pdf_pages);
    const std::string cells[] = {it.metadata.title, pages ? library::pages_label(1, pages, false) : "",
                                 library::composer_cell(it), "Master PDF Score"};
    preview_row(cells, true, l.texts);
    if (d.expanded[i])
      for (std::size_t k = 0; k < it.bookmarks.size(); ++k) {
        // Each bookmark is tested for itself, because an open score in sight may have bookmarks
        // that run on below the edge of the area.
        if (out_of_sight()) continue;
        const auto& b = it.bookmarks[k];
        // The composer split off the title is a fallback: the bookmark's own composer field is
        // used when it is set, and the cell stays empty when neither gives one.
        auto [title, composer] = archives::split_title_composer(b.title);
        // Nested inside the score's id, so bookmarks with the same index under two open scores do
        // not clash.
        ImGui::PushID(static_cast<int>(k) + 1);
        // preview_row measures from the cursor, so the indent shifts the first three columns
        // whole, and the last one gives up the width to keep the same right edge.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 24);
        const std::string cells[] = {"\u2013 " + title, library::pages_label(b.first_page, b.last_page, true),
                                     b.composer ? *b.composer : composer.value_or(""), "Bookmark"};
        preview_row(cells, false, l.texts);
        ImGui::PopID();
      }
    ImGui::PopID();
  }
  ImGui::EndChild();
}

// The "+ New Folder…" row of the folder dropdown: a byte that never stands in UTF-8 text, so no
// folder path typed or read from the library can equal it.
const std::string kNewFolderValue = "\xFF new folder";

// The preview: the collection's name, what was found, the table, the notes and the choices.
void forscore_preview(library::ForscoreImportState& d, const shared::library::UserLibraryManifest& m,
                      ForscoreDialogLayout& l, std::optional<library::ForscoreDialogAction>& action) {
  // The choices made here are kept in d between frames. The one thing passed up through action is
  // the request for another destination folder.
  const archives::ForscoreCollectionManifest& c = *d.manifest;
  const theme::Tokens tk = theme::tokens();
  // ImGui adds the item spacing after the dummy, so that much is taken off its height. With a
  // spacing of 6, space(8) draws a 2-point dummy; a spacing above the asked gap gives a height of
  // zero, never a negative one.
  auto space = [](float points) { ImGui::Dummy({1, std::max(0.0f, points - ImGui::GetStyle().ItemSpacing.y)}); };
  // The line is taken by value, drawn in its reshaped form and then moved into the recorded texts
  // unshaped. The move has to come last.
  auto muted = [&](std::string line) {
    theme::label({bidi::bidi_reshape(line), 11, tk.text_muted}, ImGui::GetContentRegionAvail().x);
    l.texts.push_back(std::move(line));
  };
  space(8);
  l.name = theme::sized_field(theme::FontId{15, theme::Family::Proportional}, theme::FieldEditor{"forscore_collection_name", d.name, "Collection name"}, theme::style_fields, ImGui::GetContentRegionAvail().x, 44, 12)
               .rect;
  muted(library::detected_line(c));
  space(8);
  bool first_badge = true;
  for (const auto& b : library::badges(c)) {
    // Skipped for the first badge, which would otherwise be pulled up onto the line of whatever
    // was drawn before it.
    if (!first_badge) ImGui::SameLine(0, 6);
    first_badge = false;
    count_badge(b);
    l.texts.push_back(b);
  }
  space(8);
  theme::section_eyebrow("PREVIEW OF EXTRACTED SCORES & BOOKMARKS");
  l.texts.emplace_back("PREVIEW OF EXTRACTED SCORES & BOOKMARKS");
  theme::well_row_grained("forscore_preview_table", true, [&] { forscore_table(d, l); });
  for (const auto& warning : c.warnings) muted(warning);
  space(8);
  theme::section_eyebrow("DESTINATION & SETLIST OPTIONS");
  l.texts.emplace_back("DESTINATION & SETLIST OPTIONS");
  // Where the scores go: the library, the folder (or a new one) and the extra tags.
  if (m.libraries.size() >= 2) {
    // The default library is offered as "no value", so an unset library_id means the default and
    // an id is stored just for the others. With fewer than two libraries the dropdown is not drawn
    // and library_id is left alone.
    std::vector<theme::DropdownItem<std::optional<std::string>>> items;
    for (const auto& def : m.libraries)
      items.push_back(theme::DropdownItem<std::optional<std::string>>::Choice(
          bidi::bidi_reshape(def.name), def.is_default ? std::nullopt : std::optional<std::string>(def.id)));
    theme::dropdown("forscore_library", std::optional<std::string_view>("Library"), d.library_id,
                    items, 180);
    l.library = last_item();
    ImGui::SameLine();
  }
  {
    // The dropdown edits a copy, because the choice is spread over two members, new_folder and
    // folder. folder_value folds them into one value and choose_folder takes a changed one apart
    // again.
    std::optional<std::string> current = forscore_import_modal::folder_value(d);
    if (theme::dropdown("forscore_folder", std::optional<std::string_view>("Folder"), current,
                        forscore_import_modal::folder_choices(m), 170))
      forscore_import_modal::choose_folder(d, current);
    l.folder = last_item();
  }
  // Read after choose_folder has run, so the name field appears in the same frame in which the new
  // folder row is picked.
  if (d.new_folder) {
    ImGui::SameLine();
    theme::sized_field(theme::FontId{12, theme::Family::Proportional}, theme::FieldEditor{"forscore_new_folder", d.new_folder_name, "Jazz Repertoire"}, theme::style_fields, 140, 44, 12);
  }
  ImGui::SameLine();
  theme::label({"Tags", 12, tk.text_muted});
  ImGui::SameLine();
  l.tags = theme::sized_field(theme::FontId{12, theme::Family::Proportional}, theme::FieldEditor{"forscore_tags", d.tags_text, "#jazz #realbook"}, theme::style_fields, std::min(200.0f, ImGui::GetContentRegionAvail().x), 44, 12)
               .rect;
  // The setlist the import makes.
  const theme::Response chip = theme::toggle_chip("Create Setlist", d.create_setlist);
  // Flipped before setlist_line is asked, so the line under the chip already describes the new
  // choice.
  if (chip.clicked) d.create_setlist = !d.create_setlist;
  l.create_setlist = chip.rect;
  muted(library::setlist_line(d));
  // The folder the PDFs are written to.
  theme::label({"Store PDFs in", 12, tk.text_muted});
  ImGui::SameLine();
  const theme::Response change = theme::secondary_compact("Change\u2026");
  l.change = change.rect;
  // No folder picker is opened from here: the request goes back to render's caller as an action,
  // and d.destination() is read afresh each frame for the line beside the button.
  if (change.clicked) action = fa::ChooseDestination{};
  ImGui::SameLine();
  const std::string where = d.destination().string();
  // The path may be cut to fit the row. The tooltip then shows it in full, and the recorded text
  // is the full path in either case.
  auto cut = theme::paint_truncated({where, 11, tk.text}, theme::Sense::Hover);
  if (cut.truncated) cut.response.fancy_tooltip(cut.full);
  l.texts.push_back(where);
}

// A dialog's closing row laid out from the right end of a body this wide: the primary button
// last, Cancel to its left. The primary button can be shown disabled; its click counts only then.
struct ClosingRow {
  // The row knows nothing of its dialog: the caller copies the two rects into its layout record
  // and turns the clicks into its own answer.
  theme::Response cancel, go;
};
ClosingRow closing_row(std::string_view primary, float body, bool enabled = true) {
  const theme::Tokens tk = theme::tokens();
  // Both labels are measured at the sizes they are drawn with below, 16 and 15; a change to one
  // size needs the same change in the other place.
  const float go_w = theme::measure_text(primary, 16).x + 48, cancel_w = theme::measure_text("Cancel", 15).x + 24;
  const float gap = 8;
  // Expects the cursor at the left edge of the body. With a body of 400, a primary button of 100
  // and a Cancel of 70, the row starts 400 - 100 - 70 - 8 = 222 points in. Buttons wider than the
  // body start at the edge instead of left of it.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, body - go_w - cancel_w - gap));
  theme::ButtonSpec cancel = theme::skinned("Cancel", {tk.field, tk.text, tk.border, 15});
  cancel.min_size = {cancel_w, 36};
  ClosingRow row;
  row.cancel = theme::add(cancel);
  ImGui::SameLine(0, gap);
  // Opened after Cancel has been added, so the dialog can still be left while the primary button
  // is disabled.
  ImGui::BeginDisabled(!enabled);
  row.go = theme::primary_sized(primary, {go_w, 36}, 16, 36, 0);
  ImGui::EndDisabled();
  if (!enabled) row.go.clicked = false;
  return row;
}

}  // namespace

// ---- the forScore dialog --------------------------------------------------------------------

namespace forscore_import_modal {

// The labels are reshaped for display, but the values stay the raw folder paths, since a chosen
// value is stored in d.folder as it is. The first row carries no value and stands for no folder.
std::vector<theme::DropdownItem<std::optional<std::string>>> folder_choices(
    const shared::library::UserLibraryManifest& m) {
  using Item = theme::DropdownItem<std::optional<std::string>>;
  std::vector<Item> items{Item::Choice("No folder", std::nullopt)};
  for (const auto& path : m.virtual_folders) items.push_back(Item::Choice(bidi::bidi_reshape(path), path));
  items.push_back(Item::Choice("+ New Folder\u2026", kNewFolderValue));
  return items;
}

// The counterpart of choose_folder. While a new folder is being named the special row is shown as
// selected, even if d.folder still holds an earlier path.
std::optional<std::string> folder_value(const library::ForscoreImportState& d) {
  return d.new_folder ? std::optional<std::string>(kNewFolderValue) : d.folder;
}

// Picking the new folder row leaves d.folder untouched. From "Jazz", that pick sets new_folder and
// keeps "Jazz"; picking "No folder" afterwards clears new_folder and empties folder, as an absent
// value never equals the special one.
void choose_folder(library::ForscoreImportState& d, const std::optional<std::string>& value) {
  d.new_folder = value == kNewFolderValue;
  if (!d.new_folder) d.folder = value;
}

// Needs w.runtime.forscore_import to be set. The phase picks what is drawn and is not changed
// here; the result is the one action chosen this frame, or nothing.
std::optional<library::ForscoreDialogAction> render(LibraryWindowState& w,
                                                           const shared::library::UserLibraryManifest& m) {
  library::ForscoreImportState& d = *w.runtime.forscore_import;
  ForscoreDialogLayout& l = w.forscore_layout;
  // Cleared each frame, so that controls not drawn in the current phase leave empty rects and the
  // texts do not pile up.
  l = {};
  const theme::Tokens tk = theme::tokens();
  std::optional<library::ForscoreDialogAction> action;
  // Texts from the package (titles, names, errors) are drawn as text, never read as formats.
  auto text = [&](std::string line, float size = 13, theme::Color32 colour = {}) {
    theme::label({bidi::bidi_reshape(line), size, colour.a ? colour : tk.text}, ImGui::GetContentRegionAvail().x);
    l.texts.push_back(std::move(line));
  };
  auto space = [](float points) { ImGui::Dummy({1, std::max(0.0f, points - ImGui::GetStyle().ItemSpacing.y)}); };
  auto button = [&](std::string_view label, theme::Rect& where) {
    const theme::Response r = theme::secondary_compact(label);
    where = r.rect;
    return r.clicked;
  };
  // What lies behind the dialog takes no clicks while it is open.
  theme::shield("forscore_dialog_shield");
  bool open = true;
  // The window's own close control clears open, which is looked at after the window has ended. The
  // branches below must all reach ImGui::End, so none of them returns early.
  begin_framed_window("Import forScore Collection", {660, 580}, &open, l.window, true);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  theme::label({"FORSCORE 1-CLICK IMPORTER", 11, theme::rgb(210, 160, 92)});
  l.texts.emplace_back("FORSCORE 1-CLICK IMPORTER");
  const std::string file = d.source.filename().string();
  if (std::holds_alternative<fp::Inspecting>(d.phase) || std::holds_alternative<fp::Importing>(d.phase)) {
    const bool reading = std::holds_alternative<fp::Inspecting>(d.phase);
    theme::spinner(8, tk.text_muted);
    ImGui::SameLine(0, 10);
    text(reading ? "Reading the package\u2026" : "Importing into your library\u2026");
    text(file, 11, tk.text_muted);
    // While an import runs the button is not even drawn, as the test stops at reading. Cancelling
    // is offered for the inspection alone.
    if (reading && button("Cancel", l.cancel)) action = fa::Cancel{};
  } else if (const auto* failed = std::get_if<fp::Failed>(&d.phase)) {
    text(failed->text);
    if (button("Close", l.close)) action = fa::Close{};
  } else if (const auto* done = std::get_if<fp::Done>(&d.phase)) {
    const std::string summary = library::forscore_import_modal::done_message(done->result);
    theme::well_row_grained("forscore_done_banner", true, [&] {
      ImGui::Dummy({ImGui::GetContentRegionAvail().x, 0});
      theme::label({bidi::bidi_reshape(summary), 14, tk.text_strong}, ImGui::GetContentRegionAvail().x);
    });
    l.texts.push_back(summary);
    space(12);
    // The two setlist buttons need the id of a setlist, so they appear only when the import made
    // one. Otherwise "View in Library" starts the row.
    if (done->result.setlist_id) {
      const theme::Response play = theme::primary_sized("\u25b6 Play Setlist", {0, 0}, 12, 27, 12);
      l.play_setlist = play.rect;
      if (play.clicked) action = fa::PlaySetlist{*done->result.setlist_id};
      ImGui::SameLine();
      if (button("\u266b View in Setlists", l.show_setlist)) action = fa::ShowSetlist{*done->result.setlist_id};
      ImGui::SameLine();
    }
    if (button("View in Library", l.show_library)) action = fa::ShowLibrary{};
    ImGui::SameLine();
    if (button("Close", l.close)) action = fa::Close{};
  } else {
    // Leaves 50 points below the scrolling preview for the rule and the buttons: with 520 points
    // available the preview gets 470, and it never exceeds 530. Without a manifest the child stays
    // empty and no buttons follow.
    ImGui::BeginChild("forscore_preview", {0, d.manifest ? std::min(530.0f, ImGui::GetContentRegionAvail().y - 50)
                                                        : 0.0f}, false);
    if (d.manifest) forscore_preview(d, m, l, action);
    ImGui::EndChild();
    if (d.manifest) {
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6});
      ImGui::Separator();
      ImGui::PopStyleVar();
      // Asked after the preview has been drawn, so edits made in this frame already count.
      ImGui::BeginDisabled(!d.can_import());
      const theme::Response go = theme::primary_sized(library::import_button_label(*d.manifest), {0, 0}, 12, 27, 12);
      ImGui::EndDisabled();
      l.import = go.rect;
      if (go.clicked && d.can_import()) action = fa::Import{};
      ImGui::SameLine();
      if (button("Cancel", l.cancel)) action = fa::Cancel{};
    }
  }
  ImGui::End();
  // A button pressed in the same frame takes precedence over the close control. What closing means
  // depends on the phase, so that decision is left to close_button_action.
  if (!open && !action) action = library::close_button_action(d.phase);
  return action;
}
}  // namespace forscore_import_modal

// ---- the library archive's windows ------------------------------------------------------------

namespace tspak_export_dialog {
// Needs w.runtime.export_prompt to be set. Nothing is exported here: the answer says whether the
// user confirmed or cancelled, and both flags stay false while the window is simply open.
ArchiveAnswer render(LibraryWindowState& w) {
  da::ExportPrompt& p = *w.runtime.export_prompt;
  ArchiveDialogLayout& l = w.archive_layout;
  // The import window uses this same layout record, and each of the two clears it before filling
  // it.
  l = {};
  // Escape cancels before anything is drawn, whatever the checkbox holds.
  if (frame::escape_for("Export library")) {
    // The window is not drawn in this last frame, but the shield still is, so what lies behind
    // stays covered until the answer has been acted on.
    theme::shield("tspak_export_dialog_shield");
    return {false, true};
  }
  const theme::Tokens tk = theme::tokens();
  const theme::Color32 note = theme::rgb(0x96, 0x8E, 0x84);
  constexpr float kBody = 400;
  ArchiveAnswer answer{false, false};
  theme::begin_modal("tspak_export_dialog", {0, 0});
  const ImVec2 at = ImGui::GetWindowPos();
  ImGui::BeginGroup();
  // A dummy without height holds the group at the full body width even when the texts are
  // narrower.
  ImGui::Dummy(ImVec2(kBody, 0));
  theme::label({"Export Library", 17, tk.text_strong});
  l.texts.emplace_back("Export Library");
  ImGui::SameLine(kBody - 34 + ImGui::GetStyle().WindowPadding.x);
  const theme::Response close = theme::icon_button_sized(theme::icon_close, tk.text_muted, 34);
  l.close = close.rect;
  // The icon gives the same answer as the Cancel button and the Escape key.
  if (close.clicked) answer.cancel = true;
  theme::extra_gap(16);
  theme::rule();
  theme::extra_gap(16);
  // Drawn as text, never as a format.
  const std::string summary = library::export_summary(p.scores, p.setlists);
  theme::label({summary, 13, tk.text}, kBody);
  l.texts.push_back(summary);
  theme::extra_gap(16);
  l.include_annotations = theme::fancy_checkbox(p.include_annotations, {"Include annotations", 13, tk.text}).rect;
  theme::extra_gap(4);
  for (const char* line : {"The markings saved with each score (its .zorv file). Without them the file holds the PDFs "
                           "only.",
                           "Rooms are not included: they live online, with your account."}) {
    theme::label({line, 12, note}, kBody);
    l.texts.emplace_back(line);
    theme::extra_gap(12);
  }
  theme::extra_gap(12);
  const ClosingRow row = closing_row("Export", kBody);
  l.cancel = row.cancel.rect;
  if (row.cancel.clicked) answer.cancel = true;
  l.confirm = row.go.rect;
  if (row.go.clicked) answer.confirm = true;
  ImGui::EndGroup();
  // Position and size are those of ImGui's current window, so they have to be read before
  // end_modal. A window at (100, 50) measuring 448 by 300 is recorded as (100, 50) to (548, 350).
  const ImVec2 extent = ImGui::GetWindowSize();
  l.window = {{at.x, at.y}, {at.x + extent.x, at.y + extent.y}};
  theme::end_modal();
  return answer;
}
}  // namespace tspak_export_dialog

namespace tspak_import_modal {
// Needs w.runtime.tspak_import to be set. The phase is read and not moved on here; the chosen
// outcome goes back to the caller, and the conflict policy is the one choice written directly into
// the state.
std::optional<library::TspakImportOutcome> render(LibraryWindowState& w) {
  using Out = library::TspakImportOutcome;
  namespace tp = library::tspak_phase;
  library::TspakImportState& d = *w.runtime.tspak_import;
  ArchiveDialogLayout& l = w.archive_layout;
  l = {};
  // A phase may have no outcome for Escape. The key then ends nothing and the window is drawn as
  // usual.
  if (frame::escape_for("Import library"))
    if (auto out = library::escape_outcome(d.phase)) {
      theme::shield("tspak_import_modal_shield");
      return out;
    }
  const theme::Tokens tk = theme::tokens();
  const theme::Color32 note = theme::rgb(0x96, 0x8E, 0x84);
  constexpr float kBody = 440;
  std::optional<Out> answer;
  // Texts from the archive (its name, titles, warnings, errors) are drawn as text, never as
  // formats or widget ids.
  auto text = [&](std::string line, float size, theme::Color32 color) {
    theme::label({line, size, color}, kBody);
    l.texts.push_back(std::move(line));
  };
  auto one_line = [&](std::string line, float size, theme::Color32 color) {
    // The clip keeps the painted line inside the body: 440 points wide and twice the text size
    // high, so 24 points for size 12. It is popped before the tooltip is asked for.
    ImGui::PushClipRect(ImGui::GetCursorScreenPos(),
                        {ImGui::GetCursorScreenPos().x + kBody, ImGui::GetCursorScreenPos().y + 2 * size}, true);
    auto cut = theme::paint_truncated({line, size, color}, theme::Sense::Hover);
    ImGui::PopClipRect();
    if (cut.truncated) cut.response.fancy_tooltip(cut.full);
    l.texts.push_back(std::move(line));
  };
  theme::begin_modal("tspak_import_modal", {0, 0});
  const ImVec2 at = ImGui::GetWindowPos();
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(kBody, 0));
  theme::label({"Import Library", 17, tk.text_strong});
  l.texts.emplace_back("Import Library");
  // The icon is drawn just in the phases where Escape has an outcome and returns that same
  // outcome, so the two ways out cannot disagree.
  if (auto close = library::escape_outcome(d.phase)) {
    ImGui::SameLine(kBody - 34 + ImGui::GetStyle().WindowPadding.x);
    const theme::Response icon = theme::icon_button_sized(theme::icon_close, tk.text_muted, 34);
    l.close = icon.rect;
    if (icon.clicked) answer = *close;
  }
  // A file name need not be valid UTF-8, so it is converted before it is reshaped and drawn.
  one_line(bidi::bidi_reshape(base::utf8_lossy(d.path.filename().string())), 11, tk.text_muted);
  theme::extra_gap(16);
  const bool inspecting = std::holds_alternative<tp::Inspecting>(d.phase);
  if (inspecting || std::holds_alternative<tp::Importing>(d.phase)) {
    theme::spinner(8, tk.text_muted);
    ImGui::SameLine(0, 10);
    text(inspecting ? "Reading the library\u2026" : "Importing into your library\u2026", 13, tk.text);
    // As in the forScore dialog, the reading can be cancelled but a running import cannot.
    if (inspecting) {
      theme::extra_gap(16);
      const theme::Response cancel = theme::secondary_compact("Cancel");
      l.cancel = cancel.rect;
      if (cancel.clicked) answer = Out::Cancel;
    }
  } else if (const auto* ready = std::get_if<tp::Ready>(&d.phase)) {
    const archives::TspakPreview& p = ready->preview;
    bool first = true;
    for (const auto& b : library::preview_badges(p)) {
      if (!first) ImGui::SameLine(0, 6);
      first = false;
      count_badge(b);
      l.texts.push_back(b);
    }
    theme::extra_gap(12);
    // Shows at most five titles, however many the preview carries. more_titles words the
    // remainder, and an empty answer from it draws no line.
    for (std::size_t i = 0; i < p.sample_titles.size() && i < 5; ++i) one_line(p.sample_titles[i], 12, tk.text);
    if (const std::string more = library::more_titles(p); !more.empty()) text(more, 12, note);
    for (const auto& warning : p.warnings) {
      theme::extra_gap(4);
      text(warning, 12, note);
    }
    theme::extra_gap(16);
    theme::rule();
    theme::extra_gap(16);
    text(library::already_question(p.already_in_library), 13, tk.text);
    // Ties each policy to its explanation and to the layout rect it fills, so one loop draws both
    // options. The pointers reach into l, which must not be reset after this point.
    struct Choice {
      archives::ConflictPolicy policy;
      const char* meaning;
      theme::Rect* where;
    } choices[] = {{archives::ConflictPolicy::KeepMine,
                    "Your details, setlists and annotations stay exactly as they are.", &l.keep_mine},
                   {archives::ConflictPolicy::TakeArchive,
                    "The archive's details, setlists and annotations replace yours.", &l.take_archive}};
    for (const auto& c : choices) {
      theme::extra_gap(8);
      // Copied into a string because radio_button is handed a C string, which has to end in a
      // null.
      const std::string label(archives::policy_label(c.policy));
      if (theme::radio_button(label.c_str(), d.policy == c.policy)) d.policy = c.policy;
      *c.where = last_item();
      text(c.meaning, 12, note);
    }
    theme::extra_gap(8);
    text("Nothing is deleted either way.", 12, note);
    theme::extra_gap(24);
    // The import button is disabled when can_import refuses this preview, while Cancel keeps
    // working.
    const ClosingRow row = closing_row("Import", kBody, library::can_import(p));
    l.cancel = row.cancel.rect;
    if (row.cancel.clicked) answer = Out::Cancel;
    l.confirm = row.go.rect;
    if (row.go.clicked) answer = Out::Import;
  } else if (const auto* done = std::get_if<tp::Done>(&d.phase)) {
    text(library::tspak_import_modal::done_message(done->result), 14, tk.text_strong);
    theme::extra_gap(16);
    const theme::Response view = theme::primary_sized("View in Library", {0, 0}, 13, 30, 14);
    // This phase has no confirm or cancel button, so those two layout slots hold "View in Library"
    // and "Close" instead.
    l.confirm = view.rect;
    if (view.clicked) answer = Out::ViewInLibrary;
    ImGui::SameLine(0, 8);
    const theme::Response close = theme::secondary_compact("Close");
    l.cancel = close.rect;
    if (close.clicked) answer = Out::Close;
  } else if (const auto* failed = std::get_if<tp::Failed>(&d.phase)) {
    text(failed->text, 13, tk.text);
    theme::extra_gap(16);
    const theme::Response close = theme::secondary_compact("Close");
    // Close is the one button left after a failure, and its rect goes into the cancel slot.
    l.cancel = close.rect;
    if (close.clicked) answer = Out::Close;
  }
  ImGui::EndGroup();
  const ImVec2 extent = ImGui::GetWindowSize();
  l.window = {{at.x, at.y}, {at.x + extent.x, at.y + extent.y}};
  theme::end_modal();
  return answer;
}
}  // namespace tspak_import_modal

}  // namespace client::library_window
