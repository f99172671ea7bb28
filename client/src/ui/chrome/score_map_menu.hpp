#pragma once
// The View menu's entries for the score's part map: which parts the board shows, the dashed part
// lines on the full score, and the split item with the reason it cannot be used, from the score
// map read from the document.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/ui/chrome/menus.hpp"
#include "shared/src/score_map/schema.hpp"

namespace client::ui::chrome {

// Whether the open PDF can be split, as the split item explains it.
enum class SplitCheck : uint8_t { Checking, Splittable, NotEngraved, OneStaffPerSystem, Unreadable };

struct ScoreMapMenuInput {
  const shared::score_map::ScoreMap* map = nullptr;  // the stored map, when the document holds one
  std::vector<uint16_t> shown;       // the parts shown; empty for the full score
  bool part_lines = true;            // the dashed part lines shown on the full score
  bool pdf_loaded = false;           // the document's PDF bytes are in memory
  bool on_dashboard = true;
  bool room_guest = false;           // in a room whose host is someone else
  SplitCheck check = SplitCheck::Checking;
};

inline constexpr std::string_view kPartLinesHover = "Dashed lines on the full score where each player's part ends";

struct ScoreMapRow {
  MenuRow row;
  std::string hover;
};

// The "Part: ..." submenu's rows: "All (Full Score)" then each playable instrument.
std::vector<MenuRow> part_rows(const shared::score_map::ScoreMap& map, const std::vector<uint16_t>& shown);
std::string part_menu_title(const shared::score_map::ScoreMap& map, const std::vector<uint16_t>& shown);
// The entries after the submenu: "Show Part Lines" (with a map) and the split item.
std::vector<ScoreMapRow> score_map_rows(const ScoreMapMenuInput& in);

// What a click on the entries asks for.
struct ScoreMapPick {
  enum class Kind : uint8_t { FullScore, TogglePart, PartLines, Split } kind = Kind::FullScore;
  uint16_t id = 0;
};
// The part row `i` of `part_rows` stands for: none for "All (Full Score)" (and past the last
// row), else the instrument's id.
std::optional<uint16_t> part_row_part(const shared::score_map::ScoreMap& map, std::size_t i);
// What choosing a part asks: the full score for none, else that part shown or hidden.
ScoreMapPick part_pick(std::optional<uint16_t> part);
// The pick for a click on row `i` of `part_rows`, or on row `i` of `score_map_rows`.
ScoreMapPick part_row_pick(const shared::score_map::ScoreMap& map, std::size_t i);
std::optional<ScoreMapPick> entry_pick(const ScoreMapMenuInput& in, std::size_t i);

}  // namespace client::ui::chrome
