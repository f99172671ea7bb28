// The library's dialogs over the start page and the board: the forScore import dialog and the
// library archive's export and import windows. They draw from the window's records and hand back
// what was chosen; the library's step carries it out.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/app/library_window_state.hpp"
#include "client/src/app/library_window_view.hpp"
#include "client/src/app/library_window_widgets.hpp"
#include "base/src/utf8.hpp"
#include "client/src/archives/forscore_text.hpp"
#include "client/src/library/tspak_dialog.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::app::library_window {

namespace {
namespace da = document_actions;
namespace fa = library::forscore_action;
namespace fp = library::forscore_phase;

// A count in a rounded chip: the badges of the forScore preview and of a library archive's.
void count_badge(const std::string& text) {
  const theme::Tokens tk = theme::tokens();
  theme::ButtonSpec badge = theme::skinned(text, {tk.surface_alt, tk.text_strong, tk.border, 11.5f});
  badge.padding = {8, 3};
  badge.rounding = 10;
  badge.outline_width = 1;
  // The response is dropped, so a badge built from a button's parts still does nothing when it is
  // pressed.
  theme::add(badge);
}

// One row of the forScore preview table: four cells of fixed widths (the last takes the rest),
// each cut to its width with the whole text as a tooltip; strong rows in the strong colour.
void preview_row(const std::string (&cells)[4], bool strong, std::vector<std::string>& texts) {
  const theme::Tokens tk = theme::tokens();
  // The caller must already stand in the row's first column, because it may have put an arrow or
  // an indent there. So the step to the next column is made for cells 1 to 3 only; stepping for
  // cell 0 as well would shift the whole row by one.
  for (std::size_t k = 0; k < 4; ++k) {
    if (k > 0) ImGui::TableNextColumn();
    auto cut = theme::paint_truncated({cells[k], k < 3 ? 12.0f : 11.0f, strong ? tk.text_strong : tk.text});
    if (cut.truncated) cut.response.fancy_tooltip(cut.full);
    // The record keeps the whole text, even where the screen shows it cut.
    texts.push_back(cells[k]);
  }
}

// A choice of a list whose text came from outside (a folder or library an archive brought):
// identified by its place, its text drawn as it is, never read as an id or a format.
bool plain_selectable(std::size_t index, const std::string& text) {
  // The place in the list is the id, so two entries with the same text stay two choices. The ids
  // hold only as long as the list keeps its order between press and release.
  ImGui::PushID(static_cast<int>(index));
  // The selectable is laid down without a visible label, then the cursor goes back to its start
  // and the text is drawn over it. Without the saved position the text would land on the line
  // below.
  const ImVec2 at = ImGui::GetCursorPos();
  const bool chosen = ImGui::Selectable("##choice");
  ImGui::SetCursorPos(at);
  // The end pointer is given and no format is read, so a name such as "100%s" appears just as it
  // is.
  ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  ImGui::PopID();
  return chosen;
}

// Begins a dialog window of this size in the middle of the screen and notes where it lies.
void begin_centred(const char* title, ImVec2 size, bool* open, ImGuiWindowFlags flags, theme::Rect& where) {
  // The pivot of one half puts the window's own middle on the middle of the work area. With a work
  // area of 1280 by 720 at the origin, a window of 660 by 580 is centred on 640, 360 and covers
  // 310 to 970 across and 70 to 650 down. It is placed anew each frame, so it follows a resized
  // viewport.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f},
                          ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize(size);
  // The result of Begin is not handed on: the caller has to call End in either case, as ImGui
  // requires.
  ImGui::Begin(title, open, flags);
  const ImVec2 at = ImGui::GetWindowPos(), extent = ImGui::GetWindowSize();
  where = {{at.x, at.y}, {at.x + extent.x, at.y + extent.y}};
}

// A dialog's closing row laid out from the right end of a body this wide: the primary button
// last, Cancel to its left. The primary button can be shown disabled; its click counts only then.
struct ClosingRow {
  // What the two buttons answered in this frame; the caller reads both the clicks and the
  // rectangles.
  theme::Response cancel, go;
};
ClosingRow closing_row(std::string_view primary, float body, bool enabled = true) {
  const theme::Tokens tk = theme::tokens();
  // Each button is as wide as its text plus fixed room at the sides. With a body of 400 and widths
  // of 100 and 70, the row starts 400 - 100 - 70 - 8 = 222 further right, which leaves the primary
  // button ending at the body's edge. When the labels need more than the body, the shift stops at
  // 0 instead of going left.
  const float go_w = theme::measure_text(primary, 16).x + 48, cancel_w = theme::measure_text("Cancel", 15).x + 24;
  const float gap = 8;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, body - go_w - cancel_w - gap));
  theme::ButtonSpec cancel = theme::skinned("Cancel", {tk.field, tk.text, tk.border, 15});
  cancel.min_size = {cancel_w, 36};
  ClosingRow row;
  row.cancel = theme::add(cancel);
  ImGui::SameLine(0, gap);
  ImGui::BeginDisabled(!enabled);
  row.go = theme::primary_sized(primary, {go_w, 36}, 16, 36, 0);
  ImGui::EndDisabled();
  // Clears the click whatever the widget reported, so callers can act on it without testing the
  // condition again.
  if (!enabled) row.go.clicked = false;
  return row;
}

}  // namespace

// ---- the forScore dialog --------------------------------------------------------------------

std::optional<library::ForscoreDialogAction> draw_forscore(LibraryWindowState& w,
                                                           const shared::library::UserLibraryManifest& m) {
  // The import state must be there: it is read without a test, so call this only while the dialog
  // is open.
  library::ForscoreImportState& d = *w.forscore;
  ForscoreDialogLayout& l = w.forscore_layout;
  // Starts empty each frame, so the rectangle of a button that the present phase doesn't draw
  // can't linger from an earlier one.
  l = {};
  std::optional<library::ForscoreDialogAction> action;
  // Draws the line through a "%s" format, so percent signs in file names or warnings do no harm,
  // and only then moves it into the record. The order matters, since the line is empty after the
  // move.
  auto text = [&](std::string line) {
    ImGui::TextWrapped("%s", line.c_str());
    l.texts.push_back(std::move(line));
  };
  // The rectangle is noted even when the button is disabled, but a press is reported only when it
  // is enabled.
  auto button = [&](const std::string& label, theme::Rect& where, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button(label.c_str());
    ImGui::EndDisabled();
    where = last_item();
    return pressed && enabled;
  };
  // ImGui sets this to false in the frame in which the title bar's close box is clicked. It is
  // looked at after End, once the buttons have had their say.
  bool open = true;
  // The theme's dialog frame: its fill and outline, 24 by 20 points inside, corners of 12.
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24, 20));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.outline.width);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(frame.fill.r, frame.fill.g, frame.fill.b, frame.fill.a));
  ImGui::PushStyleColor(ImGuiCol_Border,
                        IM_COL32(frame.outline.color.r, frame.outline.color.g, frame.outline.color.b,
                                 frame.outline.color.a));
  begin_centred("Import forScore Collection", {660, 580}, &open,
                ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings, l.window);
  // Begin has taken the frame's look by now. Popping here, three variables and two colours as
  // pushed above, keeps the combo popups and the child inside from inheriting the dialog's padding
  // and corners.
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
  theme::label({"FORSCORE 1-CLICK IMPORTER", 11, theme::rgb(210, 160, 92)});
  l.texts.emplace_back("FORSCORE 1-CLICK IMPORTER");
  const std::string file = d.source.filename().string();
  // The phases with a screen of their own are tested first. The preview comes last and needs a
  // manifest; with neither, only the heading and the close box are there.
  if (std::holds_alternative<fp::Inspecting>(d.phase) || std::holds_alternative<fp::Importing>(d.phase)) {
    const bool reading = std::holds_alternative<fp::Inspecting>(d.phase);
    theme::spinner(8, theme::tokens().text_muted);
    ImGui::SameLine(0, 10);
    text(reading ? "Reading the package\u2026" : "Importing into your library\u2026");
    text(file);
    // Cancel exists only while the package is being read. During the import the test stops before
    // the button is drawn, and its rectangle stays empty.
    if (reading && button("Cancel", l.cancel)) action = fa::Cancel{};
  } else if (const auto* failed = std::get_if<fp::Failed>(&d.phase)) {
    text(failed->text);
    if (button("Close", l.close)) action = fa::Close{};
  } else if (const auto* done = std::get_if<fp::Done>(&d.phase)) {
    // The summary in its banner, drawn as text.
    const std::string summary = library::done_message(done->result);
    theme::well_row_grained("forscore_done_banner", false, [&] {
      theme::label({summary, 14, theme::tokens().text_strong}, 580);
    });
    l.texts.push_back(summary);
    ImGui::Dummy(ImVec2(1, 12));
    // The two setlist buttons need the id of a setlist the import made. Each is followed by
    // SameLine, so "View in Library" continues their row, or starts the row when there is no
    // setlist.
    if (done->result.setlist_id) {
      if (button("\u25b6 Play Setlist", l.play_setlist)) action = fa::PlaySetlist{*done->result.setlist_id};
      ImGui::SameLine();
      if (button("\u266b View in Setlists", l.show_setlist)) action = fa::ShowSetlist{*done->result.setlist_id};
      ImGui::SameLine();
    }
    if (button("View in Library", l.show_library)) action = fa::ShowLibrary{};
    ImGui::SameLine();
    if (button("Close", l.close)) action = fa::Close{};
  } else if (d.manifest) {
    const archives::ForscoreCollectionManifest& c = *d.manifest;
    // The preview and the options scroll inside this child of fixed height, so the Import and
    // Cancel buttons below it stay in view however long the content gets.
    ImGui::BeginChild("forscore_preview", {0, 440}, false);
    text_field("##collection_name", "Collection name", d.name, -1);
    text(library::detected_line(c));
    // SameLine goes before each badge but the first. After the last one the cursor is on a new
    // line, and an empty list leaves the layout as it was.
    bool first_badge = true;
    for (const auto& b : library::badges(c)) {
      if (!first_badge) ImGui::SameLine(0, 6);
      first_badge = false;
      count_badge(b);
      l.texts.push_back(b);
    }
    theme::section_eyebrow("PREVIEW OF EXTRACTED SCORES & BOOKMARKS");
    l.texts.emplace_back("PREVIEW OF EXTRACTED SCORES & BOOKMARKS");
    // The preview table sits in the theme's grained well.
    theme::well_row_grained("forscore_preview_table", true, [&] {
    // EndTable belongs to a table that did begin, which is why it sits inside this condition. The
    // height is fixed at 176, and longer lists scroll within it.
    if (ImGui::BeginTable("forscore_preview_table", 4, ImGuiTableFlags_ScrollY, {0, 176})) {
      ImGui::TableSetupColumn("Title / Movement", ImGuiTableColumnFlags_WidthFixed, 270);
      ImGui::TableSetupColumn("Page(s)", ImGuiTableColumnFlags_WidthFixed, 80);
      ImGui::TableSetupColumn("Composer / Artist", ImGuiTableColumnFlags_WidthFixed, 150);
      ImGui::TableSetupColumn("Type");
      ImGui::TableHeadersRow();
      // One flag per item, fitted before the loop indexes it. Items that are new start folded, and
      // the flags already there keep their value from frame to frame.
      d.expanded.resize(c.items.size(), false);
      for (std::size_t i = 0; i < c.items.size(); ++i) {
        const auto& it = c.items[i];
        // The arrow has the same label in each row, so the item's index has to tell the rows
        // apart.
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        if (!it.bookmarks.empty()) {
          // The flag is flipped before the bookmark rows are decided below, so they appear or go
          // in the same frame as the click.
          if (ImGui::ArrowButton("##open", d.expanded[i] ? ImGuiDir_Down : ImGuiDir_Right))
            d.expanded[i] = !d.expanded[i];
          ImGui::SameLine();
        }
        // The page count in the metadata wins, and the PDF's own count stands in only when the
        // metadata has none. With no metadata count and 12 PDF pages, the label is made for pages
        // 1 to 12; a result of 0 leaves the cell blank.
        const std::uint64_t pages = it.metadata.page_count.value_or(it.pdf_pages);
        const std::string cells[] = {it.metadata.title, pages ? library::pages_label(1, pages, false) : "",
                                     library::composer_cell(it), "Master PDF Score"};
        preview_row(cells, true, l.texts);
        if (d.expanded[i])
          for (const auto& b : it.bookmarks) {
            // A bookmark's title may carry the composer too, so it is split first. The composer
            // cell takes the bookmark's own composer if it has one, else the part split off, else
            // nothing.
            auto [title, composer] = archives::split_title_composer(b.title);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // The indent comes after the step into the first column, so it moves that cell's text.
            // It has to be taken back after the row, or each further bookmark would sit another 24
            // to the right.
            ImGui::Indent(24);
            const std::string cells[] = {"\u2013 " + title, library::pages_label(b.first_page, b.last_page, true),
                                         b.composer ? *b.composer : composer.value_or(""), "Bookmark"};
            preview_row(cells, false, l.texts);
            ImGui::Unindent(24);
          }
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
    });
    for (const auto& warning : c.warnings) text(warning);
    theme::section_eyebrow("DESTINATION & SETLIST OPTIONS");
    l.texts.emplace_back("DESTINATION & SETLIST OPTIONS");
    // With fewer than two libraries there is nothing to choose: the combo is left out and the
    // stored choice isn't touched.
    if (m.libraries.size() >= 2) {
      // The name shown when no entry matches, for instance when the chosen library is gone from
      // the manifest. An empty choice stands for the default library, so the loop matches that one
      // by its flag and the others by id.
      std::string shown = "All Scores";
      for (const auto& def : m.libraries)
        if ((def.is_default && !d.library_id) || (d.library_id && def.id == *d.library_id)) shown = def.name;
      ImGui::SetNextItemWidth(160);
      if (ImGui::BeginCombo("Library##forscore_library", shown.c_str())) {
        for (std::size_t i = 0; i < m.libraries.size(); ++i) {
          const auto& def = m.libraries[i];
          // Choosing the default library stores no id. With a default A and another library whose
          // id is "b", picking the second stores "b" and picking A empties the choice again, which
          // the loop above reads back as A.
          if (plain_selectable(i, def.name))
            d.library_id = def.is_default ? std::nullopt : std::optional<std::string>(def.id);
        }
        ImGui::EndCombo();
      }
      // Inside the condition, so that the folder combo starts its own line when the library combo
      // is left out.
      ImGui::SameLine();
    }
    ImGui::SetNextItemWidth(160);
    // The new-folder flag goes before a chosen folder. Picking "+ New Folder…" leaves the earlier
    // folder in place, so whoever reads the choice has to look at the flag first.
    const std::string folder_shown = d.new_folder ? "+ New Folder\u2026" : d.folder.value_or("No folder");
    if (ImGui::BeginCombo("Folder##forscore_folder", folder_shown.c_str())) {
      // The comma ties both assignments to the click: choosing an existing entry must also take
      // back the new-folder flag, or the combo would go on showing the new folder.
      if (ImGui::Selectable("No folder")) d.folder.reset(), d.new_folder = false;
      // These entries are identified by index and the fixed ones by label, so a folder that is
      // itself called "No folder" doesn't clash with the entry above.
      for (std::size_t i = 0; i < m.virtual_folders.size(); ++i)
        if (plain_selectable(i, m.virtual_folders[i])) d.folder = m.virtual_folders[i], d.new_folder = false;
      if (ImGui::Selectable("+ New Folder\u2026")) d.new_folder = true;
      ImGui::EndCombo();
    }
    if (d.new_folder) {
      ImGui::SameLine();
      text_field("##forscore_new_folder", "Jazz Repertoire", d.new_folder_name, 140);
    }
    text_field("Tags##forscore_tags", "#jazz #realbook", d.tags_text, 200);
    const theme::Response chip = theme::toggle_chip("Create Setlist", d.create_setlist);
    // The chip was drawn with the old value and is flipped here; the setlist line below already
    // reads the new one.
    if (chip.clicked) d.create_setlist = !d.create_setlist;
    l.create_setlist = chip.rect;
    text(library::setlist_line(d));
    text("Store PDFs in");
    ImGui::SameLine();
    // Only asks for a destination. No picker is opened while the window is being drawn.
    if (button("Change\u2026", l.change)) action = fa::ChooseDestination{};
    text(d.destination().string());
    ImGui::EndChild();
    ImGui::Separator();
    // Whether the import can start is asked after the fields and combos were handled, so an edit
    // made in this frame already counts.
    if (button(library::import_button_label(c), l.import, d.can_import())) action = fa::Import{};
    ImGui::SameLine();
    if (button("Cancel", l.cancel)) action = fa::Cancel{};
  }
  // Called whatever Begin returned, to match the window opened in begin_centred.
  ImGui::End();
  // The close box counts only if no button gave an action in this frame, and its meaning depends
  // on the phase.
  if (!open && !action) action = library::close_button_action(d.phase);
  return action;
}

// ---- the library archive's windows ------------------------------------------------------------

ArchiveAnswer draw_export_prompt(LibraryWindowState& w) {
  // Read without a test: the prompt has to be set when this is called.
  da::ExportPrompt& p = *w.runtime.export_prompt;
  ArchiveDialogLayout& l = w.archive_layout;
  // Both archive windows write to this one record, so it describes the window drawn last.
  l = {};
  // Escape cancels before anything is drawn, whatever the checkbox holds.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    theme::shield("tspak_export_dialog_shield");
    return {false, true};
  }
  const theme::Tokens tk = theme::tokens();
  const theme::Color32 note = theme::rgb(0x96, 0x8E, 0x84);
  constexpr float kBody = 400;
  // The first flag is confirm, the second cancel; both stay false while the user hasn't decided.
  ArchiveAnswer answer{false, false};
  theme::begin_modal("tspak_export_dialog", {0, 0});
  const ImVec2 at = ImGui::GetWindowPos();
  ImGui::BeginGroup();
  // An item without height that keeps the group at least as wide as the body, however short the
  // texts are.
  ImGui::Dummy(ImVec2(kBody, 0));
  theme::label({"Export Library", 17, tk.text_strong});
  l.texts.emplace_back("Export Library");
  ImGui::SameLine(kBody - 34 + ImGui::GetStyle().WindowPadding.x);
  const theme::Response close = theme::icon_button_sized(theme::icon_close, tk.text_muted, 34);
  l.close = close.rect;
  if (close.clicked) answer.cancel = true;
  ImGui::Dummy(ImVec2(1, 16));
  theme::rule();
  ImGui::Dummy(ImVec2(1, 16));
  // Drawn as text, never as a format.
  const std::string summary = library::export_summary(p.scores, p.setlists);
  theme::label({summary, 13, tk.text}, kBody);
  l.texts.push_back(summary);
  ImGui::Dummy(ImVec2(1, 16));
  // Only the rectangle is taken from the response. The answer doesn't carry the choice: whoever
  // acts on a confirm has to read it from the prompt.
  l.include_annotations = theme::fancy_checkbox(p.include_annotations, {"Include annotations", 13, tk.text}).rect;
  ImGui::Dummy(ImVec2(1, 4));
  for (const char* line : {"The markings saved with each score (its .zorv file). Without them the file holds the PDFs "
                           "only.",
                           "Rooms are not included: they live online, with your account."}) {
    theme::label({line, 12, note}, kBody);
    l.texts.emplace_back(line);
    ImGui::Dummy(ImVec2(1, 12));
  }
  ImGui::Dummy(ImVec2(1, 12));
  const ClosingRow row = closing_row("Export", kBody);
  l.cancel = row.cancel.rect;
  if (row.cancel.clicked) answer.cancel = true;
  l.confirm = row.go.rect;
  if (row.go.clicked) answer.confirm = true;
  ImGui::EndGroup();
  // The size is read after the content but before the modal ends, since afterwards the current
  // window is a different one.
  const ImVec2 extent = ImGui::GetWindowSize();
  l.window = {{at.x, at.y}, {at.x + extent.x, at.y + extent.y}};
  theme::end_modal();
  return answer;
}

// Draws the window for the phase the import is in and returns what the user chose in this frame,
// or nothing while there is no choice. The conflict policy is not part of the outcome: the radio
// buttons write it into the import state, where the one who starts the import has to read it. The
// state must be present.
std::optional<library::TspakImportOutcome> draw_tspak_import(LibraryWindowState& w) {
  using Out = library::TspakImportOutcome;
  namespace tp = library::tspak_phase;
  library::TspakImportState& d = *w.tspak;
  ArchiveDialogLayout& l = w.archive_layout;
  l = {};
  // Escape leaves only in a phase that has an outcome for it; in the others drawing goes on as if
  // nothing was pressed. The close icon further down asks the same function, so the key and the
  // icon agree.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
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
  // For texts that may be longer than the body. The clip is 440 wide and twice the text size high,
  // so a size of 12 gets 24. It is popped before the tooltip, and the line is moved into the
  // record last, once the drawing is done with it.
  auto one_line = [&](std::string line, float size, theme::Color32 color) {
    ImGui::PushClipRect(ImGui::GetCursorScreenPos(),
                        {ImGui::GetCursorScreenPos().x + kBody, ImGui::GetCursorScreenPos().y + 2 * size}, true);
    auto cut = theme::paint_truncated({line, size, color});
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
  // In a phase that can't be left the icon isn't drawn, and its rectangle stays empty.
  if (auto close = library::escape_outcome(d.phase)) {
    ImGui::SameLine(kBody - 34 + ImGui::GetStyle().WindowPadding.x);
    const theme::Response icon = theme::icon_button_sized(theme::icon_close, tk.text_muted, 34);
    l.close = icon.rect;
    if (icon.clicked) answer = *close;
  }
  one_line(base::utf8_lossy(d.path.filename().string()), 11, tk.text_muted);
  ImGui::Dummy(ImVec2(1, 16));
  const bool inspecting = std::holds_alternative<tp::Inspecting>(d.phase);
  // Both working phases share the spinner, but only the reading can be cancelled.
  if (inspecting || std::holds_alternative<tp::Importing>(d.phase)) {
    theme::spinner(8, tk.text_muted);
    ImGui::SameLine(0, 10);
    text(inspecting ? "Reading the library\u2026" : "Importing into your library\u2026", 13, tk.text);
    if (inspecting) {
      ImGui::Dummy(ImVec2(1, 16));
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
    ImGui::Dummy(ImVec2(1, 12));
    // At most five titles are listed: an archive with 3 samples gives 3 rows, one with 8 gives 5.
    // The line after them appears only when there is text for it.
    for (std::size_t i = 0; i < p.sample_titles.size() && i < 5; ++i) one_line(p.sample_titles[i], 12, tk.text);
    if (const std::string more = library::more_titles(p); !more.empty()) text(more, 12, note);
    for (const auto& warning : p.warnings) {
      ImGui::Dummy(ImVec2(1, 4));
      text(warning, 12, note);
    }
    ImGui::Dummy(ImVec2(1, 16));
    theme::rule();
    ImGui::Dummy(ImVec2(1, 16));
    text(library::already_question(p.already_in_library), 13, tk.text);
    // Ties each policy to its explanation and to the place in the layout that receives its
    // rectangle. The pointers lead into the window's own record, which outlives this loop.
    struct Choice {
      archives::ConflictPolicy policy;
      const char* meaning;
      theme::Rect* where;
    } choices[] = {{archives::ConflictPolicy::KeepMine,
                    "Your details, setlists and annotations stay exactly as they are.", &l.keep_mine},
                   {archives::ConflictPolicy::TakeArchive,
                    "The archive's details, setlists and annotations replace yours.", &l.take_archive}};
    for (const auto& c : choices) {
      ImGui::Dummy(ImVec2(1, 8));
      const std::string label(archives::policy_label(c.policy));
      // The label is also the widget's id, so the two policies need different labels. The
      // rectangle has to be taken right after the button, before the explanation becomes the last
      // item.
      if (ImGui::RadioButton(label.c_str(), d.policy == c.policy)) d.policy = c.policy;
      *c.where = last_item();
      text(c.meaning, 12, note);
    }
    ImGui::Dummy(ImVec2(1, 8));
    text("Nothing is deleted either way.", 12, note);
    ImGui::Dummy(ImVec2(1, 24));
    // With nothing that can be imported the button is shown disabled and its click is cleared, so
    // the outcome below can't be Import.
    const ClosingRow row = closing_row("Import", kBody, library::can_import(p));
    l.cancel = row.cancel.rect;
    if (row.cancel.clicked) answer = Out::Cancel;
    l.confirm = row.go.rect;
    if (row.go.clicked) answer = Out::Import;
  } else if (const auto* done = std::get_if<tp::Done>(&d.phase)) {
    text(library::done_message(done->result), 14, tk.text_strong);
    ImGui::Dummy(ImVec2(1, 16));
    const theme::Response view = theme::primary_sized("View in Library", {0, 0}, 13, 30, 14);
    // The layout has no fields of its own for this phase: confirm holds the place of "View in
    // Library" and cancel that of "Close".
    l.confirm = view.rect;
    if (view.clicked) answer = Out::ViewInLibrary;
    ImGui::SameLine(0, 8);
    const theme::Response close = theme::secondary_compact("Close");
    l.cancel = close.rect;
    if (close.clicked) answer = Out::Close;
  } else if (const auto* failed = std::get_if<tp::Failed>(&d.phase)) {
    // A failure offers no way on but closing, so the confirm rectangle stays empty here.
    text(failed->text, 13, tk.text);
    ImGui::Dummy(ImVec2(1, 16));
    const theme::Response close = theme::secondary_compact("Close");
    l.cancel = close.rect;
    if (close.clicked) answer = Out::Close;
  }
  ImGui::EndGroup();
  const ImVec2 extent = ImGui::GetWindowSize();
  l.window = {{at.x, at.y}, {at.x + extent.x, at.y + extent.y}};
  theme::end_modal();
  return answer;
}

}  // namespace client::app::library_window
