// Prints the notes that the score reader reads from a PDF, bar by bar:
//   part bar pitch onset duration     for each note, onset from the bar's start, whole notes
//   part bar -                        for a bar read without notes (each bar of a multi-bar rest)
//   part bar refused REASON           for a bar refused
// A part is a staff's place in its system (0 the top staff), followed from system to system and
// page to page; bars count from 0 along each part, a multi-bar rest counting as the bars it
// stands for. Notes tied over a bar line are printed once, from their first bar, with their
// whole length.
// With --marks it prints instead what is sung and played over the notes:
//   part bar lyric onset verse syllabic extend text     for a syllable on the note at onset
//   part bar chord onset root kind bass degrees         for a chord symbol at onset (on the note
//                                                       there, or over a note held through it)
// where syllabic is single, begin, middle or end, extend is 1 when an extender line follows, root
// and bass are a step with "#" or "b" per alteration (bass "-" when there is none), kind is the
// MusicXML kind name and degrees its added, altered and removed degrees as TYPE:VALUE:ALTER
// joined by "," (type add, alter or subtract; "-" when there are none).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "score_reader/src/assembly/cleanup.hpp"
#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/notation/syllabic_name.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

using namespace score_reader;

namespace {

struct Out {
  std::size_t part = 0, bar = 0;
  const notation::Measure* m = nullptr;
  std::size_t page = 0;  // the page of `pages` the bar is on
  Frac offset;       // where the bar's notes start within the printed bar
  bool rest = false;  // the second piece of a bar cut by a line's end
  std::size_t span = 1;  // the bars a multi-bar rest stands for
  bool tie_unread = false;  // a note of it is tied on into a bar that was not read
};

// Whether `second`, opening a staff's line, completes `first`, which ended the staff's line
// before: both read, each short of the one length both expect, together exactly that length.
bool completes(const notation::Measure& first, const notation::Measure& second) {
  const auto *a = notation::reading_of(first.music), *b = notation::reading_of(second.music);
  if (!a || !b || !first.expected || !second.expected || !(*first.expected == *second.expected)) return false;
  const Frac e = *first.expected;
  if (a->length.num == 0 || b->length.num == 0 || !(a->length < e) || !(b->length < e)) return false;
  auto sum = Frac::checked_add(a->length, b->length);
  return sum && *sum == e;
}

std::string pitch_name(const notation::Pitch& p) {
  std::string out = p.step;
  for (int k = 0; k < p.alter; ++k) out += '#';
  for (int k = 0; k > p.alter; --k) out += 'b';
  return out;
}

// The bar a note reference points into and the note's onset there, when the reference holds.
const notation::NoteEvent* note_at(const std::vector<notation::PageNotation>& pages, std::size_t page,
                                   const std::optional<notation::NoteRef>& ref) {
  if (!ref || ref->measure >= pages[page].measures.size()) return nullptr;
  const auto* r = notation::reading_of(pages[page].measures[ref->measure].music);
  if (!r || ref->note >= r->notes.size()) return nullptr;
  return &r->notes[ref->note];
}

std::string degrees_text(const notation::Chord& c) {
  std::string out;
  for (const auto& d : c.degrees) {
    if (!out.empty()) out += ',';
    out += d.kind == notation::DegreeType::Add ? "add" : d.kind == notation::DegreeType::Alter ? "alter" : "subtract";
    out += ':' + std::to_string(unsigned(d.value)) + ':' + std::to_string(int(d.alter));
  }
  return out.empty() ? "-" : out;
}

}  // namespace

int main(int argc, char** argv) {
  bool marks = argc == 3 && std::string(argv[1]) == "--marks";
  if (argc != 2 && !marks) {
    std::fprintf(stderr, "usage: tessaline_score_notes [--marks] FILE.pdf\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  // The file in one read of its length, as the application takes it.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes;
  if (in) {
    const std::streamoff size = in.tellg();
    if (size > 0) {
      bytes.resize(std::size_t(size));
      in.seekg(0);
      in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    }
  }
  if (!in) {
    std::fprintf(stderr, "could not read %s\n", path);
    return 1;
  }
  auto pdf = pdf::ScorePdf::load(std::move(bytes));
  if (!pdf) {
    std::fprintf(stderr, "%s\n", pdf.error().c_str());
    return 1;
  }
  auto pages = page_reading::read_score(*pdf);
  std::map<std::size_t, std::size_t> next_bar;  // part -> its next bar number
  std::map<std::size_t, std::size_t> last_of;   // part -> the place in bars of its last bar
  std::vector<Out> bars;
  std::map<const notation::Measure*, std::size_t> bar_of;  // a page's measure -> its place in bars
  for (const auto& page : pages) {
    const std::size_t page_index = std::size_t(&page - pages.data());
    std::map<uint64_t, std::size_t> first_of_system;
    for (std::size_t k = 0; k < page.staves.size(); ++k) first_of_system.emplace(page.staves[k].system, k);
    const notation::Measure* before = nullptr;
    for (const auto& m : page.measures) {
      const bool line_start = !before || before->staff != m.staff;
      before = &m;
      if (page.not_a_bar(std::size_t(&m - page.measures.data()))) continue;
      std::size_t part = m.staff - first_of_system[page.staves[m.staff].system];
      // A bar cut by a line's end is one bar: its second piece continues the first. Two short bars
      // with a repeat sign or an ending between them stay two.
      if (auto prev = last_of.find(part);
          line_start && prev != last_of.end() && !bars[prev->second].rest && completes(*bars[prev->second].m, m) &&
          !assembly::form_between(pages[bars[prev->second].page], *bars[prev->second].m, page, m)) {
        const Out& first = bars[prev->second];
        bar_of.emplace(&m, bars.size());
        last_of[part] = bars.size();
        bars.push_back(
            Out{part, first.bar, &m, page_index, first.offset + notation::reading_of(first.m->music)->length, true});
        continue;
      }
      bar_of.emplace(&m, bars.size());
      last_of[part] = bars.size();
      bars.push_back(Out{part, next_bar[part], &m, page_index});
      std::size_t span = 1;
      if (const auto* r = notation::reading_of(m.music);
          r && r->notes.empty() && m.expected && m.expected->num && Frac::compare(r->length, *m.expected) > 0) {
        uint64_t num = uint64_t(r->length.num) * m.expected->den, den = uint64_t(r->length.den) * m.expected->num;
        if (den && num % den == 0) span = std::size_t(num / den);
      }
      bars.back().span = span;
      next_bar[part] += span;
    }
  }
  if (marks) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
      auto where = [&](const std::optional<notation::NoteRef>& ref) -> const Out* {
        if (!note_at(pages, p, ref)) return nullptr;
        auto found = bar_of.find(&pages[p].measures[ref->measure]);
        return found == bar_of.end() ? nullptr : &bars[found->second];
      };
      for (const auto& y : pages[p].lyrics)
        if (const Out* o = where(y.note))
          std::printf("%zu %zu lyric %s %u %s %d %s\n", o->part, o->bar, note_at(pages, p, y.note)->onset.text().c_str(),
                      unsigned(y.verse), notation::syllabic_name(y.syllabic), y.extend ? 1 : 0, y.text.c_str());
      for (const auto& c : pages[p].chords)
        if (const Out* o = where(c.note))
          std::printf("%zu %zu chord %s %s %s %s %s\n", o->part, o->bar,
                      (note_at(pages, p, c.note)->onset + c.offset.value_or(Frac{})).text().c_str(),
                      pitch_name(c.chord.root).c_str(), std::string(c.chord.kind.view()).c_str(),
                      c.chord.bass ? pitch_name(*c.chord.bass).c_str() : "-", degrees_text(c.chord).c_str());
    }
    return 0;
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
    bool after_unread = false;
    for (std::size_t i : list) {
      const auto* r = notation::reading_of(bars[i].m->music);
      // A note tied in from a bar that was not read has no known start either.
      const bool from_unread = after_unread;
      if (r && from_unread && !r->held.empty()) bars[i].tie_unread = true;
      after_unread = !r;
      if (!r) {
        // A note tied on into a bar that was not read has no known length: its bar is refused
        // as the export refuses it, not printed with the length of its first head alone.
        for (const Open& o : open)
          if (o.end == start) bars[o.bar].tie_unread = true;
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
        if (in && from_unread && n.onset.num == 0) bars[i].tie_unread = true;
        if (in && joined != open.end()) {
          notes[joined->bar][joined->note].dur = notes[joined->bar][joined->note].dur + n.dur;
          joined->end = on + n.dur;
          if (!out) open.erase(joined);
          continue;
        }
        notes[i].push_back(n);
        notes[i].back().onset = bars[i].offset + n.onset;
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
    if (o.tie_unread) {
      std::printf("%zu %zu refused Tie\n", o.part, o.bar);
      continue;
    }
    if (notes[i].empty() && !o.rest)
      for (std::size_t b = 0; b < o.span; ++b) std::printf("%zu %zu -\n", o.part, o.bar + b);
    for (const auto& n : notes[i])
      std::printf("%zu %zu %u %s %s\n", o.part, o.bar, unsigned(n.midi), n.onset.text().c_str(), n.dur.text().c_str());
  }
  return 0;
}
