#include "client/src/app/instrument_step.hpp"

#include <algorithm>

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/instrument_step_records.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "base/src/uuid.hpp"
#include "client/src/history/history.hpp"
#include "client/src/instrument_tools/hairpin_tool.hpp"
#include <cmath>
#include "client/src/notation_tools/palette_window.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "shared/src/notation_palette/recent.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/canvas/painter/dials.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/toolbox/audition_row.hpp"

namespace client::app {

namespace {

using tools::ToolType;

void mark_changed(PdfViewerApp& app) {
  if (app.board->frame) app.board->frame->document_changed = true;
}

// The next frame is wanted (a dial is shown, or waits for the buttons to go up).
void mark_repaint(PdfViewerApp& app) { overlays::state(app).pen_repaint = true; }

std::function<void()> undo_step_closer(PdfViewerApp& app) {
  return [&app] {
    if (app.annotations->undo) app.annotations->undo->stop_capturing();
  };
}

std::function<bool(std::string_view, std::string_view)> change_rule(PdfViewerApp& app) {
  return [filter = tools::move_filter(access_of(app))](std::string_view id, std::string_view author) {
    return filter(id, author);
  };
}

// A hairpin dragged out from the press to the release, with the tool's armed look.
bool hairpin_drag(PdfViewerApp& app, const tools::PageToolInput& in, instrument_tools::StampTarget& target) {
  InstrumentTools& it = *app.board->tools->instruments;
  const auto& r = in.response;
  if (r.drag_started && !app.board->tools->selection) {
    if (const auto p = in.press_point()) it.drag_from = std::pair{in.page, in.normalise(*p)};
  }
  if (!r.drag_stopped || !it.drag_from || it.drag_from->first != in.page || !r.interact_pos) return false;
  const tools::Vec2 start = it.drag_from->second, end = in.normalise(*r.interact_pos);
  it.drag_from.reset();
  if (std::abs(end[0] - start[0]) * in.page_rect.w < 4 && std::abs(end[1] - start[1]) * in.page_rect.h < 4) return false;
  const ToolStyles& s = *app.tool_styles;
  shared::hairpin_guide::HairpinGuideData g;
  g.id = base::uuid_v7();
  g.author = target.local_user;
  g.page_index = in.page;
  g.kind = s.hairpin_kind;
  g.start = {std::clamp(start[0], 0.0f, 1.0f), std::clamp(start[1], 0.0f, 1.0f)};
  g.end = {std::clamp(end[0], 0.0f, 1.0f), std::clamp(end[1], 0.0f, 1.0f)};
  g.aperture = s.hairpin_aperture;
  g.style = s.hairpin_style;
  g.color = s.hairpin_color;
  g.width = s.hairpin_width;
  instrument_tools::write_hairpin_guide(target, g);
  *target.last_placed = tools::SelectedItem{tools::SelKind::HairpinGuide, g.id};
  return true;
}

// A guide dragged out from the press to the release: shift lines and bow rulers, pedal lines,
// substitutions and hand distributions, each with the armed look of its family.
bool guide_tool(ToolType tool) {
  return tool == ToolType::ShiftGuide || tool == ToolType::BowDivisionRuler || tool == ToolType::PianoPedalLine ||
         tool == ToolType::PianoSubstitutionGuide || tool == ToolType::HandDistributionGuide;
}

// The guide follows the primary button itself, from the press on the page to its release: the
// page widget's own click and drag reports are not waited for, since a widget that loses its
// active state in between (another tool's widget had it) reports a click and then a drag that
// never ends. A release that moved past the drag threshold ends a drag, any other is a click; the
// second press of a double click lays nothing.
bool guide_drag(PdfViewerApp& app, const tools::PageToolInput& in, ToolType tool,
                instrument_tools::StampTarget& target) {
  InstrumentTools& it = *app.board->tools->instruments;
  const auto& r = in.response;
  const ImGuiIO& io = ImGui::GetIO();
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    const tools::Vec2 at{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    if (r.hovered && in.visible_rect.contains(at)) {
      it.drag_from.reset();
      if (!app.board->tools->selection && !io.MouseDoubleClicked[0]) it.drag_from = std::pair{in.page, in.normalise(at)};
    } else if (it.drag_from && it.drag_from->first == in.page) {
      it.drag_from.reset();
    }
  }
  if (!ImGui::IsMouseReleased(ImGuiMouseButton_Left) || !it.drag_from || it.drag_from->first != in.page) return false;
  const tools::Vec2 start = it.drag_from->second;
  it.drag_from.reset();
  const float threshold = io.MouseDragThreshold;
  std::optional<tools::Vec2> end;
  if (io.MouseDragMaxDistanceSqr[0] >= threshold * threshold) end = in.normalise({io.MousePos.x, io.MousePos.y});
  if (end) *end = {std::clamp((*end)[0], 0.0f, 1.0f), std::clamp((*end)[1], 0.0f, 1.0f)};
  const float w = in.page_rect.w / (in.scale > 0 ? in.scale : 1.0f), h = in.page_rect.h / (in.scale > 0 ? in.scale : 1.0f);
  const ToolStyles& s = *app.tool_styles;
  std::optional<std::string> id;
  tools::SelKind kind = tools::SelKind::ViolinGuide;
  if (tool == ToolType::ShiftGuide || tool == ToolType::BowDivisionRuler) {
    auto& g = it.violin_guides;
    g.style = s.violin_guide_style;
    g.color = s.violin_guide_color;
    g.width = s.violin_guide_width;
    namespace vg = shared::violin_guide;
    id = instrument_tools::place_violin_guide(target, g,
                                              tool == ToolType::ShiftGuide ? vg::ViolinGuideKind::Shift
                                                                           : vg::ViolinGuideKind::BowRuler,
                                              in.page, end, start, w, h);
  } else {
    namespace pg = shared::piano_guide;
    auto& g = it.piano_guides;
    g.style = s.piano_guide_style;
    g.color = s.piano_guide_color;
    g.width = s.piano_guide_width;
    const pg::PianoGuideKind k = tool == ToolType::PianoPedalLine         ? pg::PianoGuideKind::PedalLine
                                 : tool == ToolType::PianoSubstitutionGuide ? pg::PianoGuideKind::Substitution
                                                                            : pg::PianoGuideKind::HandDistribution;
    // A click on a pedal line adds or takes off a half-pedal notch; elsewhere nothing is laid.
    if (!end && k == pg::PianoGuideKind::PedalLine) {
      const auto hit = instrument_tools::pedal_line_click(target, in.page, start, in.page_rect.w, in.page_rect.h, in.scale);
      return hit.has_value();
    }
    // A pedal line is stored at once; a substitution or hand distribution waits for its dial.
    id = instrument_tools::finish_piano_guide_drag(target, g, k, in.page, end, start, w, h);
    kind = tools::SelKind::PianoGuide;
  }
  if (!id) return false;
  *target.last_placed = tools::SelectedItem{kind, *id};
  return true;
}

}  // namespace

notation_tools::NotationContext notation_context(PdfViewerApp& app) {
  InstrumentTools& it = *app.board->tools->instruments;
  const ToolStyles& s = *app.tool_styles;
  notation_tools::NotationContext c{*app.annotations->doc, *app.board->tools->written, app.local_participant_name()};
  c.color = s.zorv_color;
  c.size = s.zorv_size;
  if (it.notation_recent.empty() && app.history)
    it.notation_recent = shared::notation_palette::recent_from_string(app.history->config.notation_recent);
  c.recent = &it.notation_recent;
  c.save_recent = [&app, &it] {
    if (!app.history) return;
    app.history->config.notation_recent = shared::notation_palette::recent_to_string(it.notation_recent);
    app.history->save_soon();
  };
  c.selection = &app.board->tools->selection;
  c.last_placed = &it.last_placed;
  return c;
}

instrument_tools::StampTarget stamp_target(PdfViewerApp& app) {
  BoardTools& t = *app.board->tools;
  instrument_tools::StampTarget target{*app.annotations->doc, *t.written, app.local_participant_name()};
  const ToolStyles& s = *app.tool_styles;
  target.color = s.zorv_color;
  target.size = s.zorv_size;
  target.last_placed = &t.instruments->last_placed;
  target.selection = &t.selection;
  target.broadcast = [&app] { mark_changed(app); };
  target.close_undo_step = undo_step_closer(app);
  target.may_change = change_rule(app);
  return target;
}

notation_tools::RulerContext ruler_context(PdfViewerApp& app) {
  BoardTools& t = *app.board->tools;
  InstrumentTools& it = *t.instruments;
  const ToolStyles& s = *app.tool_styles;
  it.ruler_arming.config = s.metric_ruler_config;
  it.ruler_arming.color = s.metric_ruler_color;
  it.ruler_arming.size = s.metric_ruler_size;
  if (s.metric_ruler_bpm > 0) it.ruler_arming.tempo = s.metric_ruler_bpm;
  notation_tools::RulerContext c{*app.annotations->doc, *t.written,         app.local_participant_name(),
                                 it.ruler_arming,       it.last_ruler,     it.closed_ruler_editor};
  c.selection = &t.selection;
  c.close_undo_step = undo_step_closer(app);
  return c;
}

notation_tools::StaffContext staff_context(PdfViewerApp& app) {
  BoardTools& t = *app.board->tools;
  InstrumentTools& it = *t.instruments;
  it.staff.armed = app.tool_styles->staff_armed;
  notation_tools::StaffContext staff{*app.annotations->doc, *t.written, app.local_participant_name(), it.staff,
                                     t.selection};
  staff.output_mode = app.headless_audio ? 1 : 0;
  staff.may_change = change_rule(app);
  staff.toast = [&app](const std::string& text) { show_toast(*app.board, text); };
  staff.close_undo_step = undo_step_closer(app);
  staff.save_settings = [&app](const shared::staff_bar::StaffArmed& armed) {
    app.tool_styles->staff_armed = armed;
    app.history->config.last_staff_armed = armed;
    app.history->save_soon();
  };
  return staff;
}

std::optional<shared::hairpin_guide::HairpinGuideData> stored_hairpin(PdfViewerApp& app, std::string_view id) {
  if (!app.annotations->doc) return std::nullopt;
  auto txn = app.annotations->doc->transact();
  if (!txn) return std::nullopt;
  return instrument_records::hairpin(*app.annotations->doc, *txn, id);
}

namespace {

// A double click on a keyboard or fingerboard diagram opens its inspector on it; a click of the
// fingerboard tool on bare paper opens the inspector on a new, blank diagram (written only when
// it is closed with dots on it). True when an inspector opened.
bool open_diagram_inspector(PdfViewerApp& app, const tools::PageToolInput& in, ToolType tool,
                            instrument_tools::StampTarget& target) {
  InstrumentTools& it = *app.board->tools->instruments;
  const auto& r = in.response;
  const auto press = in.press_point();
  if (!press || !in.visible_rect.contains(*press)) return false;
  const tools::Vec2 pos = in.normalise(*press);
  const float w = in.page_rect.w, h = in.page_rect.h;
  if (r.double_clicked && (tool == ToolType::Mover || tool == ToolType::PianoKeyboardDiagram ||
                           tool == ToolType::ViolinFingerboardDiagram)) {
    std::optional<tools::SelectedItem> keyboard, fingerboard;
    {
      auto txn = target.doc.transact();
      if (!txn) return false;
      keyboard = instrument_tools::piano_keyboard_at(target.doc, *txn, in.page, pos, w, h, in.scale);
      if (!keyboard) fingerboard = instrument_tools::violin_fingerboard_at(target.doc, *txn, in.page, pos, w, h, in.scale);
    }
    if (keyboard) {
      instrument_tools::edit_piano_keyboard(target, it.dials.keyboard, keyboard->id);
      it.keyboard_panel_shown = false;
      return it.dials.keyboard.editor.has_value();
    }
    if (fingerboard) {
      instrument_tools::edit_violin_fingerboard(target, it.fingerboard, fingerboard->id);
      if (!it.fingerboard.editor) return false;
      it.fingerboard_panel = instrument_inspectors::ViolinFingerboardEditor{it.fingerboard.editor->working,
                                                                           it.fingerboard.editor->stored_id,
                                                                           it.fingerboard.editor->page, false};
      return true;
    }
  }
  if (tool == ToolType::ViolinFingerboardDiagram && r.any_click() && !r.double_clicked && !it.fingerboard_panel &&
      !app.board->tools->selection) {
    const ToolStyles& s = *app.tool_styles;
    shared::violin_fingerboard::ViolinFingerboardData d;
    d.id = base::uuid_v7();
    d.author = target.local_user;
    d.page_index = in.page;
    d.pos = {std::clamp(pos[0], 0.0f, 1.0f), std::clamp(pos[1], 0.0f, 1.0f)};
    d.instrument = s.violin_fingerboard_instrument;
    d.scale = s.violin_fingerboard_scale > 0 ? s.violin_fingerboard_scale : 1.0f;
    d.color = s.violin_fingerboard_color;
    it.fingerboard.editor = instrument_tools::FingerboardEditor{d, std::nullopt, in.page};
    it.fingerboard_panel = instrument_inspectors::ViolinFingerboardEditor{d, std::nullopt, in.page, false};
    return true;
  }
  return false;
}

// Where a stored or new diagram's top-left lies on screen this frame.
std::optional<instrument_inspectors::Vec2> on_screen(const PdfViewerApp& app, std::uint16_t page,
                                                     std::array<float, 2> pos) {
  const auto& rects = app.board->drawn.page_rects;
  if (page >= rects.size()) return std::nullopt;
  const auto& r = rects[page];
  return instrument_inspectors::Vec2{r.min.x + pos[0] * r.width(), r.min.y + pos[1] * r.height()};
}

// A double click with the chord-diagram tool or the Mover on a selected chord diagram opens its
// editor on a copy of it (saving replaces it); nothing while an editor is open.
bool reopen_selected_chord_diagram(PdfViewerApp& app, const tools::PageToolInput& in, ToolType tool) {
  const auto& selection = app.board->tools->selection;
  if (!in.response.double_clicked || (tool != ToolType::FretboardDiagram && tool != ToolType::Mover) || !selection ||
      selection->kind != tools::SelKind::FretboardDiagram || app.overlays->chord_editor || !app.annotations->doc)
    return false;
  auto e = canvas::overlays::editors::reopen_chord_editor(*app.annotations->doc, selection->id);
  if (!e) return false;
  app.overlays->chord_editor = std::move(*e);
  // Opened with the Mover, it stays open while the Mover is in hand; another tool stores it.
  if (tool == ToolType::Mover) app.overlays->chord_editor_tool = tool;
  mark_repaint(app);
  return true;
}

// The open inspectors for one frame; what their closing decides is written to the document.
void diagram_inspectors(PdfViewerApp& app) {
  InstrumentTools& it = *app.board->tools->instruments;
  if (!app.annotations->doc) return;
  // Escape while an inspector is open closes the inspector only: the tool stays in hand.
  const bool inspecting = it.dials.keyboard.editor.has_value() || (it.fingerboard_panel && it.fingerboard.editor);
  if (inspecting && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    auto& actions = app.chrome->pending_actions;
    actions.erase(std::remove(actions.begin(), actions.end(), chrome::ChordAction::Dismiss), actions.end());
  }
  instrument_tools::StampTarget target = stamp_target(app);
  auto& keyboard = it.dials.keyboard;
  if (keyboard.editor) {
    const auto at = on_screen(app, keyboard.editor->working.page_index, keyboard.editor->working.pos);
    bool finish = false;
    if (at) instrument_inspectors::draw_piano_keyboard_inspector({at->x + 12, at->y + 12}, keyboard.editor->working, 1.0f, finish);
    if ((finish || !at) && instrument_tools::commit_piano_keyboard_editor(target, keyboard)) mark_changed(app);
  }
  if (it.fingerboard_panel && it.fingerboard.editor) {
    const auto at = on_screen(app, it.fingerboard_panel->page_index, it.fingerboard_panel->data.pos);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const bool close = !at || instrument_inspectors::draw_violin_fingerboard_inspector(
                                  *it.fingerboard_panel, *at, theme::Rect{{0, 0}, {display.x, display.y}});
    it.fingerboard.editor->working = it.fingerboard_panel->data;
    if (close) {
      it.fingerboard_panel.reset();
      if (instrument_tools::commit_violin_fingerboard_editor(target, it.fingerboard)) mark_changed(app);
    }
  }
}

// A press the palette or the guide dial took: its release reaches no page tool.
void take_press(InstrumentTools& it, bool& flag) {
  flag = true;
  it.taken_press_frame = ImGui::GetFrameCount();
}

// The press taken is over once the buttons are seen up with nothing released, or once a new
// press begins in a later frame (the window may sleep between the release and the next press,
// so the first sign of the next gesture can be its own press).
void forget_taken_press(InstrumentTools& it) {
  const bool idle = !ImGui::IsAnyMouseDown() && !ImGui::IsMouseReleased(0) && !ImGui::IsMouseReleased(1);
  const bool new_press = (ImGui::IsMouseClicked(0) || ImGui::IsMouseClicked(1)) &&
                         ImGui::GetFrameCount() > it.taken_press_frame;
  if (idle || new_press) it.guide_dial_press = it.palette_press = false;
}

// The piano guide dial on the page of the guide waiting for it, centred on the guide's end: a
// press within 84 points of the centre holds it and the release stores the guide with the mark
// under the pointer (as armed in the dead zone), that mark becoming the armed one; a press
// elsewhere on the page stores it as armed; Escape drops it. While it waits the guide is
// previewed with the mark under the pointer. True when a guide was stored.
bool piano_guide_dial_page(PdfViewerApp& app, const tools::PageToolInput& in) {
  namespace dl = canvas::overlays::dials;
  namespace pg = shared::piano_guide;
  InstrumentTools& it = *app.board->tools->instruments;
  auto& g = it.piano_guides;
  if (!g.pending || g.pending->page != in.page) return false;
  if (!it.guide_dial) it.guide_dial = dl::PianoGuideDial{};
  const instrument_tools::PendingPianoGuide pending = *g.pending;
  const ImGuiIO& io = ImGui::GetIO();
  const dl::Vec2 centre{in.page_rect.x + pending.end[0] * in.page_rect.w, in.page_rect.y + pending.end[1] * in.page_rect.h};
  dl::PianoGuideDialFrame f;
  for (int b = 0; b < 3; ++b) {
    f.pressed = f.pressed || ImGui::IsMouseClicked(b);
    f.released = f.released || ImGui::IsMouseReleased(b);
  }
  f.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (f.pressed) {
    f.press = dl::Vec2{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    // Over the page shown and under no window of the chrome.
    f.press_on_board = in.visible_rect.contains({f.press->x, f.press->y}) && in.response.hovered;
  }
  const auto hover = in.response.interact_pos ? in.response.interact_pos : in.response.hover_pos;
  f.pointer = hover ? dl::Vec2{(*hover)[0], (*hover)[1]} : dl::Vec2{io.MousePos.x, io.MousePos.y};
  f.centre = centre;
  const dl::Vec2 delta = f.pointer - centre;
  const dl::PianoGuideDial::State before = it.guide_dial->state;
  const auto outcome = it.guide_dial->step(f);
  if (f.pressed && (before == dl::PianoGuideDial::State::Waiting) &&
      (outcome != dl::PianoGuideDial::Outcome::Stay || it.guide_dial->state == dl::PianoGuideDial::State::Held))
    take_press(it, it.guide_dial_press);
  if (f.escape && outcome == dl::PianoGuideDial::Outcome::Close) it.guide_dial_escape = true;
  ToolStyles& s = *app.tool_styles;
  g.color = s.piano_guide_color;
  g.width = s.piano_guide_width;
  if (outcome == dl::PianoGuideDial::Outcome::Stay) {
    pg::PianoGuideStyle preview = s.piano_guide_style;
    if (const auto pick = pg::dial_pick(pending.kind, delta.x, delta.y))
      preview = pg::with_dial_pick(preview, pending.kind, *pick);
    pg::PianoGuideData shown;
    shown.page_index = pending.page;
    shown.kind = pending.kind;
    shown.start = pending.start;
    shown.end = pending.end;
    shown.style = preview;
    shown.color = g.color;
    shown.width = pg::clamp_width(g.width);
    const float zoom = in.scale > 0 ? in.scale : 1.0f;
    theme::Shapes shapes;
    canvas::paint::paint_guide_layout(shapes, pg::layout(shown, {in.page_rect.w / zoom, in.page_rect.h / zoom}),
                                      shown.color, {in.page_rect.x, in.page_rect.y}, zoom);
    const auto palette = canvas::painter::dial_palette(
        app.history ? std::optional<theme::AppTheme>(app.history->config.theme) : std::nullopt);
    for (auto& shape : canvas::painter::stamp_dial_shapes(palette, canvas::painter::piano_guide_slots(pending.kind),
                                                          centre, delta))
      shapes.push_back(std::move(shape));
    theme::paint(ImGui::GetForegroundDrawList(), shapes);
    mark_repaint(app);
    return false;
  }
  it.guide_dial.reset();
  instrument_tools::StampTarget target = stamp_target(app);
  std::optional<std::string> id;
  if (outcome == dl::PianoGuideDial::Outcome::Close) {
    g.pending.reset();
  } else if (outcome == dl::PianoGuideDial::Outcome::StoreAsIs) {
    g.style = s.piano_guide_style;
    id = instrument_tools::resolve_piano_guide_dial(target, g);
  } else {
    if (const auto pick = pg::dial_pick(pending.kind, delta.x, delta.y)) {
      // The mark picked becomes the armed one, saved with the guide's look.
      s.piano_guide_style = pg::with_dial_pick(s.piano_guide_style, pending.kind, *pick);
      s.piano_guide_width = pg::clamp_width(s.piano_guide_width);
      if (app.history) {
        app.history->config.last_piano_guide_style = s.piano_guide_style;
        app.history->config.last_piano_guide_color = s.piano_guide_color;
        app.history->config.last_piano_guide_width = s.piano_guide_width;
        app.history->save_soon();
      }
    }
    g.style = s.piano_guide_style;
    g.width = s.piano_guide_width;
    g.pending.reset();
    id = instrument_tools::write_new_piano_guide(target, g, pending.kind, pending.page, g.style, pending.start,
                                                 pending.end);
  }
  mark_repaint(app);
  if (!id) return false;
  *target.last_placed = tools::SelectedItem{tools::SelKind::PianoGuide, *id};
  return true;
}

// A double click with the Mover on a barre's body: once the buttons are up the barre dial opens
// on that barre, and a pick there gives it a new label.
void relabel_barre_on_double_click(PdfViewerApp& app, const tools::PageToolInput& in, ToolType tool) {
  InstrumentTools& it = *app.board->tools->instruments;
  if (tool != ToolType::Mover) {
    it.barre_to_relabel.reset();
    return;
  }
  const auto& r = in.response;
  if (r.double_clicked && app.annotations->doc) {
    if (const auto press = in.press_point(); press && in.visible_rect.contains(*press)) {
      const platform::crdt::Doc& doc = *app.annotations->doc;
      const tools::Vec2 uv = in.normalise(*press);
      if (auto txn = doc.transact()) {
        const auto hit = tools::hit_test_where(in.page, doc, *txn, tools::move_filter(access_of(app)),
                                               tools::HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
        if (hit && hit->kind == tools::SelKind::Barre) it.barre_to_relabel = std::pair{in.page, hit->id};
      }
    }
  }
  if (!it.barre_to_relabel || it.barre_to_relabel->first != in.page) return;
  if (ImGui::IsAnyMouseDown() || ImGui::IsMouseReleased(0) || ImGui::IsMouseReleased(1)) {
    mark_repaint(app);
    return;
  }
  overlays::state(app).barre_dial = OpenBarreDial{in.page, {}, 0.0f, it.barre_to_relabel->second};
  it.barre_to_relabel.reset();
  mark_repaint(app);
}

// A double click on a notation stamp with the Mover or the notation tool opens the palette on
// it: a pick there changes its symbol. True when it opened.
bool reopen_stamp_in_palette(PdfViewerApp& app, const tools::PageToolInput& in, ToolType tool) {
  if ((tool != ToolType::Mover && tool != ToolType::NotationStamp) || !in.response.double_clicked) return false;
  const auto press = in.press_point();
  if (!press || !in.visible_rect.contains(*press) || !app.annotations->doc) return false;
  const platform::crdt::Doc& doc = *app.annotations->doc;
  const tools::Vec2 uv = in.normalise(*press);
  auto txn = doc.transact();
  if (!txn) return false;
  const auto hit = tools::hit_test_where(in.page, doc, *txn, tools::move_filter(access_of(app)),
                                         tools::HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
  if (!hit || hit->kind != tools::SelKind::NotationStamp) return false;
  const auto stamp = instrument_records::notation_stamp(doc, *txn, hit->id);
  if (!stamp) return false;
  notation_tools::open_notation_palette_on(app.board->tools->instruments->palette, *stamp);
  mark_repaint(app);
  return true;
}

}  // namespace


bool instrument_tool(ToolType tool) {
  switch (tool) {
    case ToolType::ZorvStamp:
    case ToolType::LhStamp:
    case ToolType::StringStamp:
    case ToolType::NotationStamp:
    case ToolType::Chords:
    case ToolType::Staff:
    case ToolType::HairpinGuide:
    case ToolType::FretboardDiagram:
    case ToolType::Mover:
    case ToolType::BowStamp:
    case ToolType::ViolinPositionStamp:
    case ToolType::ViolinStringStamp:
    case ToolType::ViolinArticulationStamp:
    case ToolType::ViolinHarmonic:
    case ToolType::ViolinFingerboardDiagram:
    case ToolType::PianoFingeringStamp:
    case ToolType::PianoPedalStamp:
    case ToolType::PianoTouchStamp:
    case ToolType::PianoKeyboardDiagram:
    case ToolType::PianoHarmonicVoicing:
    case ToolType::ShiftGuide:
    case ToolType::BowDivisionRuler:
    case ToolType::PianoPedalLine:
    case ToolType::PianoSubstitutionGuide:
    case ToolType::HandDistributionGuide: return true;
    default: return false;
  }
}

bool run_instrument_tools(PdfViewerApp& app, const tools::PageToolInput& in, ToolType tool) {
  if (!app.annotations->doc) return false;
  BoardTools& t = *app.board->tools;
  InstrumentTools& it = *t.instruments;
  forget_taken_press(it);
  const bool guide_stored = it.piano_guides.pending && piano_guide_dial_page(app, in);
  if (!instrument_tool(tool)) return guide_stored;
  instrument_tools::StampTarget target = stamp_target(app);
  if (guide_stored) return true;
  if (tool == ToolType::HairpinGuide) return hairpin_drag(app, in, target);
  if (guide_tool(tool)) {
    // While the piano guide dial waits, or a press it took is still down, no new guide starts.
    if (it.piano_guides.pending || it.guide_dial_press) {
      it.drag_from.reset();
      return false;
    }
    return guide_drag(app, in, tool, target);
  }
  relabel_barre_on_double_click(app, in, tool);
  if (reopen_stamp_in_palette(app, in, tool)) return false;
  if (open_diagram_inspector(app, in, tool, target)) return false;
  if (reopen_selected_chord_diagram(app, in, tool)) return false;
  if (tool == ToolType::FretboardDiagram) return false;

  const ToolStyles& s = *app.tool_styles;
  it.dials.keyboard.armed = {s.piano_keyboard_preset, s.piano_keyboard_octaves, s.piano_keyboard_labels,
                             s.piano_keyboard_hand,   s.piano_keyboard_scale,   s.piano_keyboard_color};
  notation_tools::StaffContext staff = staff_context(app);
  it.chord_arming = {s.chord, s.chord_style, s.chord_color, s.chord_size};
  it.dials.harmonic.style = s.violin_harmonic_style;
  it.dials.harmonic.color = s.violin_harmonic_color;
  notation_tools::ChordContext chords{*app.annotations->doc, *t.written,       target.local_user, it.chord_arming,
                                      t.selection,           it.last_chord, it.edited_chord};
  chords.editor_text = &it.chord_editor_text;
  chords.editor_open = &it.chord_editor_open;
  chords.may_change = change_rule(app);
  chords.close_undo_step = undo_step_closer(app);
  // A chord lands above the staff it is put on, as the score's reading finds the staves; the
  // reading starts as soon as the tool is in hand.
  if (tool == ToolType::Chords) modals::read_score_in_view(app);
  chords.staff_boxes = [&app](std::uint16_t page) { return instrument_audition::staff_boxes(app, page); };

  instrument_tools::StampOps ops;
  ops.staff = &staff;
  ops.chords = &chords;
  ops.notation_palette_busy = [&it] { return it.palette.open() || it.palette_press; };
  ops.open_notation_palette = [&app, &it](uint16_t page, tools::Vec2 at) {
    namespace ns = shared::notation_stamp;
    // A mark armed from the notation toolbar is stamped once, and the tool out before it comes back.
    if (const auto once = chrome::take_armed_notation(*app.chrome)) {
      notation_tools::NotationContext c = notation_context(app);
      notation_tools::place_notation_stamp(c, page, *once, at[0], at[1]);
      app.board->tools->selection.reset();
      mark_changed(app);
      return;
    }
    if (it.notation_armed < ns::kSymbolCount) {
      notation_tools::NotationContext c = notation_context(app);
      notation_tools::place_notation_stamp(c, page, static_cast<ns::NotationSymbol>(it.notation_armed), at[0], at[1]);
      mark_changed(app);
      return;
    }
    notation_tools::open_notation_palette(it.palette, page, at[0], at[1]);
  };

  instrument_tools::PointerFrame pf;
  const auto& r = in.response;
  pf.any_released = r.drag_stopped || r.any_click() || (!r.primary_down && it.dials.dial.phase != instrument_tools::DialPhase::Idle);
  pf.any_click = r.any_click();
  pf.secondary_button_clicked = r.secondary_clicked;
  return instrument_tools::page_stamp_dials(tool, in, pf, t.selection.has_value(), it.dials, target, ops);
}

bool delete_picked_staff_note(PdfViewerApp& app) {
  if (!app.annotations->doc || !app.board->tools || app.chrome->current_tool != ToolType::Staff) return false;
  if (!app.board->tools->instruments->staff.pick) return false;
  notation_tools::StaffContext c = staff_context(app);
  if (!notation_tools::delete_staff_note(c)) return false;
  mark_changed(app);
  return true;
}

bool toggle_ruler_playback(PdfViewerApp& app) {
  if (!app.annotations->doc || !app.history || !app.board->tools) return false;
  notation_tools::RulerContext rulers = ruler_context(app);
  notation_tools::PlaybackContext c{rulers};
  c.backend = app.headless_audio ? audio::AudioBackend::Synthetic : audio::AudioBackend::Device;
  c.metronome = &audio::metronome(app);
  c.toast = [&app](const std::string& text) { show_toast(*app.board, text); };
  return notation_tools::toggle_metric_ruler_playback(app.board->tools->instruments->ruler_playback, c);
}

bool chord_sounding(PdfViewerApp& app, std::string_view id) {
  if (!app.board->tools) return false;
  InstrumentTools& it = *app.board->tools->instruments;
  return it.chord_player && it.sounding_chord == id && !it.chord_player->is_finished();
}

bool play_chord_stamp(PdfViewerApp& app, std::string_view id) {
  namespace cs = shared::chord_symbol;
  if (!app.board->tools || !app.annotations->doc || !app.history) return false;
  InstrumentTools& it = *app.board->tools->instruments;
  if (chord_sounding(app, id)) {
    it.chord_player.reset();
    it.sounding_chord.reset();
    return false;
  }
  std::optional<cs::ChordStampData> stamp;
  {
    auto txn = app.annotations->doc->transact();
    if (!txn) return false;
    stamp = instrument_records::chord_stamp(*app.annotations->doc, *txn, id);
  }
  if (!stamp) return false;
  const history::HistoryConfig& c = app.history->config;
  const toolbox::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  const auto instrument = toolbox::instrument_in_use(c.audition_instrument, rails);
  const auto* room = std::get_if<mode::Room>(&app.mode);
  const bool to_room = room && room->hosted && it.chord_audience != 0;
  if (to_room) {
    const std::string json = cs::room_audition_json(*stamp, app.local_participant_name(), instrument);
    if (auto message = cs::room_audition_message(room->code, json))
      sync::send_to_room(*app.room, shared::room_messages::MessagePayload{std::move(*message)});
  }
  notation_tools::ChordSound sound;
  sound.output_mode = app.headless_audio ? 1 : 0;
  sound.player = &it.chord_player;
  sound.toast = [&app](const std::string& text) { show_toast(*app.board, text); };
  const bool room_only = to_room && it.chord_audience == 1;
  if (!notation_tools::sound_chord(sound, cs::chord_notes(stamp->chord), toolbox::instrument_number(instrument),
                                   room_only)) {
    it.sounding_chord.reset();
    return false;
  }
  it.sounding_chord = std::string(id);
  return true;
}

namespace {

// The palette beside its anchor on its page: armed after its first frame, it then stamps the
// symbol picked (at the anchor, or on the stamp it was opened on) or closes on Escape, its close
// cross or a click outside it; the magic pen gets the pen back either way.
void notation_palette_window(PdfViewerApp& app, platform::shell::Frame& f) {
  InstrumentTools& it = *app.board->tools->instruments;
  if (!it.palette.open() || !app.annotations->doc) return;
  namespace ns = shared::notation_stamp;
  namespace dl = canvas::overlays::dials;
  const auto& rects = app.board->drawn.page_rects;
  if (it.palette.page >= rects.size()) return;
  notation_tools::NotationContext c = notation_context(app);
  const auto& page = rects[it.palette.page];
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  theme::Rect clip{{0, 0}, {display.x, display.y}};
  if (app.board->canvas.viewport) clip = *app.board->canvas.viewport;
  const auto layout = shared::notation_palette::layout(
      {clip.min.x, clip.min.y}, {clip.width(), clip.height()}, notation_tools::palette_metrics(), *c.recent,
      {page.min.x + it.palette.anchor[0] * page.width(), page.min.y + it.palette.anchor[1] * page.height()});
  std::optional<ns::NotationSymbol> selected;
  if (it.palette.target == notation_tools::PaletteTarget::Stamp && it.palette.stamp) {
    auto txn = app.annotations->doc->transact();
    if (txn)
      if (const auto stamp = instrument_records::notation_stamp(*app.annotations->doc, *txn, *it.palette.stamp))
        selected = stamp->symbol;
  }
  const auto theme_choice = app.history ? std::optional<theme::AppTheme>(app.history->config.theme) : std::nullopt;
  const notation_tools::PaletteResponse shown =
      notation_tools::show_palette(layout, selected, notation_tools::palette_colors(theme_choice));
  it.palette.has_cells = true;
  it.palette_view = shown.content;
  f.request_repaint();
  std::optional<dl::Vec2> click;
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right))
    click = dl::Vec2{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const auto answer =
      dl::palette_step(it.palette.armed, shown.chosen.has_value(), escape, shown.closed, click, shown.window);
  using O = dl::PaletteAnswer::Outcome;
  if (answer.outcome == O::Stay) return;
  if (answer.outcome == O::Arm) {
    it.palette.armed = true;
    return;
  }
  // The press that closed it opens no new palette when it comes up.
  if (click) take_press(it, it.palette_press);
  if (escape) {
    // The palette takes this Escape: the tool stays in hand.
    auto& actions = app.chrome->pending_actions;
    actions.erase(std::remove(actions.begin(), actions.end(), chrome::ChordAction::Dismiss), actions.end());
  }
  const std::optional<std::string> written =
      notation_tools::apply_palette_choice(c, it.palette, answer.outcome == O::Pick ? shown.chosen : std::nullopt, true);
  std::optional<tools::SelectedItem> placed;
  if (written) {
    mark_changed(app);
    placed = tools::SelectedItem{tools::SelKind::NotationStamp, *written};
  }
  overlays::hand_pen_back(app, ToolType::NotationStamp, placed);
}

}  // namespace


void install_instrument_layers(PdfViewerApp& app, canvas::paint::MarkupInput& in) {
  namespace paint = canvas::paint;
  // A room guest's own peeks show on this screen alone: the tapes the guest lifted are drawn as
  // lifted, whatever the room's state says.
  if (app.board->tools && !app.board->tools->instruments->local_peeks.empty() && app.annotations->doc) {
    in.hooks[canvas::overlays::kTapeLayer] = [&app](paint::LayerContext& ctx) {
      InstrumentTools& it = *app.board->tools->instruments;
      canvas::overlays::TapeLayerInput tapes;
      const auto now_ms = static_cast<std::uint64_t>(ImGui::GetTime() * 1000.0);
      tapes.tapes = canvas::overlays::tapes_on_page(*app.annotations->doc, ctx.frame.placement.page_index,
                                                   it.peek_flashes, now_ms, ctx.seams);
      for (auto& t : tapes.tapes)
        if (it.local_peeks.count(t.tape.id))
          t.opacity = std::min(t.opacity, shared::masking_tape::opacity(shared::masking_tape::MaskState::Lifted));
      canvas::overlays::paint_tapes(ctx.out.shapes, ctx.frame, tapes);
    };
  }
  instrument_records::install_record_layers(in);
  in.hooks[46] = [&app](paint::LayerContext& ctx) { instrument_audition::paint_layer(app, ctx); };
}

void instrument_frame(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  if (!b.tools) return;
  InstrumentTools& it = *b.tools->instruments;
  auto take = [&b](std::string_view name) {
    const auto at = std::find(b.deferred_calls.begin(), b.deferred_calls.end(), name);
    if (at == b.deferred_calls.end()) return false;
    b.deferred_calls.erase(at);
    return true;
  };
  if (take("toggle_metric_ruler_playback")) toggle_ruler_playback(app);
  // An Escape the piano guide dial took closes the dial only: the tool stays in hand.
  if (it.guide_dial_escape ||
      (it.piano_guides.pending && f.imgui() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))) {
    auto& actions = app.chrome->pending_actions;
    actions.erase(std::remove(actions.begin(), actions.end(), chrome::ChordAction::Dismiss), actions.end());
  }
  it.guide_dial_escape = false;
  if (!app.overlays->chord_editor) app.overlays->chord_editor_tool.reset();
  if (f.imgui()) {
    notation_palette_window(app, f);
    diagram_inspectors(app);
  }
  if (take("put_staff_down")) {
    it.staff.pick.reset();
    it.staff.focused.reset();
  }
  if (!app.annotations->doc || !app.history) {
    it.ruler_playback.stop();
    return;
  }
  if (!it.ruler_playback.running()) return;
  notation_tools::RulerContext rulers = ruler_context(app);
  notation_tools::PlaybackContext c{rulers};
  c.backend = app.headless_audio ? audio::AudioBackend::Synthetic : audio::AudioBackend::Device;
  c.metronome = &audio::metronome(app);
  const bool armed = app.chrome->current_tool == ToolType::MetricRuler;
  notation_tools::metric_ruler_audio_frame(it.ruler_playback, c, b.pages.page_count() > 0, armed);
}

}  // namespace client::app
