// Reading every page of a ten-page engraved score "blind", so that every glyph's outline is
// read from its embedded font program, printed and shaped:
// - in one process: with an empty outline cache (the file freshly loaded) and with a warm one
//   (the same document read again), per page;
// - fresh process against fresh process: this program reading the whole file once
//   (`--once`) against `mutool trace` of the same file, the two alternating run by run.
// Medians are printed with the spread (lowest and highest) of the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"

namespace {

const std::string kScore = std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf";

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  return {s.begin(), s.end()};
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Stats {
  double median, low, high;
};
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}
void report(const char* what, const Stats& s, double scale, const char* unit) {
  std::printf("%-44s median %9.1f %s  (runs %.1f .. %.1f)\n", what, s.median * scale, unit, s.low * scale,
              s.high * scale);
}

size_t read_all(score_reader::pdf::ScorePdf& pdf, size_t& printed) {
  size_t glyphs = 0;
  std::string producer = pdf.producer();
  for (size_t i = 0; i < pdf.page_count(); ++i) {
    auto prims = pdf.page_made_by(i, producer, true);
    glyphs += prims.glyphs.size();
    for (const auto& p : prims.glyph_prints) printed += p.has_value();
  }
  return glyphs;
}

}  // namespace

int main(int argc, char** argv) {
  auto bytes = read_file(kScore);
  if (argc > 1 && std::string(argv[1]) == "--once") {
    auto pdf = score_reader::pdf::ScorePdf::load(bytes);
    size_t printed = 0;
    return pdf && read_all(*pdf, printed) > 0 ? 0 : 1;
  }
  auto probe = score_reader::pdf::ScorePdf::load(bytes);
  if (!probe) {
    std::fprintf(stderr, "the score could not be loaded\n");
    return 1;
  }
  const size_t pages = probe->page_count();
  size_t printed = 0;
  size_t glyphs = read_all(*probe, printed);
  std::printf("%zu pages, %zu glyphs, %zu printed from their outlines\n", pages, glyphs, printed);

  const int runs = 15;
  std::vector<double> cold, warm;
  for (int r = 0; r < runs; ++r) {
    auto t = Clock::now();
    auto pdf = score_reader::pdf::ScorePdf::load(bytes);
    size_t n = 0;
    read_all(*pdf, n);
    cold.push_back(since(t) / double(pages));
    t = Clock::now();
    read_all(*pdf, n);
    warm.push_back(since(t) / double(pages));
  }
  report("in process, empty outline cache, per page", stats(cold), 1e6, "us");
  report("in process, warm outline cache, per page", stats(warm), 1e6, "us");

  if (std::system("command -v mutool >/dev/null 2>&1") != 0) {
    std::printf("mutool is not installed: no reference run\n");
    return 0;
  }
  std::string self = std::string(argv[0]) + " --once";
  std::string ref = "mutool trace '" + kScore + "' >/dev/null 2>&1";
  std::vector<double> ours, theirs, ratio;
  for (int r = 0; r < runs; ++r) {
    auto t = Clock::now();
    if (std::system(self.c_str()) != 0) return 1;
    double a = since(t);
    t = Clock::now();
    if (std::system(ref.c_str()) != 0) return 1;
    double b = since(t);
    ours.push_back(a / double(pages));
    theirs.push_back(b / double(pages));
    ratio.push_back(a / b);
  }
  report("fresh process, whole file blind, per page", stats(ours), 1e6, "us");
  report("fresh process, mutool trace, per page", stats(theirs), 1e6, "us");
  report("ratio ours / mutool (per run)", stats(ratio), 1, "x");
  return 0;
}
