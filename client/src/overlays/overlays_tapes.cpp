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
    if (doc) in.tapes = ov::tapes_on_page(*doc, p, o.tapes, o.now_ms, *seams);
    in.hover = hover;
    in.playing_id = calls->playing_tape();
    in.has_hidden_notes = [calls](const shared::masking_tape::MaskingTapeData& t) { return calls->has_hidden_notes(t); };
    return in;
  };
}

bool flash_tape(OverlaysState& o, const notation_tools::TapeContext& shared_context, const std::string& id,
                std::uint32_t length_ms) {
  notation_tools::TapeContext c{shared_context.doc, shared_context.state, o.tapes, shared_context.local_user};
  c.in_room = shared_context.in_room;
  c.is_host = shared_context.is_host;
  c.timeline_locked = shared_context.timeline_locked;
  c.clock_ms = [&o] { return o.now_ms; };
  return notation_tools::flash_masking_tape(c, id, length_ms);
}

}  // namespace client::overlays::page_step
