#include "client/src/overlays/overlays_pen.hpp"

#include <imgui.h>

#include "base/src/uuid.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/canvas/painter/dials.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::overlays::pen {

namespace ov = canvas::overlays;
namespace mp = tools::magic_pen;
using theme::Rect;
using theme::Vec2;

bool barre_dial_stands(const OverlaysFrameState& o, const platform::crdt::Doc* doc) {
  if (!o.barre_dial) return false;
  if (!o.barre_dial->relabel_id || !doc) return true;
  auto txn = doc->transact();
  if (!txn) return true;
  return tools::read_record<model::BarreData>(*doc, *txn, tools::kinds::barre.map, *o.barre_dial->relabel_id)
      .has_value();
}

void close_barre_dial(OverlaysFrameState& o, app::BoardTools& t) {
  o.barre_dial.reset();
  o.barre_dial_centre.reset();
  t.page.bands.barre.clear();
}

// The barre dial on its page: a click in a sector stores the barre with that fret's label.
void barre_dial_page(OverlaysFrameState& o, const OverlaysPenInputs& in, mp::PenCalls& host, app::BoardTools& t,
                     const canvas::paint::PagePlacement& placement, const ov::editors::Target& target,
                     const std::optional<Rect>& bands_area) {
  if (!o.barre_dial) return;
  const std::uint16_t page_index = placement.page_index;
  OpenBarreDial& dial = *o.barre_dial;
  Vec2 anchor = dial.anchor;
  std::optional<model::BarreData> relabelled;
  // The barre to relabel is read from the document, not from the sidecar state: in a room that
  // state holds none of the room's marks, and a relabel there must not make a second barre.
  if (dial.relabel_id && in.doc) {
    if (auto txn = in.doc->transact())
      relabelled = tools::read_record<model::BarreData>(*in.doc, *txn, tools::kinds::barre.map, *dial.relabel_id);
    // A dial opened to relabel a barre stands on that barre: gone (a peer erased it), it shows
    // nowhere and reads no input; it waits for the barre, and the next barre line drawn, or the
    // next barre named for relabelling, takes its place.
    if (!relabelled) {
      o.barre_dial_centre.reset();
      return;
    }
    anchor = {relabelled->start[0], relabelled->start[1]};
  }
  if (relabelled ? relabelled->page_index != page_index : dial.page != page_index) return;
  const Rect full = placement.page_rect;
  const Vec2 centre{full.min.x + anchor.x * full.width(), full.min.y + anchor.y * full.height()};
  // In the part view the band holding the dial's centre works it, once a frame, and the pointer
  // counts as inside wherever it is on the board.
  if (bands_area && !placement.visible.contains(centre)) return;
  o.barre_dial_centre = centre;
  const Vec2 pointer = o.pointer.pos.value_or(centre);
  const tools::ToolStyles& styles = *in.styles;
  ov::editors::BarreDialFrame bf;
  bf.pointer_in_visible = bands_area ? bands_area->contains(pointer) : placement.visible.contains(pointer);
  bf.clicked = o.pointer.clicked;
  bf.escape = o.pointer.escape;
  bf.delta = {pointer.x - centre.x, pointer.y - centre.y};
  bf.fraction = styles.barre_fraction;
  bf.prefix = styles.barre_prefix;
  bf.relabel_id = dial.relabel_id;
  bf.fresh.id = base::uuid_v7();
  bf.fresh.author = in.me;
  bf.fresh.page_index = page_index;
  bf.fresh.start = {anchor.x, anchor.y};
  bf.fresh.end = {dial.end_x, anchor.y};
  bf.fresh.color = styles.barre_color;
  if (styles.barre_thickness > 0) bf.fresh.thickness = styles.barre_thickness;
  const ov::editors::BarreDialResult r = ov::editors::barre_dial_frame(target, bf);
  theme::Shapes face;
  canvas::painter::paint_barre_dial(face, centre, bf.delta);
  theme::paint(ImGui::GetForegroundDrawList(), face);
  o.pen_repaint = true;
  if (r.outcome == ov::editors::BarreDialResult::Outcome::Open) return;
  close_barre_dial(o, t);
  std::optional<tools::SelectedItem> placed;
  if (r.stored) {
    placed = tools::SelectedItem{tools::selected::Barre{r.stored->id}};
    // A relabelled barre is the one the user touched last, as a new one is.
    t.page.last_dial_barre = r.stored->id;
    host.mark_changed();
  }
  host.finish_magic_pen(tools::ToolType::Barre, placed);
}

}  // namespace client::overlays::pen
