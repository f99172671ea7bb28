#pragma once
// The open comment's window over its badge, on the overlays' state with what it reads of the rest of
// the application, gathered afresh for each call; its Delete goes through the rooms' entry point,
// handed in as a function object.
#include <optional>
#include <string>
#include <vector>

#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::model {
struct CommentData;
}
namespace client::tools {
struct PinState;
}

namespace client::overlays {

struct OverlaysState;

struct OverlaysCommentWindowInputs {
  // This user, the users they blocked, and the room's code (none outside a room).
  std::string me;
  const std::vector<std::string>* blocked = nullptr;
  std::optional<std::string> room_code;
  // The room's moderation (none before the rooms are made) and the account it acts for.
  ::client::rooms::moderation::Moderation* moderation = nullptr;
  ::client::rooms::moderation::Account account;
};

// What the window's Delete asks of the others; the application implements every call.
class OverlaysCommentWindowCalls {
 public:
  virtual ~OverlaysCommentWindowCalls() = default;
  // Deletes a comment through the rooms' entry points; true when the document changed.
  virtual bool delete_comment(const std::string& id) const = 0;
  // The board's frame learns that the document changed.
  virtual void mark_changed() const = 0;
};

namespace comment_window {

// The window of `c` over its badge at `at`; the page tools' pins (the open window's id) are closed
// by it.
void show_window(OverlaysState& o, const OverlaysCommentWindowInputs& in, const OverlaysCommentWindowCalls& calls,
                 tools::PinState& pins,
                 const model::CommentData& c, theme::Vec2 at);

}  // namespace comment_window

}  // namespace client::overlays
