/*
 * Resolves an instrument choice, consulting the rails only when no instrument is fixed.
 */
#include "shared/src/score_audio/instrument_choice.hpp"

namespace shared::score_audio {

PlaybackInstrument auto_instrument(bool guitar_rail, bool violin_rail) {
  // The guitar is tested first, so with both flags true the result is ClassicalGuitar.
  return guitar_rail ? PlaybackInstrument::ClassicalGuitar : violin_rail ? PlaybackInstrument::Violin : PlaybackInstrument::Piano;
}

PlaybackInstrument instrument_in_use(const InstrumentChoice& choice, bool guitar_rail, bool violin_rail) {
  if (const auto* fixed = std::get_if<choice::Fixed>(&choice)) return fixed->instrument;
  return auto_instrument(guitar_rail, violin_rail);
}

}  // namespace shared::score_audio
