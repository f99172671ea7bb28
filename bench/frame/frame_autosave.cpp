// The board frame bench's first figure: the autosave of an unchanged document (see frame_bench.cpp).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/frame/frame_figures.hpp"
#include "bench/support/measure.hpp"
#include "client/src/app/autosave.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

#include <fmt/format.h>

namespace frame_bench {

namespace fs = std::filesystem;

namespace {
// The bench times the save itself: what it would tell the window goes nowhere.
class Quiet final : public client::document_actions::autosave::AutosaveOutlets {
 public:
  void error_line(const std::string&) const override {}
  void toast(const std::string&) const override {}
  void annotations_saved(const fs::path&) const override {}
};
const Quiet kQuiet;
}  // namespace

void autosave_figure(int runs, const fs::path& dir) {
  platform::crdt::Doc doc(11);
  add_strokes(5000, 40, doc);
  client::document_actions::autosave::AutosaveState state;
  base::SharedBytes bytes = std::vector<std::uint8_t>(1 << 20, 'x');
  client::document_actions::autosave::AutosaveInput in;
  in.local_document = true;
  in.path = dir / "bench.pdf";
  in.pdf_bytes = &bytes;
  in.doc = &doc;
  in.marks = client::app::autosave::marks_tests();
  client::document_actions::autosave::autosave_annotations(state, in, kQuiet);  // the first save writes the sidecar
  bench::Paired p;
  std::size_t sink = 0;
  for (int r = 0; r < runs; ++r) {
    auto t = bench::Clock::now();
    const auto result = client::document_actions::autosave::autosave_annotations(state, in, kQuiet);
    const double ours = bench::ms_since(t);
    if (result != client::document_actions::autosave::AutosaveResult::Unchanged) std::abort();
    t = bench::Clock::now();
    sink += doc.encode_state_as_update_v1().size();
    const double ref = bench::ms_since(t);
    p.add(ours, ref);
  }
  std::printf("autosave check, unchanged 5000 strokes: %s ms; encoding the update alone: %s ms; ratio %s (%d runs)%s\n",
              bench::show(bench::spread(p.ours), 3).c_str(), bench::show(bench::spread(p.ref), 3).c_str(),
              bench::show(p.ratio(), 3).c_str(), runs, sink ? "" : " ");
}

// The save that does write: a document of 12,000 strokes gains one stroke before each save, so each
// autosave encodes, writes and renames the whole sidecar (with a 1 MB PDF inside) on the calling
// thread, as the window's periodic save and leaving a document do.
void changed_autosave_figure(int runs, const fs::path& dir) {
  namespace as = client::document_actions::autosave;
  platform::crdt::Doc doc(12);
  add_strokes(12000, 40, doc);
  as::AutosaveState state;
  base::SharedBytes bytes = std::vector<std::uint8_t>(1 << 20, 'x');
  as::AutosaveInput in;
  in.local_document = true;
  in.path = dir / "changed.pdf";
  in.pdf_bytes = &bytes;
  in.doc = &doc;
  in.marks = client::app::autosave::marks_tests();
  as::autosave_annotations(state, in, kQuiet);
  int added = 0;
  auto add_one = [&] {
    client::sidecar::SidecarState one;
    client::model::StrokeData st;
    st.id = fmt::format("added-{:05}", added++);
    st.author = "ada";
    st.points = {{0.1f, 0.5f}, {0.9f, 0.5f}};
    one.strokes[st.id] = st;
    client::sidecar::sync_to_doc(one, doc);
  };
  bench::Paired waited;
  std::size_t sink = 0;
  for (int r = 0; r < runs; ++r) {
    add_one();
    auto t = bench::Clock::now();
    if (as::autosave_annotations(state, in, kQuiet) != as::AutosaveResult::Written) std::abort();
    const double sync_ms = bench::ms_since(t);
    t = bench::Clock::now();
    sink += doc.encode_state_as_update_v1().size();
    const double ref = bench::ms_since(t);
    waited.add(sync_ms, ref);
  }
  std::printf("autosave, one stroke added to 12000: %s ms; encoding the update alone: %s ms; ratio %s (%d runs)%s\n",
              bench::show(bench::spread(waited.ours), 3).c_str(), bench::show(bench::spread(waited.ref), 3).c_str(),
              bench::show(waited.ratio(), 3).c_str(), runs, sink ? "" : " ");
}

}  // namespace frame_bench
