#include "client/src/ui/toolbar/bars_tool_rows.hpp"

#include <imgui.h>

#include <functional>
#include <utility>

#include "client/src/ui/toolbar/bars_views.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/history/history.hpp"
#include "client/src/instrument_tools/hairpin_tool.hpp"
#include "client/src/instrument_tools/keyboard_tool.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/instrument_rows.hpp"
#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/tools/staff.hpp"
#include "shared/src/staff_bar/staff_edit.hpp"
#include "shared/src/staff_bar/staff_pitch.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/chords_options.hpp"
#include "client/src/ui/toolbar/hairpin_guide_options.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"
#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "client/src/ui/toolbar/staff_options.hpp"
#include "client/src/ui/toolbar/masking_tape_options.hpp"
#include "client/src/ui/toolbar/piano_stamp_options.hpp"

namespace client::ui::toolbar {

void metric_ruler_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx) {
  tools::ToolStyles& s = *d.tool_styles;
  InstrumentTools& it = *d.board->tools->instruments;
  ui::toolbar::RulerValues armed{s.metric_ruler_config, it.ruler_arming.custom, s.metric_ruler_color,
                             s.metric_ruler_size,   s.metric_ruler_bpm,     static_cast<uint8_t>(it.ruler_arming.mix)};
  const ui::toolbar::RulerReport r = ui::toolbar::show_ruler_row(row, armed, it.ruler_playback.running());
  ui::toolbar::RowHooks hooks;
  // The armed values reach the styles before the ruler in hand takes them.
  auto store = [&] {
    s.metric_ruler_config = armed.config;
    s.metric_ruler_color = armed.color;
    s.metric_ruler_size = armed.size;
    s.metric_ruler_bpm = armed.bpm;
    it.ruler_arming.custom = armed.custom_rhythm;
    it.ruler_arming.mix = static_cast<shared::ruler_audio::RailMix>(armed.rail_mix);
  };
  hooks.apply_metric_ruler_arming = [&] {
    store();
    return apply_metric_ruler_arming(d);
  };
  hooks.toggle_metric_ruler_playback = [&] {
    store();
    toggle_metric_ruler_playback(d);
  };
  hooks.sync_metric_ruler_playback = [&] {
    store();
    sync_metric_ruler_playback(d);
  };
  if (ui::toolbar::apply_ruler_report(armed, r, *d->history(), hooks)) ctx.document_changed = true;
  store();
}

void draw_masking_tape_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                      shared::masking_tape::HoldToPeek& peek_hold, const std::optional<std::string>& selected) {
  tools::ToolStyles& s = *d.tool_styles;
  ui::toolbar::TapeControls armed{s.mask_shape, s.mask_style, s.mask_flash_ms};
  ui::toolbar::TapeControls shown = armed;
  notation_tools::TapeContext c = tape_context(d);
  ui::toolbar::draw_badge(row, selected ? "Customizing Masking Tape" : "Masking Tape", ui::toolbar::kBadgeGold,
                          selected.has_value());
  ui::toolbar::draw_separator(row);
  // A selected tape shows its own look and flash; a change restyles it rather than the tape laid
  // last.
  std::optional<shared::masking_tape::MaskingTapeData> in_hand;
  if (selected)
    in_hand = d->masking_tape(*selected);
  else if (c.last_placed && *c.last_placed)
    in_hand = d->masking_tape(**c.last_placed);
  if (selected && in_hand) {
    shown.style = in_hand->style;
    shown.flash_ms = in_hand->flash_ms.value_or(0);
  }
  const std::uint64_t now_ms = static_cast<std::uint64_t>(ImGui::GetTime() * 1000.0);
  // The tape the row customizes offers to play the notes under it, when it covers any.
  std::optional<ui::toolbar::HiddenPlayback> hidden;
  if (selected && !d->tape_notes(*selected).empty()) {
    const history::HistoryConfig& config = d->history()->config;
    const ui::toolbar::RailsShown rails{config.show_guitar_toolbar, config.show_music_toolbar, config.show_violin_toolbar,
                                    config.show_piano_toolbar, config.show_favorites_toolbar};
    const std::optional<std::string> playing = d->playing_tape();
    hidden = ui::toolbar::HiddenPlayback{*selected, playing && *playing == *selected,
                                     ui::toolbar::instrument_in_use(config.hidden_bar_instrument, rails)};
  }
  const ui::toolbar::TapeRowReport r = ui::toolbar::show_masking_tape_row(row, shown, c.may_change_all(), peek_hold, now_ms, hidden,
                                                                  d->history()->config.hidden_bar_notes_limit,
                                                                  d->history()->config.hidden_bar_instrument);
  if (r.limit && *r.limit != d->history()->config.hidden_bar_notes_limit) {
    d->history()->config.hidden_bar_notes_limit = *r.limit;
    d->history()->save();
  }
  if (r.instrument && !(*r.instrument == d->history()->config.hidden_bar_instrument)) {
    d->history()->config.hidden_bar_instrument = *r.instrument;
    d->history()->save();
  }
  if (r.play_hidden && hidden) d->toggle_tape_playback(hidden->tape_id);
  if (r.controls.changed) {
    const bool wrote = ui::toolbar::apply_tape_controls(
        armed, shown, *d->history(), in_hand, mark_guard(d),
        [&d](const shared::masking_tape::MaskingTapeData& t) { d->write_masking_tape(t); });
    if (wrote) ctx.document_changed = true;
    s.mask_shape = armed.shape;
    s.mask_style = armed.style;
    s.mask_flash_ms = armed.flash_ms;
  }
  // An uncover request goes first; a Mask All click of the same frame is then left.
  if (r.controls.uncover) {
    if (d->peek_all_masks(*r.controls.uncover)) ctx.document_changed = true;
  } else if (r.controls.mask_all && d->mask_all_masks()) {
    ctx.document_changed = true;
  }
}

std::optional<shared::hairpin_guide::HairpinGuideData> lend_hairpin_look(const Deps& d, const std::string& id) {
  std::optional<shared::hairpin_guide::HairpinGuideData> chosen = stored_hairpin(d, id);
  if (!chosen) return chosen;
  tools::ToolStyles& s = *d.tool_styles;
  s.hairpin_style = chosen->style;
  s.hairpin_color = chosen->color;
  s.hairpin_width = chosen->width;
  s.hairpin_aperture = chosen->aperture;
  return chosen;
}

void draw_hairpin_guide_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                 const std::optional<std::string>& selected) {
  tools::ToolStyles& s = *d.tool_styles;
  // A selected hairpin is customized: its look becomes the tool's, and its kind is the one shown.
  // The badge is marked for any selected hairpin, even one the document no longer holds.
  std::optional<shared::hairpin_guide::HairpinGuideData> chosen;
  if (selected) chosen = lend_hairpin_look(d, *selected);
  ui::toolbar::draw_badge(row, ui::toolbar::kHairpinBadge, ui::toolbar::row_accent(theme::active_theme()),
                          selected.has_value());
  ui::toolbar::draw_separator(row);
  ui::toolbar::HairpinArmed armed{s.hairpin_kind, s.hairpin_style.dashed, s.hairpin_color, s.hairpin_width,
                              s.hairpin_aperture};
  const ui::toolbar::HairpinRowResult r = ui::toolbar::show_hairpin_row(row, armed, chosen ? chosen->kind : s.hairpin_kind);
  if (!r.changed && !r.kind_picked) return;
  const instrument_tools::InstrumentEdits& edits = d->instrument_edits();  // each hairpin written is one undo step
  std::optional<tools::SelectedItem>& last = d.board->tools->instruments->last_placed;
  ui::toolbar::HairpinTarget hairpins;
  // A selected hairpin is the one worked on, even when the document no longer holds it: the one
  // placed last stands in only while no hairpin is selected.
  if (!selected && last && last->kind() == tools::SelKind::HairpinGuide)
    hairpins.last_placed = stored_hairpin(d, last->id());
  hairpins.selected = chosen;
  const bool wrote = ui::toolbar::apply_hairpin_result(armed, r, hairpins, last, *d->history(), mark_guard(d),
                                                   [&edits](const shared::hairpin_guide::HairpinGuideData& g) {
                                                     edits.write_hairpin_guide(g);
                                                   });
  if (wrote) ctx.document_changed = true;
  if (r.kind_picked) armed.kind = *r.kind_picked;
  s.hairpin_kind = armed.kind;
  s.hairpin_style.dashed = armed.dashed;
  s.hairpin_color = armed.color;
  s.hairpin_width = armed.width;
  s.hairpin_aperture = armed.aperture;
}

namespace {

namespace sb = shared::staff_bar;

// The staff row's edits of stored bars, through the staff tool: each rewrites a bar the user may
// change, and answers whether it changed.
class StaffBars : public ui::toolbar::StaffDocument {
 public:
  StaffBars(const Deps& d, tools::staff::StaffContext& c) : d_(d), c_(c) {}
  bool set_clef(const std::string& bar, sb::Clef clef) override { return edit(bar, sb::staff_edit::SetClef{clef}); }
  bool set_time(const std::optional<sb::TimeSig>& time) override { return d_->set_staff_time(time); }
  bool set_colour(const std::string& bar, const std::array<uint8_t, 4>& colour) override {
    return edit(bar, sb::staff_edit::SetColor{colour});
  }
  bool set_value(const ui::toolbar::StaffNote& n, shared::metronome::NoteValue value) override {
    return edit(n.bar_id, sb::staff_edit::SetValue{n.event, value});
  }
  bool set_dotted(const ui::toolbar::StaffNote& n, bool dotted) override {
    return edit(n.bar_id, sb::staff_edit::SetDotted{n.event, dotted});
  }
  bool make_rest(const ui::toolbar::StaffNote& n) override { return edit(n.bar_id, sb::staff_edit::MakeRest{n.event}); }
  bool set_head_accidental(const ui::toolbar::StaffNote& n, sb::StaffAccidental accidental) override {
    return n.head && edit(n.bar_id, sb::staff_edit::SetAccidental{n.event, *n.head, accidental});
  }
  void play(const std::string& bar) override { d_->play_staff(bar); }
  bool may_move(const std::string& bar) const override {
    const auto stored = d_->stored_staff(bar);
    return stored && c_.allowed(*stored);
  }

 private:
  bool edit(const std::string& bar, const sb::StaffEdit& e) { return d_->update_staff(bar, e); }
  const Deps& d_;
  tools::staff::StaffContext& c_;
};

// The strip's report in the row's terms.
ui::toolbar::StaffResults staff_results(const ui::toolbar::StaffReport& r) {
  ui::toolbar::StaffResults out;
  out.clef = r.clef;
  out.time = r.time;
  out.custom_time = r.custom_time;
  out.value = r.value;
  out.dot = r.dot;
  out.rest = r.rest;
  out.chord = r.chord;
  out.accidental = r.accidental;
  out.colour = r.color;
  out.play = r.play;
  return out;
}

// The note card's view of the selected note: its place in the bar, the pitch names of its heads
// ("Rest" for none), and whether a head is selected and the note has a stem.
ui::toolbar::NoteCardView note_card_view(const tools::staff::StaffPick& pick, const sb::StaffBarData& bar) {
  ui::toolbar::NoteCardView v;
  v.number = pick.event + 1;
  v.count = bar.events.size();
  const sb::StaffEvent& e = bar.events[pick.event];
  const auto names = sb::pitch::pitch_names(bar);
  if (e.heads.empty() || pick.event >= names.size()) {
    v.title = "Rest";
  } else {
    for (const std::string& n : names[pick.event]) v.title += (v.title.empty() ? "" : " ") + n;
  }
  v.head_selected = pick.kind == tools::staff::PickKind::Head && pick.head < e.heads.size();
  v.has_stem = !e.heads.empty() && e.value != shared::metronome::NoteValue::Whole;
  return v;
}

// What the note card's chips and segments ask, carried out on the selected note; true when a bar
// changed.
bool apply_note_card(const Deps& d, tools::staff::StaffContext& c, ui::toolbar::NoteCardAction action) {
  using A = ui::toolbar::NoteCardAction;
  auto& pick = c.staff.pick;
  switch (action) {
    case A::None: return false;
    case A::StepUp:
    case A::StepDown:
    case A::OctaveUp:
    case A::OctaveDown: {
      const auto note = d->staff_note();
      if (!note || note->first.kind != tools::staff::PickKind::Head) return false;
      const auto& [p, bar] = *note;
      if (p.head >= bar.events[p.event].heads.size()) return false;
      const int8_t step =
          ui::toolbar::stepped_head(bar.events[p.event].heads[p.head].step, ui::toolbar::note_card_delta(action));
      if (!d->update_staff(p.bar, sb::staff_edit::SetStep{p.event, p.head, step})) return false;
      // The selection follows the head to its new step, or falls back to the note.
      tools::staff::StaffPick next = p;
      next.kind = tools::staff::PickKind::Event;
      if (const auto after = d->stored_staff(p.bar); after && p.event < after->events.size()) {
        const auto& heads = after->events[p.event].heads;
        for (std::size_t h = 0; h < heads.size(); ++h)
          if (heads[h].step == step) {
            next.head = h;
            next.kind = tools::staff::PickKind::Head;
            break;
          }
      }
      pick = next;
      return true;
    }
    case A::FlipStem: {
      const auto note = d->staff_note();
      if (!note) return false;
      const auto& [p, bar] = *note;
      const sb::Stem now = p.event < bar.stems.size() ? bar.stems[p.event] : sb::Stem::Auto;
      const sb::Stem flipped = sb::layout::stem_up(bar.events[p.event], now) ? sb::Stem::Down : sb::Stem::Up;
      return d->update_staff(p.bar, sb::staff_edit::SetStem{p.event, flipped});
    }
    case A::Earlier: return d->shift_staff_note(-1);
    case A::Later: return d->shift_staff_note(+1);
    case A::Delete: return d->delete_staff_note();
    case A::Done: pick.reset(); return false;
  }
  return false;
}

}  // namespace

void draw_staff_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                    const std::optional<std::string>& selected) {
  tools::ToolStyles& s = *d.tool_styles;
  InstrumentTools& it = *d.board->tools->instruments;
  tools::staff::StaffContext c = staff_context(d);
  // The bar the row works on: the selected staff bar handed over, else the one the tool is
  // working on.
  const std::optional<std::string>& selected_bar = selected;
  ui::toolbar::StaffRowInput in;
  in.selected_bar = selected_bar;
  in.target_bar = selected_bar ? selected_bar : c.staff.focused;
  ui::toolbar::StaffShown shown;
  shown.values = s.staff_armed;
  // A selected bar shows its own clef, time and colour, and its selected note's value, dot and
  // (one head picked) accidental; the Play key is the selected bar's.
  shown.given_bar = selected_bar;
  const std::optional<sb::StaffBarData> given = selected_bar ? d->stored_staff(*selected_bar) : std::nullopt;
  if (given) {
    shown.values.clef = given->clef;
    shown.values.time = given->time;
    shown.values.color = given->color;
  }
  // The Play key reads Stop while the bar sounds: a player without a sound device is first moved
  // on by the clock, so that a bar that has ended shows Play again.
  if (selected_bar && c.staff.playing == *selected_bar && c.staff.player) {
    c.staff.player->advance_synthetic();
    shown.playing = !c.staff.player->is_finished();
  }
  const auto note = d->staff_note();
  if (note) {
    const auto& [p, bar] = *note;
    const sb::StaffEvent& e = bar.events[p.event];
    ui::toolbar::StaffNote n{p.bar, p.event, std::nullopt, e.dotted, !e.heads.empty()};
    if (p.kind == tools::staff::PickKind::Head && p.head < e.heads.size()) n.head = p.head;
    in.note = n;
    if (given && p.bar == given->id) {
      shown.values.value = e.value;
      shown.values.dotted = e.dotted;
      if (n.head) shown.values.accidental = e.heads[*n.head].accidental;
    }
    if (ctx.tool == tools::ToolType::Staff) in.card = note_card_view(p, bar);
  }
  // "Custom…" starts from the time the row shows: the given bar's, else the armed one.
  in.shown_time = shown.values.time;
  in.cards_at = {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y + 6};
  sb::StaffArmed armed = s.staff_armed;
  ui::toolbar::TimeFieldState field{it.staff_time_open, it.staff_time_text};
  StaffBars bars(d, c);
  const ui::toolbar::StaffRowOutput out = ui::toolbar::draw_staff_row(
      row, armed, field, in, [&](ui::toolbar::Row& r) { return staff_results(ui::toolbar::show_staff_row(r, shown)); },
      bars);
  it.staff_time_open = field.open;
  it.staff_time_text = field.text;
  // Where the note card would stand (the staff tool in hand, the time field closed), a picked
  // note that is no longer there is let go.
  if (!note && c.staff.pick && ctx.tool == tools::ToolType::Staff && !field.open) c.staff.pick.reset();
  if (out.outcome.head_deselected && c.staff.pick) c.staff.pick->kind = tools::staff::PickKind::Event;
  if (out.outcome.note_entry) c.staff.note_entry = true;
  // Every pick is written and saved, even one that leaves the armed state as it was.
  if ((out.outcome.saved || !(armed == s.staff_armed)) && c.save_settings) c.save_settings(armed);
  bool changed = out.outcome.document_changed;
  if (apply_note_card(d, c, out.card)) changed = true;
  if (changed) ctx.document_changed = true;
}

namespace {

// The diagram the keyboard row changes: the selected one handed over, else the one placed last.
std::optional<std::string> keyboard_in_hand(const Deps& d, const std::optional<std::string>& selected) {
  if (selected) return selected;
  return d.board->tools->instruments->dials.keyboard.last_placed;
}

// Writes the diagram in hand again when `change` leaves it other than stored; true when written.
bool restyle_keyboard_in_hand(
    const Deps& d, const std::optional<std::string>& selected,
    const std::function<shared::piano_keyboard::PianoKeyboardData(const shared::piano_keyboard::PianoKeyboardData&)>&
        change) {
  const auto id = keyboard_in_hand(d, selected);
  if (!id) return false;
  const instrument_tools::InstrumentEdits& edits = d->instrument_edits();
  const auto stored = edits.stored_piano_keyboard(*id);
  if (!stored) return false;
  const auto changed = change(*stored).sanitized();
  if (changed == *stored) return false;
  edits.write_piano_keyboard(changed);
  return true;
}

}  // namespace

void draw_piano_keyboard_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                             const std::optional<std::string>& selected) {
  namespace pk = shared::piano_keyboard;
  tools::ToolStyles& s = *d.tool_styles;
  auto& keyboard = d.board->tools->instruments->dials.keyboard;
  // Each diagram the row writes is an undo step of its own.
  const instrument_tools::InstrumentEdits& edits = d->instrument_edits();
  // The row shows the selected diagram's values while no editor is open; its badge is marked for a
  // selected diagram all the same, the editor open or not.
  if (!keyboard.editor && selected)
    if (const auto d = edits.stored_piano_keyboard(*selected)) {
      s.piano_keyboard_octaves = d->octaves;
      s.piano_keyboard_labels = d->labels;
      s.piano_keyboard_hand = d->hand;
      s.piano_keyboard_scale = d->scale;
      s.piano_keyboard_color = d->color;
    }
  ui::toolbar::piano_badge(row, tools::ToolType::PianoKeyboardDiagram,
                           ui::toolbar::keyboard_preset_name(static_cast<uint8_t>(s.piano_keyboard_preset)),
                           selected.has_value());
  ui::toolbar::KeyboardValues armed{s.piano_keyboard_preset, s.piano_keyboard_octaves, s.piano_keyboard_labels,
                                s.piano_keyboard_hand,   s.piano_keyboard_scale,   s.piano_keyboard_color};
  const ui::toolbar::KeyboardReport r =
      ui::toolbar::show_piano_keyboard_row(row, armed, keyboard.editor.has_value(), keyboard_in_hand(d, selected).has_value());
  if (r.octaves || r.labels || r.hand || r.style) {
    armed = r.values;
    if (!r.style) ui::toolbar::save_keyboard_arming(armed, *d->history());
    s.piano_keyboard_preset = armed.preset;
    s.piano_keyboard_octaves = armed.octaves;
    s.piano_keyboard_labels = armed.labels;
    s.piano_keyboard_hand = armed.hand;
    s.piano_keyboard_scale = armed.scale;
    s.piano_keyboard_color = armed.color;
  }
  // Octaves, labels and hand reach the diagram in hand from here; scale and colour go to the
  // editor's working copy while it is open, else to the diagram in hand.
  if (r.octaves || r.labels || r.hand) {
    if (keyboard.editor) {
      if (ui::toolbar::rework_working_copy(keyboard.editor->working, [&](const pk::PianoKeyboardData& kd) {
            return ui::toolbar::keyboard_with_change(kd, r);
          }))
        ctx.document_changed = true;
    } else if (restyle_keyboard_in_hand(
                   d, selected, [&](const pk::PianoKeyboardData& kd) { return ui::toolbar::keyboard_with_change(kd, r); }))
      ctx.document_changed = true;
  }
  // The armed values (set above) carried into the editor's copy or the diagram in hand.
  if (r.style && edits.apply_piano_keyboard_style()) ctx.document_changed = true;
  if (r.edit_keys && !keyboard.editor)
    if (const auto id = keyboard_in_hand(d, selected)) edits.edit_piano_keyboard(*id);
}

}  // namespace client::ui::toolbar
