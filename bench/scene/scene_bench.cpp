// Per page of a ten-page engraved score: reading the page's primitives, building its scene from
// them, and `mutool trace` of the same pages, in one run. Each round times our pages (the file
// loaded once, as a reader of a document does) and then mutool's marginal time per page (all
// pages minus the first page alone, so its process start and file load cancel out); rounds
// alternate, and medians are printed with the lowest and highest round.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace {

const std::string kScore = std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf";

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double mutool(const std::string& pages) {
  auto start = std::chrono::steady_clock::now();
  if (std::system(("mutool trace '" + kScore + "' " + pages + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return seconds_since(start);
}

struct Spread {
  double median, low, high;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main() {
  std::ifstream in(kScore, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) {
    fmt::print(stderr, "{}\n", pdf.error());
    return 1;
  }
  const std::size_t pages = pdf->page_count();
  const bool have_mutool = std::system("command -v mutool >/dev/null 2>&1") == 0;
  std::vector<double> read, scene, whole, ref;
  std::size_t staves = 0;
  for (int round = 0; round < 15; ++round) {
    double r = 0, s = 0;
    for (std::size_t i = 0; i < pages; ++i) {
      auto start = std::chrono::steady_clock::now();
      auto prims = pdf->page(i);
      r += seconds_since(start);
      start = std::chrono::steady_clock::now();
      auto built = score_reader::page::PageScene::build(prims);
      s += seconds_since(start);
      staves += built.staves.size();
    }
    read.push_back(r / double(pages) * 1e6);
    scene.push_back(s / double(pages) * 1e6);
    whole.push_back((r + s) / double(pages) * 1e6);
    if (have_mutool) {
      const double all = mutool(""), first = mutool("1");
      if (all > 0 && first > 0) ref.push_back((all - first) / double(pages - 1) * 1e6);
    }
  }
  auto print = [](const char* what, const Spread& s) {
    fmt::print("{:<34} median {:9.1f} us/page  (rounds {:.1f} .. {:.1f})\n", what, s.median, s.low, s.high);
  };
  print("page read (primitives)", spread(read));
  print("page scene", spread(scene));
  print("read + scene", spread(whole));
  if (!ref.empty()) {
    auto m = spread(ref);
    print("mutool trace, marginal per page", m);
    fmt::print("ratio read + scene / mutool: {:.2f}x (medians)\n", spread(whole).median / m.median);
  }
  fmt::print("({} staves seen)\n", staves / 15);
  return 0;
}
