/*
 * Checks which rows the chrome's menus hold, which of them are enabled and which shortcut texts
 * they show. Each test builds a MenuContext, passes it to the menu functions and compares the
 * returned rows, so nothing is drawn. The context carries the whole state: a test changes a field
 * and builds the menu again to see its effect. Some checks index the rows with separators
 * included, others go through shown, which leaves separators out, so the same row can have two
 * different indices.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "client/src/ui/chrome/menu_commands.hpp"
#include "client/src/ui/chrome/menus.hpp"
#include "client/tests/key_rows_support.hpp"

namespace client::ui::chrome {
namespace {

// label → enabled, for the rows that are not separators.
std::vector<std::pair<std::string, bool>> shown(const std::vector<MenuRow>& rows) {
  std::vector<std::pair<std::string, bool>> out;
  for (const auto& r : rows)
    if (!r.separator) out.emplace_back(r.label, r.enabled);
  return out;
}

// The File menu as drawn: the rows before the library entries, those two, the rows after.
std::vector<MenuRow> file_menu(const MenuContext& ctx) {
  std::vector<MenuRow> m = file_menu_head(ctx);
  // The order of the parts sets the row indices that the tests below use, so the library rows must
  // stay between head and tail.
  for (const std::vector<MenuRow>& part : {file_menu_library_rows(), file_menu_tail(ctx)})
    m.insert(m.end(), part.begin(), part.end());
  return m;
}

// The platform's command key as the menus name it: "Cmd" on macOS, "Ctrl" elsewhere.
std::string cmd_text(std::string_view key) {
#ifdef __APPLE__
  return "Cmd+" + std::string(key);
#else
  return "Ctrl+" + std::string(key);
#endif
}

// Builds the state of one user, always named "ana". A presenter of "ana" therefore means this user
// is presenting, and any other name means someone else is. Every mode except the Dashboard counts
// as having a document open.
MenuContext context(AppMode mode, bool host = false, std::optional<std::string> presenter = std::nullopt) {
  MenuContext c;
  c.mode = mode;
  c.document_open = mode != AppMode::Dashboard;
  c.host = host;
  c.active_presenter = std::move(presenter);
  c.username = "ana";
  // The keys the rows show come from the keyboard's rows the application collects.
  c.key_rows = key_rows_testing::app_key_rows();
  return c;
}

TEST(Menus, CollaborationMatrix) {
  using V = std::vector<bool>;  // Share, Recap, Request, Start, Stop
  struct Case {
    const char* what;
    MenuContext ctx;
    V enabled;
  };
  // Start is on only for a host who is not presenting, Stop only for the user who is presenting.
  // Request is on for a guest while "bo" presents, but off once the guest presents.
  for (const Case& c : std::vector<Case>{
           {"dashboard", context(AppMode::Dashboard), {false, false, false, false, false}},
           {"local", context(AppMode::LocalDocument), {true, false, false, false, false}},
           {"host", context(AppMode::Room, true), {true, true, false, true, false}},
           {"host presenting", context(AppMode::Room, true, "ana"), {true, true, false, false, true}},
           {"guest", context(AppMode::Room, false, "bo"), {false, false, true, false, false}},
           {"guest presenting", context(AppMode::Room, false, "ana"), {false, false, false, false, true}},
       }) {
    const auto rows = shown(collaboration_menu(c.ctx));
    // shown has dropped the separators, so five rows remain, in the order of the columns above.
    ASSERT_EQ(rows.size(), 5u);
    V got;
    for (auto& [label, on] : rows) got.push_back(on);
    EXPECT_EQ(got, c.enabled) << c.what;
  }
  // Index 4 counts separators. Start Presenting is fourth among the real rows, index 3 in the
  // matrix, so one separator stands before it.
  EXPECT_EQ(collaboration_menu(context(AppMode::Room))[4].label, "Start Presenting");
  EXPECT_EQ(collaboration_menu(context(AppMode::Room))[4].shortcut, cmd_text("Shift+P"));
}

TEST(Menus, PastTimelineAndNoDocumentReduceTheMenus) {
  MenuContext past = context(AppMode::LocalDocument);
  past.timeline_past = true;
  // Looking at the past removes the Tools title, leaving six of the seven that the Dashboard
  // shows.
  EXPECT_EQ(bar_titles(past),
            (std::vector<std::string>{"File", "Edit", "View", "Navigation", "Collaboration", "Help"}));
  EXPECT_EQ(bar_titles(context(AppMode::Dashboard)).size(), 7u);
  EXPECT_EQ(bar_titles(context(AppMode::Dashboard))[3], "Tools");
  EXPECT_EQ(shown(edit_menu(past)),
            (std::vector<std::pair<std::string, bool>>{{"Search PDF...", true}, {"Preferences\u2026", true}}));
  EXPECT_TRUE(tools_menu(past).empty());
  const auto file_past = shown(file_menu(past));
  // In the past the page row is gone altogether. Without a document, as checked next, it stays in
  // the menu but is disabled.
  EXPECT_TRUE(std::none_of(file_past.begin(), file_past.end(), [](auto& r) { return r.first == "Add Pages..."; }));

  const auto none = shown(file_menu(context(AppMode::Dashboard)));
  const std::vector<std::pair<std::string, bool>> expected = {{"Open File...", true},
                                                              {"Import forScore Collection...", true},
                                                              {"Export Library\u2026", true},
                                                              {"Import Library\u2026", true},
                                                              {"Add Pages...", false},
                                                              {"Insert Blank Page...", false},
                                                              {"Save", true},
                                                              {"Save As...", true},
                                                              {"Export to PDF", true},
                                                              {"Quit", true}};
  EXPECT_EQ(none, expected);
  const auto open = shown(file_menu(context(AppMode::LocalDocument)));
  // An open document adds one row, Export Score, at index 9. It follows Export to PDF at index 8
  // and moves Quit from 9 to 10.
  EXPECT_EQ(open.size(), expected.size() + 1);
  EXPECT_EQ(open[9], (std::pair<std::string, bool>{"Export Score...", true}));
  EXPECT_EQ(file_menu(context(AppMode::Dashboard))[1].shortcut, cmd_text("Shift+I"));
}

// Where there is no Command key, Control is the command key and the menus name it so.
TEST(Menus, ShortcutTextsNameThisSystemsCommandKey) {
#ifdef __APPLE__
  const std::string open = "Cmd+O";
#else
  const std::string open = "Ctrl+O";
#endif
  EXPECT_EQ(file_menu(context(AppMode::Dashboard))[0].shortcut, open);
  const MenuContext c = context(AppMode::Room);
  // The Tools menu is not in this list because its shortcuts are single letters such as P, without
  // the command key.
  for (const auto& rows : {file_menu(c), edit_menu(c), navigation_menu(c), collaboration_menu(c)})
    for (const MenuRow& r : rows) {
      // Rows without a shortcut and the plain Del key carry no command key, so the prefix check
      // does not apply to them.
      if (r.shortcut.empty() || r.shortcut == "Del") continue;
      // rfind with position 0 can match only at the start, which makes this a prefix test:
      // "Ctrl+Y" gives 0, while "Alt+Y" gives npos.
      EXPECT_EQ(r.shortcut.rfind(cmd_text(""), 0), 0u) << r.label;
    }
}

TEST(Menus, EditRowsStayOpenAndDeleteNeedsASelection) {
  MenuContext c = context(AppMode::LocalDocument);
  auto rows = edit_menu(c);
  EXPECT_TRUE(rows[0].stays_open);
  EXPECT_EQ(rows[1].shortcut, cmd_text("Y"));
  EXPECT_FALSE(rows[2].enabled);
  EXPECT_EQ(rows[2].shortcut, "Del");
  EXPECT_FALSE(edit_menu(c).back().stays_open);
  c.mark_selected = true;
  // The menu is built again because the rows taken earlier keep the state of the context they were
  // built from.
  EXPECT_TRUE(edit_menu(c)[2].enabled);
  EXPECT_EQ(undo_target(c), UndoTarget::Document);
  // The fields add up from here on, which shows the precedence: the Bar Fixer's history comes
  // before the document, and the past timeline overrides both, as BarFixer is still the current
  // tool in the last check.
  c.current_tool = "BarFixer";
  EXPECT_EQ(undo_target(c), UndoTarget::BarFixerHistory);
  c.timeline_past = true;
  EXPECT_EQ(undo_target(c), UndoTarget::Nothing);
}

TEST(Menus, ToolsMenuFacesOrderAndExperimentalEntry) {
  MenuContext c = context(AppMode::LocalDocument);
  c.current_tool = "Eraser";
  auto rows = tools_menu(c);
  std::vector<std::string> labels;
  // Each row becomes one text, label/shortcut, and a separator becomes "|", so a single comparison
  // covers order, labels and keys. "Bar Fixer/" ends in a slash because that tool has no key.
  for (auto& r : rows) labels.push_back(r.separator ? "|" : r.label + "/" + r.shortcut);
  EXPECT_EQ(labels, (std::vector<std::string>{"Pencil/P",
                                              "Magic Pen/W",
                                              "Highlighter/H",
                                              "Eraser/E",
                                              "Bar Fixer/",
                                              "Text/T",
                                              "Comment/C",
                                              "Audio/A",
                                              "Mover/V",
                                              "|",
                                              "Barre/B",
                                              "Ligado/L",
                                              "Voice Highlighter/D",
                                              "ZORV Stamp/S",
                                              "LH Fingering/F",
                                              "String Number/N",
                                              "Notation/M",
                                              "Metric Ruler/R",
                                              "Masking Tape/K",
                                              "Fretboard/G"}));
  // The row is matched by the tool's name in the context. Exactly one row may be selected, which
  // the count below confirms.
  EXPECT_TRUE(rows[3].selected);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](auto& r) { return r.selected; }), 1);
  c.experimental_audition = true;
  rows = tools_menu(c);
  // The list above has 20 entries with its separator; the experimental one makes 21. It takes
  // index 19, where Fretboard stood, so it is not simply added at the end.
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows[19].label, "Passage Audition");
  EXPECT_EQ(rows[19].tool, "PassageAudition");
}

}  // namespace
}  // namespace client::ui::chrome
