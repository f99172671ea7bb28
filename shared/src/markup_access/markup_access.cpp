/*
 * The rules compare a mark's author with the local user, and the ones for privacy, moving, erasing
 * and the Mine and Others views share a single test of ownership. The score filter adds limits of
 * time to the view, reading the creation time out of the mark's id. Nothing here keeps state, so
 * the caller passes in the clock and the confirmation.
 */
#include "shared/src/markup_access/markup_access.hpp"

#include <vector>

#include <fmt/format.h>

#include "base/src/text_space.hpp"
#include "base/src/uuid.hpp"

namespace shared::markup_access {

// Names are typed or pasted by people: a no-break or ideographic space is as blank as a plain one.
bool is_blank(std::string_view name) { return base::is_blank(name); }

// A blank local user owns nothing, not even marks with a blank author: Mine then shows no marks
// and Others shows them all.
bool is_own(std::string_view author, std::string_view local_user) {
  return !is_blank(local_user) && author == local_user;
}

bool shows(MarkupView view, std::string_view author, std::string_view local_user) {
  switch (view) {
    case MarkupView::All: return true;
    case MarkupView::Mine: return is_own(author, local_user);
    case MarkupView::Others: return !is_own(author, local_user);
    case MarkupView::Clean: return false;
  }
  return false;
}

bool ScoreFilter::shows_mark(std::string_view id, std::string_view author, std::string_view local_user,
                             uint64_t now_s) const {
  // Clean, and any number beyond the enum, is above 2 and hides the mark before its id is read.
  if (static_cast<uint8_t>(view) > 2 || !shows(view, author, local_user)) return false;
  // Every mark of every page in view is asked about each frame: its time is read from its id only
  // when a filter of time needs it.
  if (recency == MarkupRecency::Any && !cutoff_ms) return true;
  // An id without a time gives 0, which makes the mark look as old as the epoch: with a
  // present-day clock Today and Week hide it and Archive shows it.
  const uint64_t created_ms = created_at_ms_from_id(id);
  if (recency != MarkupRecency::Any) {
    const uint64_t created_s = created_ms / 1000;
    // A mark dated ahead of the local clock counts as age 0; the plain unsigned subtraction would
    // wrap to a huge age.
    const uint64_t age = now_s > created_s ? now_s - created_s : 0;
    switch (recency) {
      case MarkupRecency::Today:
        // The limits are inclusive: exactly 86,400 s still passes Today, and Archive begins at
        // exactly 30 days. A mark 10 days old passes neither Week nor Archive.
        if (age > 86'400) return false;
        break;
      case MarkupRecency::Week:
        if (age > 604'800) return false;
        break;
      case MarkupRecency::Archive:
        if (age < 2'592'000) return false;
        break;
      default: return false;
    }
  }
  // The cutoff spares marks without a time, and one created exactly at the cutoff stays visible.
  if (cutoff_ms && created_ms != 0 && created_ms > *cutoff_ms) return false;
  return true;
}

bool hidden_private(bool is_private, std::string_view author, std::string_view local_user) {
  return is_private && !is_own(author, local_user);
}

bool can_move(std::string_view author, std::string_view local_user, Role role) {
  return role == Role::Solo || is_own(author, local_user);
}

EraseDecision erase_decision(std::string_view author, std::string_view local_user, Role role, bool confirmed) {
  if (role == Role::Solo || is_own(author, local_user)) return EraseDecision::Erase;
  // Confirmation matters only here: a Host gets Ask first, then Erase when asked again with
  // `confirmed` set.
  if (role == Role::Host) return confirmed ? EraseDecision::Erase : EraseDecision::Ask;
  return EraseDecision::Refuse;
}

std::string owner_erase_title(uint64_t count, std::span<const std::string> authors) {
  std::vector<std::string> names;
  for (const auto& a : authors) {
    // Blank authors share one name, so two of them are listed once.
    std::string name = is_blank(a) ? std::string("someone else") : a;
    bool seen = false;
    for (const auto& n : names) seen = seen || n == name;
    if (!seen) names.push_back(std::move(name));
  }
  std::string joined;
  switch (names.size()) {
    case 0: joined = "someone else"; break;
    case 1: joined = names[0]; break;
    case 2: joined = fmt::format("{} and {}", names[0], names[1]); break;
    case 3: joined = fmt::format("{}, {} and {}", names[0], names[1], names[2]); break;
    // Five distinct names read "A, B and 3 others", in the order first met.
    default: joined = fmt::format("{}, {} and {} others", names[0], names[1], names.size() - 2);
  }
  return fmt::format("Erase {} {} by {}?", count, count == 1 ? "mark" : "marks", joined);
}

uint64_t created_at_ms_from_id(std::string_view id) { return base::uuid_v7_time_ms(id); }

}  // namespace shared::markup_access
