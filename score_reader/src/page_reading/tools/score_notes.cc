// Prints the notes that the score reader reads from a PDF, bar by bar:
//   part bar pitch onset duration     for each note, onset from the bar's start, whole notes
//   part bar -                        for a bar read without notes
//   part bar refused REASON           for a bar refused
// A part is a staff's place in its system (0 the top staff), followed from system to system and
// page to page; bars count from 0 along each part, a multi-bar rest counting as the bars it
// stands for. Notes tied over a bar line are printed once, from their first bar, with their
// whole length.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

using namespace score_reader;

namespace {

struct Out {
  std::size_t part = 0, bar = 0;
  const notation::Measure* m = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessaline_score_notes FILE.pdf\n");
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
  auto pages = page_reading::read_score(*pdf);
  std::map<std::size_t, std::size_t> next_bar;  // part -> its next bar number
  std::vector<Out> bars;
  for (const auto& page : pages) {
    std::map<uint64_t, std::size_t> first_of_system;
    for (std::size_t k = 0; k < page.staves.size(); ++k) first_of_system.emplace(page.staves[k].system, k);
    for (const auto& m : page.measures) {
      if (page.not_a_bar(std::size_t(&m - page.measures.data()))) continue;
      std::size_t part = m.staff - first_of_system[page.staves[m.staff].system];
      bars.push_back(Out{part, next_bar[part], &m});
      std::size_t span = 1;
      if (const auto* r = notation::reading_of(m.music);
          r && r->notes.empty() && m.expected && m.expected->num && Frac::compare(r->length, *m.expected) > 0) {
        uint64_t num = uint64_t(r->length.num) * m.expected->den, den = uint64_t(r->length.den) * m.expected->num;
        if (den && num % den == 0) span = std::size_t(num / den);
      }
      next_bar[part] += span;
    }
  }
  // Ties: a note tied out of a bar takes the length of the note it is tied to in the part's next
  // bar, which is not printed again.
  std::map<std::size_t, std::vector<std::size_t>> by_part;
  for (std::size_t i = 0; i < bars.size(); ++i) by_part[bars[i].part].push_back(i);
  std::vector<std::vector<notation::NoteEvent>> notes(bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i)
    if (const auto* r = notation::reading_of(bars[i].m->music)) notes[i] = r->notes;
  for (auto& [part, list] : by_part)
    for (std::size_t n = 0; n + 1 < list.size(); ++n) {
      const auto* r = notation::reading_of(bars[list[n]].m->music);
      const auto* s = notation::reading_of(bars[list[n + 1]].m->music);
      if (!r || !s) continue;
      for (const auto& out : r->tied_out)
        for (const auto& into : s->tied) {
          if (out.midi != into.midi || out.voice != into.voice) continue;
          auto& here = notes[list[n]];
          auto& there = notes[list[n + 1]];
          auto a = std::find(here.begin(), here.end(), out);
          auto b = std::find(there.begin(), there.end(), into);
          if (a == here.end() || b == there.end()) continue;
          a->dur = a->dur + b->dur;
          there.erase(b);
        }
    }
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Out& o = bars[i];
    if (o.m->music.index() == 1) {
      std::string why = notation::write_json(std::get<1>(o.m->music).reason);
      why.erase(std::remove(why.begin(), why.end(), '"'), why.end());
      std::printf("%zu %zu refused %s\n", o.part, o.bar, why.c_str());
      continue;
    }
    if (notes[i].empty()) std::printf("%zu %zu -\n", o.part, o.bar);
    for (const auto& n : notes[i])
      std::printf("%zu %zu %u %s %s\n", o.part, o.bar, unsigned(n.midi), n.onset.text().c_str(), n.dur.text().c_str());
  }
  return 0;
}
