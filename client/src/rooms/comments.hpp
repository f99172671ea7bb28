#pragma once
// Room comments on the document and the local annotation state: reading one, editing its text,
// privacy and sign, deleting it, which comments the local user may see, and the copy of a room's
// visible comments kept per room code.
//
// Where a comment is written is decided here and nowhere else. In a local document every comment
// is in "comments_map", a private one marked in "private_comments_map" (the sidecar keeps both).
// In a room a private comment never enters the shared document: it is kept in this client's own
// store beside it (saved with the room's comment cache in the settings), so that no update, first
// state or resync after a reconnection can carry it to the others.
//
// Whose comment it is, and whose private comments show, is decided by the signed-in account's
// user name when there is one; the free "username" setting counts only when signed out.
#include <map>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/model/comment_data.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::rooms::comments {

using model::CommentData;
using shared::comment_sign::CommentSignSpec;

// What the editors say of a private comment.
inline constexpr std::string_view kPrivateHint =
    "Only you see this note: it stays on this computer and is never sent to the room.";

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

// This client's private comments of one room, with their signs (the 5-byte records).
struct PrivateComments {
  std::map<std::string, CommentData> comments;
  std::map<std::string, sidecar::Bytes> signs;
  bool operator==(const PrivateComments&) const = default;
};

// Where the comments of the open document go: the document and the local annotation state, and in
// a room this client's private store.
struct CommentPlace {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  PrivateComments* room_private = nullptr;  // set in a room only
};

// Writes a new comment or replaces one of the same id, with its privacy and sign. In a room a
// private comment goes into the private store alone (and leaves the document if it was shared
// there); a shared one goes into the document alone (and leaves the store).
void write_comment(const CommentPlace& place, const CommentData& comment, bool is_private,
                   const std::optional<CommentSignSpec>& sign);
// New text (trimmed), privacy and sign of an existing comment, wherever it is kept; false (nothing
// written) when there is no such comment.
bool edit_comment(const CommentPlace& place, const std::string& id, std::string_view text, bool is_private,
                  const std::optional<CommentSignSpec>& sign);
// Removes the comment from the document, the store and the local state; whether it was held.
bool remove_comment(const CommentPlace& place, const std::string& id);

// The ids of every comment marked private: those the document marks, and in a room this client's
// private store; the visible and the hidden alike.
std::set<std::string> private_comment_ids(const platform::crdt::Doc& doc, const PrivateComments* room_private);

// One comment as the page shows it.
struct ShownComment {
  CommentData comment;
  bool is_private = false;
  std::optional<CommentSignSpec> sign;
  bool operator==(const ShownComment&) const = default;
};
// The comments the viewer may see, from the document and the private store, ordered by id.
std::vector<ShownComment> comments_to_show(const CommentPlace& place, const Viewer& viewer);
// The same as plain records, for the room's comment cache.
std::vector<CommentData> cached_list(const CommentPlace& place, const Viewer& viewer);

// Copies the private store into the local state (after the state was rebuilt from the document).
void mirror_private(const PrivateComments& store, sidecar::SidecarState& state);

// The private comments a room's cache brings back once the room's document has arrived: the cached
// comments of the viewer that the room's document does not hold (the cache keeps every comment the
// viewer saw; a shared one is in the document again).
PrivateComments private_from_cache(const std::vector<CommentData>& cached, const platform::crdt::Doc& room_doc,
                                   const Viewer& viewer);

// Every private comment of a local document (record and sign), as a room's store takes them when
// the score becomes a room.
PrivateComments private_comments_of(const platform::crdt::Doc& doc);
// Writes a store's comments back into a local document, each marked private: a room's private notes
// go back into the score's own file when the room is left.
void restore_into_local(const PrivateComments& store, platform::crdt::Doc& doc, sidecar::SidecarState& state);

}  // namespace client::rooms::comments
