/*
 * Draws the masking tape row and applies its shape, style and flash to the armed values, the
 * settings and a tape. tape_controls translates between TapeControls and the options of the shared
 * drawing function. show_masking_tape_row adds the playback part and only reports what was picked
 * there. Saving and writing happen in apply_tape_controls, which takes the edited controls as its
 * shown values.
 */
#include "client/src/ui/toolbar/masking_tape_options.hpp"

#include <array>

#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "imgui.h"

namespace client::ui::toolbar {

namespace mt = shared::masking_tape;
namespace choice = shared::score_audio::choice;

TapeControlsReport tape_controls(ui::toolbar::Row& row, TapeControls& c, bool all_allowed, shared::masking_tape::HoldToPeek& hold,
                                 uint64_t now_ms) {
  ui::toolbar::MaskOptions o{c.shape, c.style, c.flash_ms};
  const ui::toolbar::MaskOptionsResult got = ui::toolbar::draw_masking_tape_options(row, o, all_allowed, hold, now_ms);
  c = {o.shape, o.look, o.flash_ms};
  // With no peek, uncover stays empty, which is not the same as false: empty means no request,
  // false a slow uncover.
  TapeControlsReport r;
  r.changed = got.changed;
  r.mask_all = got.mask_all;
  // A click uncovers slowly; a hold that ran its course shows every tape at once.
  if (got.peek == ui::toolbar::PeekResult::UncoverSlowly) r.uncover = false;
  if (got.peek == ui::toolbar::PeekResult::ShowAll) r.uncover = true;
  return r;
}

// The limit indexes the array unchecked, so its value must be 0 to 3.
std::string_view notes_limit_label(PlayNotesLimit l) {
  static constexpr std::array<std::string_view, 4> k = {"1 note", "2 notes", "3 notes", "Full"};
  return k[static_cast<std::size_t>(l)];
}

TapeRowReport show_masking_tape_row(ui::toolbar::Row& row, TapeControls& controls, bool all_allowed,
                                    shared::masking_tape::HoldToPeek& hold, uint64_t now_ms,
                                    const std::optional<HiddenPlayback>& hidden, PlayNotesLimit limit,
                                    const InstrumentChoice& instrument) {
  TapeRowReport r;
  row.set_item_spacing(6, 0);
  r.controls = tape_controls(row, controls, all_allowed, hold, now_ms);
  // Without hidden playback the row ends here, with play_hidden false and both choices empty.
  if (!hidden) return r;
  ui::toolbar::draw_separator(row);
  r.play_hidden = ui::toolbar::draw_segment(row, hidden->playing ? "Stop" : "Play hidden", hidden->playing)
                      .fancy_tooltip("Hear the bars under this tape, without lifting it. Only you hear it.")
                      .clicked;
  std::vector<ui::toolbar::OptionEntry<PlayNotesLimit>> limits;
  for (int i = 0; i < 4; ++i) {
    const auto l = static_cast<PlayNotesLimit>(i);
    limits.push_back({std::string(notes_limit_label(l)), l == limit, l});
  }
  r.limit = ui::toolbar::segment_dropdown_tip<PlayNotesLimit>(
      row, "masking_tape_play_limit", std::string(notes_limit_label(limit)) + " ⏷", false,
      std::string("Play only the first note as a memory cue, or choose 2, 3 notes or Full."), std::move(limits));
  std::vector<ui::toolbar::OptionEntry<InstrumentChoice>> instruments;
  // Tested first because std::get<choice::Fixed> throws while the variant holds Auto. With Auto
  // chosen, none of the fixed instruments is marked as current.
  const bool is_auto = std::holds_alternative<choice::Auto>(instrument);
  instruments.push_back({"Auto", is_auto, choice::Auto{}});
  for (PlaybackInstrument i :
       {PlaybackInstrument::ClassicalGuitar, PlaybackInstrument::Piano, PlaybackInstrument::Violin})
    instruments.push_back({std::string(instrument_long_name(i)),
                           !is_auto && std::get<choice::Fixed>(instrument).instrument == i, choice::Fixed{i}});
  r.instrument = ui::toolbar::segment_dropdown<InstrumentChoice>(
      row, "masking_tape_instrument", instrument_chip_label(instrument, hidden->in_use) + " ⏷", false,
      std::move(instruments));
  return r;
}

bool apply_tape_controls(TapeControls& armed, const TapeControls& shown, history::HistoryManager& history,
                         const std::optional<mt::MaskingTapeData>& in_hand, const MarkGuard& guard,
                         const std::function<void(const mt::MaskingTapeData&)>& write) {
  armed = shown;
  // Clamped before the comparison, so a flash that clamps to the saved value causes no save, and
  // the tape gets the same number as the settings.
  armed.flash_ms = mt::clamp_flash_ms(armed.flash_ms);
  history::HistoryConfig& c = history.config;
  if (c.last_mask_shape != armed.shape || c.last_mask_style != armed.style || c.last_mask_flash_ms != armed.flash_ms) {
    c.last_mask_shape = armed.shape;
    c.last_mask_style = armed.style;
    c.last_mask_flash_ms = armed.flash_ms;
    history.save();
  }
  if (!in_hand) return false;
  // The armed shape is not copied, so a change of shape alone leaves the two records equal and
  // rewrite_mark returns false without writing.
  mt::MaskingTapeData updated = *in_hand;
  updated.style = armed.style;
  // The armed 0 means no flash, which the tape stores as an empty optional; an armed 2000 is
  // stored as 2000.
  updated.flash_ms = armed.flash_ms == 0 ? std::nullopt : std::optional<uint32_t>(armed.flash_ms);
  return rewrite_mark(guard, *in_hand, updated, write);
}

}  // namespace client::ui::toolbar
