// The instrument tools' panels over the page: the diagram inspectors, the chord diagram's editor
// reopened, and the notation palette window (declared in instrument_step_parts.hpp).
#include "client/src/instrument_steps/instrument_step_parts.hpp"

#include <algorithm>

#include <imgui.h>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/canvas/overlays/diagram_editor.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/board.hpp"
#include "client/src/canvas/instrument_records.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "base/src/uuid.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"

namespace client::instrument_steps::instrument_step_parts {

using tools::ToolType;

// A double click on a keyboard or fingerboard diagram opens its inspector on it; a click of the
// fingerboard tool on bare paper opens the inspector on a new, blank diagram (written only when
// it is closed with dots on it). True when an inspector opened.
bool open_diagram_inspector(const Deps& d, const tools::PageToolInput& in, ToolType tool,
                            instrument_tools::StampTarget& target) {
  InstrumentTools& it = *d->board()->tools->instruments;
  const auto& r = in.response;
  const auto press = in.press_point();
  if (d->timeline_open() || !press || !in.visible_rect.contains(*press)) return false;
  const tools::Vec2 pos = in.normalise(*press);
  const float w = in.page_rect.w, h = in.page_rect.h;
  // A double click edits the selected diagram of the tool's kind (either kind with the Mover),
  // unless an editor of that kind is open already.
  const std::optional<tools::SelectedItem>& sel = d->board()->tools->selection;
  const auto selected = [&](tools::SelKind kind, ToolType own) -> std::optional<tools::SelectedItem> {
    if (!sel || sel->kind() != kind || (tool != ToolType::Mover && tool != own)) return std::nullopt;
    return sel;
  };
  if (r.double_clicked) {
    const auto fingerboard = it.fingerboard.editor
                                 ? std::nullopt
                                 : selected(tools::SelKind::ViolinFingerboard, ToolType::ViolinFingerboardDiagram);
    const auto keyboard = it.dials.keyboard.editor
                              ? std::nullopt
                              : selected(tools::SelKind::PianoKeyboard, ToolType::PianoKeyboardDiagram);
    if (keyboard) {
      d->instrument_edits().edit_piano_keyboard(keyboard->id());
      return it.dials.keyboard.editor.has_value();
    }
    if (fingerboard) {
      d->instrument_edits().edit_violin_fingerboard(fingerboard->id());
      return it.fingerboard.editor.has_value();
    }
  }
  // A free click: nothing selected, and no diagram of the tool's own kind under the pointer.
  if (tool == ToolType::ViolinFingerboardDiagram && r.any_click() && !r.double_clicked && !it.fingerboard.editor &&
      !d->board()->tools->selection && !in.over_own_kind) {
    namespace vf = shared::violin_fingerboard;
    const tools::ToolStyles& s = *d->tool_styles();
    const float scale = vf::clamp_scale(s.violin_fingerboard_scale);
    // The click is the diagram's top-left, moved just enough to keep the whole box on the page.
    const float zoom = std::max(in.scale, 0.01f);
    const auto at = vf::placement_pos(std::clamp(pos[0], 0.0f, 1.0f), std::clamp(pos[1], 0.0f, 1.0f), scale, w / zoom,
                                      h / zoom);
    // A new diagram starts with the armed preset's hand frame.
    auto fb = vf::ViolinFingerboardData::from_preset("fingerboard-" + base::uuid_v7(), target.local_user, in.page,
                                                     s.violin_fingerboard_preset, s.violin_fingerboard_color, at, scale);
    fb.instrument = s.violin_fingerboard_instrument;
    it.fingerboard.editor = instrument_tools::ViolinFingerboardEditor{fb, std::nullopt, in.page, false};
    return true;
  }
  return false;
}

namespace {

// Where an open inspector's diagram has its top-left on screen as the board lays the page out now
// (`full`: the whole page). The inspector's copy is in the frame of the page as shown already:
// reopened, it was read through the view turn; new, it was made at the click's point on the page
// as shown.
instrument_inspectors::Vec2 on_page(const theme::Rect& full, std::array<float, 2> pos) {
  const theme::Vec2 at = canvas::page_point_to_screen(full, geometry::NormPoint{pos[0], pos[1]});
  return instrument_inspectors::Vec2{at.x, at.y};
}

// The page's visible area holds an editor over it; in the part view, where a page's pass runs once
// for each of its bands, the editor is shown once, inside the band that holds its diagram's corner,
// else the band nearest to it.
std::optional<theme::Rect> editor_area(const canvas::paint::PagePlacement& p, std::array<float, 2> pos) {
  return canvas::paint::overlay_area(p, {pos[0], pos[1]});
}

// After an inspector's commit the selection is the diagram it stored last, or nothing.
void select_last(const Deps& d, tools::SelKind kind, const std::optional<std::string>& last) {
  auto& selection = d->board()->tools->selection;
  if (last)
    selection = tools::selection_of(kind, *last);
  else
    selection.reset();
}

// The keyboard's inspector closes: the diagram's look becomes the tool's, the diagram is written
// and selected.
void commit_keyboard(const Deps& d) {
  auto& keyboard = d->board()->tools->instruments->dials.keyboard;
  instrument_tools::arm_editor_look(keyboard);
  if (d->instrument_edits().commit_piano_keyboard_editor()) mark_changed(d);
  instrument_tools::adopt_armed_look(keyboard, *d->tool_styles());
  select_last(d, tools::SelKind::PianoKeyboard, keyboard.last_placed);
}

// The fingerboard's inspector closes: the diagram is written (one closed without dots is not; a
// stored one is removed), and the selection becomes the fingerboard diagram stored last, or
// nothing when there is none.
void commit_fingerboard(const Deps& d) {
  InstrumentTools& it = *d->board()->tools->instruments;
  if (d->instrument_edits().commit_violin_fingerboard_editor()) mark_changed(d);
  select_last(d, tools::SelKind::ViolinFingerboard, it.fingerboard.last_placed);
}

}  // namespace

void keyboard_editor_page(const Deps& d, const canvas::paint::PagePlacement& p) {
  InstrumentTools& it = *d->board()->tools->instruments;
  auto& keyboard = it.dials.keyboard;
  if (!d->doc() || !keyboard.editor || keyboard.editor->working.page_index != p.page_index) return;
  const instrument_inspectors::Vec2 at = on_page(p.page_rect, keyboard.editor->working.pos);
  const std::optional<theme::Rect> area = editor_area(p, keyboard.editor->working.pos);
  if (!area) return;
  // The window is sized before the click, which may change the octave count. It stands at the
  // diagram's corner, kept inside the visible area (its top-left edges win when the area is the
  // smaller).
  const instrument_inspectors::Vec2 size = instrument_inspectors::keyboard_inspector_size(keyboard.editor->working.octaves);
  const instrument_inspectors::Vec2 top_left{std::max(std::min(at.x, area->max.x - size.x), area->min.x),
                                             std::max(std::min(at.y, area->max.y - size.y), area->min.y)};
  const theme::Rect window = theme::Rect::from_size(top_left, size);
  bool finish = false;
  instrument_inspectors::draw_piano_keyboard_inspector(
      window, keyboard.editor->working, shared::piano_keyboard::editor_multiplier(keyboard.editor->working.octaves),
      finish);
  // A click of any button outside the window finishes it, from its second frame on: the double
  // click that opened it does not.
  const std::optional<instrument_inspectors::Vec2> click = canvas::overlays::click_of_any_button();
  // Escape finishes it too, as "Done" does, whoever holds the keyboard.
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (instrument_inspectors::closes(keyboard.editor->shown, window, click, escape)) finish = true;
  // The next frame comes at once, so what a tap changed shows without waiting for input.
  mark_repaint(d);
  if (finish) commit_keyboard(d);
}

void fingerboard_editor_page(const Deps& d, const canvas::paint::PagePlacement& p) {
  InstrumentTools& it = *d->board()->tools->instruments;
  if (!d->doc() || !it.fingerboard.editor || it.fingerboard.editor->page_index != p.page_index) return;
  const instrument_inspectors::Vec2 at = on_page(p.page_rect, it.fingerboard.editor->working.pos);
  const std::optional<theme::Rect> area = editor_area(p, it.fingerboard.editor->working.pos);
  if (!area) return;
  instrument_inspectors::draw_violin_fingerboard_inspector(
      *it.fingerboard.editor, at, *area, {[&d] { mark_repaint(d); }, [&d] { commit_fingerboard(d); }});
}

// The inspectors are shown by their pages' overlay passes; one whose page is gone (the score
// got shorter) is closed, and what it holds written.
void diagram_inspectors(const Deps& d, platform::shell::Frame&) {
  InstrumentTools& it = *d->board()->tools->instruments;
  if (!d->doc()) return;
  auto& keyboard = it.dials.keyboard;
  const std::size_t pages = d->board()->drawn.page_rects.size();
  if (keyboard.editor && keyboard.editor->working.page_index >= pages) commit_keyboard(d);
  if (it.fingerboard.editor && it.fingerboard.editor->page_index >= pages) commit_fingerboard(d);
}

// Whether this frame double-clicks a notation stamp with the Mover or the notation tool: the
// Mover's page handler opens the palette on it, and the stamp dials leave the press alone.
bool stamp_double_clicked(const Deps& d, const tools::PageToolInput& in, const tools::HitSearch& hits,
                          ToolType tool) {
  const auto& r = in.response;
  if ((tool != ToolType::Mover && tool != ToolType::NotationStamp) || !r.double_clicked || !r.interact_pos ||
      !d->doc())
    return false;
  const platform::crdt::Doc& doc = *d->doc();
  auto txn = doc.transact();
  if (!txn) return false;
  const auto hit =
      tools::hit_on_page(&hits, in, doc, *txn, tools::move_filter(d->access()), in.normalise(*r.interact_pos));
  return hit && hit->kind() == tools::SelKind::NotationStamp &&
         canvas::instrument_records::notation_stamp(doc, *txn, hit->id());
}

// The palette beside its anchor on its page (its step of the page's overlay pass): armed after its
// first frame with the pointer's buttons up, it then stamps the symbol picked (at the anchor, or on the stamp it was opened on)
// or closes on Escape, its close cross or a click outside it; the magic pen gets the pen back
// either way.
void notation_palette_page(const Deps& d, const canvas::paint::PagePlacement& p) {
  InstrumentTools& it = *d->board()->tools->instruments;
  if (!it.palette.open() || !d->doc() || it.palette.page != p.page_index) return;
  namespace ns = shared::notation_stamp;
  namespace dl = canvas::overlays::dials;
  const theme::Rect& page = p.page_rect;
  const theme::Vec2 anchor{page.min.x + it.palette.anchor[0] * page.width(),
                           page.min.y + it.palette.anchor[1] * page.height()};
  // In the part view the band holding the anchor shows it, once.
  if (d->board()->part_view && !p.visible.contains(anchor)) return;
  tools::notation::NotationContext c = notation_context(d);
  const theme::Rect clip = board_clip(d);
  const auto layout = shared::notation_palette::layout(
      {clip.min.x, clip.min.y}, {clip.width(), clip.height()}, notation_palette::palette_metrics(), c.recent,
      {anchor.x, anchor.y});
  std::optional<ns::NotationSymbol> selected;
  if (const std::string* const on = it.palette.stamp()) {
    auto txn = d->doc()->transact();
    if (txn)
      if (const auto stamp = canvas::instrument_records::notation_stamp(*d->doc(), *txn, *on))
        selected = stamp->symbol;
  }
  const notation_palette::PaletteResponse shown = notation_palette::show(ImGui::GetCurrentContext(), layout, selected);
  it.palette.cells = shown.cells;
  it.palette_view = shown.content;
  mark_repaint(d);
  // A click of any button (a press, or a drag that began outside, closes nothing).
  const std::optional<dl::Vec2> click = canvas::overlays::click_of_any_button();
  // Escape closes the palette whoever holds the keyboard.
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const auto answer =
      dl::palette_step(it.palette.armed, ImGui::IsAnyMouseDown(), shown.chosen.has_value(), escape, shown.closed,
                       click, shown.window);
  using O = dl::PaletteAnswer::Outcome;
  if (answer.outcome == O::Stay) return;
  if (answer.outcome == O::Arm) {
    it.palette.armed = true;
    return;
  }
  // The click that closed it opens no new palette in the next frames either.
  if (click) take_press(it, it.palette_press);
  const std::optional<std::string> written = tools::notation::apply_palette_choice(
      c, it.palette, answer.outcome == O::Pick ? shown.chosen : std::nullopt, true);
  std::optional<tools::SelectedItem> placed;
  if (written) {
    mark_changed(d);
    placed = tools::SelectedItem{tools::selected::NotationStamp{*written}};
  }
  d->hand_pen_back(ToolType::NotationStamp, placed);
}

}  // namespace client::instrument_steps::instrument_step_parts
