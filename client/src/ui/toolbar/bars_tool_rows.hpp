#pragma once
// The options bar's rows of the notation and instrument tools that place their own records: the
// metric ruler, the masking tape, the hairpin guide, the staff and the piano keyboard. Each row's
// values are the armed ones of the tool styles; a change is saved with the settings and reaches
// the mark in hand through the mark guard.
#include <optional>
#include <string>

#include "shared/src/hairpin_guide/hairpin_guide.hpp"

namespace client::ui::toolbar {
struct BarContext;
struct Row;
}  // namespace client::ui::toolbar

namespace shared::masking_tape {
struct HoldToPeek;
}

namespace client::ui::toolbar {
struct Deps;
}

namespace client::ui::toolbar {

void metric_ruler_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx);
// `peek_hold` is the tape row's press held on Peek All between frames; `selected`, the selected
// tape the row customizes (none: the tool's own row).
void draw_masking_tape_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                      shared::masking_tape::HoldToPeek& peek_hold, const std::optional<std::string>& selected);
// A selected hairpin (`id`) lends the tool its look; its record, or none when `id` is no hairpin.
std::optional<shared::hairpin_guide::HairpinGuideData> lend_hairpin_look(const Deps& d, const std::string& id);
// `selected`, the selected hairpin the row customizes (none: the tool's own row).
void draw_hairpin_guide_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                 const std::optional<std::string>& selected);
// `selected`: the staff bar or keyboard diagram the selection hands the row, if any.
void draw_staff_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                    const std::optional<std::string>& selected);
void draw_piano_keyboard_row(const Deps& d, ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                             const std::optional<std::string>& selected);

}  // namespace client::ui::toolbar
