#pragma once
// The bar fixer's session calls: its one session driven by page clicks, drags, the card and keys,
// each call made with a host over what the fixer reads of the others; the fixes the session
// writes, kept in the annotation document under "score_patches_map" (each write one undo step,
// shared in rooms like any edit); the fixer's own playback of its bar; and opening it on a bar
// and leaving it. Every call takes the fixer's state and its `Deps`, the views of the others it
// is handed (built by the application, app/bar_fixer_calls.cpp).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shared/src/override_sync/override_sync.hpp"
#include "client/src/bar_fixer/modals_bar_fixer.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/glyph_overrides/repair_views.hpp"

namespace client::history {
class HistoryManager;
}
namespace client::canvas {
struct BoardDrawState;
}
namespace platform::crdt {
class Doc;
class UndoManager;
}  // namespace platform::crdt
namespace score_reader::musicxml {
struct ScoreFingerprint;
}

namespace client::bar_fixer {

struct BarFixerState;
using shared::bar_fixer::FixerHost;
using shared::score_patch::ScorePatch;

// What the fixer reads of the others and asks of them; every call is implemented by the
// application. The reading, the annotation document and the PDF may be missing (none yet, or no
// document open), and the calls that read them check; the session's calls expect the settings
// to be there, as they are once the window is up.
class Host {
 public:
  virtual ~Host() = default;
  // The score's reading of the document in view (none before), its fingerprint and serial, and
  // the reading asked for.
  virtual std::shared_ptr<const shared::bar_fixer::Pages> reading() const = 0;
  virtual std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint() const = 0;
  virtual std::uint64_t reading_serial() const = 0;
  virtual void read_score() const = 0;
  // The open document's PDF bytes (its own, never copied) and the generation of the document
  // shown.
  virtual std::shared_ptr<const std::vector<std::uint8_t>> pdf() const = 0;
  virtual std::uint64_t document_generation() const = 0;
  // The annotation document and its undo, and one step of the document's undo (back) or redo.
  virtual platform::crdt::Doc* annotations() const = 0;
  virtual platform::crdt::UndoManager* undo() const = 0;
  virtual bool undo_step(bool back) const = 0;
  // The settings.
  virtual history::HistoryManager* history() const = 0;
  // The signed-in account's e-mail, empty when signed out.
  virtual std::string account() const = 0;
  // A changed set of the account's overrides kept, as the application keeps it; the account's set
  // read; a set's text stored under an account; the service's copy taken.
  virtual void keep_overrides(const shared::glyph_overrides::KeptOverrides& set) const = 0;
  virtual shared::glyph_overrides::KeptOverrides kept_overrides() const = 0;
  virtual void set_overrides_json(const std::string& account, const std::string& text) const = 0;
  virtual void adopt_overrides(const std::string& account, const shared::override_sync::RemoteOverrides& remote) const = 0;
  // The rehearsal timeline open, or a room that lets this user only view the score.
  virtual bool timeline_locked() const = 0;
  virtual bool may_edit_score() const = 0;
  // A message shown.
  virtual void toast(std::string text) const = 0;
  // The tool in hand put down or changed, and the passage audition's selection kept to be brought
  // back when the fixer finishes.
  virtual void put_tool_in_hand(tools::ToolType tool) const = 0;
  virtual void keep_audition_selection() const = 0;
  // The other players: every one stopped before the fixer plays, a note of the passage
  // audition's instrument sounded, the passage audition retimed to a new speed, one bar of the
  // score's playback, and the stamp of the voice playing solo.
  virtual void stop_other_players() const = 0;
  virtual void sound_note(std::uint8_t midi, std::uint8_t instrument, float secs) const = 0;
  virtual void retime_audition() const = 0;
  virtual bool play_bar(std::uint64_t bar) const = 0;
  virtual std::string voice_solo_stamp() const = 0;
  // The application's audio output mode (1: the synthetic device of a run without sound), and
  // the handle a frame is asked with.
  virtual std::uint8_t audio_output_mode() const = 0;
  virtual platform::shell::RepaintHandle repaint() const = 0;
  // The user's symbol overrides as the application keeps them: a glyph named (for this score
  // only unless `every_score`), a system split or joined, the last system edit of a page undone
  // (false when it had none), a font marked (0 music, 1 text, 2 automatic) with the sentence to
  // show, and what the repair tools find on a page.
  virtual void name_glyph(const shared::glyph_overrides::UnknownGlyph& glyph, score_reader::pdf::Target target,
                          bool every_score) const = 0;
  virtual void edit_systems(std::size_t page, score_reader::primitives::SystemEdit edit) const = 0;
  virtual bool undo_system_edit(std::size_t page) const = 0;
  virtual std::string mark_font(const std::string& font, std::uint8_t choice) const = 0;
  virtual std::optional<shared::glyph_overrides::UnknownGlyph> unknown_glyph_at(std::size_t page, float x,
                                                                                float y) const = 0;
  virtual std::map<std::string, std::vector<shared::glyph_overrides::Box>> font_boxes_on(std::size_t page) const = 0;
  virtual std::vector<shared::glyph_overrides::SystemHandle> system_handles_on(std::size_t page) const = 0;
};

// What every call of the fixer is handed: the host, the board's view (its current page and the
// rectangle to reveal) and the queue its page moves are asked through.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
  canvas::BoardDrawState* view = nullptr;
  frame::commands::Commands* queue = nullptr;
};

// The session's host: reads the cached reading, the PDF, the stored fixes and the user's
// confirmations; with `writes` it also stores fixes, steps the document's undo and keeps
// confirmations, and without it (a view for painting and for what the card shows) every change
// is refused.
class DeskHost : public FixerHost {
 public:
  DeskHost(BarFixerState& bf, const Deps& deps, bool writes) : bf_(bf), deps_(deps), writes_(writes) {}
  std::optional<shared::bar_fixer::ScorePages> score() override;
  std::shared_ptr<const std::vector<std::uint8_t>> pdf() override;
  std::vector<ScorePatch> patches() override;
  void write(const std::vector<std::string>& ids, const std::vector<ScorePatch>& patches) override;
  bool document_step(bool back) override;
  std::string new_id() override;
  shared::bar_fixer::Word word() override;
  void set_word(bool notes, const std::vector<std::string>& keys, bool insert) override;
  void picked(bool new_bar) override;

 private:
  BarFixerState& bf_;
  const Deps& deps_;
  bool writes_;
};
// The read-only host.
class DeskView final : public DeskHost {
 public:
  DeskView(BarFixerState& bf, const Deps& deps) : DeskHost(bf, deps, false) {}
};

// What the card's and the menu's answers ask of the fixer, carried out on its state with what it
// is handed.
class DeskCalls final : public BarFixerCalls {
 public:
  DeskCalls(BarFixerState& bf, const Deps& deps) : bf_(bf), deps_(deps) {}
  void read_score() override;
  std::optional<shared::bar_fixer::BarRef> bar_fixer_next_problem() override;
  std::optional<shared::bar_fixer::BarRef> bar_fixer_previous_problem() override;
  bool open_fixer_on(std::size_t page, std::size_t staff, std::size_t nth) override;
  void bring_bar_into_view(const shared::bar_fixer::BarRef& bar) override;
  bool bar_fixer_click(std::size_t page, float x, float y) override;
  std::optional<std::uint64_t> bar_fixer_hit(std::size_t page, float x, float y) override;
  void bar_fixer_choose(std::uint32_t packed) override;
  void bar_fixer_step(std::int8_t delta) override;
  bool bar_fixer_set_length(std::uint32_t num, std::uint32_t den) override;
  bool bar_fixer_set_pitch(std::string_view text) override;
  bool bar_fixer_apply() override;
  void bar_fixer_pick_value(std::uint32_t value) override;
  void bar_fixer_pick_rest(std::uint32_t value) override;
  void bar_fixer_pick_slur() override;
  void bar_fixer_flip_slur() override;
  void bar_fixer_toggle_dotted() override;
  bool bar_fixer_remove(std::string_view id) override;
  void bar_fixer_set_original(bool on) override;
  void bar_fixer_confirm() override;
  void bar_fixer_unconfirm() override;
  void bar_fixer_confirm_note() override;
  void bar_fixer_unconfirm_note() override;
  bool leave() override;
  void bar_fixer_name_asked(score_reader::pdf::Target target) override;
  std::string mark_font(const std::string& font, std::optional<shared::glyph_overrides::FontKind> kind) override;
  bool undo_system_edit() override;
  bool bar_fixer_play_note() override;
  void bar_fixer_toggle_audition() override;
  bool play_bar(std::uint64_t bar) override;
  void store_speed(float speed) override;
  void retime_audition() override;
  void store_note_format(shared::note_name::NoteNameFormat format) override;
  void put_tool_in_hand(tools::ToolType tool) override;
  void keep_audition_selection() override;
  void show_page(std::size_t page) override;
  void toast(std::string text) override;

 private:
  BarFixerState& bf_;
  const Deps& deps_;
};

// The stored fixes: written under their id (replacing any value there), removed by id, and read
// back sorted by id, skipping values that are not binary or do not decode; decoded once per
// change of the document's fixes, whoever reads them.
void write_bar_fix(BarFixerState& bf, const Deps& d, const ScorePatch& patch);
void delete_bar_fix(BarFixerState& bf, const Deps& d, std::string_view id);
std::shared_ptr<const std::vector<ScorePatch>> bar_fix_patches(BarFixerState& bf, const Deps& d);
// The bars and notes the user confirmed by ear, under the signed-in account's keys: what the
// fixer, the playback, the export and the transposition all read the confirmations with.
shared::bar_fixer::Word confirmed_word(const Deps& d);
// What the audition's reading was made of, as texts that change whenever what it plays may have:
// the kept reading's serial, every stored fix (its id and bytes), every bar and note the user
// confirmed by ear, and the voice picked. A passage built under another stamp is stale.
std::vector<std::string> audition_reading_stamp(BarFixerState& bf, const Deps& d);

// Whether the session may not change the score: the rehearsal timeline is open, or the room
// lets this user only view it.
bool read_only(const Deps& d);

// ---- Calls into the session (each copies the settings in and sounds the note it asks for) ----
bool bar_fixer_click(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y);
void drag_start(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y);
void drag_to(BarFixerState& bf, const Deps& d, float y);
// The number of the bar the session would take up at a point of a page, if any.
std::optional<std::uint64_t> bar_fixer_hit(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y);
// A card's choice packed as an integer, as the card packs it: the kind in the lowest byte
// (accidental 0, head 1, move 2, erase 3, fingering 4), then its two payload bytes.
void bar_fixer_choose(BarFixerState& bf, const Deps& d, std::uint32_t packed);
std::optional<shared::score_patch_engine::FixEdit> unpack_choice(std::uint32_t packed);
void bar_fixer_step(BarFixerState& bf, const Deps& d, std::int8_t delta);
bool bar_fixer_apply(BarFixerState& bf, const Deps& d);
bool bar_fixer_remove(BarFixerState& bf, const Deps& d, std::string_view id);
// A note value, or a rest of that value, for the note in hand.
void bar_fixer_pick_value(BarFixerState& bf, const Deps& d, std::uint32_t value);
void bar_fixer_pick_rest(BarFixerState& bf, const Deps& d, std::uint32_t value);
void bar_fixer_toggle_dotted(BarFixerState& bf, const Deps& d);
void bar_fixer_pick_slur(BarFixerState& bf, const Deps& d);
void bar_fixer_flip_slur(BarFixerState& bf, const Deps& d);
bool bar_fixer_set_pitch(BarFixerState& bf, const Deps& d, std::string_view text);
bool bar_fixer_set_length(BarFixerState& bf, const Deps& d, std::uint32_t num, std::uint32_t den);
void bar_fixer_set_original(BarFixerState& bf, const Deps& d, bool on);
void bar_fixer_confirm(BarFixerState& bf, const Deps& d);
void bar_fixer_unconfirm(BarFixerState& bf, const Deps& d);
void bar_fixer_confirm_note(BarFixerState& bf, const Deps& d);
void bar_fixer_unconfirm_note(BarFixerState& bf, const Deps& d);
// The next (or previous) bar in doubt, brought into view.
std::optional<score_reader::patch_engine::BarRef> bar_fixer_next_problem(BarFixerState& bf, const Deps& d);
std::optional<score_reader::patch_engine::BarRef> bar_fixer_previous_problem(BarFixerState& bf, const Deps& d);
void walk_history(BarFixerState& bf, const Deps& d, bool back);

// ---- The fixer's own playback ----
bool bar_fixer_play_note(BarFixerState& bf, const Deps& d);
void bar_fixer_toggle_audition(BarFixerState& bf, const Deps& d);
bool start(BarFixerState& bf, const Deps& d, const shared::score_patch_engine::passage::SpanPassage& passage,
           std::uint8_t instrument);
// Over the fixer's own state: whether its bar plays (moving the player on), how long the playing
// passage lasts in seconds (0 without one), and the player stopped, keeping where it was for the
// card.
bool is_playing(BarFixerState& bf);
float playing_secs(const BarFixerState& bf);
void stop_player(BarFixerState& bf);
// The tool in hand changed to or from the fixer: its session is forgotten and its player dropped.
void note_tool(BarFixerState& bf, tools::ToolType tool);

// ---- Opening on a bar and leaving ----
// The bar-th measure (from 1) of a staff of a page; false when the reading has no such bar.
bool open_fixer_on(BarFixerState& bf, const Deps& d, std::size_t page, std::size_t staff, std::size_t nth);
void take_up_fixer_on_target(BarFixerState& bf, const Deps& d);
// From the transposition window: the fixer taken up on the first bar in doubt of the given pages
// (every page without a set), marked as opened from there, and that bar brought into view; false,
// and nothing changed, when there is none.
bool open_on_first_problem(BarFixerState& bf, const Deps& d, const std::optional<std::set<std::size_t>>& pages);
// The fixer just taken up from the transposition window: marked as opened from there, with both
// bar bands its card was placed by forgotten, so that the card finds its new bar's band again.
void opened_from_transposition(BarFixerState& bf);
// The bars in doubt on the given pages (every page without a set), by number, and how many bars
// those pages hold, as the fixer's session counts them.
std::pair<std::vector<std::size_t>, std::size_t> bars_in_doubt_on(BarFixerState& bf, const Deps& d,
                                                                  const std::optional<std::set<std::size_t>>& pages);
// Shows the bar's page and puts the page view's focus on it.
void bring_bar_into_view(BarFixerState& bf, const Deps& d, const score_reader::patch_engine::BarRef& bar);
// The card's close: a tried edit is applied (or dropped while read only); false when applying
// it failed and the fixer stays open.
bool leave(BarFixerState& bf, const Deps& d);

// ---- The repair tools ----
// The kept overrides of the signed-in account ("" and none while it has none).
std::string kept_overrides_json(const Deps& d);
shared::glyph_overrides::KeptOverrides kept_overrides(const Deps& d);
// A changed set kept for the signed-in account (stamped, owed, saved); an account's stored text
// set or removed; and the sync's operations on an account's set, each saving what it changed.
void keep_overrides(const Deps& d, const shared::glyph_overrides::KeptOverrides& set);
void set_overrides_json(const Deps& d, const std::string& account, const std::string& text);
shared::override_sync::LocalOverrides local_overrides_of(const Deps& d, const std::string& account);
void adopt_overrides(const Deps& d, const std::string& account, const shared::override_sync::RemoteOverrides& remote);
shared::override_sync::SyncPlan apply_remote_overrides(const Deps& d, const std::string& account,
                                                       const shared::override_sync::RemoteOverrides& remote);
void finish_overrides_save(const Deps& d, const std::string& account,
                           const shared::override_sync::RemoteOverrides& remote);
// The open score's key, worked out once per document.
std::string score_key(BarFixerState& bf, const Deps& d);
// Each stores the changed overrides and has the score read again with them.
void name_glyph(BarFixerState& bf, const Deps& d, std::string_view font, std::uint64_t print,
                score_reader::pdf::Target target, bool this_score_only);
void edit_systems(BarFixerState& bf, const Deps& d, std::size_t page, score_reader::primitives::SystemEdit edit);
// False (and nothing changed) when the page has no system edit.
bool undo_system_edit(BarFixerState& bf, const Deps& d, std::size_t page);
// Marks a font (none: back to Auto) and gives the message to show.
std::string mark_font(BarFixerState& bf, const Deps& d, const std::string& font,
                      std::optional<shared::glyph_overrides::FontKind> kind, std::size_t page);
// What the tools show of a page, the last result of each kept.
const std::vector<shared::glyph_overrides::UnknownGlyph>& unknown_glyphs_on(BarFixerState& bf, const Deps& d,
                                                                           std::size_t page);
// The unknown glyph at a point of the page (page fractions); none without PDF bytes.
std::optional<shared::glyph_overrides::UnknownGlyph> unknown_glyph_at(BarFixerState& bf, const Deps& d,
                                                                      std::size_t page, float x, float y);
const std::map<std::string, std::vector<shared::glyph_overrides::Box>>& font_boxes_on(BarFixerState& bf,
                                                                                     const Deps& d, std::size_t page);
const std::vector<shared::glyph_overrides::ScoreFont>& score_fonts_on(BarFixerState& bf, const Deps& d,
                                                                     std::size_t page);
std::vector<shared::glyph_overrides::SystemHandle> system_handles_on(const Deps& d, std::size_t page);
// The repair mode (0 notes, 1 signs, 2 fonts, 3 lines), dropping the sign and font picked.
void bar_fixer_set_mode(BarFixerState& bf, std::uint8_t mode);
// Names the sign picked in the Signs mode.
void bar_fixer_name_asked(BarFixerState& bf, const Deps& d, score_reader::pdf::Target target);
// A page click in a repair mode; false when it picked or changed nothing.
bool repair_click(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y);

// The session's settings as the application keeps them.
std::uint8_t instrument(const Deps& d);

// Carries out the fixer's keys (NextBarInDoubt, PreviousBarInDoubt, FlipBarAsPrinted) over its
// state.
void install(BarFixerState& bf, const Deps& deps, frame::Registry& slots);

}  // namespace client::bar_fixer
