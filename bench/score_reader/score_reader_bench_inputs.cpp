// The documents the interpreter benchmark makes by qpdf of its fixtures, before anything is timed.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "bench/score_reader/score_reader_bench.hpp"
#include "bench/support/measure.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

namespace score_reader_bench {

using score_reader::pdf::ScorePdf;

// Concatenates the documents by qpdf, over and over, to `pages` pages.
Made concatenated(const std::vector<std::string>& parts, int pages, const std::string& out) {
  std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
  std::vector<int> counts;
  for (const auto& p : parts) {
    auto doc = ScorePdf::load(bench::read_file(p));
    counts.push_back(doc ? int(doc->page_count()) : 0);
  }
  Made made;
  std::map<std::string, int> copies;
  int have = 0;
  for (std::size_t i = 0; have < pages; i = (i + 1) % parts.size()) {
    if (counts[i] == 0) continue;
    const int take = std::min(counts[i], pages - have);
    argv.push_back(parts[i]);
    argv.push_back(fmt::format("1-{}", take));
    const std::string name = std::filesystem::path(parts[i]).stem().string();
    const bool first = copies[name]++ == 0;
    for (int k = 0; k < take; ++k) {
      made.sources.push_back(name);
      made.first_copy.push_back(first);
    }
    have += take;
  }
  argv.push_back("--");
  argv.push_back(out);
  if (bench::run_here(argv).ok) made.path = out;
  return made;
}

// The fixtures, and the documents made of them by qpdf in a new temporary directory (`tmp`,
// empty when none could be made), listed in `made_of`.
std::vector<std::string> default_documents(std::string& tmp, std::map<std::string, Made>& made_of) {
  std::vector<std::string> pdfs;
  const std::string dir = std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/";
  for (const char* name :
       {"lilypond-tune.pdf", "lilypond-tune-rotated.pdf", "lilypond-ten-pages.pdf", "musescore-tune.pdf",
        "musescore-tune-rotated.pdf", "abcm2ps-two-pages.pdf", "small-rich-page.pdf", "nested-states.pdf"})
    pdfs.push_back(dir + name);
  // Made here, not committed: a MuseScore score of several pages (the one-page score repeated,
  // so later pages find its fonts read), and 200 pages of all the fixtures above.
  std::string t = (std::filesystem::temp_directory_path() / "tessaline-bench-XXXXXX").string();
  if (::mkdtemp(t.data())) tmp = t;
  if (!tmp.empty()) {
    const std::vector<std::string> engraved(pdfs.begin(), pdfs.end());
    for (auto made : {concatenated({dir + "musescore-tune.pdf"}, 4, tmp + "/musescore-four-pages.pdf"),
                      concatenated(engraved, 200, tmp + "/two-hundred-pages.pdf")})
      if (!made.path.empty()) {
        pdfs.push_back(made.path);
        made_of[made.path] = made;
      }
  }
  return pdfs;
}

void remove_made(const std::string& tmp) {
  if (!tmp.empty()) std::filesystem::remove_all(tmp);
}

}  // namespace score_reader_bench
