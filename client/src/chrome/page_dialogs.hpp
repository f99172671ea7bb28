#pragma once
// The crop-and-rotate dialog and the blank pages dialog as values: their states, the edits their
// controls make, the texts they show and the choices they return to the modal router.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/src/geometry/geometry.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::chrome {

using geometry::DocumentCrop;
using geometry::Edge;
using geometry::NormRect;

struct CropModalState {
  NormRect detected;
  uint32_t page = 0;
  DocumentCrop crop;
};

struct CropCancel {};
struct CropApply {
  DocumentCrop crop;
};
using CropChoice = std::variant<CropCancel, CropApply>;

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
CropApply apply(const CropModalState& s);

// The preview's size for a page size in points (612 × 792 while unknown) and the turn: at most 420
// points wide and 380 high, or lower when the window leaves less room, so that the dialog's
// buttons stay inside a low window.
theme::Vec2 preview_size(std::optional<theme::Vec2> page_size, uint16_t rotation_degrees, float max_height = 380);
// The shaded bands outside the crop, those with an area only.
std::vector<theme::Rect> shade_bands(theme::Rect preview, NormRect crop);

// ---- blank pages ------------------------------------------------------------------------------

struct BlankSwatch {
  std::string_view label;
  pdf::PageColor color;
};
inline constexpr BlankSwatch kBlankSwatchRow[] = {
    {"Pure White", {0xFF, 0xFF, 0xFF}}, {"Warm Ivory", {0xFD, 0xFB, 0xF7}}, {"Acoustic Cream", {0xFA, 0xF6, 0xEE}},
    {"Parchment", {0xF4, 0xEC, 0xD8}},  {"Stage Dark", {0x1A, 0x16, 0x13}}, {"Deep Ink", {0x12, 0x0F, 0x0C}}};

enum class BlankPlacement : uint8_t { Before = 0, After = 1, NewScore = 2 };

struct BlankModalState {
  std::string hex_text;
  std::optional<std::string> error;
  uint64_t page_count = 1;
  bool custom = false;
  BlankPlacement placement = BlankPlacement::After;
  pdf::PageColor color = pdf::kDefaultBlankColor;

  void choose_custom(std::string_view text);
  void choose_swatch(pdf::PageColor c);
  bool swatch_selected(pdf::PageColor c) const { return !custom && color == c; }
};

struct BlankCancel {};
struct BlankConfirm {
  pdf::PageColor color;
  BlankPlacement placement;
  uint64_t page_count;
};
using BlankChoice = std::variant<BlankCancel, BlankConfirm>;

// The page count field: a whole decimal number (leading "+" accepted) clamped to 1..100; any
// other text gives 1.
uint64_t parse_page_count(std::string_view text);
uint64_t clamp_count(uint64_t n);
std::string_view blank_title(BlankPlacement p);
std::string confirm_caption(const BlankModalState& s);
BlankConfirm confirm(const BlankModalState& s);

}  // namespace client::chrome

namespace client::chrome {
// What a confirmed new blank score is written from: Letter pages of the chosen colour.
pdf::BlankPdfSpec new_score_spec(const BlankConfirm& c);
}  // namespace client::chrome
