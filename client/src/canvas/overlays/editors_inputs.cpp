/*
 * Judges how a text or comment input ends in a frame, cleans its text and stores the result. The
 * outcome functions are pure and only name the ending; the caller then runs the matching commit or
 * save. Texts go to the document, and to the sidecar state outside a room. Comments take one of
 * two routes: a private one in a room goes to this client's cache, while the others go to the
 * document with their privacy mark and sign.
 */
#include "client/src/canvas/overlays/editors.hpp"

#include <algorithm>

#include "base/src/text_space.hpp"

#include "client/src/rooms/comments.hpp"
#include "client/src/tools/markup_codec.hpp"

// The text input's and comment composers' outcomes and the stores their commits make (the
// diagram editors and the barre dial are in editors.cpp).
namespace client::canvas::overlays::editors {


// Cancel is tested first, so a frame with both Escape and a lost focus discards the text instead
// of storing it.
Outcome text_outcome(const TextFrame& f) {
  if (!f.tool_still_valid || f.escape) return Outcome::Cancel;
  if (f.lost_focus || (f.enter && !f.shift)) return Outcome::Commit;
  return Outcome::Stay;
}

bool text_tool_valid(std::string_view tool, bool editing_existing) {
  return tool == "Text" || (tool == "Mover" && editing_existing);
}

// White space as Unicode has it: an input method's ideographic space or a pasted no-break space
// at the end is white space too.
std::string text_to_store(std::string_view b) {
  // `core` is a view into `b`, so the distance between their starts is the length of the leading
  // white space. For "  ab " that is 2, plus a core of 2, so the first 4 characters are kept: "
  // ab".
  const std::string_view core = base::trim_unicode_space(b);
  if (core.empty()) return {};
  return std::string(b.substr(0, static_cast<std::size_t>(core.data() - b.data()) + core.size()));
}

std::string comment_to_store(std::string_view b) { return std::string(base::trim_unicode_space(b)); }

Outcome composer_outcome(const ComposerFrame& f) {
  if (f.dismiss || f.escape) return Outcome::Cancel;
  if (f.send || (f.enter && !f.shift)) return Outcome::Commit;
  // Clicking a formatting or sign control can take the focus from the field while the user is
  // still writing; only a loss with no control used and the pointer elsewhere posts the comment.
  if (f.lost_focus && !f.own_control_used && !f.pointer_over) return Outcome::Commit;
  return Outcome::Stay;
}

// Escape, a plain Enter and a committing loss of focus are caught through composer_outcome. A
// focus lost with the pointer still over the composer gives Stay, so the field takes it back.
bool edit_field_takes_focus(const ComposerFrame& f, bool has_focus_now) {
  if (has_focus_now || f.own_control_used || f.send || f.dismiss) return false;
  return composer_outcome(f) == Outcome::Stay;
}

std::optional<model::TextData> commit_new_text(const Target& t, model::TextData text) {
  // Trimmed before the emptiness test, so a text of white space alone writes nothing. The caller
  // gets back the trimmed text.
  text.text = text_to_store(text.text);
  if (text.text.empty() || t.doc == nullptr) return std::nullopt;
  if (!t.in_room && t.state != nullptr) t.state->texts[text.id] = canvas::view_frame::store(text);
  auto map = t.doc->get_or_insert_map("texts_map");
  auto txn = t.doc->transact_mut();
  if (!txn) return std::nullopt;
  map.insert(*txn, text.id, platform::crdt::Value::bytes(canvas::view_frame::encode(text)));
  return text;
}

// A missing entry, a value that is not bytes and a failed decode give the same empty answer, so a
// caller cannot tell them apart.
std::optional<model::CommentData> find_comment(const platform::crdt::Doc& doc, std::string_view id) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const auto m = doc.get_map("comments_map");
  if (!m) return std::nullopt;
  const platform::crdt::Value* v = m->get(*txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto r = canvas::view_frame::decode<model::CommentData>(v->as_bytes());
  if (!r) return std::nullopt;
  return std::move(*r);
}

bool commit_new_comment(const Target& t, model::CommentData c, bool is_private,
                        const std::optional<shared::comment_sign::CommentSignSpec>& sign) {
  c.text = comment_to_store(c.text);
  if (c.text.empty()) return false;
  if (t.state != nullptr) {
    t.state->comments[c.id] = canvas::view_frame::store(c);
    if (is_private) t.state->private_comments.insert(c.id);
    rooms::comments::mirror_comment_sign(*t.state, c.id, sign);
  }
  if (t.in_room && is_private) {
    // Kept on this client only: the shared document would carry it to every peer.
    if (t.private_cache == nullptr) return false;
    // An entry with the same id is dropped first, so a repeated commit replaces the comment
    // instead of doubling it.
    std::erase_if(*t.private_cache, [&](const model::CommentData& x) { return x.id == c.id; });
    t.private_cache->push_back(canvas::view_frame::store(c));
    return true;
  }
  if (t.doc == nullptr) return false;
  auto comments = t.doc->get_or_insert_map("comments_map");
  auto privates = t.doc->get_or_insert_map("private_comments_map");
  auto signs = t.doc->get_or_insert_map("comment_signs_map");
  // One transaction carries the comment, its private mark and its sign, so the text is not
  // committed apart from the mark that makes it private.
  auto txn = t.doc->transact_mut();
  if (!txn) return false;
  comments.insert(*txn, c.id, platform::crdt::Value::bytes(canvas::view_frame::encode(c)));
  if (is_private) privates.insert(*txn, c.id, platform::crdt::Value(true));
  if (sign) rooms::comments::write_comment_sign(signs, *txn, c.id, sign);
  return true;
}

bool save_comment_edit(const Target& t, const std::string& id, std::string_view text, bool is_private,
                       const std::optional<shared::comment_sign::CommentSignSpec>& sign) {
  if (t.in_room && is_private && t.private_cache != nullptr) {
    auto it = std::find_if(t.private_cache->begin(), t.private_cache->end(),
                           [&](const model::CommentData& c) { return c.id == id; });
    std::optional<model::CommentData> base;
    if (it != t.private_cache->end()) {
      // Starts from the stored record, so the author, position and other fields survive and only
      // the text is replaced.
      base = *it;
    } else if (t.doc != nullptr) {
      // A shared comment made private: it leaves the room's document.
      if (auto shared = find_comment(*t.doc, id)) base = canvas::view_frame::store(*shared);
      // The copy in `base` must be taken before this, as the deletion removes its source.
      if (base && t.state != nullptr) rooms::comments::delete_comment(*t.doc, *t.state, id);
    }
    if (!base) return false;
    base->text = comment_to_store(text);
    // The cache has not been touched since the search, so `it` still holds; its end means the
    // comment was shared until now.
    if (it != t.private_cache->end())
      *it = *base;
    else
      t.private_cache->push_back(*base);
    if (t.state != nullptr) {
      // Written after delete_comment, which is handed the same state, so that the edited comment
      // is what remains there.
      t.state->comments[id] = *base;
      t.state->private_comments.insert(id);
      rooms::comments::mirror_comment_sign(*t.state, id, sign);
    }
    return true;
  }
  if (t.doc == nullptr || t.state == nullptr) return false;
  return rooms::comments::update_comment_with_sign(*t.doc, *t.state, id, text, is_private, sign);
}

}  // namespace client::canvas::overlays::editors
