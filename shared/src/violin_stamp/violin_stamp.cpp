/*
 * Finds a symbol's family, chip label and plain text from its enumerator number. The rows here,
 * the limits in family and the face table of the stamp layout all depend on that number, so a
 * symbol inserted in the middle means changing all three.
 */
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace shared::violin_stamp {

namespace {
struct Row {
  std::string_view chip, ascii;
};
// The plain texts are not unique: "V" stands for both the up-bow and the fifth position, so a
// symbol cannot be found back from its text.
constexpr std::array<Row, 27> kRows = {{
    {"Down", "n"},
    {"Up", "V"},
    {"\U0001D112", ","},
    {"Fr.", "Fr."},
    {"Pt.", "Pt."},
    {"\u00bd", "1/2 Pos."},
    {"I\u00aa", "I"},
    {"II\u00aa", "II"},
    {"III\u00aa", "III"},
    {"IV\u00aa", "IV"},
    {"V\u00aa", "V"},
    {"VI\u00aa", "VI"},
    {"VII\u00aa", "VII"},
    {"I", "I"},
    {"II", "II"},
    {"III", "III"},
    {"IV", "IV"},
    {"sul G", "sul G"},
    {"sul D", "sul D"},
    {"sul A", "sul A"},
    {"sul E", "sul E"},
    {"+", "+"},
    {"Snap", "snap"},
    {"col legno", "col legno"},
    {"ricochet", "ricochet"},
    {"con sord.", "con sord."},
    {"senza sord.", "senza sord."},
}};
}  // namespace

// Each limit is the last number of its family: 12 is the seventh position, and 13 the first of the
// string symbols.
ViolinStampFamily family(ViolinSymbol s) {
  const int i = static_cast<int>(s);
  if (i <= 4) return ViolinStampFamily::Bow;
  if (i <= 12) return ViolinStampFamily::Position;
  if (i <= 20) return ViolinStampFamily::String;
  return ViolinStampFamily::Articulation;
}

ViolinSymbol default_symbol(ViolinStampFamily f) {
  switch (f) {
    case ViolinStampFamily::Bow: return ViolinSymbol::DownBow;
    case ViolinStampFamily::Position: return ViolinSymbol::HalfPosition;
    case ViolinStampFamily::String: return ViolinSymbol::StringI;
    case ViolinStampFamily::Articulation: return ViolinSymbol::LeftHandPizz;
  }
  // Reached only by a value outside the enumeration.
  return ViolinSymbol::DownBow;
}

std::string_view chip_label(ViolinSymbol s) { return kRows[static_cast<std::size_t>(s)].chip; }
std::string_view ascii_fallback(ViolinSymbol s) { return kRows[static_cast<std::size_t>(s)].ascii; }

}  // namespace shared::violin_stamp
