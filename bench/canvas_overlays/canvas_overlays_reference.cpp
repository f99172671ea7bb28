// The overlays bench's reference: the audio pins read from their whole records (see
// canvas_overlays_bench.cpp).
#include <map>
#include <optional>
#include <string>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "bench/canvas_overlays/canvas_overlays_scene.hpp"
#include "client/src/model/stamps.hpp"
#include "client/src/theme/draw.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace canvas_overlays_bench {

// Replaces the audio layer's hook, so it must run after `install_page_layers`. The hook keeps a
// reference to `viewer`, which has to live until the page is painted.
void install_whole_pins_reference(paint::MarkupInput& in, const overlays::TakeViewer& viewer) {
  in.hooks[overlays::kAudioLayer] = [&viewer](paint::LayerContext& ctx) {
    namespace echo = shared::audio_echo;
    std::map<std::string, std::string> authors;
    std::map<std::string, overlays::PinTakes> by_pin;
    // Pass 0 gathers the authors, then the takes are tallied, and pass 1 paints with the finished
    // tallies. Joining the passes would remove the second whole decode that this side is there to
    // measure.
    for (int pass = 0; pass < 2; ++pass) {
      ctx.doc->get_map("audios_map")->for_each(*ctx.txn, [&](std::string_view, const crdt::Value& v) {
        auto pin = base::decode_lenient<model::AudioData>(v.as_bytes());
        if (!pin) return;
        if (pass == 0) {
          authors[pin->id] = pin->author;
          return;
        }
        // A pin without takes gets a default entry here.
        overlays::PinTakes t = by_pin[pin->id];
        overlays::paint_audio_pin(ctx.out.shapes, ctx.frame.norm(pin->pos), false, t);
      });
      // Leaves before the takes are read again, so a pin with three takes counts 3, not 6.
      if (pass == 1) break;
      const auto notes = ctx.doc->get_map("audio_take_notes_map");
      ctx.doc->get_map("audio_takes_map")->for_each(*ctx.txn, [&](std::string_view key, const crdt::Value& v) {
        auto take = echo::EchoTake::decode(v.as_bytes());
        if (!take) return;
        overlays::PinTakes& t = by_pin[take->parent_id];
        ++t.count;
        std::optional<echo::TakeNote> note;
        if (notes)
          if (const crdt::Value* n = notes->get(*ctx.txn, key); n && n->is_bytes())
            note = echo::TakeNote::decode(n->as_bytes());
        const auto a = authors.find(take->parent_id);
        // A take whose pin did not decode has no author entry and never sets `new_take`.
        if (a != authors.end() && echo::is_new_for(a->second, viewer.user, viewer.role, note)) t.new_take = true;
      });
    }
  };
}

}  // namespace canvas_overlays_bench
