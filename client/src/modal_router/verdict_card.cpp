/*
 * Places the card beside its point and folds one frame's answer into it, handing the caller
 * whatever remains to be done.
 */
#include "client/src/modal_router/verdict_card.hpp"

#include <algorithm>

#include "client/src/modal_router/results.hpp"

namespace client::modal_router {

CardAnchor verdict_card_anchor(float point_x, float point_y, float screen_height) {
  const bool lower_half = point_y > screen_height / 2;
  // At height 800, y 400 still hangs the card at 408; y 401 puts its bottom edge at 373.
  if (lower_half) return CardAnchor{point_x - 12, point_y - 28, 1};
  return CardAnchor{point_x - 12, point_y + 8, 0};
}

VerdictCardEffect apply_verdict_answer(VerdictCard& card, const VerdictCardAnswer& answer, bool picture_setting) {
  VerdictCardEffect e;
  // Closing discards the rest of the answer, even a send.
  if (answer.close) {
    e.close = true;
    return e;
  }
  if (answer.note != card.note) card.note = clip_verdict_note(answer.note);
  // Unchanged choices, or ones matching the setting, request no save.
  if (answer.picture != card.picture && answer.picture != picture_setting) e.save_picture = answer.picture;
  card.picture = answer.picture;
  if (answer.issue) {
    auto it = std::find(card.issues.begin(), card.issues.end(), *answer.issue);
    if (it != card.issues.end())
      card.issues.erase(it);
    else
      card.issues.push_back(*answer.issue);
  }
  e.send = answer.send;
  return e;
}

}  // namespace client::modal_router
