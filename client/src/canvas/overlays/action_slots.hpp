#pragma once
// The board's action slots: what the open comment's window decided while its page was painted.
// The window writes them into the board's per-frame record (canvas::BoardDrawn, handed to every
// page's painting) instead of acting itself, since it is drawn inside the page's read of the
// annotation document; the board carries them out once all its pages are drawn
// (board::apply_action_slots). Each slot holds one request: a later one in the frame replaces it.
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/model/comment_data.hpp"
#include "client/src/sync/moderation.hpp"

namespace client::canvas::overlays {

// A moderation button used on another person's comment: Report, Block or Unblock, as the rooms'
// moderation numbers its clicks (0, 1, 2), aimed at the comment as a report names it.
struct ModerationRequest {
  std::uint8_t kind = 0;
  sync::moderation::ReportTarget target;
  bool operator==(const ModerationRequest&) const = default;
};

struct ActionSlots {
  // Edit: a copy of the comment, for the in-place comment editor to open on.
  std::optional<model::CommentData> comment_edit;
  // Delete: the comment whose deletion is armed (its window then shows "Confirm?").
  std::optional<std::string> arm;
  // Confirm?: the comment to delete; its window closes with it.
  std::optional<std::string> to_delete;
  std::optional<ModerationRequest> moderation;
  bool operator==(const ActionSlots&) const = default;
};

}  // namespace client::canvas::overlays
