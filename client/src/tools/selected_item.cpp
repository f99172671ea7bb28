/*
 * Answers questions about a selection kind by using the enum value as an index into one constant
 * table, and builds a selection from a runtime kind through a second table of function pointers.
 * The enum, the variant's alternatives and the rows share one order, so a new kind goes in at the
 * same position in all three and raises kSelKindCount. The lookups check no bounds: a value
 * outside the enum reads past the tables.
 */
#include "client/src/tools/selected_item.hpp"

#include <array>
#include <utility>

namespace client::tools {

namespace {

// `whole` is the kind itself for a whole mark and the mark's kind for a handle, so applying
// whole_of twice gives the same result as once.
struct Row {
  std::string_view name;
  std::string_view map;
  SelKind whole;
};
using K = SelKind;

// Order matters and the compiler doesn't check it: BarreEnd has the value 3 and so must be the
// fourth row. A row too few still compiles and leaves the last one with empty texts and `whole` at
// Stroke.
constexpr std::array<Row, kSelKindCount> kRows{{
    {"Stroke", "strokes_map", K::Stroke},
    {"Text", "texts_map", K::Text},
    {"BarreStart", "barres_map", K::Barre},
    {"BarreEnd", "barres_map", K::Barre},
    {"Barre", "barres_map", K::Barre},
    {"LigadoStart", "ligados_map", K::Ligado},
    {"LigadoEnd", "ligados_map", K::Ligado},
    {"LigadoBow", "ligados_map", K::Ligado},
    {"Ligado", "ligados_map", K::Ligado},
    {"Comment", "comments_map", K::Comment},
    {"Audio", "audios_map", K::Audio},
    {"ZorvStamp", "zorv_stamps_map", K::ZorvStamp},
    {"LhStamp", "lh_stamps_map", K::LhStamp},
    {"StringStamp", "string_stamps_map", K::StringStamp},
    {"AccidentalStamp", "accidental_stamps_map", K::AccidentalStamp},
    {"VoiceHighlight", "voice_highlights_map", K::VoiceHighlight},
    {"FretboardDiagram", "fretboard_diagrams_map", K::FretboardDiagram},
    {"NotationStamp", "notation_stamps_map", K::NotationStamp},
    {"MetricRulerStart", "metric_rulers_map", K::MetricRuler},
    {"MetricRulerEnd", "metric_rulers_map", K::MetricRuler},
    {"MetricRuler", "metric_rulers_map", K::MetricRuler},
    {"MaskingTapeStart", "masks_map", K::MaskingTape},
    {"MaskingTapeEnd", "masks_map", K::MaskingTape},
    {"MaskingTape", "masks_map", K::MaskingTape},
    {"ViolinStamp", "violin_stamps_map", K::ViolinStamp},
    {"ViolinGuideStart", "violin_guides_map", K::ViolinGuide},
    {"ViolinGuideEnd", "violin_guides_map", K::ViolinGuide},
    {"ViolinGuide", "violin_guides_map", K::ViolinGuide},
    {"ViolinFingerboard", "violin_fingerboards_map", K::ViolinFingerboard},
    {"ViolinHarmonic", "violin_harmonics_map", K::ViolinHarmonic},
    {"ChordStamp", "chord_stamps_map", K::ChordStamp},
    {"StaffBar", "staff_bars_map", K::StaffBar},
    {"PianoStamp", "piano_stamps_map", K::PianoStamp},
    {"HairpinGuideStart", "hairpin_guides_map", K::HairpinGuide},
    {"HairpinGuideEnd", "hairpin_guides_map", K::HairpinGuide},
    {"HairpinGuideAperture", "hairpin_guides_map", K::HairpinGuide},
    {"HairpinGuide", "hairpin_guides_map", K::HairpinGuide},
    {"PianoGuideStart", "piano_guides_map", K::PianoGuide},
    {"PianoGuideEnd", "piano_guides_map", K::PianoGuide},
    {"PianoGuide", "piano_guides_map", K::PianoGuide},
    {"PianoGuideNotch", "piano_guides_map", K::PianoGuide},
    {"PianoMark", "piano_marks_map", K::PianoMark},
    {"PianoKeyboard", "piano_keyboards_map", K::PianoKeyboard},
}};

const Row& row(SelKind k) { return kRows[static_cast<std::size_t>(k)]; }

// One maker per kind, by the kind's index.
template <std::size_t... I>
constexpr auto makers(std::index_sequence<I...>) {
  using Maker = SelectedItem (*)(std::string);
  // The unary plus turns each captureless lambda into a plain function pointer, giving all entries
  // one element type. Each alternative is built from the id alone, so a notch keeps its default of
  // 0.
  return std::array<Maker, sizeof...(I)>{
      +[](std::string id) { return SelectedItem{std::in_place_index<I>, std::move(id)}; }...};
}
constexpr auto kMakers = makers(std::make_index_sequence<kSelKindCount>{});

}  // namespace

SelectedItem selection_of(SelKind kind, std::string id) {
  return kMakers[static_cast<std::size_t>(kind)](std::move(id));
}

std::string_view sel_kind_name(SelKind kind) { return row(kind).name; }
std::string_view map_of(SelKind kind) { return row(kind).map; }
SelKind whole_of(SelKind kind) { return row(kind).whole; }

}  // namespace client::tools
