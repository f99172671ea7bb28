// The bar fixer's session calls, its host over the application, the stored fixes in the
// annotation document, the fixer's playback of its bar, and opening and leaving the fixer.
#include "client/src/app/bar_fixer.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "base/src/uuid.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/hidden_bars.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/corrections/stored_fixes.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/toolbox/audition_row.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"
#include "platform/src/shell/cursors.hpp"
#include "shared/src/audition/tempo.hpp"

namespace client::bar_fixer {

using app::PdfViewerApp;

namespace sb = shared::bar_fixer;
namespace eng = shared::score_patch_engine;
namespace sp = shared::score_patch;

// Needs the modals and their fixer state to exist, for neither is tested. The reference is to the
// one shared state, so what one call changes the next one sees.
BarFixerState& state(PdfViewerApp& app) { return *app.modals->bar_fixer; }

namespace {

// The mark belongs to the frame being drawn; outside a frame there is no context to carry it and
// the call does nothing.
void document_changed(PdfViewerApp& app) {
  if (app.board && app.board->frame) app.board->frame->document_changed = true;
}

}  // namespace

// ---- The host ----

std::optional<sb::ScorePages> DeskHost::score() {
  // Without a reading there is no score. A missing fingerprint is no obstacle: the pages are
  // returned with that field left empty.
  const auto pages = modals::score_reading(app_);
  if (!pages) return std::nullopt;
  sb::ScorePages s;
  s.pages = pages;
  if (auto fingerprint = app::hidden_bars::fingerprint(app_)) s.fingerprint = std::move(fingerprint);
  return s;
}

std::shared_ptr<const std::vector<std::uint8_t>> DeskHost::pdf() {
  if (!app_.document) return nullptr;
  return app_.document->pdf_bytes.shared();  // the document's own bytes, never copied
}

// The session gets a copy of the list, so a write made while it works does not change the list
// under it.
std::vector<ScorePatch> DeskHost::patches() { return *bar_fix_patches(app_); }

void DeskHost::write(const std::vector<std::string>& ids, const std::vector<ScorePatch>& patches) {
  // A host that may not write ignores every changing call, so the session logic can run over it
  // for looking only.
  if (!writes_ || !app_.annotations->doc) return;
  // A write of the fixer is its own undo step, never merged into the edit before it.
  if (app_.annotations->undo) app_.annotations->undo->stop_capturing();
  // Deletions come first, so a fix whose id is in both lists is replaced and not lost.
  for (const std::string& id : ids) delete_bar_fix(app_, id);
  for (const ScorePatch& p : patches) write_bar_fix(app_, p);
}

bool DeskHost::document_step(bool back) {
  if (!writes_) return false;
  const bool stepped = app::documents::undo_step(app_, back);
  // What was painted is dropped even if no step was taken, while the document is marked as changed
  // only after a real one.
  state(app_).painted.reset();
  if (stepped) document_changed(app_);
  return stepped;
}

std::string DeskHost::new_id() { return "patch-" + base::uuid_v7(); }

// An empty string means nobody is signed in, or that the account has no address.
std::string confirming_account(const PdfViewerApp& app) {
  const api::Identity* id = app.account ? app::account::identity(app) : nullptr;
  return id ? id->email : std::string();
}

sb::Word DeskHost::word() { return confirmed_word(app_); }

sb::Word confirmed_word(const PdfViewerApp& app) {
  sb::Word w;
  // The user is set only for a signed-in account, so the session can tell an absent user from an
  // empty name.
  if (std::string email = confirming_account(app); !email.empty()) w.user = std::move(email);
  w.bars = history::audition_confirmed_bars(*app.history);
  w.notes = history::audition_confirmed_notes(*app.history);
  return w;
}

void DeskHost::set_word(bool notes, const std::vector<std::string>& keys, bool insert) {
  if (!writes_) return;
  // One of two sets is chosen, and the keys are added or removed one by one. Repeated keys and
  // keys not present do no harm. The settings are saved once after the last key, even when nothing
  // changed.
  std::set<std::string>& set =
      notes ? history::audition_confirmed_notes(*app_.history) : history::audition_confirmed_bars(*app_.history);
  for (const std::string& k : keys) {
    if (insert)
      set.insert(k);
    else
      set.erase(k);
  }
  history::save(*app_.history);
}

void DeskHost::picked(bool) {
  if (!writes_) return;
  BarFixerState& bf = state(app_);
  bf.text.clear();
  // A paused player still holds its place in the bar, so the position is set back only when there
  // is no player.
  if (!bf.player) {
    bf.position_secs = 0;
    bf.length_secs = 0;
  }
}

// ---- Stored fixes ----

void write_bar_fix(PdfViewerApp& app, const ScorePatch& patch) {
  // With no document nothing is stored, but the marks below are still set and the painting is
  // still dropped.
  if (platform::crdt::Doc* doc = app.annotations->doc.get()) corrections::store_fix(*doc, patch);
  state(app).patches_changed = true;
  state(app).painted.reset();
  document_changed(app);
}

void delete_bar_fix(PdfViewerApp& app, std::string_view id) {
  if (platform::crdt::Doc* doc = app.annotations->doc.get()) corrections::drop_fix(*doc, id);
  state(app).patches_changed = true;
  state(app).painted.reset();
  document_changed(app);
}

std::shared_ptr<const std::vector<ScorePatch>> bar_fix_patches(const PdfViewerApp& app) {
  // Shared, not copied: the painters ask often, and the list is decoded again only after a write.
  return app.modals->bar_fixer->stored.of(app.annotations->doc.get());
}

std::vector<std::string> audition_reading_stamp(const PdfViewerApp& app) {
  // Gathers all that the audition's reading depends on as text, so comparing two stamps tells
  // whether it must be worked out again. The words in front keep a bar key and a note key of the
  // same spelling apart.
  std::vector<std::string> stamp{"reading " + std::to_string(app::hidden_bars::reading_serial(app))};
  // The stored fixes as the painters read them: decoded again only after a write to them.
  if (app.annotations && app.annotations->doc) {
    (void)bar_fix_patches(app);
    // Read after the call above, which does any decoding that is due; read before it, the count
    // would miss the latest write.
    stamp.push_back("fixes " + std::to_string(app.modals->bar_fixer->stored.decodings()));
  }
  if (app.history) {
    for (const std::string& k : app.history->config.audition_confirmed_bars) stamp.push_back("bar " + k);
    for (const std::string& k : app.history->config.audition_confirmed_notes) stamp.push_back("note " + k);
  }
  stamp.push_back(app::score_playback::voice_solo_stamp(app));
  return stamp;
}

// ---- Settings and session calls ----

bool read_only(const PdfViewerApp& app) { return app::ticks::timeline_locked(app) || !modals::may_edit_score(app); }

std::uint8_t instrument(const PdfViewerApp& app) {
  const history::HistoryConfig& c = app.history->config;
  // The toolbars on show take part in the choice together with the saved instrument, so showing or
  // hiding one can change the number returned.
  const toolbox::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  return toolbox::instrument_number(toolbox::instrument_in_use(c.audition_instrument, rails));
}

namespace {

void settings_into(const PdfViewerApp& app, sb::Session& s) {
  // Copied in at every session call, so a changed speed, instrument or lock takes effect at the
  // next call and the session needs no notice of it.
  const history::HistoryConfig& c = app.history->config;
  s.speed = shared::audition::clamp_speed(c.audition_speed);
  s.note_names = c.audition_note_format;
  s.instrument = instrument(app);
  s.read_only = read_only(app);
}

// Takes the session out, calls it with the application as its host, puts it back, then sounds
// the note it asked for and plays the bar again when the version shown changed while it played.
template <class F>
auto session_call(PdfViewerApp& app, F&& op) {
  BarFixerState& bf = state(app);
  sb::Session s = std::move(bf.session);
  // A moved-from session has no dependable contents, so the shared state gets a fresh one. Until
  // the session is put back, the operation must work on s: state(app).session is only a
  // placeholder, and changes made to it are overwritten.
  bf.session = sb::Session{};
  settings_into(app, s);
  const bool original = s.original;
  DeskHost host(app, true);
  // Runs only after the session is back in place, because it reads it there and toggle_audition()
  // makes a session call of its own.
  const auto after = [&app, original] {
    BarFixerState& b = state(app);
    if (auto sound = b.session.sound_request) {
      // Cleared before sounding, so one request sounds once.
      b.session.sound_request.reset();
      int midi = sound->midi;
      // For instrument 0 a note under a plain G clef sounds an octave lower: 67 becomes 55. The
      // lower limit of 0 keeps the cast to an unsigned byte from wrapping, so 5 becomes 0.
      if (sound->plain_g_clef.value_or(false) && b.session.instrument == 0) midi = std::max(0, midi - 12);
      app::instrument_audition::sound_audition_note(app, static_cast<std::uint8_t>(midi), b.session.instrument, 0.45f);
    }
    // The player holds the notes of the version shown before, so it is dropped even when paused.
    // Only a bar that was sounding starts again; a paused one waits for the next press.
    if (b.session.original != original && b.player) {
      const bool was_playing = is_playing(b);
      b.player.reset();
      b.playing.reset();
      if (was_playing) toggle_audition(app);
    }
  };
  // An operation that returns nothing has no result to hold while the session is put back, hence
  // the two branches with the same order of steps.
  if constexpr (std::is_void_v<decltype(op(s, host))>) {
    op(s, host);
    bf.session = std::move(s);
    after();
  } else {
    auto result = op(s, host);
    bf.session = std::move(s);
    after();
    return result;
  }
}

}  // namespace

bool click(PdfViewerApp& app, std::size_t page, float x, float y) {
  // The repair tools' modes take no note work from the page.
  if (state(app).mode != 0) return repair_click(app, page, x, y);
  const bool used =
      session_call(app, [&](sb::Session& s, FixerHost& h) { return s.click(h, page, x, y); });
  // Only a click the session used asks for the fixer's panel to be placed again.
  if (used) state(app).placement.requested = true;
  return used;
}

void drag_start(PdfViewerApp& app, std::size_t page, float x, float y) {
  session_call(app, [&](sb::Session& s, FixerHost& h) { s.drag_start(h, page, x, y); });
}

void drag_to(PdfViewerApp& app, float y) {
  session_call(app, [&](sb::Session& s, FixerHost& h) { s.drag_to(h, y); });
}

// Gives the number of the bar under the point, or nothing when the point hits none.
std::optional<std::uint64_t> hit(PdfViewerApp& app, std::size_t page, float x, float y) {
  return session_call(app, [&](sb::Session& s, FixerHost& h) -> std::optional<std::uint64_t> {
    const auto pick = s.hit(h, page, x, y);
    if (!pick) return std::nullopt;
    return pick->bar_number;
  });
}

namespace {

// The glyph of a variant index, for the glyphs without data a choice can name.
std::optional<sp::GlyphType> glyph_of_index(std::size_t index) {
  // The index is known only at run time but a variant needs it at compile time, so every
  // alternative is tried and the matching one is built. An index past the last one, or one whose
  // glyph cannot be made without data, leaves the result empty.
  std::optional<sp::GlyphType> out;
  const auto try_one = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
    if (I != index) return;
    using Alt = std::variant_alternative_t<I, sp::GlyphType>;
    if constexpr (std::is_default_constructible_v<Alt>) out = sp::GlyphType{std::in_place_index<I>, Alt{}};
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (try_one(std::integral_constant<std::size_t, I>{}), ...);
  }(std::make_index_sequence<std::variant_size_v<sp::GlyphType>>{});
  return out;
}

}  // namespace

std::optional<eng::FixEdit> unpack_choice(std::uint32_t packed) {
  // The lowest byte is the kind of edit and the next its argument; higher bits are ignored. 0x0304
  // is kind 4 with argument 3, a fingering of 3.
  const std::uint8_t kind = packed & 0xFF, a = (packed >> 8) & 0xFF;
  switch (kind) {
    case 0:
      if (auto g = glyph_of_index(a)) return eng::FixEdit{eng::fix::Accidental{*g}};
      return std::nullopt;
    case 1:
      if (auto g = glyph_of_index(a)) return eng::FixEdit{eng::fix::NoteHead{*g}};
      return std::nullopt;
    // The argument is read as a signed byte, so 0xFE02 carries 254, which means two steps in the
    // negative direction.
    case 2: return eng::FixEdit{eng::fix::MoveSteps{static_cast<std::int8_t>(a)}};
    case 3: return eng::FixEdit{eng::fix::Erase{}};
    case 4: return eng::FixEdit{eng::fix::Fingering{a}};
    default: return std::nullopt;
  }
}

void choose(PdfViewerApp& app, std::uint32_t packed) {
  const auto edit = unpack_choice(packed);
  // An unknown choice never reaches the session, so it is not noted as an edit either.
  if (!edit) return;
  session_call(app, [&](sb::Session& s, FixerHost& h) {
    // The edit is made first and noted second, within one session call, so that what is noted is
    // the state after it. The other editing calls below keep this order.
    s.choose(h, *edit);
    s.note_edits();
  });
}

void step(PdfViewerApp& app, std::int8_t delta) {
  session_call(app, [&](sb::Session& s, FixerHost& h) {
    s.step(h, delta);
    s.note_edits();
  });
}

bool apply(PdfViewerApp& app) {
  // With nothing in hand and nothing kept there is nothing to apply. False therefore has two
  // meanings, and leave() checks for edits itself before it takes false as a refusal.
  if (!state(app).session.in_hand && state(app).session.kept.empty()) return false;
  return session_call(app, [&](sb::Session& s, FixerHost& h) { return s.apply(h); });
}

bool remove(PdfViewerApp& app, std::string_view id) {
  return session_call(app, [&](sb::Session& s, FixerHost& h) { return s.remove(h, id); });
}

void pick_length(PdfViewerApp& app, std::uint32_t value, bool rest) {
  session_call(app, [&](sb::Session& s, FixerHost&) {
    s.pick_length(value, rest);
    s.note_edits();
  });
}

void toggle_dotted(PdfViewerApp& app) {
  session_call(app, [&](sb::Session& s, FixerHost&) {
    s.toggle_dotted();
    s.note_edits();
  });
}

void pick_slur(PdfViewerApp& app) {
  session_call(app, [&](sb::Session& s, FixerHost&) {
    s.pick_slur();
    s.note_edits();
  });
}

void flip_slur(PdfViewerApp& app) {
  session_call(app, [&](sb::Session& s, FixerHost& h) {
    s.flip_slur(h);
    s.note_edits();
  });
}

bool set_pitch(PdfViewerApp& app, std::string_view text) {
  const bool ok = session_call(app, [&](sb::Session& s, FixerHost& h) { return s.set_pitch(h, text); });
  // Only an accepted pitch is played. Playing is a second session call and so has to wait until
  // the first has put the session back.
  if (ok) (void)play_note(app);
  return ok;
}

bool set_length(PdfViewerApp& app, std::uint32_t num, std::uint32_t den) {
  const bool ok = session_call(app, [&](sb::Session& s, FixerHost& h) { return s.set_length(h, num, den); });
  if (ok) (void)play_note(app);
  return ok;
}

void set_original(PdfViewerApp& app, bool on) {
  session_call(app, [&](sb::Session& s, FixerHost&) { s.set_original(on); });
}

void confirm(PdfViewerApp& app) {
  session_call(app, [&](sb::Session& s, FixerHost& h) { s.confirm(h); });
}

void unconfirm(PdfViewerApp& app) {
  session_call(app, [&](sb::Session& s, FixerHost& h) { s.unconfirm(h); });
}

void set_note_confirmed(PdfViewerApp& app, bool on) {
  session_call(app, [&](sb::Session& s, FixerHost& h) { s.set_note_confirmed(h, on); });
}

std::optional<score_reader::patch_engine::BarRef> step_problem(PdfViewerApp& app, bool forward) {
  const auto bar = session_call(app, [&](sb::Session& s, FixerHost& h) { return s.step_problem(h, forward); });
  if (bar) {
    // Stopping stores where the player was. That place belongs to the bar being left, so the next
    // line sets it to zero; the other way round the old position would remain.
    stop_player(state(app));
    state(app).position_secs = state(app).length_secs = 0;
    bring_bar_into_view(app, *bar);
  }
  return bar;
}

void walk_history(PdfViewerApp& app, bool back) {
  session_call(app, [&](sb::Session& s, FixerHost& h) { s.walk_history(h, back); });
  app.repaint.request_repaint();
}

// ---- Playback ----

namespace {

// How long a passage lasts in whole notes: its length, or where its last note ends when that is
// later (a bar whose length the reading does not know).
double whole_notes_of(const eng::passage::SpanPassage& p) {
  // For a length of 1 and a last note at 3/4 lasting 1/2, the result is 1.25. A denominator of 0
  // is taken as 1, which avoids a division by zero.
  double end = p.length;
  for (const auto& n : p.notes)
    end = std::max(end, double(n.onset_num) / std::max<std::uint32_t>(n.onset_den, 1) +
                            double(n.dur_num) / std::max<std::uint32_t>(n.dur_den, 1));
  return end;
}

float seconds_of(const BarFixerState& bf) {
  // A whole note is four beats of 60 / tempo seconds, hence 240. At tempo 120 it lasts 2 seconds,
  // so 1.25 whole notes last 2.5. The tempo is the one playback started with, so a later change of
  // the setting does not distort the time.
  return bf.playing ? static_cast<float>(whole_notes_of(*bf.playing) * 240.0 / std::max<int>(bf.tempo, 1)) : 0.0f;
}

}  // namespace

float playing_secs(const BarFixerState& bf) { return seconds_of(bf); }

// More than a question: it first moves a synthetic player on, so that its end is noticed. A paused
// player counts as not playing although it still exists.
bool is_playing(BarFixerState& bf) {
  if (!bf.player) return false;
  bf.player->advance_synthetic();
  return !bf.player->is_finished() && !bf.player->is_paused();
}

void stop_player(BarFixerState& bf) {
  if (bf.player) {
    // Length and position are taken before the player and passage are dropped, since both are
    // worked out from them. The display can then go on showing where playback stopped.
    bf.length_secs = seconds_of(bf);
    bf.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, bf.length_secs);
  }
  bf.player.reset();
  bf.playing.reset();
}

bool start(PdfViewerApp& app, const eng::passage::SpanPassage& passage, std::uint8_t instrument) {
  BarFixerState& bf = state(app);
  // Every other player of the application stops first.
  app::score_playback::stop_run(app);
  if (app.board && app.board->tools) {
    app::PassageAudition& a = app::instrument_audition::audition_state(app);
    // Noted before the player is dropped, so that the room is told only if an audition had a
    // player.
    const bool auditioning = a.player != nullptr;
    a.player.reset();
    a.position_secs = 0;
    a.tape_player.reset();
    a.playing_tape.reset();
    // A room that heard the audition hears that it stopped.
    if (auditioning) app::audition_room::announce_audition(app);
  }
  const history::HistoryConfig& c = app.history->config;
  // The base tempo and the speed are each brought into range before they are combined. The outcome
  // is used for the notes and for the passage's length alike, so the two agree.
  const std::uint16_t tempo = shared::audition::effective_bpm(
      shared::audition::clamp_base_bpm(history::audition_bpm(*app.history)), shared::audition::clamp_speed(c.audition_speed));
  const float secs = static_cast<float>(whole_notes_of(passage) * 240.0 / std::max<std::uint16_t>(tempo, 1));
  auto started =
      audio::ScorePlayer::start_at(app.headless_audio ? 1 : 0, passage.notes, tempo, instrument, secs, 0.0f);
  // On failure the fixer's own player, passage and tempo are left as they were, but the other
  // players have already been stopped.
  if (!started) {
    show_toast(*app.board, "\u26A0\uFE0F " + started.error());
    return false;
  }
  bf.player = std::move(*started);
  bf.playing = passage;
  bf.tempo = tempo;
  return true;
}

// One button with three outcomes: a sounding bar is paused, a paused bar with the same notes goes
// on, and anything else starts from the beginning.
void toggle_audition(PdfViewerApp& app) {
  BarFixerState& bf = state(app);
  bf.session.played.reset();
  if (is_playing(bf)) {
    const float duration = seconds_of(bf);
    bf.length_secs = duration;
    bf.position_secs = std::clamp(bf.player->elapsed_secs(), 0.0f, duration);
    bf.player->pause();
    return;
  }
  const auto passage = session_call(app, [&](sb::Session& s, FixerHost& h) { return s.passage(h); });
  if (!passage) {
    // Silence is explained only when a bar is targeted; with no target there is nothing to
    // explain.
    if (bf.session.target) show_toast(*app.board, sb::kNothingToHear);
    return;
  }
  // The notes are compared because the bar may have been edited during the pause. Resuming would
  // then play the old version, so an edited bar gets a new player, as does one played to its end.
  if (bf.player && bf.playing && bf.playing->notes == passage->notes && !bf.player->is_finished()) {
    bf.player->resume();
    return;
  }
  bf.player.reset();
  bf.playing.reset();
  (void)start(app, *passage, bf.session.instrument);
}

bool play_note(PdfViewerApp& app) {
  const auto note = session_call(app, [&](sb::Session& s, FixerHost& h) { return s.play_note(h); });
  if (!note) return false;
  BarFixerState& bf = state(app);
  // A note on another page than the targeted bar's turns the view to its page, so the reader sees
  // what is heard.
  if (bf.session.target && note->page != bf.session.target->page) {
    app::turn_to_page(*app.board, note->page);
  }
  bf.player.reset();
  bf.playing.reset();
  const bool started = start(app, note->passage, bf.session.instrument);
  // The session marked the note as played when it handed over the passage; if no sound came, the
  // mark is taken back.
  if (!started) bf.session.played.reset();
  return started;
}

// ---- Opening and leaving ----

void take_up_fixer_on_target(PdfViewerApp& app) {
  // Clears what work on an earlier bar left behind: the pick, the edit in hand, drafts, slur,
  // message and playback. The session's target is left alone, so it must have been chosen before
  // this call.
  BarFixerState& bf = state(app);
  modals::put_tool_in_hand(app, tools::ToolType::BarFixer);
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
  bf.return_to_audition = false;
  bf.taken_up = true;
  bf.placement.requested = true;
}

// Nothing is taken up when no problem is found, so the tool in hand and the view stay as they
// were. The optional set of pages is passed on to the session's search.
bool open_on_first_problem(PdfViewerApp& app, const std::optional<std::set<std::size_t>>& pages) {
  const auto bar = session_call(app, [&](sb::Session& s, FixerHost& h) { return s.first_problem_on(h, pages); });
  if (!bar) return false;
  take_up_fixer_on_target(app);
  state(app).bar_rect.reset();
  bring_bar_into_view(app, *bar);
  return true;
}

bool open_fixer_on(PdfViewerApp& app, std::size_t page, std::size_t staff, std::size_t nth) {
  // The search sets the session's target, which is why it comes before the fixer is taken up.
  const bool found =
      session_call(app, [&](sb::Session& s, FixerHost& h) { return s.target_bar_on(h, page, staff, nth); });
  if (found) take_up_fixer_on_target(app);
  return found;
}

void bring_bar_into_view(PdfViewerApp& app, const score_reader::patch_engine::BarRef& bar) {
  state(app).placement.requested = true;
  canvas::BoardDrawState& view = app.board->canvas;
  view.current_page = bar.page;
  // An earlier reveal is dropped first, so that the fallback at the end shows the page without
  // jumping to an old bar.
  view.reveal.reset();
  // The bar with a staff's height above and below it is centred, so that a zoomed page shows
  // it; without the bar in the reading, the page alone is shown.
  const auto pages = modals::score_reading(app);
  if (pages && bar.page < pages->size()) {
    const auto& page = (*pages)[bar.page];
    // The bar and staff are plain indices and may not fit the reading at hand, so both are checked
    // before use; a misfit falls through to showing the page.
    if (bar.measure < page.measures.size() && bar.staff < page.staves.size()) {
      const auto& m = page.measures[bar.measure];
      const auto& staff = page.staves[bar.staff];
      const float h = staff.bottom - staff.top;
      // A staff from 0.40 to 0.46 has a height of 0.06, so the view shows 0.34 to 0.52 over the
      // width of the bar.
      view.reveal = std::pair{bar.page, canvas::NormRect{m.x0, staff.top - h, m.x1, staff.bottom + h}};
      return;
    }
  }
  app::scroll_to_page(*app.board, bar.page);
}

bool leave(PdfViewerApp& app) {
  BarFixerState& bf = state(app);
  sb::Session& s = bf.session;
  // Edits not yet applied are settled before leaving. Where the score may not be edited they are
  // discarded, otherwise they are applied, and if that is refused the fixer stays open and false
  // is returned.
  const bool tried = s.in_hand.has_value() || !s.kept.empty();
  if (tried) {
    if (read_only(app)) {
      s.in_hand.reset();
      s.in_hand_others.clear();
      s.kept.clear();
    } else if (!apply(app)) {
      return false;
    }
  }
  // Reached only once the edits are settled, so a refused leave does not interrupt the bar being
  // played.
  stop_player(bf);
  bf.taken_up = false;
  modals::put_tool_in_hand(app, bf.return_to_audition ? tools::ToolType::PassageAudition : tools::ToolType::None);
  // Another frame at once: the audition taken up again brings its selection back.
  if (bf.return_to_audition) app.repaint.request_repaint();
  // Reset last, because the two lines above still need it; left set, it would send the next leave
  // to the audition as well.
  bf.return_to_audition = false;
  return true;
}

}  // namespace client::bar_fixer

namespace client::app::instrument_audition {

void Ops::fixer_click(std::uint16_t page, tools::Vec2 point) { (void)bar_fixer::click(app_, page, point[0], point[1]); }
// While the fixer drags a note the pointer is the closed hand.
void Ops::fixer_drag_start(std::uint16_t page, tools::Vec2 point) {
  bar_fixer::drag_start(app_, page, point[0], point[1]);
  // Tested after the call, because the session decides there whether the point has a note to drag.
  // The shape is asked for again at each drag movement, since ImGui resets the cursor every frame.
  if (bar_fixer::state(app_).session.drag.active) ImGui::SetMouseCursor(platform::shell::kCursorGrabbing);
}
void Ops::fixer_drag_to(float v) {
  bar_fixer::drag_to(app_, v);
  if (bar_fixer::state(app_).session.drag.active) ImGui::SetMouseCursor(platform::shell::kCursorGrabbing);
}
bool Ops::fixer_hit(std::uint16_t page, tools::Vec2 point) {
  // Where the score may not be edited no bar counts as hit, and no reading is started either.
  if (bar_fixer::read_only(app_)) return false;
  // The menu needs the score's reading: asked for the first time with no other tool in hand, it
  // is started (another tool's long press does not start reading the score).
  if (!modals::score_reading(app_)) {
    const tools::ToolType tool = modals::tool_in_hand(app_);
    // This press only starts the reading and finds nothing; a later press can hit a bar once the
    // reading is there.
    if (tool == tools::ToolType::None || tool == tools::ToolType::BarFixer) modals::read_score_in_view(app_);
    return false;
  }
  return bar_fixer::hit(app_, page, point[0], point[1]).has_value();
}

}  // namespace client::app::instrument_audition
