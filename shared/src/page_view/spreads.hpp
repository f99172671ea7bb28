#pragma once
// How pages pair into spreads and how a page step moves through them, and the room's page
// layouts that decide whether facing pages may stay on.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/page_view/page_view_mode.hpp"

namespace shared::page_view {

struct Spread {
  std::size_t first = 0;
  std::optional<std::size_t> second;
  friend bool operator==(const Spread&, const Spread&) = default;
};

std::vector<Spread> spread_pairs(std::size_t page_count, bool cover);
std::size_t spread_step(std::size_t current, bool forward, std::size_t page_count, PageViewMode mode, bool cover);

std::string two_page_downgrade_notice(std::string_view name);

struct PageLayout {
  bool two_page_supported = false;
  bool is_two_page = false;
  bool two_page_cover = false;
  bool is_book_mode = false;
  TESSALINE_RECORD(PageLayout, two_page_supported, is_two_page, two_page_cover, is_book_mode)
  friend bool operator==(const PageLayout&, const PageLayout&) = default;
};

// The verdict on facing pages in a room: every other participant supports them; no one is known
// to lack support but a layout is still awaited; these participants lack support.
struct Allow {
  friend bool operator==(const Allow&, const Allow&) = default;
};
struct Wait {
  friend bool operator==(const Wait&, const Wait&) = default;
};
struct Downgrade {
  std::vector<std::string> names;  // as in the roster, in roster order
  friend bool operator==(const Downgrade&, const Downgrade&) = default;
};
using TwoPageGate = std::variant<Allow, Wait, Downgrade>;

// What this client knows of the room participants' page layouts.
class RoomPageLayouts {
 public:
  // A participant who has not reported a layout this long after first appearing lacks support.
  static constexpr uint64_t kReportWaitMs = 3000;

  void record(std::string_view name, const PageLayout& layout);
  std::optional<PageLayout> layout_of(std::string_view name) const;
  bool retain_roster(const std::vector<std::string>& roster, uint64_t now_ms);
  TwoPageGate gate(std::string_view own_name, uint64_t now_ms) const;
  void clear();

  const std::vector<std::string>& roster() const { return roster_; }

 private:
  std::vector<std::string> roster_;
  std::map<std::string, PageLayout> layouts_;
  std::map<std::string, uint64_t> first_seen_;
};

// Milliseconds on a monotonic clock from a process-wide origin taken on first use.
uint64_t layout_clock_ms();

}  // namespace shared::page_view
