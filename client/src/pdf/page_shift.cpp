/*
 * Converts the shift record to and from text and works out where a received record moves the
 * reader's page. Nothing is stored here: the caller keeps the returned last_seen and passes it
 * back, which stops one record from moving the page twice.
 */
#include "client/src/pdf/page_shift.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace client::pdf {
namespace {

std::optional<uint64_t> decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<uint64_t>(c - '0');
    // Tested before multiplying so that v never wraps: at 1844674407370955161 a digit 5 still
    // fits, a 6 is refused.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

}  // namespace

std::optional<PageShift> parse_page_shift(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto seq = decimal(text.substr(0, colon));
  auto pages = decimal(text.substr(colon + 1));
  if (!seq || !pages) return std::nullopt;
  return PageShift{*seq, *pages};
}

std::string page_shift_text(const PageShift& shift) { return fmt::format("{}:{}", shift.seq, shift.pages); }

PageShift next_page_shift(const std::optional<PageShift>& current, uint64_t pages) {
  return PageShift{current ? current->seq + 1 : 1, pages};
}

ShiftAdoption adopt_page_shift(const std::optional<PageShift>& record, bool first, uint64_t last_seen,
                               std::size_t current_page, std::size_t page_count) {
  ShiftAdoption a{last_seen, current_page, false};
  if (!record) return a;
  if (first) {
    a.last_seen = record->seq;
    return a;
  }
  if (record->seq <= last_seen) return a;
  // Noted before the size test, so a refused record is not weighed again.
  a.last_seen = record->seq;
  if (record->pages == 0 || record->pages > 65535) return a;
  const std::size_t last = page_count > 0 ? page_count - 1 : 0;
  // With 10 pages, a shift of 2 takes index 3 to 5 and index 8 to 9.
  a.current_page = std::min<std::size_t>(current_page + record->pages, last);
  a.scroll = true;
  return a;
}

}  // namespace client::pdf
