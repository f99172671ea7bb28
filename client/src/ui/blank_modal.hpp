#pragma once
// The blank pages dialog: its state, the edits its controls make, the texts it shows, the choice
// it returns, and its shield and window in the toolkit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::ui::blank_modal {

using theme::AppTheme;
using theme::Vec2;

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

struct Cancel {};
struct Confirm {
  pdf::PageColor color;
  BlankPlacement placement;
  uint64_t page_count;
};
using BlankChoice = std::variant<Cancel, Confirm>;

// The page count field: a whole decimal number (leading "+" accepted) clamped to 1..100; any
// other text gives 1.
uint64_t parse_page_count(std::string_view text);
uint64_t clamp_count(uint64_t n);
std::string_view blank_title(BlankPlacement p);
std::string confirm_caption(const BlankModalState& s);
Confirm confirm(const BlankModalState& s);

// What a confirmed new blank score is written from: Letter pages of the chosen colour.
pdf::BlankPdfSpec new_score_spec(const Confirm& c);

// ---- in the toolkit: drawn once a frame, the user's choice, if any

// Where the blank-page dialog drew its buttons this frame (for pointer scripts).
struct BlankLayout {
  theme::Rect minus, plus, append, prepend, cancel, confirm;
  theme::Rect count_field, hex_field;
  std::vector<theme::Rect> swatches;
  std::vector<theme::Rect> swatch_labels;  // each swatch's name, as painted under its colour
};
std::optional<BlankChoice> render(BlankModalState& state, AppTheme theme, BlankLayout* layout = nullptr);

}  // namespace client::ui::blank_modal
