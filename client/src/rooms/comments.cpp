/*
 * Keeps each comment in step across up to three places: the document's maps, the local annotation
 * state, and in a room a private store held beside the document. write_comment and edit_comment
 * pick the place from the privacy flag and from whether a private store was passed in, and move a
 * record when that choice changes. Readers go the other way: they decode the document's records,
 * lay the private store over them, then drop what the viewer may not see. Within the document, a
 * comment, its privacy mark and its sign are written in one transaction, so others receive them
 * together.
 */
#include "client/src/rooms/comments.hpp"
#include "client/src/rooms/comments_panel.hpp"

#include <algorithm>

#include "client/src/api/conventions.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/moderation.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::rooms::comments {

namespace crdt = platform::crdt;

namespace {

// Looks the map up without creating it. When the map is absent `held` is not written at all, so
// callers set it to false beforehand.
void remove_if_map(const crdt::Doc& doc, crdt::TransactionMut& txn, std::string_view map, const std::string& id,
                   bool* held = nullptr) {
  auto m = doc.get_map(map);
  if (!m) return;
  bool was = m->remove(txn, id);
  if (held) *held = was;
}

}  // namespace

// Blocking is tested first and hides a blocked author's comments whether private or not. A private
// comment then needs an author equal to the viewer's name, and that name must not be blank: with
// both names empty, a plain comparison would show the note to anyone without a name.
bool is_visible(const CommentData& c, bool is_private, const Viewer& viewer) {
  if (sync::moderation::is_blocked(viewer.blocked, c.author)) return false;
  if (is_private) {
    const std::string& me = viewer.identity();
    if (api::trim_unicode(me).empty() || c.author != me) return false;
  }
  return true;
}

// The trimmed copy serves only the test for a blank name; the comparison uses the names as they
// are, so "ann " does not own a comment by "ann". Shared and private comments follow the same
// rule.
bool may_change(const CommentData& c, const Viewer& viewer) {
  const std::string& me = viewer.identity();
  return !api::trim_unicode(me).empty() && c.author == me;
}

// Gives a decoded copy, so changes to it reach the document only when it is encoded and inserted
// again. A missing map, a missing id, a value that is not bytes and a record that fails to decode
// all end as nullopt.
std::optional<CommentData> get_comment(const crdt::Doc& doc, std::string_view id) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  auto map = doc.get_map("comments_map");
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(*txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto c = canvas::view_frame::decode_canonical<CommentData>(v->as_bytes());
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

// Runs inside the caller's transaction so that the sign travels with its comment. No sign means
// the entry is removed; otherwise a comment edited to have none would keep its earlier one.
void write_comment_sign(crdt::Map& map, crdt::TransactionMut& txn, const std::string& id,
                        const std::optional<CommentSignSpec>& sign) {
  if (!sign) {
    map.remove(txn, id);
    return;
  }
  auto rec = sign->encode();
  map.insert(txn, id, crdt::Value::bytes(std::vector<std::uint8_t>(rec.begin(), rec.end())));
}

// The local counterpart of write_comment_sign: the same encoded bytes, and the same removal when
// there is no sign.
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

// Decodes the stored record, replaces its text alone and writes it back, so the author, position
// and time carry over. The document comes first and the local state after it: both false returns
// happen before the mirror, which then stays as it was.
bool update_comment_with_sign(crdt::Doc& doc, sidecar::SidecarState& state, const std::string& id,
                              std::string_view text, bool is_private, const std::optional<CommentSignSpec>& sign) {
  auto c = get_comment(doc, id);
  if (!c) return false;
  c->text = api::trim_unicode(text);
  // These calls create the maps when absent, so the first private mark or sign in a document has
  // somewhere to go.
  auto comments = doc.get_or_insert_map("comments_map");
  auto privates = doc.get_or_insert_map("private_comments_map");
  auto signs = doc.get_or_insert_map("comment_signs_map");
  {
    auto txn = doc.transact_mut();
    if (!txn) return false;
    // The record is encoded under a default Rotation, the counterpart of decode_canonical in
    // get_comment; both sides have to agree on this for positions to survive a round trip.
    canvas::view_frame::TurnScope canonical(geometry::Rotation{});
    comments.insert(*txn, id, crdt::Value::bytes(canvas::view_frame::encode(*c)));
    // The key alone is the mark: the readers here use contains_key or keys and do not look at the
    // value. Making a comment shared therefore has to remove the key, since a stored false would
    // still read as private.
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

namespace {

sidecar::Bytes sign_bytes(const CommentSignSpec& sign) {
  auto rec = sign.encode();
  return sidecar::Bytes(rec.begin(), rec.end());
}

// The comment, its mark and its sign as shared records of the document, in one transaction.
void put_in_document(crdt::Doc& doc, const CommentData& c, bool marked_private, const std::optional<CommentSignSpec>& sign) {
  auto comments = doc.get_or_insert_map("comments_map");
  auto privates = doc.get_or_insert_map("private_comments_map");
  auto signs = doc.get_or_insert_map("comment_signs_map");
  auto txn = doc.transact_mut();
  if (!txn) return;
  canvas::view_frame::TurnScope canonical(geometry::Rotation{});
  comments.insert(*txn, c.id, crdt::Value::bytes(canvas::view_frame::encode(c)));
  if (marked_private)
    privates.insert(*txn, c.id, crdt::Value(true));
  else
    privates.remove(*txn, c.id);
  write_comment_sign(signs, *txn, c.id, sign);
}

void take_out_of_document(crdt::Doc& doc, const std::string& id, bool* held = nullptr) {
  auto txn = doc.transact_mut();
  if (!txn) return;
  remove_if_map(doc, *txn, "private_comments_map", id);
  remove_if_map(doc, *txn, "comment_signs_map", id);
  remove_if_map(doc, *txn, "comments_map", id, held);
}

// Tests the key without decoding the record, so a record that get_comment cannot read still counts
// as held.
bool document_holds(const crdt::Doc& doc, std::string_view id) {
  auto m = doc.get_map("comments_map");
  if (!m) return false;
  auto txn = doc.transact();
  return txn && m->contains_key(*txn, id);
}

// Sets or clears all three parts each time, so a comment that turns from private to shared loses
// its old mark here too.
void mirror(sidecar::SidecarState& state, const CommentData& c, bool is_private, const std::optional<CommentSignSpec>& sign) {
  state.comments.insert_or_assign(c.id, c);
  if (is_private)
    state.private_comments.insert(c.id);
  else
    state.private_comments.erase(c.id);
  mirror_comment_sign(state, c.id, sign);
}

}  // namespace

// The pointer to the private store is what tells a room from a local document. In a room, a note
// "n1" written as private leaves the document and enters the store; written again as shared, it
// leaves the store and enters the document. Without a store it goes into the document either way,
// and the privacy mark tells the two apart.
void write_comment(const CommentPlace& place, const CommentData& comment, bool is_private,
                   const std::optional<CommentSignSpec>& sign) {
  // The local state first, then the store that keeps it.
  mirror(place.state, comment, is_private, sign);
  if (place.room_private && is_private) {
    // Out of the shared document first, so that no later update carries it.
    if (document_holds(place.doc, comment.id)) take_out_of_document(place.doc, comment.id);
    place.room_private->comments.insert_or_assign(comment.id, comment);
    if (sign)
      place.room_private->signs.insert_or_assign(comment.id, sign_bytes(*sign));
    else
      place.room_private->signs.erase(comment.id);
  } else {
    // The store's copy has to go, because comments_to_show lets the store win over the document: a
    // leftover entry would cover the shared record and show it as private.
    if (place.room_private) {
      place.room_private->comments.erase(comment.id);
      place.room_private->signs.erase(comment.id);
    }
    // is_private can be true here only without a private store, so this call writes privacy marks
    // into local documents alone.
    put_in_document(place.doc, comment, is_private, sign);
  }
}

bool edit_comment(const CommentPlace& place, const std::string& id, std::string_view text, bool is_private,
                  const std::optional<CommentSignSpec>& sign) {
  // A comment of the document that stays there is rewritten in place; one kept in a room's
  // private store, or made private in a room, moves between the stores.
  const bool held_apart = place.room_private && place.room_private->comments.contains(id);
  // Takes every edit in a local document, and in a room the edit of a shared comment that stays
  // shared. What remains involves the private store on at least one side and goes through
  // write_comment, which clears the place being left.
  if (!held_apart && !(place.room_private && is_private))
    return update_comment_with_sign(place.doc, place.state, id, text, is_private, sign);
  std::optional<CommentData> c;
  if (place.room_private) {
    auto it = place.room_private->comments.find(id);
    if (it != place.room_private->comments.end()) c = it->second;
  }
  // The store is asked first and the document second. `c` is a copy in both cases, so
  // write_comment may erase the stored entry while still reading from it.
  if (!c) c = get_comment(place.doc, id);
  if (!c) return false;
  c->text = api::trim_unicode(text);
  write_comment(place, *c, is_private, sign);
  return true;
}

// Clears both places without asking which one holds the comment; having been in either is enough
// for true.
bool remove_comment(const CommentPlace& place, const std::string& comment_id) {
  // A copy: the caller's id may be the one inside the comment erased below.
  const std::string id = comment_id;
  bool held = false;
  if (place.room_private) {
    held = place.room_private->comments.erase(id) > 0;
    place.room_private->signs.erase(id);
  }
  bool in_document = false;
  take_out_of_document(place.doc, id, &in_document);
  place.state.comments.erase(id);
  place.state.private_comments.erase(id);
  place.state.comment_signs.erase(id);
  return held || in_document;
}

std::vector<ShownComment> comments_to_show(const CommentPlace& place, const Viewer& viewer) {
  // Keyed by id, so a comment found in both places appears once, and the result comes out in id
  // order.
  std::map<std::string, ShownComment> by_id;
  {
    auto txn = place.doc.transact();
    auto comments = place.doc.get_map("comments_map");
    if (txn && comments) {
      auto privates = place.doc.get_map("private_comments_map");
      auto signs = place.doc.get_map("comment_signs_map");
      comments->for_each(*txn, [&](std::string_view id, const crdt::Value& v) {
        if (!v.is_bytes()) return;
        auto c = canvas::view_frame::decode_canonical<CommentData>(v.as_bytes());
        // A record that does not decode is passed over, and the rest of the list still shows.
        if (!c) return;
        ShownComment shown{std::move(*c), privates && privates->contains_key(*txn, id), std::nullopt};
        if (signs)
          if (const crdt::Value* s = signs->get(*txn, id); s && s->is_bytes())
            shown.sign = CommentSignSpec::decode(s->as_bytes());
        by_id.insert_or_assign(std::string(id), std::move(shown));
      });
    }
  }
  // Merged after the document so that the store's version replaces one of the same id. Everything
  // in the store counts as private; no mark is looked up.
  if (place.room_private)
    for (const auto& [id, c] : place.room_private->comments) {
      ShownComment shown{c, true, std::nullopt};
      if (auto s = place.room_private->signs.find(id); s != place.room_private->signs.end())
        shown.sign = CommentSignSpec::decode(s->second);
      by_id.insert_or_assign(id, std::move(shown));
    }
  std::vector<ShownComment> out;
  // Visibility is judged on the merged entries, so the privacy flag tested is that of the version
  // that won.
  for (auto& [id, shown] : by_id)
    if (is_visible(shown.comment, shown.is_private, viewer)) out.push_back(std::move(shown));
  return out;
}

// Drops the privacy flag and the sign, which is why private_from_cache has to work out privacy
// from what the document lacks.
std::vector<CommentData> cached_list(const CommentPlace& place, const Viewer& viewer) {
  std::vector<CommentData> out;
  for (auto& shown : comments_to_show(place, viewer)) out.push_back(std::move(shown.comment));
  return out;
}

// Only adds and replaces: comments already in the state that the store does not have stay there. A
// sign is erased when the store has none for that comment.
void mirror_private(const PrivateComments& store, sidecar::SidecarState& state) {
  for (const auto& [id, c] : store.comments) {
    state.comments.insert_or_assign(id, c);
    state.private_comments.insert(id);
    if (auto s = store.signs.find(id); s != store.signs.end())
      state.comment_signs.insert_or_assign(id, s->second);
    else
      state.comment_signs.erase(id);
  }
}

// With cached comments a and b by the viewer and c by someone else, and a document holding a, only
// b comes back. The document must be filled before this call: against an empty one, a would return
// as private too. The signs stay empty, since the cached records carry none.
PrivateComments private_from_cache(const std::vector<CommentData>& cached, const crdt::Doc& room_doc,
                                   const Viewer& viewer) {
  PrivateComments out;
  for (const auto& c : cached)
    if (may_change(c, viewer) && !document_holds(room_doc, c.id)) out.comments.insert_or_assign(c.id, c);
  return out;
}

// Marks are taken as they stand, without checking that a comment exists for each id.
std::set<std::string> private_comment_ids(const crdt::Doc& doc, const PrivateComments* room_private) {
  std::set<std::string> ids;
  if (auto p = doc.get_map("private_comments_map"))
    if (auto txn = doc.transact())
      for (auto& id : p->keys(*txn)) ids.insert(std::move(id));
  if (room_private)
    for (const auto& [id, c] : room_private->comments) ids.insert(id);
  return ids;
}

PrivateComments private_comments_of(const crdt::Doc& doc) {
  PrivateComments out;
  std::vector<std::string> ids;
  if (auto p = doc.get_map("private_comments_map")) {
    auto txn = doc.transact();
    // The ids are copied out so that this read transaction has ended before get_comment opens its
    // own in the loop below.
    if (txn) ids = p->keys(*txn);
  }
  if (ids.empty()) return out;
  auto signs = doc.get_map("comment_signs_map");
  for (const auto& id : ids) {
    auto c = get_comment(doc, id);
    // A mark whose comment is missing or unreadable is left out, and so is its sign.
    if (!c) continue;
    out.comments.insert_or_assign(id, std::move(*c));
    if (!signs) continue;
    auto txn = doc.transact();
    if (const crdt::Value* s = txn ? signs->get(*txn, id) : nullptr; s && s->is_bytes())
      out.signs.insert_or_assign(id, sidecar::Bytes(s->as_bytes().begin(), s->as_bytes().end()));
  }
  return out;
}

void restore_into_local(const PrivateComments& store, crdt::Doc& doc, sidecar::SidecarState& state) {
  for (const auto& [id, c] : store.comments) {
    std::optional<CommentSignSpec> sign;
    if (auto s = store.signs.find(id); s != store.signs.end()) sign = CommentSignSpec::decode(s->second);
    // The null store sends write_comment down its document branch, where the private flag becomes
    // a mark. `doc` must therefore be a local document; with a room's shared one the notes would
    // be written into it.
    write_comment(CommentPlace{doc, state, nullptr}, c, true, sign);
  }
}

// Passes each sign through a temporary sidecar state, so the panel gets it encoded and decoded
// again as the page's own state would give it. Comments without a sign have no entry in `signs`,
// and start_edit reads that absence as none.
ShownForPanel shown_for_panel(std::vector<ShownComment> shown) {
  sidecar::SidecarState state;
  ShownForPanel out;
  for (auto& s : shown) {
    if (s.is_private) state.private_comments.insert(s.comment.id);
    if (s.sign) mirror_comment_sign(state, s.comment.id, s.sign);
    state.comments.insert_or_assign(s.comment.id, s.comment);
    // The record is moved out last, because the lines above still read its id and copy it.
    out.comments.push_back(std::move(s.comment));
  }
  out.private_ids = state.private_comments;
  for (const auto& [id, _] : state.comment_signs) out.signs.emplace(id, comment_sign(state, id));
  return out;
}

// A refusal changes nothing. Otherwise the text, privacy and sign are loaded as a draft that
// replaces any edit under way on another card, and a pending delete confirmation is dropped,
// whichever card it was on.
bool CommentsPanel::start_edit(const CommentData& c, const ShownForPanel& shown, const Viewer& viewer) {
  if (!may_change(c, viewer)) return false;
  edit_buffer = c.text;
  edit_private = shown.private_ids.count(c.id) > 0;
  const auto it = shown.signs.find(c.id);
  sign = shared::comment_sign::CommentSignDraft::from(it != shown.signs.end() ? it->second : std::nullopt);
  editing = c.id;
  confirm_delete.reset();
  return true;
}

}  // namespace client::rooms::comments
