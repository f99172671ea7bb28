#pragma once
// The bar fixer's card beside the bar it looks at, and its menu on the page: drawn every frame
// while they are open, each answers with what the user asked for this frame; the caller carries
// the requests out over the session.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "shared/src/score_patch/score_patch.hpp"

namespace client::corrections {

// What the card shows, built each frame by its caller.
struct CardView {
  std::uint8_t confirm_state = 0;
  std::optional<std::uint64_t> bar_number;
  std::optional<std::uint64_t> page;  // 1-based
  std::optional<std::string> failure_name;
  std::optional<std::string> partly_read;
  std::vector<shared::score_patch::ScorePatch> fixes;
  std::optional<std::string> compare_label;
  bool by_eye = false;
  std::optional<std::string> same_issue_label;
  bool also_same_issue = false;
  bool original = false;
  std::optional<theme::Rect> rect;  // the bar's screen rectangle to sit beside
  std::uint8_t scan_status = 255;
};

struct CardRequests {
  bool confirm = false, unconfirm = false, next_problem = false, previous_problem = false, finish = false;
  std::optional<bool> set_original, also_same_issue;
};

// Where the card drew its buttons this frame (for pointer scripts).
struct CardLayout {
  theme::Rect window, previous, next, confirm, same_issue, original, finish;
};

CardRequests render_card(const CardView& view, CardLayout* layout = nullptr);

// The menu on a bar of the page.
enum class BarMenuItem { FixThisBar, PlayBar, WhatIsThis, Lines };
struct BarMenuAnswer {
  std::optional<BarMenuItem> item;
  theme::Rect rect;  // the menu's rectangle this frame
  std::vector<theme::Rect> items;
};
BarMenuAnswer render_bar_fixer_menu(theme::Vec2 at);

}  // namespace client::corrections
