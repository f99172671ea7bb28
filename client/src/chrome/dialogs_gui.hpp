#pragma once
// The blank pages and crop dialogs in the toolkit: each draws its shield and window once a frame
// and returns the user's choice, if any; the modal router carries it out.
#include <cstdint>
#include <optional>
#include <vector>

#include "client/src/chrome/page_dialogs.hpp"

namespace client::chrome {

using theme::AppTheme;
using theme::Vec2;

// Where the blank-page dialog drew its buttons this frame (for pointer scripts).
struct BlankLayout {
  theme::Rect minus, plus, append, prepend, cancel, confirm;
  theme::Rect count_field, hex_field;
  std::vector<theme::Rect> swatches;
};
std::optional<BlankChoice> render_blank_dialog(BlankModalState& state, AppTheme theme, BlankLayout* layout = nullptr);

struct CropPageInfo {
  std::optional<Vec2> page_size;  // in PDF points, while known
  uint32_t page_count = 0;
  std::uint64_t texture = 0;  // the page's picture; 0 while there is none (the preview is white)
};
std::optional<CropChoice> render_crop_dialog(CropModalState& state, const CropPageInfo& page, AppTheme theme);

}  // namespace client::chrome
