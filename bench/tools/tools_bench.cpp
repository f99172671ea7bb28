// A 40-page score with 5,000 marks (strokes, stamps, texts, comments, barres) spread over its
// pages and 20 audio pins of 1 MB each. Each run hit-tests 200 points of one page: ours with the
// per-entry decode cache (warm), the reference the same search over the same document decoding
// every record on every call. The two alternate run by run; medians per call with the lowest and
// highest run are printed. Then a 120-frame Mover drag of one 1 MB pin, and how much the encoded
// document state grew. Usage: tessaline_bench_tools [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/canvas/hit_test.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/mover.hpp"

namespace {

namespace tt = client::tools;
namespace hit = client::canvas::hit_test;
namespace crdt = platform::crdt;
using Clock = std::chrono::steady_clock;

template <class R>
void put(crdt::TransactionMut& txn, std::string_view map, const R& r) {
  auto m = txn.get_or_insert_map(map);
  m.insert(txn, r.id, crdt::Value::bytes(tt::view_frame::encode(r)));
}

void fill(crdt::Doc& doc) {
  auto txn = doc.transact_mut();
  uint32_t seed = 7;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 5000; ++i) {
    const auto page = static_cast<uint16_t>(i % 40);
    const std::string id = fmt::format("mark-{}", i);
    switch (i % 5) {
      case 0: {
        client::model::StrokeData s;
        s.id = id;
        s.author = "ana";
        s.page_index = page;
        float x = rnd(), y = rnd();
        for (int k = 0; k < 40; ++k) s.points.push_back({x + 0.002f * k, y + 0.001f * k});
        put(*txn, "strokes_map", s);
        break;
      }
      case 1: {
        client::model::ZorvStampData z;
        z.id = id;
        z.author = "ana";
        z.page_index = page;
        z.pos = {rnd(), rnd()};
        put(*txn, "zorv_stamps_map", z);
        break;
      }
      case 2: {
        client::model::TextData t;
        t.id = id;
        t.author = "bo";
        t.page_index = page;
        t.pos = {rnd(), rnd()};
        t.text = "dolce e cantabile";
        put(*txn, "texts_map", t);
        break;
      }
      case 3: {
        client::model::CommentData c;
        c.id = id;
        c.author = "bo";
        c.page_index = page;
        c.pos = {rnd(), rnd()};
        c.text = "Breathe before the phrase.";
        put(*txn, "comments_map", c);
        break;
      }
      default: {
        client::model::BarreData b;
        b.id = id;
        b.author = "ana";
        b.page_index = page;
        b.start = {rnd(), rnd()};
        b.end = {b.start[0] + 0.05f, b.start[1]};
        put(*txn, "barres_map", b);
      }
    }
  }
  for (int i = 0; i < 20; ++i) {
    client::model::AudioData a;
    a.id = fmt::format("pin-{}", i);
    a.author = "ana";
    a.page_index = static_cast<uint16_t>(i * 2);
    a.pos = {rnd(), rnd()};
    a.wav_bytes.assign(1u << 20, static_cast<uint8_t>(i));
    put(*txn, "audios_map", a);
  }
}

struct Stats {
  double median, low, high;
};
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  crdt::Doc doc;
  fill(doc);
  hit::MarkCache cache(doc);
  const tt::MarkFilter all = [](std::string_view, std::string_view) { return true; };
  std::vector<tt::HitPoint> points;
  for (int i = 0; i < 200; ++i)
    points.push_back(tt::HitPoint{(i % 20) / 20.0f + 0.01f, (i / 20) / 10.0f + 0.03f, 900, 1200, 1.5f});
  std::size_t sink = 0;
  auto pass = [&](hit::MarkCache* c) {
    auto txn = doc.transact();
    const auto t0 = Clock::now();
    for (const auto& p : points) sink += hit::hit_test_where(7, doc, *txn, all, p, {}, c).has_value();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / points.size();
  };
  pass(&cache);  // warm the cache once
  std::vector<double> ours, reference;
  for (int r = 0; r < runs; ++r) {
    ours.push_back(pass(&cache));
    reference.push_back(pass(nullptr));
  }
  const auto o = stats(ours), f = stats(reference);
  fmt::print("hit_test_where, page 7 of 40, 5,000 marks + 20 audio pins of 1 MB, {} runs x {} calls\n", runs,
             points.size());
  fmt::print("  cached:          median {:.4f} ms/call [{:.4f} - {:.4f}]\n", o.median, o.low, o.high);
  fmt::print("  decode afresh:   median {:.4f} ms/call [{:.4f} - {:.4f}]\n", f.median, f.low, f.high);
  fmt::print("  ratio (afresh / cached): {:.1f}x   (hits {})\n", f.median / o.median, sink);

  // 120 drag frames of one 1 MB pin with the Mover.
  client::sidecar::SidecarState state;
  std::optional<tt::SelectedItem> selection = tt::SelectedItem{tt::SelKind::Audio, "pin-0"};
  tt::MoverTarget target{doc, state, 40};
  target.selection = &selection;
  const auto before = doc.encode_state_as_update_v1().size();
  for (int i = 0; i < 120; ++i) {
    tt::PageToolInput in;
    in.page_rect = {0, 0, 900, 1200};
    in.response.dragged = true;
    in.response.drag_delta = {1.0f, 0.5f};
    tt::drag_selection(tt::ToolType::Mover, in, target);
  }
  const auto after = doc.encode_state_as_update_v1().size();
  fmt::print("120-frame drag of a 1 MB pin: encoded state {} -> {} bytes (+{} bytes)\n", before, after,
             static_cast<long long>(after) - static_cast<long long>(before));
  return 0;
}
