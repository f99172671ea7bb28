/*
 * Reads the stored part map and turns it, with the current selection and document state, into menu
 * rows and click results. read_map_parts supplies the instruments and playable ids that the part
 * functions work from. Rows and picks are matched by index alone, so part_rows with part_row_pick,
 * and score_map_rows with entry_pick, must keep the same order. An empty selection stands for the
 * full score throughout.
 */
#include "client/src/chrome/score_map_menu.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"

namespace client::chrome {

namespace {

bool has(const std::vector<uint16_t>& ids, uint16_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Negative numbers, fractions and values above 65535 give none; a cast alone would turn 65536 into
// id 0.
std::optional<uint16_t> u16_at(const nlohmann::json& o, const char* key) {
  if (!o.is_object()) return std::nullopt;
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number_unsigned()) return std::nullopt;
  const auto v = it->get<std::uint64_t>();
  if (v > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

MenuRow plain(std::string label, bool enabled = true) {
  MenuRow r;
  r.label = std::move(label);
  r.enabled = enabled;
  return r;
}

}  // namespace

std::optional<MapParts> read_map_parts(std::string_view text) {
  using nlohmann::json;
  const json map = base::json::parse_value(text);
  const std::optional<uint16_t> version = u16_at(map, "version");
  // A version is found only in an object, so the lookups below can rely on the map being one.
  if (!version || *version >= 2) return std::nullopt;
  const auto instruments = map.find("instruments");
  const auto pages = map.find("pages");
  if (instruments == map.end() || !instruments->is_array() || pages == map.end() || !pages->is_array())
    return std::nullopt;
  MapParts out;
  for (const json& i : *instruments) {
    const std::optional<uint16_t> id = u16_at(i, "id");
    const auto name = i.is_object() ? i.find("name") : i.end();
    // One malformed instrument refuses the whole map, whereas malformed pages, systems and bands
    // below are merely skipped.
    if (!id || name == i.end() || !name->is_string()) return std::nullopt;
    out.instruments.push_back({*id, name->get<std::string>()});
  }
  std::vector<uint16_t> referred;
  for (const json& p : *pages) {
    const auto systems = p.is_object() ? p.find("systems") : p.end();
    if (systems == p.end() || !systems->is_array()) continue;
    for (const json& s : *systems) {
      const auto bands = s.is_object() ? s.find("bands") : s.end();
      if (bands == s.end() || !bands->is_array()) continue;
      for (const json& b : *bands)
        if (const auto id = u16_at(b, "instrument_id")) referred.push_back(*id);
    }
  }
  // Walking the instruments rather than the references gives map order and drops unknown ids; the
  // second test drops repeats. Instruments 1, 2, 3 with references 3, 1, 3, 9 give 1, 3.
  for (const MapInstrument& i : out.instruments)
    if (has(referred, i.id) && !has(out.playable, i.id)) out.playable.push_back(i.id);
  return out;
}

std::string parts_label(const MapParts& map, const std::vector<uint16_t>& selected) {
  // These views borrow the names held in the map; the label is copied out before returning.
  std::vector<std::string_view> names;
  for (const MapInstrument& i : map.instruments)
    if (has(selected, i.id)) names.push_back(i.name);
  if (names.empty()) return "Full Score";
  if (names.size() == 1) return std::string(names[0]);
  if (names.size() == 2) return fmt::format("{}, {}", names[0], names[1]);
  return fmt::format("{} parts", names.size());
}

std::vector<uint16_t> toggled_parts(const std::vector<uint16_t>& selected, uint16_t id,
                                    const std::vector<uint16_t>& playable) {
  std::vector<uint16_t> out;
  const bool playable_id = has(playable, id);
  for (uint16_t p : playable)
    if (playable_id ? (p == id) != has(selected, p) : has(selected, p)) out.push_back(p);
  // Clicking 3 in that case would select all three, which is stored as empty. With a single
  // playable part, clicking it therefore stays on the full score.
  if (playable_id && out.size() == playable.size()) out.clear();
  return out;
}

std::string part_menu_title(const MapParts& map, const std::vector<uint16_t>& shown) {
  return "Part: " + parts_label(map, shown);
}

std::vector<MenuRow> part_rows(const MapParts& map, const std::vector<uint16_t>& shown) {
  std::vector<MenuRow> rows;
  MenuRow all = plain("All (Full Score)");
  all.selected = shown.empty();
  rows.push_back(std::move(all));
  for (uint16_t id : map.playable) {
    const auto it = std::find_if(map.instruments.begin(), map.instruments.end(),
                                 [&](const MapInstrument& i) { return i.id == id; });
    // Relies on every playable id having an instrument, as read_map_parts ensures; a map built by
    // hand must keep to this.
    MenuRow r = plain(it->name);
    r.selected = has(shown, id);
    rows.push_back(std::move(r));
  }
  return rows;
}

ScoreMapPick part_row_pick(const MapParts& map, std::size_t i) {
  // Row 0 is the full score, so row 2 is playable[1]. An index past the end also falls back to the
  // full score.
  if (i == 0 || i > map.playable.size()) return {ScoreMapPick::Kind::FullScore, 0};
  return {ScoreMapPick::Kind::TogglePart, map.playable[i - 1]};
}

std::vector<ScoreMapRow> score_map_rows(const ScoreMapMenuInput& in) {
  std::vector<ScoreMapRow> rows;
  if (in.map) {
    MenuRow lines = plain("Show Part Lines");
    lines.ticked = in.part_lines;
    rows.push_back({std::move(lines), std::string(kPartLinesHover)});
  }
  MenuRow split = plain(std::string(in.map ? "Edit Part Map\u2026" : "Split by Instrument\u2026") + "  (Experimental)");
  std::string hover;
  // These conditions come before the check result, so a guest sees the host rule and not a remark
  // about the PDF.
  if (!in.pdf_loaded || in.on_dashboard) {
    split.enabled = false;
  } else if (in.room_guest) {
    split.enabled = false;
    hover = "Only the room's host can split the score or change its part map.";
  } else {
    switch (in.check) {
      // The item stays enabled during the check; the hover only explains the wait.
      case SplitCheck::Checking: hover = "Checking whether this PDF is engraved\u2026"; break;
      case SplitCheck::Unavailable:
        split.enabled = false;
        hover = std::string(kSplitUnavailable);
        break;
      case SplitCheck::NotEngraved:
        // An existing map can still be edited, so this result and the next two block only a first
        // split. Unavailable blocks both.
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
  // Rebuilding the rows applies the same enabled rule as the menu, so a disabled row gives no
  // pick. Row 0 is the part lines with a map, but the split item without one.
  const std::vector<ScoreMapRow> rows = score_map_rows(in);
  if (i >= rows.size() || !rows[i].row.enabled) return std::nullopt;
  if (in.map && i == 0) return ScoreMapPick{ScoreMapPick::Kind::PartLines, 0};
  return ScoreMapPick{ScoreMapPick::Kind::Split, 0};
}

}  // namespace client::chrome
