// Prints, bar by bar, the notes a score PDF's pages read into with their lyrics, chord symbols,
// articulations, dynamics and fingerings, then each page's tempo marks, hairpins and tablature.
//   tessaline_marks_dump [--engraver MuseScore|Finale|Dorico|Capella|Sibelius|LilyPond|Other] file.pdf [page ...]
// Staves are read one by one, each as the first of its page, without the page reader's carried state.
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_marks/marks.hpp"
#include "score_reader/src/staff_marks/report.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"

namespace {

using score_reader::notation::SlurEngraver;

// Matches the whole name, case included, so "musescore" finds nothing. An unknown name gives
// nullopt rather than Other, since "Other" is itself a name the user may give.
std::optional<SlurEngraver> engraver_named(const std::string& s) {
  const std::pair<const char*, SlurEngraver> names[] = {
      {"MuseScore", SlurEngraver::MuseScore}, {"Finale", SlurEngraver::Finale},
      {"Dorico", SlurEngraver::Dorico},       {"Capella", SlurEngraver::Capella},
      {"Sibelius", SlurEngraver::Sibelius},   {"LilyPond", SlurEngraver::LilyPond},
      {"Other", SlurEngraver::Other}};
  for (const auto& [n, e] : names)
    if (s == n) return e;
  return std::nullopt;
}

}  // namespace

// Returns 2 for a bad command line and 1 when the file or a page can't be read. Each page is
// printed as soon as it is read, so a bad page number late in the list ends the run after the
// earlier pages are already out.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  SlurEngraver engraver = SlurEngraver::Other;
  if (args.size() >= 2 && args[0] == "--engraver") {
    auto e = engraver_named(args[1]);
    if (!e) {
      fmt::print(stderr, "Unknown engraver \"{}\".\n", args[1]);
      return 2;
    }
    engraver = *e;
    // With the option and its value gone, args[0] is the file and the page numbers start at
    // args[1], whether or not an engraver was given.
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) {
    fmt::print(stderr, "Usage: tessaline_marks_dump [--engraver NAME] file.pdf [page-number ...]\n");
    return 2;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    fmt::print(stderr, "Cannot open {}.\n", args[0]);
    return 1;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) {
    fmt::print(stderr, "{}\n", pdf.error());
    return 1;
  }
  std::vector<std::size_t> pages;
  // strtoul gives 0 for text that doesn't start with a number, and the range check in the page
  // loop turns 0 away.
  for (std::size_t i = 1; i < args.size(); ++i) pages.push_back(std::strtoul(args[i].c_str(), nullptr, 10));
  if (pages.empty())
    for (std::size_t i = 1; i <= pdf->page_count(); ++i) pages.push_back(i);
  // Declared outside the page loop, so the same object goes to read_marks for every page, in the
  // order the pages are listed.
  std::optional<score_reader::tab::Tuning> tuning;
  for (std::size_t number : pages) {
    if (number == 0 || number > pdf->page_count()) {
      fmt::print(stderr, "There is no page {}.\n", number);
      return 1;
    }
    auto prims = pdf->page(number - 1);
    auto scene = score_reader::page::PageScene::build(prims);
    auto [w, h] = scene.page_size;
    auto page = score_reader::notation::PageNotation::empty(w, h);
    page.slur_engraver = engraver;
    auto systems = scene.systems();
    for (std::size_t k = 0; k < scene.staves.size(); ++k) {
      const auto& s = scene.staves[k];
      // Staff edges are stored as fractions of the page: a top of 200 on a page 800 high becomes
      // 0.25. A staff with no entry in systems goes to system 0.
      page.staves.push_back(
          {s.top / h, s.bottom / h, s.left / w, s.right / w, k < systems.size() ? systems[k] : 0, {}});
    }
    // One tally serves all staves of a page and starts afresh on the next, while upbeat starts
    // empty for each staff.
    score_reader::staff_reading::Tally tally;
    for (auto& input : score_reader::staff_reading::staff_inputs(scene)) {
      input.page_scale = w;
      input.second_scale = h;
      std::optional<score_reader::Frac> upbeat;
      auto read = score_reader::staff_reading::read_staff(input, upbeat, tally);
      page.measures.insert(page.measures.end(), read.measures.begin(), read.measures.end());
    }
    // Runs once every staff's measures are in the page; the report then prints from that same
    // page.
    score_reader::staff_marks::read_marks(scene, page, tuning);
    fmt::print("page {}\n{}", number, score_reader::staff_marks::bar_report(page));
  }
  return 0;
}
