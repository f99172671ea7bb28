// The library hub's bar lists, setlist view and folder view: the rows its dropdowns offer, a
// setlist's summary and entries, the tree's disclosure and the path of a new folder as tables of
// cases; then the views drawn in the headless window at the widths where they stack, with the
// actions their controls hand back.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "base/src/platform_words.hpp"
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/tests/library_hub_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui.h"

namespace client::app {
namespace {

namespace lib = shared::library;
namespace act = document_actions::action;
using document_actions::LibraryAction;
using hub_testing::centre;
using hub_testing::Hub;
using hub_testing::rect_of;

// Flattens a dropdown to plain strings with headers in square brackets, so one comparison checks
// both the order of the rows and which of them are headers: a header "PDF" becomes "[PDF]".
template <class T>
std::vector<std::string> labels(const std::vector<theme::DropdownItem<T>>& items) {
  std::vector<std::string> out;
  for (const auto& it : items) out.push_back(it.is_header() ? "[" + it.label + "]" : it.label);
  return out;
}

TEST(LibraryBarItems, EveryDropdownListsItsRowsInOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(labels(library_window::rating_items()),
            (V{"Any rating", "1+ stars", "2+ stars", "3+ stars", "4+ stars", "5 stars"}));
  EXPECT_EQ(labels(library_window::difficulty_items()), (V{"Any", "1 of 5", "2 of 5", "3 of 5", "4 of 5", "5 of 5"}));
  EXPECT_EQ(labels(library_window::sort_items()),
            (V{"Title A\u2013Z", "Title Z\u2013A", "Composer A\u2013Z", "Newest first", "Recently opened",
               "Highest rated", "Easiest first", "Hardest first"}));
  EXPECT_EQ(labels(library_window::transfer_items()),
            (V{"[PDF]", "Open PDF\u2026", "[Tessaline library (.tspak)]", "Export Library\u2026", "Import Library\u2026",
               "[Starter scores]", "Reset Sample Scores\u2026"}));
  // 27 rows: the first one, two headers and twelve keys under each, so an odd key below makes 28.
  const auto keys = library_window::key_items("Any key");
  EXPECT_EQ(labels(keys),
            (V{"Any key",  "[Major keys]", "C major",  "G major",  "D major",  "A major",  "E major",
               "B major",  "F# major",     "Db major", "Ab major", "Eb major", "Bb major", "F major",
               "[Minor keys]", "A minor",  "E minor",  "B minor",  "F# minor", "C# minor", "G# minor",
               "Eb minor", "Bb minor",     "F minor",  "C minor",  "G minor",  "D minor"}));
  // The next check dereferences the outer optional, so this row must be a choice. With the outer
  // level set, an empty inner one is the choice of any key and a filled one names a key.
  ASSERT_FALSE(keys[0].is_header());
  EXPECT_EQ(*keys[0].value, std::nullopt) << "any key is the choice of none";
  EXPECT_EQ(keys[2].value, std::optional<std::optional<std::string>>(std::string("C major")));
  // A key none of the 24 (read from a file) is offered right after the first row; a listed one adds nothing.
  for (const char* odd : {"Gb major", "G# major"}) {
    const auto with = library_window::key_choices("No key", std::string(odd));
    ASSERT_EQ(with.size(), keys.size() + 1) << odd;
    EXPECT_EQ(with[0].label, "No key");
    EXPECT_EQ(with[1].label, odd);
    EXPECT_EQ(with[1].value, std::optional<std::optional<std::string>>(std::string(odd)));
  }
  EXPECT_EQ(library_window::key_choices("No key", std::string("D minor")).size(), keys.size());
  EXPECT_EQ(library_window::key_choices("No key", std::nullopt).size(), keys.size());

  // The twelve sorts read from one rule; four of them are not offered.
  const std::vector<std::pair<lib::LibrarySortField, std::pair<const char*, const char*>>> sorts{
      {lib::LibrarySortField::Title, {"Title A\u2013Z", "Title Z\u2013A"}},
      {lib::LibrarySortField::Composer, {"Composer A\u2013Z", "Composer Z\u2013A"}},
      {lib::LibrarySortField::DateAdded, {"Oldest first", "Newest first"}},
      {lib::LibrarySortField::LastOpened, {"Least recently opened", "Recently opened"}},
      {lib::LibrarySortField::Rating, {"Lowest rated", "Highest rated"}},
      {lib::LibrarySortField::Difficulty, {"Easiest first", "Hardest first"}}};
  // Each field gives two labels, ascending first. For dates ascending means oldest first, so the
  // offered "Newest first" and "Recently opened" are descending sorts. The labels not offered
  // above are Composer Z–A, Oldest first, Least recently opened and Lowest rated.
  for (const auto& [field, names] : sorts) {
    EXPECT_EQ(library::sort_label({field, lib::SortDirection::Ascending}), names.first);
    EXPECT_EQ(library::sort_label({field, lib::SortDirection::Descending}), names.second);
  }

  auto m = lib::UserLibraryManifest::new_("u");
  EXPECT_EQ(labels(library_window::folder_items(m)), (V{"No folder"}));
  m.libraries.push_back({"lib_ar", "\u0645\u0648\u0633\u064a\u0642\u0649", false, 0});
  const auto libraries = library_window::library_items(m);
  // One header before the libraries and one row after them, whatever number a new manifest starts
  // with. The library added last therefore stands at size minus 2.
  ASSERT_EQ(libraries.size(), m.libraries.size() + 2);
  EXPECT_EQ(libraries.front().label, "Libraries");
  EXPECT_TRUE(libraries.front().is_header());
  EXPECT_EQ(libraries[libraries.size() - 2].label, bidi::bidi_reshape(m.libraries.back().name))
      << "an Arabic name is listed in its shaped form";
  EXPECT_EQ(libraries[libraries.size() - 2].value, std::optional<std::string>("lib_ar")) << "its value stays the id";
  EXPECT_EQ(libraries.back().label, "New library\u2026");
}

lib::ScoreRecord score(const std::string& id, const std::string& title, std::optional<std::uint32_t> seconds) {
  auto s = lib::ScoreRecord::new_(id, "/scores/" + id + ".pdf", "");
  s.title = title;
  s.composers = {"Czerny"};
  s.duration_seconds = seconds;
  return s;
}

// Minutes round half up: 20 seconds give 0, 89 give 1 and 90 give 2. Scores of unknown length
// still count as scores. When none has a known length the minutes are left out; when only some
// have one the sum gets a plus, so 60 seconds and one unknown read "1 min+".
TEST(LibrarySetlistRows, TheSummaryRoundsTheMinutesAndMarksUnknownTimes) {
  struct Case {
    std::vector<std::optional<std::uint32_t>> times;
    const char* summary;
  };
  const Case cases[] = {
      {{20}, "Gig \u00b7 1 score \u00b7 0 min"},
      {{30}, "Gig \u00b7 1 score \u00b7 1 min"},
      {{89}, "Gig \u00b7 1 score \u00b7 1 min"},
      {{90}, "Gig \u00b7 1 score \u00b7 2 min"},
      {{std::nullopt}, "Gig \u00b7 1 score"},
      {{60, std::nullopt}, "Gig \u00b7 2 scores \u00b7 1 min+"},
      {{}, "Gig \u00b7 0 scores"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    auto m = lib::UserLibraryManifest::new_("u");
    lib::SetlistRecord list{"s1", "Gig", std::nullopt, {}, 0, 0};
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      m.scores.push_back(score(fmt::format("s{}", i), "Etude", c.times[i]));
      list.items.push_back({m.scores.back().id, std::nullopt, std::nullopt, std::nullopt, i});
    }
    EXPECT_EQ(library::setlist_summary(list, m), c.summary);
  }
}

// Each wanted entry starts with the item's index in list.items, not its sequence, because removal
// in the hub names that index. Sequences 1, 2, 3 and 4 belong to the indexes 1, 2, 0 and 3, which
// is the order expected.
TEST(LibrarySetlistRows, EntriesFollowTheSequencesAndNameWhatIsGone) {
  auto m = lib::UserLibraryManifest::new_("u");
  m.scores.push_back(score("a", "Etude 1", 125));
  m.scores.push_back(score("b", "Suite", std::nullopt));
  m.scores.back().bookmarks.push_back({"bm", "Sarabande", 3});
  lib::SetlistRecord list{"s1", "Gig", std::nullopt, {}, 0, 0};
  list.items.push_back({"a", std::nullopt, std::nullopt, std::nullopt, 3});
  list.items.push_back({"gone", std::nullopt, std::nullopt, std::nullopt, 1});
  list.items.push_back({"b", std::string("bm"), std::nullopt, std::nullopt, 2});
  // The item's own title stands in when its score is gone. The other "gone" item has none and so
  // falls back to "(removed score)"; neither can show a composer or a time.
  list.items.push_back({"gone", std::nullopt, std::string("Encore"), std::nullopt, 4});
  const std::vector<library::SetlistEntry> want{{1, "(removed score)", "", ""},
                                                {2, "Suite \u2013 Sarabande", "Czerny", ""},
                                                {0, "Etude 1", "Czerny", "2:05"},
                                                {3, "Encore", "", ""}};
  EXPECT_EQ(library::setlist_entries(list, m), want);
}

// The triangle's corners are offsets from the centre. Open, they are (-4, -2.4), (4, -2.4) and (0,
// 3.2), pointing down as y grows downwards; closed, the same offsets have x and y swapped, which
// points it right.
TEST(LibraryFolderView, TheDisclosurePointsAndTheBoxAClickTogglesIn) {
  using library_window::disclosure_points;
  const auto open = disclosure_points(true, {100, 50});
  EXPECT_EQ(open[0], (theme::Vec2{96, 47.6f}));
  EXPECT_EQ(open[1], (theme::Vec2{104, 47.6f}));
  EXPECT_EQ(open[2], (theme::Vec2{100, 53.2f}));
  const auto closed = disclosure_points(false, {100, 50});
  EXPECT_EQ(closed[0], (theme::Vec2{97.6f, 46}));
  EXPECT_EQ(closed[1], (theme::Vec2{97.6f, 54}));
  EXPECT_EQ(closed[2], (theme::Vec2{103.2f, 50}));
  struct Case {
    theme::Vec2 pointer;
    bool inside;
  };
  // The box reaches 7 points to each side and 13 up and down, its edges included: (93, 37) is the
  // corner 100 - 7, 50 - 13 and still counts, while half a point more on either axis is outside.
  for (const Case& c : {Case{{100, 50}, true}, Case{{93, 37}, true}, Case{{107, 63}, true}, Case{{92.5f, 50}, false},
                        Case{{107.5f, 50}, false}, Case{{100, 36.5f}, false}, Case{{100, 63.5f}, false}}) {
    SCOPED_TRACE(fmt::format("{},{}", c.pointer.x, c.pointer.y));
    EXPECT_EQ(library_window::in_disclosure_box(c.pointer, {100, 50}), c.inside);
  }
}

TEST(LibraryFolderView, ANewFolderGoesIntoTheSelectedVirtualFolderOnly) {
  auto m = lib::UserLibraryManifest::new_("u");
  m.add_virtual_folder("Repertoire");
  m.add_virtual_folder("Scores");
  m.watched_roots.push_back({"r1", "/home/u/Scores", "Scores", true, false, std::nullopt, 1});
  auto tracked = score("t", "Etude", std::nullopt);
  // root_id and relative_path together place a score in a tracked folder: root r1 is shown as
  // Scores, so this one gives the tree the row Scores/Etudes, which the second case selects.
  tracked.root_id = "r1";
  tracked.relative_path = "Etudes/t.pdf";
  m.scores.push_back(tracked);
  struct Case {
    const char* name;
    std::optional<std::string> selected;
    const char* typed;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"under a virtual folder", "Repertoire", "  Etudes ", "Repertoire/Etudes"},
      {"under a tracked folder", "Scores/Etudes", "Etudes", "Etudes"},
      {"at the top", std::nullopt, "Etudes", "Etudes"},
      {"a blank name", "Repertoire", "   ", std::nullopt},
      // The virtual Scores is shown "Scores (2)" beside the tracked one: its stored path counts.
      {"under a virtual folder shown with a counter", "Scores (2)", "Etudes", "Scores/Etudes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, so no selection or typed name carries over. new_folder_path is
    // given only this state, so select_folder has to work out from the manifest whether the folder
    // is virtual and what its stored path is: "Scores (2)" is stored as "Scores".
    library::LibraryUiState ui;
    ui.select_folder(m, c.selected);
    ui.new_folder_name = c.typed;
    // The typed name is trimmed first: "  Etudes " becomes "Etudes", and three blanks leave
    // nothing, so there is no path at all, not even the parent's.
    EXPECT_EQ(library::new_folder_path(ui), c.path);
  }
}

// The hub's body inside a column of the given width.
std::function<void()> in_width(Hub& hub, float width) {
  return [&hub, width, body = hub.body()] {
    // A scrollbar would take some of the width and shift the point at which the views stack; the
    // widths tested are a single point apart. EndChild must follow whatever BeginChild returns.
    ImGui::BeginChild("column", {width, 760}, false, ImGuiWindowFlags_NoScrollbar);
    body();
    ImGui::EndChild();
  };
}

TEST(LibraryHubViews, TheSetlistViewStacksBelow672PointsAndMovesTheEntryShown) {
  theme::testing::Harness h({}, {1280, 900});
  Hub hub;
  hub.manifest.scores.push_back(score("c", "Chaconne", 240));
  lib::SetlistRecord list{"s1", "Gig", std::nullopt, {}, 0, 0};
  // The order in the list (a, b, c) differs from the order shown (b, c, a), so a shown position
  // cannot pass for a list index in the checks below.
  for (const auto& [id, sequence] : std::vector<std::pair<std::string, std::uint64_t>>{{"a", 3}, {"b", 1}, {"c", 2}})
    list.items.push_back({id, std::nullopt, std::nullopt, std::nullopt, sequence});
  hub.manifest.setlists.push_back(list);
  hub.manifest.setlists.push_back(lib::SetlistRecord{"s2", "Empty", std::nullopt, {}, 0, 0});
  hub.ui.set_category(hub.manifest, library::LibraryCategory::Setlists);

  auto narrow = in_width(hub, 671);
  h.frame(narrow);
  h.frame(narrow);
  EXPECT_EQ(hub.ui.selected_setlist, "s1") << "the first setlist is shown when none is chosen";
  const theme::Rect row = rect_of(hub.layout.setlists, "s1");
  // Control keys end in the shown position, so "remove:0" is the button of the first entry shown.
  // It lies wholly below the setlist's row here, and to the right of it once the column is one
  // point wider.
  EXPECT_LT(row.max.y, rect_of(hub.layout.setlist_controls, "remove:0").min.y) << "671 points: the entries are below";

  auto wide = in_width(hub, 672);
  h.frame(wide);
  h.frame(wide);
  const theme::Rect beside = rect_of(hub.layout.setlists, "s1");
  EXPECT_FLOAT_EQ(beside.width(), 280) << "672 points: the list is a column of 280";
  EXPECT_GT(rect_of(hub.layout.setlist_controls, "remove:0").min.x, beside.max.x);
  // Shown by sequence: b, c, a. The first has no up, the last no down.
  EXPECT_EQ(rect_of(hub.layout.setlist_controls, "up:0").width(), 0);
  // rect_of gives an empty rectangle for a key that was not drawn, so a width of 0 means the
  // button is absent, not merely disabled.
  EXPECT_GT(rect_of(hub.layout.setlist_controls, "down:0").width(), 0);
  EXPECT_GT(rect_of(hub.layout.setlist_controls, "up:2").width(), 0);
  EXPECT_EQ(rect_of(hub.layout.setlist_controls, "down:2").width(), 0);

  // The hub only reports the move and leaves the manifest alone: the entry shown first is still b
  // for the next click, so removal names b's place in the list, 1. A move that had been applied
  // would have put c first, whose index is 2.
  h.click(centre(rect_of(hub.layout.setlist_controls, "down:0")), wide);
  ASSERT_EQ(hub.got.size(), 1u);
  EXPECT_EQ(hub.got.back(), (LibraryAction{act::MoveSetlistItem{"s1", 0, 1}})) << "moves name shown positions";
  h.click(centre(rect_of(hub.layout.setlist_controls, "remove:0")), wide);
  EXPECT_EQ(hub.got.back(), (LibraryAction{act::RemoveSetlistItem{"s1", 1}})) << "removal names the list index";
  h.click(centre(hub.layout.export_setlist), wide);
  EXPECT_EQ(hub.got.back(), (LibraryAction{act::ExportSetlist{"s1"}}));
  h.click(centre(hub.layout.delete_setlist), wide);
  EXPECT_EQ(hub.got.back(), (LibraryAction{act::DeleteSetlist{"s1"}})) << "deleted at once";

  h.click(centre(rect_of(hub.layout.setlists, "s2")), wide);
  h.frame(wide);
  EXPECT_TRUE(hub.says("Empty. Right-click any score card and choose Add to setlist."));
  EXPECT_EQ(rect_of(hub.layout.play, "s2").width(), 0) << "an empty setlist has nothing to play";
  // Counted from here, so that only the click on the create button is measured. Nothing was typed,
  // hence the blank name in the action.
  const std::size_t before = hub.got.size();
  h.click(centre(hub.layout.create_setlist), wide);
  ASSERT_EQ(hub.got.size(), before + 1);
  EXPECT_EQ(hub.got.back(), (LibraryAction{act::CreateSetlist{""}})) << "the library names a blank one";
}

TEST(LibraryHubViews, TheFolderViewStacksBelow650PointsAndItsRowsOpenSelectAndOfferTheirMenu) {
  theme::testing::Harness h({}, {1280, 900});
  Hub hub;
  hub.manifest.add_virtual_folder("Jazz/Bebop");
  hub.manifest.watched_roots.push_back({"r1", "/home/u/Scores", "Scores", true, false, std::nullopt, 1});
  auto tracked = score("t", "Etude", std::nullopt);
  tracked.root_id = "r1";
  tracked.relative_path = "Etudes/t.pdf";
  hub.manifest.scores.push_back(tracked);
  hub.ui.set_category(hub.manifest, library::LibraryCategory::Folders);

  auto narrow = in_width(hub, 649);
  h.frame(narrow);
  h.frame(narrow);
  EXPECT_EQ(hub.layout.tree_column.width(), 0) << "649 points: the tree stands above";
  EXPECT_TRUE(hub.says("Choose a folder to see its scores."));
  auto wide = in_width(hub, 650);
  h.frame(wide);
  h.frame(wide);
  EXPECT_FLOAT_EQ(hub.layout.tree_column.width(), 260) << "650 points: a tree column of 260";
  EXPECT_FLOAT_EQ(rect_of(hub.layout.folders, "Jazz").width(), 260);

  // A click in the disclosure box opens the folder without choosing it; elsewhere it chooses.
  const theme::Rect jazz = rect_of(hub.layout.folders, "Jazz");
  // Ten points in from the row's left edge lies in the disclosure box of a top-level folder, while
  // a row's centre, used for the next click, is well outside it.
  h.click({jazz.min.x + 10, jazz.center().y}, wide);
  EXPECT_FALSE(hub.ui.selected_folder);
  h.frame(wide);
  ASSERT_GT(rect_of(hub.layout.folders, "Jazz/Bebop").width(), 0) << "the child shows";
  h.click(centre(rect_of(hub.layout.folders, "Jazz/Bebop")), wide);
  EXPECT_EQ(hub.ui.selected_folder, "Jazz/Bebop");
  h.frame(wide);
  std::vector<std::string> crumbs;
  for (const auto& [label, r] : hub.layout.crumbs) crumbs.push_back(label);
  EXPECT_EQ(crumbs, (std::vector<std::string>{"Linked Roots", "Jazz", "Bebop"}));
  h.click(centre(rect_of(hub.layout.crumbs, "Bebop")), wide);
  EXPECT_EQ(hub.ui.selected_folder, "Jazz/Bebop") << "the last crumb does nothing";
  h.click(centre(rect_of(hub.layout.crumbs, "Linked Roots")), wide);
  EXPECT_FALSE(hub.ui.selected_folder) << "the root crumb goes back to the top";

  // Unlinking is offered on a tracked root's own row, never on its subfolder or a virtual folder.
  auto menu_of = [&](const std::string& path) {
    h.frame(wide);
    h.right_click(centre(rect_of(hub.layout.folders, path)), wide);
    // Emptied after the click, so that what is read is exactly what the one frame after it drew.
    hub.layout.folder_menu.clear();
    h.frame(wide);
    std::vector<std::string> entries;
    for (const auto& [label, r] : hub.layout.folder_menu) entries.push_back(label);
    // Escape closes the menu, or it would still lie open when the next call right-clicks another
    // row.
    h.tap(ImGuiKey_Escape, wide);
    return entries;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(menu_of("Scores"), (V{"Play Folder as Setlist", "Batch Tag Folder\u2026", TESSALINE_SHOW_IN_FILE_MANAGER,
                                  "Resync This Folder", "Unlink Folder Root"}));
  EXPECT_EQ(menu_of("Jazz"), (V{"Play Folder as Setlist", "Batch Tag Folder\u2026"}));
  // An open root is remembered by its id, "root:r1", not by the name shown. Without this the row
  // Scores/Etudes is not drawn and there would be nothing to right-click.
  hub.ui.expanded_folders.insert("root:r1");
  EXPECT_EQ(menu_of("Scores/Etudes"), (V{"Play Folder as Setlist", "Batch Tag Folder\u2026",
                                         TESSALINE_SHOW_IN_FILE_MANAGER, "Resync This Folder"}));
  h.frame(wide);
  h.right_click(centre(rect_of(hub.layout.folders, "Scores")), wide);
  h.frame(wide);
  h.click(centre(rect_of(hub.layout.folder_menu, "Unlink Folder Root")), wide);
  EXPECT_EQ(hub.got.back(), (LibraryAction{act::UnlinkRoot{"r1"}}));
}

TEST(LibraryHubViews, TheImportExportMenuRaisesItsRowsAndKeepsTheResetQuestionInTheHub) {
  theme::testing::Harness h;
  Hub hub;
  auto body = hub.body();
  h.frame(body);
  h.frame(body);
  // The rows exist only while the menu is open: the first click opens it, the frame records the
  // rows' rectangles, and the second click hits the one with this label.
  auto choose = [&](const std::string& row) {
    h.click(centre(hub.layout.transfer), body);
    h.frame(body);
    h.click(centre(rect_of(hub.layout.transfer_rows, row)), body);
  };
  choose("Export Library\u2026");
  ASSERT_EQ(hub.got.size(), 1u);
  EXPECT_EQ(hub.got.back(), (LibraryAction{act::ExportLibrary{}}));
  choose("Reset Sample Scores\u2026");
  // The count stays at the one export from before: this row sets a flag in the hub's own state,
  // and the next frame draws the question from it.
  EXPECT_EQ(hub.got.size(), 1u) << "the reset's question never leaves the hub";
  EXPECT_TRUE(hub.ui.confirm_reset);
  h.frame(body);
  EXPECT_GT(hub.layout.confirm_reset.width(), 0) << "the strip asks it";
}

TEST(LibraryHubViews, FortyNineScoresShowFortyEightAndAButtonForTheRest) {
  theme::testing::Harness h({}, {1280, 9000});  // tall enough for every card
  Hub hub;
  // The two scores of the shared library go first, so the total is exactly 49, one more than is
  // shown at once.
  hub.manifest.scores.clear();
  for (int i = 0; i < 49; ++i) hub.manifest.scores.push_back(score(fmt::format("s{:02}", i), fmt::format("Etude {}", i), {}));
  auto body = hub.body();
  h.frame(body);
  h.frame(body);
  EXPECT_EQ(hub.layout.listed.size(), 48u);
  EXPECT_TRUE(hub.says("Show more (48 of 49)"));
  hub.ui.layout = library::ScoreLayout::Table;
  h.frame(body);
  EXPECT_EQ(hub.layout.table_titles.size(), 48u) << "the table pages the same way";
  h.click(centre(hub.layout.show_more), body);
  h.frame(body);
  EXPECT_EQ(hub.layout.listed.size(), 49u);
  EXPECT_EQ(hub.layout.show_more.width(), 0);
}

TEST(LibraryHubViews, BookmarksGoByTitleNumbersAsNumbersAndJumpToTheirPage) {
  theme::testing::Harness h;
  Hub hub;
  // Added in the order a plain text sort would keep, "Etude 10" before "Etude 2", since 1 sorts
  // before 2. Only a comparison of the digits as numbers puts bm2 first.
  hub.manifest.scores.push_back(score("e10", "Etude 10", {}));
  hub.manifest.scores.back().bookmarks.push_back({"bm10", "Coda", 4});
  hub.manifest.scores.push_back(score("e2", "Etude 2", {}));
  hub.manifest.scores.back().bookmarks.push_back({"bm2", "Trio", 0});
  hub.ui.set_category(hub.manifest, library::LibraryCategory::Bookmarks);
  auto body = hub.body();
  h.frame(body);
  h.frame(body);
  ASSERT_EQ(hub.layout.bookmarks.size(), 2u);
  EXPECT_EQ(hub.layout.bookmarks[0].first, "bm2") << "Etude 2 before Etude 10";
  EXPECT_TRUE(hub.says("p. 1"));
  h.click(centre(rect_of(hub.layout.bookmarks, "bm2")), body);
  EXPECT_EQ(hub.got.back(), (LibraryAction{act::OpenAtPage{"e2", 0}})) << "the first page is index 0";

  // Lower case finds "Trio" through the bookmark's own name; the score's title, Etude 2, holds no
  // such word. A found bookmark also says which score it is in.
  hub.ui.filter.search_text = "trio";
  h.frame(body);
  h.frame(body);
  EXPECT_TRUE(hub.says("Bookmark \u00b7 p. 1"));
  EXPECT_TRUE(hub.says("in Etude 2"));
}

}  // namespace
}  // namespace client::app

namespace client::library {
namespace {

// What the screens keep is worked out again only when the library or the filter changed.
TEST(LibraryViewCache, KeepsItsListsUntilTheLibraryOrTheFilterChanges) {
  auto m = app::hub_testing::library();
  LibraryUiState ui;
  ui.set_category(m, LibraryCategory::Composers);  // by title alone, no starter scores first
  ui.view_cache.follow(m, 1);
  const auto first = ui.view_cache.listed(m, ui);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(first.front()->id, "a");
  // The address of the chips' storage is kept: the same address later means the same list was
  // handed out, where equal texts alone could come from a second working out.
  const std::string* chips = ui.view_cache.chips(m, std::nullopt, ui.instruments).data();
  EXPECT_EQ(ui.view_cache.chips(m, std::nullopt, ui.instruments)[0], "All Scores (2)");

  // Edited in place under the same count: the kept list stands (the library counts its changes).
  m.scores[0].title = "Zebra";
  // By title a, now Zebra, would follow Gymnopedie, yet the count is still 1, so the old order a,
  // b stays. Whoever edits a score in place must raise the count, or the screens go on showing the
  // old list.
  ui.view_cache.follow(m, 1);
  EXPECT_EQ(ui.view_cache.listed(m, ui), first);
  EXPECT_EQ(ui.view_cache.chips(m, std::nullopt, ui.instruments).data(), chips) << "not worked out again";
  // Counted: worked out again, in the new order.
  ui.view_cache.follow(m, 2);
  EXPECT_EQ(ui.view_cache.listed(m, ui).front()->id, "b");
  // A score added changes the list's size: seen even without a count.
  m.scores.push_back(m.scores[1]);
  m.scores.back().id = "c";
  // The count is still 2, so the change in size from 2 to 3 is the only thing that can tell the
  // cache here.
  ui.view_cache.follow(m, 2);
  EXPECT_EQ(ui.view_cache.listed(m, ui).size(), 3u);
  EXPECT_EQ(ui.view_cache.chips(m, std::nullopt, ui.instruments)[0], "All Scores (3)");
  // The filter is part of the key.
  ui.filter.search_text = "zebra";
  // No call to follow comes before this one: listed compares the filter itself, so a changed
  // filter needs no new count.
  EXPECT_EQ(ui.view_cache.listed(m, ui).size(), 1u);
  ui.filter.search_text.clear();
  ui.filter.composer = "Satie";
  EXPECT_EQ(ui.view_cache.listed(m, ui).size(), 2u) << "b and its copy c";
}

}  // namespace
}  // namespace client::library
