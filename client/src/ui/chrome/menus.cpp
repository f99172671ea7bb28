/*
 * Builds the rows of each menu afresh from a context value and keeps no state between calls. Two
 * things shape a menu: entries that make no sense in the present state are left out, while others
 * stay in place but are disabled. Key texts come from the keyboard's rows through the command of
 * each action, except where a row gives its text directly. A click's meaning travels in the row's
 * action, with the tool name added for tool rows.
 */
#include "client/src/ui/chrome/menus.hpp"

#include "client/src/ui/chrome/menu_commands.hpp"

namespace client::ui::chrome {

namespace {
// The two flags at the end are positional: to set `stays_open` a caller must pass `enabled` as
// well, as in the `true, true` of Undo.
MenuRow row(std::string label, std::string shortcut, MenuAction a, bool enabled = true, bool stays_open = false) {
  MenuRow r;
  r.label = std::move(label);
  r.shortcut = std::move(shortcut);
  r.action = a;
  r.enabled = enabled;
  r.stays_open = stays_open;
  return r;
}
// The keys of the row's command, as the context names them.
std::string keys_of(const MenuContext& ctx, MenuAction a) { return std::string(menu_label(ctx.key_rows, a)); }
// Disabled and without an action, so a separator carries nothing to run.
MenuRow separator() {
  MenuRow r;
  r.separator = true;
  r.enabled = false;
  return r;
}
}  // namespace

std::vector<std::string> bar_titles(const MenuContext& ctx) {
  std::vector<std::string> t = {"File", "Edit", "View"};
  // Leaving Tools out moves the later titles: Navigation is at index 4 with it and at 3 without,
  // so a title's position does not identify its menu.
  if (!ctx.timeline_past) t.push_back("Tools");
  for (const char* s : {"Navigation", "Collaboration", "Help"}) t.push_back(s);
  return t;
}

std::vector<MenuRow> file_menu_head(const MenuContext& ctx) {
  return {row("Open File...", keys_of(ctx, MenuAction::OpenFile), MenuAction::OpenFile),
          row("Import forScore Collection...", keys_of(ctx, MenuAction::ImportForscore), MenuAction::ImportForscore)};
}

// Takes no context, since neither row shows keys or depends on the application's state.
std::vector<MenuRow> file_menu_library_rows() {
  return {row("Export Library\u2026", "", MenuAction::ExportLibrary),
          row("Import Library\u2026", "", MenuAction::ImportLibrary)};
}

std::vector<MenuRow> file_menu_tail(const MenuContext& ctx) {
  std::vector<MenuRow> m;
  // While `timeline_past` is set the page rows are missing altogether; with merely no document
  // open they are there but disabled.
  if (!ctx.timeline_past) {
    m.push_back(row("Add Pages...", "", MenuAction::AddPages, ctx.document_open));
    m.push_back(row("Insert Blank Page...", "", MenuAction::InsertBlankPage, ctx.document_open));
  }
  // This separator is added in every state, so with `timeline_past` set it is the first row of the
  // tail and divides Save from the library rows above.
  m.push_back(separator());
  m.push_back(row("Save", keys_of(ctx, MenuAction::Save), MenuAction::Save));
  m.push_back(row("Save As...", keys_of(ctx, MenuAction::SaveAs), MenuAction::SaveAs));
  m.push_back(row("Export to PDF", "", MenuAction::ExportPdf));
  // Unlike the page rows, Export Score is left out rather than disabled without a document. The
  // tail thus runs from 6 rows to 9.
  if (ctx.document_open) m.push_back(row("Export Score...", "", MenuAction::ExportScore));
  m.push_back(separator());
  m.push_back(row("Quit", keys_of(ctx, MenuAction::Quit), MenuAction::Quit));
  return m;
}

std::vector<MenuRow> edit_menu(const MenuContext& ctx) {
  std::vector<MenuRow> m;
  // Undo and Redo go together with the empty answer of `undo_target` for the same flag.
  if (!ctx.timeline_past) {
    m.push_back(row("Undo", keys_of(ctx, MenuAction::Undo), MenuAction::Undo, true, true));
    m.push_back(row("Redo", keys_of(ctx, MenuAction::Redo), MenuAction::Redo, true, true));
    // "Del" is written out here and does not follow the keyboard's rows, so a change of that key
    // must be made here too.
    m.push_back(row("Delete Selection", "Del", MenuAction::DeleteSelection, ctx.mark_selected));
  }
  m.push_back(row("Search PDF...", keys_of(ctx, MenuAction::SearchPdf), MenuAction::SearchPdf, true, true));
  m.push_back(separator());
  m.push_back(row("Preferences\u2026", keys_of(ctx, MenuAction::Preferences), MenuAction::Preferences));
  return m;
}

// The names must be type names known to the catalogue, because `rail_face` answers any other with
// its "Tool" and "?" face instead of failing. With the audition tool the menu has 21 rows: 9, a
// separator and 11; without it, 20.
std::vector<MenuRow> tools_menu(const MenuContext& ctx) {
  std::vector<MenuRow> m;
  if (ctx.timeline_past) return m;
  static constexpr std::string_view kGroup1[] = {"Pen",  "MagicPen", "Highlighter", "Eraser", "BarFixer",
                                                 "Text", "Comment",  "Audio",       "Mover"};
  static constexpr std::string_view kGroup2[] = {"Barre",       "Ligado",          "VoiceHighlighter", "ZorvStamp",
                                                 "LhStamp",     "StringStamp",     "NotationStamp",    "MetricRuler",
                                                 "MaskingTape", "PassageAudition", "FretboardDiagram"};
  auto add = [&](std::string_view tool) {
    if (tool == "PassageAudition" && !ctx.experimental_audition) return;
    const RailFace& f = rail_face(tool);
    // The key letter comes from the tool's face, since `keys_of` works by action and all these
    // rows share ChooseTool.
    MenuRow r = row(std::string(f.label), std::string(f.key_letter), MenuAction::ChooseTool);
    // This name is what tells the rows apart after a click.
    r.tool = f.tool;
    r.icon = f.face;
    // Without a current tool no row is selected.
    r.selected = ctx.current_tool && *ctx.current_tool == tool;
    m.push_back(std::move(r));
  };
  for (auto t : kGroup1) add(t);
  m.push_back(separator());
  for (auto t : kGroup2) add(t);
  return m;
}

std::vector<MenuRow> navigation_menu(const MenuContext& ctx) {
  return {row("Next Page", keys_of(ctx, MenuAction::NextPage), MenuAction::NextPage),
          row("Previous Page", keys_of(ctx, MenuAction::PreviousPage), MenuAction::PreviousPage)};
}

// The rows are the same in every state and only their enabling changes. A host in a room who is
// not presenting gets Share, Recap and Start; once presenting, Stop replaces Start. A guest who is
// not presenting gets Request alone. With a local document only Share is enabled.
std::vector<MenuRow> collaboration_menu(const MenuContext& ctx) {
  // `user_presents` compares names without looking at the mode, so the rows below test `room` as
  // well.
  const bool room = ctx.in_room(), presents = ctx.user_presents();
  return {row("Share Room", keys_of(ctx, MenuAction::ShareRoom), MenuAction::ShareRoom, ctx.may_share()),
          row("Send Rehearsal Recap...", "", MenuAction::SendRecap, room && ctx.host),
          separator(),
          row("Request to Present", keys_of(ctx, MenuAction::RequestPresent), MenuAction::RequestPresent,
              room && !ctx.host && !presents),
          row("Start Presenting", keys_of(ctx, MenuAction::StartPresenting), MenuAction::StartPresenting,
              room && ctx.host && !presents),
          row("Stop Presenting", keys_of(ctx, MenuAction::StopPresenting), MenuAction::StopPresenting, room && presents)};
}

std::vector<MenuRow> help_menu() {
  return {row("Why Tessaline Exists...", "", MenuAction::OpenStory), row("About Tessaline", "", MenuAction::About)};
}

// The order matters: `timeline_past` is tested first, so nothing is undone then even with the Bar
// Fixer as the current tool.
UndoTarget undo_target(const MenuContext& ctx) {
  if (ctx.timeline_past) return UndoTarget::Nothing;
  if (ctx.current_tool && *ctx.current_tool == "BarFixer") return UndoTarget::BarFixerHistory;
  return UndoTarget::Document;
}

}  // namespace client::ui::chrome
