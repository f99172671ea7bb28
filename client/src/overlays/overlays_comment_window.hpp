#pragma once
// The open comment's window over its badge, on the overlays' state with what it reads of the rest of
// the application, gathered afresh for each call; its Delete and its moderation buttons are left
// as requests in the board frame's context, which the frame's epilogue carries out.
#include <optional>
#include <string>
#include <vector>

#include "client/src/frame/frame_ctx.hpp"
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
  // The board frame's context, where the window's requests go (none outside a board frame).
  frame::FrameCtx* frame = nullptr;
};

namespace comment_window {

// The window of `c` over its badge at `at`; the page tools' pins (the open window's id) are closed
// by it.
void show_window(OverlaysState& o, const OverlaysCommentWindowInputs& in, tools::PinState& pins,
                 const model::CommentData& c, theme::Vec2 at);

}  // namespace comment_window

}  // namespace client::overlays
