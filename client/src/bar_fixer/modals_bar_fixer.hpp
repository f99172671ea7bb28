#pragma once
// What the bar fixer's dialog files read of the others, gathered for each call by the one
// dialogs' file that sees the whole application (app/modals_calls.cpp).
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

#include "client/src/corrections/card.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/glyph_overrides/repair_views.hpp"
#include "shared/src/note_name/note_name_format.hpp"

namespace platform::crdt {
class Doc;
}

namespace client::ui::musicxml_export_dialog {
struct LeftOutBar;
}
namespace client::canvas::overlays {
struct BarFixerPage;
struct FixesPage;
}  // namespace client::canvas::overlays

namespace client::bar_fixer {

struct BarFixerState;

// What the fixer's page layers and card ask for only where they show it: the read score's SHA-256
// and the confirming account (where a page shows the bars in doubt), what the repair tools show
// of a page, and the fonts of the page in view (in the Fonts mode). The application implements
// every call.
class BarFixerReads {
 public:
  virtual ~BarFixerReads() = default;
  virtual std::string reading_hash() const = 0;
  virtual std::string owner() const = 0;
  virtual std::vector<shared::glyph_overrides::UnknownGlyph> unknown_glyphs(std::size_t page) const = 0;
  virtual std::map<std::string, std::vector<shared::glyph_overrides::Box>> font_boxes(std::size_t page) const = 0;
  virtual std::vector<shared::glyph_overrides::SystemHandle> system_handles(std::size_t page) const = 0;
  virtual std::vector<shared::glyph_overrides::ScoreFont> fonts() const = 0;
};

// What the fixer's page layers read: the tool in hand, the reading of the score in view (none
// before), the theme, the read-only host the session's fixes are gathered through, the bars and
// notes the user confirmed by ear, how note names are written, and the reads above.
struct BarFixerPageInputs {
  tools::ToolType tool = tools::ToolType::None;
  std::shared_ptr<const shared::bar_fixer::Pages> reading;
  theme::AppTheme theme = theme::AppTheme::DarkRosewood;
  shared::bar_fixer::FixerHost* view = nullptr;
  const std::set<std::string>* confirmed = nullptr;
  shared::note_name::NoteNameFormat note_format = shared::note_name::NoteNameFormat::Scientific;
  std::shared_ptr<const BarFixerReads> reads;
};

// What the fixer's card reads of the others besides its session: the read-only host, the reads
// above (the fonts of the page in view), the audition's speed and how note names are written, the
// stored fixes, and whether the board is still scrolling to a page or to a place on one.
struct BarFixerCardInputs {
  shared::bar_fixer::FixerHost* view = nullptr;
  std::shared_ptr<const BarFixerReads> reads;
  float speed = 1.0f;
  shared::note_name::NoteNameFormat note_format = shared::note_name::NoteNameFormat::Scientific;
  std::shared_ptr<const std::vector<shared::score_patch::ScorePatch>> patches;
  bool scrolling = false;
};

// What the fixer's upkeep reads before the dialogs draw: the tool in hand, the document shown,
// and whether the score has a reading.
struct BarFixerFrameInputs {
  tools::ToolType tool = tools::ToolType::None;
  std::uint64_t document_generation = 0;
  bool read = false;
};

// What the fixer's card and page menu, and the bars the others take it up on, read besides the
// fixer's own state: the reading of the score in view (none before), the tool in hand, and the
// repaint an open menu keeps asking for.
struct BarFixerDialogInputs {
  std::shared_ptr<const shared::bar_fixer::Pages> reading;
  tools::ToolType tool = tools::ToolType::None;
  platform::shell::RepaintHandle repaint;
};

// What the card's and the menu's answers ask of the fixer's session, its playback and the others,
// each carried out at once (so that an answer sees what the one before it changed). The
// application implements every call (app/modals_calls.cpp); a fake in a test does too, so no call
// can be left without an answer.
class BarFixerCalls {
 public:
  virtual ~BarFixerCalls() = default;
  // The score read for the fixer, and the session's calls (each sounds the note it asks for).
  virtual void read_score() = 0;
  virtual std::optional<shared::bar_fixer::BarRef> bar_fixer_next_problem() = 0;
  virtual std::optional<shared::bar_fixer::BarRef> bar_fixer_previous_problem() = 0;
  virtual bool open_fixer_on(std::size_t page, std::size_t staff, std::size_t nth) = 0;
  virtual void bring_bar_into_view(const shared::bar_fixer::BarRef& bar) = 0;
  virtual bool bar_fixer_click(std::size_t page, float x, float y) = 0;
  virtual std::optional<std::uint64_t> bar_fixer_hit(std::size_t page, float x, float y) = 0;
  virtual void bar_fixer_choose(std::uint32_t packed) = 0;
  virtual void bar_fixer_step(std::int8_t delta) = 0;
  virtual bool bar_fixer_set_length(std::uint32_t num, std::uint32_t den) = 0;
  virtual bool bar_fixer_set_pitch(std::string_view text) = 0;
  virtual bool bar_fixer_apply() = 0;
  virtual void bar_fixer_pick_value(std::uint32_t value) = 0;
  virtual void bar_fixer_pick_rest(std::uint32_t value) = 0;
  virtual void bar_fixer_pick_slur() = 0;
  virtual void bar_fixer_flip_slur() = 0;
  virtual void bar_fixer_toggle_dotted() = 0;
  virtual bool bar_fixer_remove(std::string_view id) = 0;
  virtual void bar_fixer_set_original(bool on) = 0;
  virtual void bar_fixer_confirm() = 0;
  virtual void bar_fixer_unconfirm() = 0;
  virtual void bar_fixer_confirm_note() = 0;
  virtual void bar_fixer_unconfirm_note() = 0;
  virtual bool leave() = 0;
  // The repair tools, on the page in view where they work on one.
  virtual void bar_fixer_name_asked(score_reader::pdf::Target target) = 0;
  virtual std::string mark_font(const std::string& font, std::optional<shared::glyph_overrides::FontKind> kind) = 0;
  virtual bool undo_system_edit() = 0;
  // The fixer's playback of its bar and of its note, and the score's playback of one bar.
  virtual bool bar_fixer_play_note() = 0;
  virtual void bar_fixer_toggle_audition() = 0;
  virtual bool play_bar(std::uint64_t bar) = 0;
  // The audition's speed and note names kept in the settings (the passage audition retimed to
  // a new speed).
  virtual void store_speed(float speed) = 0;
  virtual void retime_audition() = 0;
  virtual void store_note_format(shared::note_name::NoteNameFormat format) = 0;
  // The tool put in hand, a page shown (and made the current one), and a message shown.
  virtual void put_tool_in_hand(tools::ToolType tool) = 0;
  // The passage audition's selection kept, to be brought back when the fixer finishes.
  virtual void keep_audition_selection() = 0;
  virtual void show_page(std::size_t page) = 0;
  virtual void toast(std::string text) = 0;
};

// The fixer chosen as a tool takes up the first bar in doubt once the reading is there (asking
// for the reading first); before the card is drawn, so that the card shows that bar.
void take_up_bar_fixer(BarFixerState& bf, const BarFixerDialogInputs& in, BarFixerCalls& calls);
// The card, over the session, what it reads of the others, and its answers carried out.
void draw_bar_fixer_card(BarFixerState& bf, const BarFixerCardInputs& in, BarFixerCalls& calls);
// The fixer's menu on the page while open; a click outside it closes it.
void draw_bar_fixer_menu(BarFixerState& bf, const BarFixerDialogInputs& in, BarFixerCalls& calls);
// A bar of a staff row the score export left out, taken up with its page shown; false when the
// reading has no such bar.
bool take_up_left_out_bar(BarFixerState& bf, const BarFixerDialogInputs& in, BarFixerCalls& calls,
                          const ui::musicxml_export_dialog::LeftOutBar& row);
// The fixer taken up on a measure of a page of the reading, brought into view, and set to go back
// to the passage audition when it finishes; false when the reading has no such measure.
bool fix_measure(BarFixerState& bf, const BarFixerDialogInputs& in, BarFixerCalls& calls, std::uint64_t page,
                 std::uint64_t measure);

// The fixer's upkeep: its session dropped when another document shows, its audition moved on
// (a finished one let go of), and the repaints these ask for.
void bar_fixer_frame(BarFixerState& bf, const BarFixerFrameInputs& in, platform::shell::Frame& f);

// The stored fixes painted on a page and the dots of the bars carrying them, read afresh from
// `doc` in the frame that paints them (never from a list kept across frames); none without fixes
// on the page.
std::optional<canvas::overlays::FixesPage> bar_fix_page(BarFixerState& bf, const BarFixerPageInputs& in,
                                                        std::uint16_t page, const platform::crdt::Doc& doc);
// The fixer's working view of a page while its session has a bar (or its repair tool's marks).
std::optional<canvas::overlays::BarFixerPage> bar_fixer_page(BarFixerState& bf, const BarFixerPageInputs& in,
                                                             std::uint16_t page);

}  // namespace client::bar_fixer
