#pragma once
// Things on a page found by where they stand across it: the indices of those whose x may lie in a
// range, in their own order, so that a search over a few neighbours finds what a walk over all of
// them finds, first match included. The caller keeps its own exact test: the answer may hold more.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace score_reader {

class XIndex {
 public:
  XIndex() = default;
  // `x_of(k)` for k below n; an x that is not a number is in every answer.
  template <class XOf>
  XIndex(std::size_t n, XOf&& x_of) : count_(n) {
    sorted_.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
      const float x = x_of(k);
      if (std::isnan(x))
        unordered_.push_back(k);
      else
        sorted_.emplace_back(x, k);
    }
    std::sort(sorted_.begin(), sorted_.end());
  }

  // Ascending, every index whose x lies in [lo, hi] (all of them when a bound is not a number).
  std::vector<std::size_t> within(float lo, float hi) const {
    std::vector<std::size_t> out;
    if (std::isnan(lo) || std::isnan(hi)) {
      out.resize(count_);
      for (std::size_t k = 0; k < count_; ++k) out[k] = k;
      return out;
    }
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), lo,
                               [](const std::pair<float, std::size_t>& e, float v) { return e.first < v; });
    for (; it != sorted_.end() && it->first <= hi; ++it) out.push_back(it->second);
    out.insert(out.end(), unordered_.begin(), unordered_.end());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::size_t count_ = 0;
  std::vector<std::pair<float, std::size_t>> sorted_;
  std::vector<std::size_t> unordered_;
};

}  // namespace score_reader
