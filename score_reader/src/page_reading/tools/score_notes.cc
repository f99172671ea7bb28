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
  // Ties: each part's notes on one time line, bar after bar; a note tied in joins the note tied
  // out of the same pitch that ends where it starts, and is not printed again.
  std::map<std::size_t, std::vector<std::size_t>> by_part;
  for (std::size_t i = 0; i < bars.size(); ++i) by_part[bars[i].part].push_back(i);
  std::vector<std::vector<notation::NoteEvent>> notes(bars.size());
  for (auto& [part, list] : by_part) {
    struct Open {
      std::size_t bar, note;
      Frac end;
    };
    std::vector<Open> open;
    Frac start;
    for (std::size_t i : list) {
      const auto* r = notation::reading_of(bars[i].m->music);
      if (!r) {
        open.clear();
        start = start + (bars[i].m->expected ? *bars[i].m->expected : Frac{});
        continue;
      }
      for (const auto& n : r->notes) {
        bool in = std::find(r->tied.begin(), r->tied.end(), n) != r->tied.end();
        bool out = std::find(r->tied_out.begin(), r->tied_out.end(), n) != r->tied_out.end();
        Frac on = start + n.onset;
        auto joined = std::find_if(open.begin(), open.end(),
                                   [&](const Open& o) { return notes[o.bar][o.note].midi == n.midi && o.end == on; });
        if (in && joined != open.end()) {
          notes[joined->bar][joined->note].dur = notes[joined->bar][joined->note].dur + n.dur;
          joined->end = on + n.dur;
          if (!out) open.erase(joined);
          continue;
        }
        notes[i].push_back(n);
        if (out) open.push_back(Open{i, notes[i].size() - 1, on + n.dur});
      }
      start = start + r->length;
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
