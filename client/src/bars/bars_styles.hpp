#pragma once
// The options bar works on a copy of the armed tool styles for one frame (`BarContext::styles`):
// these functions fill that copy from the application, take back what the bar changed, write the
// settings keys the bar names, and restyle a placed mark with the application's own document.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace client::options_bar {
struct ToolStyles;
struct Rgba8;
}
namespace client::tools {
struct SelectedItem;
}

namespace client::bars {
struct Deps;
}

namespace client::bars {

// The bar's copy of the armed styles of the pen family, texts, stamps, slurs, chord diagrams and
// the metric ruler, with the pen's and highlighter's straight-line switches.
void fill_bar_styles(const Deps& d, options_bar::ToolStyles& into);
// The styles the bar changed this frame (those that differ from `before`) become the armed ones.
void take_bar_styles(const Deps& d, const options_bar::ToolStyles& before, const options_bar::ToolStyles& after);
// Writes one settings key the bar names ("last_pen_color", "last_barre_style", ...) from the bar's
// styles, into the settings record held in memory (the bar saves after).
void write_bar_setting(const Deps& d, const options_bar::ToolStyles& styles, std::string_view key);
// Writes one text or stamp colour or size key ("last_text_color", "last_zorv_size", ...) with the
// value given, into the settings record held in memory only: the armed styles stay as they are.
void write_look_setting(const Deps& d, std::string_view key, const options_bar::Rgba8* colour,
                        std::optional<float> size);

// Gives a placed mark a colour and a size (or thickness) in the annotation document and the
// tools' records; false when the mark is gone or its kind has no such style.
bool restyle_placed(const Deps& d, const tools::SelectedItem& item, std::array<std::uint8_t, 4> colour,
                    float size);
// A chord diagram given the chord-diagram tool's colour, size, fret count and tuning (in the open
// editor when it holds the diagram); false when it is gone.
bool restyle_fretboard(const Deps& d, const std::string& id);
// The chord-diagram tool's style saved as the last one and given, through the application's
// `restyle_fretboard`, to the diagram it concerns: the Mover's selected diagram, else the open
// editor's, else the one committed last. False when there is none or it is gone.
bool arm_fretboard_style(const Deps& d);
// The voice highlighter's voice, colour and size given to the selected voice highlight, sent to the
// room at once; nothing when the selection is not one or it is gone.
void restyle_selected_voice_mark(const Deps& d);

}  // namespace client::bars
