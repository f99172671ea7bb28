#include "client/src/rooms/comments.hpp"

#include "client/src/api/conventions.hpp"
#include "client/src/sync/moderation.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::rooms::comments {

namespace crdt = platform::crdt;

namespace {

void remove_if_map(const crdt::Doc& doc, crdt::TransactionMut& txn, std::string_view map, const std::string& id,
                   bool* held = nullptr) {
  auto m = doc.get_map(map);
  if (!m) return;
  bool was = m->remove(txn, id);
  if (held) *held = was;
}

}  // namespace

bool is_visible(const CommentData& c, bool is_private, const Viewer& viewer) {
  if (sync::moderation::is_blocked(viewer.blocked, c.author)) return false;
  if (is_private) {
    const std::string& me = viewer.identity();
    if (api::trim_unicode(me).empty() || c.author != me) return false;
  }
  return true;
}

bool may_change(const CommentData& c, const Viewer& viewer) {
  const std::string& me = viewer.identity();
  return !api::trim_unicode(me).empty() && c.author == me;
}

std::optional<CommentData> get_comment(const crdt::Doc& doc, std::string_view id) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  auto map = doc.get_map("comments_map");
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(*txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto c = tools::view_frame::decode_canonical<CommentData>(v->as_bytes());
  if (!c) return std::nullopt;
  return std::move(*c);
}

bool delete_comment(crdt::Doc& doc, sidecar::SidecarState& state, const std::string& id) {
  bool held = false;
  {
    auto txn = doc.transact_mut();
    if (txn) {
      remove_if_map(doc, *txn, "private_comments_map", id);
      remove_if_map(doc, *txn, "comment_signs_map", id);
      remove_if_map(doc, *txn, "comments_map", id, &held);
    }
  }
  state.comments.erase(id);
  state.private_comments.erase(id);
  state.comment_signs.erase(id);
  return held;
}

void write_comment_sign(crdt::Map& map, crdt::TransactionMut& txn, const std::string& id,
                        const std::optional<CommentSignSpec>& sign) {
  if (!sign) {
    map.remove(txn, id);
    return;
  }
  auto rec = sign->encode();
  map.insert(txn, id, crdt::Value::bytes(std::vector<std::uint8_t>(rec.begin(), rec.end())));
}

void mirror_comment_sign(sidecar::SidecarState& state, const std::string& id, const std::optional<CommentSignSpec>& sign) {
  if (!sign) {
    state.comment_signs.erase(id);
    return;
  }
  auto rec = sign->encode();
  state.comment_signs.insert_or_assign(id, sidecar::Bytes(rec.begin(), rec.end()));
}

std::optional<CommentSignSpec> comment_sign(const sidecar::SidecarState& state, const std::string& id) {
  auto it = state.comment_signs.find(id);
  if (it == state.comment_signs.end()) return std::nullopt;
  return CommentSignSpec::decode(it->second);
}

bool update_comment_with_sign(crdt::Doc& doc, sidecar::SidecarState& state, const std::string& id,
                              std::string_view text, bool is_private, const std::optional<CommentSignSpec>& sign) {
  auto c = get_comment(doc, id);
  if (!c) return false;
  c->text = api::trim_unicode(text);
  auto comments = doc.get_or_insert_map("comments_map");
  auto privates = doc.get_or_insert_map("private_comments_map");
  auto signs = doc.get_or_insert_map("comment_signs_map");
  {
    auto txn = doc.transact_mut();
    if (!txn) return false;
    tools::view_frame::TurnScope canonical(canvas::Rotation{});
    comments.insert(*txn, id, crdt::Value::bytes(tools::view_frame::encode(*c)));
    if (is_private)
      privates.insert(*txn, id, crdt::Value(true));
    else
      privates.remove(*txn, id);
    write_comment_sign(signs, *txn, id, sign);
  }
  mirror_comment_sign(state, id, sign);
  if (is_private)
    state.private_comments.insert(id);
  else
    state.private_comments.erase(id);
  state.comments.insert_or_assign(id, *c);
  return true;
}

std::vector<CommentData> visible_comments(const sidecar::SidecarState& state, const Viewer& viewer) {
  std::vector<CommentData> out;
  for (const auto& [id, c] : state.comments)
    if (is_visible(c, state.private_comments.count(id) > 0, viewer)) out.push_back(c);
  return out;
}

}  // namespace client::rooms::comments
