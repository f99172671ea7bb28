#pragma once
// The bar fixer's confirmation keys and the labels its card shows, and which stored patches a
// deletion removes. Light on purpose: the client's card state includes it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace score_reader::notation {
struct PageNotation;
}

namespace shared::bar_fixer {

// The confirmation key of a staff bar: "owner|hash|page|staff|position|0.1.0", the position
// counted from 1 along its staff; none without a hash or outside the reading.
std::optional<std::string> confirmed_key(const std::vector<score_reader::notation::PageNotation>& pages,
                                         std::string_view owner, std::string_view hash, std::size_t page,
                                         std::size_t measure);
// The key of a heard note of a confirmed bar: the bar's key, "|", x and y with four decimals.
std::optional<std::string> confirmed_note_key(const std::vector<score_reader::notation::PageNotation>& pages,
                                              std::string_view owner, std::string_view hash, std::size_t page,
                                              std::size_t measure, float x, float y);
// "Also the 1 other bar with this issue", "Also the 3 other bars with this issue".
std::string same_issue_label(std::size_t count);
// The name of a length of n/d whole notes: "1", "1/4", "1/8 dotted", "1/4 double dotted",
// "1/4 triplet" for the values from a whole to a 1/128; any other length as its own fraction.
std::string length_name(std::uint32_t n, std::uint32_t d);
std::string length_label(std::uint32_t n, std::uint32_t d);
// "Also marked correct: bars 4, 7 (page 2)": the bars confirmed along with another, from their
// (bar, page index) pairs.
std::string confirmed_too_words(const std::vector<std::pair<std::size_t, std::size_t>>& bars);

// Whether deleting `id` deletes the stored patch `key`: the id itself or one of its "+" companions.
bool deletes(std::string_view id, std::string_view key);

}  // namespace shared::bar_fixer
