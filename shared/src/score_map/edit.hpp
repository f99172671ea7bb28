#pragma once
// The user's corrections of a score map, one value per action, applied to a copy of the map.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "shared/src/score_map/schema.hpp"

namespace shared::score_map::edit {

// `page` is a page's `index`; `system`, `upper_band`, `band` and `marking` are positions.
struct MoveBoundary {
  uint32_t page = 0, system = 0, upper_band = 0;
  float y = 0;
};
struct MoveEdge {
  Edge edge = Edge::Left;
  uint32_t page = 0, system = 0;
  float value = 0;
};
struct MoveHeaderTop {
  uint32_t page = 0, system = 0;
  float top = 0;
};
struct RemoveSystem {
  uint32_t page = 0, system = 0;
};
struct SplitBand {
  uint32_t page = 0, system = 0, band = 0;
  float y = 0;
};
struct AddInstrument {
  std::string name, abbrev;
};
struct RenameInstrument {
  uint16_t id = 0;
  std::string name, abbrev;
};
struct MergeInstruments {
  uint16_t into = 0, from = 0;
};
struct AssignBand {
  uint16_t instrument = 0;
  uint32_t page = 0, system = 0, band = 0;
};
struct AddMarking {
  uint32_t page = 0, system = 0;
  std::string text;
  NormRect rect;
  MarkingKind kind = MarkingKind::other;
};
struct RemoveMarking {
  uint32_t page = 0, system = 0, marking = 0;
};
struct EditMarking {
  MarkingKind kind = MarkingKind::other;
  uint32_t page = 0, system = 0, marking = 0;
  std::string text;
};

// The index is the edit's tag.
using ScoreMapEdit =
    std::variant<MoveBoundary, MoveEdge, MoveHeaderTop, RemoveSystem, SplitBand, AddInstrument, RenameInstrument,
                 MergeInstruments, AssignBand, AddMarking, RemoveMarking, EditMarking>;

enum class EditError : uint8_t {
  PageGone,
  SystemGone,
  BandGone,
  InstrumentGone,
  MarkingGone,
  BadPosition,
  SameInstrument,
  EmptyName
};
// The sentence the editor shows.
std::string_view message(EditError e);

// The edited copy of `map`, or why the edit is refused (the map is never changed).
std::variant<ScoreMap, EditError> apply(const ScoreMap& map, const ScoreMapEdit& edit);

// Trimmed of Unicode white space at both ends.
std::string trimmed(std::string_view text);
// The id a new instrument takes: one more than the largest, or, once 65535 is taken, the
// smallest id no instrument has; 0 for an empty list.
uint16_t next_id(const std::vector<Instrument>& instruments);

}  // namespace shared::score_map::edit
