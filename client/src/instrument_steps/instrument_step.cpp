#include "client/src/instrument_steps/instrument_step.hpp"

#include <cstdio>

#include "client/src/frame/commands.hpp"
#include "client/src/frame/registry.hpp"

#include <algorithm>
#include <chrono>

#include <imgui.h>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/canvas/instrument_records.hpp"
#include "platform/src/crdt/undo.hpp"
#include "client/src/instrument_steps/instrument_step_parts.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/page_tools.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/ui/metric_ruler_rhythm_editor/rhythm_editor.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "shared/src/metric_ruler/custom_rhythm.hpp"
#include "base/src/uuid.hpp"
#include "client/src/history/history.hpp"
#include "client/src/instrument_tools/hairpin_tool.hpp"
#include <cmath>
#include "client/src/sync/room_session.hpp"
#include "shared/src/notation_palette/recent.hpp"
#include "shared/src/staff_bar/staff_pitch.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "client/src/ui/toolbar/rows_gui.hpp"

namespace client::instrument_steps {

namespace instrument_step_parts {

void mark_changed(const Deps& d) {
  if (d->board()->frame) d->board()->frame->document_changed = true;
}

theme::Rect board_clip(const Deps& d) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  return d->board()->canvas.viewport.value_or(theme::Rect{{0, 0}, {display.x, display.y}});
}

void mark_repaint(const Deps& d) { (*d->overlays()).pen_repaint = true; }

// A double click with the chord-diagram tool or the Mover on a selected chord diagram opens its
// editor on a copy of it (saving replaces it); nothing while an editor is open.
bool reopen_selected_chord_diagram(const Deps& d, const tools::PageToolInput& in, tools::ToolType tool) {
  const auto& selection = d->board()->tools->selection;
  if (!in.response.double_clicked || (tool != tools::ToolType::FretboardDiagram && tool != tools::ToolType::Mover) ||
      !selection || selection->kind() != tools::SelKind::FretboardDiagram || d->overlays()->chord_editor ||
      !d->doc())
    return false;
  auto e = canvas::overlays::editors::reopen_chord_editor(*d->doc(), selection->id());
  if (!e) return false;
  d->overlays()->chord_editor = std::move(*e);
  // Opened with the Mover, it stays open while the Mover is in hand; a change of tool seen after
  // this frame stores it.
  d->overlays()->chord_editor_unseen = true;
  mark_repaint(d);
  return true;
}

}  // namespace instrument_step_parts

using namespace instrument_step_parts;

namespace {

using tools::ToolType;

std::function<void()> undo_step_closer(const Deps& d) {
  return [d] {
    if (d->undo()) d->undo()->stop_capturing();
  };
}

std::function<bool(std::string_view, std::string_view)> change_rule(const Deps& d) {
  return [filter = tools::move_filter(d->access())](std::string_view id, std::string_view author) {
    return filter(id, author);
  };
}

// A hairpin dragged out from the press to the release, with the tool's armed look.
bool hairpin_drag(const Deps& d, const tools::PageToolInput& in, instrument_tools::StampTarget& target) {
  InstrumentTools& it = *d->board()->tools->instruments;
  const auto& r = in.response;
  // Escape cancels the rubber band, also when the key keeps the tool in hand (the first Escape
  // after the share window only lowers its guard): the release then lays nothing.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    it.drag_from.reset();
    return false;
  }
  if (r.drag_started && !d->board()->tools->selection && !in.over_own_kind) {
    if (const auto p = in.press_point()) it.drag_from = std::pair{in.page, in.normalise(*p)};
  }
  if (!r.drag_stopped || !it.drag_from || it.drag_from->first != in.page || !r.interact_pos) return false;
  namespace hg = shared::hairpin_guide;
  const tools::Vec2 start = it.drag_from->second;
  it.drag_from.reset();
  // Let go over another page: nothing is laid.
  if (r.on_other_page) return false;
  // The same end the preview drew: none until the pointer lies 6 page points from the press.
  const float zoom = std::max(in.scale, 0.01f);
  const auto end = hg::placement_end(start, in.normalise(*r.interact_pos), in.page_rect.w / zoom,
                                     in.page_rect.h / zoom);
  if (!end) return false;
  const tools::ToolStyles& s = *d->tool_styles();
  hg::HairpinGuideData g;
  g.id = "hairpin-guide-" + base::uuid_v7();
  g.author = target.local_user;
  g.page_index = in.page;
  g.kind = s.hairpin_kind;
  g.start = {std::clamp(start[0], 0.0f, 1.0f), std::clamp(start[1], 0.0f, 1.0f)};
  g.end = *end;
  g.aperture = hg::clamp_aperture(s.hairpin_aperture);
  g.style = s.hairpin_style;
  g.color = s.hairpin_color;
  g.width = hg::clamp_width(s.hairpin_width);
  d->instrument_edits().write_hairpin_guide(g);
  *target.last_placed = tools::SelectedItem{tools::selected::HairpinGuide{g.id}};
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
// second press of a double click lays nothing, nor a press on a guide the tool takes up.
bool guide_drag(const Deps& d, const tools::PageToolInput& in, ToolType tool,
                instrument_tools::StampTarget& target) {
  InstrumentTools& it = *d->board()->tools->instruments;
  const auto& r = in.response;
  const ImGuiIO& io = ImGui::GetIO();
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    const tools::Vec2 at{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    if (r.hovered && in.visible_rect.contains(at)) {
      it.drag_from.reset();
      if (!d->board()->tools->selection && !in.over_own_kind && !io.MouseDoubleClicked[0])
        it.drag_from = std::pair{in.page, in.normalise(at)};
    } else if (it.drag_from && it.drag_from->first == in.page) {
      it.drag_from.reset();
    }
  }
  // A click on a pedal line (the tool's own kind, so no press was taken above) adds a half-pedal
  // notch there or takes off the notch under the point.
  if (tool == ToolType::PianoPedalLine && in.over_own_kind && r.any_click() && !d->timeline_open()) {
    if (const auto at = in.press_point(); at && in.visible_rect.contains(*at)) {
      const tools::Vec2 uv = in.normalise(*at);
      const tools::Vec2 pos{std::clamp(uv[0], 0.0f, 1.0f), std::clamp(uv[1], 0.0f, 1.0f)};
      if (instrument_tools::pedal_line_click(target, in.page, pos, in.page_rect.w, in.page_rect.h, in.scale))
        return true;
    }
  }
  if (!ImGui::IsMouseReleased(ImGuiMouseButton_Left) || !it.drag_from || it.drag_from->first != in.page) return false;
  const tools::Vec2 start = it.drag_from->second;
  it.drag_from.reset();
  // Let go over another page: nothing is laid.
  if (r.on_other_page) return false;
  const float threshold = io.MouseDragThreshold;
  // A bowed-string guide ends where the pointer is let go however short the drag, as its preview
  // did: its own rule of 6 page points tells a click from a drag at every zoom. A piano guide
  // takes a drag under the toolkit's threshold for a click.
  const bool violin = tool == ToolType::ShiftGuide || tool == ToolType::BowDivisionRuler;
  std::optional<tools::Vec2> end;
  if (violin || io.MouseDragMaxDistanceSqr[0] >= threshold * threshold)
    end = in.normalise({io.MousePos.x, io.MousePos.y});
  if (end) *end = {std::clamp((*end)[0], 0.0f, 1.0f), std::clamp((*end)[1], 0.0f, 1.0f)};
  const float w = in.page_rect.w / (in.scale > 0 ? in.scale : 1.0f),
              h = in.page_rect.h / (in.scale > 0 ? in.scale : 1.0f);
  const instrument_tools::InstrumentEdits& edits = d->instrument_edits();
  std::optional<std::string> id;
  tools::SelKind kind = tools::SelKind::ViolinGuide;
  if (violin) {
    namespace vg = shared::violin_guide;
    const vg::ViolinGuideKind k =
        tool == ToolType::ShiftGuide ? vg::ViolinGuideKind::Shift : vg::ViolinGuideKind::BowRuler;
    id = edits.place_violin_guide(static_cast<std::uint8_t>(k), in.page, end, start, w, h);
  } else {
    namespace pg = shared::piano_guide;
    const auto& g = it.piano_guides;
    const pg::PianoGuideKind k = tool == ToolType::PianoPedalLine           ? pg::PianoGuideKind::PedalLine
                                 : tool == ToolType::PianoSubstitutionGuide ? pg::PianoGuideKind::Substitution
                                                                            : pg::PianoGuideKind::HandDistribution;
    // A click on a pedal line adds or takes off a half-pedal notch; elsewhere, with no guide's dial
    // waiting, it lays a pedal line at the point.
    if (!end && k == pg::PianoGuideKind::PedalLine) {
      // While the rehearsal timeline holds the tools a click lays nothing.
      if (d->timeline_open()) return false;
      const auto hit =
          instrument_tools::pedal_line_click(target, in.page, start, in.page_rect.w, in.page_rect.h, in.scale);
      if (hit.has_value()) return true;
      if (g.pending) return false;
    }
    // A pedal line is stored at once; a substitution or hand distribution waits for its dial.
    id = edits.finish_piano_guide_drag(static_cast<std::uint8_t>(k), in.page, end, start, w, h);
    kind = tools::SelKind::PianoGuide;
  }
  if (!id) return false;
  *target.last_placed = tools::selection_of(kind, *id);
  return true;
}

}  // namespace

tools::notation::NotationContext notation_context(const Deps& d) {
  InstrumentTools& it = *d->board()->tools->instruments;
  const tools::ToolStyles& s = *d->tool_styles();
  tools::notation::NotationContext c{*d->doc(), *d->board()->tools->written, d->local_user()};
  c.color = s.zorv_color;
  c.size = s.zorv_size;
  if (d->history()) {
    // The palette shows only what was stamped: no "Recent" section before the first stamp.
    c.recent = shared::notation_palette::recent_from_string(d->history()->config.notation_recent);
    c.remember_recent = [d](shared::notation_stamp::NotationSymbol s) { d->history()->push_notation_recent(s); };
  }
  c.selection = &d->board()->tools->selection;
  c.last_placed = &it.last_placed;
  return c;
}

instrument_tools::StampTarget stamp_target(const Deps& d) {
  BoardTools& t = *d->board()->tools;
  instrument_tools::StampTarget target{*d->doc(), *t.written, d->local_user()};
  // Every stamp tool places with the one armed pair.
  const tools::StampPair armed = tools::stamp_pair(*d->tool_styles());
  target.color = *armed.color;
  target.size = *armed.size;
  target.last_placed = &t.instruments->last_placed;
  target.selection = &t.selection;
  // A fingering stamp goes to the room as it is placed.
  target.broadcast = [d] { d->broadcast_crdt_update(); };
  target.close_undo_step = undo_step_closer(d);
  target.may_change = change_rule(d);
  target.edits = &d->instrument_edits();
  target.hits = &canvas::hit_test::searcher();
  return target;
}

notation_tools::RulerContext ruler_context(const Deps& d) {
  BoardTools& t = *d->board()->tools;
  InstrumentTools& it = *t.instruments;
  const tools::ToolStyles& s = *d->tool_styles();
  it.ruler_arming.config = s.metric_ruler_config;
  it.ruler_arming.color = s.metric_ruler_color;
  it.ruler_arming.size = s.metric_ruler_size;
  if (s.metric_ruler_bpm > 0) it.ruler_arming.tempo = s.metric_ruler_bpm;
  notation_tools::RulerContext c{*d->doc(), *t.written,    d->local_user(),
                                 it.ruler_arming,       it.last_ruler, it.closed_ruler_editor};
  c.selection = &t.selection;
  c.close_undo_step = undo_step_closer(d);
  c.timeline_locked = d->timeline_open() || d->timeline_locked();
  // The ruler's write and its rhythm target are the application's operations.
  c.write_with_rhythm = [d](shared::metric_ruler::MetricRulerData ruler, notation_tools::RhythmUpdate update) {
    d->write_metric_ruler_with_rhythm(std::move(ruler), std::move(update));
  };
  c.rhythm_target = [d] { return d->metric_ruler_rhythm_target(); };
  c.rhythm_target_config = [d] { return d->metric_ruler_rhythm_target_config(); };
  // The armed configuration, colour and size are the tool's for the next ruler and the next start.
  c.save_settings = [d](const notation_tools::RulerArming& a) {
    tools::ToolStyles& styles = *d->tool_styles();
    styles.metric_ruler_config = a.config;
    styles.metric_ruler_color = a.color;
    styles.metric_ruler_size = a.size;
    history::HistoryConfig& config = d->history()->config;
    config.last_metric_ruler_config = a.config;
    config.last_metric_ruler_color = a.color;
    config.last_metric_ruler_size = a.size;
    d->history()->save();
  };
  return c;
}

tools::staff::StaffContext staff_context(const Deps& d) {
  BoardTools& t = *d->board()->tools;
  InstrumentTools& it = *t.instruments;
  it.staff.armed = d->tool_styles()->staff_armed;
  tools::staff::StaffContext staff{*d->doc(), *t.written, d->local_user(), it.staff,
                                     t.selection};
  staff.output_mode = d->audio_output_mode();
  // A bar plays at the metronome's tempo (the room's when following it) in the audition's
  // instrument, chosen from the rails when the user left it on Auto.
  staff.instrument = instrument_audition::played_instrument(d);
  staff.tempo = d->metronome().current_bpm();
  staff.may_change = change_rule(d);
  staff.toast = [d](const std::string& text) { show_toast(*d->board(), text); };
  staff.close_undo_step = undo_step_closer(d);
  // A bar that starts playing quiets the tape, the score and passage, and a sounding chord.
  staff.silence_others = [d] { silence_players(d, true); };
  // Placing, focusing, writing and playing a bar and the drag's result are the application's.
  staff.place = [d](std::uint16_t page, std::optional<shared::staff_bar::Vec2> end, float x, float y, float w,
                    float h) { return d->place_staff(page, end, x, y, w, h); };
  staff.focus = [d](std::string_view id) { d->focus_staff(id); };
  staff.write = [d](const shared::staff_bar::StaffBarData& bar) { d->write_staff(bar); };
  staff.play = [d](std::string_view id) { d->play_staff(id); };
  staff.drag_result = [d](float nx, float ny, float w, float h, float zoom) {
    return d->staff_drag_result(nx, ny, w, h, zoom);
  };
  staff.save_settings = [d](const shared::staff_bar::StaffArmed& armed) {
    d->tool_styles()->staff_armed = armed;
    d->history()->config.last_staff_armed = armed;
    d->history()->save();  // a time signature picked: written at once
  };
  return staff;
}

tools::chords::ChordContext chord_context(const Deps& d) {
  BoardTools& t = *d->board()->tools;
  InstrumentTools& it = *t.instruments;
  const tools::ToolStyles& s = *d->tool_styles();
  it.chords.armed = {s.chord, s.chord_style, s.chord_color, s.chord_size};
  tools::chords::ChordContext chords{*d->doc(), *t.written,  d->local_user(),
                                      it.chords.armed,       t.selection, it.chords.last_placed,
                                      it.chords.edited};
  chords.editor_text = &it.chords.editor_text;
  chords.editor_open = &it.chords.editor_open;
  chords.may_change = change_rule(d);
  chords.close_undo_step = undo_step_closer(d);
  chords.timeline_locked = d->timeline_open() || d->timeline_locked();
  // The staves of the score's reading, when there is one, for a new symbol to sit above.
  chords.staff_boxes = [d](std::uint16_t page) { return instrument_audition::staff_boxes(d, page); };
  // The armed chord and look are the tool's; a pick also keeps them in the settings.
  chords.arm = [d](const tools::chords::ChordArming& armed) {
    tools::ToolStyles& styles = *d->tool_styles();
    styles.chord = armed.chord;
    styles.chord_style = armed.style;
    styles.chord_color = armed.color;
    styles.chord_size = armed.size;
  };
  chords.save_settings = [d, arm = chords.arm](const tools::chords::ChordArming& armed) {
    arm(armed);
    d->history()->update_chord_arming(armed.chord, armed.style, armed.color, armed.size);
  };
  return chords;
}

instrument_tools::KeyboardTool& keyboard_tool(const Deps& d) {
  const tools::ToolStyles& s = *d->tool_styles();
  instrument_tools::KeyboardTool& keyboard = d->board()->tools->instruments->dials.keyboard;
  keyboard.armed = {s.piano_keyboard_preset, s.piano_keyboard_octaves, s.piano_keyboard_labels,
                    s.piano_keyboard_hand,   s.piano_keyboard_scale,   s.piano_keyboard_color};
  keyboard.save_settings = [d](const instrument_tools::KeyboardArmed& a) {
    ui::toolbar::KeyboardValues armed{a.preset, a.octaves, a.labels, a.hand, a.scale, a.color};
    ui::toolbar::save_keyboard_arming(armed, *d->history());
    adopt_keyboard_arming(d);
  };
  return keyboard;
}

instrument_tools::PianoGuideTool& piano_guide_tool(const Deps& d) {
  const tools::ToolStyles& s = *d->tool_styles();
  instrument_tools::PianoGuideTool& g = d->board()->tools->instruments->piano_guides;
  g.style = s.piano_guide_style;
  g.color = s.piano_guide_color;
  g.width = s.piano_guide_width;
  return g;
}

instrument_tools::ViolinGuideTool& violin_guide_tool(const Deps& d) {
  const tools::ToolStyles& s = *d->tool_styles();
  instrument_tools::ViolinGuideTool& g = d->board()->tools->instruments->violin_guides;
  g.style = s.violin_guide_style;
  g.color = s.violin_guide_color;
  g.width = s.violin_guide_width;
  return g;
}

instrument_tools::HarmonicTool& harmonic_tool(const Deps& d) {
  const tools::ToolStyles& s = *d->tool_styles();
  instrument_tools::HarmonicTool& h = d->board()->tools->instruments->dials.harmonic;
  h.style = s.violin_harmonic_style;
  h.color = s.violin_harmonic_color;
  return h;
}

void open_keyboard_editor(const Deps& d, std::string_view id) {
  instrument_tools::StampTarget target = stamp_target(d);
  instrument_tools::KeyboardTool& keyboard = keyboard_tool(d);
  instrument_tools::edit_piano_keyboard(target, keyboard, id);
  if (keyboard.editor && keyboard.editor->id == id) adopt_keyboard_arming(d);
}

void open_fingerboard_editor(const Deps& d, std::string_view id) {
  InstrumentTools& it = *d->board()->tools->instruments;
  instrument_tools::StampTarget target = stamp_target(d);
  instrument_tools::edit_violin_fingerboard(target, it.fingerboard, id);
  if (!it.fingerboard.editor || it.fingerboard.editor->stored_id != id) return;
  instrument_tools::adopt_armed_look(it.fingerboard, *d->tool_styles());
}

bool commit_fingerboard_editor(const Deps& d) {
  InstrumentTools& it = *d->board()->tools->instruments;
  instrument_tools::StampTarget target = stamp_target(d);
  return instrument_tools::commit_violin_fingerboard_editor(target, it.fingerboard);
}

void adopt_keyboard_arming(const Deps& d) {
  const instrument_tools::KeyboardArmed& a = d->board()->tools->instruments->dials.keyboard.armed;
  tools::ToolStyles& s = *d->tool_styles();
  s.piano_keyboard_preset = a.preset;
  s.piano_keyboard_octaves = a.octaves;
  s.piano_keyboard_labels = a.labels;
  s.piano_keyboard_hand = a.hand;
  s.piano_keyboard_scale = a.scale;
  s.piano_keyboard_color = a.color;
}

std::optional<shared::hairpin_guide::HairpinGuideData> stored_hairpin(const Deps& d, std::string_view id) {
  if (!d->doc()) return std::nullopt;
  auto txn = d->doc()->transact();
  if (!txn) return std::nullopt;
  return canvas::instrument_records::hairpin(*d->doc(), *txn, id);
}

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

// A notation symbol in hand (armed once from the toolbar, else the tool's own) is stamped by a
// primary click on the page while the board takes changes, whatever lies under the click; the
// palette and the other tools sit that frame out. A one-shot gives the tool out before it back.
bool stamp_armed_notation(const Deps& d, const tools::PageToolInput& in, ToolType tool) {
  namespace ns = shared::notation_stamp;
  if (tool != ToolType::NotationStamp || !d->doc()) return false;
  InstrumentTools& it = *d->board()->tools->instruments;
  if (!d->notation_armed_once() && it.notation_armed >= ns::kSymbolCount) return false;
  const tools::PageResponse& r = in.response;
  if (!r.any_click() || !r.interact_pos || !d->board_writable()) return false;
  const tools::Vec2 p = *r.interact_pos;
  const tools::ScreenRect& page = in.page_rect;
  if (p[0] < page.x || p[1] < page.y || p[0] > page.x + page.w || p[1] > page.y + page.h) return false;
  const tools::Vec2 n = in.normalise(p);
  const float u = std::clamp(n[0], 0.0f, 1.0f), v = std::clamp(n[1], 0.0f, 1.0f);
  std::optional<ns::NotationSymbol> symbol = d->take_armed_notation();
  if (!symbol) symbol = static_cast<ns::NotationSymbol>(it.notation_armed);
  tools::notation::NotationContext c = notation_context(d);
  const bool written = !tools::notation::place_notation_stamp(c, in.page, *symbol, u, v).empty();
  d->board()->tools->selection.reset();
  if (written) mark_changed(d);
  return written;
}

namespace {
// The guide tools' drags, a block of the page tools.
bool page_guides(const Deps& d, const tools::PageToolInput& in, ToolType tool) {
  if (!d->doc() || !instrument_tool(tool) || (tool != ToolType::HairpinGuide && !guide_tool(tool))) return false;
  InstrumentTools& it = *d->board()->tools->instruments;
  forget_taken_press(it);
  instrument_tools::StampTarget target = stamp_target(d);
  if (tool == ToolType::HairpinGuide) return hairpin_drag(d, in, target);
  // While the piano guide dial waits, or a press it took is still down, no new guide starts.
  if (it.piano_guides.pending || it.guide_dial_press) {
    it.drag_from.reset();
    return false;
  }
  return guide_drag(d, in, tool, target);
}

// The editors of the selected diagrams and a new fingerboard, a block of the page tools.
void page_diagram_editors(const Deps& d, const tools::PageToolInput& in, ToolType tool) {
  if (!d->doc() || !instrument_tool(tool)) return;
  InstrumentTools& it = *d->board()->tools->instruments;
  instrument_tools::StampTarget target = stamp_target(d);
  if (reopen_selected_chord_diagram(d, in, tool) || open_diagram_inspector(d, in, tool, target))
    it.diagram_editor_frame = ImGui::GetFrameCount();
}
}  // namespace

void arm_page_blocks(const Deps& d, tools::InstrumentBlocks& blocks) {
  blocks.diagram_editors = [d](const tools::PageToolInput& in, ToolType tool) { page_diagram_editors(d, in, tool); };
  blocks.guides = [d](const tools::PageToolInput& in, ToolType tool) { return page_guides(d, in, tool); };
}

bool run_instrument_tools(const Deps& d, const tools::PageToolInput& in, const tools::PageGui& gui,
                          const tools::HitSearch& hits, ToolType tool) {
  if (!d->doc()) return false;
  BoardTools& t = *d->board()->tools;
  InstrumentTools& it = *t.instruments;
  forget_taken_press(it);
  if (!instrument_tool(tool)) return false;
  // The guides are blocks of the page tools, run there.
  if (tool == ToolType::HairpinGuide || guide_tool(tool)) return false;
  instrument_tools::StampTarget target = stamp_target(d);
  open_relabelled_barre_dial(d, in, tool);
  if (stamp_double_clicked(d, in, hits, tool)) return false;
  // A diagram's editor the page tools opened this frame keeps the stamp dials out of it.
  if (it.diagram_editor_frame == ImGui::GetFrameCount()) return false;
  if (tool == ToolType::FretboardDiagram) return false;

  keyboard_tool(d);
  tools::staff::StaffContext staff = staff_context(d);
  // A chord lands above the staff it is put on, as the score's reading finds the staves; the
  // reading starts as soon as the tool is in hand.
  if (tool == ToolType::Chords) d->read_score_in_view();

  instrument_tools::StampOps ops;
  ops.staff = &staff;
  ops.chords_click = [d](uint16_t page, float nx, float ny, float view_width, float view_height, float zoom) {
    return d->chords_click(page, nx, ny, view_width, view_height, zoom);
  };
  ops.edit_chord = [d](std::string_view id) { d->edit_chord(id); };
  // A mark armed from the notation toolbar keeps the palette shut: its click is the stamp's.
  ops.notation_palette_busy = [d, &it] { return it.palette.open() || it.palette_press || d->notation_armed_once(); };
  ops.open_notation_palette = [&it](uint16_t page, tools::Vec2 at) {
    tools::notation::open_notation_palette(it.palette, page, at[0], at[1]);
  };

  instrument_tools::PointerFrame pf;
  const auto& r = in.response;
  // Only a button going up this frame ends a press: a plain click's own release has passed by the
  // time its dial waits to open.
  pf.any_released = r.drag_stopped || r.any_click() || r.any_released;
  pf.any_click = r.any_click();
  pf.secondary_button_clicked = r.secondary_clicked;
  // The board's rehearsal-timeline lock holds the piano dials, the string stamps and the clicks
  // routed on from here, as it holds the basic tools.
  it.dials.tools_locked = d->timeline_open();
  // The right-hand stamp's presses and releases are traced on the error stream, one line each.
  const bool changed =
      instrument_tools::page_stamp_dials(tool, in, pf, gui, t.selection.has_value(), it.dials, target, ops, stderr);
  // A dial that has not shown yet keeps frames coming, so that it opens and is painted on time
  // under a pointer that stays still.
  const instrument_tools::StampDialState& dial = it.dials.dial;
  if (dial.phase == instrument_tools::DialPhase::Pressed ||
      (dial.phase == instrument_tools::DialPhase::Open &&
       !instrument_tools::elapsed(dial.started, gui.now_s, instrument_tools::kPaintDelay)))
    if (auto repaint = d->repaint()) repaint.request_repaint();
  paint_stamp_dial(d, it);
  return changed;
}

bool delete_picked_staff_note(const Deps& d) {
  if (!d->doc() || !d->board()->tools || d->current_tool() != ToolType::Staff) return false;
  if (!d->board()->tools->instruments->staff.pick) return false;
  if (!d->delete_staff_note()) return false;
  mark_changed(d);
  return true;
}

void install_instrument_layers(const Deps& d, canvas::paint::MarkupInput& in) {
  namespace paint = canvas::paint;
  canvas::instrument_records::StaffShown staff;
  if (d->board()->tools) {
    tools::staff::StaffState& st = d->board()->tools->instruments->staff;
    staff.accent = theme::tokens_for(d->history()->config.theme).accent;
    if (d->current_tool() == ToolType::Staff) {
      staff.active = st.focused;
      staff.playing = st.focused && st.playing == st.focused && st.player && !st.player->is_finished();
    }
    if (st.pick) {
      staff.picked_bar = st.pick->bar;
      staff.picked = st.pick->event;
    }
    if (st.drag && st.preview) {
      staff.live = st.preview;
      if (st.drag->bar) staff.dragged = st.drag->bar->id;
    }
    // The note sounding now, found from the player's position at the tempo the bar plays at.
    if (st.playing && st.player && !st.player->is_finished() && st.playing_copy) {
      staff.played = st.playing;
      staff.sounding =
          shared::staff_bar::play::sounding_event_at(*st.playing_copy, st.playing_tempo, st.player->elapsed_secs());
    }
  }
  std::optional<std::string> editing_fingerboard, editing_keyboard;
  if (d->board()->tools) {
    const InstrumentTools& it = *d->board()->tools->instruments;
    if (it.fingerboard.editor) editing_fingerboard = it.fingerboard.editor->stored_id;
    if (it.dials.keyboard.editor) editing_keyboard = it.dials.keyboard.editor->id;
  }
  canvas::instrument_records::install_record_layers(in, std::move(staff), std::move(editing_fingerboard),
                                                    std::move(editing_keyboard));
  in.hooks[46] = [d](paint::LayerContext& ctx) { d->paint_audition(ctx); };
}

namespace {

// The custom rhythm's editor beside the ruler it writes, while the ruler tool is in hand or a
// ruler is selected and the rehearsal timeline does not hold the board; its edits go to the
// chosen rail, and "Done" closes it until Custom is chosen again.
void render_metric_ruler_rhythm_editor(const Deps& d) {
  if (!d->doc() || d->timeline_locked()) return;
  const auto& sel = d->board()->tools->selection;
  const bool ruler_selected =
      sel && (sel->kind() == tools::SelKind::MetricRuler || sel->kind() == tools::SelKind::MetricRulerStart ||
              sel->kind() == tools::SelKind::MetricRulerEnd);
  if (d->current_tool() != ToolType::MetricRuler && !ruler_selected) return;
  const auto target = d->metric_ruler_rhythm_editor_target();
  if (!target) return;
  const auto stored = notation_tools::stored_ruler(ruler_context(d), target->first);
  if (!stored) return;
  const shared::metric_ruler::MetricRulerData& ruler = *stored;
  // Where the board painted the ruler this frame (in the part view, in its page's band), as the
  // painting left it in the toolkit's memory; none when its page was not painted.
  const std::optional<theme::Rect> at = canvas::rhythm_anchor(ImGui::GetCurrentContext());
  // The editor shows beside a ruler on the screen only: its state lives on while the ruler is
  // scrolled away, and it comes back with the ruler.
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const float right = screen->Pos.x + screen->Size.x, bottom = screen->Pos.y + screen->Size.y;
  if (!at || at->max.x < screen->Pos.x || at->min.x > right || at->max.y < screen->Pos.y || at->min.y > bottom) return;
  namespace re = ui::metric_ruler_rhythm_editor;
  re::EditorChoices choices = re::editor_choices();
  const auto edit = re::render_rhythm_editor(*at, ruler.config, target->second, choices.rail, choices.rests);
  re::keep_editor_choices(choices);
  if (!edit) return;
  namespace oe = ui::metric_ruler_rhythm_editor::rhythm_edit;
  namespace ne = notation_tools::rhythm_edit;
  if (std::holds_alternative<oe::Close>(*edit)) {
    d->close_metric_ruler_rhythm_editor();
    return;
  }
  notation_tools::RhythmEdit change = ne::Clear{};
  if (const auto* add = std::get_if<oe::Add>(&*edit)) change = ne::Place{add->note};
  if (std::holds_alternative<oe::RemoveLast>(*edit)) change = ne::RemoveLast{};
  if (d->edit_metric_ruler_rhythm(choices.rail, change)) mark_changed(d);
}

}  // namespace

bool window_takes_escape(const Deps& d) {
  if (!d->board()->tools) return false;
  const InstrumentTools& it = *d->board()->tools->instruments;
  return it.guide_dial.has_value() || it.piano_guides.pending || it.palette.open() ||
         it.dials.keyboard.editor.has_value() || it.fingerboard.editor.has_value() ||
         (it.staff_time_open && ui::toolbar::staff_time_field_shown());
}

void put_staff_down(const Deps& d) {
  // The bar in focus, the picked note, the bar placed last and a drag under way all go; a bar
  // that plays goes on playing.
  d->board()->tools->instruments->staff.put_down();
  d->cancel_staff_drag();
}

void page_overlay(const Deps& d, canvas::overlays::editors::Overlay which, const canvas::paint::PagePlacement& p) {
  using O = canvas::overlays::editors::Overlay;
  if (!d->board()->tools) return;
  switch (which) {
    case O::Fingerboard: fingerboard_editor_page(d, p); break;
    case O::Keyboard: keyboard_editor_page(d, p); break;
    case O::PianoGuideDial: (void)piano_guide_dial_page(d, p); break;
    case O::NotationPalette: notation_palette_page(d, p); break;
    default: break;
  }
}

void step(const Deps& d, platform::shell::Frame& f) {
  BoardState& b = *d->board();
  if (!b.tools) return;
  InstrumentTools& it = *b.tools->instruments;
  if (!it.takes_chord_auditions) {
    d->room()->feature_messages.push_back([d](const shared::room_messages::MessagePayload& message) {
      const auto* chord = std::get_if<shared::room_messages::ChordAudition>(&message);
      if (!chord) return false;
      d->ingest_chord_audition(chord->sender, chord->chord_json);
      return true;
    });
    it.takes_chord_auditions = true;
  }
  it.guide_dial_escape = false;
  if (f.imgui()) {
    diagram_inspectors(d, f);
    render_metric_ruler_rhythm_editor(d);
  }
}

void ruler_audio_frame(const Deps& d, const std::function<void(std::uint32_t)>& ask_frame_within_ms) {
  BoardState& b = *d->board();
  if (!b.tools) return;
  InstrumentTools& it = *b.tools->instruments;
  if (!d->doc() || !d->history()) {
    it.ruler_playback.stop();
    return;
  }
  if (!it.ruler_playback.running()) return;
  notation_tools::RulerContext rulers = ruler_context(d);
  notation_tools::PlaybackContext c{rulers};
  c.backend = audio::backend_from_byte(d->audio_output_mode());
  c.metronome = &d->metronome();
  // The clicks are kept in step with the ruler shown each frame: the window does not sleep
  // while they play.
  c.request_frame_within_ms = ask_frame_within_ms;
  c.timeline = [d] { return d->metric_ruler_playback_timeline(); };
  const bool armed = d->current_tool() == ToolType::MetricRuler;
  notation_tools::metric_ruler_audio_frame(it.ruler_playback, c, b.pages.page_count() > 0, armed);
}

}  // namespace client::instrument_steps

namespace client::instrument_steps {

namespace cmd = ::client::frame::commands;

void install(const Deps& d, frame::Registry& slots) {
  slots.bind("instrument tools", d.host.get());
  slots.fill("instrument tools", [d](platform::shell::Frame& f) { step(d, f); });
  slots.fill("ruler audio", [d](platform::shell::Frame& f) { d->metric_ruler_audio_frame(f.imgui()); });
  // The keys of the passage audition and of the ruler and staff tools, while the board has tools.
  slots.handle(cmd::Command::ToggleAuditionPlayback, [d](const cmd::Queued&, platform::shell::Frame&) {
    if (d->board()->tools) instrument_audition::toggle_audition_playback(d);
  });
  slots.handle(cmd::Command::ToggleRulerPlayback, [d](const cmd::Queued&, platform::shell::Frame&) {
    if (d->board()->tools) d->toggle_metric_ruler_playback();
  });
  slots.handle(cmd::Command::PutStaffDown, [d](const cmd::Queued&, platform::shell::Frame&) {
    if (d->board()->tools) put_staff_down(d);
  });
}

}  // namespace client::instrument_steps
