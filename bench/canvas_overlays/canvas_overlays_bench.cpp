// Thread CPU time of one board frame of a page with its overlays: an open comment window, 40
// masking tapes (one hovered), 20 audio pins carrying 2 s recordings with three 2 s takes each
// (their badges painted) and 8 live arrival beacons, painted as shapes with the comment window
// drawn in a headless toolkit context. The reference runs the same frame but reads the pins as a
// painter without the pin cache would: every pin's record decoded whole, recording included,
// twice (once for the take authors, once to paint), and every take decoded whole with its note.
// The two alternate run by run, each side first in turn; medians with their spread.
#include <fmt/format.h>

#include <cstdio>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "bench/support/headless_gui.hpp"
#include "bench/support/measure.hpp"
#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/model/stamps.hpp"
#include "client/src/theme/draw.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace {

using namespace client;
using namespace client::canvas;
namespace crdt = platform::crdt;

struct Scene {
  crdt::Doc doc;
  overlays::CommentLayerState comments;
  overlays::PinCache pins;
  std::vector<overlays::TapeOnPage> tapes;
  overlays::PresenterFlashes flashes;
  std::vector<sync::markup_flash::ActiveBeacon> beacons;
  model::CommentData open{"c0", "ana", 0, {0.5f, 0.3f}, "Keep the **bow** light here, then crescendo.", {255, 0, 0, 255},
                          1'709'164'800'000};
};

void fill(Scene& s) {
  auto comments = s.doc.get_or_insert_map("comments_map");
  auto audios = s.doc.get_or_insert_map("audios_map");
  auto takes = s.doc.get_or_insert_map("audio_takes_map");
  auto txn = s.doc.transact_mut();
  comments.insert(*txn, s.open.id, crdt::Value::bytes(base::encode_record(s.open)));
  for (int i = 0; i < 20; ++i) {
    model::AudioData pin{fmt::format("pin{}", i), "ana", 0, {0.05f + 0.045f * float(i), 0.9f},
                         std::vector<std::uint8_t>(88'200 * 2, std::uint8_t(i))};
    audios.insert(*txn, pin.id, crdt::Value::bytes(base::encode_record(pin)));
    for (int k = 0; k < 3; ++k) {
      const shared::audio_echo::EchoTake take{pin.id, fmt::format("student{}", k), 2.0f,
                                              std::vector<std::uint8_t>(64'044, std::uint8_t(k))};
      takes.insert(*txn, fmt::format("{}-take{}", pin.id, k), crdt::Value::bytes(take.encode()));
    }
  }
  for (int i = 0; i < 40; ++i) {
    overlays::TapeOnPage t;
    t.tape.id = fmt::format("tape{}", i);
    t.tape.created_at = i;
    const float x = 0.05f + 0.02f * float(i % 20), y = 0.1f + 0.3f * float(i / 20);
    t.tape.start = {x, y};
    t.tape.end = {x + 0.15f, y + 0.08f};
    t.opacity = 0.8f;
    s.tapes.push_back(t);
  }
  for (int i = 0; i < 8; ++i) {
    sync::markup_flash::ActiveBeacon b;
    b.core_radius = 20;
    b.core_alpha = 0.5f;
    b.ring_radius = 30;
    b.ring_alpha = 0.6f;
    b.pos = {0.1f * float(i + 1), 0.5f};
    s.beacons.push_back(b);
  }
  s.comments.open_id = s.open.id;
}

paint::MarkupInput page(const Scene& s) {
  paint::MarkupInput in;
  in.placement.page_index = 0;
  in.placement.page_rect = {{100, 50}, {700, 900}};
  in.placement.visible = {{0, 0}, {1280, 800}};
  in.placement.scale = 600.0f / 595;
  in.doc = &s.doc;
  return in;
}

// One frame; `whole_pins` decodes every pin twice the way the reference does.
std::size_t frame(Scene& s, bench::HeadlessGui& gui, bool whole_pins) {
  std::size_t shapes = 0;
  gui.frame([&] {
    std::vector<model::CommentData> window;
    s.comments.open_window = [&](const model::CommentData& c, theme::Vec2 at) {
      overlays::CommentWindowFacts f;
      f.comment = &c;
      f.own = true;
      overlays::show_comment_window(at, f);
    };
    std::vector<overlays::PinPlace> decoded;
    overlays::PageLayers layers;
    layers.comments = &s.comments;
    const overlays::TakeViewer viewer{"ana", shared::audio_echo::TakeRole::Guest};
    if (!whole_pins) {
      auto txn = s.doc.transact();
      s.pins.refresh(s.doc, *txn, viewer);
      layers.pins = &s.pins;
      layers.takes = [&s](const std::string& pin) {
        overlays::PinTakes t;
        const auto it = s.pins.take_counts().find(pin);
        if (it == s.pins.take_counts().end()) return t;
        t.count = it->second;
        t.new_take = s.pins.has_new_takes(pin);
        t.text_size = theme::measure_text("\u266A" + std::to_string(t.count), 10);
        return t;
      };
    }
    layers.tapes = [&](std::uint16_t) {
      overlays::TapeLayerInput t;
      t.tapes = s.tapes;
      t.hover = theme::Vec2{0.12f, 0.14f};
      t.has_hidden_notes = [](const auto&) { return true; };
      return t;
    };
    layers.flashes = &s.flashes;
    layers.beacons = s.beacons;
    paint::MarkupInput in = page(s);
    overlays::install_page_layers(in, layers);
    if (whole_pins) {
      in.hooks[overlays::kAudioLayer] = [&](paint::LayerContext& ctx) {
        namespace echo = shared::audio_echo;
        std::map<std::string, std::string> authors;
        std::map<std::string, overlays::PinTakes> by_pin;
        for (int pass = 0; pass < 2; ++pass) {
          ctx.doc->get_map("audios_map")->for_each(*ctx.txn, [&](std::string_view, const crdt::Value& v) {
            auto pin = base::decode_lenient<model::AudioData>(v.as_bytes());
            if (!pin) return;
            if (pass == 0) {
              authors[pin->id] = pin->author;
              return;
            }
            overlays::PinTakes t = by_pin[pin->id];
            t.text_size = theme::measure_text("\u266A" + std::to_string(t.count), 10);
            overlays::paint_audio_pin(ctx.out.shapes, ctx.frame.norm(pin->pos), false, t);
          });
          if (pass == 1) break;
          const auto notes = ctx.doc->get_map("audio_take_notes_map");
          ctx.doc->get_map("audio_takes_map")->for_each(*ctx.txn, [&](std::string_view key, const crdt::Value& v) {
            auto take = echo::EchoTake::decode(v.as_bytes());
            if (!take) return;
            overlays::PinTakes& t = by_pin[take->parent_id];
            ++t.count;
            std::optional<echo::TakeNote> note;
            if (notes)
              if (const crdt::Value* n = notes->get(*ctx.txn, key); n && n->is_bytes()) note = echo::TakeNote::decode(n->as_bytes());
            const auto a = authors.find(take->parent_id);
            if (a != authors.end() && echo::is_new_for(a->second, viewer.user, viewer.role, note)) t.new_take = true;
          });
        }
      };
    }
    shapes = paint::paint_page_markups(in).shapes.size();
  });
  return shapes;
}

}  // namespace

int main() {
  Scene s;
  fill(s);
  bench::HeadlessGui gui(theme::AppTheme::SonataGold, {1280, 800}, {400, 300});
  const std::size_t a = frame(s, gui, false), b = frame(s, gui, true);
  if (a != b) std::fprintf(stderr, "the two sides painted %zu and %zu shapes\n", a, b);
  constexpr int kRuns = 300;
  bench::Paired p;
  for (int i = 0; i < kRuns; ++i) {
    const bool ours_first = i % 2 == 0;
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool run_ours = (side == 0) == ours_first;
      const double t0 = bench::thread_cpu_ms();
      frame(s, gui, !run_ours);
      (run_ours ? ours : ref) = bench::thread_cpu_ms() - t0;
    }
    p.add(ours, ref);
  }
  std::printf("board frame with overlays (%zu shapes), %d alternating runs, thread CPU ms: %s\n", a, kRuns,
              bench::show(bench::spread(p.ours), 3).c_str());
  std::printf("same frame decoding the pins whole twice: %s\n", bench::show(bench::spread(p.ref), 3).c_str());
  std::printf("ratio ours/reference: %s (goal: ours under 2 ms)\n", bench::show(p.ratio(), 3).c_str());
  return 0;
}
