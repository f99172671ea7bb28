#pragma once
// Typed page lists: "all", "3", "1-14", "1,3,5-7", numbered from 1, read into page indices
// from 0 in the order written, or the reason the text cannot be read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shared::page_selection {

struct SelectionError {
  struct Empty {};
  struct NotANumber {
    std::string entry;
  };
  struct Zero {};
  struct PastEnd {
    uint64_t page = 0;
    uint64_t page_count = 0;
  };
  struct Backwards {
    uint64_t first = 0;
    uint64_t last = 0;
  };
  std::variant<Empty, NotANumber, Zero, PastEnd, Backwards> kind;
  std::string text() const;  // the sentence shown under the input field
};

// Page indices from 0 in the order written, duplicates kept.
std::variant<std::vector<std::size_t>, SelectionError> parse_page_selection(std::string_view text,
                                                                            std::size_t page_count);
std::variant<std::size_t, SelectionError> parse_one(std::string_view text, std::size_t page_count);

}  // namespace shared::page_selection
