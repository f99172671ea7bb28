#pragma once
// What the blank-page dialog starts from and what its answer does to the open document: the
// application opens the dialog with open_insert_blank_state, draws it each frame with
// render_blank_modal and carries out the step it returns (inserting with apply_insert_blank, or
// writing a new score).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "client/src/geometry/page_size.hpp"
#include "client/src/ui/crop_modal.hpp"
#include "client/src/ui/blank_modal.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/theme/app_theme.hpp"

namespace client::ui::chrome {

// Insert mode: the document's blank colour when it was made blank here, else rgb(26, 22, 19);
// custom exactly when that colour is none of the dialog's six swatches; one page, at the end.
ui::blank_modal::BlankModalState open_insert_blank_state(std::optional<pdf::PageColor> blank_marker);

struct BlankStillOpen {};
struct BlankCancelled {};
// Confirmed: the colour to keep as the last blank-page colour and what to make.
struct BlankInsert {
  pdf::PageColor color;
  uint64_t count = 1;
  bool at_bottom = true;
};
struct BlankNewScore {
  pdf::PageColor color;
  uint64_t count = 1;
};
using BlankModalStep = std::variant<BlankStillOpen, BlankCancelled, BlankInsert, BlankNewScore>;

// Draws the dialog while the state exists; when it closes the state is dropped.
BlankModalStep render_blank_modal(std::optional<ui::blank_modal::BlankModalState>& state, theme::AppTheme theme,
                                  ui::blank_modal::BlankLayout* layout = nullptr);
// The step a dialog answer asks for.
BlankModalStep blank_step(const ui::blank_modal::BlankChoice& choice);

struct InsertedBlank {
  std::vector<uint8_t> bytes;  // the document with the pages in place, for the splice to finish
  uint64_t pages = 0;
  bool at_bottom = true;
  std::string toast;
};
// Nothing without an open document; otherwise the merged document or the toast of the failure.
// Pages take the first page's size (US Letter when it is not known).
std::optional<std::variant<InsertedBlank, std::string>> apply_insert_blank(
    std::optional<std::span<const uint8_t>> document, std::span<const geometry::PageSize> page_sizes, uint64_t count,
    pdf::PageColor color, bool at_bottom);

}  // namespace client::ui::chrome
