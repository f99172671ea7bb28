#pragma once
// The text tests the score query and the library search share (query.cpp and query_search.cpp).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/src/library/records.hpp"

namespace shared::library::query_detail {

// What joins the texts of a score, a bookmark or a setlist searched as one: a unit separator no
// search term holds.
inline constexpr std::string_view kSeparator = " \x1F ";

// No library is asked for, or "default", which holds every score, or the score is in `library`.
bool in_library(const ScoreRecord& s, const std::optional<std::string>& library);
// The text without its leading '#' signs.
std::string_view strip_hashes(std::string_view s);
// The folded text split at Unicode space, each piece without its leading '#' signs, empty ones
// left out.
std::vector<std::string> terms_of(std::string_view text);
// Every term occurs in hay.
bool contains_all(std::string_view hay, const std::vector<std::string>& terms);
// The key signature, made canonical, is the canonical key `key`.
bool key_is(const std::optional<std::string>& signature, const std::string& key);

}  // namespace shared::library::query_detail
