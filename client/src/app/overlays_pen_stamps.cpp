/*
 * Links the magic pen to the instrument tools, placing fingering stamps and opening the notation
 * palette. Both work on the state the board's tools already hold, so pen stamps share their
 * selection and last placement.
 */
#include "client/src/app/overlays_parts.hpp"

#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::overlays::parts {

namespace {

instrument_tools::StampTarget fingering_target(PdfViewerApp& app) {
  BoardTools& t = *app.board->tools;
  // The document and t.written are dereferenced here, so both must exist before a stamp is placed.
  instrument_tools::StampTarget target{*app.annotations->doc, *t.written, app.local_participant_name()};
  target.color = app.tool_styles->zorv_color;
  // A size of zero or less leaves the target's own default in place.
  if (app.tool_styles->zorv_size > 0) target.size = app.tool_styles->zorv_size;
  // These pointers lead into the board's tools, so the target is built afresh for each stamp and
  // not kept.
  target.last_placed = &t.instruments->last_placed;
  target.selection = &t.selection;
  target.broadcast = [&app] { mark_changed(app); };
  return target;
}

}  // namespace

std::string place_pen_stamp(PdfViewerApp& app, tools::ToolType kind, std::uint8_t value, std::uint16_t page,
                            std::array<float, 2> at) {
  instrument_tools::StampTarget target = fingering_target(app);
  return instrument_tools::place_fingering_stamp(target, kind, page, at, value);
}

void open_pen_palette(PdfViewerApp& app, std::uint16_t page, std::array<float, 2> at) {
  notation_tools::open_notation_palette(app.board->tools->instruments->palette, page, at[0], at[1]);
}

}  // namespace client::app::overlays::parts
