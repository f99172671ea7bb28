#pragma once
// The two instrument inspectors: floating panels that show a keyboard diagram or a fingerboard
// diagram enlarged and edit it by clicks. The content, sizes and click rules are pure functions
// here (shapes in screen points, clicks resolved against the panel's rectangle); the draw
// functions show them for one frame in the GUI toolkit.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/instrument_tools/fingerboard_tool.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"

namespace client::instrument_inspectors {

using shared::piano_keyboard::PianoKeyboardData;
using shared::violin_fingerboard::ViolinFingerboardData;
using theme::Rect;
using theme::Shapes;
using theme::Vec2;

inline constexpr float kMargin = 14;
inline constexpr float kDoneBand = 30;
inline constexpr float kButtonRow = 28;

// ---- closing, shared by both panels ----

// Whether a frame's input closes the panel: Escape, or any click outside the panel grown by 2
// once the panel has been shown for a frame (the click that opened it never closes it). Sets
// `shown`.
bool closes(bool& shown, Rect panel, std::optional<Vec2> any_click, bool escape);

// ---- keyboard inspector ----

enum class KeyboardControl { TransposeDown, TransposeUp, Octaves, Labels, Hand };
inline constexpr int kKeyboardControls = 5;
void apply(KeyboardControl control, PianoKeyboardData& d);
// The caption for the diagram's current state: "♭ down", "♯ up", "2 oct", "1–5" / "C D E", "RH" / "LH".
std::string label(KeyboardControl control, const PianoKeyboardData& d);
inline constexpr std::string_view kKeyboardHint =
    "Click a key for the thumb, again for the next finger; after 5 it comes off";
inline constexpr std::string_view kKeyboardArea = "piano_keyboard_editor";

// The diagram 320 wide plus the margins, the button row and the "Done" strip.
Vec2 keyboard_inspector_size(std::uint8_t octaves);
// Button cell i of the window.
Rect keyboard_button_cell(Rect window, int i);
Shapes keyboard_inspector_shapes(Rect window, const PianoKeyboardData& d, float unit);
// A primary click at p: "Done" (true), a button, or a key; the margins do nothing.
bool keyboard_inspector_click(Rect window, PianoKeyboardData& d, float unit, Vec2 p);
// Shows the window for one frame where the caller placed it, at the size it gives (that of
// keyboard_inspector_size); `finish` is set by "Done".
void draw_piano_keyboard_inspector(Rect window, PianoKeyboardData& d, float unit, bool& finish);

// ---- fingerboard inspector ----

inline constexpr float kFingerboardUnit = 180.0f / 51.0f;
inline constexpr std::string_view kFingerboardHint =
    "Tap a cell for a finger, again for the next; beside two touching fingers for a bracket";
inline constexpr std::string_view kFingerboardArea = "violin_fingerboard_editor";

// 208 × 333.29.
Vec2 fingerboard_inspector_size();
// The panel's top-left: at the diagram, kept inside the board area (its top-left wins when the
// area is smaller than the panel).
Vec2 fingerboard_panel_origin(Vec2 diagram_on_screen, Rect board_area);
Shapes fingerboard_inspector_shapes(Rect panel, const ViolinFingerboardData& d);
// A primary click at p: the bottom band closes (true); a cell taps a dot or toggles a bracket.
bool fingerboard_inspector_click(Rect panel, ViolinFingerboardData& d, Vec2 p);

using instrument_tools::ViolinFingerboardEditor;
// What the panel asks of the program in a frame: another frame at once, so that what a tap
// changed shows without waiting for input; and on closing, the editor's commit.
struct FingerboardInspectorHost {
  std::function<void()> request_repaint;
  std::function<void()> commit;
};
// Shows the panel for one frame over the editor's working copy, which the taps change in place,
// and commits the editor when the panel closes. Escape closes it whoever holds the keyboard: a
// field focused elsewhere (the search bar's) does not keep the panel open.
void draw_violin_fingerboard_inspector(ViolinFingerboardEditor& editor, Vec2 diagram_on_screen, Rect board_area,
                                       const FingerboardInspectorHost& host);

}  // namespace client::instrument_inspectors
