// A click of the bar fixer session on a page of a 40-page engraved score (the ten-page LilyPond
// fixture four times over): refresh_read (the reading unchanged), hit and choose a sharp, once the
// page's view exists, against the reader's hit_test alone at the same points with the same page
// marks. The reading and the page view are made before timing, as they are once per reading in
// the program. Both sides run in this process, pinned to one processor, alternating run by run;
// each run clicks every read head of the page. Printed: medians with [lowest-highest] over the
// runs, and the ratio ours / reference per run.

#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"
#include "shared/src/bar_fixer/session.hpp"

namespace {

namespace bf = shared::bar_fixer;
namespace pe = score_reader::patch_engine;

struct BenchHost : bf::FixerHost {
  bf::ScorePages reading;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  int next = 0;
  std::optional<bf::ScorePages> score() override { return reading; }
  std::shared_ptr<const std::vector<uint8_t>> pdf() override { return bytes; }
  std::vector<shared::score_patch::ScorePatch> patches() override { return {}; }
  void write(const std::vector<std::string>&, const std::vector<shared::score_patch::ScorePatch>&) override {}
  bool document_step(bool) override { return false; }
  std::string new_id() override { return "b" + std::to_string(next++); }
  bf::Word word() override { return {}; }
  void set_word(bool, const std::vector<std::string>&, bool) override {}
  void picked(bool) override {}
};

}  // namespace

int main() {
  const int cpu = bench::pin_to_one_processor();
  const auto ten =
      bench::read_file(std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf");
  BenchHost host;
  host.bytes = std::make_shared<const std::vector<uint8_t>>(bench_support::repeated_pages(ten, 4));
  host.reading = bf::ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(*host.bytes), {}, {});
  const std::size_t page = 21;
  const auto& reading = host.reading.pages->at(page);
  std::vector<std::pair<float, float>> heads;
  for (const auto& m : reading.measures)
    if (const auto* r = score_reader::notation::reading_of(m.music)) heads.insert(heads.end(), r->heads.begin(), r->heads.end());

  bf::Session session;
  session.refresh_read(host);
  session.page_view(host, page);
  const auto& view = session.read.views.at(page);
  pe::PageMarks marks;
  marks.page = &reading;
  marks.accidentals = view.marks.accidentals;
  marks.hollow_heads = view.hollow_heads;
  marks.aspect = view.scale;

  std::vector<double> ours, ref, ratio;
  std::size_t sink = 0;
  const int runs = 21;
  for (int run = 0; run < runs; ++run) {
    double a = 0, b = 0;
    bench::in_turn(
        run,
        [&] {
          const auto t = bench::Clock::now();
          for (const auto& [x, y] : heads) {
            session.refresh_read(host);
            if (const auto h = session.hit(host, page, x, y)) {
              session.pick_hit(host, *h);
              session.choose(host, shared::score_patch_engine::fix::Accidental{shared::score_patch::Sharp{}});
              sink += session.in_hand ? 1 : 0;
            }
          }
          a = bench::ms_since(t);
        },
        [&] {
          const auto t = bench::Clock::now();
          for (const auto& [x, y] : heads) sink += pe::hit_test(session.read.bars, marks, page, x, y) ? 1 : 0;
          b = bench::ms_since(t);
        });
    ours.push_back(a);
    ref.push_back(b);
    ratio.push_back(a / b);
  }
  fmt::print("bar fixer click on page {} of {} pages ({} heads a run), processor {}, {} runs\n", page + 1,
             host.reading.pages->size(), heads.size(), cpu, runs);
  fmt::print("  ours       {} ms  (refresh_read, hit, choose a sharp)\n", bench::show(bench::spread(ours), 3));
  fmt::print("  reference  {} ms  (hit_test alone)\n", bench::show(bench::spread(ref), 3));
  fmt::print("  ratio      {}\n", bench::show(bench::spread(ratio)));
  return sink == 0;
}
