/*
 * Builds the rows of the part menu and the score map menu, and turns a row index back into a
 * ScoreMapPick. Nothing is stored between the two steps: each call works from the map or input it
 * is given, so an index means the same row only while that input is unchanged. Rows and picks are
 * written separately, and a row added or moved in one needs the same change in the other.
 */
#include "client/src/ui/chrome/score_map_menu.hpp"

#include <algorithm>

#include "shared/src/score_map/layout.hpp"

namespace client::ui::chrome {

namespace {

bool has(const std::vector<uint16_t>& ids, uint16_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

MenuRow plain(std::string label, bool enabled = true) {
  MenuRow r;
  r.label = std::move(label);
  r.enabled = enabled;
  return r;
}

}  // namespace

std::string part_menu_title(const shared::score_map::ScoreMap& map, const std::vector<uint16_t>& shown) {
  return "Part: " + shared::score_map::layout::parts_label(map, shown);
}

std::vector<MenuRow> part_rows(const shared::score_map::ScoreMap& map, const std::vector<uint16_t>& shown) {
  std::vector<MenuRow> rows;
  MenuRow all = plain("All (Full Score)");
  // An empty list of shown parts stands for the full score.
  all.selected = shown.empty();
  rows.push_back(std::move(all));
  // part_row_part counts through playable_ids, so that list has to run in the same order as these
  // instruments.
  for (const auto& i : map.playable_instruments()) {
    MenuRow r = plain(i.name);
    r.selected = has(shown, i.id);
    rows.push_back(std::move(r));
  }
  return rows;
}

std::optional<uint16_t> part_row_part(const shared::score_map::ScoreMap& map, std::size_t i) {
  const std::vector<uint16_t> playable = map.playable_ids();
  // Row 0 is the full score, so parts start at 1: with three playable parts, rows 1 to 3 give
  // entries 0 to 2, and row 4 gives none.
  if (i == 0 || i > playable.size()) return std::nullopt;
  return playable[i - 1];
}

ScoreMapPick part_pick(std::optional<uint16_t> part) {
  // The 0 only fills the part field, which has no meaning for the full score.
  if (!part) return {ScoreMapPick::Kind::FullScore, 0};
  return {ScoreMapPick::Kind::TogglePart, *part};
}

ScoreMapPick part_row_pick(const shared::score_map::ScoreMap& map, std::size_t i) {
  return part_pick(part_row_part(map, i));
}

std::vector<ScoreMapRow> score_map_rows(const ScoreMapMenuInput& in) {
  std::vector<ScoreMapRow> rows;
  // Without a map this row is left out and the split row moves up to index 0, which entry_pick
  // allows for.
  if (in.map) {
    MenuRow lines = plain("Show Part Lines");
    lines.ticked = in.part_lines;
    rows.push_back({std::move(lines), std::string(kPartLinesHover)});
  }
  MenuRow split = plain(std::string(in.map ? "Edit Part Map\u2026" : "Split by Instrument\u2026") + "  (Experimental)");
  std::string hover;
  // The order of the tests decides which reason is shown: with no PDF or on the dashboard there is
  // none, and a room guest reads about the host whatever the check found.
  if (!in.pdf_loaded || in.on_dashboard) {
    split.enabled = false;
  } else if (in.room_guest) {
    split.enabled = false;
    hover = "Only the room's host can split the score or change its part map.";
  } else {
    switch (in.check) {
      // The row stays enabled while the check is still running.
      case SplitCheck::Checking: hover = "Checking whether this PDF is engraved\u2026"; break;
      case SplitCheck::NotEngraved:
        // With a map in place the row edits that map, so a bad check result neither disables it
        // nor explains anything.
        if (in.map) break;
        split.enabled = false;
        hover = "This PDF is a scanned image. Splitting by instrument needs an engraved PDF.";
        break;
      case SplitCheck::OneStaffPerSystem:
        if (in.map) break;
        split.enabled = false;
        hover = "This PDF has one staff per system, so there is nothing to split.";
        break;
      case SplitCheck::Unreadable:
        if (in.map) break;
        split.enabled = false;
        hover = "This PDF could not be read.";
        break;
      case SplitCheck::Splittable: break;
    }
  }
  rows.push_back({std::move(split), std::move(hover)});
  return rows;
}

std::optional<ScoreMapPick> entry_pick(const ScoreMapMenuInput& in, std::size_t i) {
  // The rows are rebuilt so that a disabled row gives no pick, by the same rules that greyed it.
  const std::vector<ScoreMapRow> rows = score_map_rows(in);
  if (i >= rows.size() || !rows[i].row.enabled) return std::nullopt;
  // With a map, index 0 is the part lines and 1 the split; without one, index 0 is the split.
  if (in.map && i == 0) return ScoreMapPick{ScoreMapPick::Kind::PartLines, 0};
  return ScoreMapPick{ScoreMapPick::Kind::Split, 0};
}

}  // namespace client::ui::chrome
