#pragma once
// The verdict card of an auditioned bar: what the card holds, where it sits beside the point it
// was opened from, and what the router does with its body's answer each frame. The body itself
// and the sending belong to the audition; the router reaches them through `VerdictCardHooks`.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/theme/tokens.hpp"
#include "shared/src/bar_verdict/verdict.hpp"

namespace client::modal_router {

// Where sending the card's verdict stands.
enum class VerdictCardStatus : std::uint8_t { Idle, Sending, Sent, Failed };

struct VerdictCard {
  // The bar's two numbers, as the passage names its unreadable bars.
  std::uint32_t bar_a = 0, bar_b = 0;
  float x = 0, y = 0;  // the point on the screen the card was opened from
  std::optional<shared::bar_verdict::Verdict> thumbs;
  std::vector<std::uint8_t> issues;  // the issues chosen, as the audition numbers them
  std::string note;
  bool picture = true;  // the picture choice shown on the card
  VerdictCardStatus status = VerdictCardStatus::Idle;
  std::string failure;  // why the last send failed (Failed only)
};

// What the card's body answers in a frame: close, send, the picture choice, at most one issue
// clicked and the note text as it now reads.
struct VerdictCardAnswer {
  bool close = false, send = false;
  bool picture = true;
  std::optional<std::uint8_t> issue;
  std::string note;
};

// Where the card goes: its window's position and the corner of it that sits there (0, 0 the
// top-left, 0, 1 the bottom-left). The card is moved 12 points left of its point; in the lower
// half of the screen it stands 28 points above the point, otherwise it hangs 8 points below.
struct CardAnchor {
  float x = 0, y = 0;
  float pivot_y = 0;
};
CardAnchor verdict_card_anchor(float point_x, float point_y, float screen_height);

// What the router does with an answer, after it has stored what the card keeps (the note cut to
// its limit, the issue toggled): the card closes, the verdict goes out, the picture setting
// changes.
struct VerdictCardEffect {
  bool close = false;
  bool send = false;
  std::optional<bool> save_picture;
};
VerdictCardEffect apply_verdict_answer(VerdictCard& card, const VerdictCardAnswer& answer, bool picture_setting);

// The audition's side of the card.
struct VerdictCardHooks {
  // Whether the passage under audition has a bar with these two numbers (false: no passage).
  std::function<bool(std::uint32_t, std::uint32_t)> passage_has_bar;
  // The bar's label as the card shows it.
  std::function<std::string(std::uint32_t, std::uint32_t)> bar_label;
  // The card's body: the bar's label, the theme's palette, the card and the picture setting in;
  // its answer out.
  std::function<VerdictCardAnswer(const std::string& label, const theme::Tokens& palette, const VerdictCard& card,
                                  bool picture_setting)>
      body;
  // Sends the verdict of the open card.
  std::function<void(const VerdictCard&)> send;
};

}  // namespace client::modal_router
