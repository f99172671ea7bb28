// The bar fixer's session calls, its host over what it is handed, the stored fixes in the
// annotation document, the fixer's playback of its bar, and opening and leaving the fixer.
#include "client/src/bar_fixer/bar_fixer.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "base/src/uuid.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/corrections/stored_fixes.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "shared/src/audition/tempo.hpp"

namespace client::bar_fixer {

namespace sb = shared::bar_fixer;
namespace eng = shared::score_patch_engine;
namespace sp = shared::score_patch;

namespace {

// A page move asked of the board through the queue, carried out by the board.
// The fixer's turns are the player's own for the dwell check, as a page key's are.
void ask_board_page(const Deps& d, std::size_t page, frame::commands::PageMove move) {
  // Without a queue the request is dropped.
  if (d.queue) frame::commands::ask_page(*d.queue, {page, move, false, true});
}

}  // namespace

// ---- The host ----

std::optional<sb::ScorePages> DeskHost::score() {
  const auto pages = deps_->reading();
  // Nothing is returned while there is no reading; callers must not take that for a score without
  // pages.
  if (!pages) return std::nullopt;
  sb::ScorePages s;
  s.pages = pages;
  // Set only when there is one, so the field otherwise keeps its default.
  if (auto fingerprint = deps_->fingerprint()) s.fingerprint = std::move(fingerprint);
  return s;
}

std::shared_ptr<const std::vector<std::uint8_t>> DeskHost::pdf() {
  return deps_->pdf();  // the document's own bytes, never copied
}

// Returns a copy of the decoded list, so the session may keep or change it without touching the
// shared one.
std::vector<ScorePatch> DeskHost::patches() { return *bar_fix_patches(bf_, deps_); }

void DeskHost::write(const std::vector<std::string>& ids, const std::vector<ScorePatch>& patches) {
  // Needs a writing host and an annotation document; otherwise neither the deletions nor the
  // writes take place.
  if (!writes_ || !deps_->annotations()) return;
  // A write of the fixer is its own undo step, never merged into the edit before it.
  if (platform::crdt::UndoManager* undo = deps_->undo()) undo->stop_capturing();
  // Deletions come before writes. A patch that replaces a fix under the same id is therefore there
  // at the end, while the other order would drop what was just stored.
  for (const std::string& id : ids) delete_bar_fix(bf_, deps_, id);
  for (const ScorePatch& p : patches) write_bar_fix(bf_, deps_, p);
}

bool DeskHost::document_step(bool back) {
  if (!writes_) return false;
  // The step goes to the room as it is taken.
  return deps_->undo_step(back);
}

// A version 7 UUID keeps ids made on different devices from colliding in the shared document.
std::string DeskHost::new_id() { return "patch-" + base::uuid_v7(); }

sb::Word DeskHost::word() { return confirmed_word(deps_); }

// Gathers who confirms and what is confirmed. With an empty account name the user stays unset, and
// without a history the bars and notes stay empty.
sb::Word confirmed_word(const Deps& d) {
  sb::Word w;
  if (std::string email = d->account(); !email.empty()) w.user = std::move(email);
  history::HistoryManager* h = d->history();
  if (!h) return w;
  w.bars = history::audition_confirmed_bars(*h);
  w.notes = history::audition_confirmed_notes(*h);
  return w;
}

// Adds or removes confirmed keys, in the note set or the bar set as notes says. Adding a key that
// is present or removing one that is absent changes nothing, so repeated calls are harmless.
void DeskHost::set_word(bool notes, const std::vector<std::string>& keys, bool insert) {
  history::HistoryManager* h = deps_->history();
  if (!writes_ || !h) return;
  std::set<std::string>& set = notes ? history::audition_confirmed_notes(*h) : history::audition_confirmed_bars(*h);
  for (const std::string& k : keys) {
    if (insert)
      set.insert(k);
    else
      set.erase(k);
  }
  // Saved once after the whole batch, not once for each key.
  history::save(*h);
}

void DeskHost::picked(bool) {
  if (!writes_) return;
  bf_.text.clear();
  // While a player exists, playing or paused, its times still describe it and are kept.
  if (!bf_.player) {
    bf_.position_secs = 0;
    bf_.length_secs = 0;
  }
}

// ---- Stored fixes ----

void write_bar_fix(BarFixerState& bf, const Deps& d, const ScorePatch& patch) {
  if (platform::crdt::Doc* doc = d->annotations()) corrections::store_fix(*doc, patch);
  // The page painting reads the word and marks the document changed.
  bf.patches_changed = true;
}

void delete_bar_fix(BarFixerState& bf, const Deps& d, std::string_view id) {
  if (platform::crdt::Doc* doc = d->annotations()) corrections::drop_fix(*doc, id);
  // The page painting reads the word and marks the document changed.
  bf.patches_changed = true;
}

// The list is decoded and cached in bf.stored, and the shared pointer lets callers read it without
// a copy.
std::shared_ptr<const std::vector<ScorePatch>> bar_fix_patches(BarFixerState& bf, const Deps& d) {
  return bf.stored.of(d->annotations());
}

// Builds a list of strings that can be compared with an earlier one to see whether the reading,
// the fixes, the confirmed bars and notes or the voice solo changed. For example, reading serial 7
// after two decodings begins with "reading 7" and "fixes 2".
std::vector<std::string> audition_reading_stamp(BarFixerState& bf, const Deps& d) {
  std::vector<std::string> stamp{"reading " + std::to_string(d->reading_serial())};
  // The stored fixes as the painters read them: decoded again only after a write to them.
  if (d->annotations()) {
    (void)bar_fix_patches(bf, d);
    // The call just before brings the cache up to date, so the count already includes the latest
    // write.
    stamp.push_back("fixes " + std::to_string(bf.stored.decodings()));
  }
  if (const history::HistoryManager* h = d->history()) {
    // The prefixes keep a bar key and a note key with the same text apart.
    for (const std::string& k : h->config.audition_confirmed_bars) stamp.push_back("bar " + k);
    for (const std::string& k : h->config.audition_confirmed_notes) stamp.push_back("note " + k);
  }
  stamp.push_back(d->voice_solo_stamp());
  return stamp;
}

// ---- Settings and session calls ----

bool read_only(const Deps& d) { return d->timeline_locked() || !d->may_edit_score(); }

// Derives the instrument number from the stored choice and the toolbars shown. The history is
// dereferenced without a check, so it must exist here, and therefore in every path through
// session_call.
std::uint8_t instrument(const Deps& d) {
  const history::HistoryConfig& c = d->history()->config;
  const ui::toolbar::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  return ui::toolbar::instrument_number(ui::toolbar::instrument_in_use(c.audition_instrument, rails));
}

namespace {

// Copies the current settings into the session before each call, so a change of speed, note names,
// instrument or editing rights takes effect at the next call without any notice to the session.
void settings_into(const Deps& d, sb::Session& s) {
  const history::HistoryConfig& c = d->history()->config;
  s.speed = shared::audition::clamp_speed(c.audition_speed);
  s.note_names = c.audition_note_format;
  s.instrument = instrument(d);
  s.read_only = read_only(d);
}

// Takes the session out, calls it with its host, puts it back, then sounds the note it asked for
// and plays the bar again when the version shown changed while it played.
template <class F>
auto session_call(BarFixerState& bf, const Deps& d, F&& op) {
  // The session is moved out so that op works on a local one while the host holds a reference to
  // bf. Until it is put back, bf.session is empty, so code reached from op must not look for the
  // session's state there.
  sb::Session s = std::move(bf.session);
  // A moved-from object has no specified content; this gives bf.session a known, empty state for
  // the duration of the call.
  bf.session = sb::Session{};
  settings_into(d, s);
  // Remembered so that the step after the call can tell whether op switched between the printed
  // and the corrected version.
  const bool original = s.original;
  DeskHost host(bf, d, true);
  // Must run after the session is back in bf: it reads bf.session and may call
  // bar_fixer_toggle_audition, which makes a session_call of its own.
  const auto after = [&bf, &d, original] {
    BarFixerState& b = bf;
    if (auto sound = b.session.sound_request) {
      // Cleared before the note sounds, so one request is heard once.
      b.session.sound_request.reset();
      int midi = sound->midi;
      // Lowers the note by an octave for a plain G clef when the instrument number is 0, and stops
      // at 0: 60 becomes 48, and 5 becomes 0. An unset clef flag counts as not plain.
      if (sound->plain_g_clef.value_or(false) && b.session.instrument == 0) midi = std::max(0, midi - 12);
      d->sound_note(static_cast<std::uint8_t>(midi), b.session.instrument, 0.45f);
    }
    // A player made for the other version is useless now, even when paused, so it is dropped in
    // either case and only one that was sounding is started again.
    if (b.session.original != original && b.player) {
      // Asked before the player is dropped, since without a player the answer is always false.
      const bool was_playing = is_playing(b);
      b.player.reset();
      b.playing.reset();
      // With the player gone, the toggle cannot pause or resume; it fetches the passage of the
      // version now shown and starts it from the beginning.
      if (was_playing) bar_fixer_toggle_audition(b, d);
    }
  };
  // A void result cannot be held in a variable, so the same steps are written twice; a change to
  // one branch belongs in the other too.
  if constexpr (std::is_void_v<decltype(op(s, host))>) {
    op(s, host);
    bf.session = std::move(s);
    after();
  } else {
    // The result is held until the session is back and the follow-up has run, and only then
    // returned.
    auto result = op(s, host);
    bf.session = std::move(s);
    after();
    return result;
  }
}

}  // namespace

bool bar_fixer_click(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y) {
  // The repair tools' modes take no note work from the page.
  if (bf.mode != 0) return repair_click(bf, d, page, x, y);
  const bool used =
      session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.click(h, page, x, y); });
  // A click that the session used may have changed the bar or note in hand, so a new placement is
  // requested.
  if (used) bf.placement.requested = true;
  return used;
}

void drag_start(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) { s.drag_start(h, page, x, y); });
}

// Only the height is passed on, so moving sideways during a drag has no effect.
void drag_to(BarFixerState& bf, const Deps& d, float y) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) { s.drag_to(h, y); });
}

// Reports the number of the bar under the point. The return type is spelled out because the two
// returns, an empty value and a number, would otherwise give the lambda two different types.
std::optional<std::uint64_t> bar_fixer_hit(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y) {
  return session_call(bf, d, [&](sb::Session& s, FixerHost& h) -> std::optional<std::uint64_t> {
    const auto pick = s.hit(h, page, x, y);
    if (!pick) return std::nullopt;
    return pick->bar_number;
  });
}

namespace {

// The glyph of a variant index, for the glyphs without data a choice can name.
std::optional<sp::GlyphType> glyph_of_index(std::size_t index) {
  std::optional<sp::GlyphType> out;
  // Turns the run-time index into a compile-time one: it is called for each index of the variant,
  // and only the matching call goes on.
  const auto try_one = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
    if (I != index) return;
    using Alt = std::variant_alternative_t<I, sp::GlyphType>;
    // An alternative that cannot be made without data leaves out empty, so such an index is
    // refused like one past the end.
    if constexpr (std::is_default_constructible_v<Alt>) out = sp::GlyphType{std::in_place_index<I>, Alt{}};
  };
  // Expands to one call for each alternative, so a glyph type added to the variant is covered
  // without a change here.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (try_one(std::integral_constant<std::size_t, I>{}), ...);
  }(std::make_index_sequence<std::variant_size_v<sp::GlyphType>>{});
  return out;
}

}  // namespace

// Reads an edit packed into one number: the lowest byte is the kind and the next byte its
// argument. For example, 0x0204 has kind 4 and argument 2, which is fingering 2. Bits above these
// two bytes are ignored.
std::optional<eng::FixEdit> unpack_choice(std::uint32_t packed) {
  const std::uint8_t kind = packed & 0xFF, a = (packed >> 8) & 0xFF;
  switch (kind) {
    case 0:
      if (auto g = glyph_of_index(a)) return eng::FixEdit{eng::fix::Accidental{*g}};
      return std::nullopt;
    case 1:
      if (auto g = glyph_of_index(a)) return eng::FixEdit{eng::fix::NoteHead{*g}};
      return std::nullopt;
    // The byte is read as signed, so downward moves fit: 255 becomes -1 and 2 stays 2.
    case 2: return eng::FixEdit{eng::fix::MoveSteps{static_cast<std::int8_t>(a)}};
    case 3: return eng::FixEdit{eng::fix::Erase{}};
    case 4: return eng::FixEdit{eng::fix::Fingering{a}};
    // An unknown kind gives no edit, and bar_fixer_choose then leaves the session untouched.
    default: return std::nullopt;
  }
}

void bar_fixer_choose(BarFixerState& bf, const Deps& d, std::uint32_t packed) {
  const auto edit = unpack_choice(packed);
  if (!edit) return;
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) {
    // The change and note_edits share one session call here and in the similar functions below, so
    // the session is never back in bf between the two.
    s.choose(h, *edit);
    s.note_edits();
  });
}

void bar_fixer_step(BarFixerState& bf, const Deps& d, std::int8_t delta) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) {
    s.step(h, delta);
    s.note_edits();
  });
}

bool bar_fixer_apply(BarFixerState& bf, const Deps& d) {
  // With nothing in hand and nothing kept, the answer is false without a session call. For leave,
  // which calls only when there is something to apply, false therefore means that the session's
  // own apply failed.
  if (!bf.session.in_hand && bf.session.kept.empty()) return false;
  return session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.apply(h); });
}

bool bar_fixer_remove(BarFixerState& bf, const Deps& d, std::string_view id) {
  return session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.remove(h, id); });
}

namespace {

// The common path for note values and rests, which differ only in the flag.
void pick_length(BarFixerState& bf, const Deps& d, std::uint32_t value, bool rest) {
  session_call(bf, d, [&](sb::Session& s, FixerHost&) {
    s.pick_length(value, rest);
    s.note_edits();
  });
}

}  // namespace

void bar_fixer_pick_value(BarFixerState& bf, const Deps& d, std::uint32_t value) { pick_length(bf, d, value, false); }
void bar_fixer_pick_rest(BarFixerState& bf, const Deps& d, std::uint32_t value) { pick_length(bf, d, value, true); }

void bar_fixer_toggle_dotted(BarFixerState& bf, const Deps& d) {
  session_call(bf, d, [&](sb::Session& s, FixerHost&) {
    s.toggle_dotted();
    s.note_edits();
  });
}

void bar_fixer_pick_slur(BarFixerState& bf, const Deps& d) {
  session_call(bf, d, [&](sb::Session& s, FixerHost&) {
    s.pick_slur();
    s.note_edits();
  });
}

void bar_fixer_flip_slur(BarFixerState& bf, const Deps& d) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) {
    s.flip_slur(h);
    s.note_edits();
  });
}

bool bar_fixer_set_pitch(BarFixerState& bf, const Deps& d, std::string_view text) {
  const bool ok = session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.set_pitch(h, text); });
  // The note is heard only when the text was accepted. Whether it could be played is ignored,
  // since the result tells only whether the pitch was set.
  if (ok) (void)bar_fixer_play_note(bf, d);
  return ok;
}

bool bar_fixer_set_length(BarFixerState& bf, const Deps& d, std::uint32_t num, std::uint32_t den) {
  const bool ok = session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.set_length(h, num, den); });
  // As with the pitch, an accepted length is played at once and a failure to play does not change
  // the result.
  if (ok) (void)bar_fixer_play_note(bf, d);
  return ok;
}

// When this changes the version shown, the end of session_call drops the old player and, if the
// bar was sounding, starts the other version.
void bar_fixer_set_original(BarFixerState& bf, const Deps& d, bool on) {
  session_call(bf, d, [&](sb::Session& s, FixerHost&) { s.set_original(on); });
}

void bar_fixer_confirm(BarFixerState& bf, const Deps& d) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) { s.confirm(h); });
}

void bar_fixer_unconfirm(BarFixerState& bf, const Deps& d) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) { s.unconfirm(h); });
}

void bar_fixer_confirm_note(BarFixerState& bf, const Deps& d) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) { s.set_note_confirmed(h, true); });
}

void bar_fixer_unconfirm_note(BarFixerState& bf, const Deps& d) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) { s.set_note_confirmed(h, false); });
}

namespace {

// Moves the session to the next or previous bar in doubt and shows it. Without such a bar, the
// player, the times and the view stay as they are.
std::optional<score_reader::patch_engine::BarRef> step_problem(BarFixerState& bf, const Deps& d, bool forward) {
  const auto bar = session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.step_problem(h, forward); });
  if (bar) {
    stop_player(bf);
    // Must follow stop_player, which writes the old bar's position and length into these same
    // fields.
    bf.position_secs = bf.length_secs = 0;
    bring_bar_into_view(bf, d, *bar);
  }
  return bar;
}

}  // namespace

std::optional<score_reader::patch_engine::BarRef> bar_fixer_next_problem(BarFixerState& bf, const Deps& d) {
  return step_problem(bf, d, true);
}

std::optional<score_reader::patch_engine::BarRef> bar_fixer_previous_problem(BarFixerState& bf, const Deps& d) {
  return step_problem(bf, d, false);
}

void walk_history(BarFixerState& bf, const Deps& d, bool back) {
  session_call(bf, d, [&](sb::Session& s, FixerHost& h) { s.walk_history(h, back); });
  // Asked for after every walk, whether or not the session found a step to take.
  d->repaint().request_repaint();
}

// ---- Playback ----

namespace {

// How long a passage lasts in whole notes: its length, or where its last note ends when that is
// later (a bar whose length the reading does not know).
double whole_notes_of(const eng::passage::SpanPassage& p) {
  // Starts from the stated length and grows to the latest note end: with length 0 and a last note
  // at 3/4 lasting 1/4, the result is 1.0. A denominator of 0 is taken as 1, which avoids a
  // division by zero.
  double end = p.length;
  for (const auto& n : p.notes)
    end = std::max(end, double(n.onset_num) / std::max<std::uint32_t>(n.onset_den, 1) +
                            double(n.dur_num) / std::max<std::uint32_t>(n.dur_den, 1));
  return end;
}

// A whole note is four quarter beats, which last 240 / tempo seconds together: one whole note at
// tempo 120 takes 2 seconds. The result is 0 when no passage is held, and a tempo of 0 counts as
// 1.
float seconds_of(const BarFixerState& bf) {
  return bf.playing ? static_cast<float>(whole_notes_of(*bf.playing) * 240.0 / std::max<int>(bf.tempo, 1)) : 0.0f;
}

}  // namespace

float playing_secs(const BarFixerState& bf) { return seconds_of(bf); }

// Not a pure query: it advances the player first, so that a passage that has just run out is seen
// as finished. A paused player does not count as playing.
bool is_playing(BarFixerState& bf) {
  if (!bf.player) return false;
  bf.player->advance_synthetic();
  return !bf.player->is_finished() && !bf.player->is_paused();
}

void stop_player(BarFixerState& bf) {
  if (bf.player) {
    // The times are taken before the resets below, because seconds_of gives 0 once bf.playing is
    // gone. The length comes first, since the position is limited to it.
    bf.length_secs = seconds_of(bf);
    bf.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, bf.length_secs);
  }
  bf.player.reset();
  bf.playing.reset();
}

// Starts a passage from its beginning and records it in bf. It needs a history, and callers drop
// the old player beforehand, so a failed start leaves none behind.
bool start(BarFixerState& bf, const Deps& d, const eng::passage::SpanPassage& passage, std::uint8_t instrument) {
  // Every other player of the application stops first.
  d->stop_other_players();
  const history::HistoryManager& h = *d->history();
  // Both the stored base tempo and the speed are brought into range before they are combined.
  const std::uint16_t tempo = shared::audition::effective_bpm(
      shared::audition::clamp_base_bpm(history::audition_bpm(h)), shared::audition::clamp_speed(h.config.audition_speed));
  // The same sum as in seconds_of, worked out from the argument because bf.playing and bf.tempo
  // are set only after a successful start.
  const float secs = static_cast<float>(whole_notes_of(passage) * 240.0 / std::max<std::uint16_t>(tempo, 1));
  auto started =
      audio::ScorePlayer::start_at(d->audio_output_mode(), passage.notes, tempo, instrument, secs, 0.0f);
  if (!started) {
    // The player's own error text goes to the user, and bf is left as it was.
    d->toast("\u26A0\uFE0F " + started.error());
    return false;
  }
  bf.player = std::move(*started);
  // The passage is kept because the length is worked out from it, and the next toggle compares its
  // notes to decide between resuming and starting anew.
  bf.playing = passage;
  // Kept with the player, so that the length shown belongs to the tempo it was started at even if
  // the settings change later.
  bf.tempo = tempo;
  return true;
}

// Pauses a sounding bar, resumes a paused one whose notes are unchanged, and otherwise starts the
// passage from the beginning.
void bar_fixer_toggle_audition(BarFixerState& bf, const Deps& d) {
  bf.session.played.reset();
  if (is_playing(bf)) {
    const float duration = seconds_of(bf);
    bf.length_secs = duration;
    bf.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, duration);
    // The player is kept and not dropped, so that the next toggle can resume from this point.
    bf.player->pause();
    return;
  }
  const auto passage = session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.passage(h); });
  if (!passage) {
    // The message appears only when a bar is chosen; without a target the toggle ends silently.
    if (bf.session.target) d->toast(sb::kNothingToHear);
    return;
  }
  // Only the notes are compared, so an edit made during a pause leads to a fresh start with the
  // new notes. A finished player also fails this test, and the bar then begins again.
  if (bf.player && bf.playing && bf.playing->notes == passage->notes && !bf.player->is_finished()) {
    bf.player->resume();
    return;
  }
  bf.player.reset();
  bf.playing.reset();
  (void)start(bf, d, *passage, bf.session.instrument);
}

// Plays the session's current note by itself, in place of any bar that was playing or paused.
bool bar_fixer_play_note(BarFixerState& bf, const Deps& d) {
  const auto note = session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.play_note(h); });
  if (!note) return false;
  // The note may lie on another page than the target bar; the page is then turned so that the note
  // heard can be seen.
  if (bf.session.target && note->page != bf.session.target->page) {
    ask_board_page(d, note->page, frame::commands::PageMove::Turn);
  }
  bf.player.reset();
  bf.playing.reset();
  const bool started = start(bf, d, note->passage, bf.session.instrument);
  // On failure the session must not go on holding a note as played that never sounded.
  if (!started) bf.session.played.reset();
  return started;
}

// ---- Opening and leaving ----

void take_up_fixer_on_target(BarFixerState& bf, const Deps& d) {
  // The callers find the bar first and then come here. The session's target is left alone, while
  // edits, drafts, the open slur and the player of an earlier bar are cleared so that none of them
  // carries over.
  d->put_tool_in_hand(tools::ToolType::BarFixer);
  sb::Session& s = bf.session;
  s.history_on = true;
  s.context_before = s.context_after = false;
  s.original = false;
  s.pick = shared::score_patch_engine::Pick{};
  s.in_hand.reset();
  s.in_hand_others.clear();
  s.drafts.clear();
  s.slur = sb::slur_step::Off{};
  s.message.reset();
  bf.player.reset();
  bf.playing.reset();
  bf.position_secs = bf.length_secs = 0;
  bf.mode = 0;
  // Both origin flags are cleared here, so a caller that wants one set must do it after this
  // function, as open_on_first_problem does.
  bf.return_to_audition = false;
  bf.from_transposition = false;
  bf.taken_up = true;
  bf.placement.requested = true;
}

void note_tool(BarFixerState& bf, tools::ToolType tool) {
  // True only when the fixer is taken up or put down. Going from one other tool to another, or
  // calling again with the same tool, forgets nothing.
  if ((tool == tools::ToolType::BarFixer) != (bf.tool_seen == tools::ToolType::BarFixer)) {
    bf.session.forget_session();
    stop_player(bf);
  }
  bf.tool_seen = tool;
}

// Must follow take_up_fixer_on_target, which sets from_transposition to false. The old rectangle
// and placement are dropped so that they do not act on the newly opened bar.
void opened_from_transposition(BarFixerState& bf) {
  bf.bar_rect.reset();
  bf.placement.previous.reset();
  bf.from_transposition = true;
}

bool open_on_first_problem(BarFixerState& bf, const Deps& d, const std::optional<std::set<std::size_t>>& pages) {
  // Taking up a bar from another tool is the switch itself: the last spell's work is forgotten
  // before the bar is looked for, not after it was taken up.
  note_tool(bf, tools::ToolType::BarFixer);
  const auto bar = session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.first_problem_on(h, pages); });
  // Without a bar in doubt the function ends before the fixer is put in hand.
  if (!bar) return false;
  take_up_fixer_on_target(bf, d);
  opened_from_transposition(bf);
  bring_bar_into_view(bf, d, *bar);
  return true;
}

bool open_fixer_on(BarFixerState& bf, const Deps& d, std::size_t page, std::size_t staff, std::size_t nth) {
  // Recorded before the search for the same reason as in open_on_first_problem: a switch noticed
  // later would forget the target just found.
  note_tool(bf, tools::ToolType::BarFixer);
  const bool found =
      session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.target_bar_on(h, page, staff, nth); });
  // The fixer is taken up only when the bar exists; otherwise the tool in hand stays.
  if (found) take_up_fixer_on_target(bf, d);
  return found;
}

std::pair<std::vector<std::size_t>, std::size_t> bars_in_doubt_on(BarFixerState& bf, const Deps& d,
                                                                  const std::optional<std::set<std::size_t>>& pages) {
  return session_call(bf, d, [&](sb::Session& s, FixerHost& h) { return s.bars_in_doubt_on(h, pages); });
}

// Shows a bar through the view's reveal rectangle when the reading still has it, and by a jump to
// its page otherwise. Without a view only the placement is requested.
void bring_bar_into_view(BarFixerState& bf, const Deps& d, const score_reader::patch_engine::BarRef& bar) {
  bf.placement.requested = true;
  if (!d.view) return;
  canvas::BoardDrawState& view = *d.view;
  view.current_page = bar.page;
  // Cleared first, so that a rectangle from an earlier bar does not remain when only the page can
  // be shown.
  view.reveal.reset();
  // The bar with a staff's height above and below it is centred, so that a zoomed page shows
  // it; without the bar in the reading, the page alone is shown.
  const auto pages = d->reading();
  if (pages && bar.page < pages->size()) {
    const auto& page = (*pages)[bar.page];
    // Page, measure and staff are each checked against the current reading, since an index past
    // the end must fall through to the page jump.
    if (bar.measure < page.measures.size() && bar.staff < page.staves.size()) {
      const auto& m = page.measures[bar.measure];
      const auto& staff = page.staves[bar.staff];
      // The staff's height serves as the margin: a staff from 0.40 to 0.50 gives a rectangle from
      // 0.30 to 0.60.
      const float h = staff.bottom - staff.top;
      view.reveal = std::pair{bar.page, geometry::NormRect{m.x0, staff.top - h, m.x1, staff.bottom + h}};
      return;
    }
  }
  ask_board_page(d, bar.page, frame::commands::PageMove::Jump);
}

// Puts the fixer down and gives back the next tool. Unsaved work is applied first, and false means
// that the fixer stays open.
bool leave(BarFixerState& bf, const Deps& d) {
  sb::Session& s = bf.session;
  const bool tried = s.in_hand.has_value() || !s.kept.empty();
  if (tried) {
    // Work that cannot be written is discarded here; trying to apply it could keep the user from
    // leaving.
    if (read_only(d)) {
      s.in_hand.reset();
      s.in_hand_others.clear();
      s.kept.clear();
    } else if (!bar_fixer_apply(bf, d)) {
      // Returns before the player or the tool is touched, so the user can go on with the edits
      // that were not applied.
      return false;
    }
  }
  stop_player(bf);
  bf.taken_up = false;
  d->put_tool_in_hand(bf.return_to_audition ? tools::ToolType::PassageAudition : tools::ToolType::None);
  // Another frame at once: the audition taken up again brings its selection back.
  if (bf.return_to_audition) d->repaint().request_repaint();
  // Cleared only after the two uses above, so that the next opening does not inherit it.
  bf.return_to_audition = false;
  return true;
}

// ---- The card's and the menu's answers ----

namespace {

// Falls back to the first page when there is no view.
std::size_t page_in_view(const Deps& d) { return d.view ? d.view->current_page : 0; }

}  // namespace

void DeskCalls::read_score() { deps_->read_score(); }
// The namespace is written out because the member has the same name as the free function and would
// hide it. This holds for the forwarding calls below as well.
std::optional<sb::BarRef> DeskCalls::bar_fixer_next_problem() { return bar_fixer::bar_fixer_next_problem(bf_, deps_); }
std::optional<sb::BarRef> DeskCalls::bar_fixer_previous_problem() {
  return bar_fixer::bar_fixer_previous_problem(bf_, deps_);
}
bool DeskCalls::open_fixer_on(std::size_t page, std::size_t staff, std::size_t nth) {
  return bar_fixer::open_fixer_on(bf_, deps_, page, staff, nth);
}
void DeskCalls::bring_bar_into_view(const sb::BarRef& bar) { bar_fixer::bring_bar_into_view(bf_, deps_, bar); }
bool DeskCalls::bar_fixer_click(std::size_t page, float x, float y) { return bar_fixer::bar_fixer_click(bf_, deps_, page, x, y); }
std::optional<std::uint64_t> DeskCalls::bar_fixer_hit(std::size_t page, float x, float y) {
  return bar_fixer::bar_fixer_hit(bf_, deps_, page, x, y);
}
void DeskCalls::bar_fixer_choose(std::uint32_t packed) { bar_fixer::bar_fixer_choose(bf_, deps_, packed); }
void DeskCalls::bar_fixer_step(std::int8_t delta) { bar_fixer::bar_fixer_step(bf_, deps_, delta); }
bool DeskCalls::bar_fixer_set_length(std::uint32_t num, std::uint32_t den) { return bar_fixer::bar_fixer_set_length(bf_, deps_, num, den); }
bool DeskCalls::bar_fixer_set_pitch(std::string_view text) { return bar_fixer::bar_fixer_set_pitch(bf_, deps_, text); }
bool DeskCalls::bar_fixer_apply() { return bar_fixer::bar_fixer_apply(bf_, deps_); }
void DeskCalls::bar_fixer_pick_value(std::uint32_t value) { bar_fixer::bar_fixer_pick_value(bf_, deps_, value); }
void DeskCalls::bar_fixer_pick_rest(std::uint32_t value) { bar_fixer::bar_fixer_pick_rest(bf_, deps_, value); }
void DeskCalls::bar_fixer_pick_slur() { bar_fixer::bar_fixer_pick_slur(bf_, deps_); }
void DeskCalls::bar_fixer_flip_slur() { bar_fixer::bar_fixer_flip_slur(bf_, deps_); }
void DeskCalls::bar_fixer_toggle_dotted() { bar_fixer::bar_fixer_toggle_dotted(bf_, deps_); }
bool DeskCalls::bar_fixer_remove(std::string_view id) { return bar_fixer::bar_fixer_remove(bf_, deps_, id); }
void DeskCalls::bar_fixer_set_original(bool on) { bar_fixer::bar_fixer_set_original(bf_, deps_, on); }
void DeskCalls::bar_fixer_confirm() { bar_fixer::bar_fixer_confirm(bf_, deps_); }
void DeskCalls::bar_fixer_unconfirm() { bar_fixer::bar_fixer_unconfirm(bf_, deps_); }
void DeskCalls::bar_fixer_confirm_note() { bar_fixer::bar_fixer_confirm_note(bf_, deps_); }
void DeskCalls::bar_fixer_unconfirm_note() { bar_fixer::bar_fixer_unconfirm_note(bf_, deps_); }
bool DeskCalls::leave() { return bar_fixer::leave(bf_, deps_); }
void DeskCalls::bar_fixer_name_asked(score_reader::pdf::Target target) { bar_fixer::bar_fixer_name_asked(bf_, deps_, target); }
std::string DeskCalls::mark_font(const std::string& font, std::optional<shared::glyph_overrides::FontKind> kind) {
  // The kind is handed on as a number: 0 for a music font, 1 for another kind and 2 when no kind
  // is given.
  return deps_->mark_font(font, kind ? static_cast<std::uint8_t>(*kind == shared::glyph_overrides::FontKind::Music ? 0 : 1)
                                     : std::uint8_t{2});
}
// The step is taken for the page in view, not for the page of the fixer's bar.
bool DeskCalls::undo_system_edit() { return deps_->undo_system_edit(page_in_view(deps_)); }
bool DeskCalls::bar_fixer_play_note() { return bar_fixer::bar_fixer_play_note(bf_, deps_); }
void DeskCalls::bar_fixer_toggle_audition() { bar_fixer::bar_fixer_toggle_audition(bf_, deps_); }
bool DeskCalls::play_bar(std::uint64_t bar) { return deps_->play_bar(bar); }
// Stores and saves the speed without touching a running player, which keeps the tempo it started
// with; retime_audition is a separate call. Without a history nothing is stored.
void DeskCalls::store_speed(float speed) {
  if (history::HistoryManager* h = deps_->history()) {
    history::set_audition_speed(*h, speed);
    history::save(*h);
  }
}
void DeskCalls::retime_audition() { deps_->retime_audition(); }
void DeskCalls::store_note_format(shared::note_name::NoteNameFormat format) {
  if (history::HistoryManager* h = deps_->history()) {
    history::set_audition_note_format(*h, format);
    history::save(*h);
  }
}
void DeskCalls::put_tool_in_hand(tools::ToolType tool) { deps_->put_tool_in_hand(tool); }
void DeskCalls::keep_audition_selection() { deps_->keep_audition_selection(); }
void DeskCalls::show_page(std::size_t page) { ask_board_page(deps_, page, frame::commands::PageMove::Turn); }
void DeskCalls::toast(std::string text) { deps_->toast(std::move(text)); }

// Registers the fixer's host and its commands. The handlers hold bf by reference, so bf must live
// as long as they can be called, while each has its own copy of deps.
void install(BarFixerState& bf, const Deps& deps, frame::Registry& slots) {
  slots.bind("bar fixer", deps.host.get());
  namespace commands = ::client::frame::commands;
  for (commands::Command c : {commands::Command::NextBarInDoubt, commands::Command::PreviousBarInDoubt})
    slots.handle(c, [&bf, deps](const commands::Queued& q, platform::shell::Frame&) {
      // Both commands share one handler, so the direction is read from the queued command.
      if (q.command == commands::Command::NextBarInDoubt)
        (void)bar_fixer_next_problem(bf, deps);
      else
        (void)bar_fixer_previous_problem(bf, deps);
    });
  // The bar as printed is shown only where the session has something to compare it with.
  slots.handle(commands::Command::FlipBarAsPrinted, [&bf, deps](const commands::Queued&, platform::shell::Frame&) {
    // This first call only asks what the new state should be; the change itself goes through
    // bar_fixer_set_original, in a second session call.
    const std::optional<bool> flipped =
        session_call(bf, deps, [](sb::Session& s, FixerHost& h) -> std::optional<bool> {
          // An empty answer means that there is nothing to compare, which is different from false,
          // the wish to return to the corrected version.
          if (!s.compare_label(h)) return std::nullopt;
          return !s.original;
        });
    // Tests whether there is a value, not what it is. When the printed bar is shown, flipped holds
    // false and must still be passed on.
    if (flipped) bar_fixer_set_original(bf, deps, *flipped);
  });
}

}  // namespace client::bar_fixer
