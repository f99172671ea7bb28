// What a pointer move of the Eraser costs where nothing lies under it (tape test, then every
// kind searched to the end, every record of the score decoded), against the 16.7 ms of a frame:
// a page of 400 marks in a score of 2,000, a page of 125 in a score of 5,000 (strokes, stamps,
// texts, comments, barres spread over the pages), and that score with 20 audio pins of 1 MB.
// Medians per move with the lowest and highest run. Then a 120-frame Mover drag of one 1 MB pin,
// and how much the encoded document state grew. Usage: tessaline_bench_tools [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/canvas/page_mover.hpp"

namespace {

namespace tt = client::tools;
namespace pm = client::canvas::page_mover;
namespace hit = client::canvas::hit_test;
namespace crdt = platform::crdt;
using Clock = std::chrono::steady_clock;

template <class R>
void put(crdt::TransactionMut& txn, std::string_view map, const R& r) {
  auto m = txn.get_or_insert_map(map);
  m.insert(txn, r.id, crdt::Value::bytes(client::canvas::view_frame::encode(r)));
}

void fill(crdt::Doc& doc, int marks, int pages, int pins) {
  auto txn = doc.transact_mut();
  uint32_t seed = 7;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < marks; ++i) {
    const auto page = static_cast<uint16_t>(i % pages);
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
  for (int i = 0; i < pins; ++i) {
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

// Eraser pointer moves over one page at points where nothing lies, so that the document stays as
// it was from run to run.
void eraser_moves(const char* what, int marks, int pages, int pins, int runs) {
  crdt::Doc doc;
  fill(doc, marks, pages, pins);
  const auto page = static_cast<uint16_t>(std::min(7, pages - 1));
  client::sidecar::SidecarState state;
  tt::AccessContext ctx;
  ctx.local_user = "ana";
  const tt::MarkFilter all = [](std::string_view, std::string_view) { return true; };
  std::vector<tt::HitPoint> misses;
  for (int i = 0; i < 4000 && misses.size() < 200; ++i) {
    const tt::HitPoint p{(i * 37 % 63) / 63.0f + 0.004f, (i * 53 % 64) / 64.0f + 0.002f, 900, 1200, 1.5f};
    auto txn = doc.transact();
    if (!hit::hit_test_where(page, *txn, all, p.x, p.y, p.W, p.H, p.scale)) misses.push_back(p);
  }
  const hit::Searcher search;
  tt::OwnerErase queue;
  std::size_t erased = 0;
  std::vector<double> moves;
  for (int r = 0; r < runs; ++r) {
    tt::EraseTarget t{doc, state};
    t.hits = &search;
    const auto t0 = Clock::now();
    for (const auto& p : misses) erased += tt::erase_at(ctx, queue, t, page, p) != tt::EraseOutcome::Nothing;
    moves.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / misses.size());
  }
  const auto m = stats(moves);
  fmt::print("Eraser pointer move, {}: {} runs x {} moves (erased {})\n", what, runs, misses.size(), erased);
  fmt::print("  median {:.4f} ms/move [{:.4f} - {:.4f}], {:.1f}% of a 16.7 ms frame\n", m.median, m.low, m.high,
             100.0 * m.median / 16.7);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  eraser_moves("page 5 of 5 with 400 marks, 2,000 in the score", 2000, 5, 0, runs);
  eraser_moves("page 7 of 40 with 125 marks, 5,000 in the score", 5000, 40, 0, runs);
  eraser_moves("page 7 of 40 with 125 marks, 5,000 in the score + 20 audio pins of 1 MB", 5000, 40, 20, runs);
  crdt::Doc doc;
  fill(doc, 5000, 40, 20);

  // 120 drag frames of one 1 MB pin with the Mover.
  client::sidecar::SidecarState state;
  std::optional<tt::SelectedItem> selection = tt::SelectedItem{tt::selected::Audio{"pin-0"}};
  pm::MoverTarget target{doc, state, 40};
  target.selection = &selection;
  const auto before = doc.encode_state_as_update_v1().size();
  for (int i = 0; i < 120; ++i) {
    tt::PageToolInput in;
    in.page_rect = {0, 0, 900, 1200};
    in.response.dragged = true;
    in.response.drag_delta = {1.0f, 0.5f};
    pm::drag_selection(tt::ToolType::Mover, in, target);
  }
  const auto after = doc.encode_state_as_update_v1().size();
  fmt::print("120-frame drag of a 1 MB pin: encoded state {} -> {} bytes (+{} bytes)\n", before, after,
             static_cast<long long>(after) - static_cast<long long>(before));
  return 0;
}
