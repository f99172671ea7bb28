// The library archive's export dialog as values: its answer, its summary, the listing of
// counts, where a chosen file goes, and the summary of a finished export, by named rows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/src/library/tspak_dialog.hpp"

namespace {

using namespace client::library;
using client::archives::TspakExportResult;
using client::archives::TspakSkipped;

TEST(TspakExportDialog, AnswersListsAndTargets) {
  // The first flag decides on its own: once it is false the answer is Cancel, even with the
  // annotations flag set as in the third call. The second flag matters just between the two
  // exporting answers.
  EXPECT_EQ(export_answer(true, false), TspakExportAnswer::Plain);
  EXPECT_EQ(export_answer(true, true), TspakExportAnswer::WithAnnotations);
  EXPECT_EQ(export_answer(false, true), TspakExportAnswer::Cancel);
  // Pins the number behind Cancel, so inserting or reordering enumerators ahead of it fails here.
  EXPECT_EQ(static_cast<int>(TspakExportAnswer::Cancel), 2);

  // The last two items are joined by "and" with no comma before it, the earlier ones by commas; an
  // empty list gives an empty string rather than a stray word.
  struct ListRow {
    std::vector<std::string> items;
    std::string text;
  } lists[] = {{{}, ""}, {{"one"}, "one"}, {{"one", "two"}, "one and two"}, {{"one", "two", "three"}, "one, two and three"}};
  for (const auto& r : lists) EXPECT_EQ(client::library::list(r.items), r.text) << r.text;

  // Each noun takes its number from its own count, and zero takes the plural: "1 score" beside "0
  // setlists".
  EXPECT_EQ(export_summary(1, 0),
            "Your whole library in one file: 1 score and 0 setlists, with their folders, bookmarks and details. "
            "Import it in Tessaline on any device.");
  // The first 54 characters end right after "1 setlist"; the rest of the sentence is covered by
  // the full comparison above.
  EXPECT_EQ(export_summary(2, 1).substr(0, 54), "Your whole library in one file: 2 scores and 1 setlist");

  // A name already ending in the extension is kept letter for letter, upper case included, while a
  // different extension is replaced and a missing one is added. The dot in "v1.2" belongs to a
  // folder, so it must not be taken for the start of an extension.
  struct TargetRow {
    const char* chosen;
    const char* target;
  } targets[] = {{"/home/a/Tessaline Library.tspak", "/home/a/Tessaline Library.tspak"},
                 {"/home/a/Backup", "/home/a/Backup.tspak"},
                 {"/home/a/Backup.zip", "/home/a/Backup.tspak"},
                 {"/home/a/Backup.TSPAK", "/home/a/Backup.TSPAK"},
                 {"/home/a/v1.2/lib", "/home/a/v1.2/lib.tspak"}};
  for (const auto& r : targets) EXPECT_EQ(tspak_target(r.chosen).string(), r.target) << r.chosen;
}

TEST(TspakExportDialog, DoneMessagesTellSkipsByReason) {
  // Every skipped entry gets the same title "t", so the expected messages can depend on the
  // reasons and their number but not on which score was skipped.
  auto result = [](uint64_t scores, uint64_t setlists, uint64_t annotations, std::vector<std::string> reasons) {
    TspakExportResult r;
    r.score_count = scores;
    r.setlist_count = setlists;
    r.annotation_count = annotations;
    for (auto& why : reasons) r.skipped.push_back(TspakSkipped{"t", why});
    return r;
  };
  // Setlists and annotation files are left out of the sentence at zero, but scores are named even
  // then. When all skips are "unreadable" they get a sentence of their own; otherwise they are
  // counted by reason, as in "mixed": 4 skips become 2 missing, 1 too large and 1 that could not
  // be read.
  struct Row {
    const char* name;
    TspakExportResult r;
    std::string text;
  } rows[] = {
      {"one score", result(1, 0, 0, {}), "Exported 1 score."},
      {"all three counts", result(3, 1, 2, {}), "Exported 3 scores, 1 setlist and 2 annotation files."},
      {"one unreadable", result(10, 2, 0, {"unreadable"}),
       "Exported 10 scores and 2 setlists. 1 score could not be read and was left out."},
      {"two unreadable", result(4, 0, 1, {"unreadable", "unreadable"}),
       "Exported 4 scores and 1 annotation file. 2 scores could not be read and were left out."},
      {"one missing", result(2, 0, 0, {"missing"}), "Exported 2 scores. 1 score was left out: 1 missing."},
      {"mixed", result(5, 0, 0, {"missing", "too large", "unreadable", "missing"}),
       "Exported 5 scores. 4 scores were left out: 2 missing, 1 too large and 1 could not be read."},
      {"nothing written", result(0, 0, 0, {"too large"}), "Exported 0 scores. 1 score was left out: 1 too large."},
  };
  for (const auto& r : rows) EXPECT_EQ(tspak_export_dialog::done_message(r.r), r.text) << r.name;
}

}  // namespace

namespace {

using namespace client::library;
namespace tp = client::library::tspak_phase;

TEST(TspakImportDialog, PhasesPreviewsAndSummaries) {
  // Escape cancels before the import starts and closes once it has ended. While importing it has
  // no outcome, so the key cannot dismiss a running import.
  struct EscapeRow {
    const char* name;
    TspakPhase phase;
    std::optional<TspakImportOutcome> out;
  } escapes[] = {{"inspecting", tp::Inspecting{}, TspakImportOutcome::Cancel},
                 {"ready", tp::Ready{}, TspakImportOutcome::Cancel},
                 {"importing", tp::Importing{}, std::nullopt},
                 {"done", tp::Done{}, TspakImportOutcome::Close},
                 {"failed", tp::Failed{"x"}, TspakImportOutcome::Close}};
  for (const auto& r : escapes) EXPECT_EQ(escape_outcome(r.phase), r.out) << r.name;

  client::archives::TspakPreview p;
  EXPECT_EQ(preview_badges(p), (std::vector<std::string>{"0 Scores", "0 Setlists"}));
  EXPECT_FALSE(can_import(p));
  p.score_count = 1;
  p.setlist_count = 1;
  p.annotation_count = 0;
  // The flag, not the count, brings in the third badge: the default preview shows two badges, and
  // this one shows "0 Annotation files".
  p.has_annotations = true;
  EXPECT_EQ(preview_badges(p), (std::vector<std::string>{"1 Score", "1 Setlist", "0 Annotation files"}));
  EXPECT_TRUE(can_import(p));
  // Five titles are taken as shown, so 7 scores leave 2 and exactly 5 leave an empty text. No
  // titles are filled in here; the number comes from the score count.
  p.score_count = 7;
  EXPECT_EQ(more_titles(p), "and 2 more");
  p.score_count = 5;
  EXPECT_EQ(more_titles(p), "");
  EXPECT_EQ(already_question(0), "None of these scores is in your library yet, so both choices give the same result.");
  EXPECT_EQ(already_question(1), "1 of these scores is already in your library. For that one:");
  EXPECT_EQ(already_question(3), "3 of these scores are already in your library. For those:");

  // The arguments are positional counts, so their order must match the rows below. Added scores
  // are a list of ids in the result, hence the same id repeated as many times as asked.
  auto result = [](std::size_t added, uint64_t setlists, uint64_t matched, uint64_t updated, uint64_t failed,
                   uint64_t skipped) {
    client::archives::TspakImportResult r;
    r.added_ids.assign(added, "id");
    r.setlists_added = setlists;
    r.matched = matched;
    r.updated = updated;
    r.annotations_failed = failed;
    r.pdfs_skipped = skipped;
    return r;
  };
  // Duplicates are mentioned when nothing was added or updated; in "updated and damaged" the 2
  // matched scores are the 2 updated ones and are reported once.
  struct DoneRow {
    const char* name;
    client::archives::TspakImportResult r;
    std::string text;
  } rows[] = {
      {"added", result(3, 1, 0, 0, 0, 0), "Added 3 scores and 1 setlist."},
      {"one duplicate", result(0, 0, 1, 0, 0, 0), "Nothing new: that score was already in your library."},
      {"all duplicates", result(0, 0, 4, 0, 0, 0), "Nothing new: all 4 scores were already in your library."},
      {"nothing", result(0, 0, 0, 0, 0, 0), "Nothing was imported."},
      {"updated and damaged", result(0, 0, 2, 2, 0, 1),
       "Updated 2 scores already in your library. 1 score was damaged and skipped."},
      {"annotations", result(1, 0, 0, 0, 2, 0), "Added 1 score. 2 annotation files could not be read."},
  };
  for (const auto& r : rows) EXPECT_EQ(tspak_import_modal::done_message(r.r), r.text) << r.name;
}

}  // namespace
