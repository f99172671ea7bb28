#pragma once
// The options bar works on a copy of the armed tool styles for one frame (`BarContext::styles`):
// these functions fill that copy from the application, take back what the bar changed, write the
// settings keys the bar names.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace client::ui::toolbar {
struct ToolStyles;
struct Rgba8;
}
namespace client::tools {
struct SelectedItem;
}

namespace client::ui::toolbar {
struct Deps;
}

namespace client::ui::toolbar {

// The bar's copy of the armed styles of the pen family, texts, stamps, slurs, chord diagrams and
// the metric ruler, with the pen's and highlighter's straight-line switches.
void fill_bar_styles(const Deps& d, ui::toolbar::ToolStyles& into);
// The styles the bar changed this frame (those that differ from `before`) become the armed ones.
void take_bar_styles(const Deps& d, const ui::toolbar::ToolStyles& before, const ui::toolbar::ToolStyles& after);
// Writes one settings key the bar names ("last_pen_color", "last_barre_style", ...) from the bar's
// styles, into the settings record held in memory (the bar saves after).
void write_bar_setting(const Deps& d, const ui::toolbar::ToolStyles& styles, std::string_view key);
// Writes one text or stamp colour or size key ("last_text_color", "last_zorv_size", ...) with the
// value given, into the settings record held in memory only: the armed styles stay as they are.
void write_look_setting(const Deps& d, std::string_view key, const ui::toolbar::Rgba8* colour,
                        std::optional<float> size);

}  // namespace client::ui::toolbar
