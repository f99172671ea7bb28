// The bar fixer's card and page menu: what the card shows, gathered from the session through a
// read-only host, and the card's and menu's answers carried out through the fixer's calls. Apart
// from the other dialogs: it is the part of them that reads the score's notation.
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/bar_fixer/modals_bar_fixer.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "client/src/bar_fixer/bar_fixer.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/ui/musicxml_export_dialog.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/tools/tool_type.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"
#include "score_reader/src/staff_reading/voices.hpp"
#include "shared/src/audition/tempo.hpp"
#include "shared/src/bar_fixer/length_dial.hpp"
#include "shared/src/note_name/note_name.hpp"
#include "shared/src/note_name/note_name_format.hpp"

namespace client::bar_fixer {

namespace mr = modal_router;
namespace sb = shared::bar_fixer;
namespace sp = shared::score_patch;

namespace {

// The measure of a bar of the reading, when the reading holds it.
const score_reader::notation::Measure* measure_of(const sb::Pages& pages, const sb::BarRef& b) {
  if (b.page >= pages.size() || b.measure >= pages[b.page].measures.size()) return nullptr;
  return &pages[b.page].measures[b.measure];
}

corrections::CardView card_view(BarFixerState& bf, const BarFixerCardInputs& in) {
  sb::Session& s = bf.session;
  sb::FixerHost& host = *in.view;
  corrections::CardView v;
  const auto pages = s.refresh_read(host);
  v.scan_status = s.scan_status;
  v.confirm_state = static_cast<std::uint8_t>(s.confirm_state(host));
  v.original = s.original;
  v.mode = bf.mode;
  v.message = s.message;
  v.advanced = bf.advanced;
  v.only_this_score = bf.only_this_score;
  v.bring_font_into_view = bf.bring_font_into_view;
  v.picked_font = bf.picked_font;
  if (bf.sign) v.sign_font = bf.sign->second.font;
  if (bf.mode == 2) v.fonts = in.reads->fonts();
  v.playing = bar_fixer::is_playing(bf);
  // A passage of no length shows what the fixer holds, as a stopped one does.
  if (const float length = v.playing && bf.playing ? bar_fixer::playing_secs(bf) : 0.0f; length > 0) {
    v.length_secs = length;
    v.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, length);
  } else {
    v.length_secs = bf.length_secs;
    v.position_secs = bf.position_secs;
  }
  v.speed = shared::audition::clamp_speed(in.speed);
  const bool solfege = in.note_format == shared::note_name::NoteNameFormat::Solfege;
  v.solfege = solfege;
  // What the session says of its bar, also before it has one or a reading to show.
  v.compare_label = s.compare_label(host);
  // With nothing to compare the bar as printed with, the board shows the reading again.
  if (!v.compare_label && s.original) {
    s.set_original(false);
    v.original = false;
  }
  v.by_eye = s.is_by_eye(host);
  if (const std::size_t same = s.same_issue_count(host); same != 0) v.same_issue_label = sb::same_issue_label(same);
  v.also_same_issue = s.target && s.also_same_issue == s.target->number;
  v.confirmed_too = s.confirmed_too_said();
  const auto doubt = s.note_doubt(host);
  v.note_doubt = static_cast<std::uint8_t>(doubt.kind);
  v.note_midi = doubt.midi;
  if (!s.target || !pages) return v;
  const sb::BarRef& t = *s.target;
  v.bar_number = t.number;
  v.page = t.page + 1;
  for (const sp::ScorePatch& p : *in.patches)
    if (p.bar_number == t.number && !p.is_companion()) v.fixes.push_back(p);
  if (const auto* m = measure_of(*pages, t)) {
    // The note each fix moved, as read: the head nearest the fix's head centre.
    const score_reader::notation::MeasureMusic* read = score_reader::notation::reading_of(m->music);
    if (!read && m->partial) read = &*m->partial;
    for (const sp::ScorePatch& p : v.fixes) {
      std::optional<std::uint8_t> from;
      if (read && p.head_center) {
        float best = 0;
        for (std::size_t n = 0; n < read->notes.size() && n < read->heads.size(); ++n) {
          const float dx = read->heads[n].first - (*p.head_center)[0], dy = read->heads[n].second - (*p.head_center)[1];
          const float d = dx * dx + dy * dy;
          if (!from || d < best) from = read->notes[n].midi, best = d;
        }
      }
      v.fixes_from.push_back(from);
    }
    if (v.confirm_state != 3) {
      if (const auto* e = std::get_if<score_reader::notation::Err>(&m->music))
        v.doubt_reason = std::string(mr::reading_failure_name(static_cast<int>(e->reason)));
      // Only a bar refused for not filling its time, read in part short of it, is padded.
      if (score_reader::staff_reading::read_short(*m)) v.padded = "Partly read: padded with rests to fill the bar";
    }
    const bool added = std::any_of(v.fixes.begin(), v.fixes.end(), [](const sp::ScorePatch& p) {
      return std::holds_alternative<sp::InsertNote>(p.operation);
    });
    v.bar_unread = !score_reader::notation::reading_of(m->music) && (!m->partial || m->partial->notes.empty()) &&
                   m->by_eye.empty() && !added && s.drafts.empty();
  }
  v.pick_kind = s.pick.kind;
  v.picked_sign = s.pick.accidental.has_value();
  v.picked_head = s.pick.is_head;
  v.adding = !s.drafts.empty();
  v.adding_rest = v.adding && s.drafts.back().rest;
  v.in_hand = s.in_hand.has_value();
  v.slur_in_hand = s.slur_in_hand();
  v.slur_step = static_cast<std::uint8_t>(s.slur.index());
  v.picked_length = s.picked_length;
  v.picked_rest = s.picked_rest;
  v.picked_dotted = s.picked_dotted;
  v.context_before = s.context_before;
  v.context_after = s.context_after;
  const auto sign_of = [&](const sp::GlyphType& g) {
    v.current_sign = g.index();
    if (const auto* d = std::get_if<sp::FingeringDigit>(&g)) v.current_digit = d->digit;
  };
  if (v.adding) {
    for (const sp::ScorePatch& p : s.in_hand_others)
      if (p.patch_id.size() >= 5 && p.patch_id.ends_with("+sign")) {
        sign_of(p.glyph_type);
        break;
      }
  } else if (s.in_hand) {
    sign_of(s.in_hand->glyph_type);
  }
  if (!v.adding) {
    if (const auto midi = s.note_midi(host))
      v.note_name = shared::note_name::format_midi_pitch_in_key(*midi, solfege, true,
                                                                shared::note_name::key_alterations(s.key()));
    if (const auto length = s.note_length(host)) {
      v.length_name = sb::length_name(length->num, length->den);
      v.length_place = sb::length_dial::place_of(*length);
    }
  }
  // The note being added is named by its sharp name; the picked note above is spelled in the key.
  // It is named only while notes are being added; before that the card names the bar's own note.
  if (s.in_hand && v.adding)
    if (const auto* n = std::get_if<sp::InsertNote>(&s.in_hand->operation))
      v.new_note_name = shared::note_name::format_midi_pitch(n->midi, solfege, true);
  v.pitch_text = bf.text;
  if (auto at = mr::place_card(bf.placement, in.scrolling, bf.bar_rect))
    v.rect = theme::Rect{{at->x0, at->y0}, {at->x1, at->y1}};
  return v;
}

// The bar of a staff as the session names it: its staff and its place among that staff's
// measures of the page (from 1).
std::optional<std::pair<std::size_t, std::size_t>> staff_place(const sb::Pages& pages, std::size_t page,
                                                               std::size_t measure) {
  if (page >= pages.size() || measure >= pages[page].measures.size()) return std::nullopt;
  const std::size_t staff = pages[page].measures[measure].staff;
  std::size_t nth = 0;
  for (std::size_t i = 0; i <= measure; ++i)
    if (pages[page].measures[i].staff == staff) ++nth;
  return std::pair{staff, nth};
}

// The fixer put in hand from the page's menu, remembering whether to go back to the passage
// audition and that audition's selection; its bar's playback stops.
void switch_to_fixer(BarFixerState& bf, const BarFixerDialogInputs& in, BarFixerCalls& calls) {
  if (in.tool == tools::ToolType::BarFixer) return;
  bf.return_to_audition = in.tool == tools::ToolType::PassageAudition;
  bar_fixer::note_tool(bf, tools::ToolType::BarFixer);
  calls.put_tool_in_hand(tools::ToolType::BarFixer);
  // The audition's selection waits for the fixer to finish, and is heard again then.
  if (bf.return_to_audition) calls.keep_audition_selection();
  bf.taken_up = true;
}

}  // namespace

bool take_up_left_out_bar(BarFixerState&, const BarFixerDialogInputs& in, BarFixerCalls& calls,
                          const ui::musicxml_export_dialog::LeftOutBar& row) {
  const auto& pages = in.reading;
  if (!pages) return false;
  const std::size_t page = row.page > 0 ? row.page - 1 : 0;
  const auto bars = score_reader::patch_engine::BarIndex::of(*pages);
  for (const auto& b : bars.locate(row.bar)) {
    if (b.page != page) continue;
    const auto place = staff_place(*pages, b.page, b.measure);
    if (!place || !calls.open_fixer_on(page, place->first, place->second)) continue;
    calls.show_page(page);
    return true;
  }
  return false;
}

void take_up_bar_fixer(BarFixerState& bf, const BarFixerDialogInputs& in, BarFixerCalls& calls) {
  if (!in.reading) calls.read_score();
  // Chosen as a tool, the fixer takes up the first bar in doubt once the reading is there.
  if (!bf.taken_up && in.reading) {
    bf.taken_up = true;
    bf.session.history_on = true;
    if (!bf.session.target) (void)calls.bar_fixer_next_problem();
  }
}

void draw_bar_fixer_card(BarFixerState& bf, const BarFixerCardInputs& in, BarFixerCalls& calls) {
  const corrections::CardView view = card_view(bf, in);
  const corrections::CardActions asked =
      bf.card_body ? bf.card_body(view, &bf.card_buttons)
                   : corrections::render_card(view, &bf.card_buttons,
                                              {&bf.session.context_before, &bf.session.context_after});
  if (asked.choose) calls.bar_fixer_choose(*asked.choose);
  if (asked.step) calls.bar_fixer_step(*asked.step);
  if (asked.set_length) (void)calls.bar_fixer_set_length(asked.set_length->first, asked.set_length->second);
  if (asked.pitch) (void)calls.bar_fixer_set_pitch(*asked.pitch);
  if (asked.apply) (void)calls.bar_fixer_apply();
  if (asked.speed) {
    const float speed = shared::audition::clamp_speed(*asked.speed);
    if (speed != in.speed) calls.store_speed(speed);
    calls.retime_audition();
    // The bar plays again at the new speed when it was playing.
    const bool was_playing = bar_fixer::is_playing(bf);
    bar_fixer::stop_player(bf);
    if (was_playing) calls.bar_fixer_toggle_audition();
  }
  if (asked.pick_value) calls.bar_fixer_pick_value(*asked.pick_value);
  if (asked.pick_rest) calls.bar_fixer_pick_rest(*asked.pick_rest);
  if (asked.pick_slur) calls.bar_fixer_pick_slur();
  if (asked.flip_slur) calls.bar_fixer_flip_slur();
  if (asked.toggle_dotted) calls.bar_fixer_toggle_dotted();
  if (asked.toggle_note_names) {
    using shared::note_name::NoteNameFormat;
    calls.store_note_format(in.note_format == NoteNameFormat::Solfege ? NoteNameFormat::Scientific
                                                                      : NoteNameFormat::Solfege);
  }
  if (asked.toggle_play) calls.bar_fixer_toggle_audition();
  if (asked.play_note) (void)calls.bar_fixer_play_note();
  if (asked.remove) (void)calls.bar_fixer_remove(*asked.remove);
  if (asked.set_original) calls.bar_fixer_set_original(*asked.set_original);
  if (asked.also_same_issue) bf.session.set_also_same_issue(*asked.also_same_issue);
  if (asked.confirm) calls.bar_fixer_confirm();
  if (asked.unconfirm) calls.bar_fixer_unconfirm();
  if (asked.next_problem) (void)calls.bar_fixer_next_problem();
  if (asked.previous_problem) (void)calls.bar_fixer_previous_problem();
  if (asked.confirm_note) calls.bar_fixer_confirm_note();
  if (asked.unconfirm_note) calls.bar_fixer_unconfirm_note();
  if (asked.mode) bar_fixer::bar_fixer_set_mode(bf, *asked.mode);
  if (asked.advanced) {
    bf.advanced = *asked.advanced;
    if (!bf.advanced && bf.mode != 0) bar_fixer::bar_fixer_set_mode(bf, 0);
  }
  if (asked.only_this_score) bf.only_this_score = *asked.only_this_score;
  if (asked.named) calls.bar_fixer_name_asked(*asked.named);
  // After the requests: a note picked in this frame empties the field, and the text typed in the
  // same frame is still what the field shows.
  if (asked.pitch_text) bf.text = *asked.pitch_text;
  bf.hovered_font = asked.hovered_font;
  if (asked.brought_into_view) bf.bring_font_into_view = false;
  if (asked.font_mark) calls.toast(calls.mark_font(asked.font_mark->first, asked.font_mark->second));
  if (asked.undo_lines && !calls.undo_system_edit()) calls.toast("No system change on this page to undo.");
  if (asked.close) (void)calls.leave();
}

void draw_bar_fixer_menu(BarFixerState& bf, const BarFixerDialogInputs& in, BarFixerCalls& calls) {
  if (!bf.menu) return;
  const BarFixerState::Menu at = *bf.menu;
  in.repaint.request_repaint();
  bf.menu_drawn = corrections::render_bar_fixer_menu(at.at);
  const auto& item = bf.menu_drawn.item;
  if (!item) {
    // A click outside the menu (grown by 2 points) closes it.
    const ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) {
      if (!ImGui::IsMouseClicked(b)) continue;
      const ImVec2 p = io.MouseClickedPos[b];
      const theme::Rect& r = bf.menu_drawn.rect;
      if (p.x < r.min.x - 2 || p.x > r.max.x + 2 || p.y < r.min.y - 2 || p.y > r.max.y + 2) bf.menu.reset();
    }
    return;
  }
  bf.menu.reset();
  if (*item == corrections::BarMenuItem::PlayBar) {
    // The bar under the point, heard on its own through the score's playback.
    if (const auto bar = calls.bar_fixer_hit(at.page, at.x, at.y)) (void)calls.play_bar(*bar);
    return;
  }
  switch_to_fixer(bf, in, calls);
  bar_fixer::bar_fixer_set_mode(bf, *item == corrections::BarMenuItem::FixThisBar   ? 0
                         : *item == corrections::BarMenuItem::WhatIsThis ? 1
                                                                         : 3);
  // Its two text fields start empty: the card's and the session's message.
  bf.text.clear();
  bf.session.message.reset();
  if (*item == corrections::BarMenuItem::Lines) return;
  (void)calls.bar_fixer_click(at.page, at.x, at.y);
}

bool fix_measure(BarFixerState& bf, const BarFixerDialogInputs& in, BarFixerCalls& calls, std::uint64_t page,
                 std::uint64_t measure) {
  const auto& pages = in.reading;
  if (!pages) return false;
  const auto place = staff_place(*pages, page, measure);
  if (!place || !calls.open_fixer_on(page, place->first, place->second)) return false;
  bf.return_to_audition = true;
  calls.bring_bar_into_view(*bf.session.target);
  return true;
}

void bar_fixer_frame(BarFixerState& bf, const BarFixerFrameInputs& in, platform::shell::Frame& f) {
  if (in.tool != tools::ToolType::BarFixer) bf.taken_up = false;
  // Another score or room opened: the work on the last one's bars is dropped.
  if (bf.session_of != in.document_generation) {
    bf.session_of = in.document_generation;
    bf.session.forget_session();
    bar_fixer::stop_player(bf);
  }
  bar_fixer::note_tool(bf, in.tool);
  // The bar's playback: a finished one lets go of its player, keeping where it ended.
  if (bf.player) {
    bf.player->advance_synthetic();
    if (bf.player->is_finished())
      bar_fixer::stop_player(bf);
    else if (!bf.player->is_paused())
      f.request_repaint_after(std::chrono::milliseconds(50));
  }
  // The score's reading follows the kept overrides (changed by the repair tools or the account's
  // copy); a change met while a reading runs waits for its end, whose frame the reading asks for.
  if (bf.menu || (in.tool == tools::ToolType::BarFixer && !in.read)) f.request_repaint_after(std::chrono::milliseconds(100));
}

}  // namespace client::bar_fixer

