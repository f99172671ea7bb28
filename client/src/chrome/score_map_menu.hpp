#pragma once
// The View menu's entries for the score's part map: which parts the board shows, the dashed part
// lines on the full score, and the split item with the reason it cannot be used. The map is read
// from the text kept with the document; only what the entries show of it is read here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/chrome/menus.hpp"

namespace client::chrome {

struct MapInstrument {
  uint16_t id = 0;
  std::string name;
};

// The instruments of a stored map, in map order, and the ids that some band of some system
// refers to (the parts a user may choose), in the same order.
struct MapParts {
  std::vector<MapInstrument> instruments;
  std::vector<uint16_t> playable;
};

// None for a text that is not a map of a version this build reads (version 2 and above are
// refused, as is a map missing its instruments or pages).
std::optional<MapParts> read_map_parts(std::string_view json);

// The label of a choice of parts: "Full Score" for none, the one name, two names joined by ", ",
// or "N parts" for three or more. Ids that no instrument has are ignored.
std::string parts_label(const MapParts& map, const std::vector<uint16_t>& selected);

// The choice after a click on part `id`: the clicked part flips and the others stay, in playable
// order; every playable part chosen is the full score (empty). A click on an id that is not
// playable only drops the ids that are not.
std::vector<uint16_t> toggled_parts(const std::vector<uint16_t>& selected, uint16_t id,
                                    const std::vector<uint16_t>& playable);

// Whether the open PDF can be split, as the split item explains it.
enum class SplitCheck : uint8_t { Checking, Splittable, NotEngraved, OneStaffPerSystem, Unreadable, Unavailable };

struct ScoreMapMenuInput {
  std::optional<MapParts> map;       // the stored map, when the document holds one
  std::vector<uint16_t> shown;       // the parts shown; empty for the full score
  bool part_lines = true;            // the dashed part lines shown on the full score
  bool pdf_loaded = false;           // the document's PDF bytes are in memory
  bool on_dashboard = true;
  bool room_guest = false;           // in a room whose host is someone else
  SplitCheck check = SplitCheck::Unavailable;
};

inline constexpr std::string_view kPartLinesHover = "Dashed lines on the full score where each player's part ends";
inline constexpr std::string_view kSplitUnavailable = "Splitting by instrument is not available in this build.";

struct ScoreMapRow {
  MenuRow row;
  std::string hover;
};

// The "Part: ..." submenu's rows: "All (Full Score)" then each playable instrument.
std::vector<MenuRow> part_rows(const MapParts& map, const std::vector<uint16_t>& shown);
std::string part_menu_title(const MapParts& map, const std::vector<uint16_t>& shown);
// The entries after the submenu: "Show Part Lines" (with a map) and the split item.
std::vector<ScoreMapRow> score_map_rows(const ScoreMapMenuInput& in);

// What a click on the entries asks for.
struct ScoreMapPick {
  enum class Kind : uint8_t { FullScore, TogglePart, PartLines, Split } kind = Kind::FullScore;
  uint16_t id = 0;
};
// The pick for a click on row `i` of `part_rows`, or on row `i` of `score_map_rows`.
ScoreMapPick part_row_pick(const MapParts& map, std::size_t i);
std::optional<ScoreMapPick> entry_pick(const ScoreMapMenuInput& in, std::size_t i);

}  // namespace client::chrome
