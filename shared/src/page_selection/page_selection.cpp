/*
 * Reads a typed page list into zero-based indices, or into an error that carries what its sentence
 * needs. The text is trimmed and split at commas, and each entry, or each end of a range, goes
 * through the same single-page parser. Reading stops at the first error, and the pages gathered so
 * far are dropped.
 */
#include "shared/src/page_selection/page_selection.hpp"

#include <fmt/format.h>

#include "base/src/ascii.hpp"
#include "base/src/text_space.hpp"

namespace shared::page_selection {
namespace {

using base::ascii_lower;

// White space in Unicode's sense: a no-break or ideographic space typed around a page is space.
std::string_view trim(std::string_view s) { return base::trim_unicode_space(s); }

}  // namespace

std::string SelectionError::text() const {
  // One overload per error kind: std::visit does not compile if an alternative is added without
  // one.
  struct V {
    std::string operator()(const SelectionError::Empty&) const { return "Enter pages to add, e.g. all, 3, 1-14, 1,3,5-7"; }
    std::string operator()(const SelectionError::NotANumber& e) const {
      return fmt::format("\"{}\" is not a page number", e.entry);
    }
    std::string operator()(const SelectionError::Zero&) const { return "Pages are numbered from 1"; }
    std::string operator()(const SelectionError::PastEnd& e) const {
      return fmt::format("Page {} is past the end (this PDF has {})", e.page, e.page_count);
    }
    std::string operator()(const SelectionError::Backwards& e) const {
      return fmt::format("Range {}-{} runs backwards", e.first, e.last);
    }
  };
  return std::visit(V{}, kind);
}

std::variant<std::size_t, SelectionError> parse_one(std::string_view text, std::size_t n) {
  std::string_view t = trim(text);
  if (t.empty()) return SelectionError{SelectionError::Empty{}};
  // Copies the trimmed entry, because t is only a view into the caller's text and the error may
  // outlive it.
  auto not_a_number = [&] { return SelectionError{SelectionError::NotANumber{std::string(t)}}; };
  if (t == "+" || t == "-") return not_a_number();
  std::string_view digits = t;
  // One leading plus is accepted, so "+3" reads as page 3.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return not_a_number();
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return not_a_number();
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests before multiplying that value * 10 + d still fits in 64 bits. A number too long for
    // that is reported as not a number, not as past the end.
    if (value > (UINT64_MAX - d) / 10) return not_a_number();
    value = value * 10 + d;
  }
  if (value == 0) return SelectionError{SelectionError::Zero{}};
  if (value > n) return SelectionError{SelectionError::PastEnd{value, n}};
  // The checks above leave value in 1..n, so the subtraction cannot wrap and the result fits
  // std::size_t.
  return static_cast<std::size_t>(value - 1);
}

std::variant<std::vector<std::size_t>, SelectionError> parse_page_selection(std::string_view text, std::size_t n) {
  std::string_view t = trim(text);
  std::vector<std::size_t> pages;
  if (t.size() == 3 && ascii_lower(t) == "all") {
    // With no pages, "all" gives an empty list and no error.
    for (std::size_t i = 0; i < n; ++i) pages.push_back(i);
    return pages;
  }
  if (t.empty()) return SelectionError{SelectionError::Empty{}};
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = t.find(',', start);
    std::string_view entry = trim(t.substr(start, comma == std::string_view::npos ? t.npos : comma - start));
    // A doubled or trailing comma, as in "1,,3" or "1,", ends up here.
    if (entry.empty()) return SelectionError{SelectionError::Empty{}};
    // Splits at the first dash only. "-3" and "3-" fail with Empty for the absent end, and "1-2-3"
    // fails because "2-3" is not a number.
    if (std::size_t dash = entry.find('-'); dash != std::string_view::npos) {
      auto a = parse_one(entry.substr(0, dash), n);
      if (auto* e = std::get_if<SelectionError>(&a)) return *e;
      auto b = parse_one(entry.substr(dash + 1), n);
      if (auto* e = std::get_if<SelectionError>(&b)) return *e;
      std::size_t first = std::get<std::size_t>(a), last = std::get<std::size_t>(b);
      // Both ends are indices by now, so one is added back to show the numbers as typed. Equal
      // ends are a valid range of one page.
      if (first > last) return SelectionError{SelectionError::Backwards{first + 1, last + 1}};
      for (std::size_t p = first; p <= last; ++p) pages.push_back(p);
    } else {
      auto a = parse_one(entry, n);
      if (auto* e = std::get_if<SelectionError>(&a)) return *e;
      pages.push_back(std::get<std::size_t>(a));
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pages;
}

}  // namespace shared::page_selection
