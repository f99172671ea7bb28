#pragma once
// The window of the open comment, beside its badge: the author in the title, the text as
// comment markup in a scroll area, its time, the private tag and the sign's caption, and the
// actions the viewer has (edit and a two-click delete for the author, moderation for others).
// What the buttons decide is handed back; the board carries it out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/model/comment_data.hpp"
#include "client/src/theme/shapes.hpp"

struct ImGuiContext;

namespace client::canvas::overlays {

struct CommentWindowFacts {
  const model::CommentData* comment = nullptr;
  bool is_private = false;
  bool own = false;
  bool delete_armed = false;
  std::optional<std::uint8_t> sign_kind;
  std::string sign_caption;  // the sign's label with its alarm
  bool offers_moderation = false;
  bool author_blocked = false;
  float screen_height = 800;
};

struct CommentWindowAnswer {
  bool edit = false;            // open the in-place editor on this comment
  bool arm_delete = false;      // "Delete" clicked
  bool confirm_delete = false;  // "Confirm?" clicked
  bool closed = false;          // the close button: the open comment is cleared
  bool moderation_used = false;
  // Where the window and its buttons lie on screen this frame (for the board's islands).
  std::optional<theme::Rect> window, edit_button, delete_button;
};

inline constexpr float kCommentWindowWidth = 320.0f;
// The bar under the window's title, a dark brown the title's #EDE4D6 reads on in every theme.
inline constexpr theme::Color32 kCommentTitleBar = theme::rgb(0x3A, 0x2E, 0x24);

// The moderation row of someone else's comment: "Report", then "Block" ("Unblock" when the author
// is blocked already), as two small buttons in the current layout; the one clicked this frame.
enum class ModerationChoice : std::uint8_t { Report, Block, Unblock };
std::optional<ModerationChoice> moderation_buttons(bool blocked);

// Shows the window with its top-left at the badge's point + (20, −20), in the current toolkit
// context; the moderation row is drawn by `moderation_row` (given whether the author is blocked,
// answering whether a button was used).
CommentWindowAnswer show_comment_window(theme::Vec2 badge_at, const CommentWindowFacts& facts,
                                        const std::function<bool(bool blocked)>& moderation_row = {});

}  // namespace client::canvas::overlays
