/*
 * Holds the panel's decisions apart from its drawing: sorting and filtering cards, read marks, and
 * the steps of editing and deleting. An edit starts in start_edit, lives in the panel's draft
 * fields and ends in save_edit or cancel_edit. Deleting only gets its confirmation here; the
 * caller removes the comment.
 */
#include "client/src/rooms/comments_panel.hpp"

#include <time.h>

#include <algorithm>

#include "client/src/model/comment_time.hpp"

namespace client::rooms::comments {

std::string_view sort_label(SortOrder o) {
  switch (o) {
    case SortOrder::Newest: return "Newest";
    case SortOrder::Oldest: return "Oldest";
    case SortOrder::Position: return "Position";
  }
  return "";
}

std::string card_time(std::optional<std::int64_t> unix_ms) {
  return unix_ms ? model::comment_time_utc(*unix_ms) : std::string();
}

std::vector<CommentData> CommentsPanel::order(std::vector<CommentData> list) const {
  if (list.size() > 1) {
    // A comment without a time counts as 0: times 300, none, 100 show as 300, 100, none under
    // Newest.
    auto ts = [](const CommentData& c) { return c.timestamp.value_or(0); };
    switch (sort) {
      case SortOrder::Newest:
        std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return ts(a) > ts(b); });
        break;
      case SortOrder::Oldest:
        std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return ts(a) < ts(b); });
        break;
      case SortOrder::Position:
        // By page, then pos[1], then pos[0], each deciding only when the earlier ones are equal.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
          if (a.page_index != b.page_index) return a.page_index < b.page_index;
          if (a.pos[1] != b.pos[1]) return a.pos[1] < b.pos[1];
          return a.pos[0] < b.pos[0];
        });
        break;
    }
  }
  if (hide_read) list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& c) { return read.count(c.id) > 0; }), list.end());
  return list;
}

PageJump CommentsPanel::go_to(const CommentData& c) {
  read.insert(c.id);
  return {c.page_index, c.pos};
}

void CommentsPanel::toggle_read(const std::string& id) {
  if (!read.erase(id)) read.insert(id);
}

bool CommentsPanel::save_edit(const CommentPlace& place, const Viewer& viewer) {
  if (!editing) return false;
  const std::string id = *editing;
  // Editing ends before the checks, so a comment that has vanished meanwhile also closes the
  // editor. Authorship is tested again on the stored record.
  editing.reset();
  std::optional<CommentData> c;
  if (place.room_private)
    if (auto it = place.room_private->comments.find(id); it != place.room_private->comments.end()) c = it->second;
  if (!c) c = get_comment(place.doc, id);
  if (!c || !may_change(*c, viewer)) return false;
  return edit_comment(place, id, edit_buffer, edit_private, sign.spec());
}

void CommentsPanel::cancel_edit() { editing.reset(); }

bool CommentsPanel::press_delete(const CommentData& c, const Viewer& viewer) {
  if (!may_change(c, viewer)) return false;
  // Pressing Delete on another card moves the confirmation there, so the two presses must fall on
  // the same comment.
  if (confirm_delete != c.id) {
    confirm_delete = c.id;
    return false;
  }
  confirm_delete.reset();
  return true;
}

}  // namespace client::rooms::comments
