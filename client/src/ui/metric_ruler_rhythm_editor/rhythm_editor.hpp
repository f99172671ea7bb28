#pragma once
// The metric ruler's rhythm editor: a floating card beside the ruler that writes a custom rhythm
// on the ruler's top or bottom rail from a palette of note values, only ever offering values that
// still let the measure be completed exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "client/src/ui/toolbar/widgets.hpp"
#include "shared/src/metric_ruler/custom_rhythm.hpp"

namespace client::ui::metric_ruler_rhythm_editor {

using theme::Rect;

namespace mr = shared::metric_ruler;

namespace rhythm_edit {
struct Add {
  mr::RhythmNote note;
  bool operator==(const Add&) const = default;
};
struct RemoveLast {
  bool operator==(const RemoveLast&) const = default;
};
struct Clear {
  bool operator==(const Clear&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
}  // namespace rhythm_edit
using RhythmEdit = std::variant<rhythm_edit::Add, rhythm_edit::RemoveLast, rhythm_edit::Clear, rhythm_edit::Close>;

std::string_view palette_group_label(mr::PaletteGroup g);
std::string_view tuplet_number(mr::Tuplet t);  // "3", "5", ... ; empty for none
// The card's place: above the ruler (its bottom-left 10 points over the ruler's top) when the
// ruler lies more than 260 points below the top of the screen, else below it.
struct EditorPlacement {
  theme::Vec2 at;
  bool bottom_left = false;  // the point is the card's bottom-left corner (else its top-left)
};
EditorPlacement rhythm_editor_placement(Rect ruler, float screen_top);
// Where a value button's 20-point music glyph is drawn (its line's top-left): centred across the
// button on the glyph's ink (its line box when it has none), `shift` points to the right, and
// down the button on its line box.
theme::Vec2 value_glyph_origin(Rect button, std::string_view glyph, float shift);

// The card's body; at most one edit a frame (the last one drawn wins). The rail being written and
// the placing mode (`rests`: rests instead of notes) are changed in place by its segments.
std::optional<RhythmEdit> rhythm_editor_ui(const mr::MetricRulerConfig& config, const mr::CustomRhythm& rhythm,
                                           mr::Rail& rail, bool& rests);
// The editor's two state bytes: the rail being written and whether rests are placed. They live in
// the GUI toolkit's memory under the editor's own id, from one frame to the next and from one
// opening to the next (the top rail and notes until the editor first changes them).
struct EditorChoices {
  mr::Rail rail = mr::Rail::Top;
  bool rests = false;
  bool operator==(const EditorChoices&) const = default;
};
// The choices as the current GUI context keeps them.
EditorChoices editor_choices();
// Writes the choices back into the current GUI context's memory.
void keep_editor_choices(const EditorChoices& choices);
// The card itself, placed by the ruler's rectangle on screen. `rail` and `rests` are the editor's
// choices (editor_choices), changed in place by the card.
std::optional<RhythmEdit> render_rhythm_editor(Rect ruler, const mr::MetricRulerConfig& config,
                                               const mr::CustomRhythm& rhythm, mr::Rail& rail, bool& rests);

}  // namespace client::ui::metric_ruler_rhythm_editor
