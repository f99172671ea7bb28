#pragma once
// The bar fixer's work on one open score: the bar being fixed, the printed note picked in it, the
// edit being tried and the tries set aside for other notes of the bar, the notes and rests being
// added, the walk back and forward through that work, and the review of the bars the reader
// refused. The session holds no window and no document: it asks its host for the reading, the PDF,
// the stored patches, fresh ids and the user's confirmations, and hands the host what to write.
// Positions are page fractions, y downwards; a step is half a staff space.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "score_reader/src/patch_engine/bar_index.hpp"
#include "shared/src/bar_fixer/labels.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"
#include "shared/src/score_patch_engine/passage.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace score_reader::pdf {
class ScorePdf;
}

namespace shared::bar_fixer {

using score_reader::patch_engine::BarRef;
using shared::hidden_bars::Pages;
using shared::hidden_bars::ScorePages;
using shared::score_patch::ScorePatch;
using shared::score_patch_engine::FixEdit;
using shared::score_patch_engine::NoteDraft;
using shared::score_patch_engine::Pick;

// The user's stored confirmations: whose they are, the confirmed bars' keys and the confirmed
// notes' keys.
struct Word {
  std::optional<std::string> user;
  std::set<std::string> bars;
  std::set<std::string> notes;
};

// What the session needs of the application.
class FixerHost {
 public:
  virtual ~FixerHost() = default;
  // The current reading; its pages keep their identity until the reading changes.
  virtual std::optional<ScorePages> score() = 0;
  virtual std::shared_ptr<const std::vector<std::uint8_t>> pdf() = 0;
  virtual std::vector<ScorePatch> patches() = 0;
  // Deletes the patches with these ids, then stores the given ones; a read-only host ignores it.
  virtual void write(const std::vector<std::string>& ids, const std::vector<ScorePatch>& patches) = 0;
  // One step of the document's own undo (back) or redo; true when a step was made.
  virtual bool document_step(bool back) = 0;
  virtual std::string new_id() = 0;
  virtual Word word() = 0;
  // Inserts (or removes) keys in the confirmed notes (`notes`) or the confirmed bars.
  virtual void set_word(bool notes, const std::vector<std::string>& keys, bool insert) = 0;
  // Told after every pick; `new_bar` when the pick lands outside the bar being fixed.
  virtual void picked(bool new_bar) = 0;
};

// The slur tool.
namespace slur_step {
struct Off {
  bool operator==(const Off&) const = default;
};
struct Armed {
  bool operator==(const Armed&) const = default;
};
struct First {
  float x = 0, y = 0;
  BarRef bar;
  bool operator==(const First&) const = default;
};
struct Placed {
  bool above = false;
  BarRef bar;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const Placed&) const = default;
};
}  // namespace slur_step
using SlurStep = std::variant<slur_step::Off, slur_step::Armed, slur_step::First, slur_step::Placed>;

// A tried edit set aside while another note of the bar is worked on.
struct KeptTry {
  ScorePatch patch;
  std::vector<ScorePatch> others;
  bool back_to_print = false;
};

// A snapshot of the session's work.
struct Tried {
  std::optional<BarRef> target;
  Pick pick;
  std::optional<ScorePatch> in_hand;
  std::vector<ScorePatch> in_hand_others;
  std::vector<KeptTry> kept;
  std::vector<NoteDraft> drafts;
  std::optional<std::uint32_t> picked_length;
  bool picked_rest = false;
  bool picked_dotted = false;
  SlurStep slur;
  bool back_to_print = false;

  // The same work, patch ids aside; floats compare by value with a NaN equal to a NaN, so that a
  // patch is always the same work as its own copy.
  bool same_work(const Tried& other) const;
};

struct HistoryStep {
  Tried tried;
  bool document = false;  // the session wrote to the document right after this snapshot
};

struct History {
  std::optional<Tried> current;
  std::vector<HistoryStep> back, forward;  // most recent last
};

// What the patch engine needs of one page's drawing, read once from the PDF.
struct PageView {
  shared::score_patch_engine::PageMarks marks;  // lines, accidentals, note parts
  std::vector<std::pair<float, float>> hollow_heads;
  float scale = 1;  // the page's width over its height
};

// The session's cache of the reading.
struct ReadScore {
  score_reader::patch_engine::BarIndex bars;
  std::shared_ptr<const Pages> pages;
  std::map<std::size_t, PageView> views;
  std::shared_ptr<const score_reader::pdf::ScorePdf> pdf;  // loaded once per reading
};

struct Drag {
  bool active = false;
  float start_y = 0;
  std::int32_t base_step = 0;
  float staff_space = 0;
};

struct SoundRequest {
  std::uint8_t midi = 0;
  std::optional<bool> plain_g_clef;
};

// A bar confirmed together with others.
struct ConfirmedToo {
  std::vector<std::string> keys;
  std::string said;
  std::size_t bar = 0;
};

enum class ConfirmState : std::uint8_t { Nothing, Open, Silent, Confirmed };

inline constexpr const char* kDoesNotFit = "That does not fit what is selected.";
inline constexpr const char* kAsFarAsItMoves = "That is as far as a note can move.";
inline constexpr const char* kNoBarLength = "Nothing says how long this bar is, so a note cannot be placed in it.";
inline constexpr const char* kNoClef =
    "Nothing on this staff says what a note there would be: it has no clef we can read.";
inline constexpr const char* kReadOnly = "This room is read-only for you, so its score cannot be changed.";
inline constexpr const char* kNothingToHear =
    "Nothing in this bar can be heard yet. Add a note, or turn on the bar before or after to hear it in context.";
inline constexpr const char* kWritePitch = "Write a pitch like B5, Bb5 or C#4.";
inline constexpr const char* kPastBarline =
    "At that length its voice runs past the barline: shorten a note after it, or this one.";
inline constexpr const char* kNoSound = "This note has no sound to play.";
inline constexpr const char* kApplyFirst = "Apply what you are trying first, then add the slur.";
inline constexpr const char* kSlurClick = "A slur goes from note to note: click on a note.";
inline constexpr const char* kSlurTap = "A slur goes from note to note: tap a note.";
inline constexpr const char* kSlurSameStaff = "A slur has to end on the same staff, in the same system.";
inline constexpr const char* kSlurTwoNotes = "A slur needs two notes, one after the other.";
inline constexpr const char* kAsPrinted = "This is the bar as printed. Go back to the other view to change it.";

struct Session {
  std::optional<BarRef> target;
  std::optional<std::size_t> also_same_issue;
  Pick pick;
  std::optional<ScorePatch> in_hand;
  std::vector<ScorePatch> in_hand_others;
  bool back_to_print = false;
  std::vector<KeptTry> kept;
  std::vector<NoteDraft> drafts;
  History history;
  ReadScore read;
  std::uint8_t scan_status = 255;
  std::vector<ConfirmedToo> confirmed_too;
  std::optional<std::string> message;
  Drag drag;
  std::optional<std::uint32_t> picked_length;
  bool picked_rest = false;
  bool picked_dotted = false;
  SlurStep slur;
  float speed = 1.0f;
  bool context_before = false;
  bool context_after = false;
  std::optional<SoundRequest> sound_request;
  // The head and the notes of the note passage played last, to step through a melody.
  std::optional<std::pair<std::array<float, 2>, std::vector<shared::score_audio::ScoreNote>>> played;
  std::uint16_t bpm = 80;
  bool history_on = false;
  bool read_only = false;
  bool touch = false;
  // Letter names: what the loose reading gives for a text that names no other format.
  shared::note_name::NoteNameFormat note_names = shared::note_name::from_str_loose("abcd");
  bool original = false;
  std::uint8_t instrument = 1;

  // ---- State, history and the cached reading ----
  Tried tried() const;
  void note_edits();
  void wrote(const Tried& before);
  // Deletes the stored patches with these ids (and their "+" companions), then stores `patches`.
  void write(FixerHost& host, const std::vector<std::string>& ids, const std::vector<ScorePatch>& patches);
  void walk_history(FixerHost& host, bool back);
  std::vector<ScorePatch> fixes_in_force(FixerHost& host) const;
  std::shared_ptr<const Pages> refresh_read(FixerHost& host);
  bool page_view(FixerHost& host, std::size_t page);
  bool target_bar_on(FixerHost& host, std::size_t page, std::size_t staff, std::size_t nth);
  void forget_session();
  void rebuild_drafts();
  void sound_draft();
  // The first and last bar shown and played with the target.
  std::pair<std::size_t, std::size_t> context_range() const;
  bool in_context_bar(std::size_t number) const;

  // ---- Picking and changing printed notes ----
  std::optional<Pick> hit_any(FixerHost& host, std::size_t page, float x, float y);
  std::optional<Pick> hit(FixerHost& host, std::size_t page, float x, float y);
  bool click(FixerHost& host, std::size_t page, float x, float y);
  void pick_hit(FixerHost& host, const Pick& hit);
  void choose(FixerHost& host, const FixEdit& edit);
  void step(FixerHost& host, std::int8_t delta);
  void move_to(FixerHost& host, std::int32_t steps, float x, float y);
  void drag_start(FixerHost& host, std::size_t page, float x, float y);
  void drag_to(FixerHost& host, float y);

  // ---- Adding notes, applying and removing ----
  void pick_length(std::uint32_t value, bool rest);
  void toggle_dotted();
  void add_at(FixerHost& host, const BarRef& bar, float x, float y);
  bool take_up_note(FixerHost& host, std::size_t page, float x, float y);
  bool apply(FixerHost& host);
  bool remove(FixerHost& host, std::string_view id);

  // ---- Sound ----
  // The patches the score sounds with: the stored ones in force, the tries in their place.
  std::vector<ScorePatch> sounding_patches(FixerHost& host) const;
  // The target bar with its context bars.
  std::optional<shared::score_patch_engine::passage::SpanPassage> passage(FixerHost& host);
  // The picked note (or the added note in hand) alone.
  std::optional<shared::score_patch_engine::passage::SpanPassage> note_passage(FixerHost& host);
  // The note passage; pressed again on the same note, the next note of the melody, picked.
  struct PlayedNote {
    shared::score_patch_engine::passage::SpanPassage passage;
    bool moved_page = false;
    std::size_t page = 0;
  };
  std::optional<PlayedNote> play_note(FixerHost& host);
  // The picked note's sounding key, fixes included.
  std::optional<std::uint8_t> note_midi(FixerHost& host);
  // The key in force for the target bar.
  std::optional<score_reader::notation::Key> key() const;
  // The picked note's written length.
  std::optional<score_reader::Frac> note_length(FixerHost& host);
  // The note whose head is within 0.001 of a point.
  std::optional<Pick> hit_on_head(FixerHost& host, std::size_t page, float x, float y);
  // Tries the picked note at a typed pitch, or with another written length.
  bool set_pitch(FixerHost& host, std::string_view text);
  bool set_length(FixerHost& host, std::uint32_t num, std::uint32_t den);

  // ---- Slurs ----
  void pick_slur();
  bool try_slur(FixerHost& host, const BarRef& bar, bool above, float x1, float y1, float x2, float y2);
  void flip_slur(FixerHost& host);
  bool slur_in_hand() const;

  // ---- Review of the bars in doubt ----
  std::optional<BarRef> step_problem(FixerHost& host, bool forward);
  ConfirmState confirm_state(FixerHost& host) const;
  bool is_by_eye(FixerHost& host) const;
  // (bar, page, keys) of every other bar in doubt for one of the current bar's reasons.
  struct SameIssue {
    std::size_t bar = 0;
    std::size_t page = 0;
    std::vector<std::string> keys;
  };
  std::vector<SameIssue> same_issue_others(FixerHost& host) const;
  std::size_t same_issue_count(FixerHost& host) const;
  void set_also_same_issue(bool on);
  void confirm(FixerHost& host);
  void unconfirm(FixerHost& host);
  std::optional<std::string> confirmed_too_said() const;
  std::optional<std::string> compare_label(FixerHost& host) const;
  // The bars in doubt that something sounds in, on the given pages (any page without a set), and
  // the number of bars with a measure on those pages.
  std::pair<std::vector<std::size_t>, std::size_t> bars_in_doubt_on(FixerHost& host,
                                                                   const std::optional<std::set<std::size_t>>& pages);
  std::optional<BarRef> first_problem_on(FixerHost& host, const std::optional<std::set<std::size_t>>& pages);
  // The left-out head picked in the target bar: (page, measure, the note when its record is found).
  struct LeftOut {
    std::size_t page = 0, measure = 0;
    std::optional<score_reader::notation::LeftOutNote> note;
  };
  std::optional<LeftOut> selected_left_out() const;
  enum class DoubtKind : std::uint8_t { Nothing, Clear, Doubtful, Confirmed };
  struct NoteDoubt {
    DoubtKind kind = DoubtKind::Nothing;
    std::uint8_t midi = 0;
  };
  NoteDoubt note_doubt(FixerHost& host) const;
  void set_note_confirmed(FixerHost& host, bool on);
  std::optional<ScorePatch> selected_left_out_patch(FixerHost& host) const;
  // Adds the picked left-out note's patch to `patches` unless one with its id is there.
  void add_selected_left_out(FixerHost& host, std::vector<ScorePatch>& patches) const;
  void set_original(bool on);
  bool print_refuses(FixerHost& host, std::size_t page, float x, float y);

 private:
  bool slur_click(FixerHost& host, std::size_t page, float x, float y);
  float scale_of(std::size_t page) const;
  bool something_sounds_in(FixerHost& host, std::size_t number) const;
};

// The key of a bar: the one stated by the measure of its staff on its page nearest to it (the
// earlier on a tie); none when no measure of that staff states one.
std::optional<score_reader::notation::Key> bar_key(const score_reader::notation::PageNotation& page,
                                                   const BarRef& target);
// The (staff, position) of a page's confirmed refused bars, in measure order.
std::vector<std::pair<std::size_t, std::size_t>> confirmed_bars_on(const Pages& pages, const Word& word,
                                                                   std::string_view hash, std::size_t page);
// The heard notes of refused bars as added-note patches: of every such bar with `all`, else of
// the confirmed bars and the confirmed notes.
std::vector<ScorePatch> left_out_patches(const Pages& pages, const Word& word, std::string_view hash, bool all);
// The heard notes the user confirmed; none while nothing is confirmed at all.
std::vector<ScorePatch> left_out_notes_heard(const Pages& pages, const Word& word, std::string_view hash);

// Whether a tried patch replaces a stored one when applied: the same page, the same kind of
// operation, and the same place (a NaN equal to a NaN).
bool same_edit(const ScorePatch& stored, const ScorePatch& tried);
// Field by field with the ids left out, floats by value with a NaN equal to a NaN.
bool same_patch_work(const ScorePatch& a, const ScorePatch& b);

}  // namespace shared::bar_fixer
