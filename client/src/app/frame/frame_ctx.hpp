#pragma once
// What the steps of one board frame hand to its epilogue: the comment requests the canvas, the
// comment window and the comments panel raise while they are drawn, whether a modal window has
// the keyboard in this frame, and whether the annotation document changed. The epilogue takes each request out, in one fixed order, after every window
// of the frame has been drawn; nothing of it outlives the frame.
#include <cstdint>
#include <optional>
#include <string>

namespace client::app::frame {

// A comment the user asked to open in its editor: what kind of mark it is (a word, so that the
// request can name other kinds of opened marks), its id, its author and the text the editor starts
// from.
inline constexpr std::uint64_t kOpenedComment = 0;
struct OpenCommentRequest {
  std::uint64_t kind = kOpenedComment;
  std::string id;
  std::string author;
  std::string text;
  bool operator==(const OpenCommentRequest&) const = default;
};

// What a moderation click is aimed at: the comment's author, its id, its text and the room's
// code (empty outside a room).
struct ModerationTarget {
  std::string author;
  std::string comment_id;
  std::string text;
  std::string room_code;
  bool operator==(const ModerationTarget&) const = default;
};

struct FrameCtx {
  std::optional<OpenCommentRequest> open_comment;
  // The id of a comment to delete.
  std::optional<std::string> comment_to_delete;
  // The comment that becomes the pending comment focus: the board goes to it and its spot pulses.
  std::optional<std::string> comment_focus;
  // Which moderation action was clicked (report, block, unblock as the rooms number them), and
  // at what; the kind is read only with a target.
  std::uint8_t moderation_kind = 0;
  std::optional<ModerationTarget> moderation_target;
  // A modal window (Preferences among them) owns the keyboard and the pointer this frame: the
  // board's shortcuts and the tool keys are skipped, and what beside the board reads Escape or a
  // click on the page leaves it to the window.
  bool modal_open = false;
  // Set by whatever changed the annotation document this frame; the epilogue sends it to the room.
  bool document_changed = false;
};

}  // namespace client::app::frame
