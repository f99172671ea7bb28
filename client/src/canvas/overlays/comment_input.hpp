#pragma once
// The comment composers over the page: the Comment tool's input at a point, and the editor that
// re-opens a comment where it stands. Enter (without Shift) or the send control commits, Escape
// or the dismiss control cancels, and leaving the field commits unless one of the composer's
// own controls or the pointer is over it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/canvas/overlays/editors.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::canvas::overlays {

using theme::Rect;
using theme::Vec2;

struct CommentComposerState {
  // The new comment's input.
  bool open = false;
  std::uint16_t page = 0;
  Vec2 anchor;  // page-normalised, view frame
  // The comment being edited (none: no editor), and its page once known: a page off the board
  // runs the editor only when it is the edited comment's own, so that words typed while that page
  // is away still go in without a look-up of the comment for every page.
  std::optional<std::string> editing_id;
  std::optional<std::uint16_t> editing_page;
  // Shared by the input and the editor.
  std::string buffer;
  shared::comment_sign::CommentSignDraft sign;
  bool private_flag = false;
};

struct CommentContext {
  std::string author;
  std::array<std::uint8_t, 4> color{255, 0, 0, 255};  // the Comment tool's
  std::int64_t now_ms = 0;
  editors::Target target;
  std::function<std::string()> new_id;
  // When set, the commits go through these rather than into the target: a new comment (view
  // frame) and an edit of comment `id`, each answering whether something was stored; and the
  // comment being edited is looked up by `find` (view frame).
  using Sign = std::optional<shared::comment_sign::CommentSignSpec>;
  std::function<bool(const model::CommentData& c, bool is_private, const Sign& sign)> write_new;
  std::function<bool(const std::string& id, std::string_view text, bool is_private, const Sign& sign)> write_edit;
  std::function<std::optional<model::CommentData>(std::string_view id)> find;
  // In the part view, the band this pass runs for: a composer shows, once a frame, only in the
  // band that holds its anchor.
  std::optional<Rect> band;
};

struct CommentResult {
  editors::Outcome outcome = editors::Outcome::Stay;
  std::optional<model::CommentData> placed;
  bool document_changed = false;
};

// The sign a draft stands for: none for kind 0.
std::optional<shared::comment_sign::CommentSignSpec> sign_of(const shared::comment_sign::CommentSignDraft& d);

CommentResult comment_input_overlay(CommentComposerState& st, std::uint16_t page, const Rect& full_page,
                                    const CommentContext& cx);
// The comment is found in the room's shared document, or in this client's own private cache.
CommentResult comment_edit_overlay(CommentComposerState& st, std::uint16_t page, const Rect& full_page,
                                   const CommentContext& cx);

}  // namespace client::canvas::overlays
