#pragma once
// The window where the user picks the new key or instrument and the pages, is told of the bars
// that cannot move cleanly, and exports. It never changes the transposition while it is drawn:
// the view is worked out first, the window fills a set of choices, and the choices are applied
// after it in a fixed order.
#include <cstdint>
#include <functional>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

#include "client/src/document_actions/transposition.hpp"
#include "client/src/theme/dropdown.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"

namespace client::document_actions {

// The instrument chips: label and semitones.
struct InstrumentChip {
  const char* label;
  int semitones;
};
inline constexpr InstrumentChip kInstrumentChips[] = {
    {"Concert", 0}, {"Bb Instrument", 2}, {"Eb Instrument", 9}, {"F Instrument", 7}};

// What the window shows this frame; nothing of it outlives the frame.
struct TranspositionView {
  bool has_reading = false;
  bool reading_has_pages = false;
  std::size_t page_count = 0;  // the score reading's, which a typed page choice is read against
  std::optional<std::int8_t> printed_key;  // fifths
  std::optional<std::int8_t> shown_key;
  std::size_t left_as_printed = 0;
  // Pages of the choice are still to be drawn in the new key: the next frame goes on, and
  // `left_as_printed` counts the pages drawn so far.
  bool counting = false;
  TranspositionDoubts doubts;
  std::string pages_text;
  std::optional<std::string> pages_error;
  std::string pages_label;
  bool can_export_pdf = false;
  std::optional<std::string> status;
  TranspositionInterval interval;
};

// What the user chose in the window this frame.
struct TranspositionChoices {
  bool close = false;
  std::optional<std::int8_t> picked_key;  // fifths
  int step = 0;                           // -1 or +1
  std::optional<int> instrument;          // semitones
  bool flats = false;                     // starts as the interval's flag
  bool pages_changed = false;
  std::string pages_text;
  bool back_to_original = false;
  bool export_pdf = false;
  std::optional<score_reader::musicxml::ExportFormat> export_format;  // MusicXML or compressed MusicXML
  bool fix_first_doubtful = false;
  bool fix_first_left_as_printed = false;
};

using shared::transposition_session::doubtful_bars_notice;
using shared::transposition_session::left_as_printed_notice;

// The interval from one key to another: the semitones from the first tonic up to the second,
// brought into -5..+6, flats set exactly when the target has six flats.
TranspositionInterval interval_between(std::int8_t from_fifths, std::int8_t to_fifths);
// The key a printed key becomes under an interval, in fifths.
std::int8_t key_moved_by(std::int8_t fifths, TranspositionInterval interval);
// "Eb major / C minor".
std::string key_name(std::int8_t fifths);
// The key dropdown's list: every key from six flats to six sharps by name, the printed one marked
// " · as printed".
std::vector<theme::DropdownItem<score_reader::transposition::KeySignature>> key_choices(std::int8_t printed_fifths);

TranspositionView transposition_view(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in);

// Draws the window (top right of the screen) and returns the choices; none of the state changes.
TranspositionChoices draw_transposition_window(const TranspositionView& view);

struct TranspositionWindowActions {
  std::function<void()> export_pdf;
  std::function<void(score_reader::musicxml::ExportFormat format)> export_musicxml;
  std::function<void()> fix_first_doubtful_bar;
  std::function<void()> fix_first_bar_left_as_printed;
  // The typed page choice stored and read; unset, here.
  std::function<void(std::string_view text)> set_pages;
};

// The choices applied in their order: picked key, pages, back to original, step, instrument,
// flats, the exports, close, the fixes.
void apply_transposition_choices(Transposition& t, const TranspositionView& view, const TranspositionChoices& c,
                                 const TranspositionWindowActions& actions);

}  // namespace client::document_actions
