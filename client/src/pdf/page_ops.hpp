#pragma once
// The "Add Pages" dialog: the source's pages as tiles, the page selection typed as text, and
// where the pages go. Immediate mode: drawn every frame while a merge source is open, it edits
// only the dialog's state and answers with the user's request; the caller closes the dialog or
// runs the merge.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/theme/frames.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/page_selection/page_selection.hpp"

namespace client::pdf::page_ops {

using shared::page_selection::SelectionError;

struct MergeDialogState {
  std::optional<std::string> source_path;
  bool has_source_bytes = false;
  std::string selection = "all";
  bool at_bottom = false;
  std::optional<uint32_t> source_page_count;
  // One texture per source page once the previews are made; none while they are being made.
  std::optional<std::vector<uint64_t>> previews;
  std::optional<std::string> error;
  bool in_room = false;
};

struct MergeDialogSizes {
  theme::Vec2 dialog;
  float strip_height = 0;
  theme::Vec2 thumbnail;
  bool operator==(const MergeDialogSizes&) const = default;
};
// From the window's usable size.
MergeDialogSizes merge_dialog_sizes(theme::Vec2 screen);

// The selection parsed against the source's pages, and what the dialog shows of it.
struct MergeSelection {
  std::variant<std::vector<std::size_t>, SelectionError> result;
  bool selected(std::size_t page) const;
  // The line under the hint: the error's sentence, or "{} of {} pages selected".
  std::string status(uint32_t page_count) const;
  bool is_error() const { return std::holds_alternative<SelectionError>(result); }
  bool can_add(bool has_source_bytes) const;
};
MergeSelection merge_selection(const MergeDialogState& state);

struct MergeDialogAnswer {
  bool apply = false;
  bool cancel = false;  // also for Escape, with nothing drawn
  // Where the two buttons and the two placement radios were drawn this frame (for pointer
  // scripts).
  theme::Rect add_button, cancel_button, top_radio, bottom_radio;
};

// The dialog's own full-screen blocking area, drawn while it is open (not in the frame its Escape
// closes it), then the window "Add Pages" above it.
inline constexpr const char* kMergeBlockingArea = "Add Pages_blocking";
MergeDialogAnswer render_merge_modal(MergeDialogState& state, const theme::ModalRule& modal_rule);

}  // namespace client::pdf::page_ops
