// The pen's reach into the instrument tools' state: a fingering stamp picked on its dial is placed
// as the stamp tool places it, and the notation palette opens where the pen was held.
#include "client/src/overlays/overlays_pen.hpp"

#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/tool_styles.hpp"

namespace client::overlays::pen {

std::string place_pen_stamp(const OverlaysPenInputs& in, BoardTools& t, const tools::magic_pen::PenHost& host,
                            tools::ToolType kind, std::uint8_t value, std::uint16_t page, std::array<float, 2> at) {
  instrument_tools::StampTarget target{*in.doc, *in.written, in.me};
  target.color = in.styles->zorv_color;
  target.size = in.styles->zorv_size;
  target.selection = &t.selection;
  target.broadcast = [&host] { host.mark_changed(); };
  return instrument_tools::place_fingering_stamp(target, kind, page, at, value, "string-");
}

void open_pen_palette(BoardTools& t, std::uint16_t page, std::array<float, 2> at) {
  tools::notation::open_notation_palette(t.instruments->palette, page, at[0], at[1]);
}

}  // namespace client::overlays::pen
