#pragma once
// The comments panel's content for one frame: the header with its close button, "Hide Read" and
// the sort order, then one card a visible comment (author, the private tag, the time in UTC,
// the text, and its buttons), or the editor in place of the text of the comment
// being edited. It keeps nothing of its own and gives at most one action, which the application
// carries out after drawing.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/src/markdown/sign_picker.hpp"
#include "client/src/rooms/comments_panel.hpp"
#include "client/src/rooms/layouts.hpp"
#include "client/src/theme/shapes.hpp"
#include "imgui.h"

namespace client::rooms::comments {

inline constexpr const char* kNoComments = "No comments on this document yet.";

struct PanelAction {
  enum class Kind { Close, GoTo, ToggleRead, StartEdit, SaveEdit, CancelEdit, Delete, Report, Block };
  Kind kind = Kind::Close;
  std::string id;  // the comment's, for every kind but Close
  bool operator==(const PanelAction&) const = default;
};

// What the panel shows this frame.
struct PanelView {
  std::vector<CommentData> cards;  // in order (CommentsPanel::cards)
  std::set<std::string> private_ids;
  Viewer viewer;               // whose comments may be edited and deleted
  bool offer_private = false;  // the editor's private switch (a user name that is not blank)
  // Whether another user's comment offers Report and Block (a name moderation acts on).
  std::function<bool(const std::string& author)> offers_moderation;
  // A dialog has the keyboard in this frame: its Escape leaves the comment being edited.
  bool dialog_has_keys = false;
};

// Where the last frame put the panel's controls: `PanelLayout` (layouts.hpp).

// The sort order's dropdown: a button the width of the panel showing "Sort:" and the current order,
// whose popup lists the three orders with their icons and a check mark beside the current one; a
// click on a row changes `order`. `layout` receives the button and, while open, the rows.
void draw_comment_sort_dropdown(SortOrder& order, PanelLayout* layout = nullptr);
// The position icon (a small ring with a cross through it) around `centre`.
void paint_position_icon(ImDrawList* dl, ImU32 colour, ImVec2 centre);

// Draws inside the current window; `state` holds the sort, "Hide Read", the read set and the
// editor's buffer, switch and sign draft, which the widgets change directly.
std::optional<PanelAction> render_comments_panel(CommentsPanel& state, const PanelView& view, float width,
                                                 PanelLayout* layout = nullptr);

}  // namespace client::rooms::comments
