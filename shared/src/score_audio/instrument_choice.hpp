#pragma once
// Which instrument sounds a played passage, and how much of it.
#include <variant>

#include "base/src/fields.hpp"

namespace shared::score_audio {

enum class PlaybackInstrument { ClassicalGuitar, Piano, Violin };
TESSALINE_ENUM(PlaybackInstrument, ClassicalGuitar, Piano, Violin)
constexpr bool tessaline_enum_names_only(PlaybackInstrument) { return true; }  // JSON: the name as a string

namespace choice {
// The instrument follows the tool rail in view.
struct Auto {
  TESSALINE_RECORD(Auto)
  bool operator==(const Auto&) const = default;
};
struct Fixed {
  PlaybackInstrument instrument = PlaybackInstrument::Piano;
  TESSALINE_NEWTYPE(Fixed, instrument)
  bool operator==(const Fixed&) const = default;
};
}  // namespace choice

using InstrumentChoice = std::variant<choice::Auto, choice::Fixed>;

// The instrument of an automatic choice is the one of the secondary tool rail in view: the
// classical guitar with the guitar rail, else the violin with the violin rail, else the piano.
PlaybackInstrument auto_instrument(bool guitar_rail, bool violin_rail);
// A fixed choice gives its instrument; an automatic one follows the rails as above.
PlaybackInstrument instrument_in_use(const InstrumentChoice& choice, bool guitar_rail, bool violin_rail);

enum class PlayNotesLimit { One, Two, Three, Full };
TESSALINE_ENUM(PlayNotesLimit, One, Two, Three, Full)

}  // namespace shared::score_audio
