// The bar fixer over the reading of the score in view: its card and menu, the bar's audition,
// the stored fixes it removes and the bars it is taken up on. Apart from the other dialogs: it is
// the part of them that reads the score's notation.
#include "client/src/app/bar_fixer_state.hpp"
#include "client/src/app/modals_parts.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/app/modals_switches.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/toolbox/toolbox.hpp"
#include "score_reader/src/notation/page.hpp"
#include "shared/src/note_name/note_name_format.hpp"

namespace client::app::modals {

namespace mr = modal_router;

namespace {

// The bar fixer over the reading of the score in view, the stored fixes and the settings'
// confirmations.
corrections::FixerHost fixer_host(PdfViewerApp& app) {
  // The host is built anew for each use and borrows the pages, so it must not be kept once the
  // reading can change.
  corrections::FixerHost host;
  const ScoreReadingCache& r = app.modals->reading;
  // A reading made from another document generation is left out. Callers then see null pages and
  // treat the score as not read, and no bar of the former score is offered.
  if (r.pages && r.of == documents::generation(app)) {
    host.pages = r.pages.get();
    host.fingerprint = reading_hash(app);
  }
  // A pointer into the settings, so confirming a bar through the host changes them directly; the
  // caller has to save. The history must exist.
  host.confirmed_bars = &history::audition_confirmed_bars(*app.history);
  // Only the stored fixes are read from the document, not the whole of its marks.
  if (const platform::crdt::Doc* doc = app.annotations->doc.get())
    if (auto txn = doc->transact())
      for (const auto& [id, patch] : sidecar::hairpin::read_patches(*doc, *txn)) host.patches.push_back(patch);
  return host;
}

// Asks for the card to be placed and the page to be scrolled to. Both are carried out later:
// card_view tells place_card whether a scroll is still pending.
void look_at(PdfViewerApp& app, const std::optional<corrections::BarRef>& bar) {
  if (!bar) return;
  app.modals->bar_fixer->placement.requested = true;
  app.board->canvas.scroll_request = static_cast<std::size_t>(bar->page);
}

// The audition's tempo: the audition tempo at the audition speed, at least 1 beat a minute.
std::uint16_t audition_tempo(const PdfViewerApp& app) {
  const float bpm = static_cast<float>(history::audition_bpm(*app.history)) *
                    toolbox::clamp_speed(history::audition_speed(*app.history));
  // At 90 beats a minute and a speed of 0.5 this gives 45. The lower bound keeps the tempo fit for
  // a divisor, the upper one within 16 bits.
  return static_cast<std::uint16_t>(std::clamp(std::lround(bpm), 1L, 65535L));
}

float passage_secs(const BarFixerState& bf) {
  // A whole note is four beats of 60 / bpm seconds, hence 240: one whole note at 120 lasts 2
  // seconds. The bound of 1 covers the tempo of 0 held before a first audition.
  return static_cast<float>(bf.passage_whole * 240.0 / std::max(1.0f, bf.started_bpm));
}

// Stops the audition; where it was and how long it lasts stay for the card.
void stop_audition(BarFixerState& bf) {
  // The times are read from the player, so this has to come before it is let go. Without a player
  // the times kept from the last stop stay as they are.
  if (bf.player) {
    bf.length_secs = passage_secs(bf);
    bf.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, bf.length_secs);
  }
  bf.player.reset();
  bf.playing_bar.reset();
}

// Holding a player is not enough: a finished one is kept until bar_fixer_frame lets it go.
bool is_playing(const BarFixerState& bf) { return bf.player && bf.playing_bar && !bf.player->is_finished(); }

bool start_audition(PdfViewerApp& app, std::uint64_t bar_number) {
  BarFixerState& bf = *app.modals->bar_fixer;
  const corrections::FixerHost host = fixer_host(app);
  // The request is not remembered: once the reading is there, the audition has to be asked for
  // again.
  if (!host.pages) {
    read_score_in_view(app);
    show_toast(*app.board, "The score is still being read.");
    return false;
  }
  auto notes = corrections::bar_notes(*host.pages, bar_number);
  // Returns before the running audition is stopped, so asking for an empty bar does not silence
  // the one being played.
  if (notes.empty()) {
    bf.session.message = corrections::kNothingToHear;
    show_toast(*app.board, corrections::kNothingToHear);
    return false;
  }
  stop_audition(bf);
  const std::uint16_t bpm = audition_tempo(app);
  // Measured before the notes are moved into the player below.
  const double whole = corrections::whole_notes_of(notes);
  // One whole note at 96 beats a minute gives 240 / 96 = 2.5 seconds.
  const float secs = static_cast<float>(whole * 240.0 / bpm);
  auto started = audio::ScorePlayer::start_at(app.headless_audio ? 1 : 0, std::move(notes), bpm, 0, secs, 0.0f);
  // The previous audition has already been stopped by now, so after a failure nothing plays.
  if (!started) {
    show_toast(*app.board, "\u26A0\uFE0F " + started.error());
    return false;
  }
  // The player, bar, length and tempo are set together and after a successful start, because
  // is_playing and passage_secs read them as one.
  bf.player = std::move(*started);
  bf.playing_bar = bar_number;
  bf.passage_whole = whole;
  bf.started_bpm = bpm;
  // Clears just the message this function sets; any other message stays on the card.
  if (bf.session.message == corrections::kNothingToHear) bf.session.message.reset();
  return true;
}

void toggle_audition(PdfViewerApp& app) {
  BarFixerState& bf = *app.modals->bar_fixer;
  if (is_playing(bf)) {
    stop_audition(bf);
    return;
  }
  // With no current bar there is nothing to start, and the click is ignored.
  if (bf.session.current) (void)start_audition(app, bf.session.current->bar_number);
}

bool remove_fix(PdfViewerApp& app, std::string_view id) {
  // Checked here, so the card's remove request and bar_fixer_remove obey the same lock.
  if (!may_edit_score(app) || !app.annotations->doc) return false;
  if (!corrections::remove_fix(*app.annotations->doc, id)) return false;
  // Marks the change for the frame being drawn, if there is one; a removal that found no fix does
  // not get this far.
  if (app.board->frame) app.board->frame->document_changed = true;
  return true;
}

// A bar taken up: its audition starts from nothing.
void take_up(BarFixerState& bf) {
  stop_audition(bf);
  // The zeros must follow the stop, which writes the old bar's position and length into these same
  // fields.
  bf.position_secs = 0;
  bf.length_secs = 0;
}

// Gathers all the card shows into one value, so the card body needs neither the application nor
// the reading. It also settles small things in the session and the placement, and so is not a pure
// read.
corrections::CardView card_view(PdfViewerApp& app, const corrections::FixerHost& host) {
  BarFixerState& bf = *app.modals->bar_fixer;
  corrections::Session& s = bf.session;
  corrections::CardView v;
  v.scan_status = s.scan_status;
  v.confirm_state = s.confirm_state(host);
  v.original = s.original;
  if (s.current && host.pages) {
    v.bar_number = s.current->bar_number;
    // Pages count from 0 in the reading and from 1 on the card.
    v.page = s.current->page + 1;
    // The current bar must come from this very reading, as its page and measure are used as
    // indexes into it.
    const auto& m = (*host.pages)[s.current->page].measures[s.current->measure];
    // A confirmed bar shows neither a reading failure nor the note about a partial reading.
    if (v.confirm_state != corrections::kConfirmed) {
      if (const auto* e = std::get_if<score_reader::notation::Err>(&m.music))
        v.failure_name = std::string(mr::reading_failure_name(static_cast<int>(e->reason)));
      if (m.partial) v.partly_read = "Partly read: padded with rests to fill the bar";
    }
    for (const auto& p : host.patches)
      if (p.bar_number == s.current->bar_number && !p.is_companion()) v.fixes.push_back(p);
  }
  v.compare_label = s.compare_label(host);
  // With no label there is nothing to compare, so the session's switch to the original is turned
  // off and the next view starts without it.
  if (!v.compare_label) s.original = false;
  v.by_eye = s.is_by_eye(host);
  if (const std::size_t same = s.same_issue_count(host); same != 0)
    v.same_issue_label = corrections::same_issue_label(same);
  // The tick holds for the bar it was set on and does not follow to another one.
  v.also_same_issue = s.current && s.also_same_issue_bar == s.current->bar_number;
  if (auto at = mr::place_card(bf.placement, app.board->canvas.scroll_request.has_value(), bf.bar_rect))
    v.rect = theme::Rect{{at->x0, at->y0}, {at->x1, at->y1}};
  // Silent: nothing read in the bar, nothing added to it, nothing being tried.
  if (s.current && host.pages) {
    const auto& m = (*host.pages)[s.current->page].measures[s.current->measure];
    // An inserted note gives the bar something to hear even where the reading found nothing, so it
    // counts against silence.
    const bool added = std::any_of(v.fixes.begin(), v.fixes.end(), [](const auto& p) {
      return std::holds_alternative<shared::score_patch::InsertNote>(p.operation);
    });
    v.silent = !score_reader::notation::reading_of(m.music) && (!m.partial || m.partial->notes.empty()) &&
               m.by_eye.empty() && !added && s.in_force.empty();
  }
  v.playing = is_playing(bf);
  // Uses the tempo the audition started with, not the one now in the settings, so the length does
  // not jump while it plays.
  const float length = passage_secs(bf);
  if (v.playing && length > 0) {
    v.length_secs = length;
    v.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, length);
  } else {
    // Once stopped, the card shows the times stop_audition kept, or zeros for a bar just taken up.
    v.length_secs = bf.length_secs;
    v.position_secs = bf.position_secs;
  }
  v.speed = toolbox::clamp_speed(history::audition_speed(*app.history));
  v.solfege = history::audition_note_format(*app.history) == shared::note_name::NoteNameFormat::Solfege;
  v.mode = bf.mode;
  v.compare = bf.compare;
  v.hint = bf.hint;
  v.message = s.message;
  return v;
}

}  // namespace

// Finds the bar first and changes nothing until it is found, so a false answer leaves the tool and
// the session as they were.
bool take_up_left_out_bar(PdfViewerApp& app, const chrome::LeftOutBar& row) {
  const corrections::FixerHost host = fixer_host(app);
  if (!host.pages) return false;
  // The row's page counts from 1, so row page 3 is page 2 of the reading. A page of 0 stays 0,
  // where a plain subtraction would wrap round to a huge number.
  const std::uint64_t page = row.page > 0 ? row.page - 1 : 0;
  for (const corrections::BarRef& b : corrections::numbered_bars(*host.pages)) {
    if (b.bar_number != row.bar || b.page != page) continue;
    BarFixerState& bf = *app.modals->bar_fixer;
    put_tool_in_hand(app, tools::ToolType::BarFixer);
    // A fresh session, so nothing tried on the former bar is carried over to this one.
    bf.session = corrections::Session{};
    bf.session.current = b;
    // Marked as done, so draw_bar_fixer_card does not go looking for the first bar in doubt.
    bf.taken_up = true;
    look_at(app, b);
    app.board->canvas.current_page = static_cast<std::size_t>(page);
    return true;
  }
  return false;
}

namespace {

// The bar of the reading under a page point: the measure of that page whose left and right edges
// hold the point, on the staff nearest it. The point and the reading are both page fractions.
std::optional<corrections::BarRef> bar_at(const corrections::FixerHost& host, std::size_t page, float px, float py) {
  if (!host.pages || page >= host.pages->size()) return std::nullopt;
  const auto& notation = (*host.pages)[page];
  std::optional<corrections::BarRef> best;
  float best_distance = 0;
  for (const corrections::BarRef& b : corrections::numbered_bars(*host.pages)) {
    if (b.page != page) continue;
    const auto& m = notation.measures[b.measure];
    // Both edges count as inside, so a point exactly on a line shared by two measures fits both;
    // at equal distance the one listed first is kept.
    if (px < m.x0 || px > m.x1) continue;
    // Stays 0 when the measure's staff is not in the page's list, so such a measure counts as
    // nearest.
    float distance = 0;
    if (m.staff < notation.staves.size()) {
      const auto& staff = notation.staves[m.staff];
      // Distance is taken to the staff's middle. For a click at 0.30, a staff from 0.20 to 0.24
      // has its middle at 0.22 and is 0.08 away; one from 0.40 to 0.44 is 0.12 away, so the upper
      // staff wins.
      const float middle = (staff.top + staff.bottom) / 2;
      distance = std::abs(py - middle);
    }
    if (!best || distance < best_distance) {
      best = b;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

// Each frame builds the view, draws the card, then carries out what was asked in the order below.
// The editing hooks are set from outside and may be empty, so each is tested before its call.
void draw_bar_fixer_card(PdfViewerApp& app) {
  BarFixerState& bf = *app.modals->bar_fixer;
  corrections::Session& s = bf.session;
  corrections::FixerHost host = fixer_host(app);
  // Asked again in each frame until the reading is there; read_score_in_view starts nothing while
  // one is under way.
  if (!host.pages) read_score_in_view(app);
  // 255 marks that there is no reading whose state could be told.
  s.scan_status = host.pages ? corrections::scan_status(*host.pages) : std::uint8_t{255};
  // Chosen as a tool, the fixer takes up the first bar in doubt once the reading is there.
  if (!bf.taken_up && host.pages) {
    bf.taken_up = true;
    // A bar already chosen, from the menu for instance, is kept.
    if (!s.current) look_at(app, s.step_problem(host, true));
  }
  const corrections::CardView view = card_view(app, host);
  const corrections::CardRequests asked =
      bf.card_body ? bf.card_body(view, &bf.card_buttons) : corrections::render_card(view, &bf.card_buttons);
  bool settings_changed = false;
  const corrections::FixerEditing& edit = bf.editing;
  if (asked.choose && edit.choose) edit.choose(*asked.choose);
  if (asked.step && edit.step) edit.step(*asked.step);
  if (asked.set_length && edit.set_length) edit.set_length();
  if (asked.set_pitch && edit.set_pitch) edit.set_pitch(*asked.set_pitch);
  if (asked.apply && edit.apply) (void)edit.apply();
  if (asked.speed) {
    const float speed = toolbox::clamp_speed(*asked.speed);
    // An unchanged speed is not written, which spares a save of the settings.
    if (speed != history::audition_speed(*app.history)) {
      history::set_audition_speed(*app.history, speed);
      settings_changed = true;
    }
    // The audition restarts at the new speed when it was playing.
    const bool was_playing = is_playing(bf);
    stop_audition(bf);
    // Starts again from the beginning of the bar. The new speed has to be stored by now, because
    // start_audition takes its tempo from the settings.
    if (was_playing) toggle_audition(app);
  }
  if (asked.pick_value && edit.pick_value) edit.pick_value();
  if (asked.pick_rest && edit.pick_rest) edit.pick_rest();
  if (asked.pick_slur && edit.pick_slur) edit.pick_slur();
  if (asked.flip_slur && edit.flip_slur) edit.flip_slur();
  if (asked.toggle_dotted && edit.toggle_dotted) edit.toggle_dotted();
  if (asked.toggle_note_names) {
    using shared::note_name::NoteNameFormat;
    history::set_audition_note_format(*app.history,
                                      history::audition_note_format(*app.history) == NoteNameFormat::Solfege
                                          ? NoteNameFormat::Scientific
                                          : NoteNameFormat::Solfege);
    settings_changed = true;
  }
  if (asked.toggle_audition) toggle_audition(app);
  if (asked.play_note && edit.play_note) edit.play_note();
  if (asked.remove) (void)remove_fix(app, *asked.remove);
  if (asked.set_original) s.set_original(*asked.set_original);
  if (asked.also_same_issue) s.set_also_same_issue(*asked.also_same_issue);
  // The `|=` calls confirm even when something has already changed the settings; a
  // short-circuiting `||` would skip it.
  if (asked.confirm) settings_changed |= s.confirm(host);
  if (asked.unconfirm) settings_changed |= s.unconfirm(host);
  if (asked.next_problem || asked.previous_problem) {
    const auto was = s.current;
    // The flag for the next bar doubles as the direction: true steps forward, and false, with just
    // the previous one asked, steps back.
    look_at(app, s.step_problem(host, asked.next_problem));
    // When no other bar was found the current one stays, and its audition is not interrupted.
    if (s.current != was) take_up(bf);
  }
  if (asked.confirm_note && edit.confirm_note) edit.confirm_note();
  if (asked.unconfirm_note && edit.unconfirm_note) edit.unconfirm_note();
  if (asked.mode) bf.mode = *asked.mode;
  if (asked.compare) {
    bf.compare = *asked.compare;
    // Leaving the compare view also returns the card to fixing the bar, mode 0.
    if (!bf.compare && bf.mode != 0) bf.mode = 0;
  }
  if (asked.second_card) bf.second_card = *asked.second_card;
  if (asked.name_asked && edit.name_asked) edit.name_asked(*asked.name_asked);
  if (asked.text) bf.text = *asked.text;
  if (asked.dismiss_hint) bf.hint = false;
  if (asked.mark_font && edit.mark_font) {
    const std::string said = edit.mark_font(asked.mark_font->first, asked.mark_font->second);
    if (!said.empty()) show_toast(*app.board, said);
  }
  // No change of the score's systems is kept per page, so there is never one to undo.
  if (asked.undo_system) show_toast(*app.board, "No system change on this page to undo.");
  // One save for all the requests above. It stands before the finish, which can return early and
  // would otherwise leave the changes unsaved.
  if (settings_changed) history::save(*app.history);
  if (asked.finish) {
    // A draft fix waiting is applied, or dropped when the document may not be changed (the
    // rehearsal timeline holds it in the past); a refusal keeps the fixer open on it.
    if (edit.has_draft && edit.has_draft()) {
      if (ticks::timeline_locked(app)) {
        if (edit.drop_draft) edit.drop_draft();
      } else if (edit.apply && !edit.apply()) {
        // The tool, the session and the draft are all left as they are, so the user can go on with
        // it.
        return;
      }
    }
    // Nothing tried is kept: a fix in force is applied only through the card's editing.
    s.clear_fixes();
    stop_audition(bf);
    // Lets the next choice of the fixer look for the first bar in doubt again.
    bf.taken_up = false;
    put_tool_in_hand(app, bf.return_to_audition ? tools::ToolType::PassageAudition : tools::ToolType::None);
    // Another frame at once: the audition taken up again brings its selection back.
    if (bf.return_to_audition) app.repaint.request_repaint();
    // Cleared after its last use; otherwise a fixer chosen later on its own would also end in the
    // passage audition.
    bf.return_to_audition = false;
  }
}

void draw_bar_fixer_menu(PdfViewerApp& app) {
  BarFixerState& bf = *app.modals->bar_fixer;
  if (!bf.menu) return;
  // A copy, because the menu is emptied before the clicked point is looked up in the reading.
  const BarFixerState::Menu at = *bf.menu;
  bf.menu_drawn = corrections::render_bar_fixer_menu(at.at);
  const auto& item = bf.menu_drawn.item;
  if (!item) {
    // A click outside the menu (grown by 2 points) closes it.
    const ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < 3; ++b) {
      if (!ImGui::IsMouseClicked(b)) continue;
      const ImVec2 p = io.MouseClickedPos[b];
      const theme::Rect& r = bf.menu_drawn.rect;
      // With a left edge at 100, a click at 98 keeps the menu and one at 97 closes it.
      if (p.x < r.min.x - 2 || p.x > r.max.x + 2 || p.y < r.min.y - 2 || p.y > r.max.y + 2) bf.menu.reset();
    }
    return;
  }
  // Any chosen item closes the menu, even when no bar is found under the point.
  bf.menu.reset();
  const corrections::FixerHost host = fixer_host(app);
  // Plays the bar without taking up the fixer: the tool in hand and the current bar stay.
  if (*item == corrections::BarMenuItem::PlayBar) {
    if (auto bar = bar_at(host, at.page, at.x, at.y)) (void)start_audition(app, bar->bar_number);
    return;
  }
  // Coming from another tool, the fixer starts afresh. When it is already in hand, its session and
  // switches are kept.
  if (tool_in_hand(app) != tools::ToolType::BarFixer) {
    // Must be read before the tool is changed on the next line.
    bf.return_to_audition = tool_in_hand(app) == tools::ToolType::PassageAudition;
    put_tool_in_hand(app, tools::ToolType::BarFixer);
    bf.session = corrections::Session{};
    bf.hint = true;
    bf.compare = false;
    bf.second_card = false;
    stop_audition(bf);
  }
  // The two items about a bar give modes 0 and 1, and whatever else is chosen gives the lines, 3.
  bf.mode = *item == corrections::BarMenuItem::FixThisBar   ? 0
            : *item == corrections::BarMenuItem::WhatIsThis ? 1
                                                            : 3;
  bf.text.clear();
  bf.session.message.reset();
  bf.taken_up = true;
  // The lines are not about one bar, so the current bar is left alone.
  if (*item == corrections::BarMenuItem::Lines) return;
  if (auto bar = bar_at(host, at.page, at.x, at.y)) {
    // Compared while the session still holds the old bar. The same bar chosen again keeps its
    // audition and its times.
    if (bf.session.current != bar) take_up(bf);
    bf.session.current = bar;
    bf.session.clear_fixes();
    // Asks for the card to be placed but for no scroll: the clicked bar is already on the screen.
    bf.placement.requested = true;
  }
}

// Replaces a menu that is already open. The screen point places the menu, while the page point
// later finds the bar.
void open_bar_fixer_menu(PdfViewerApp& app, theme::Vec2 screen, std::size_t page, float x, float y) {
  app.modals->bar_fixer->menu = BarFixerState::Menu{screen, page, x, y};
}

corrections::FixerHost testing_fixer_host(PdfViewerApp& app) { return fixer_host(app); }

void bar_fixer_toggle_audition(PdfViewerApp& app) { toggle_audition(app); }

bool play_bar(PdfViewerApp& app, std::uint64_t bar_number) { return start_audition(app, bar_number); }

// Like take_up_left_out_bar, but the bar is found by its measure index, with the page counted from
// 0, and finishing leads back to the passage audition.
bool fix_measure(PdfViewerApp& app, std::uint64_t page, std::uint64_t measure) {
  const corrections::FixerHost host = fixer_host(app);
  if (!host.pages) return false;
  for (const corrections::BarRef& b : corrections::numbered_bars(*host.pages)) {
    if (b.page != page || b.measure != measure) continue;
    BarFixerState& bf = *app.modals->bar_fixer;
    put_tool_in_hand(app, tools::ToolType::BarFixer);
    bf.session = corrections::Session{};
    bf.session.current = b;
    bf.taken_up = true;
    // Set after the tool is changed and read by the card's finish, which then puts the passage
    // audition back in hand.
    bf.return_to_audition = true;
    look_at(app, b);
    return true;
  }
  return false;
}

bool bar_fixer_remove(PdfViewerApp& app, std::string_view id) { return remove_fix(app, id); }

bool bar_fixer_is_playing(const PdfViewerApp& app) { return is_playing(*app.modals->bar_fixer); }

// After a step that changed something, a bar that is playing starts again from its beginning; a
// silent one stays silent.
void walk_bar_fixer_history(PdfViewerApp& app, bool undo) {
  corrections::Session& session = app.modals->bar_fixer->session;
  if (session.walk_history(undo) && session.current && bar_fixer_is_playing(app))
    (void)play_bar(app, session.current->bar_number);
}


void bar_fixer_dialogs(const PdfViewerApp& app, mr::OpenDialogs& d) {
  // The chrome is tested first, so without it the fixer does not count as the tool.
  d.bar_fixer_tool = app.chrome && tool_in_hand(app) == tools::ToolType::BarFixer;
  d.bar_fixer_menu = app.modals->bar_fixer->menu.has_value();
}

void bar_fixer_frame(PdfViewerApp& app, platform::shell::Frame& f) {
  ModalsState& m = *app.modals;
  // Reset while any other tool is in hand, so choosing the fixer again takes up a bar in doubt
  // whichever way it was left.
  if (tool_in_hand(app) != tools::ToolType::BarFixer) m.bar_fixer->taken_up = false;
  // The bar's audition: a finished one lets go of its player, keeping where it ended.
  if (BarFixerState& bf = *m.bar_fixer; bf.player) {
    // Advanced before the check, so an audition that ends with this step is let go in the same
    // frame.
    bf.player->advance_synthetic();
    if (bf.player->is_finished())
      stop_audition(bf);
    else
      f.request_repaint_after(std::chrono::milliseconds(50));
  }
  // Frames keep coming while the menu is open, to catch the click that closes it, and while the
  // fixer waits for a reading, to show it once it arrives.
  if (m.bar_fixer->menu || (tool_in_hand(app) == tools::ToolType::BarFixer && !m.reading.pages))
    f.request_repaint_after(std::chrono::milliseconds(100));
}

// Made here because BarFixerState is a complete type in this file; ModalsState takes over the
// owner.
OwnedState<BarFixerState> make_bar_fixer() { return OwnedState<BarFixerState>(new BarFixerState()); }

}  // namespace client::app::modals

namespace client::app {
template <class T>
void StateFree<T>::operator()(T* state) const {
  // Deleting needs the complete type, since the player and the other members have destructors to
  // run.
  delete state;
}
// Gives the other files a deleter to link to, so they can own a BarFixerState without its full
// definition.
template struct StateFree<BarFixerState>;
}  // namespace client::app
