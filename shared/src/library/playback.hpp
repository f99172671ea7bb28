#pragma once
// Walking through a setlist during a performance, and the room's score fields from the library
// record of the shared document.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/src/library/manifest.hpp"
#include "shared/src/room_info/score_fields.hpp"

namespace shared::library {

struct SetlistStop {
  std::string title;
  std::string path;
  uint64_t start_page = 0;
  bool operator==(const SetlistStop&) const = default;
};

// Items are resolved once, at the start; a record edited during the performance keeps its stop.
struct SetlistPlayback {
  std::string name;
  std::vector<SetlistStop> stops;  // never empty
  size_t index = 0;

  static std::optional<SetlistPlayback> new_(const SetlistRecord& setlist, const UserLibraryManifest& m);
  std::optional<SetlistStop> advance();
  std::optional<SetlistStop> retreat();
};

std::optional<room_info::ScoreFields> room_score_fields(const UserLibraryManifest& m, std::string_view document_path,
                                                        std::optional<std::span<const uint8_t>> pdf_bytes);

}  // namespace shared::library
