#pragma once
// The overlays on one page inside the board's window, just before its marks are painted: the page
// layers put into their slots, a follower's scroll to the presenter's framing, and the inputs in
// place (the Text tool's input, the comment composer and editor, the chord-diagram editor, the
// barre dial, the magic pen). They work on the overlays' state with what they read of the rest of
// the application, gathered afresh for each page; the board's scroll goes out as a command, and what
// they read or write of other modules comes as function objects.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/overlays/overlays_pen.hpp"
#include "client/src/canvas/overlays/comment_input.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/geometry/geometry.hpp"

namespace client::canvas::paint {
struct MarkupInput;
struct MarkupSeams;
struct PagePlacement;
}  // namespace client::canvas::paint
namespace client::frame::commands {
struct Commands;
}
namespace shared::masking_tape {
struct MaskingTapeData;
struct Cover;
}

namespace client::overlays {

namespace commands = frame::commands;

struct OverlaysState;

struct OverlaysPageInputs {
  // What the pen, its dials and the inputs in place read (the document, the tools' styles, this user).
  OverlaysPenInputs pen;
  // The document's crop, and for the viewport's debug line (printed when asked for) the zoom.
  geometry::NormRect crop{0, 0, 1, 1};
  bool viewport_debug = false;
  float zoom = 1;
  // In the part view, where a page is drawn in bands and its pass runs for each: the board's whole
  // visible area, inside which an editor over the page stays.
  std::optional<theme::Rect> bands_area;
};

// What the page's overlays read or write of other modules; the application implements every
// call. The layers' hooks are kept in the overlays' state and called while the page is painted,
// so they hold the calls they were made with.
class OverlaysPageCalls {
 public:
  virtual ~OverlaysPageCalls() = default;
  // The listening band on a page, and the fingering masks over its hidden bars.
  virtual std::optional<canvas::overlays::ListenerPage> listener(std::uint16_t page) const = 0;
  virtual std::vector<std::array<float, 4>> fingering_masks(std::uint16_t page) const = 0;
  // The masking tape playing (none while none plays), and whether notes of the score's reading
  // lie under a tape.
  virtual std::optional<std::string> playing_tape() const = 0;
  virtual bool has_hidden_notes(const shared::masking_tape::MaskingTapeData& tape) const = 0;
  // What a tape is painted with at `now_ms` (the overlays' clock): the application's cover.
  virtual shared::masking_tape::Cover mask_cover(std::string_view id, std::uint64_t now_ms) const = 0;
  // The comments, through the rooms' entry points, which keep a room's private ones off its
  // document: a new one written (in the page's own frame), an edit, and one looked up among those
  // the viewer may see.
  virtual void write_comment(const model::CommentData& comment, bool is_private,
                             const canvas::overlays::CommentContext::Sign& sign) const = 0;
  virtual bool edit_comment(const std::string& id, std::string_view text, bool is_private,
                            const canvas::overlays::CommentContext::Sign& sign) const = 0;
  virtual std::optional<model::CommentData> find_comment(std::string_view id) const = 0;
  // The text editor's text stored in the text mark being edited; true when the document changed.
  virtual bool commit_text_edit(const std::string& text) const = 0;
  // The chord-diagram editor stored and closed by the application; true when the document changed.
  virtual bool commit_fretboard_editor() const = 0;
  // The pass's steps that belong to the instrument tools (the fingerboard's and the keyboard's
  // inspectors, the piano guide dial, the notation palette), each over the page `placement` lays
  // out.
  virtual void instrument_overlay(canvas::overlays::editors::Overlay which,
                                  const canvas::paint::PagePlacement& placement) const = 0;
};
using PageCalls = std::shared_ptr<const OverlaysPageCalls>;

namespace page_step {

// One page (app/overlays_calls.hpp) before its overlays: its layers, and the inputs in place its
// tools asked for; `t` is the board's tools.
void page(OverlaysState& o, const OverlaysPageInputs& in, const PageCalls& calls, BoardTools& t,
          canvas::paint::MarkupInput& m);

// The overlays of one page, after its tools (the application's `page_overlays`): the diagram
// editors, the text and comment inputs, the dials and the palette, in their order; all but the
// piano guide dial hidden while the page is dragged; `t` and `styles` are the board's tools and
// their styles, which the inputs in place write.
// The magic pen's hooks on one page (its dial, its ring, its slur or barre preview), before the
// page's tools; `t` is the board's tools.
void pen_hooks(OverlaysState& o, const OverlaysPageInputs& in, tools::magic_pen::PenCalls& host, BoardTools& t,
               const canvas::paint::PagePlacement& placement);

// A follower takes the presenter's framing on `page` (its whole page at `full` on screen, the
// board's `visible` area) by scrolling the board, once the page is laid out.
void presenter_follow(OverlaysState& o, const OverlaysPageInputs& in, std::size_t page, const theme::Rect& full,
                      const theme::Rect& visible, commands::Commands& out);

void overlay_pass(OverlaysState& o, const OverlaysPageInputs& in, const PageCalls& calls,
                  tools::magic_pen::PenCalls& host, BoardTools& t, tools::ToolStyles& styles,
                  canvas::paint::MarkupInput& m);

// The masking tapes' layer on one page (overlays_tapes.cpp): the tapes, the hovered one under the
// pointer at `hover` (page-normalised), the one playing, and whether notes lie under a tape.
void tape_layer(OverlaysState& o, const platform::crdt::Doc* doc, const PageCalls& calls,
                const canvas::paint::MarkupSeams* seams, std::optional<theme::Vec2> hover);

// What the comment composer and editor in place write through (overlays_comment_inputs.cpp).
canvas::overlays::CommentContext comment_context(const OverlaysPageInputs& in, const PageCalls& calls,
                                                 const canvas::overlays::editors::Target& target);

}  // namespace page_step

}  // namespace client::overlays
