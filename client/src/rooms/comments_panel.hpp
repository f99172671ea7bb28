#pragma once
// The comments panel's state and actions: which cards show and in what order, read marks, going to
// a comment, editing with its sign, and deleting after a confirmation. Only the author (by the
// signed-in account when there is one) edits or deletes; times show in local time.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/src/rooms/comments.hpp"

namespace client::rooms::comments {

enum class SortOrder : std::uint8_t { Newest = 0, Oldest = 1, Position = 2 };
std::string_view sort_label(SortOrder o);

// A comment's time on its card: "09:05 Dec 17" in UTC; empty without one.
std::string card_time(std::optional<std::int64_t> unix_ms);

struct PageJump {
  std::uint16_t page = 0;
  std::array<float, 2> pos{};
  bool operator==(const PageJump&) const = default;
};

// The comments the page shows (comments_to_show) as the panel reads them: their records, which
// are private, and each one's sign as the page's state keeps it; built in the comments' file, so
// that the panel's caller needs no sidecar state.
struct ShownForPanel {
  std::vector<CommentData> comments;
  std::set<std::string> private_ids;
  std::map<std::string, std::optional<CommentSignSpec>> signs;
};
ShownForPanel shown_for_panel(std::vector<ShownComment> shown);

struct CommentsPanel {
  SortOrder sort = SortOrder::Newest;
  std::set<std::string> read;
  bool hide_read = false;
  std::optional<std::string> editing;
  std::optional<std::string> confirm_delete;
  std::string edit_buffer;
  bool edit_private = false;
  shared::comment_sign::CommentSignDraft sign;

  // The cards to draw from the visible comments: sorted by the order (stable), the read ones left
  // out while "Hide Read" is on.
  std::vector<CommentData> order(std::vector<CommentData> list) const;
  // A click on a card or "Go to page": read, and where the page view goes.
  PageJump go_to(const CommentData& c);
  void toggle_read(const std::string& id);
  // "Edit": only for the author. False when refused.
  bool start_edit(const CommentData& c, const ShownForPanel& shown, const Viewer& viewer);
  // Saves the edit where the comment's place says (in a room a private one stays in this client's
  // store); gives whether anything changed (the caller then broadcasts).
  bool save_edit(const CommentPlace& place, const Viewer& viewer);
  void cancel_edit();
  // "Delete", then "Confirm?": true on the second press, when the comment is to be deleted (the
  // caller deletes it).
  bool press_delete(const CommentData& c, const Viewer& viewer);
};

}  // namespace client::rooms::comments
