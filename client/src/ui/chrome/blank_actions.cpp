/*
 * Carries the blank-page dialog from its starting state to its result. While the optional state
 * holds a value, render_blank_modal draws the dialog; an answer empties the state and blank_step
 * turns it into a step. For an insertion the caller then passes the step's values to
 * apply_insert_blank, which builds new bytes and leaves the open document as it is.
 */
#include "client/src/ui/chrome/blank_actions.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/src/ui/crop_modal.hpp"
#include "client/src/ui/blank_modal.hpp"
#include "client/src/pdf/page_merge.hpp"

namespace client::ui::chrome {

ui::blank_modal::BlankModalState open_insert_blank_state(std::optional<pdf::PageColor> blank_marker) {
  ui::blank_modal::BlankModalState s;
  s.color = blank_marker.value_or(pdf::kDefaultBlankColor);
  s.hex_text = pdf::to_hex(s.color);
  // Without a match among the swatches the colour counts as custom; otherwise its swatch shows as
  // selected.
  s.custom = std::none_of(std::begin(ui::blank_modal::kBlankSwatchRow), std::end(ui::blank_modal::kBlankSwatchRow),
                          [&](const ui::blank_modal::BlankSwatch& w) { return w.color == s.color; });
  s.page_count = 1;
  s.error.reset();
  s.placement = ui::blank_modal::BlankPlacement::After;
  return s;
}

BlankModalStep blank_step(const ui::blank_modal::BlankChoice& choice) {
  const auto* c = std::get_if<ui::blank_modal::Confirm>(&choice);
  if (!c) return BlankCancelled{};
  // Tested before the insertion, where any placement but After means the beginning.
  if (c->placement == ui::blank_modal::BlankPlacement::NewScore) return BlankNewScore{c->color, c->page_count};
  return BlankInsert{c->color, c->page_count, c->placement == ui::blank_modal::BlankPlacement::After};
}

BlankModalStep render_blank_modal(std::optional<ui::blank_modal::BlankModalState>& state, theme::AppTheme theme,
                                  ui::blank_modal::BlankLayout* layout) {
  if (!state) return BlankStillOpen{};
  auto choice = ui::blank_modal::render(*state, theme, layout);
  if (!choice) return BlankStillOpen{};
  // The answer is a value of its own, so it outlives the state dropped here.
  state.reset();
  return blank_step(*choice);
}

std::optional<std::variant<InsertedBlank, std::string>> apply_insert_blank(
    std::optional<std::span<const uint8_t>> document, std::span<const geometry::PageSize> page_sizes, uint64_t count,
    pdf::PageColor color, bool at_bottom) {
  if (!document || document->empty()) return std::nullopt;
  // Saturates rather than wraps: 4294967296 would otherwise become 0 pages.
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
  auto merged = pdf::insert_blank_pages(*document, page_sizes, n, color, at_bottom);
  if (!merged) return std::variant<InsertedBlank, std::string>(merged.error());
  return std::variant<InsertedBlank, std::string>(InsertedBlank{std::move(*merged), count, at_bottom, pdf::added_pages_toast(n)});
}

}  // namespace client::ui::chrome
