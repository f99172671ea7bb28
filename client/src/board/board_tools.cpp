#include "client/src/board/board_tools_state.hpp"
#include "client/src/board/board_tools.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "client/src/board/board_step.hpp"
#include "client/src/board/board_inputs.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/canvas/page_body.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_tools/finders.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/tools/notation.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/audition_input.hpp"
#include "client/src/canvas/page_mover.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/pins.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"
#include "client/src/frame/state_free.hpp"
#include "platform/src/shell/cursors.hpp"

namespace client::board {

// The board's state and its tools, with the instrument tools' memory among them.
BoardTools::BoardTools() : written(new sidecar::SidecarState()), instruments(new InstrumentTools()) {}
BoardTools::~BoardTools() = default;

frame::OwnedState<BoardState> make_state() { return frame::OwnedState<BoardState>(new BoardState()); }

BoardState::BoardState() : tools(std::make_unique<BoardTools>()) {}
BoardState::~BoardState() = default;

void reset_tools(BoardState& board) { board.tools = std::make_unique<BoardTools>(); }

}  // namespace client::board

namespace client::frame {
template struct StateFree<app::BoardState>;
template struct StateFree<app::InstrumentTools>;
template struct StateFree<sidecar::SidecarState>;
}  // namespace client::frame

// The board's one road to a page (board/board_state.hpp).
namespace client::board {

void scroll_to_page(BoardState& board, std::size_t page, bool unless_pending) {
  if (unless_pending && board.canvas.scroll_request) return;
  board.canvas.scroll_request = page;
  ++board.page_scrolls_asked;
  board.page_step_asked = false;
}

void mark_page_step(BoardState& board) { board.page_step_asked = true; }

bool step_page(BoardState& board, bool forward) { return step_page(board, forward, board.view); }

bool step_page(BoardState& board, bool forward, const canvas::BoardView& view) {
  const std::size_t pages = board.pages.page_count();
  if (pages == 0) return false;
  const std::size_t to = canvas::spread_step(board.canvas.current_page, forward, pages, view.mode, view.cover);
  // At either end the view stays where the reader left it.
  if (to == board.canvas.current_page) return false;
  // The page is the current one at once, so a second step in the same frame, or before the
  // scroll has settled, goes on from it.
  turn_to_page(board, to);
  mark_page_step(board);
  return true;
}

void turn_to_page(BoardState& board, std::size_t page) {
  board.canvas.current_page = page;
  scroll_to_page(board, page);
}


namespace {

// The stroke being drawn, as the painters take it.
std::optional<canvas::paint::StrokeInProgress> stroke_in_progress(const tools::InkState& ink) {
  if (!ink.stroke) return std::nullopt;
  canvas::paint::StrokeInProgress s;
  s.id = ink.stroke->id;
  s.page = ink.stroke->page_index;
  s.points.assign(ink.stroke->points.begin(), ink.stroke->points.end());
  s.color = ink.stroke->color;
  s.width = ink.stroke->thickness;
  return s;
}

}  // namespace

namespace {

// The pointer that resizes the passage audition's selection by the given edges: a corner's
// diagonal arrow, or the arrow across the one edge.
ImGuiMouseCursor resize_cursor(const tools::EdgeMode& e) {
  if ((e.left && e.top) || (e.right && e.bottom)) return ImGuiMouseCursor_ResizeNWSE;
  if ((e.right && e.top) || (e.left && e.bottom)) return ImGuiMouseCursor_ResizeNESW;
  return e.left || e.right ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS;
}

// The mark as the pick-up rule tells the tools apart: its kind, and for the kinds several tools
// share, the stamp's symbol or the guide's and the piano mark's kind.
canvas::PickupItem pickup_item(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn,
                               const tools::SelectedItem& hit) {
  using K = canvas::MarkupKind;
  using S = tools::SelKind;
  canvas::PickupItem p;
  switch (hit.kind()) {
    case S::Stroke: p.kind = K::Stroke; break;
    case S::Text: p.kind = K::Text; break;
    case S::BarreStart:
    case S::BarreEnd:
    case S::Barre: p.kind = K::Barre; break;
    case S::LigadoStart:
    case S::LigadoEnd:
    case S::LigadoBow:
    case S::Ligado: p.kind = K::Ligado; break;
    case S::Comment: p.kind = K::Comment; break;
    case S::Audio: p.kind = K::Audio; break;
    case S::ZorvStamp: p.kind = K::ZorvStamp; break;
    case S::LhStamp: p.kind = K::LhStamp; break;
    case S::StringStamp: p.kind = K::StringStamp; break;
    case S::AccidentalStamp: p.kind = K::AccidentalStamp; break;
    case S::VoiceHighlight: p.kind = K::VoiceHighlight; break;
    case S::FretboardDiagram: p.kind = K::FretboardDiagram; break;
    case S::NotationStamp: p.kind = K::NotationStamp; break;
    case S::MetricRulerStart:
    case S::MetricRulerEnd:
    case S::MetricRuler: p.kind = K::MetricRuler; break;
    case S::MaskingTapeStart:
    case S::MaskingTapeEnd:
    case S::MaskingTape: p.kind = K::MaskingTape; break;
    case S::ViolinStamp:
      p.kind = K::ViolinStamp;
      if (const auto r = tools::read_record<shared::violin_stamp::ViolinStampData>(
              doc, txn, tools::kinds::violin_stamp.map, hit.id()))
        p.symbol_code = static_cast<std::uint32_t>(r->symbol);
      break;
    case S::ViolinGuideStart:
    case S::ViolinGuideEnd:
    case S::ViolinGuide:
      p.kind = K::ViolinGuide;
      if (const auto r = tools::read_record<shared::violin_guide::ViolinGuideData>(
              doc, txn, tools::kinds::violin_guide.map, hit.id()))
        p.guide = r->kind == shared::violin_guide::ViolinGuideKind::Shift ? canvas::GuideKind::Shift
                                                                          : canvas::GuideKind::BowRuler;
      break;
    case S::ViolinFingerboard: p.kind = K::ViolinFingerboard; break;
    case S::ViolinHarmonic: p.kind = K::ViolinHarmonic; break;
    case S::ChordStamp: p.kind = K::ChordStamp; break;
    case S::StaffBar: p.kind = K::StaffBar; break;
    case S::PianoStamp:
      p.kind = K::PianoStamp;
      if (const auto r = tools::read_record<shared::piano_stamp::PianoStampData>(
              doc, txn, tools::kinds::piano_stamp.map, hit.id()))
        p.symbol_code = static_cast<std::uint32_t>(r->symbol);
      break;
    case S::HairpinGuideStart:
    case S::HairpinGuideEnd:
    case S::HairpinGuideAperture:
    case S::HairpinGuide: p.kind = K::HairpinGuide; break;
    case S::PianoGuideStart:
    case S::PianoGuideEnd:
    case S::PianoGuide:
    case S::PianoGuideNotch:
      p.kind = K::PianoGuide;
      if (const auto r = tools::read_record<shared::piano_guide::PianoGuideData>(
              doc, txn, tools::kinds::piano_guide.map, hit.id())) {
        using PG = shared::piano_guide::PianoGuideKind;
        p.guide = r->kind == PG::Substitution   ? canvas::GuideKind::Substitution
                  : r->kind == PG::PedalLine    ? canvas::GuideKind::PedalLine
                                                : canvas::GuideKind::HandDistribution;
      }
      break;
    case S::PianoMark:
      p.kind = K::PianoMark;
      if (const auto r = tools::read_record<shared::piano_keyboard::PianoMarkData>(
              doc, txn, tools::kinds::piano_mark.map, hit.id()))
        p.piano_mark = std::holds_alternative<shared::piano_keyboard::Touch>(r->mark)
                           ? canvas::PianoMarkKind::Touch
                           : canvas::PianoMarkKind::HarmonicVoicing;
      break;
    case S::PianoKeyboard: p.kind = K::PianoKeyboard; break;
  }
  return p;
}

// Whether the tool in hand may take up the mark under the pointer (under the press, while one
// lasts): the marks this user may move, not through a covering tape (the tape tool excepted).
std::optional<tools::SelectedItem> picks_up_here(const platform::crdt::Doc& doc, const tools::PageToolInput& in,
                                                 tools::ToolType tool, const tools::AccessContext& access,
                                                 const PageToolsCalls& calls) {
  const tools::PageResponse& r = in.response;
  if (tool == tools::ToolType::None || (!r.hovered && !r.any_click() && !r.dragged)) return std::nullopt;
  // A tool that takes up no mark looks for none under the pointer: that search reads every mark
  // of the page, a cost each frame of a room's full page.
  if (!canvas::picks_up_any(tools::tool_name(tool))) return std::nullopt;
  std::optional<tools::Vec2> at = r.press_origin ? r.press_origin : r.hover_pos ? r.hover_pos : r.interact_pos;
  if (!at || !in.page_rect.contains(*at)) return std::nullopt;
  const tools::Vec2 uv = in.normalise(*at);
  const tools::HitPoint p{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale};
  if (tool != tools::ToolType::MaskingTape && calls.tape_down_at(in.page, uv, p.W, p.H, p.scale)) return std::nullopt;
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  auto hit = canvas::hit_test::hit_test_where(in.page, *txn, tools::move_filter(access), p.x, p.y, p.W, p.H, p.scale);
  if (!hit || !canvas::picks_up(tools::tool_name(tool), pickup_item(doc, *txn, *hit))) return std::nullopt;
  return hit;
}

// The Staff tool's bar in focus reaches past its drawn bounds: a click on its grips or its play
// button is a click on the bar, which stays selected.
std::optional<tools::SelectedItem> focused_staff_clicked(const platform::crdt::Doc& doc,
                                                         const tools::PageToolInput& in,
                                                         const std::optional<std::string>& focused) {
  const tools::PageResponse& r = in.response;
  if (!focused || !r.any_click() || !r.interact_pos || !in.page_rect.contains(*r.interact_pos)) return std::nullopt;
  const tools::Vec2 uv = in.normalise(*r.interact_pos);
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const auto hit = tools::staff::staff_at(*txn, in.page, focused, uv[0], uv[1], in.page_rect.w,
                                            in.page_rect.h, in.scale);
  if (!hit || hit->first != *focused) return std::nullopt;
  return tools::SelectedItem{tools::selected::StaffBar{hit->first}};
}

// A drag from a press on this page to `now` while the primary button is down; none otherwise, so
// a mark being dragged out shows from the press until the release places it, on its own page.
std::optional<canvas::paint::DragInProgress> held_drag(const tools::PageToolInput& in,
                                                       const std::optional<tools::PagePoint>& press,
                                                       std::optional<tools::Vec2> now) {
  if (!press || press->first != in.page || !now || !ImGui::IsMouseDown(ImGuiMouseButton_Left)) return std::nullopt;
  return canvas::paint::DragInProgress{in.page, press->second, in.page, *now};
}

// The pointer on this page, clamped to it, as the guide tools end their drags.
tools::Vec2 pointer_on_page(const tools::PageToolInput& in) {
  const ImVec2 m = ImGui::GetIO().MousePos;
  const tools::Vec2 now = in.normalise({m.x, m.y});
  return {std::clamp(now[0], 0.0f, 1.0f), std::clamp(now[1], 0.0f, 1.0f)};
}

// The marks the tool in hand is dragging out on this page, each with the look the release will
// give it: the rubber bands (barre, slur, metric ruler, tape) to where their drag stands, the
// guides from their press to the pointer.
void marks_in_progress(tools::ToolType tool, const tools::PageToolInput& in, BoardTools& t,
                       const tools::ToolStyles& styles, canvas::paint::MarksInProgress& drawing) {
  using T = tools::ToolType;
  const InstrumentTools& it = *t.instruments;
  const tools::RubberBands& bands = t.page.bands;
  auto band = [&](T kind, const tools::DragSlots& slots) -> std::optional<canvas::paint::DragInProgress> {
    if (tool != kind || !slots.end || slots.end->first != in.page) return std::nullopt;
    return held_drag(in, slots.start, slots.end->second);
  };
  drawing.voice.reset();
  if (tool == T::VoiceHighlighter && t.page.voice_trace && t.page.voice_trace->first == in.page &&
      ImGui::IsMouseDown(ImGuiMouseButton_Left))
    drawing.voice = canvas::paint::VoiceInProgress{
        in.page, {t.page.voice_trace->second.begin(), t.page.voice_trace->second.end()}};
  drawing.barre_drag = band(T::Barre, bands.barre);
  drawing.barre_style.color = styles.barre_color;
  drawing.barre_style.thickness = styles.barre_thickness > 0 ? styles.barre_thickness : model::BarreData{}.thickness;
  drawing.ligado_drag = band(T::Ligado, bands.ligado);
  drawing.ruler_drag = band(T::MetricRuler, bands.ruler);
  if (drawing.ruler_drag) {
    notation_tools::RulerArming armed = it.ruler_arming;
    armed.config = styles.metric_ruler_config;
    drawing.ruler_config = notation_tools::armed_config(armed);
    drawing.ruler_size = shared::metric_ruler::clamp_size(styles.metric_ruler_size);
    drawing.ruler_color = styles.metric_ruler_color;
    drawing.ruler_beamed = armed.custom;
  }
  // The click track's ruler shows where it plays; the rhythm editor, while it may show, stands
  // where its ruler is painted.
  drawing.playing_ruler.reset();
  if (audio::RulerPlayer* player = t.instruments->ruler_playback.player.get()) {
    drawing.playing_ruler = it.ruler_playback.playing_ruler;
    drawing.ruler_phase = player->phase();
  }
  const bool ruler_selected = t.selection && notation_tools::is_ruler_selection(*t.selection);
  drawing.rhythm_editor_ruler =
      tool == T::MetricRuler || ruler_selected
          ? notation_tools::rhythm_editor_ruler(t.selection, it.last_ruler, it.closed_ruler_editor)
          : std::nullopt;
  // The voice filter holds whatever tool is in hand.
  drawing.voice_filter = t.page.ink.voice_filter;
  drawing.chosen_voice = t.page.ink.shown_voice;
  drawing.tape_drag = band(T::MaskingTape, bands.tape);
  drawing.tape_shape = styles.mask_shape;
  drawing.tape_style = styles.mask_style;

  // The guide tools keep their press in the instrument tools' memory.
  const bool violin = tool == T::ShiftGuide || tool == T::BowDivisionRuler;
  const bool piano = tool == T::PianoSubstitutionGuide || tool == T::PianoPedalLine || tool == T::HandDistributionGuide;
  const bool hairpin = tool == T::HairpinGuide;
  std::optional<tools::Vec2> now;
  if (violin || piano || hairpin) now = pointer_on_page(in);
  // A piano guide's release under the toolkit's drag threshold is a click, laid at the press.
  const ImGuiIO& io = ImGui::GetIO();
  if (piano && io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold)
    now = it.drag_from ? std::optional(it.drag_from->second) : std::nullopt;
  // A hairpin's release within 4 screen points of its press lays nothing.
  if (hairpin && now && it.drag_from &&
      std::abs((*now)[0] - it.drag_from->second[0]) * in.page_rect.w < 4 &&
      std::abs((*now)[1] - it.drag_from->second[1]) * in.page_rect.h < 4)
    now.reset();

  namespace vg = shared::violin_guide;
  drawing.violin_guide_drag = violin ? held_drag(in, it.drag_from, now) : std::nullopt;
  if (drawing.violin_guide_drag) {
    vg::ViolinGuideData& g = drawing.violin_guide_tool;
    g.kind = tool == T::ShiftGuide ? vg::ViolinGuideKind::Shift : vg::ViolinGuideKind::BowRuler;
    g.style = styles.violin_guide_style.sanitized();
    g.color = styles.violin_guide_color;
    g.width = vg::clamp_width(styles.violin_guide_width);
  }
  namespace pg = shared::piano_guide;
  drawing.piano_guide_drag = piano ? held_drag(in, it.drag_from, now) : std::nullopt;
  if (drawing.piano_guide_drag) {
    pg::PianoGuideData& g = drawing.piano_guide_tool;
    g.kind = tool == T::PianoPedalLine           ? pg::PianoGuideKind::PedalLine
             : tool == T::PianoSubstitutionGuide ? pg::PianoGuideKind::Substitution
                                                 : pg::PianoGuideKind::HandDistribution;
    g.style = styles.piano_guide_style;
    g.color = styles.piano_guide_color;
    g.width = pg::clamp_width(styles.piano_guide_width);
  }
  drawing.hairpin_drag = hairpin ? held_drag(in, it.drag_from, now) : std::nullopt;
  if (drawing.hairpin_drag) {
    shared::hairpin_guide::HairpinGuideData& g = drawing.hairpin_tool;
    g.kind = styles.hairpin_kind;
    g.aperture = styles.hairpin_aperture;
    g.style = styles.hairpin_style;
    g.color = styles.hairpin_color;
    g.width = styles.hairpin_width;
  }
}

}  // namespace

bool run_page_tools(BoardState& b, const PageToolsInputs& pin, const PageToolsCalls& calls,
                    const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                    std::span<const theme::Rect> page_rects, canvas::paint::MarksInProgress& drawing) {
  if (!pin.doc || !b.tools) return false;
  BoardTools& t = *b.tools;
  platform::crdt::Doc& doc = *pin.doc;

  tools::PageToolInput in;
  const canvas::Rect& full = placement.page_rect;
  in.page_rect = {full.min.x, full.min.y, full.width(), full.height()};
  in.visible_rect = {placement.visible.min.x, placement.visible.min.y, placement.visible.width(),
                     placement.visible.height()};
  in.scale = placement.scale;
  in.page = placement.page_index;
  const tools::PageGui gui = tools::page_gui();
  // Every search of the page, the Eraser's too, reads every record afresh.
  const canvas::hit_test::Searcher& hits = canvas::hit_test::searcher();
  // A band of the part view is an area of its own, named with its band.
  const std::string area_id = canvas::page_interaction_id(in.page, placement.band_index);
  in.response = tools::page_response(in.page, area_id, {shown.min.x, shown.min.y, shown.width(), shown.height()},
                                     t.gestures, pin.under_island);
  if (pin.chrome_click_area && in.response.any_click() && in.response.press_origin &&
      pin.chrome_click_area->contains({(*in.response.press_origin)[0], (*in.response.press_origin)[1]})) {
    in.response.clicked = false;
    in.response.fake_clicked = false;
  }
  if ((in.response.dragged || in.response.primary_down) && !b.pointer_trail.empty())
    for (std::size_t i = 0; i + 1 < b.pointer_trail.size(); ++i)
      in.response.trail.push_back({b.pointer_trail[i].x, b.pointer_trail[i].y});
  // While the score's playhead handle holds the pointer on this page, nothing below sees it, nor
  // is the pointer recorded on the page.
  if (calls.page_score_dial(in, ImGui::GetID(area_id.c_str()), page_rects)) return false;
  const tools::ToolType in_hand = calls.before_page_tools(in, hits);
  // What the tools, the Mover and the marks in progress see: no tool while a dial has the pointer.
  const tools::ToolType tool = t.page.pointer_taken ? tools::ToolType::None : in_hand;

  // With no tool in hand a click still taps a tape and opens a comment or audio pin, and a
  // secondary click still asks for the bar fixer's menu; nothing is taken up.
  {
    const bool in_room = pin.in_room;
    const std::string& me = pin.me;
    const tools::AccessContext& access = pin.access;
    // Every block that changes the document says so on the frame, whose epilogue sends the
    // update to the room; before the frame's prologue (or after its end) nothing is sent.
    app::frame::FrameCtx no_frame;
    app::frame::FrameCtx& frame = b.frame ? *b.frame : no_frame;
    const tools::ToolStyles& styles = *pin.styles;

    tools::InkTarget ink{doc, *t.written};
    ink.in_room = in_room;
    ink.local_user = me;
    ink.pen = {styles.pen_color, styles.pen_thickness};
    ink.highlighter = {styles.highlighter_color, styles.highlighter_thickness};
    ink.doc_changed = &frame.document_changed;
    ink.selection = &t.selection;
    tools::PinTarget pins{doc, *t.written, me, access};
    pins.selection = &t.selection;
    pins.hits = &hits;
    if (b.frame) pins.frame = &*b.frame;
    pins.edits = pin.edits.get();
    tools::PlaceTarget place{doc, *t.written, in_room, me};
    place.ligado = tools::armed_ligado(styles);
    place.edits = pin.edits.get();
    // A slur being dragged out shows in the look the release stores it with.
    drawing.ligado_style = {place.ligado.color, place.ligado.thickness, place.ligado.text_size,
                            place.ligado.articulation};
    tools::VoiceTarget voice{doc, *t.written, me};
    voice.in_room = in_room;
    tools::arm_voice(voice, styles);
    voice.edits = pin.edits.get();
    drawing.voice_style = {voice.color, voice.size};
    voice.doc_changed = &frame.document_changed;
    voice.last_placed = &t.page.last_voice_mark;
    tools::PageToolsTarget target{ink, pins, place, voice};
    target.audition = pin.audition;
    calls.arm_audio(in, ink, pins);
    calls.arm_actions(t.page.actions);
    calls.arm_blocks(t.page.blocks);
    auto pickable = picks_up_here(doc, in, in_hand, access, calls);
    if (!pickable && in_hand == tools::ToolType::Staff)
      pickable = focused_staff_clicked(doc, in, t.instruments->staff.focused);
    in.over_own_kind = pickable.has_value();
    // With no tool in hand nothing is taken up, so a press lets go of both selections too.
    const canvas::PickUp pick = canvas::pick_up(in_hand, in.response, pickable, pin.writable);
    if (pick.select) t.selection = pick.select;
    if (pick.carry) t.page.carrying = true;
    if (pick.hold) t.page.held = pick.select;
    // The selection the press met, before a press where nothing may be taken up lets it go.
    const std::optional<tools::SelectedItem> chosen = t.selection;
    if (pick.clear) {
      t.selection.reset();
      t.page.held.reset();
    }
    if (pick.reset_pie) calls.reset_pie();
    if (pick.grab_cursor) ImGui::SetMouseCursor(platform::shell::kCursorGrab);
    if (in.response.middle_clicked) calls.middle_click();
    calls.notation_ghost(placement, shown);
    // A notation stamp placed by this click, or a press the magic pen's hooks took, reaches no tool.
    const bool stamped = calls.notation_stamp(in, in_hand);
    if (stamped) frame.document_changed = true;
    if (calls.magic_pen_hooks(placement)) t.page.pointer_taken = true;
    const bool tools_run = !stamped && !t.page.pointer_taken;
    if (tools_run) {
      tools::PageToolsApp page_app{tool, t.page, target, pin.tools_locked};
      calls.page_basic_tools(page_app, gui, frame, in);
      if (const auto edges = std::exchange(t.page.audition.resize_pointer, std::nullopt))
        ImGui::SetMouseCursor(resize_cursor(*edges));
      if (calls.instrument_tools(in, gui, hits, tool)) frame.document_changed = true;
    }
    // With no tool in hand a click within 2 points of the open markup menu keeps the menu open,
    // and so the mark it was opened for stays selected.
    if (tool == tools::ToolType::None && chosen && !t.selection && pin.markup_menu_area) {
      const auto at = in.press_point();
      if (at && pin.markup_menu_area->contains({(*at)[0], (*at)[1]})) t.selection = chosen;
    }

    // The notation tool's double click on a stamp is the Mover's too: it opens the palette there.
    const bool stamp_tool_double_click = tool == tools::ToolType::NotationStamp && in.response.double_clicked;
    if (tools_run && (tool == tools::ToolType::Mover || tool == tools::ToolType::Eraser || t.page.carrying ||
                      stamp_tool_double_click)) {
      canvas::page_mover::MoverTarget mover{doc, *t.written, static_cast<uint16_t>(std::max<std::size_t>(1, b.pages.page_count())),
                               access};
      mover.selection = &t.selection;
      mover.doc_changed = &frame.document_changed;
      mover.comments_changed = [&calls] { calls.comments_changed(); };
      mover.hits = &hits;
      if (b.frame) mover.frame = &*b.frame;
      mover.barre_to_relabel = &t.instruments->barre_to_relabel;
      mover.palette = &t.instruments->palette;
      // Chord symbols and staff bars are moved by their own tools' rules, which keep the
      // record's page and position together.
      instrument_tools::MoveOther notation = [&doc, &written = *t.written, pc = mover.page_count](
                                                 platform::crdt::TransactionMut& txn, const tools::SelectedItem& item,
                                                 float du, float dv, const tools::PageToolInput&) {
        if (item.kind() == tools::SelKind::ChordStamp)
          tools::chords::move_in(doc, txn, written, item.id(), pc, du, dv);
        if (item.kind() == tools::SelKind::StaffBar)
          tools::staff::move_in(txn, written.staff_bars, item.id(), pc, du, dv);
      };
      mover.move_other = instrument_tools::instrument_move_other(doc, *t.written, mover.page_count, std::move(notation));
      // The Eraser's step is the application's: it erases, or queues for the question, the mark
      // under the pointer this user may erase.
      canvas::page_mover::page_mover(tool, in, mover, &t.owner_erase,
                                     [&calls](std::uint16_t page, const tools::HitPoint& at) { calls.erase_at(page, at); });
      // What is being dragged is held in the closed hand.
      if (mover.grabbed) ImGui::SetMouseCursor(platform::shell::kCursorGrabbing);
    }
    if (!ImGui::GetIO().MouseDown[ImGuiMouseButton_Left]) t.page.carrying = false;
  }
  if (auto menu = t.page.audition.fixer_menu) {
    t.page.audition.fixer_menu.reset();
    calls.open_bar_fixer_menu(menu->screen[0], menu->screen[1], menu->page, menu->point[0], menu->point[1]);
  }
  drawing.stroke = stroke_in_progress(t.page.ink);
  marks_in_progress(tool, in, t, *pin.styles, drawing);
  return in.response.hovered;
}

bool delete_selected_markup(BoardTools& t, platform::crdt::Doc* doc, bool locked, const tools::AccessContext& access,
                            const std::function<void(const tools::SelectedItem&)>& forget, bool staff_tool,
                            const std::function<bool()>& staff_note) {
  if (!t.selection || !doc) return false;
  // Nothing is deleted from a view-only room, nor while the timeline shows a past moment.
  if (locked) return false;
  const tools::SelectedItem item = *t.selection;
  // Only a mark the user may move can be deleted.
  if (!tools::may_move_selection(access, canvas::hit_test::searcher(), *doc, item)) return false;
  const auto& pick = t.instruments->staff.pick;
  if (staff_tool && item.kind() == tools::SelKind::StaffBar && pick && pick->bar == item.id())
    return staff_note && staff_note();
  bool removed = false;
  if (auto write = doc->transact_mut()) {
    canvas::hit_test::remove_markup(*write, *t.written, item);
    removed = true;
  }
  t.selection.reset();
  t.page.held.reset();
  if (removed && forget) forget(item);
  return removed;
}

void drop_selection_and_palette(BoardTools& tools) {
  tools.selection.reset();
  tools::notation::close_notation_palette(tools.instruments->palette);
}

void forget_erased(BoardTools& t, tools::ErasedRefs others, const tools::SelectedItem& gone) {
  InstrumentTools& it = *t.instruments;
  tools::ErasedRefs refs;
  refs.pins = &t.page.pins;
  refs.items = {&t.selection, &t.page.held, &it.last_placed};
  refs.ids = {&t.page.ink.last_placed,
              &t.page.last_voice_mark,
              &t.page.last_dial_barre,
              &it.last_tape,
              &it.last_ruler,
              &it.chords.last_placed,
              &it.chords.edited,
              &it.staff.last_placed,
              &it.fingerboard.last_placed,
              &it.dials.harmonic.last_placed,
              &it.dials.keyboard.last_placed,
              &it.violin_guides.last_placed,
              &it.piano_guides.last_placed};
  refs.items.insert(refs.items.end(), others.items.begin(), others.items.end());
  refs.ids.insert(refs.ids.end(), others.ids.begin(), others.ids.end());
  refs.flashes.insert(refs.flashes.end(), others.flashes.begin(), others.flashes.end());
  tools::forget_erased(refs, gone);
  // A bar that goes is no longer the staff tool's bar in hand, nor does it go on sounding.
  if (gone.kind() == tools::SelKind::StaffBar) {
    if (it.staff.focused == gone.id()) it.staff.put_down();
    if (it.staff.playing == gone.id()) tools::staff::stop_staff(it.staff);
  }
}

}  // namespace client::board
