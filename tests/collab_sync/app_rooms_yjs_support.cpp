// The comment record a yjs peer is handed, written by the markup codec.
#include "client/src/rooms/comments.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "tests/collab_sync/app_rooms_support.hpp"
#include "tests/collab_sync/yjs_peer_output.hpp"

namespace tests::app_rooms {

std::string peer_comment_hex(const std::string& id, const std::string& author, const std::string& text,
                             std::int64_t timestamp) {
  client::rooms::comments::CommentData c;
  c.id = id;
  c.author = author;
  c.text = text;
  c.timestamp = timestamp;
  return ::tests::yjs_peer::hex(client::canvas::view_frame::encode(c));
}

}  // namespace tests::app_rooms
