/*
 * Looks up and stores the score map, and guards its reading from JSON. Reading goes in stages,
 * each of which can end it: the version alone, the full record, then a check that the coordinates
 * are finite. Lookups scan their lists and return pointers into the map, which last only while
 * those lists are unchanged.
 */
#include "shared/src/score_map/schema.hpp"

#include <cmath>

#include "base/src/json_codec.hpp"

TESSALINE_JSON_CODEC(shared::score_map::VersionOnly)
TESSALINE_JSON_CODEC(shared::score_map::ScoreMap)

namespace shared::score_map {

const Instrument* ScoreMap::instrument(uint16_t id) const {
  for (const auto& i : instruments)
    if (i.id == id) return &i;
  return nullptr;
}

const PageMap* ScoreMap::page(uint32_t index) const {
  for (const auto& p : pages)
    if (p.index == index) return &p;
  return nullptr;
}

PageMap* ScoreMap::page(uint32_t index) {
  for (auto& p : pages)
    if (p.index == index) return &p;
  return nullptr;
}

std::vector<Instrument> ScoreMap::playable_instruments() const {
  std::vector<Instrument> out;
  // Stops searching at the first band that names the instrument, so each entry is added at most
  // once and bands whose id has no instrument add nothing.
  for (const auto& i : instruments) {
    bool used = false;
    for (const auto& p : pages) {
      for (const auto& s : p.systems) {
        for (const auto& b : s.bands)
          if (b.instrument_id == i.id) {
            used = true;
            break;
          }
        if (used) break;
      }
      if (used) break;
    }
    if (used) out.push_back(i);
  }
  return out;
}

std::vector<uint16_t> ScoreMap::playable_ids() const {
  std::vector<uint16_t> out;
  for (const auto& i : playable_instruments()) out.push_back(i.id);
  return out;
}

std::string ScoreMap::to_json() const { return base::json::write(*this, base::json::WriteOptions{true}); }

namespace {

// Whether every coordinate is a finite number. A number beyond the range of f32 ("1e39") reads
// as infinite and would be written back as null, which no longer reads as a map.
bool coordinates_finite(const ScoreMap& m) {
  auto rect = [](const NormRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
  };
  for (const PageMap& p : m.pages)
    for (const SystemMap& s : p.systems) {
      // The header is checked only when present, since a system may have none.
      if (!rect(s.bounds) || (s.header && !rect(*s.header))) return false;
      for (const Band& b : s.bands)
        if (!std::isfinite(b.top) || !std::isfinite(b.bottom)) return false;
      for (const Marking& k : s.markings)
        if (!rect(k.rect)) return false;
    }
  return true;
}

}  // namespace

std::variant<ScoreMap, ScoreMapJsonError> from_json(std::string_view text) {
  // The version is read by itself so that a newer map is reported as unsupported even if its other
  // fields no longer fit this record.
  auto version = base::json::read<VersionOnly>(text);
  if (!version) return ScoreMapJsonError{ParseFailure{version.error()}};
  // A text with version 2 gives an error carrying the 2, and the full record is never read.
  if (version->version >= 2) return ScoreMapJsonError{UnsupportedVersion{version->version}};
  auto map = base::json::read<ScoreMap>(text);
  if (!map) return ScoreMapJsonError{ParseFailure{map.error()}};
  // Reported as a parse failure, so callers handle it like malformed text.
  if (!coordinates_finite(*map)) return ScoreMapJsonError{ParseFailure{"a coordinate is out of the range of f32"}};
  return std::move(*map);
}

std::optional<ScoreMap> read_map(std::string_view text) {
  auto got = from_json(text);
  // Both kinds of error end as an empty result; a caller that needs the reason must use the
  // function above.
  if (auto* m = std::get_if<ScoreMap>(&got)) return std::move(*m);
  return std::nullopt;
}

}  // namespace shared::score_map
