#include "client/src/overlays/overlays_page.hpp"
#include "client/src/overlays/overlays_state.hpp"

#include "client/src/notation_tools/masking_tape_tool.hpp"

namespace client::overlays::page_step {

namespace ov = canvas::overlays;
using theme::Vec2;

void tape_layer(OverlaysState& o, const platform::crdt::Doc* doc, const PageCalls& calls,
                const canvas::paint::MarkupSeams* seams, std::optional<Vec2> hover) {
  o.layers.tapes = [&o, doc, calls, seams, hover](std::uint16_t p) {
    ov::TapeLayerInput in;
    if (doc)
      in.tapes = ov::tapes_on_page(*doc, p, o.tapes, o.now_ms, *seams,
                                   [&o, calls](std::string_view id) { return calls->mask_cover(id, o.now_ms); });
    in.hover = hover;
    in.playing_id = calls->playing_tape();
    in.has_hidden_notes = [calls](const shared::masking_tape::MaskingTapeData& t) { return calls->has_hidden_notes(t); };
    return in;
  };
  // A tape's flash or unveiling is drawn from the clock: while one runs, the page's paint asks
  // for the next frame.
  o.layers.tape_flash_running = [&o] { return o.tapes.is_animating(o.now_ms); };
}

}  // namespace client::overlays::page_step
