// Prints the played order of a score read from a PDF:
//   written N             the number of written bars
//   bar I PAGE SYSTEM BAR [SIGNS]  one line per written bar, I counting from 0, with its form
//                         signs (start, end, volta=1+2, dc/ds with -fine or -coda, fine, segno,
//                         coda, to-coda, section)
//   played I I I ...      the written bars in the order they sound
//   cut                   when the order was cut at its bound (signs that would loop)
//   system PAGE STAFF X0 NUMBER FINAL [HEADING]  one line per system (running headers removed),
//                         NUMBER its printed bar number or "-", FINAL "final" or "-"
//   movement PAGE STAFF CUES [HEADING]  one line per movement start, CUES its reasons joined by
//                         "+" (heading, final-bar, numbers-restart, indented)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

using namespace score_reader;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessaline_score_order FILE.pdf\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "could not read %s\n", argv[1]);
    return 1;
  }
  auto pdf = pdf::ScorePdf::load(bytes);
  if (!pdf) {
    std::fprintf(stderr, "%s\n", pdf.error().c_str());
    return 1;
  }
  const auto pages = page_reading::read_score(*pdf);
  const auto bars = play_order::written_bars(pages);
  const auto order = movements::played_order(pages, bars);
  std::printf("written %zu\n", bars.size());
  const auto signs = play_order::signs_of(pages, bars, movements::section_starts(pages));
  for (std::size_t i = 0; i < bars.size(); ++i) {
    std::string words;
    const play_order::Signs& s = signs[i];
    auto add = [&words](const std::string& w) { words += " " + w; };
    if (s.repeat_start) add("start");
    if (s.repeat_end) add("end");
    if (s.volta) {
      std::string passes;
      for (std::uint8_t v : *s.volta) passes += (passes.empty() ? "" : "+") + std::to_string(v);
      add("volta=" + passes);
    }
    if (s.jump) {
      static const char* const kUntil[] = {"", "-fine", "-coda"};
      add(std::string(std::holds_alternative<notation::DaCapo>(*s.jump) ? "dc" : "ds") + kUntil[int(s.until)]);
    }
    if (s.fine) add("fine");
    if (s.segno) add("segno");
    if (s.coda) add("coda");
    if (s.to_coda) add("to-coda");
    if (s.section_start) add("section");
    std::printf("bar %zu %llu %llu %llu%s\n", i, (unsigned long long)bars[i].page, (unsigned long long)bars[i].system,
                (unsigned long long)bars[i].bar, words.c_str());
  }
  std::printf("played");
  for (std::uint64_t b : order.bars) std::printf(" %llu", (unsigned long long)b);
  std::printf("\n");
  if (order.cut) std::printf("cut\n");
  for (const auto& [page, c] : movements::systems(pages))
    std::printf("system %llu %llu %.3f %s %s%s%s\n", (unsigned long long)page, (unsigned long long)c.top_staff,
                double(c.x0), c.bar_number ? std::to_string(*c.bar_number).c_str() : "-", c.ends_final ? "final" : "-",
                c.heading ? " " : "", c.heading ? c.heading->c_str() : "");
  static const char* const kCue[] = {"heading", "final-bar", "numbers-restart", "indented"};
  for (const movements::MovementStart& m : movements::movement_starts(pages)) {
    std::string cues;
    for (movements::StartCue c : m.cues) cues += (cues.empty() ? "" : "+") + std::string(kCue[int(c)]);
    std::printf("movement %llu %llu %s%s%s\n", (unsigned long long)m.page, (unsigned long long)m.top_staff,
                cues.c_str(), m.heading ? " " : "", m.heading ? m.heading->c_str() : "");
  }
  return 0;
}
