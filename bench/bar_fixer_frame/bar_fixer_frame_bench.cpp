// Process CPU time of one whole board frame of the program in the headless harness, on the first
// page of the ten-page LilyPond fixture carrying 200 stored fixes (sharps and fingerings made by
// the fixer's own session on the page's read heads), with the bar fixer on a bar with its context
// bars before and after, those three bars in doubt, and its card open. Two references run the same
// frame of the same program in the same state: once with the card's body left empty (their
// difference is the card's frame) and once with the fixer put down (no working layer and no card;
// the stored fixes are still painted). The three sides take turns run by run, the one going first
// changing each run; each side's frame is timed after one untimed frame in that state. Printed:
// medians with [lowest-highest]; beside them the cost of one decoding of the 200 fixes, which the
// painters, the card and the transposition window now share once per change of the fixes.
#include <algorithm>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "bench/support/blank_score_app.hpp"
#include "bench/support/measure.hpp"
#include "bench/support/bar_fixes.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/reading/reading_state.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/corrections/stored_fixes.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "platform/src/shell/harness.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"

namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
namespace app = client::app;
namespace nt = score_reader::notation;
namespace eng = shared::score_patch_engine;

constexpr std::size_t kFixes = 200;

using bench_support::frames_until;
using bench_support::fix_count;

void make_fixes(app::PdfViewerApp& a, const nt::PageNotation& page) { bench_support::make_fixes(a, page, kFixes); }

}  // namespace

int main() {
  const int cpu = bench::pin_to_one_processor();
  const fs::path dir = fs::temp_directory_path() / fmt::format("tessaline-bar-fixer-frame-{}", ::getpid());
  fs::create_directories(dir);
  const auto pdf = bench::read_file(std::string(TESSALINE_SOURCE_DIR) +
                                    "/score_reader/tests/fixtures/lilypond-ten-pages.pdf");
  if (pdf.empty()) {
    std::fprintf(stderr, "the LilyPond fixture is missing\n");
    return 1;
  }
  int status = 0;
  {
    sh::Harness h;
    auto holder = bench_support::open_score(h, dir, pdf);
    auto& a = static_cast<app::PdfViewerApp&>(*holder);
    a.audio_output_mode = 1;  // the clicks sound their notes on the synthetic output
    if (!bench_support::read_score_shown(h, a)) return 1;
    client::modals::put_tool_in_hand(a, client::tools::ToolType::BarFixer);
    auto pages = *client::modals::score_reading(a);
    make_fixes(a, pages.at(0));

    // The third bar of the first staff and its neighbours, in doubt on every staff.
    const auto index = score_reader::patch_engine::BarIndex::of(pages);
    std::size_t target = 0, nth = 0;
    for (std::size_t i = 0, seen = 0; i < pages[0].measures.size(); ++i)
      if (pages[0].measures[i].staff == 0 && ++seen == 3) {
        nth = seen;
        for (const auto& r : index.refs)
          if (r.page == 0 && r.measure == i) target = r.number;
      }
    for (const auto& r : index.refs)
      if (r.page == 0 && r.number + 1 >= target && r.number <= target + 1)
        pages[0].measures[r.measure].music = nt::Err{nt::Unplayable::DoesNotFill};
    app::hidden_bars::ensure_reading(a);
    client::reading::HiddenBars& cache = *a.modals->hidden_bars;
    cache.reading_channel.reset();
    cache.pages = std::make_shared<const client::reading::Pages>(std::move(pages));
    client::bar_fixer::BarFixerState& bf = *a.modals->bar_fixer;
    if (target == 0 || !client::bar_fixer::open_fixer_on(a, 0, 0, nth)) {
      std::fprintf(stderr, "no third bar to take up\n");
      return 1;
    }
    bf.session.context_before = bf.session.context_after = true;
    for (int i = 0; i < 10; ++i) h.run_frame(a);
    const auto overlay = client::modals::bar_fixer_page(a, 0);
    const std::size_t doubts = overlay ? overlay->doubts.size() : 0, context = overlay ? static_cast<std::size_t>(std::count_if(overlay->bands.begin(), overlay->bands.end(), [](const auto& b) { return b.context; })) : 0;

    const auto empty_card = [](const client::corrections::CardView&, client::corrections::CardLayout*) {
      return client::corrections::CardActions{};
    };
    enum Side { Full, EmptyCard, Down };
    const auto put = [&](Side s) {
      bf.card_body = nullptr;
      if (s == EmptyCard) bf.card_body = empty_card;
      client::modals::put_tool_in_hand(a,
                                       s == Down ? client::tools::ToolType::None : client::tools::ToolType::BarFixer);
      h.run_frame(a);
    };
    const auto timed = [&] {
      const double t = bench::cpu_ms();
      h.run_frame(a);
      return bench::cpu_ms() - t;
    };
    constexpr int kRuns = 201;
    std::vector<double> full, empty, down, card, layer;
    for (int r = 0; r < kRuns; ++r) {
      double t[3] = {};
      for (int k = 0; k < 3; ++k) {
        const Side s = static_cast<Side>((r + k) % 3);
        put(s);
        t[s] = timed();
      }
      full.push_back(t[Full]);
      empty.push_back(t[EmptyCard]);
      down.push_back(t[Down]);
      card.push_back(t[Full] - t[EmptyCard]);
      layer.push_back(t[EmptyCard] - t[Down]);
    }
    put(Full);
    std::vector<double> decode;
    std::size_t decoded = 0;
    for (int r = 0; r < kRuns; ++r) {
      const double t = bench::cpu_ms();
      decoded = client::corrections::stored_fixes(*a.annotations->doc).size();
      decode.push_back(bench::cpu_ms() - t);
    }
    std::printf("processor %d; %zu stored fixes on the page, a target with %zu context bars and %zu bars in doubt; "
                "%d runs, process CPU ms\n",
                cpu, fix_count(a), context, doubts, kRuns);
    std::printf("board frame, fixer on its bar with its card:   %s (goal: under 2 ms)\n",
                bench::show(bench::spread(full), 3).c_str());
    std::printf("same frame, the card's body empty:            %s\n", bench::show(bench::spread(empty), 3).c_str());
    std::printf("same frame, the fixer put down (fixes shown): %s\n", bench::show(bench::spread(down), 3).c_str());
    std::printf("the card's frame (first less second), per run: %s (goal: under 1 ms)\n",
                bench::show(bench::spread(card), 3).c_str());
    std::printf("the fixer's working layer (second less third): %s\n", bench::show(bench::spread(layer), 3).c_str());
    std::printf("one decoding of the %zu fixes, now once per change: %s\n", decoded,
                bench::show(bench::spread(decode), 3).c_str());
    if (fix_count(a) < kFixes || doubts == 0) status = 1;
    holder.reset();
  }
  fs::remove_all(dir);
  return status;
}
