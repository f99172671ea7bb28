/*
 * Holds the wording and the small decisions of the archive's export and import dialogs, with no
 * drawing and no state of its own. The counts pass through counted, which picks singular or
 * plural, and the summaries join them with list. Both done_message functions build their text from
 * a finished result, leaving out the parts whose count is zero. The import side also decides from
 * the current phase what Escape answers.
 */
#include "client/src/library/tspak_dialog.hpp"

#include <fmt/format.h>

#include "client/src/archives/tspak.hpp"

namespace client::library {

TspakExportAnswer export_answer(bool confirmed, bool include_annotations) {
  // The annotation choice counts only once the export is confirmed.
  if (!confirmed) return TspakExportAnswer::Cancel;
  return include_annotations ? TspakExportAnswer::WithAnnotations : TspakExportAnswer::Plain;
}

std::string counted(uint64_t n, const std::string& singular, const std::string& plural) {
  return fmt::format("{} {}", n, n == 1 ? singular : plural);
}

std::string list(const std::vector<std::string>& items) {
  if (items.empty()) return {};
  std::string head;
  // Stops before the last item, which the return joins with "and": for a, b, c the head is "a, b".
  // The empty list has already returned, so back() below has an item to read.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) head += (i ? ", " : "") + items[i];
  return items.size() == 1 ? items[0] : fmt::format("{} and {}", head, items.back());
}

std::string export_summary(uint64_t scores, uint64_t setlists) {
  return fmt::format(
      "Your whole library in one file: {} and {}, with their folders, bookmarks and details. Import it in Tessaline "
      "on any device.",
      counted(scores, "score", "scores"), counted(setlists, "setlist", "setlists"));
}

std::filesystem::path tspak_target(const std::filesystem::path& chosen) {
  if (archives::is_tspak(chosen)) return chosen;
  std::filesystem::path out = chosen;
  // Adds the dot itself: "songs" and "songs.zip" both become "songs.tspak".
  out.replace_extension("tspak");
  return out;
}

namespace tspak_export_dialog {
// The score count is listed even when it is zero, so the list is not empty and the sentence stays
// whole.
std::string done_message(const archives::TspakExportResult& r) {
  std::vector<std::string> parts{counted(r.score_count, "score", "scores")};
  if (r.setlist_count) parts.push_back(counted(r.setlist_count, "setlist", "setlists"));
  if (r.annotation_count) parts.push_back(counted(r.annotation_count, "annotation file", "annotation files"));
  std::string out = fmt::format("Exported {}.", list(parts));
  const uint64_t n = r.skipped.size();
  if (n == 0) return out;
  uint64_t missing = 0, large = 0, unreadable = 0;
  // Reasons are matched by their exact text; one worded differently counts as unreadable, so the
  // three counts add up to n.
  for (const auto& s : r.skipped) {
    if (s.reason == "missing")
      ++missing;
    else if (s.reason == "too large")
      ++large;
    else
      ++unreadable;
  }
  // All unreadable: the one sentence; otherwise each reason with its count.
  if (unreadable == n)
    return out + fmt::format(" {} could not be read and {} left out.", counted(n, "score", "scores"),
                             n == 1 ? "was" : "were");
  // With one missing and two too large this gives "3 scores were left out: 1 missing and 2 too
  // large."
  std::vector<std::string> why;
  if (missing) why.push_back(fmt::format("{} missing", missing));
  if (large) why.push_back(fmt::format("{} too large", large));
  if (unreadable) why.push_back(fmt::format("{} could not be read", unreadable));
  return out + fmt::format(" {} left out: {}.", n == 1 ? std::string("1 score was") : fmt::format("{} scores were", n),
                           list(why));
}
}  // namespace tspak_export_dialog

std::optional<TspakImportOutcome> escape_outcome(const TspakPhase& phase) {
  // No answer while importing, so the dialog cannot be dismissed mid-run. The last return covers
  // Inspecting and Ready; a phase added to the variant would get Cancel too unless it is tested
  // here.
  if (std::holds_alternative<tspak_phase::Importing>(phase)) return std::nullopt;
  if (std::holds_alternative<tspak_phase::Done>(phase) || std::holds_alternative<tspak_phase::Failed>(phase))
    return TspakImportOutcome::Close;
  return TspakImportOutcome::Cancel;
}

std::vector<std::string> preview_badges(const archives::TspakPreview& p) {
  std::vector<std::string> out{counted(p.score_count, "Score", "Scores"), counted(p.setlist_count, "Setlist", "Setlists")};
  if (p.has_annotations) out.push_back(counted(p.annotation_count, "Annotation file", "Annotation files"));
  return out;
}

std::string more_titles(const archives::TspakPreview& p) {
  // The test also keeps the unsigned subtraction from wrapping: 5 scores give an empty text, 6
  // give "and 1 more".
  return p.score_count > 5 ? fmt::format("and {} more", p.score_count - 5) : std::string();
}

std::string already_question(uint64_t n) {
  if (n == 0) return "None of these scores is in your library yet, so both choices give the same result.";
  if (n == 1) return "1 of these scores is already in your library. For that one:";
  return fmt::format("{} of these scores are already in your library. For those:", n);
}

// An archive with setlists and no scores can still be imported; only one with neither is refused.
bool can_import(const archives::TspakPreview& p) { return p.score_count + p.setlist_count != 0; }

namespace tspak_import_modal {
std::string done_message(const archives::TspakImportResult& r) {
  std::vector<std::string> sentences, added;
  if (!r.added_ids.empty()) added.push_back(counted(r.added_ids.size(), "score", "scores"));
  if (r.setlists_added) added.push_back(counted(r.setlists_added, "setlist", "setlists"));
  if (!added.empty()) sentences.push_back(fmt::format("Added {}.", list(added)));
  if (r.updated) sentences.push_back(fmt::format("Updated {} already in your library.", counted(r.updated, "score", "scores")));
  // Reached only when nothing was added or updated, so r.updated is 0 here and duplicates equals
  // r.matched. It runs before the failure sentences are appended, so an import that only skipped
  // damaged scores reads "Nothing was imported. 2 scores were damaged and skipped."
  if (sentences.empty()) {
    // The archive's scores the library had already, apart from those it took the archive's copy of.
    const uint64_t duplicates = r.matched - r.updated;
    if (duplicates == 0)
      sentences.emplace_back("Nothing was imported.");
    else if (duplicates == 1)
      sentences.emplace_back("Nothing new: that score was already in your library.");
    else
      sentences.push_back(fmt::format("Nothing new: all {} scores were already in your library.", duplicates));
  }
  if (r.annotations_failed)
    sentences.push_back(
        fmt::format("{} could not be read.", counted(r.annotations_failed, "annotation file", "annotation files")));
  if (r.pdfs_skipped)
    sentences.push_back(fmt::format("{} {} damaged and skipped.", counted(r.pdfs_skipped, "score", "scores"),
                                    r.pdfs_skipped == 1 ? "was" : "were"));
  std::string out;
  for (const auto& s : sentences) out += (out.empty() ? "" : " ") + s;
  return out;
}
}  // namespace tspak_import_modal

}  // namespace client::library
