#pragma once
// The crop-and-rotate dialog: its state, the edits its controls make, the texts it shows, the
// choice it returns to the modal router, and its shield and window in the toolkit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/src/geometry/geometry.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::ui::crop_modal {

using theme::AppTheme;
using theme::Vec2;
using geometry::DocumentCrop;
using geometry::Edge;
using geometry::NormRect;

struct CropModalState {
  NormRect detected;
  uint32_t page = 0;
  DocumentCrop crop;
};

struct Cancel {};
struct Apply {
  DocumentCrop crop;
};
using CropChoice = std::variant<Cancel, Apply>;

void rotate_left(CropModalState& s);
void rotate_right(CropModalState& s);
// The detected content in the current turn.
void auto_crop(CropModalState& s);
void reset_full_page(CropModalState& s);
void drag_edge(CropModalState& s, Edge edge, float value);
void step_page(CropModalState& s, int delta, uint32_t page_count);
bool previous_page_enabled(const CropModalState& s);
bool next_page_enabled(const CropModalState& s, uint32_t page_count);
std::string page_label(const CropModalState& s, uint32_t page_count);
std::string trim_readout(const DocumentCrop& crop);
Apply apply(const CropModalState& s);

// The preview's size for a page size in points (612 × 792 while unknown) and the turn: at most 420
// points wide and 380 high, or lower when the window leaves less room, so that the dialog's
// buttons stay inside a low window.
theme::Vec2 preview_size(std::optional<theme::Vec2> page_size, uint16_t rotation_degrees, float max_height = 380);
// The shaded bands outside the crop, those with an area only.
std::vector<theme::Rect> shade_bands(theme::Rect preview, NormRect crop);

// ---- in the toolkit: drawn once a frame, the user's choice, if any

struct CropPageInfo {
  std::optional<Vec2> page_size;  // in PDF points, while known
  uint32_t page_count = 0;
  std::uint64_t texture = 0;  // the page's picture; 0 while there is none (the preview is white)
};
std::optional<CropChoice> render(CropModalState& state, const CropPageInfo& page);

}  // namespace client::ui::crop_modal
