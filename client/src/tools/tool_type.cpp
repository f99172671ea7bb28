/*
 * Maps tools to their text ids and back, and describes the tools that menus show. Two constant
 * tables hold the data, and the lookups scan them from the front, so a table's order is also the
 * order its span hands out. The favourites helpers go through tool_from_id, so an id is known to
 * them exactly when it has a row in the id table.
 */
#include "client/src/tools/tool_type.hpp"

#include <array>

namespace client::tools {

namespace {

using T = ToolType;

// The ids are written out because they do not follow from the variant names: HairpinGuide is
// "hairpin" and BowDivisionRuler is "bow_division". Stored settings hold these texts, so a changed
// id is no longer recognised in them. The array size must match the number of rows: a row too many
// does not compile, while a row too few leaves a zeroed entry with an empty id, which tool_from_id
// would then match for an empty string.
constexpr std::array<ToolIdRow, 39> kIds{{
    {T::Pen, "pen"},
    {T::MagicPen, "magic_pen"},
    {T::Highlighter, "highlighter"},
    {T::Eraser, "eraser"},
    {T::Text, "text"},
    {T::Comment, "comment"},
    {T::Audio, "audio"},
    {T::Mover, "mover"},
    {T::BarFixer, "bar_fixer"},
    {T::Barre, "barre"},
    {T::Ligado, "ligado"},
    {T::VoiceHighlighter, "voice_highlighter"},
    {T::HairpinGuide, "hairpin"},
    {T::LhStamp, "lh"},
    {T::ZorvStamp, "zorv"},
    {T::StringStamp, "string"},
    {T::NotationStamp, "notation"},
    {T::MetricRuler, "metric_ruler"},
    {T::MaskingTape, "masking_tape"},
    {T::FretboardDiagram, "fretboard"},
    {T::PassageAudition, "passage_audition"},
    {T::Chords, "chords"},
    {T::Staff, "staff"},
    {T::BowStamp, "bow_stamp"},
    {T::BowDivisionRuler, "bow_division"},
    {T::ViolinArticulationStamp, "violin_articulation"},
    {T::ViolinPositionStamp, "violin_position"},
    {T::ViolinStringStamp, "violin_string"},
    {T::ShiftGuide, "shift_guide"},
    {T::ViolinFingerboardDiagram, "violin_fingerboard"},
    {T::ViolinHarmonic, "violin_harmonic"},
    {T::PianoFingeringStamp, "piano_fingering"},
    {T::PianoSubstitutionGuide, "piano_substitution"},
    {T::HandDistributionGuide, "hand_distribution"},
    {T::PianoKeyboardDiagram, "piano_keyboard"},
    {T::PianoPedalLine, "piano_pedal_line"},
    {T::PianoPedalStamp, "piano_pedal_stamp"},
    {T::PianoTouchStamp, "piano_touch"},
    {T::PianoHarmonicVoicing, "piano_harmonic_voicing"},
}};

// The table is a local static, built on the first call and kept until the program ends, so the
// spans and row pointers handed out stay valid.
const std::array<ToolCatalogueRow, 23>& catalogue() {
  using namespace client::theme;
  // The key letters are all different; O, Q, Y and Z are still free in this table. The size must
  // follow the number of rows here too, as a missing row would become a blank entry. An icon is
  // either a painter or a ToolGlyph holding text, and the variant tells the drawing code which one
  // it has.
  static const std::array<ToolCatalogueRow, 23> rows{{
      {"Magic Pen", "W", "Draws like the Pencil. Hold still for a moment to open a dial of other tools.",
       icon_magic_pen, T::MagicPen},
      {"Pencil", "P", "Draw freehand on the score.", icon_pencil, T::Pen},
      {"Highlighter", "H", "Mark a passage in see-through colour.", icon_highlighter, T::Highlighter},
      {"Eraser", "E", "Drag across ink to erase it; click a stamp to delete it.", icon_eraser, T::Eraser},
      {"Text", "T", "Click the score and type.", icon_text, T::Text},
      {"Comment", "C", "Pin a note to a place on the score.", icon_speech, T::Comment},
      {"Audio", "A", "Record a clip and pin it to the score.", icon_audio, T::Audio},
      {"Mover", "V", "Select, move and resize what is on the page.", icon_mover, T::Mover},
      {"Barre", "B", "Drag over the notes a barre holds.", icon_barre_key, T::Barre},
      {"Ligado", "L", "Drag a slur between two notes.", icon_slur, T::Ligado},
      {"Voice Highlighter", "D", "Tap a note or drag along a voice to colour it.", icon_voice, T::VoiceHighlighter},
      {"ZORV Stamp", "S", "Press and drag to a right-hand finger.", icon_hand, T::ZorvStamp},
      {"LH Fingering", "F", "Press and drag to a left-hand finger.", ToolGlyph{"1"}, T::LhStamp},
      {"String Number", "N", "Press and drag to a string.", ToolGlyph{"\u25CE"}, T::StringStamp},
      {"Notation", "M", "Click the score and pick a mark from the palette.", ToolGlyph{"\U0001D110"}, T::NotationStamp},
      {"Metric Ruler", "R", "Drag across a measure to rule its beats.", icon_metric_ruler, T::MetricRuler},
      {"Masking Tape", "K", "Cover part of the score; tap the tape to peek.", icon_masking_tape, T::MaskingTape},
      {"Hairpin & Arrow", "I", "Drag out a crescendo, a decrescendo or an arrow.", icon_hairpin, T::HairpinGuide},
      {"Chords", "J", "Click over a bar to stamp a chord symbol; select one to play it.", ToolGlyph{"C\u2077"},
       T::Chords},
      {"Staff", "X", "Click to place a staff, then click on it to write notes; select one to play it.", icon_staff,
       T::Staff},
      {"Fretboard", "G", "Click the score to place a chord diagram.", icon_fretboard, T::FretboardDiagram},
      {"Passage Audition", "U", "Experimental: drag over music to hear it, a dial naming each note.", icon_audition,
       T::PassageAudition},
      {"Bar Fixer", "", "Click a bar to inspect it, hear it in context and repair a note.", icon_bar_fixer,
       T::BarFixer},
  }};
  return rows;
}

// Reserves room for the case that every id is known, then skips the unknown ones: "pen", "nope",
// "pen" gives Pen twice, so positions in the result need not match positions in the input.
template <class S>
std::vector<ToolType> tools_of(std::span<const S> ids) {
  std::vector<ToolType> out;
  out.reserve(ids.size());
  for (const auto& id : ids)
    if (auto t = tool_from_id(id)) out.push_back(*t);
  return out;
}

}  // namespace

// The numeric value of the tool is the index into the names. A value past the last name, such as
// one cast from a bad byte, gives "?" and not a read beyond the array.
std::string_view tool_name(ToolType tool) {
  static constexpr auto names = tessaline_enum_names(ToolType{});
  const auto i = static_cast<std::size_t>(tool);
  return i < names.size() ? std::string_view(names[i]) : std::string_view("?");
}

std::span<const ToolIdRow> tool_id_table() { return kIds; }

// The returned view points at a string literal, so it may be kept for as long as the program runs.
std::optional<std::string_view> tool_id(ToolType tool) {
  for (const auto& row : kIds)
    if (row.tool == tool) return row.id;
  return std::nullopt;
}

// No two rows share an id, so an id read here and passed back through tool_id gives the same text.
// An empty id matches no row.
std::optional<ToolType> tool_from_id(std::string_view id) {
  for (const auto& row : kIds)
    if (row.id == id) return row.tool;
  return std::nullopt;
}

bool favorite_ids::desktop_knows(std::string_view id) { return tool_from_id(id).has_value(); }

std::vector<ToolType> favorite_ids::tool_for_id(std::span<const std::string> ids) { return tools_of(ids); }

std::span<const ToolCatalogueRow> tool_catalogue() { return catalogue(); }

// Callers must be ready for null, since many tools with an id have no row here: BowStamp, for one,
// is found by tool_id but not by this lookup.
const ToolCatalogueRow* catalogue_row(ToolType tool) {
  for (const auto& row : catalogue())
    if (row.tool == tool) return &row;
  return nullptr;
}

}  // namespace client::tools
