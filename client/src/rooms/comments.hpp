#pragma once
// Room comments on the document and the local annotation state: reading one, editing its text,
// privacy and sign, deleting it, which comments the local user may see, and the copy of a room's
// visible comments kept per room code.
//
// Whose comment it is, and whose private comments show, is decided by the signed-in account's
// user name when there is one; the free "username" setting counts only when signed out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/model/comment_data.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::rooms::comments {

using model::CommentData;
using shared::comment_sign::CommentSignSpec;

// A private comment is hidden from the others' windows, but it still travels in the room's shared
// document: the editors say so instead of calling it secret.
inline constexpr std::string_view kPrivateHint =
    "Only you see this note here; it is still stored in the room's shared document.";

// Who the local user is for comments.
struct Viewer {
  std::optional<std::string> account_username;  // when signed in
  std::string settings_username;
  std::vector<std::string> blocked;

  const std::string& identity() const {
    return account_username && !account_username->empty() ? *account_username : settings_username;
  }
};

bool is_visible(const CommentData& c, bool is_private, const Viewer& viewer);
// Only the author edits or deletes a comment.
bool may_change(const CommentData& c, const Viewer& viewer);

std::optional<CommentData> get_comment(const platform::crdt::Doc& doc, std::string_view id);
// Removes the comment, its privacy mark and its sign from the document and the local state;
// whether "comments_map" held it.
bool delete_comment(platform::crdt::Doc& doc, sidecar::SidecarState& state, const std::string& id);
// New text (trimmed), privacy and sign; false (nothing written) when there is no such comment.
bool update_comment_with_sign(platform::crdt::Doc& doc, sidecar::SidecarState& state, const std::string& id,
                              std::string_view text, bool is_private, const std::optional<CommentSignSpec>& sign);
void write_comment_sign(platform::crdt::Map& map, platform::crdt::TransactionMut& txn, const std::string& id,
                        const std::optional<CommentSignSpec>& sign);
void mirror_comment_sign(sidecar::SidecarState& state, const std::string& id,
                         const std::optional<CommentSignSpec>& sign);
std::optional<CommentSignSpec> comment_sign(const sidecar::SidecarState& state, const std::string& id);

std::vector<CommentData> visible_comments(const sidecar::SidecarState& state, const Viewer& viewer);

}  // namespace client::rooms::comments
