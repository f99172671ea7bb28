/*
 * Builds the rows of the menus as plain values from a MenuContext; nothing here draws or carries
 * out an action. Each row holds its label, shortcut text and MenuAction, plus whether it is
 * enabled and whether the menu stays open after a click. While timeline_past is set, the rows that
 * edit the document and the whole Tools menu are left out, and undo_target answers Nothing to
 * match.
 */
#include "client/src/chrome/menus.hpp"

namespace client::chrome {

namespace {
MenuRow row(std::string label, std::string shortcut, MenuAction a, bool enabled = true, bool stays_open = false) {
  MenuRow r;
  r.label = std::move(label);
  r.shortcut = std::move(shortcut);
  r.action = a;
  r.enabled = enabled;
  r.stays_open = stays_open;
  return r;
}
MenuRow separator() {
  MenuRow r;
  r.separator = true;
  // Disabled as well as marked, so a check of `enabled` alone already passes over it.
  r.enabled = false;
  return r;
}
}  // namespace

// The platform's command key as shortcut texts name it: "Cmd" on macOS, "Ctrl" on systems without
// a Command key, where Control is the command key (the chords take it either way).
std::string cmd_text(std::string_view key) {
#ifdef __APPLE__
  return "Cmd+" + std::string(key);
#else
  return "Ctrl+" + std::string(key);
#endif
}

std::vector<std::string> bar_titles(const MenuContext& ctx) {
  std::vector<std::string> t = {"File", "Edit", "View"};
  // Goes with tools_menu, which returns no rows under the same condition; change both together, or
  // the bar would show an empty menu.
  if (!ctx.timeline_past) t.push_back("Tools");
  for (const char* s : {"Navigation", "Collaboration", "Help"}) t.push_back(s);
  return t;
}

std::vector<MenuRow> file_menu(const MenuContext& ctx) {
  std::vector<MenuRow> m;
  m.push_back(row("Open File...", cmd_text("O"), MenuAction::OpenFile));
  m.push_back(row("Import forScore Collection...", cmd_text("Shift+I"), MenuAction::ImportForscore));
  m.push_back(row("Export Library\u2026", "", MenuAction::ExportLibrary));
  m.push_back(row("Import Library\u2026", "", MenuAction::ImportLibrary));
  // Two levels of unavailability: in the past these rows vanish, while in the present without an
  // open document they stay visible but disabled.
  if (!ctx.timeline_past) {
    m.push_back(row("Add Pages...", "", MenuAction::AddPages, ctx.document_open));
    m.push_back(row("Insert Blank Page...", "", MenuAction::InsertBlankPage, ctx.document_open));
  }
  m.push_back(separator());
  m.push_back(row("Save", cmd_text("S"), MenuAction::Save));
  m.push_back(row("Save As...", cmd_text("Shift+S"), MenuAction::SaveAs));
  m.push_back(row("Export to PDF", "", MenuAction::ExportPdf));
  if (ctx.document_open) m.push_back(row("Export Score...", "", MenuAction::ExportScore));
  m.push_back(separator());
  m.push_back(row("Quit", cmd_text("Q"), MenuAction::Quit));
  return m;
}

std::vector<MenuRow> edit_menu(const MenuContext& ctx) {
  std::vector<MenuRow> m;
  if (!ctx.timeline_past) {
    // The last argument keeps the menu open, so several steps can be undone or redone in a row;
    // Delete Selection leaves it at false and closes the menu.
    m.push_back(row("Undo", cmd_text("Z"), MenuAction::Undo, true, true));
    m.push_back(row("Redo", cmd_text("Y"), MenuAction::Redo, true, true));
    m.push_back(row("Delete Selection", "Del", MenuAction::DeleteSelection, ctx.mark_selected));
  }
  m.push_back(row("Search PDF...", cmd_text("F"), MenuAction::SearchPdf, true, true));
  m.push_back(separator());
  m.push_back(row("Preferences\u2026", cmd_text(","), MenuAction::Preferences));
  return m;
}

std::vector<MenuRow> tools_menu(const MenuContext& ctx) {
  std::vector<MenuRow> m;
  if (ctx.timeline_past) return m;
  static constexpr std::string_view kGroup1[] = {"Pen",  "MagicPen", "Highlighter", "Eraser", "BarFixer",
                                                 "Text", "Comment",  "Audio",       "Mover"};
  static constexpr std::string_view kGroup2[] = {"Barre",       "Ligado",          "VoiceHighlighter", "ZorvStamp",
                                                 "LhStamp",     "StringStamp",     "NotationStamp",    "MetricRuler",
                                                 "MaskingTape", "PassageAudition", "FretboardDiagram"};
  // The names in the groups are keys for rail_face, which supplies label, key letter and icon, so
  // a tool's wording is not repeated here. Their order is the order of the rows.
  auto add = [&](std::string_view tool) {
    if (tool == "PassageAudition" && !ctx.experimental_audition) return;
    const RailFace& f = rail_face(tool);
    MenuRow r = row(std::string(f.label), std::string(f.key_letter), MenuAction::ChooseTool);
    r.tool = f.tool;
    r.icon = f.face;
    // Compares with the name from the group, so current_tool must be spelled exactly as in the
    // lists above; with no current tool no row is selected.
    r.selected = ctx.current_tool && *ctx.current_tool == tool;
    m.push_back(std::move(r));
  };
  for (auto t : kGroup1) add(t);
  m.push_back(separator());
  for (auto t : kGroup2) add(t);
  return m;
}

std::vector<MenuRow> navigation_menu() {
  return {row("Next Page", cmd_text("Right"), MenuAction::NextPage),
          row("Previous Page", cmd_text("Left"), MenuAction::PreviousPage)};
}

std::vector<MenuRow> collaboration_menu(const MenuContext& ctx) {
  // The rows stay in place and only their enabled state changes. In a room, a host who is not
  // presenting can start, a guest who is not presenting can request, and whoever presents can only
  // stop. Outside a room all three are disabled, as is the recap, which also needs the host.
  const bool room = ctx.in_room(), presents = ctx.user_presents();
  return {row("Share Room", cmd_text("Shift+H"), MenuAction::ShareRoom, ctx.may_share()),
          row("Send Rehearsal Recap...", "", MenuAction::SendRecap, room && ctx.host),
          separator(),
          row("Request to Present", cmd_text("Shift+R"), MenuAction::RequestPresent, room && !ctx.host && !presents),
          row("Start Presenting", cmd_text("Shift+P"), MenuAction::StartPresenting, room && ctx.host && !presents),
          row("Stop Presenting", cmd_text("Shift+D"), MenuAction::StopPresenting, room && presents)};
}

std::vector<MenuRow> help_menu() {
  return {row("Why Tessaline Exists...", "", MenuAction::OpenStory), row("About Tessaline", "", MenuAction::About)};
}

UndoTarget undo_target(const MenuContext& ctx) {
  // Tested before the tool, so a BarFixer still chosen while looking at a past moment cannot reach
  // its own history.
  if (ctx.timeline_past) return UndoTarget::Nothing;
  if (ctx.current_tool && *ctx.current_tool == "BarFixer") return UndoTarget::BarFixerHistory;
  return UndoTarget::Document;
}

}  // namespace client::chrome
