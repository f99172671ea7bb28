#include "client/src/overlays/overlays_page.hpp"
#include "client/src/overlays/overlays_state.hpp"

#include <chrono>
#include <cstdio>

#include "base/src/uuid.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/canvas/board.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::overlays::page_step {

namespace ov = canvas::overlays;
namespace vs = canvas::overlays::viewport_share;
namespace mp = tools::magic_pen;
using theme::Rect;
using theme::Vec2;

namespace {

// What the page tools opened this frame on the page becomes an input in place.
void take_tool_requests(OverlaysState& o, tools::PinState& pins, std::uint16_t page) {
  if (pins.text_entry && pins.text_entry->first == page) {
    o.text = {};
    o.text.open = true;
    o.text.page = page;
    o.text.anchor = {pins.text_entry->second[0], pins.text_entry->second[1]};
    o.text.focus_request = true;
    pins.text_entry.reset();
  }
  if (pins.text_editing && pins.text_placement && pins.text_placement->first == page) {
    o.text = {};
    o.text.open = true;
    o.text.page = page;
    o.text.anchor = {pins.text_placement->second[0], pins.text_placement->second[1]};
    o.text.buffer = pins.text_buffer;
    o.text.editing_id = pins.text_editing;
    o.text.focus_request = true;
    pins.text_editing.reset();
    pins.text_placement.reset();
  }
  if (pins.comment_entry && pins.comment_entry->first == page) {
    o.composer.open = true;
    o.composer.editing_id.reset();
    o.composer.page = page;
    o.composer.anchor = {pins.comment_entry->second[0], pins.comment_entry->second[1]};
    o.composer.buffer.clear();
    o.composer.private_flag = false;
    o.composer.sign = {};
    pins.comment_entry.reset();
  }
  if (pins.comment_editing) {
    o.composer.open = false;
    o.composer.editing_id = pins.comment_editing;
    o.composer.editing_page.reset();  // learned by the editor's first pass, on the page it opened on
    o.composer.buffer = pins.comment_buffer;
    o.composer.private_flag = pins.comment_private;
    o.composer.sign = pins.comment_sign;
    pins.comment_editing.reset();
  }
}

// The page as shown: the crop's part of the whole page.
Rect shown_part(const Rect& full, const geometry::NormRect& c) {
  return Rect{{full.min.x + c.left * full.width(), full.min.y + c.top * full.height()},
              {full.min.x + c.right * full.width(), full.min.y + c.bottom * full.height()}};
}

}  // namespace

void page(OverlaysState& o, const OverlaysPageInputs& in, const PageCalls& calls, BoardTools& t,
          canvas::paint::MarkupInput& m) {
  const std::uint16_t page_index = m.placement.page_index;
  const Rect full = m.placement.page_rect;
  // The inputs read and write records in the view frame of this page.
  const canvas::view_frame::TurnScope turn(m.turn);

  const canvas::paint::MarkupSeams* seams = &m.seams;
  // The pointer over the page's own area, page-normalised: the tape under it is the hovered one.
  std::optional<Vec2> hover;
  if (o.pointer.pos && o.page_area(page_index).hovered && full.width() > 0 && full.height() > 0)
    hover = Vec2{(o.pointer.pos->x - full.min.x) / full.width(), (o.pointer.pos->y - full.min.y) / full.height()};
  tape_layer(o, in.pen.doc, calls, seams, hover);
  o.layers.listener = [calls](std::uint16_t p) { return calls->listener(p); };
  o.layers.fingering_masks = [calls](std::uint16_t p) { return calls->fingering_masks(p); };
  ov::install_page_layers(m, o.layers);

  if (!in.pen.doc) return;
  take_tool_requests(o, t.page.pins, page_index);
}

void pen_hooks(OverlaysState& o, const OverlaysPageInputs& in, mp::PenCalls& host, BoardTools& t,
               const canvas::paint::PagePlacement& placement) {
  if (!in.pen.doc) return;
  const Rect& visible = placement.visible;
  const Rect shown = shown_part(placement.page_rect, in.crop);
  // In the part view a band is the piece of its page that is shown.
  const Rect pen_area = in.bands_area ? Rect{{std::max(shown.min.x, visible.min.x), std::max(shown.min.y, visible.min.y)},
                                             {std::min(shown.max.x, visible.max.x), std::min(shown.max.y, visible.max.y)}}
                                      : shown;
  pen::pen_page(o, in.pen, host, t, placement, pen_area);
}

void presenter_follow(OverlaysState& o, const OverlaysPageInputs& in, std::size_t page, const Rect& full,
                      const Rect& visible, commands::Commands& out) {
  const Rect shown = shown_part(full, in.crop);
  const std::optional<vs::PendingFraming> framing = o.room_view.presenter_viewport;
  if (auto d = vs::follow_scroll(o.room_view, page, shown, visible); d && visible.height() > 0) {
    out.push(commands::Command::ScrollBoardBy, commands::ScrollBy{d->y / visible.height(), d->x});
    if (framing && in.viewport_debug)
      std::printf("%s\n", vs::follow_line(page, framing->centre, shown, visible, in.zoom).c_str());
  }
}

void overlay_pass(OverlaysState& o, const OverlaysPageInputs& in, const PageCalls& calls, mp::PenCalls& host,
                  BoardTools& t, tools::ToolStyles& styles, canvas::paint::MarkupInput& m) {
  if (!in.pen.doc) return;
  const std::uint16_t page_index = m.placement.page_index;
  const Rect full = m.placement.page_rect;
  // The editors read and write records in the view frame of this page.
  const canvas::view_frame::TurnScope turn(m.turn);
  platform::crdt::Doc& doc = *in.pen.doc;
  const std::string& me = in.pen.me;
  ov::editors::Target target{&doc, t.written.get(), in.pen.in_room, nullptr, &canvas::hit_test::searcher()};

  ov::editors::OverlaySteps steps{};
  if (o.chord_editor) m.drawing.editing_diagram_id = o.chord_editor->editing_id;
  steps[0] = [&] {
    pen::chord_editor_page(o, host, [&calls] { return calls->commit_fretboard_editor(); }, m.placement);
  };
  // The instrument tools' editors, dial and palette, in their places in the pass.
  using Ov = ov::editors::Overlay;
  steps[1] = [&] { calls->instrument_overlay(Ov::Fingerboard, m.placement); };
  steps[2] = [&] { calls->instrument_overlay(Ov::Keyboard, m.placement); };
  steps[6] = [&] { calls->instrument_overlay(Ov::PianoGuideDial, m.placement); };
  steps[7] = [&] { calls->instrument_overlay(Ov::NotationPalette, m.placement); };
  steps[3] = [&] {
    ov::TextInputContext cx;
    // The tool in hand now: an input in place before this one may have handed the pen back.
    cx.tool = tools::tool_name(host.current_tool());
    cx.author = me;
    cx.color = styles.text_color;
    if (styles.text_size > 0) cx.size = styles.text_size;
    cx.target = target;
    cx.new_id = [] { return base::uuid_v7(); };
    if (in.bands_area) cx.band = m.placement.visible;
    cx.commit_edit = [&calls](const std::string& text) { return calls->commit_text_edit(text); };
    const bool new_text = !o.text.editing_id;
    const ov::TextInputResult r = ov::text_input_overlay(o.text, page_index, full, m.placement.scale, cx);
    if (r.document_changed) host.mark_changed();
    // A new text the magic pen lent its Text tool for hands the pen back once the input closes;
    // an edit of a text already on the page is not the one use the pen lent the tool for.
    if (new_text && r.outcome != ov::editors::Outcome::Stay) {
      std::optional<tools::SelectedItem> placed;
      if (r.placed) placed = tools::SelectedItem{tools::selected::Text{r.placed->id}};
      host.finish_magic_pen(tools::ToolType::Text, placed);
    }
  };
  ov::CommentContext ccx = comment_context(in, calls, target);
  if (in.bands_area) ccx.band = m.placement.visible;
  steps[4] = [&] {
    const ov::CommentResult r = ov::comment_input_overlay(o.composer, page_index, full, ccx);
    if (r.document_changed) host.mark_changed();
    if (r.outcome != ov::editors::Outcome::Stay) {
      std::optional<tools::SelectedItem> placed;
      if (r.placed) placed = tools::SelectedItem{tools::selected::Comment{r.placed->id}};
      host.finish_magic_pen(tools::ToolType::Comment, placed);
    }
  };
  steps[5] = [&] { pen::barre_dial_page(o, in.pen, host, t, m.placement, target, in.bands_area); };
  steps[8] = [&] {
    if (ov::comment_edit_overlay(o.composer, page_index, full, ccx).document_changed) host.mark_changed();
  };
  // A page off the board keeps its diagram editors, dials and palette open without showing them
  // (each would stand at the board's edge or take a click aimed at the board); the text and
  // comment inputs run there, placed where their page is, so that what is being typed into them
  // still goes in.
  const bool on_screen = canvas::meets(shown_part(full, in.crop), m.placement.visible);
  for (std::size_t i = 0; i < steps.size() && !on_screen; ++i)
    if (const Ov which = ov::editors::kPassOrder[i];
        which != Ov::TextInput && which != Ov::CommentInput && which != Ov::CommentEdit)
      steps[i] = nullptr;
  ov::editors::run_pass(steps, o.page_area(page_index).dragged);
  // The text open in place is painted by its editor alone: its stored words under the field would
  // show the old text through the one being typed. Read after the pass, so an edit that ended in
  // it (committed, cancelled) paints its mark again in this same frame.
  if (o.text.open && o.text.page == page_index && o.text.editing_id) m.drawing.editing_text_id = o.text.editing_id;
}

}  // namespace client::overlays::page_step
