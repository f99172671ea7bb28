#pragma once
// The numbered staff bars of a score's reading, and the labels of the bar fixer's card as its
// session makes them.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/src/bar_fixer/labels.hpp"

// The reading and the annotation document are only named here: the fixer's state includes this
// header without parsing the score's notation.
namespace score_reader::notation {
struct PageNotation;
}

namespace client::corrections {

using Pages = std::vector<score_reader::notation::PageNotation>;

// One staff bar of the reading: page, index in the page's measures, staff, the bar's number.
struct BarRef {
  std::uint64_t page = 0, measure = 0, staff = 0, bar_number = 0;
  bool operator==(const BarRef&) const = default;
};

// Every staff bar of the reading that has a number, in page and measure order.
std::vector<BarRef> numbered_bars(const Pages& pages);
// The confirmation key of a staff bar (the score export reads the same keys), and the labels of
// the card, as the fixer's session makes them.
using shared::bar_fixer::confirmed_key;
using shared::bar_fixer::length_label;
using shared::bar_fixer::length_name;
using shared::bar_fixer::same_issue_label;

}  // namespace client::corrections
