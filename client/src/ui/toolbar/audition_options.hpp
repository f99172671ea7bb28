#pragma once
// The passage audition's option row, and the one rule that turns an "Auto" instrument choice
// into the instrument that sounds: the instrument of the tool rail in view.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "shared/src/audition_room/audition_room.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"

namespace client::ui::toolbar {

using shared::score_audio::InstrumentChoice;
using shared::score_audio::PlaybackInstrument;

// The secondary rails in view, numbered 0 guitar, 1 music, 2 violin, 3 piano, 4 favourites.
using RailsShown = std::array<bool, 5>;
// Guitar with the guitar rail, violin with the violin rail, else piano: the options bar's one
// rule, by rail index.
PlaybackInstrument auto_instrument(const RailsShown& rails);
PlaybackInstrument instrument_in_use(const InstrumentChoice& choice, const RailsShown& rails);
// The audition's instrument number: guitar 0, piano 1, violin 2.
uint8_t instrument_number(PlaybackInstrument instrument);
std::string_view instrument_short_name(PlaybackInstrument instrument);  // "Guitar", "Piano", "Violin"
std::string_view instrument_long_name(PlaybackInstrument instrument);   // "Classical guitar", ...
// On Auto "Auto: " and the long name of the instrument in use, else the fixed one's long name:
// the closed instrument chips and the audition's options read it.
std::string instrument_chip_label(const InstrumentChoice& choice, PlaybackInstrument in_use);

using shared::audition_room::AuditionAudience;
std::string_view audience_label(AuditionAudience a);

// The speeds the list offers.
inline constexpr std::array<float, 5> kAuditionSpeeds = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f};

struct AuditionValues {
  bool playing = false, can_play = false, started = false;
  InstrumentChoice instrument = shared::score_audio::choice::Auto{};
  PlaybackInstrument in_use = PlaybackInstrument::Piano;
  float speed = 1.0f;
  uint16_t base_bpm = 100;
  bool solfege = false;
  bool doubtful_sound = true;
  bool room_host = false;
  AuditionAudience audience = AuditionAudience::JustMe;
  bool bars_selected = false;
  std::optional<std::string> unverified_note;
  std::vector<std::string> unverified_lines;
};

struct AuditionReport {
  bool play_pause = false, stop = false, note_names = false, doubtful = false, clear = false;
  std::optional<InstrumentChoice> instrument;
  std::optional<float> speed;
  std::optional<uint16_t> tempo;
  std::optional<AuditionAudience> audience;
  theme::Rect badge{};  // where the experimental badge was painted
};

// The entries of the instrument list, first "Auto: " and the instrument in use's long name.
struct InstrumentEntry {
  std::string label;
  bool ticked = false;
  InstrumentChoice value;
};
std::vector<InstrumentEntry> instrument_entries(const InstrumentChoice& choice, PlaybackInstrument in_use);
// The speed entries with the one equal to the current speed ticked (none for a speed between).
std::vector<ui::toolbar::OptionEntry<float>> speed_entries(float speed);
std::string play_tooltip(const AuditionValues& v);

AuditionReport show_audition_row(ui::toolbar::Row& row, const AuditionValues& v, theme::AppTheme theme);

}  // namespace client::ui::toolbar
