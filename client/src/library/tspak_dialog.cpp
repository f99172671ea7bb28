#include "client/src/library/tspak_dialog.hpp"

#include <fmt/format.h>

#include "client/src/archives/tspak.hpp"

namespace client::library {

TspakExportAnswer export_answer(bool confirmed, bool include_annotations) {
  if (!confirmed) return TspakExportAnswer::Cancel;
  return include_annotations ? TspakExportAnswer::WithAnnotations : TspakExportAnswer::Plain;
}

std::string counted(uint64_t n, const std::string& singular, const std::string& plural) {
  return fmt::format("{} {}", n, n == 1 ? singular : plural);
}

std::string list(const std::vector<std::string>& items) {
  if (items.empty()) return {};
  std::string head;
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
  out.replace_extension("tspak");
  return out;
}

std::string done_message(const archives::TspakExportResult& r) {
  std::vector<std::string> parts{counted(r.score_count, "score", "scores")};
  if (r.setlist_count) parts.push_back(counted(r.setlist_count, "setlist", "setlists"));
  if (r.annotation_count) parts.push_back(counted(r.annotation_count, "annotation file", "annotation files"));
  std::string out = fmt::format("Exported {}.", list(parts));
  const uint64_t n = r.skipped.size();
  if (n == 0) return out;
  uint64_t missing = 0, large = 0, unreadable = 0;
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
  std::vector<std::string> why;
  if (missing) why.push_back(fmt::format("{} missing", missing));
  if (large) why.push_back(fmt::format("{} too large", large));
  if (unreadable) why.push_back(fmt::format("{} could not be read", unreadable));
  return out + fmt::format(" {} left out: {}.", n == 1 ? std::string("1 score was") : fmt::format("{} scores were", n),
                           list(why));
}

}  // namespace client::library
