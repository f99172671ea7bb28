// Two figures of the board frame, each ours against a reference doing the same work in the same
// process and state, alternated run by run, printed as medians with their spread:
//  1. The autosave of an unchanged document holding 5,000 strokes (the digest says nothing
//     changed, so nothing is written) against encoding the document's update alone.
//  2. One whole board frame, headless, of a 40-page score with 500 strokes on the visible page,
//     in processor time, against an empty frame of the same harness (what the shell costs).
// Usage: tessaline_bench_frame [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/support/measure.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/autosave.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "platform/src/shell/harness.hpp"

namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
namespace cs = client::sidecar;

cs::SidecarState strokes(std::size_t n, std::uint16_t page_count) {
  cs::SidecarState s;
  for (std::size_t i = 0; i < n; ++i) {
    client::model::StrokeData st;
    st.id = fmt::format("stroke-{:05}", i);
    st.author = "ada";
    st.page_index = static_cast<std::uint16_t>(i % page_count);
    for (int k = 0; k < 12; ++k) st.points.push_back({0.05f + 0.07f * k, 0.1f + 0.0001f * float(i % 8000)});
    s.strokes[st.id] = st;
  }
  return s;
}

void autosave_figure(int runs, const fs::path& dir) {
  platform::crdt::Doc doc(11);
  cs::sync_to_doc(strokes(5000, 40), doc);
  client::app::autosave::AutosaveState state;
  std::optional<std::vector<std::uint8_t>> bytes = std::vector<std::uint8_t>(1 << 20, 'x');
  client::app::autosave::AutosaveInput in;
  in.local_document = true;
  in.path = dir / "bench.pdf";
  in.pdf_bytes = &bytes;
  in.doc = &doc;
  client::app::autosave::autosave_annotations(state, in, {});  // the first save writes the sidecar
  bench::Paired p;
  std::size_t sink = 0;
  for (int r = 0; r < runs; ++r) {
    auto t = bench::Clock::now();
    const auto result = client::app::autosave::autosave_annotations(state, in, {});
    const double ours = bench::ms_since(t);
    if (result != client::app::autosave::AutosaveResult::Unchanged) std::abort();
    t = bench::Clock::now();
    sink += doc.encode_state_as_update_v1().size();
    const double ref = bench::ms_since(t);
    p.add(ours, ref);
  }
  std::printf("autosave check, unchanged 5000 strokes: %s ms; encoding the update alone: %s ms; ratio %s (%d runs)%s\n",
              bench::show(bench::spread(p.ours), 3).c_str(), bench::show(bench::spread(p.ref), 3).c_str(),
              bench::show(p.ratio(), 3).c_str(), runs, sink ? "" : " ");
}

void frame_figure(int runs, const fs::path& dir) {
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", dir.c_str(), 1);
  client::pdf::BlankPdfSpec spec;
  spec.page_count = 40;
  auto made = client::pdf::generate_blank_pdf(spec);
  const auto& pdf = std::get<std::vector<std::uint8_t>>(made);
  const fs::path score = dir / "score.pdf";
  std::ofstream(score, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));

  sh::Harness h;
  client::app::AppServices services = client::app::AppServices::offline();
  auto holder = h.create([&](sh::CreationContext& ctx) {
    return std::unique_ptr<sh::App>(client::app::PdfViewerApp::new_(ctx, {score.string()}, services));
  });
  auto& app = static_cast<client::app::PdfViewerApp&>(*holder);
  cs::sync_to_doc(strokes(500, 1), *app.annotations->doc);
  for (int i = 0; i < 2000 && (app.board->pages.channel || app.board->pages.textures.empty()); ++i) {
    h.run_frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int i = 0; i < 5; ++i) h.run_frame(app);
  std::size_t shapes = 0;
  bench::Paired p;
  for (int r = 0; r < runs; ++r) {
    double t = bench::cpu_ms();
    h.run_frame(app);
    const double ours = bench::cpu_ms() - t;
    shapes += app.board->drawn.marks_shapes;
    t = bench::cpu_ms();
    h.run_ui([](sh::Frame&) { return 0; });
    const double ref = bench::cpu_ms() - t;
    p.add(ours, ref);
  }
  std::printf(
      "board frame, 40 pages, 500 strokes on the visible page: %s ms CPU; empty harness frame: %s ms CPU; "
      "ratio %s (%d runs, %zu mark shapes a frame)\n",
      bench::show(bench::spread(p.ours), 3).c_str(), bench::show(bench::spread(p.ref), 3).c_str(),
      bench::show(p.ratio(), 2).c_str(), runs, runs ? shapes / std::size_t(runs) : 0);
  holder.reset();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 41;
  const fs::path dir = fs::temp_directory_path() / fmt::format("tessaline-frame-bench-{}", ::getpid());
  fs::create_directories(dir);
  autosave_figure(runs, dir);
  frame_figure(runs, dir);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
