#pragma once
// The score map: which systems each page of an engraved score holds, which horizontal strip
// ("band") of each system belongs to which instrument, and the text markings above a system. All
// coordinates are page-normalised 32-bit floats (0 at the left and top edge, 1 at the right and
// bottom). Its one stored form is a compact JSON text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/document_geometry/geometry.hpp"

namespace shared::score_map {

using document_geometry::Edge;
using document_geometry::NormRect;

struct Instrument {
  uint16_t id = 0;
  std::string name;
  std::string abbrev;
  uint8_t staves = 0;
  TESSALINE_RECORD(Instrument, id, name, abbrev, staves)
  TESSALINE_FIELD_OPTIONS(base::defaulted("abbrev"))
  friend bool operator==(const Instrument&, const Instrument&) = default;
};

struct Band {
  uint16_t instrument_id = 0;
  float top = 0;
  float bottom = 0;
  TESSALINE_RECORD(Band, instrument_id, top, bottom)
  friend bool operator==(const Band&, const Band&) = default;
};

// The names are the stored texts.
enum class MarkingKind : uint8_t { rehearsal, tempo, measure_number, other };
TESSALINE_ENUM(MarkingKind, rehearsal, tempo, measure_number, other)

struct Marking {
  MarkingKind kind = MarkingKind::other;
  NormRect rect;
  std::string text;
  TESSALINE_RECORD(Marking, kind, rect, text)
  TESSALINE_FIELD_OPTIONS(base::defaulted("text"))
  friend bool operator==(const Marking&, const Marking&) = default;
};

struct SystemMap {
  NormRect bounds;
  std::optional<NormRect> header;
  std::vector<Band> bands;
  std::vector<Marking> markings;
  bool needs_review = false;
  TESSALINE_RECORD(SystemMap, bounds, header, bands, markings, needs_review)
  TESSALINE_FIELD_OPTIONS(base::defaulted("header"), base::defaulted("markings"), base::defaulted("needs_review"))
  friend bool operator==(const SystemMap&, const SystemMap&) = default;
};

struct PageMap {
  uint32_t index = 0;
  std::vector<SystemMap> systems;
  TESSALINE_RECORD(PageMap, index, systems)
  friend bool operator==(const PageMap&, const PageMap&) = default;
};

struct ScoreMap {
  uint16_t version = 1;
  uint32_t page_count = 0;
  std::vector<Instrument> instruments;
  std::vector<PageMap> pages;
  TESSALINE_RECORD(ScoreMap, version, page_count, instruments, pages)

  // The first instrument with this id.
  const Instrument* instrument(uint16_t id) const;
  // The first page whose `index` is this; never found by position.
  const PageMap* page(uint32_t index) const;
  PageMap* page(uint32_t index);
  // The instruments, in map order, that some band of some system refers to.
  std::vector<Instrument> playable_instruments() const;
  std::vector<uint16_t> playable_ids() const;

  std::string to_json() const;
  friend bool operator==(const ScoreMap&, const ScoreMap&) = default;
};

// Read first, to refuse a newer format before any record is built.
struct VersionOnly {
  uint16_t version = 0;
  TESSALINE_RECORD(VersionOnly, version)
};

struct ParseFailure {
  std::string message;
};
struct UnsupportedVersion {
  uint16_t version = 0;
};
using ScoreMapJsonError = std::variant<ParseFailure, UnsupportedVersion>;

std::variant<ScoreMap, ScoreMapJsonError> from_json(std::string_view text);
// The map when the text reads as one, else none (callers treat any error as no map).
std::optional<ScoreMap> read_map(std::string_view text);

}  // namespace shared::score_map
