/*
 * Ties each kind of mark, at compile time, to three things: its record type, the name of its
 * document map and its table in the sidecar state. Generic code takes one of the constants as an
 * argument, reads the type from Record, finds the stored entry through map and reaches the mirror
 * through table(state), as rewrite in mover_records.hpp does. Code that must touch every kind goes
 * through for_each_kind instead. A new kind therefore needs its constant, a higher kMarkKindCount
 * and its own call in for_each_kind.
 */
#pragma once
// The 26 kinds of placed mark: each record type with the document map that holds it and the
// table of the sidecar state that mirrors that map. The state's other tables (score patches and
// the rest) are not needed here, so their records' headers are left out.
#include <string_view>
#include <type_traits>

#include "client/src/model/comment_data.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/model/stamps.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::tools {

// Member is a pointer to a data member of the state, given as a template argument, so the table is
// chosen at compile time and each kind is a type of its own. It is declared auto because the
// tables differ in type. The map name is the one value held at run time.
template <class R, auto Member>
struct MarkKind {
  using Record = R;
  // Views a string literal in the constants below, so it stays valid for the whole run.
  std::string_view map;
  // Returns a reference into the state passed in, not a copy: kinds::text.table(s) is s.texts
  // itself, and a change through it changes the state.
  static auto& table(sidecar::SidecarState& s) { return s.*Member; }
  static const auto& table(const sidecar::SidecarState& s) { return s.*Member; }
};

namespace kinds {
namespace sh = ::shared;
using S = sidecar::SidecarState;
// The map name and the member are paired by hand. The compiler checks that the member exists, but
// a misspelt name still compiles and would look up another map.
inline constexpr MarkKind<model::StrokeData, &S::strokes> stroke{"strokes_map"};
inline constexpr MarkKind<model::TextData, &S::texts> text{"texts_map"};
inline constexpr MarkKind<model::BarreData, &S::barres> barre{"barres_map"};
inline constexpr MarkKind<model::LigadoData, &S::ligados> ligado{"ligados_map"};
inline constexpr MarkKind<model::CommentData, &S::comments> comment{"comments_map"};
inline constexpr MarkKind<model::AudioData, &S::audios> audio{"audios_map"};
inline constexpr MarkKind<model::ZorvStampData, &S::zorv_stamps> zorv{"zorv_stamps_map"};
inline constexpr MarkKind<model::LhStampData, &S::lh_stamps> lh{"lh_stamps_map"};
inline constexpr MarkKind<model::StringStampData, &S::string_stamps> string_stamp{"string_stamps_map"};
inline constexpr MarkKind<model::AccidentalStampData, &S::accidental_stamps> accidental{"accidental_stamps_map"};
inline constexpr MarkKind<model::VoiceHighlightData, &S::voice_highlights> voice{"voice_highlights_map"};
inline constexpr MarkKind<model::FretboardDiagramData, &S::fretboard_diagrams> fretboard{"fretboard_diagrams_map"};
inline constexpr MarkKind<sh::piano_guide::PianoGuideData, &S::piano_guides> piano_guide{"piano_guides_map"};
inline constexpr MarkKind<sh::piano_stamp::PianoStampData, &S::piano_stamps> piano_stamp{"piano_stamps_map"};
inline constexpr MarkKind<sh::chord_symbol::ChordStampData, &S::chord_stamps> chord{"chord_stamps_map"};
// The constant's name differs from its storage here: kinds::tape goes with masks_map and the masks
// table.
inline constexpr MarkKind<sh::masking_tape::MaskingTapeData, &S::masks> tape{"masks_map"};
inline constexpr MarkKind<sh::metric_ruler::MetricRulerData, &S::metric_rulers> ruler{"metric_rulers_map"};
inline constexpr MarkKind<sh::violin_guide::ViolinGuideData, &S::violin_guides> violin_guide{"violin_guides_map"};
inline constexpr MarkKind<sh::violin_stamp::ViolinStampData, &S::violin_stamps> violin_stamp{"violin_stamps_map"};
inline constexpr MarkKind<sh::hairpin_guide::HairpinGuideData, &S::hairpin_guides> hairpin{"hairpin_guides_map"};
inline constexpr MarkKind<sh::notation_stamp::NotationStampData, &S::notation_stamps> notation{"notation_stamps_map"};
inline constexpr MarkKind<sh::piano_keyboard::PianoKeyboardData, &S::piano_keyboards> keyboard{"piano_keyboards_map"};
inline constexpr MarkKind<sh::violin_harmonic::ViolinHarmonicData, &S::violin_harmonics> harmonic{
    "violin_harmonics_map"};
// Comes from the same shared module as keyboard, yet has its own record, map and table.
inline constexpr MarkKind<sh::piano_keyboard::PianoMarkData, &S::piano_marks> piano_mark{"piano_marks_map"};
inline constexpr MarkKind<sh::violin_fingerboard::ViolinFingerboardData, &S::violin_fingerboards> fingerboard{
    "violin_fingerboards_map"};
inline constexpr MarkKind<sh::staff_bar::StaffBarData, &S::staff_bars> staff{"staff_bars_map"};
}  // namespace kinds

// Written by hand, so it has to change together with the constants above and the calls below.
inline constexpr int kMarkKindCount = 26;

// Calls f(kind) for each of the 26 kinds in table order. Each call is written out: a tuple of the
// kinds would be built and checked in every file that includes this header.
template <class F>
void for_each_kind(F&& f) {
  // f is called by name and not forwarded, since it is used again for the next kind. Each argument
  // has a different type, so f needs a generic parameter or overloads. Its result is dropped, so
  // it cannot end the walk early.
  f(kinds::stroke);
  f(kinds::text);
  f(kinds::barre);
  f(kinds::ligado);
  f(kinds::comment);
  f(kinds::audio);
  f(kinds::zorv);
  f(kinds::lh);
  f(kinds::string_stamp);
  f(kinds::accidental);
  f(kinds::voice);
  f(kinds::fretboard);
  f(kinds::piano_guide);
  f(kinds::piano_stamp);
  f(kinds::chord);
  f(kinds::tape);
  f(kinds::ruler);
  f(kinds::violin_guide);
  f(kinds::violin_stamp);
  f(kinds::hairpin);
  f(kinds::notation);
  f(kinds::keyboard);
  f(kinds::harmonic);
  f(kinds::piano_mark);
  f(kinds::fingerboard);
  f(kinds::staff);
}

}  // namespace client::tools
