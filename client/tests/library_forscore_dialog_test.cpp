// The forScore import dialog's record and texts: the preview it opens on, the options its
// choices make, the folder the PDFs go to, and its sentences.
#include <gtest/gtest.h>

#include "base/src/utf8.hpp"
#include "client/src/library/forscore_dialog.hpp"
#include "client/src/library_window/library_window_view.hpp"

namespace client::library {
namespace {

namespace a = archives;

// Drives ForscoreImportState by hand and checks what the state and the dialog's text functions
// derive from it. item and collection build manifests in memory, so no package is needed. begin
// gives the Inspecting phase; on_inspected then takes the manifest, fills in the name and the
// expanded flags and opens the preview, while on_failed ends in Failed with its message. Tests
// that read a setlist line or can_import for a collection therefore call on_inspected first. The
// folder dropdown's functions work on the same state, which options later reads.
a::ForscoreImportItem item(std::string title, std::optional<std::string> composer,
                           std::vector<std::optional<std::string>> bookmark_composers = {}) {
  a::ForscoreImportItem it;
  it.metadata.title = std::move(title);
  it.metadata.composer = std::move(composer);
  for (auto& c : bookmark_composers) {
    a::ForscoreBookmarkItem b;
    b.title = "Movement";
    b.composer = c;
    it.bookmarks.push_back(b);
  }
  return it;
}

// Only the title, file name and items are set. Totals, size, container, key and setlist keep their
// defaults, and a test that needs them sets them itself.
a::ForscoreCollectionManifest collection(std::size_t items) {
  a::ForscoreCollectionManifest c;
  c.title = "Spring Recital";
  c.file_name = "spring.4ss";
  for (std::size_t i = 0; i < items; ++i) c.items.push_back(item("Piece " + std::to_string(i), std::nullopt));
  return c;
}

TEST(ForscoreDialog, TheInspectedCollectionOpensThePreview) {
  for (std::size_t n : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(n);
    auto s = ForscoreImportState::begin("/in/spring.4ss", "/lib/imports");
    EXPECT_EQ(s.phase, ForscorePhase(forscore_phase::Inspecting{}));
    EXPECT_TRUE(s.create_setlist);
    EXPECT_EQ(close_button_action(s.phase), ForscoreDialogAction(forscore_action::Cancel{}));
    s.on_inspected(collection(n));
    EXPECT_EQ(s.phase, ForscorePhase(forscore_phase::Preview{}));
    EXPECT_EQ(s.name, "Spring Recital");
    // For one score this is {true}; for three it is three times false, one flag for each item.
    EXPECT_EQ(s.expanded, std::vector<bool>(n, n == 1)) << "one score opens with its bookmarks shown";
    EXPECT_TRUE(s.can_import());
    // A name of spaces alone counts as blank, so it blocks the import like an empty one.
    for (const char* blank : {"", "   "}) {
      s.name = blank;
      EXPECT_FALSE(s.can_import());
    }
  }
  auto s = ForscoreImportState::begin("/in/x.4sc", "/lib/imports");
  s.on_failed("That file is not a forScore package.");
  EXPECT_EQ(s.phase, ForscorePhase(forscore_phase::Failed{"That file is not a forScore package."}));
  EXPECT_EQ(close_button_action(s.phase), ForscoreDialogAction(forscore_action::Close{}));
  // A fresh state drops the failure, so the refusal below comes from the empty item list and not
  // from the Failed phase.
  s = ForscoreImportState::begin("/in/x.4sc", "/lib/imports");
  s.on_inspected(collection(0));
  EXPECT_FALSE(s.can_import()) << "nothing to import";
}

// The "Folder" dropdown is a choice of optional folder texts: none, each folder, and the new
// folder row, whose value no folder path can be; a choice carries into the state and back.
TEST(ForscoreDialog, TheFolderDropdownChoosesNoFolderAFolderOrANewOne) {
  namespace fm = library_window::forscore_import_modal;
  shared::library::UserLibraryManifest m;
  m.virtual_folders = {"Concerts", "Jazz/Standards"};
  const auto rows = fm::folder_choices(m);
  ASSERT_EQ(rows.size(), 4u);
  // Taken from the row itself, so the cases below pick whatever value that row carries.
  const std::optional<std::string> new_folder = *rows[3].value;
  EXPECT_EQ(rows[0].label, "No folder");
  // The value is itself an optional text, and an empty optional is a real choice here: no folder.
  EXPECT_EQ(*rows[0].value, std::nullopt);
  EXPECT_EQ(rows[1].label, "Concerts");
  EXPECT_EQ(*rows[1].value, std::optional<std::string>("Concerts"));
  EXPECT_EQ(*rows[2].value, std::optional<std::string>("Jazz/Standards"));
  EXPECT_EQ(rows[3].label, "+ New Folder\u2026");
  ASSERT_TRUE(new_folder.has_value());
  EXPECT_FALSE(base::utf8_valid(*new_folder)) << "no folder path can be the new folder row's value";

  // The was_ fields are the state before the pick and the now_ fields the state after it.
  struct Case {
    const char* what;
    bool was_new;
    std::optional<std::string> was_folder, pick;
    bool now_new;
    std::optional<std::string> now_folder;
  };
  const Case cases[] = {
      {"a folder", false, std::nullopt, "Concerts", false, "Concerts"},
      {"no folder after one", false, "Concerts", std::nullopt, false, std::nullopt},
      {"the new folder row keeps the folder chosen before", false, "Concerts", new_folder, true, "Concerts"},
      {"a folder after the new folder row", true, std::nullopt, "Jazz/Standards", false, "Jazz/Standards"},
  };
  for (const Case& c : cases) {
    auto s = ForscoreImportState::begin("/in/spring.4ss", "/lib/imports");
    s.new_folder = c.was_new;
    s.folder = c.was_folder;
    fm::choose_folder(s, c.pick);
    EXPECT_EQ(s.new_folder, c.now_new) << c.what;
    EXPECT_EQ(s.folder, c.now_folder) << c.what;
    // In the third case new_folder is set while folder still holds "Concerts", so folder_value has
    // to look at the flag first or the dropdown would show "Concerts".
    EXPECT_EQ(fm::folder_value(s), c.pick) << c.what << ": the dropdown shows the row chosen";
  }
}

TEST(ForscoreDialog, TheChoicesMakeTheImportOptions) {
  auto s = ForscoreImportState::begin("/in/spring.4ss", "/lib/imports");
  s.on_inspected(collection(2));
  s.name = " Recital: Part 1 ";
  // The outer spaces are trimmed and the colon becomes an underscore before the name is joined to
  // the imports folder.
  EXPECT_EQ(s.destination(), "/lib/imports/Recital_ Part 1") << "the folder follows the name";
  s.name = "Etudes.pdf.pdf";
  // Both ".pdf" endings go, not just the last. Only the folder is cleaned this way: the options
  // below still carry the name as typed.
  EXPECT_EQ(s.destination(), "/lib/imports/Etudes");
  s.tags_text = "#jazz, real book;#live";
  s.folder = "Concerts";
  s.library_id = "lib_2";
  auto o = s.options();
  EXPECT_EQ(o.name, "Etudes.pdf.pdf");
  EXPECT_EQ(o.setlist_name, o.name);
  // Spaces part tags just as commas and semicolons do, so "real book" gives two tags, and the
  // leading # is dropped.
  EXPECT_EQ(o.tags, (std::vector<std::string>{"jazz", "real", "book", "live"}));
  EXPECT_EQ(o.virtual_folder, "Concerts");
  EXPECT_EQ(o.library_id, "lib_2");
  EXPECT_TRUE(o.create_setlist);
  s.new_folder = true;
  s.new_folder_name = "  ";
  // folder still holds "Concerts" here, but the new folder row outranks it, so a blank name
  // doesn't fall back to the older choice.
  EXPECT_FALSE(s.options().virtual_folder) << "a blank new folder is no folder";
  s.new_folder_name = " Jazz Repertoire ";
  EXPECT_EQ(s.options().virtual_folder, "Jazz Repertoire");
  s.chosen_destination = "/elsewhere";
  // A destination chosen by hand replaces the one that follows the name.
  EXPECT_EQ(s.options().destination, "/elsewhere");
  // Repeated # signs and runs of separators leave no empty tags behind.
  EXPECT_EQ(parse_tags("#jazz, ##realbook ;  bebop"), (std::vector<std::string>{"jazz", "realbook", "bebop"}));
}

TEST(ForscoreDialog, Sentences) {
  a::ForscoreImportResult r;
  r.name = "Name";
  // With no bookmarks, setlist or duplicates the sentence leaves those parts out instead of
  // counting zero.
  EXPECT_EQ(forscore_import_modal::done_message(r), "Imported \u201cName\u201d!");
  r.name = "Spring Recital";
  r.bookmarks_added = 3;
  r.setlist_id = "set_1";
  r.duplicates = 1;
  EXPECT_EQ(forscore_import_modal::done_message(r),
            "Imported \u201cSpring Recital\u201d with 3 bookmarks & created a setlist! (1 score was already in your "
            "library.)");
  // Resetting the result clears the setlist id too, so the setlist part must vanish from the next
  // sentence.
  r = {};
  r.name = "N";
  r.bookmarks_added = 1;
  r.duplicates = 2;
  EXPECT_EQ(forscore_import_modal::done_message(r), "Imported \u201cN\u201d with 1 bookmark! (2 scores were already in your library.)");

  struct Size {
    std::uint64_t bytes;
    const char* shown;
  };
  // A single byte already shows as 1 KB, and only an empty file shows 0. One byte short of
  // 1'048'576 still reads 1024 KB; from there on the label is in MB with one decimal.
  for (const Size& c : {Size{1, "1 KB"}, Size{1'048'575, "1024 KB"}, Size{1'048'576, "1.0 MB"}, Size{0, "0 KB"}})
    EXPECT_EQ(size_label(c.bytes), c.shown);
  EXPECT_EQ(pages_label(3, 5, true), "Page 3\u20135");
  EXPECT_EQ(pages_label(4, 4, false), "4");

  auto c = collection(1);
  c.total_pages = 1;
  // The lone item has no bookmarks, so "2 Bookmarks" shows that the badges read the manifest's
  // totals and don't count the items.
  c.total_bookmarks = 2;
  EXPECT_EQ(badges(c), (std::vector<std::string>{"1 Score", "1 Page", "2 Bookmarks"}));
  c.items[0].metadata.key = "D minor";
  EXPECT_EQ(badges(c).back(), "Key: D minor");
  c.file_size = 2048;
  c.container = a::ForscoreContainerType::Setlist4ss;
  EXPECT_EQ(detected_line(c), "Detected: forScore Setlist (.4ss) \u00b7 2 KB \u00b7 Source: spring.4ss");
  EXPECT_EQ(import_button_label(c), "1-Click Import (1 Score)");

  EXPECT_EQ(composer_cell(item("A", "Bach")), "Bach");
  // With no composer of the score's own, one named bookmark is enough for "Various"; with none
  // named, the cell stays empty.
  EXPECT_EQ(composer_cell(item("A", std::nullopt, {std::nullopt, "Ortega"})), "Various");
  EXPECT_EQ(composer_cell(item("A", std::nullopt, {std::nullopt})), "");

  auto s = ForscoreImportState::begin("/in/s.4ss", "/imports");
  auto two = collection(2);
  two.setlist = {{0, std::nullopt}, {1, std::nullopt}};
  s.on_inspected(two);
  EXPECT_EQ(setlist_line(s), "\u201cSpring Recital\u201d with 2 pieces");
  // Both items are still in the collection, so the drop to 1 piece shows that the line counts
  // setlist entries, not scores.
  s.manifest->setlist.pop_back();
  EXPECT_EQ(setlist_line(s), "\u201cSpring Recital\u201d with 1 piece");
  s.create_setlist = false;
  EXPECT_EQ(setlist_line(s), "Off: the scores go in the library only");
}

}  // namespace
}  // namespace client::library
