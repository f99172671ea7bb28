/*
 * Supplies a page's masking tapes to the board's layers and starts a timed flash on a single tape.
 * Both paths use the flash tracker and millisecond clock held in the overlays' state.
 */
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_parts.hpp"
#include "client/src/app/overlays_state.hpp"

#include "client/src/app/board_state.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::overlays {

namespace ov = canvas::overlays;
using theme::Vec2;
using namespace parts;

namespace parts {

void tape_layer(PdfViewerApp& app, const canvas::paint::MarkupSeams* seams, std::optional<Vec2> hover) {
  OverlaysState& o = state(app);
  // The hover point is copied now, but the document, clock and seams are read when the layer is
  // called, so `seams` must still be alive then, and non-null if a document is open.
  o.layers.tapes = [&o, &app, seams, hover](std::uint16_t p) {
    ov::TapeLayerInput in;
    if (app.annotations->doc) in.tapes = ov::tapes_on_page(*app.annotations->doc, p, o.tapes, o.now_ms, *seams);
    in.hover = hover;
    if (app.board->tools) in.playing_id = instrument_audition::playing_tape(app);
    // Worked out only when called; with no score reading the answer is false.
    in.has_hidden_notes = [&app](const shared::masking_tape::MaskingTapeData& t) {
      const auto reading = modals::score_reading(app);
      return reading && !notation_tools::hidden_notes_under(reading.get(), t, 1).empty();
    };
    return in;
  };
}

}  // namespace parts

bool flash_tape(PdfViewerApp& app, const std::string& id, std::uint32_t length_ms) {
  if (!app.annotations->doc) return false;
  OverlaysState& o = state(app);
  const notation_tools::TapeContext shared_context = tape_context(app);
  // Rebuilt around the tracker that the tape layer reads, with the room flags carried over by
  // hand.
  notation_tools::TapeContext c{shared_context.doc, shared_context.state, o.tapes, shared_context.local_user};
  c.in_room = shared_context.in_room;
  c.is_host = shared_context.is_host;
  c.clock_ms = [&o] { return o.now_ms; };
  // A refused flash returns before anything is marked changed.
  if (!notation_tools::flash_masking_tape(c, id, length_ms)) return false;
  mark_changed(app);
  return true;
}

}  // namespace client::app::overlays
