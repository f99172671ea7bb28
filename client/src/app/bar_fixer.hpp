#pragma once
// The bar fixer in the application: its one session driven by page clicks, drags, the card and
// keys, each call made with the application as its host; the fixes the session writes, kept in
// the annotation document under "score_patches_map" (each write one undo step, shared in rooms
// like any edit); the fixer's own playback of its bar; and opening it on a bar and leaving it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shared/src/glyph_overrides/repair_views.hpp"
#include "shared/src/bar_fixer/session.hpp"

namespace client::app {
class PdfViewerApp;
}  // namespace client::app
namespace client::bar_fixer {
struct BarFixerState;
}
namespace client::bar_fixer {

using app::PdfViewerApp;
using shared::bar_fixer::FixerHost;

// The fixer's state in the application (the modals own it).
BarFixerState& state(PdfViewerApp& app);
using shared::score_patch::ScorePatch;

// The application as the session's host: reads the cached reading, the PDF, the stored fixes and
// the user's confirmations; with `writes` it also stores fixes, steps the document's undo and
// keeps confirmations, and without it (a view for painting and for what the card shows) every
// change is refused.
class DeskHost : public FixerHost {
 public:
  DeskHost(PdfViewerApp& app, bool writes) : app_(app), writes_(writes) {}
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
  PdfViewerApp& app_;
  bool writes_;
};
// The read-only host.
class DeskView final : public DeskHost {
 public:
  explicit DeskView(PdfViewerApp& app) : DeskHost(app, false) {}
};

// The stored fixes: written under their id (replacing any value there), removed by id, and read
// back sorted by id, skipping values that are not binary or do not decode; decoded once per
// change of the document's fixes, whoever reads them.
void write_bar_fix(PdfViewerApp& app, const ScorePatch& patch);
void delete_bar_fix(PdfViewerApp& app, std::string_view id);
std::shared_ptr<const std::vector<ScorePatch>> bar_fix_patches(const PdfViewerApp& app);
// The bars and notes the user confirmed by ear, under the signed-in account's keys: what the
// fixer, the playback, the export and the transposition all read the confirmations with.
shared::bar_fixer::Word confirmed_word(const PdfViewerApp& app);
// What the audition's reading was made of, as texts that change whenever what it plays may have:
// the kept reading's serial, every stored fix (its id and bytes), every bar and note the user
// confirmed by ear, and the voice picked. A passage built under another stamp is stale.
std::vector<std::string> audition_reading_stamp(const PdfViewerApp& app);

// Whether the session may not change the score: the rehearsal timeline is open, or the room
// lets this user only view it.
bool read_only(const PdfViewerApp& app);

// ---- Calls into the session (each copies the settings in and sounds the note it asks for) ----
bool click(PdfViewerApp& app, std::size_t page, float x, float y);
void drag_start(PdfViewerApp& app, std::size_t page, float x, float y);
void drag_to(PdfViewerApp& app, float y);
// The number of the bar the session would take up at a point of a page, if any.
std::optional<std::uint64_t> hit(PdfViewerApp& app, std::size_t page, float x, float y);
// A card's choice packed as an integer, as the card packs it: the kind in the lowest byte
// (accidental 0, head 1, move 2, erase 3, fingering 4), then its two payload bytes.
void choose(PdfViewerApp& app, std::uint32_t packed);
std::optional<shared::score_patch_engine::FixEdit> unpack_choice(std::uint32_t packed);
void step(PdfViewerApp& app, std::int8_t delta);
bool apply(PdfViewerApp& app);
bool remove(PdfViewerApp& app, std::string_view id);
void pick_length(PdfViewerApp& app, std::uint32_t value, bool rest);
void toggle_dotted(PdfViewerApp& app);
void pick_slur(PdfViewerApp& app);
void flip_slur(PdfViewerApp& app);
bool set_pitch(PdfViewerApp& app, std::string_view text);
bool set_length(PdfViewerApp& app, std::uint32_t num, std::uint32_t den);
void set_original(PdfViewerApp& app, bool on);
void confirm(PdfViewerApp& app);
void unconfirm(PdfViewerApp& app);
void set_note_confirmed(PdfViewerApp& app, bool on);
// The next (or previous) bar in doubt, brought into view.
std::optional<score_reader::patch_engine::BarRef> step_problem(PdfViewerApp& app, bool forward);
void walk_history(PdfViewerApp& app, bool back);

// ---- The fixer's own playback ----
bool play_note(PdfViewerApp& app);
void toggle_audition(PdfViewerApp& app);
bool start(PdfViewerApp& app, const shared::score_patch_engine::passage::SpanPassage& passage,
           std::uint8_t instrument);
// Over the fixer's own state: whether its bar plays (moving the player on), how long the playing
// passage lasts in seconds (0 without one), and the player stopped, keeping where it was for the
// card.
bool is_playing(BarFixerState& bf);
float playing_secs(const BarFixerState& bf);
void stop_player(BarFixerState& bf);

// ---- Opening on a bar and leaving ----
// The bar-th measure (from 1) of a staff of a page; false when the reading has no such bar.
bool open_fixer_on(PdfViewerApp& app, std::size_t page, std::size_t staff, std::size_t nth);
void take_up_fixer_on_target(PdfViewerApp& app);
// The fixer taken up on the first bar in doubt of the given pages (every page without a set) and
// that bar brought into view; false, and nothing changed, when there is none.
bool open_on_first_problem(PdfViewerApp& app, const std::optional<std::set<std::size_t>>& pages);
// Shows the bar's page and puts the page view's focus on it.
void bring_bar_into_view(PdfViewerApp& app, const score_reader::patch_engine::BarRef& bar);
// The card's close: a tried edit is applied (or dropped while read only); false when applying
// it failed and the fixer stays open.
bool leave(PdfViewerApp& app);

// ---- The repair tools ----
// The kept overrides of the signed-in account ("" and none while it has none).
std::string kept_overrides_json(const PdfViewerApp& app);
shared::glyph_overrides::KeptOverrides kept_overrides(const PdfViewerApp& app);
// The open score's key, worked out once per document.
std::string score_key(PdfViewerApp& app);
// Each stores the changed overrides and has the score read again with them.
void name_glyph(PdfViewerApp& app, std::string_view font, std::uint64_t print, score_reader::pdf::Target target,
                bool this_score_only);
void edit_systems(PdfViewerApp& app, std::size_t page, score_reader::primitives::SystemEdit edit);
// False (and nothing changed) when the page has no system edit.
bool undo_system_edit(PdfViewerApp& app, std::size_t page);
// Marks a font (none: back to Auto) and gives the message to show.
std::string mark_font(PdfViewerApp& app, const std::string& font, std::optional<shared::glyph_overrides::FontKind> kind,
                      std::size_t page);
// What the tools show of a page, the last result of each kept.
const std::vector<shared::glyph_overrides::UnknownGlyph>& unknown_glyphs_on(PdfViewerApp& app, std::size_t page);
const std::map<std::string, std::vector<shared::glyph_overrides::Box>>& font_boxes_on(PdfViewerApp& app, std::size_t page);
const std::vector<shared::glyph_overrides::ScoreFont>& score_fonts_on(PdfViewerApp& app, std::size_t page);
std::vector<shared::glyph_overrides::SystemHandle> system_handles_on(const PdfViewerApp& app, std::size_t page);
// The repair mode (0 notes, 1 signs, 2 fonts, 3 lines), dropping the sign and font picked.
void set_mode(BarFixerState& bf, std::uint8_t mode);
// Names the sign picked in the Signs mode.
void name_asked(PdfViewerApp& app, score_reader::pdf::Target target);
// A page click in a repair mode; false when it picked or changed nothing.
bool repair_click(PdfViewerApp& app, std::size_t page, float x, float y);

// Whose confirmations the fixer keeps: the signed-in account's e-mail, empty when signed out.
std::string confirming_account(const PdfViewerApp& app);

// The session's settings as the application keeps them.
std::uint8_t instrument(const PdfViewerApp& app);

}  // namespace client::bar_fixer
