// The autosave of a score the user has just marked: a real PDF (the 1,000-page score of distinct
// pages, say) held in memory, a document of strokes spread over its pages, one more stroke before
// every save, so each save writes the whole sidecar with the PDF inside. Ours is the autosave
// (the state encoded in memory, then the bytes written, the temporary file renamed over the
// sidecar); the reference makes the same checks and the same state, then streams the encoding
// into the file. The two alternate run by run on one processor. For each side the program prints
// the time the calling (interface) thread waits and the rise of resident memory over the save
// (the peak is reset before each save). Usage: tessaline_bench_autosave score.pdf folder [runs]
// [strokes]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/src/shared_bytes.hpp"
#include "bench/support/measure.hpp"
#include "client/src/app/autosave.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace as = client::document_actions::autosave;

class Quiet final : public as::AutosaveOutlets {
 public:
  void error_line(const std::string&) const override {}
  void toast(const std::string&) const override {}
  void annotations_saved(const fs::path&) const override {}
};
const Quiet kQuiet;

// Resident memory now and its peak since the last reset, in MiB (from /proc/self/status).
double status_mib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string k = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.rfind(k, 0) == 0) return std::strtod(line.c_str() + k.size(), nullptr) / 1024.0;
  return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

client::model::StrokeData stroke(int n, std::uint16_t pages) {
  client::model::StrokeData st;
  st.id = fmt::format("s-{:06}", n);
  st.author = "ada";
  st.page_index = static_cast<std::uint16_t>(n % pages);
  for (int i = 0; i < 40; ++i) st.points.push_back({0.1f + 0.02f * float(i), 0.2f + 0.001f * float(n % 500)});
  return st;
}

// The streamed save, with the autosave's own checks and state.
void streamed(as::AutosaveState& state, const as::AutosaveInput& in) {
  const auto digest = in.marks.digest(*in.doc);
  if (state.saved_marks_digest == digest) std::abort();
  client::sidecar::SidecarState s = client::sidecar::from_doc(*in.doc);
  if (in.marks.unmarked(s)) std::abort();
  s.embedded_pdf = **in.pdf_bytes;
  if (!client::sidecar::save_to_disk(s, *in.path)) std::abort();
  state.saved_marks_digest = digest;
}

struct Side {
  std::vector<double> ms, rise;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s score.pdf folder [runs] [strokes]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 11;
  const int strokes = argc > 4 ? std::atoi(argv[4]) : 5000;
  const int cpu = bench::pin_to_one_processor();
  std::ifstream f(argv[1], std::ios::binary);
  base::SharedBytes pdf = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
  const fs::path dir = argv[2];
  fs::create_directories(dir);
  platform::crdt::Doc doc(21);
  client::sidecar::SidecarState marks;
  for (int i = 0; i < strokes; ++i) {
    auto st = stroke(i, 1000);
    marks.strokes[st.id] = st;
  }
  client::sidecar::sync_to_doc(marks, doc);
  as::AutosaveState state;
  as::AutosaveInput in;
  in.local_document = true;
  in.path = dir / "score.pdf";
  in.pdf_bytes = &pdf;
  in.doc = &doc;
  in.marks = client::app::autosave::marks_tests();
  if (as::autosave_annotations(state, in, kQuiet) != as::AutosaveResult::Written) return 1;
  int added = strokes;
  auto add_one = [&] {
    client::sidecar::SidecarState one;
    auto st = stroke(added++, 1000);
    one.strokes[st.id] = st;
    client::sidecar::sync_to_doc(one, doc);
  };
  Side ours, ref;
  auto timed = [&](Side& side, auto&& save) {
    add_one();
    reset_peak();
    const double before = status_mib("VmRSS");
    const auto t = bench::Clock::now();
    save();
    side.ms.push_back(bench::ms_since(t));
    side.rise.push_back(status_mib("VmHWM") - before);
  };
  for (int r = 0; r < runs; ++r) {
    bench::in_turn(
        r,
        [&] {
          timed(ours, [&] {
            if (as::autosave_annotations(state, in, kQuiet) != as::AutosaveResult::Written) std::abort();
          });
        },
        [&] { timed(ref, [&] { streamed(state, in); }); });
  }
  std::printf("autosave of %d strokes with a %.1f MB PDF (processor %d, %d runs, median [low-high])\n", strokes,
              double(pdf->size()) / 1e6, cpu, runs);
  std::printf("  encoded in memory, then written: %s ms on the calling thread, resident memory +%s MiB\n",
              bench::show(bench::spread(ours.ms), 1).c_str(), bench::show(bench::spread(ours.rise), 1).c_str());
  std::printf("  streamed into the file:          %s ms on the calling thread, resident memory +%s MiB\n",
              bench::show(bench::spread(ref.ms), 1).c_str(), bench::show(bench::spread(ref.rise), 1).c_str());
  fs::remove(client::sidecar::sidecar_path(*in.path));
  return 0;
}
