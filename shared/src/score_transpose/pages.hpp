#pragma once
// The pages a transposition works on, as the user types them: page numbers and ranges counted
// from 1, read into a set of page indices counted from 0, named for labels and file names.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace shared::score_transpose {

// Why a typed selection was refused.
struct PagesError {
  struct BadText {
    std::string text;  // the offending part; empty for a missing one
  };
  struct PageZero {};
  struct NegativePage {};
  struct Backwards {
    uint64_t first = 0, last = 0;  // as typed
  };
  struct PastTheEnd {
    uint64_t page = 0, page_count = 0;
  };
  std::variant<BadText, PageZero, NegativePage, Backwards, PastTheEnd> kind;
  // The sentence shown under the pages box.
  std::string message() const;
};

// All pages, or a set of page indices from 0.
struct PageSelection {
  std::optional<std::set<std::size_t>> pages;  // none: all pages

  // Blank or "all" in any case: all pages; else numbers and ranges separated by commas, an en
  // dash read as a hyphen.
  static std::variant<PageSelection, PagesError> parse(std::string_view text, std::size_t page_count);
  // "All pages", "Page 7", "Pages 1, 3–5".
  std::string label() const;
  bool contains(std::size_t page) const { return !pages || pages->count(page) > 0; }
  bool operator==(const PageSelection&) const = default;
};

}  // namespace shared::score_transpose
