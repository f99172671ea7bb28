// The Library face of the hub drawn headless over a large library: a frame while nothing
// changed, and the frame after a keystroke against the query that keystroke needs, alternated
// run by run and timed in processor time.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/library/library_hub_bench.hpp"
#include "bench/support/measure.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/library/forscore_dialog.hpp"
#include "imgui.h"
#include "platform/src/shell/harness.hpp"
#include "shared/src/library/query.hpp"

namespace library_bench {

namespace lib = shared::library;
namespace sh = platform::shell;

namespace {

// The forScore dialog's preview of a collection of 500 scores, each with three bookmarks and
// every one of them listed, over the library: a frame while nothing changed, against an empty
// harness frame, alternated run by run.
void forscore_preview_frames(const lib::UserLibraryManifest& m, sh::Harness& h, int runs) {
  // The collection is built in memory and handed over through on_inspected, so the frames timed
  // below draw a preview that is already filled in.
  client::archives::ForscoreCollectionManifest c;
  c.title = "Spring Recital";
  c.file_name = "Spring Recital.4ss";
  c.file_size = 48'000'000;
  c.container = client::archives::ForscoreContainerType::Setlist4ss;
  // Every third score, from index 0 on, has no composer (167 of the 500), so the preview meets
  // rows with one and rows without.
  for (std::uint64_t i = 0; i < 500; ++i) {
    client::archives::ForscoreImportItem it;
    it.metadata.title = fmt::format("Etude No. {}", i + 1);
    it.metadata.composer = i % 3 ? std::optional<std::string>("Fernando Sor") : std::nullopt;
    it.metadata.page_count = 6;
    it.index = i;
    // The number pairs come out as 1-2, 3-4 and 5-6, which ends exactly at the page_count of 6 set
    // above.
    for (std::uint64_t b = 0; b < 3; ++b)
      it.bookmarks.push_back({fmt::format("Part {} - Giuliani", b + 1), std::nullopt, std::nullopt, 2 * b + 1,
                              2 * b + 2, 1});
    c.items.push_back(std::move(it));
    // Uses `i` and not it.index because `it` has just been moved from; the setlist names the items
    // by the same index they carry.
    c.setlist.push_back({i, std::nullopt});
  }
  // Totals set by hand to match the loops: 500 × 6 pages and 500 × 3 bookmarks. They have to
  // change along with those numbers.
  c.total_pages = 3000;
  c.total_bookmarks = 1500;
  client::library_window::LibraryWindowState w;
  w.runtime.forscore_import = client::library::ForscoreImportState::begin("/tmp/Spring Recital.4ss", "/tmp/imports");
  w.runtime.forscore_import->on_inspected(std::move(c));
  // One flag for each item, so the count must stay equal to the number of items built above.
  w.runtime.forscore_import->expanded.assign(500, true);
  auto draw = [&] {
    h.run_ui([&](sh::Frame&) {
      (void)client::library_window::forscore_import_modal::render(w, m);
      return 0;
    });
  };
  // Five untimed frames first, so that work done only when the dialog first appears stays out of
  // the figures.
  for (int i = 0; i < 5; ++i) draw();
  bench::Paired p;
  for (int r = 0; r < runs; ++r)
    bench::in_turn(
        r,
        [&] {
          const double t = bench::cpu_ms();
          draw();
          p.ours.push_back(bench::cpu_ms() - t);
        },
        [&] {
          const double t = bench::cpu_ms();
          h.run_ui([](sh::Frame&) { return 0; });
          p.ref.push_back(bench::cpu_ms() - t);
        });
  std::printf("forScore preview frame, 500 scores with 1500 bookmarks listed, over %zu scores: %s ms CPU; empty "
              "harness frame: %s ms CPU (%d runs)\n",
              m.scores.size(), bench::show(bench::spread(p.ours), 3).c_str(),
              bench::show(bench::spread(p.ref), 3).c_str(), runs);
}

}  // namespace

// `m` is taken by value because folders and setlists are added to it; the caller's manifest keeps
// its own contents for the benchmarks that follow. It must hold at least one score: the setlists
// take an index modulo the score count, and the inspector face reads the first score.
void hub_frames(lib::UserLibraryManifest m, int runs) {
  // A 500-folder tree (20 folders of 25), each score filed in one, and 200 setlists of 10.
  for (int top = 0; top < 20; ++top)
    for (int sub = 0; sub < 25; ++sub) m.add_virtual_folder(fmt::format("Shelf {}/Box {}", top, sub));
  // Score 27, for example, goes to Shelf 7/Box 2. The remainders stay below 20 and 25, so each
  // path is one of the folders added above.
  for (std::size_t i = 0; i < m.scores.size(); ++i)
    m.scores[i].virtual_folder_path = fmt::format("Shelf {}/Box {}", i % 20, i % 25);
  for (int s = 0; s < 200; ++s) {
    lib::SetlistRecord list{fmt::format("set{}", s), fmt::format("Recital {}", s), std::nullopt, {}, 0, 0};
    // Setlist 3 takes scores 30 to 39. The remainder wraps the index round when there are fewer
    // than 2,000 scores.
    for (std::uint64_t k = 0; k < 10; ++k)
      list.items.push_back({m.scores[(s * 10 + k) % m.scores.size()].id, std::nullopt, std::nullopt, std::nullopt, k});
    m.setlists.push_back(std::move(list));
  }
  sh::Harness h;
  client::library::LibraryUiState ui;
  client::library_window::LibraryWindowLayout layout;
  // Captures `ui` by reference, so whatever is put into it before a call shows in the next frame;
  // the faces and the keystrokes below both rely on this.
  auto draw = [&] {
    h.run_ui([&](sh::Frame&) {
      // Position and size are set again before each Begin, so every frame lays out the same 1280 ×
      // 800 area.
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({1280, 800});
      ImGui::Begin("hub", nullptr, ImGuiWindowFlags_NoDecoration);
      (void)client::library_window::render_library(m, ui, 0, layout);
      ImGui::End();
      return 0;
    });
  };
  struct Face {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; they get the
    // state and the manifest as arguments.
    void (*set)(client::library::LibraryUiState&, const lib::UserLibraryManifest&);
  };
  const Face faces[] = {
      {"All Scores", [](auto& ui, auto& m) { ui.set_category(m, client::library::LibraryCategory::AllScores); }},
      {"Folders (a folder chosen)",
       [](auto& ui, auto& m) {
         ui.set_category(m, client::library::LibraryCategory::Folders);
         ui.select_folder(m, std::string("Shelf 3"));
       }},
      {"a search", [](auto& ui, auto&) { ui.filter.search_text = "sonata"; }},
      {"Setlists", [](auto& ui, auto& m) { ui.set_category(m, client::library::LibraryCategory::Setlists); }},
      {"the score inspector open",
       [](auto& ui, auto& m) { ui.inspector = client::library::InspectorState::new_(m.scores[0]); }},
  };
  for (const Face& f : faces) {
    // Starts each face from a fresh state; otherwise the search text of one face would still
    // filter the next.
    ui = {};
    f.set(ui, m);
    // The change of face is drawn in these untimed frames, so the timed ones find nothing changed.
    for (int i = 0; i < 5; ++i) draw();
    bench::Paired p;
    for (int r = 0; r < runs; ++r) {
      double t = bench::cpu_ms();
      draw();
      const double ours = bench::cpu_ms() - t;
      t = bench::cpu_ms();
      h.run_ui([](sh::Frame&) { return 0; });
      p.add(ours, bench::cpu_ms() - t);
    }
    std::printf("hub frame, %zu scores, %s, nothing changed: %s ms CPU; empty harness frame: %s ms CPU (%d runs)\n",
                m.scores.size(), f.name, bench::show(bench::spread(p.ours), 3).c_str(),
                bench::show(bench::spread(p.ref), 3).c_str(), runs);
  }
  forscore_preview_frames(m, h, runs);
  // A keystroke: the frame after the search text grew by one letter, against the query of it.
  ui = {};
  const std::string typed = "sonata d minor";
  bench::Paired p;
  for (int r = 0; r < runs; ++r) {
    // Run 0 searches for "s", run 13 for all 14 characters, and run 14 starts over at "s".
    const std::string text = typed.substr(0, std::size_t(r) % typed.size() + 1);
    double frame = 0, query = 0;
    bench::in_turn(
        r,
        [&] {
          // The text is set before the clock starts, so the time covers just the frame that reacts
          // to it.
          ui.filter.search_text = text;
          const double t = bench::cpu_ms();
          draw();
          frame = bench::cpu_ms() - t;
        },
        [&] {
          lib::LibraryFilter filter;
          filter.search_text = text;
          const double t = bench::cpu_ms();
          const auto hits = lib::LibraryQueryEngine::query(m.scores, filter, {});
          query = bench::cpu_ms() - t;
          if (hits.size() > m.scores.size()) std::printf("?\n");
        });
    ui.filter.search_text.clear();
    draw();  // back to no search, so the next run's letter is a change again
    p.add(frame, query);
  }
  // The difference is taken between the two medians, not run by run: 6.0 and 4.5 ms would print
  // 1.500.
  std::printf("hub frame after a keystroke: %s ms CPU; the query alone: %s ms CPU; difference %s ms (%d runs)\n",
              bench::show(bench::spread(p.ours), 3).c_str(), bench::show(bench::spread(p.ref), 3).c_str(),
              fmt::format("{:.3f}", bench::spread(p.ours).median - bench::spread(p.ref).median).c_str(), runs);
}

}  // namespace library_bench
