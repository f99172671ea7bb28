#pragma once
// Placing line-like and boxed marks by a click or a rubber-band drag (barre, slur, metric ruler,
// masking tape), and the slur's own placement.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/model/marks.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/mark_edits.hpp"
#include "client/src/tools/page_input.hpp"
#include "shared/src/markup_access/markup_access.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::tools {

using PagePoint = std::pair<uint16_t, model::Point>;
using MarkFilterRef = std::function<bool(std::string_view id, std::string_view author)>;

// The pending drag of one tool: where it started and where it is now.
struct DragSlots {
  std::optional<PagePoint> start;
  std::optional<PagePoint> end;
  void clear() { start.reset(), end.reset(); }
};

struct LigadoStyle {
  std::string articulation;
  model::Color color = {0, 0, 0, 255};
  float thickness = 2.0f;
  float text_size = 12.0f;
};

struct ToolStyles;
// The slur tool's armed look: its colour, thickness, letter size and articulation.
LigadoStyle armed_ligado(const ToolStyles& styles);

struct PlaceTarget {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  bool in_room = false;
  std::string local_user;
  LigadoStyle ligado;
  std::string (*new_id)() = nullptr;
  const MarkEdits* edits = nullptr;  // the application's road to `place_ligado_returning_id`
};

// A slur from `start` (page fractions of the view) to `end`, or, when there is none or it lies
// less than 10 screen points away, a short level slur to the right. The bow is 0.22 of its
// on-screen length (8 to 60 points), downwards when the end is lower. Returns the new id.
std::string place_ligado_returning_id(PlaceTarget& target, uint16_t page, std::optional<model::Point> end,
                                      model::Point start, float W, float H);

// The same by the application's road when the target has it.
std::string place_ligado(PlaceTarget& target, uint16_t page, std::optional<model::Point> end, model::Point start,
                         float W, float H);

// What the rubber-band tools hand over when their drag ends (each owned by its tool's module).
struct RubberBandActions {
  // The barre dial opens for (start, page, end); without an end the dial stays closed.
  std::function<void(const std::optional<std::pair<PagePoint, model::Point>>&)> barre_drag_done;
  std::function<bool(model::Point start, std::optional<model::Point> end, float W, uint16_t page)> place_metric_ruler;
  // A click with the ruler tool between two notes of the ruler whose rhythm editor is open: true
  // when their beam was joined or split.
  std::function<bool(uint16_t page, model::Point at, float W, float H)> ruler_beam_click;
  std::function<bool(uint16_t page, std::optional<model::Point> end, model::Point start, float W, float H)>
      place_masking_tape;
  // A press on a tape's play badge: true when notes lie under the tape and their playback was
  // toggled (the press then ends there).
  std::function<bool(const std::string& tape_id)> tape_badge_press;
  // A tap on a tape: its flash or its covered ⇄ see-through toggle; true when it wrote.
  std::function<bool(const std::string& tape_id)> tap_masking_tape;
  // The topmost tape this user sees under a point (page size at zoom 1); unset, the document's
  // tapes are read here through the view filter.
  std::function<std::optional<shared::masking_tape::MaskingTapeData>(uint16_t page, Vec2 at, float W, float H)>
      masking_tape_at;
};

struct RubberBands {
  DragSlots barre, ligado, ruler, tape;
  DragSlots* of(ToolType tool);
};

// The rubber-band block of one page for one frame. `may_start`: nothing selected and the
// pointer not over a mark of the tool's kind (and, for the barre and slur, the magic-pen dial
// idle; for the tape, tools unlocked). True when a ruler was laid or a tape placed, and when a
// slur was laid in a room: the frame's document-changed flag.
bool page_rubber_band(ToolType tool, const PageToolInput& in, bool may_start, RubberBands& bands, PlaceTarget& target,
                      const RubberBandActions& actions);

// The tapes of a page in paint order (undecodable entries skipped), each with its key as its id.
std::vector<shared::masking_tape::MaskingTapeData> tapes_on_page(const platform::crdt::ReadTxn& txn,
                                                                 std::uint16_t page);

// The tape under a point (page fractions) of a page measuring w x h at zoom 1: of the tapes the
// user is shown (`view`), the last in paint order whose rectangle, grown by 4 units on every
// side, holds the point.
std::optional<shared::masking_tape::MaskingTapeData> masking_tape_at(const platform::crdt::Doc& doc,
                                                                     std::uint16_t page, Vec2 point, float w, float h,
                                                                     const MarkFilterRef& view);

// A tap on the page with the Masking Tape tool (or no tool): the topmost visible tape under the
// press point is tapped (it flashes when it has a flash length and the user is not a room guest,
// else it toggles between covered and see-through for the whole room). With the tool and a free
// click on bare paper a tape is placed. Returns whether the document changed.
bool page_tape_tap(ToolType tool, const PageToolInput& in, bool free_click, bool tools_locked,
                   const MarkFilterRef& view, PlaceTarget& target, const RubberBandActions& actions);

}  // namespace client::tools
