// The overlays bench's page: its document and layers' inputs (see canvas_overlays_bench.cpp).
#include <fmt/format.h>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "bench/canvas_overlays/canvas_overlays_scene.hpp"
#include "client/src/model/stamps.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace canvas_overlays_bench {

// Fills the scene in two ways: the comment, pins and takes are encoded into maps of the document
// within one write transaction, while tapes and beacons are plain structs appended to the scene's
// vectors, so a second call would append them again. The painting input made afterwards points at
// the scene's document, so the scene must outlive it.
void fill(Scene& s) {
  auto comments = s.doc.get_or_insert_map("comments_map");
  auto audios = s.doc.get_or_insert_map("audios_map");
  auto takes = s.doc.get_or_insert_map("audio_takes_map");
  auto txn = s.doc.transact_mut();
  comments.insert(*txn, s.open.id, crdt::Value::bytes(base::encode_record(s.open)));
  for (int i = 0; i < 20; ++i) {
    // Pins share y 0.9 and run from x 0.05 (pin0) to 0.905 (pin19), each with 176,400 bytes.
    model::AudioData pin{fmt::format("pin{}", i),
                         "ana",
                         0,
                         {0.05f + 0.045f * float(i), 0.9f},
                         std::vector<std::uint8_t>(88'200 * 2, std::uint8_t(i))};
    audios.insert(*txn, pin.id, crdt::Value::bytes(base::encode_record(pin)));
    for (int k = 0; k < 3; ++k) {
      const shared::audio_echo::EchoTake take{pin.id, fmt::format("student{}", k), 2.0f,
                                              std::vector<std::uint8_t>(64'044, std::uint8_t(k))};
      // The pin's id in the key, as in pin3-take1, keeps the takes of different pins apart in the
      // one map.
      takes.insert(*txn, fmt::format("{}-take{}", pin.id, k), crdt::Value::bytes(take.encode()));
    }
  }
  for (int i = 0; i < 40; ++i) {
    overlays::TapeOnPage t;
    t.tape.id = fmt::format("tape{}", i);
    t.tape.created_at = i;
    // Integer division picks the row: tape 25 starts at x 0.15, y 0.4.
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
  // 600 is the width of page_rect, 700 less 100, so the two must change together.
  in.placement.scale = 600.0f / 595;
  in.doc = &s.doc;
  return in;
}

}  // namespace canvas_overlays_bench
