#pragma once
// A bowed-string stamp as it is stored: one bowing, position, string or articulation sign.
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"

namespace shared::violin_stamp {

enum class ViolinSymbol {
  DownBow,
  UpBow,
  Retake,
  Frog,
  Tip,
  HalfPosition,
  Pos1,
  Pos2,
  Pos3,
  Pos4,
  Pos5,
  Pos6,
  Pos7,
  StringI,
  StringII,
  StringIII,
  StringIV,
  SulG,
  SulD,
  SulA,
  SulE,
  LeftHandPizz,
  SnapPizz,
  ColLegno,
  Ricochet,
  ConSord,
  SenzaSord
};
TESSALINE_ENUM(ViolinSymbol, DownBow, UpBow, Retake, Frog, Tip, HalfPosition, Pos1, Pos2, Pos3, Pos4, Pos5, Pos6, Pos7,
               StringI, StringII, StringIII, StringIV, SulG, SulD, SulA, SulE, LeftHandPizz, SnapPizz, ColLegno,
               Ricochet, ConSord, SenzaSord)
constexpr bool tessaline_enum_names_only(ViolinSymbol) { return true; }  // JSON: the name as a string

enum class ViolinStampFamily { Bow, Position, String, Articulation };
TESSALINE_ENUM(ViolinStampFamily, Bow, Position, String, Articulation)

ViolinStampFamily family(ViolinSymbol s);
ViolinSymbol default_symbol(ViolinStampFamily f);
std::string_view chip_label(ViolinSymbol s);
std::string_view ascii_fallback(ViolinSymbol s);

struct ViolinStampData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};
  ViolinSymbol symbol = ViolinSymbol::DownBow;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float size = 20.0f;
  TESSALINE_RECORD(ViolinStampData, id, author, page_index, pos, symbol, color, size)
  TESSALINE_FIELD_OPTIONS(base::defaulted("color"), base::defaulted("size"))
  bool operator==(const ViolinStampData&) const = default;

  // The stamp with another symbol of its family; none across families (defined beside the
  // stamp's layout).
  std::optional<ViolinStampData> with_symbol(ViolinSymbol other) const;
  // Down-bow and up-bow swapped; none for other symbols.
  std::optional<ViolinStampData> flipped() const;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }
};

}  // namespace shared::violin_stamp
