// The work the document commands do in every frame with 10,000 marks (or as many as asked) and a
// 20 MB PDF open: the PDF's key, the score-map refresh and the transposition refresh with nothing
// changed, and the rehearsal timeline's fingerprint of the document while the timeline is open.
// The reference answers the same per-frame questions (has another PDF opened, has the timeline's
// set of marks changed) in the same state by hashing the whole PDF and re-encoding the whole
// document, the way a content digest would. Ours and the reference alternate run by run; each run
// is the mean CPU time of one frame over many frames. Prints medians with the lowest and highest
// run.
// Usage: tessaline_bench_document_actions [runs] [marks]
#include <cstdio>
#include <cstdlib>
#include <random>

#include "base/src/codec_templates.hpp"
#include "base/src/hash.hpp"
#include "base/src/uuid.hpp"
#include "bench/support/measure.hpp"
#include "client/src/document_actions/pdf_key.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/document_actions/transposition.hpp"
#include "client/src/model/marks.hpp"

namespace {

using namespace client::document_actions;

struct IdleEngine : TransposeEngine {
  unsigned long long builds = 0;
  FixedScore fixed_score(std::shared_ptr<const Pages> pages, const TranspositionFixes&) override {
    ++builds;
    return FixedScore{std::move(pages), {}};
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  const int marks = argc > 2 ? std::atoi(argv[2]) : 10000;
  constexpr int kFrames = 200;
  std::mt19937 rng(1);
  Bytes filled(20u << 20);
  for (auto& b : filled) b = static_cast<std::uint8_t>(rng());
  const base::SharedBytes pdf = std::move(filled);

  platform::crdt::Doc doc;
  {
    auto strokes = doc.get_or_insert_map("strokes_map");
    auto texts = doc.get_or_insert_map("texts_map");
    auto txn = doc.transact_mut();
    for (int i = 0; i < marks; ++i) {
      const std::string id = base::uuid_v7_at(1700000000000ull + static_cast<std::uint64_t>(i) * 250);
      if (i % 2) {
        client::model::StrokeData s{id, "Ana", 0, {{0.1f, 0.1f}, {0.2f, 0.3f}, {0.4f, 0.2f}}, {0, 0, 0, 255}, 2.0f};
        strokes.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(s)));
      } else {
        client::model::TextData t{id, "Ana", 0, {0.5f, 0.5f}, "cresc.", {0, 0, 0, 255}, 12.0f};
        texts.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(t)));
      }
    }
    auto map = txn->get_or_insert_map("score_map_map");
    map.insert(*txn, "map", platform::crdt::Value(std::string_view("[1,2]")));
  }

  IdleEngine transpose_engine;
  ScoreMapState map_state;
  refresh_score_map(map_state, doc);
  Transposition transposition;
  auto reading = std::make_shared<const Reading>(Reading{4, true, std::make_shared<const Pages>(4)});
  TranspositionInputs inputs{&pdf, reading, {"patch-1"}};
  refresh_transposition(transposition, transpose_engine, inputs);
  RehearsalTimeline timeline;
  auto tool = client::tools::ToolType::None;
  bool editing = false, selection = false;
  toggle_rehearsal_timeline(timeline, doc, true, TimelineLockTarget{tool, false, editing, selection});

  std::uint64_t sink = 0;
  auto ours = [&] {
    const double t = bench::cpu_ms();
    for (int f = 0; f < kFrames; ++f) {
      sink += pdf_key(*pdf);
      refresh_score_map(map_state, doc);
      refresh_transposition(transposition, transpose_engine, inputs);
      refresh_timeline_index(timeline, doc);
    }
    return (bench::cpu_ms() - t) / kFrames;
  };
  auto reference = [&] {
    const double t = bench::cpu_ms();
    for (int f = 0; f < kFrames / 20; ++f) {
      sink += base::siphash13(*pdf);
      auto txn = doc.transact();
      const auto update = txn->encode_state_as_update_v1();
      sink += base::siphash13(update);
    }
    return (bench::cpu_ms() - t) / (kFrames / 20);
  };
  auto part = [&](const char* what, const std::function<void()>& fn) {
    const double t = bench::cpu_ms();
    for (int f = 0; f < kFrames; ++f) fn();
    std::printf("  %-22s %.4f ms per frame\n", what, (bench::cpu_ms() - t) / kFrames);
  };
  std::printf("one run of each part:\n");
  part("pdf_key", [&] { sink += pdf_key(*pdf); });
  part("score-map refresh", [&] { refresh_score_map(map_state, doc); });
  part("transposition refresh", [&] { refresh_transposition(transposition, transpose_engine, inputs); });
  part("timeline refresh", [&] { refresh_timeline_index(timeline, doc); });
  {
    // A mark edited in place every frame (a drag at the present while the timeline is open).
    const std::string id = base::uuid_v7_at(1700000000000ull + 250);
    auto strokes = doc.get_or_insert_map("strokes_map");
    float x = 0.1f;
    part("edit in place + refresh", [&] {
      client::model::StrokeData st{id, "Ana", 0, {{x, 0.1f}}, {0, 0, 0, 255}, 2.0f};
      x += 1e-4f;
      {
        auto txn = doc.transact_mut();
        strokes.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(st)));
      }
      refresh_timeline_index(timeline, doc);
    });
  }
  {
    // A mark added in one frame and removed in the next (a stroke drawn, then undone) while the
    // timeline is open.
    auto strokes = doc.get_or_insert_map("strokes_map");
    std::uint64_t n = 0;
    std::string id;
    part("add or remove + refresh", [&] {
      {
        auto txn = doc.transact_mut();
        if (id.empty()) {
          id = base::uuid_v7_at(1700000000000ull + 5000 + (n++ % 1000));
          client::model::StrokeData st{id, "Ana", 0, {{0.2f, 0.2f}}, {0, 0, 0, 255}, 2.0f};
          strokes.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(st)));
        } else {
          strokes.remove(*txn, id);
          id.clear();
        }
      }
      refresh_timeline_index(timeline, doc);
    });
  }
  {
    // The fingerprint itself, as every frame pays it while the timeline is open.
    auto txn = doc.transact();
    part("timeline fingerprint", [&] { sink += fingerprint(doc, *txn).hash; });
  }
  bench::Paired p;
  for (int r = 0; r < runs; ++r) {
    const double a = ours();
    const double b = reference();
    p.add(a, b);
  }
  std::printf("per-frame work, %d marks, 20 MB PDF (CPU ms per frame, %d runs, median [min-max])\n", marks, runs);
  std::printf("  ours:      %s\n", bench::show(bench::spread(p.ours), 4).c_str());
  std::printf("  reference: %s  (whole-PDF hash and whole-document digest)\n", bench::show(bench::spread(p.ref), 4).c_str());
  std::printf("  ratio:     %s\n", bench::show(p.ratio(), 5).c_str());
  std::printf("  fixed-score builds: %llu (1 expected: nothing changed)\n",
              transpose_engine.builds);
  return sink == 42 ? 1 : 0;
}
