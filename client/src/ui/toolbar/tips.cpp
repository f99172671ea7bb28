#include "client/src/ui/toolbar/tips.hpp"

#include <algorithm>
#include <random>

namespace client::ui::toolbar {

uint32_t tip_count(ToolType tool) {
  static constexpr std::array<uint8_t, tools::kToolCount> kCounts = {
      8, 5, 5, 3, 5, 5, 5, 4, 5, 2, 2, 2, 5, 5, 5, 8, 5, 5, 2, 3,
      3, 5, 5, 5, 3, 5, 5, 5, 3, 3, 3, 2, 3, 2, 2, 2, 2, 2, 2, 2};
  const auto i = static_cast<std::size_t>(tool);
  return i < kCounts.size() ? kCounts[i] : 0;
}

uint8_t toolbar_code(const ToolbarsShown& s) {
  if (s.favourites) return 5;
  if (s.guitar) return 3;
  if (s.music) return 1;
  if (s.violin) return 2;
  if (s.piano) return 4;
  return 0;
}

RandomBelow default_random() {
  return [](uint32_t n) {
    // The drawing thread's own generator, seeded from the system once a thread.
    thread_local std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<uint32_t>(0, n - 1)(gen);
  };
}

void seed_tip_index(TipState& state, const RandomBelow& random) { state.index = random(8); }

uint32_t pick_tip_index(uint32_t current, uint32_t count, const RandomBelow& random) {
  if (count == 0) return 0;
  uint32_t r = random(count) % count;
  if (r == current % count) r = (r + 1) % count;
  return r;
}

bool update_tip_context(TipState& state, const TipContext& now, bool new_tips_here, const RandomBelow& random) {
  if (state.context == now) return false;
  state.context = now;
  state.index = new_tips_here ? 0 : pick_tip_index(state.index, tip_count(now.tool), random);
  return true;
}

std::string shown_tip(const std::vector<std::string>& deck, uint32_t index) {
  if (deck.empty()) return {};
  return tip_text(deck[index % deck.size()]);
}

uint32_t next_tip_index(uint32_t index, std::size_t deck_length) {
  if (deck_length == 0) return 0;
  return static_cast<uint32_t>((uint64_t(index) + 1) % deck_length);
}

TipPlacement tip_placement(theme::Rect board, std::optional<theme::Rect> settings_pill,
                           std::optional<theme::Rect> rail, std::optional<theme::Rect> metronome_key) {
  TipPlacement p;
  const float top = settings_pill ? settings_pill->max.y + 4 : board.min.y + 12;
  float left = board.min.x + 12;
  if (rail && rail->min.y < top + 34 && rail->min.x <= board.min.x + 20) left = rail->max.x + 6;
  const auto& key = metronome_key;
  if (key && key->min.y < top + 34 && key->max.y > top && key->max.x > left && key->min.x < left + 20)
    left = key->max.x + 6;
  p.top_left = {left, top};
  p.text_max_width = std::max(160.0f, board.max.x - left - 12 - 150);
  return p;
}

float settings_pill_left(theme::Rect board, std::optional<theme::Rect> rail,
                         std::optional<theme::Rect> metronome_key) {
  // The pill is one row of controls high: about 40 points below its top. A rail docked at the
  // board's left edge that a short window stretches up into that band, and the metronome key
  // set beside such a rail, would cover the start of the row: the pill stands right of them.
  const float top = board.min.y + 12;
  float left = board.min.x + 12;
  if (rail && rail->min.y < top + 40 && rail->min.x <= board.min.x + 20 && rail->max.x + 6 > left)
    left = rail->max.x + 6;
  if (metronome_key && metronome_key->min.y < top + 40 && metronome_key->max.y > top &&
      metronome_key->min.x <= left + 8 && metronome_key->max.x + 6 > left)
    left = metronome_key->max.x + 6;
  return left;
}

}  // namespace client::ui::toolbar
