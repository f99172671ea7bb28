#pragma once
// The open comment's window over its badge, on the overlays' state with what it reads of the rest of
// the application, gathered afresh for each call; what its Edit, Delete, Confirm? and moderation
// buttons decide is left in the board's action slots, which the board carries out after its pages
// (the in-place editor opened on the edit slot's copy with open_editor below).
#include <optional>
#include <string>
#include <vector>

#include "client/src/canvas/overlays/action_slots.hpp"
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
  // The board's action slots, where the window's choices go (none outside a board frame: its
  // buttons then do nothing).
  canvas::overlays::ActionSlots* slots = nullptr;
};

namespace comment_window {

// The window of `c` over its badge at `at`; its close button closes the page tools' pins (the
// open window's id).
void show_window(OverlaysState& o, const OverlaysCommentWindowInputs& in, tools::PinState& pins,
                 const model::CommentData& c, theme::Vec2 at);

// The in-place comment editor opened on `c`: its text, whether it is private and its whole sign
// (its alarm and its duration too, so that saving the edit keeps them; a comment without one
// starts from the default), as this frame's page read them.
void open_editor(OverlaysState& o, const model::CommentData& c);

}  // namespace comment_window

}  // namespace client::overlays
