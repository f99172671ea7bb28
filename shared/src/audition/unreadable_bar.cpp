#include "shared/src/audition/unreadable_bar.hpp"

namespace shared::audition {

std::string reason_word(score_reader::notation::Unplayable why) {
  using score_reader::notation::Unplayable;
  switch (why) {
    case Unplayable::UnknownGlyph: return "unknown_glyph";
    case Unplayable::GraceOrCue: return "grace_or_cue";
    case Unplayable::Harmonic: return "harmonic";
    case Unplayable::NoClef: return "no_clef";
    case Unplayable::StrayAccidental: return "stray_accidental";
    case Unplayable::UnreadNote: return "unread_note";
    case Unplayable::Tuplet: return "tuplet";
    case Unplayable::Ottava: return "ottava";
    case Unplayable::DoesNotFill: return "does_not_fill";
    case Unplayable::Ambiguous: return "ambiguous";
    case Unplayable::Empty: return "empty";
    case Unplayable::TabDisagrees: return "tab_disagrees";
    case Unplayable::Unpitched: return "unpitched";
  }
  return "empty";
}

}  // namespace shared::audition
