/*
 * Plain computation behind the page view: pairing pages into spreads and stepping through them,
 * deciding whether a room may show two pages, and reading typed page lists. Page indexes count
 * from 0 inside and from 1 in typed text and messages. RoomPageLayouts looks names up in lower
 * case. Its gate judges the roster last given to retain_roster, so that has to be kept current,
 * and the times passed to both must come from one clock.
 */
#include "client/src/canvas/page_view.hpp"
#include "base/src/ascii.hpp"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>

namespace client::canvas {
namespace {

using base::ascii_lower;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string_view page_view_mode_name(PageViewMode mode) {
  switch (mode) {
    case PageViewMode::TwoPage: return "TwoPage";
    case PageViewMode::Book: return "Book";
    default: return "Single";
  }
}

// Matches the exact spelling that page_view_mode_name writes, case included; an unknown name gives
// no mode, which leaves the fallback to the caller.
std::optional<PageViewMode> page_view_mode_from_name(std::string_view name) {
  if (name == "Single") return PageViewMode::Single;
  if (name == "TwoPage") return PageViewMode::TwoPage;
  if (name == "Book") return PageViewMode::Book;
  return std::nullopt;
}

// Five pages with a cover give {0}, {1, 2}, {3, 4}; four give {0}, {1, 2}, {3}, the last without a
// partner. No pages give no spreads.
std::vector<Spread> spread_pairs(std::size_t n, bool cover) {
  std::vector<Spread> out;
  std::size_t j = 0;
  if (cover && n > 0) {
    out.push_back(Spread{0, std::nullopt});
    j = 1;
  }
  for (; j < n; j += 2) {
    if (j + 1 < n)
      out.push_back(Spread{j, j + 1});
    else
      out.push_back(Spread{j, std::nullopt});
  }
  return out;
}

std::size_t spread_step(std::size_t current, bool forward, std::size_t n, PageViewMode mode, bool cover) {
  if (n == 0) return current;
  current = std::min(current, n - 1);
  if (mode == PageViewMode::TwoPage) {
    std::vector<Spread> spreads = spread_pairs(n, cover);
    // The index of the spread that holds the current page; it has to agree with how spread_pairs
    // lays them out. With a cover, page 4 gives (4 - 1) / 2 + 1 = 2, the spread {3, 4}.
    std::size_t s = !cover ? current / 2 : (current == 0 ? 0 : (current - 1) / 2 + 1);
    std::size_t target = forward ? std::min(s + 1, spreads.size() - 1) : (s == 0 ? 0 : s - 1);
    // At either end the page stays as it is, instead of jumping to the left page of its own
    // spread.
    if (target == s) return current;
    return spreads[target].first;
  }
  if (forward) return std::min(current + 1, n - 1);
  return current == 0 ? 0 : current - 1;
}

std::string two_page_downgrade_notice(std::string_view name) {
  return fmt::format(
      "Switched to Single Page view because {} joined on a device that does not support "
      "side-by-side view.",
      name);
}

void RoomPageLayouts::record(std::string_view name, const PageLayout& layout) {
  if (name.empty()) return;
  std::string key = ascii_lower(name);
  bool book = layout.is_book_mode;
  // Book mode sticks: a later report without it does not clear it until the name leaves the roster
  // or clear is called.
  if (auto it = layouts_.find(key); it != layouts_.end()) book = book || it->second.is_book_mode;
  layouts_[key] = PageLayout{layout.two_page_supported, layout.is_two_page, layout.two_page_cover, book};
}

std::optional<PageLayout> RoomPageLayouts::layout_of(std::string_view name) const {
  auto it = layouts_.find(ascii_lower(name));
  if (it == layouts_.end()) return std::nullopt;
  return it->second;
}

bool RoomPageLayouts::retain_roster(const std::vector<std::string>& roster, uint64_t now_ms) {
  std::vector<std::string> lower;
  lower.reserve(roster.size());
  bool added = false;
  for (const auto& name : roster) {
    lower.push_back(ascii_lower(name));
    // emplace keeps an existing time, so the wait for a name's report runs from its first
    // appearance and is not restarted by later calls.
    if (first_seen_.emplace(lower.back(), now_ms).second) added = true;
  }
  for (auto it = first_seen_.begin(); it != first_seen_.end();) {
    if (std::find(lower.begin(), lower.end(), it->first) == lower.end()) {
      // Erased before the first-seen entry, because the key is read from that entry.
      layouts_.erase(it->first);
      it = first_seen_.erase(it);
    } else {
      ++it;
    }
  }
  // Layouts reported by names that never were in a roster stay until the name leaves one; a
  // name that left is dropped above together with its first-seen time.
  roster_ = roster;
  return added;
}

// A participant who reported no two-page support blocks; one without a report is waited for until
// kReportWaitMs after first being seen, then blocks as well. Blockers outrank waiting, and they
// are named as the roster spells them.
TwoPageGate RoomPageLayouts::gate(std::string_view own_name, uint64_t now_ms) const {
  std::string own = ascii_lower(own_name);
  std::vector<std::string> blockers;
  bool wait = false;
  for (const auto& name : roster_) {
    std::string key = ascii_lower(name);
    if (key == own) continue;
    if (auto it = layouts_.find(key); it != layouts_.end()) {
      if (!it->second.two_page_supported) blockers.push_back(name);
      continue;
    }
    auto seen = first_seen_.find(key);
    // The order test guards the unsigned subtraction, which would wrap to a huge wait if now_ms
    // were earlier than the first sighting.
    if (seen != first_seen_.end() && now_ms >= seen->second && now_ms - seen->second >= kReportWaitMs)
      blockers.push_back(name);
    else
      wait = true;
  }
  if (!blockers.empty()) return TwoPageDowngrade{std::move(blockers)};
  if (wait) return TwoPageWait{};
  return TwoPageAllow{};
}

void RoomPageLayouts::clear() {
  roster_.clear();
  layouts_.clear();
  first_seen_.clear();
}

// Counts from the first call in the process; changes of the system clock do not affect it.
uint64_t monotonic_ms() {
  static const auto origin = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count());
}

std::string SelectionError::text() const {
  struct V {
    std::string operator()(const SelectionEmpty&) const { return "Enter pages to add, e.g. all, 3, 1-14, 1,3,5-7"; }
    std::string operator()(const SelectionNotANumber& e) const {
      return fmt::format("\"{}\" is not a page number", e.entry);
    }
    std::string operator()(const SelectionZero&) const { return "Pages are numbered from 1"; }
    std::string operator()(const SelectionPastEnd& e) const {
      return fmt::format("Page {} is past the end (this PDF has {})", e.page, e.page_count);
    }
    std::string operator()(const SelectionBackwards& e) const {
      return fmt::format("Range {}-{} runs backwards", e.first, e.last);
    }
  };
  return std::visit(V{}, kind);
}

// Returns the index from 0 for a page typed from 1, so "7" and "+7" both give 6. A minus sign is
// not a digit and is refused.
std::variant<std::size_t, SelectionError> parse_one(std::string_view text, std::size_t n) {
  std::string_view t = trim(text);
  if (t.empty()) return SelectionError{SelectionEmpty{}};
  auto not_a_number = [&] { return SelectionError{SelectionNotANumber{std::string(t)}}; };
  if (t == "+" || t == "-") return not_a_number();
  std::string_view digits = t;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return not_a_number();
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return not_a_number();
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so the value cannot wrap round to a small valid page; a number
    // too large for 64 bits is reported as not a number.
    if (value > (UINT64_MAX - d) / 10) return not_a_number();
    value = value * 10 + d;
  }
  if (value == 0) return SelectionError{SelectionZero{}};
  if (value > n) return SelectionError{SelectionPastEnd{value, n}};
  return static_cast<std::size_t>(value - 1);
}

// Pages keep the typed order and repeats: "3,1-2,3" gives 2, 0, 1, 2. The first entry in error
// ends the parse and no pages are returned. "all" in a document without pages gives an empty list,
// not an error.
std::variant<std::vector<std::size_t>, SelectionError> parse_page_selection(std::string_view text, std::size_t n) {
  std::string_view t = trim(text);
  std::vector<std::size_t> pages;
  if (t.size() == 3 && ascii_lower(t) == "all") {
    for (std::size_t i = 0; i < n; ++i) pages.push_back(i);
    return pages;
  }
  if (t.empty()) return SelectionError{SelectionEmpty{}};
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = t.find(',', start);
    std::string_view entry = trim(t.substr(start, comma == std::string_view::npos ? t.npos : comma - start));
    // Catches a doubled or trailing comma, as in "1,,2" or "1,".
    if (entry.empty()) return SelectionError{SelectionEmpty{}};
    // Splits at the first dash: "-3" fails on its empty left side, and "1-2-3" on "2-3", which is
    // not a number.
    if (std::size_t dash = entry.find('-'); dash != std::string_view::npos) {
      auto a = parse_one(entry.substr(0, dash), n);
      if (auto* e = std::get_if<SelectionError>(&a)) return *e;
      auto b = parse_one(entry.substr(dash + 1), n);
      if (auto* e = std::get_if<SelectionError>(&b)) return *e;
      std::size_t first = std::get<std::size_t>(a), last = std::get<std::size_t>(b);
      if (first > last) return SelectionError{SelectionBackwards{first + 1, last + 1}};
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

}  // namespace client::canvas
