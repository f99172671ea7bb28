// A passage over a whole engraved page (LilyPond's twenty-four key signatures in scales, read by
// the score reader once) built for the audition, against the hidden-music reading of the same
// rectangle at the same tolerance alone: the passage adds the fixes' lookup, the voicing, the
// waypoints with their system bands, the doubtful bars, the names, the times and the dial. Both
// in process, pinned to one processor, alternated run by run.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "score_reader/src/hidden/hidden.hpp"
#include "shared/src/audition/passage.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace {

namespace sa = shared::audition;
namespace hd = score_reader::hidden;
const int kRepeats = std::getenv("BENCH_REPEATS") ? std::atoi(std::getenv("BENCH_REPEATS")) : 20;

}  // namespace

int main() {
  const auto path = std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/lilypond-keys.pdf";
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto reading = shared::hidden_bars::ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(bytes), {}, {});
  if (reading.pages->empty()) {
    fmt::print("the page could not be read: {}\n", path.string());
    return 1;
  }
  const int cpu = bench::pin_to_one_processor();
  fmt::print("pinned to processor {}\n", cpu);
  const hd::Rectangle whole{0, 0, 1, 1};
  std::size_t notes = 0, heard = 0;
  bench::Paired pair;
  std::vector<double> voicing;  // the hidden music with the notes voiced, for the breakdown
  for (int run = 0; run < 11; ++run) {
    double o = 0, r = 0;
    bench::in_turn(
        run,
        [&] {
          const auto t0 = bench::Clock::now();
          for (int i = 0; i < kRepeats; ++i) {
            const sa::AuditionPassage p = sa::build_audition_passage_voiced(
                reading, 0, {0, 0, 1, 1}, 100, 1, 0, 1, {}, 1.0f, {}, std::nullopt);
            notes = p.notes.size();
          }
          o = bench::ms_since(t0) / kRepeats;
        },
        [&] {
          const auto t0 = bench::Clock::now();
          for (int i = 0; i < kRepeats; ++i) {
            const auto m = hd::hidden_music_with_tolerance((*reading.pages)[0], whole, 1);
            if (const auto* h = std::get_if<hd::HiddenMusic>(&m)) heard = h->notes.size();
          }
          r = bench::ms_since(t0) / kRepeats;
        });
    pair.add(o, r);
    const auto t0 = bench::Clock::now();
    for (int i = 0; i < kRepeats; ++i) (void)reading.music_under_with_tolerance(0, whole, 1, 1);
    voicing.push_back(bench::ms_since(t0) / kRepeats);
  }
  fmt::print("a whole page, {} notes played ({} heard), 11 runs alternated of {} builds, wall ms a build median [min-max]\n",
             notes, heard, kRepeats);
  fmt::print("  audition passage                 {}\n  hidden music of the rectangle    {}\n",
             bench::show(bench::spread(pair.ours), 3), bench::show(bench::spread(pair.ref), 3));
  fmt::print("  ratio                            {}\n", bench::show(pair.ratio()));
  fmt::print("  of which the reading voiced      {}\n", bench::show(bench::spread(voicing), 3));
  return notes > 0 ? 0 : 1;
}
