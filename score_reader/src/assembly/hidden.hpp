#pragma once
// Staves an engraver leaves out of a system where their instruments rest (shortened systems):
// each staff of a shortened system is matched to the position of the main layout it stands for,
// by names, staff groups and clefs, and the missing staves are written in as empty bars that
// carry their instrument's clef, key and time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "score_reader/src/assembly/cleanup.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::assembly {

struct Sys {
  std::vector<std::size_t> staves;  // ordered by top edge
  std::size_t page = 0;
};

struct Matched {
  std::vector<std::optional<std::size_t>> filled;  // per main position: the staff standing there
  std::size_t short_system = 0;
  std::size_t full_system = 0;
};

std::vector<Sys> hidden_systems(PagesView pages);
std::vector<Matched> matchings(PagesView pages, const std::vector<Sys>& systems, std::size_t k);
std::size_t hidden_matched_bars(PagesView pages, std::size_t k);
// "Clarinet in Bb 2" -> "Bb Clarinet 2".
std::string key_first(std::string_view name);
std::optional<symbols::Clef> clef_of(const notation::PageNotation& page, std::size_t staff);
// The pages with hidden staves written in, or nothing when no shortened system can be matched.
std::optional<Pages> with_hidden_staves(PagesView pages);
// The same written into `pages` themselves; false when no shortened system can be matched.
bool add_hidden_staves(EditedPages& pages);

}  // namespace score_reader::assembly
