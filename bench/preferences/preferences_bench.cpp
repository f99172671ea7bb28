// What the preferences window and the first-run welcome cost a frame, in processor time:
//  1. For each of the seven pages, one whole board frame of a blank 4-page score with the window
//     open on that page, against the same frame with the window closed (same application, same
//     state); the difference is the window's share.
//  2. One frame of the welcome after its entrance, headless, against an empty frame of the same
//     harness.
// Both sides alternate run by run on one pinned processor; medians with their spread are printed.
// Usage: tessaline_bench_preferences [runs]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <fmt/format.h>

#include "bench/support/blank_score_app.hpp"
#include "bench/support/measure.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/onboarding/instrument_welcome.hpp"
#include "platform/src/shell/harness.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace fs = std::filesystem;
namespace sh = platform::shell;
namespace pr = client::app::preferences;

namespace {

void pages_figure(int runs, const fs::path& dir) {
  sh::Harness h;
  auto holder = bench_support::open_blank_score(h, dir, 4);
  auto& app = static_cast<client::app::PdfViewerApp&>(*holder);
  for (int i = 0; i < 400 && (app.board->pages.channel || app.board->pages.textures.empty()); ++i) h.run_frame(app);
  app.history->config.instrument_onboarding_seen = true;
  for (std::uint8_t page = 0; page < pr::kPageCount; ++page) {
    app.chrome->preferences.page = page;
    bench::Paired p;
    for (int r = -5; r < runs; ++r) {
      double open = 0, closed = 0;
      for (int side = 0; side < 2; ++side) {
        const bool open_now = (side == 0) == (r % 2 == 0);
        app.ticks->preferences_open = open_now;
        const double t = bench::cpu_ms();
        h.run_frame(app);
        (open_now ? open : closed) = bench::cpu_ms() - t;
      }
      if (r >= 0) p.add(open, closed);
    }
    std::printf("%-18s board frame with the window: %s ms CPU; without: %s ms CPU; ratio %s\n",
                std::string(pr::tab_label(static_cast<pr::PreferencesPage>(page))).c_str(),
                bench::show(bench::spread(p.ours), 3).c_str(), bench::show(bench::spread(p.ref), 3).c_str(),
                bench::show(p.ratio(), 2).c_str());
  }
  app.ticks->preferences_open = false;
  holder.reset();
}

void welcome_figure(int runs) {
  sh::Harness h;
  client::theme::apply_style(h.imgui(), client::theme::AppTheme::SonataGold);
  auto welcome = [](sh::Frame&) {
    ImGui::GetCurrentContext()->Time += 1.0;  // the entrance has ended
    (void)client::ui::instrument_welcome::render();
    return 0;
  };
  auto empty = [](sh::Frame&) { return 0; };
  for (int i = 0; i < 5; ++i) h.run_ui(welcome);
  bench::Paired p;
  for (int r = 0; r < runs; ++r) {
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool ours_now = (side == 0) == (r % 2 == 0);
      const double t = bench::cpu_ms();
      if (ours_now)
        h.run_ui(welcome);
      else
        h.run_ui(empty);
      (ours_now ? ours : ref) = bench::cpu_ms() - t;
    }
    p.add(ours, ref);
  }
  std::printf("welcome frame: %s ms CPU; empty harness frame: %s ms CPU; ratio %s\n",
              bench::show(bench::spread(p.ours), 3).c_str(), bench::show(bench::spread(p.ref), 3).c_str(),
              bench::show(p.ratio(), 2).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 101;
  const int cpu = bench::pin_to_one_processor();
  std::printf("pinned to processor %d, %d alternating runs, median [min-max]\n", cpu, runs);
  const fs::path dir = fs::temp_directory_path() / fmt::format("tessaline-preferences-bench-{}", ::getpid());
  fs::create_directories(dir);
  pages_figure(runs, dir);
  welcome_figure(runs);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
