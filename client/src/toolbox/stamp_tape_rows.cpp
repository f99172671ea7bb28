/*
 * Draws the option rows for piano stamps and masking tape, and applies what was chosen to the
 * armed values, the saved tape settings and the mark in hand. The drawing functions write no mark:
 * the stamp row returns its edited values in a report, while the tape controls are edited in place
 * and flagged as changed. The apply functions update the armed values first, with or without a
 * mark in hand, and then pass the old and new mark to `rewrite_mark` together with the caller's
 * guard and write callback.
 */
#include "client/src/toolbox/stamp_tape_rows.hpp"

#include <array>

#include "client/src/toolbox/piano_rows.hpp"
#include "imgui.h"

namespace client::toolbox {

namespace ps = shared::piano_stamp;
namespace mt = shared::masking_tape;
namespace choice = shared::score_audio::choice;

// The size is always armed, the colour only from a stamp without a hand prefix. The stamp's own
// colour is returned in both cases, so the caller can show it even when it was not armed.
Rgba adopt_given_piano_stamp(PianoStampArmed& armed, const ps::PianoStampData& stamp) {
  armed.style.size = stamp.size;
  if (stamp.hand == ps::HandPrefix::None) armed.style.color = stamp.color;
  return stamp.color;
}

// The range test relies on Finger1 to Finger5 being consecutive enumerators. A symbol outside them
// comes back unchanged, with its editorial flag as it was.
ps::PianoStampData with_editorial(const ps::PianoStampData& stamp, bool on) {
  const auto s = static_cast<int>(stamp.symbol);
  if (s < static_cast<int>(ps::PianoSymbol::Finger1) || s > static_cast<int>(ps::PianoSymbol::Finger5)) return stamp;
  ps::PianoStampData out = stamp;
  out.editorial = on;
  return out;
}

// `armed` is a copy, so edits reach the caller only through `r.style`. The colour on show may
// differ from the armed one and is taken over only when the user picks a colour; moving the size
// slider alone leaves `armed.color` as it was.
PianoStampReport show_piano_stamp_row(options_bar::Row& row, bool pedal, bool shown_editorial, Rgba shown_colour,
                                      StampValues armed) {
  PianoStampReport r;
  row.spacing = 3;
  if (!pedal) {
    r.editorial_clicked = options_bar::draw_segment(row, "( )", shown_editorial)
                              .fancy_tooltip("Editorial brackets: (3)")
                              .clicked;
    row.space(4);
    options_bar::draw_separator(row);
  }
  Rgba colour = shown_colour;
  if (piano_colour_choice(row, "piano_stamp_any_colour", colour)) {
    armed.color = colour;
    r.style_changed = true;
  }
  row.space(6);
  // `|=` does not short-circuit, so the slider is drawn even in a frame where the colour has
  // already set the flag.
  r.style_changed |= options_bar::draw_slider_sized(row, "Size", armed.size, 10, 120, 76);
  r.style = armed;
  return r;
}

// The flag is set to the opposite of what the row showed, not of what was armed. With brackets
// shown for the mark in hand and the armed flag already false, a click leaves the armed flag false
// and takes the brackets off the mark.
bool apply_editorial_click(PianoStampArmed& armed, bool shown_editorial, const std::optional<ps::PianoStampData>& in_hand,
                           const MarkGuard& guard, const std::function<void(const ps::PianoStampData&)>& write) {
  armed.editorial = !shown_editorial;
  if (!in_hand) return false;
  return rewrite_mark(guard, *in_hand, with_editorial(*in_hand, armed.editorial), write);
}

// A click on the shape already chosen is no change, so `changed` is set only when a value really
// differs.
TapeControlsReport draw_masking_tape_options(options_bar::Row& row, TapeControls& c, bool all_allowed) {
  TapeControlsReport r;
  if (options_bar::draw_segment(row, "Strip", c.shape == MaskShape::Strip)
          .fancy_tooltip("A level strip: fingerings, string numbers, lyrics")
          .clicked &&
      c.shape != MaskShape::Strip) {
    c.shape = MaskShape::Strip;
    r.changed = true;
  }
  if (options_bar::draw_segment(row, "Box", c.shape == MaskShape::Box)
          .fancy_tooltip("A dragged box: a bar, a system, a chord")
          .clicked &&
      c.shape != MaskShape::Box) {
    c.shape = MaskShape::Box;
    r.changed = true;
  }
  options_bar::draw_separator(row);
  static constexpr std::array<std::string_view, 3> kStyles = {"Ivory", "Graphite", "White"};
  std::vector<options_bar::OptionEntry<TapeStyle>> styles;
  // The index serves as both label position and enum value, so the values of TapeStyle must stay 0
  // to 2 in the order of `kStyles`.
  for (int i = 0; i < 3; ++i)
    styles.push_back({std::string(kStyles[i]), static_cast<TapeStyle>(i) == c.style, static_cast<TapeStyle>(i)});
  if (auto s = options_bar::segment_dropdown<TapeStyle>(row, "masking_tape_style",
                                                         std::string(kStyles[static_cast<int>(c.style)]) + " ⏷",
                                                         false, std::move(styles));
      s && *s != c.style) {
    c.style = *s;
    r.changed = true;
  }
  std::vector<options_bar::OptionEntry<uint32_t>> flashes;
  // A flash time other than these four ticks no entry, though the button still shows its label.
  for (uint32_t ms : {0u, 1000u, 2000u, 3000u}) flashes.push_back({mt::flash_label(ms), ms == c.flash_ms, ms});
  if (auto f = options_bar::segment_dropdown<uint32_t>(row, "masking_tape_flash",
                                                        "Flash: " + mt::flash_label(c.flash_ms) + " ⏷", false,
                                                        std::move(flashes));
      f && *f != c.flash_ms) {
    c.flash_ms = *f;
    r.changed = true;
  }
  options_bar::draw_separator(row);
  // The flag is passed in rather than tested around the call, so BeginDisabled and EndDisabled
  // stay paired in both cases.
  ImGui::BeginDisabled(!all_allowed);
  r.mask_all = options_bar::draw_segment(row, "Mask All", false).clicked;
  if (options_bar::draw_segment(row, "Peek All", false).clicked) r.uncover = true;
  ImGui::EndDisabled();
  return r;
}

// The enum value is the index, so it must lie between 0 and 3.
std::string_view notes_limit_label(PlayNotesLimit l) {
  static constexpr std::array<std::string_view, 4> k = {"1 note", "2 notes", "3 notes", "Full"};
  return k[static_cast<std::size_t>(l)];
}

std::string instrument_chip_label(const InstrumentChoice& c, PlaybackInstrument in_use) {
  if (std::holds_alternative<choice::Auto>(c)) return "Auto: " + std::string(instrument_long_name(in_use));
  return std::string(instrument_long_name(std::get<choice::Fixed>(c).instrument));
}

// Without hidden playback the row ends after the tape controls, and the playback fields of the
// report keep their defaults.
TapeRowReport show_masking_tape_row(options_bar::Row& row, TapeControls& controls, bool all_allowed,
                                    const std::optional<HiddenPlayback>& hidden, PlayNotesLimit limit,
                                    const InstrumentChoice& instrument) {
  TapeRowReport r;
  row.spacing = 6;
  r.controls = draw_masking_tape_options(row, controls, all_allowed);
  if (!hidden) return r;
  options_bar::draw_separator(row);
  r.play_hidden = options_bar::draw_segment(row, hidden->playing ? "Stop" : "Play hidden", hidden->playing)
                      .fancy_tooltip("Hear the bars under this tape, without lifting it. Only you hear it.")
                      .clicked;
  std::vector<options_bar::OptionEntry<PlayNotesLimit>> limits;
  for (int i = 0; i < 4; ++i) {
    const auto l = static_cast<PlayNotesLimit>(i);
    limits.push_back({std::string(notes_limit_label(l)), l == limit, l});
  }
  r.limit = options_bar::segment_dropdown_tip<PlayNotesLimit>(
      row, "masking_tape_play_limit", std::string(notes_limit_label(limit)) + " ⏷", false,
      std::string("Play only the first note as a memory cue, or choose 2, 3 notes or Full."), std::move(limits));
  std::vector<options_bar::OptionEntry<InstrumentChoice>> instruments;
  const bool is_auto = std::holds_alternative<choice::Auto>(instrument);
  instruments.push_back({"Auto", is_auto, choice::Auto{}});
  // `!is_auto` has to come first: std::get for a fixed choice throws while the variant holds Auto.
  for (PlaybackInstrument i :
       {PlaybackInstrument::ClassicalGuitar, PlaybackInstrument::Piano, PlaybackInstrument::Violin})
    instruments.push_back({std::string(instrument_long_name(i)),
                           !is_auto && std::get<choice::Fixed>(instrument).instrument == i, choice::Fixed{i}});
  r.instrument = options_bar::segment_dropdown<InstrumentChoice>(
      row, "masking_tape_instrument", instrument_chip_label(instrument, hidden->in_use) + " ⏷", false,
      std::move(instruments));
  return r;
}

// Clamping comes before the comparison, so the settings hold the clamped time and the file is
// saved only when one of the three values differs. The tape in hand takes the style and the flash
// time but keeps its shape.
bool apply_tape_controls(TapeControls& armed, const TapeControls& shown, history::HistoryManager& history,
                         const std::optional<mt::MaskingTapeData>& in_hand, const MarkGuard& guard,
                         const std::function<void(const mt::MaskingTapeData&)>& write) {
  armed = shown;
  armed.flash_ms = mt::clamp_flash_ms(armed.flash_ms);
  history::HistoryConfig& c = history.config;
  if (c.last_mask_shape != armed.shape || c.last_mask_style != armed.style || c.last_mask_flash_ms != armed.flash_ms) {
    c.last_mask_shape = armed.shape;
    c.last_mask_style = armed.style;
    c.last_mask_flash_ms = armed.flash_ms;
    history.save();
  }
  if (!in_hand) return false;
  mt::MaskingTapeData updated = *in_hand;
  updated.style = armed.style;
  // Zero is stored as no value: 0 becomes an empty optional, 2000 stays 2000.
  updated.flash_ms = armed.flash_ms == 0 ? std::nullopt : std::optional<uint32_t>(armed.flash_ms);
  return rewrite_mark(guard, *in_hand, updated, write);
}

}  // namespace client::toolbox
