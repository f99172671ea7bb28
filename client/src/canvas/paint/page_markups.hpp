#pragma once
// Everything painted over one page's image, as one pass of strictly ordered layers: the reading
// layers, the highlighter slot, every kind of stored mark read from the collaborative document,
// the marks being drawn, then the overlays of other subsystems. The result is a list of shapes
// with the place where the highlighter ink goes; drawing it is the board's last step.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/geometry/geometry.hpp"
#include "client/src/highlighter_layer/highlighter_layer.hpp"
#include "client/src/canvas/paint/ink_layers.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::canvas::overlays {
struct ActionSlots;
}

namespace client::canvas::paint {

inline constexpr int kLayerCount = 52;
// The layer the highlighter ink is put in (it is collected until layer 33).
inline constexpr int kHighlighterSlotLayer = 5;
inline constexpr int kHighlighterLayer = 33;

// The root map a layer reads (layers 6 to 30); empty for the others.
std::string_view layer_map(int layer);

// What the page painting asks of the annotation tools and the document actions. Each has a
// stand-in until those land: every mark shown, nothing selected; a text is sized as its hit test
// sizes it.
struct MarkupSeams {
  std::function<bool(std::string_view id, std::string_view author)> shows_markup;
  std::function<bool(std::string_view map, std::string_view id)> is_selected;
  TextBox text_box;
  static MarkupSeams stand_in();
};

// What the tools are drawing at this moment.
struct MarksInProgress {
  std::optional<StrokeInProgress> stroke;
  std::optional<VoiceInProgress> voice;
  std::optional<DragInProgress> barre_drag;
  std::optional<DragInProgress> ligado_drag;
  LineToolStyle barre_style;
  LineToolStyle ligado_style;
  VoiceToolStyle voice_style;
  std::optional<std::string> editing_text_id;  // the text open in the in-place editor
  std::optional<std::string> editing_diagram_id;  // the chord diagram open in its editor over the page
  // The ruler the click track plays, with its phase (0 at the left end, 1 at the right).
  std::optional<std::string> playing_ruler;
  float ruler_phase = 0;
  // The ruler the rhythm editor stands beside (the selected ruler, else the one placed last):
  // where it is painted, with a custom rhythm, is the editor's anchor.
  std::optional<std::string> rhythm_editor_ruler;
  // A ruler being dragged out with the ruler tool's armed settings (points in the view frame).
  std::optional<DragInProgress> ruler_drag;
  shared::metric_ruler::MetricRulerConfig ruler_config;
  float ruler_size = 12;
  RecordColor ruler_color{212, 175, 55, 255};
  // The tool places rulers with a custom rhythm (still empty): shown with its two rhythm rails.
  bool ruler_beamed = false;
  // A hairpin being dragged out with the hairpin tool (points in the view frame), and the tool's
  // kind, aperture, style, colour and width as a record to copy.
  std::optional<DragInProgress> hairpin_drag;
  shared::hairpin_guide::HairpinGuideData hairpin_tool;
  // A bowed-string guide being drawn (points in the view frame), and the guide tool's kind, style,
  // colour and width as a record to copy.
  std::optional<DragInProgress> violin_guide_drag;
  shared::violin_guide::ViolinGuideData violin_guide_tool;
  // A piano guide being drawn, with the guide tool's kind, style, colour and width as a record to
  // copy (no notches).
  std::optional<DragInProgress> piano_guide_drag;
  shared::piano_guide::PianoGuideData piano_guide_tool;
  // A masking tape being dragged out with the tape tool's shape and look.
  std::optional<DragInProgress> tape_drag;
  shared::masking_tape::MaskShape tape_shape{};
  shared::masking_tape::TapeStyle tape_style{};
  bool voice_filter = false;
  std::uint8_t chosen_voice = 1;
};

// What a layer painted by another module gets: the frame, where to add shapes, the document and
// (for layers 6 to 39) the read transaction the pass holds open.
struct LayerContext {
  const PageFrame& frame;
  LayerOut out;
  const platform::crdt::Doc* doc;
  const platform::crdt::ReadTxn* txn;
  geometry::Rotation turn;
  const MarkupSeams& seams;
  // The board's action slots, where the open comment's window leaves what its buttons decided
  // (none: nothing takes them).
  overlays::ActionSlots* actions = nullptr;
};
using LayerHook = std::function<void(LayerContext&)>;

struct MarkupInput {
  PagePlacement placement;
  geometry::Rotation turn;  // the view turn of this frame
  const platform::crdt::Doc* doc = nullptr;
  MarkupSeams seams = MarkupSeams::stand_in();
  MarksInProgress drawing;
  // Plain translucent shapes for the highlighter, when no GPU multiply layer is installed.
  bool plain_highlighter = true;
  float pixels_per_point = 1;
  // The layers that other modules paint, by number (1..52); a layer without a hook is empty.
  std::array<LayerHook, kLayerCount + 1> hooks{};
  // Asked right after layer 4: whether a bar fix was written or deleted since it was last asked.
  std::function<bool()> take_fix_written;
  // The action slots of the board's per-frame record, handed to the layers (the comment window
  // fills them).
  overlays::ActionSlots* actions = nullptr;
};

struct PagePaint {
  theme::Shapes shapes;
  // The screen rectangle the rhythm editor's ruler was painted in, when it is on this page and
  // holds a custom rhythm.
  std::optional<Rect> rhythm_anchor;
  // The highlighter ink is drawn after shapes[0 .. highlighter_at) and before the rest.
  std::size_t highlighter_at = 0;
  // Runs of the shapes drawn cut to a rectangle, in the order of the shapes.
  std::vector<ClippedShapes> clipped;
  highlighter_layer::PageShape highlighter;
  // How many records each layer's map gave that could not be read (skipped silently).
  std::size_t unreadable = 0;
  // A bar fix was written or deleted: the document changed.
  bool document_changed = false;
};

PagePaint paint_page_markups(const MarkupInput& in);
// The same into a result kept from an earlier frame, whose lists keep their room.
void paint_page_markups(const MarkupInput& in, PagePaint& result);

}  // namespace client::canvas::paint
