// The content-stream interpreter against MuPDF interpreting the same pages, in this process.
//
// Ours: one page through the page driver with an observer that records what the interpreter
// hands on (each glyph origin, each fill and stroke). The reference: MuPDF loading the same page
// and running it into a device that records the same things (glyph origins of shown text, fill
// and stroke counts). Both documents are opened anew for each run, MuPDF's resource store
// emptied, so the first page pays for reading its fonts on both sides and later pages find them
// read. The opening is timed on its own on both sides (from bytes in memory to a document, the
// previous one already gone), and with the count of pages asked for as well.
//
// Each run reads the whole document on one side, then on the other, and the side that goes first
// changes from run to run. So every page follows the same side's previous page, as it does when
// a document is read: alternating page by page instead would time each of our pages just after
// MuPDF's reading of the page before (and MuPDF's after ours), and a small page after a large
// one would pay for the other side's evictions.
//
// Printed for each fixture and page: medians with [lowest-highest] over the runs, in
// microseconds, and the ratio ours / reference of each run, as its median and range. For the
// document made of all the fixtures, the same per fixture its pages came from, for its first copy
// and for the later ones.
//
// Usage: tessaline_score_reader_bench [runs] [pdf ...]
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "bench/score_reader/score_reader_bench.hpp"
#include "bench/support/measure.hpp"
#include "score_reader/src/pdf/observer.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

using bench::Clock;
using namespace score_reader::pdf;
using namespace score_reader_bench;

namespace {

double us_since(Clock::time_point t) { return bench::ms_since(t) * 1000.0; }

class Recorder final : public Observer {
 public:
  explicit Recorder(Record& r) : r_(r) {}
  void painted(const Path&, bool stroked, bool filled, const std::optional<Box>&) override {
    r_.fills += filled;
    r_.strokes += stroked;
  }
  // A white fill is handed on apart from other fills (it paints out the ink below), and MuPDF
  // counts it with them.
  void white_fill(const Path&, const std::optional<Box>&) override { ++r_.fills; }
  void shown(const std::string&, const std::vector<PlacedCode>& codes) override {
    for (const auto& c : codes) r_.glyphs.push_back(c.origin);
  }

 private:
  Record& r_;
};

}  // namespace

int main(int argc, char** argv) {
  // Both sides run on this thread; bound to one processor, no run moves to a processor of
  // another speed halfway through.
  const int cpu = bench::pin_to_one_processor();
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 9;
  std::vector<std::string> pdfs;
  for (int i = 2; i < argc; ++i) pdfs.push_back(argv[i]);
  std::string tmp;
  std::map<std::string, Made> made_of;  // the documents made here, by path
  if (pdfs.empty()) pdfs = default_documents(tmp, made_of);
  fmt::print(
      "{} runs, each reading the whole document on one side then the other, the first side alternating; "
      "median [lowest-highest] us; ratio = ours / MuPDF per run\n",
      runs);
  if (cpu >= 0) fmt::print("bound to processor {}\n", cpu);
  Reference ref;
  Record ours_rec, ref_rec;
  for (const auto& pdf : pdfs) {
    const auto bytes = bench::read_file(pdf);
    auto probe = ScorePdf::load(bytes);
    if (!probe || !ref.open(bytes)) {
      std::fprintf(stderr, "cannot read %s\n", pdf.c_str());
      return 1;
    }
    const std::size_t pages = probe->page_count();
    std::vector<double> ours_us(pages), ref_us(pages);
    using Counts = std::tuple<std::size_t, uint64_t, uint64_t>;  // glyphs, fills, strokes
    std::vector<Counts> ours_counts(pages), ref_counts(pages);
    std::vector<bench::Paired> per_page(pages);
    bench::Paired later;                     // pages 2 and on, summed per run
    bench::Paired opening, counting;         // the opening, and the opening with the count of pages
    for (int run = -1; run < runs; ++run) {  // run -1 warms both sides and is not counted
      std::optional<ScorePdf> doc;
      ref.close();
      double ours_open = 0, ours_count = 0, ref_open = 0, ref_count = 0;
      auto ours_opens = [&] {
        std::vector<uint8_t> copy = bytes;  // the bytes as read, which the document keeps
        const auto t = Clock::now();
        auto loaded = ScorePdf::load(std::move(copy));
        ours_open = us_since(t);
        if (loaded) loaded->page_count();
        ours_count = us_since(t);
        if (loaded) doc.emplace(std::move(*loaded));
      };
      auto ref_opens = [&] {
        const auto t = Clock::now();
        ref.open(bytes);
        ref_open = us_since(t);
        ref.pages();
        ref_count = us_since(t);
      };
      bench::in_turn(run, ours_opens, ref_opens);
      if (!doc) {
        std::fprintf(stderr, "cannot read %s\n", pdf.c_str());
        return 1;
      }
      if (run >= 0) {
        opening.add(ours_open, ref_open);
        counting.add(ours_count, ref_count);
      }
      const std::string producer = doc->producer();
      auto ours_side = [&] {
        for (std::size_t i = 0; i < pages; ++i) {
          ours_rec.clear();
          Recorder observer(ours_rec);
          const auto t = Clock::now();
          auto prims = doc->page_made_by(i, producer, false, &observer);
          ours_us[i] = us_since(t);
          if (run < 0) ours_counts[i] = {ours_rec.glyphs.size(), ours_rec.fills, ours_rec.strokes};
        }
      };
      auto ref_side = [&] {
        for (std::size_t i = 0; i < pages; ++i) {
          ref_rec.clear();
          const auto t = Clock::now();
          ref.run_page(int(i), ref_rec);
          ref_us[i] = us_since(t);
          if (run < 0) ref_counts[i] = {ref_rec.glyphs.size(), ref_rec.fills, ref_rec.strokes};
        }
      };
      bench::in_turn(run, ours_side, ref_side);
      if (run < 0) {
        // What each side recorded: of the first page, and of any page where the glyphs differ.
        for (std::size_t i = 0; i < pages; ++i) {
          const auto& [og, of, os] = ours_counts[i];
          const auto& [rg, rf, rs] = ref_counts[i];
          if (i == 0 || og != rg) print_counts(pdf, i, og, of, os, rg, rf, rs);
        }
        continue;
      }
      double ours_later = 0, ref_later = 0;
      for (std::size_t i = 0; i < pages; ++i) {
        per_page[i].add(ours_us[i], ref_us[i]);
        if (i > 0) {
          ours_later += ours_us[i];
          ref_later += ref_us[i];
        }
      }
      if (pages > 1) later.add(ours_later / double(pages - 1), ref_later / double(pages - 1));
    }
    const auto made = made_of.find(pdf);
    print_report(pdf, runs, per_page, later, made == made_of.end() ? nullptr : &made->second);
    print_opening(opening, counting);
  }
  remove_made(tmp);
  return 0;
}
