#pragma once
// Small text helpers of the scene: characters of UTF-8 text and unsigned decimal numbers.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace score_reader::scene_text {

// The characters of a UTF-8 text with the byte offset each begins at; a stray byte counts as one.
std::vector<std::pair<char32_t, std::size_t>> characters(std::string_view s);

// Decimal digits, with one optional leading "+" when `plus` is set, of value at most `max`.
std::optional<uint64_t> decimal(std::string_view s, uint64_t max, bool plus);

}  // namespace score_reader::scene_text
