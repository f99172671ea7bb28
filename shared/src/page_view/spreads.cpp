/*
 * Pairs pages into spreads, steps through them, and judges from the room's reported layouts
 * whether facing pages may stay on. The room state is keyed by ASCII lower-cased name, so names
 * that differ only in such case are one participant. Roster updates set the time from which the
 * gate measures how long a layout has been awaited, so both calls must be given times from the
 * same clock.
 */
#include "shared/src/page_view/spreads.hpp"

#include "base/src/ascii.hpp"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>

namespace shared::page_view {
namespace {

using base::ascii_lower;

}  // namespace

// With a cover the first page stands alone, which shifts the pairing: five pages give {0}, {1,2},
// {3,4}, and without a cover {0,1}, {2,3}, {4}.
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
    // Must mirror the pairing in spread_pairs: with a cover, page 3 gives (3 - 1) / 2 + 1 = 2, the
    // spread {3,4}.
    std::size_t s = !cover ? current / 2 : (current == 0 ? 0 : (current - 1) / 2 + 1);
    std::size_t target = forward ? std::min(s + 1, spreads.size() - 1) : (s == 0 ? 0 : s - 1);
    // At either end the page stays as it is, instead of jumping to the first page of its own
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
  // Book mode is sticky: once reported, later layouts cannot clear it until the participant's
  // entry is removed.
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
    // emplace leaves an existing entry alone, so repeated rosters do not restart a participant's
    // waiting time.
    if (first_seen_.emplace(lower.back(), now_ms).second) added = true;
  }
  for (auto it = first_seen_.begin(); it != first_seen_.end();) {
    if (std::find(lower.begin(), lower.end(), it->first) == lower.end()) {
      // The layout goes first, because the key used to find it belongs to the entry erased next.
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
    // The order check keeps the unsigned subtraction from wrapping; a time before the first
    // sighting means waiting on.
    if (seen != first_seen_.end() && now_ms >= seen->second && now_ms - seen->second >= kReportWaitMs)
      blockers.push_back(name);
    else
      wait = true;
  }
  // A known blocker outweighs any layout still awaited.
  if (!blockers.empty()) return Downgrade{std::move(blockers)};
  if (wait) return Wait{};
  return Allow{};
}

void RoomPageLayouts::clear() {
  roster_.clear();
  layouts_.clear();
  first_seen_.clear();
}

uint64_t layout_clock_ms() {
  static const auto origin = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count());
}

}  // namespace shared::page_view
