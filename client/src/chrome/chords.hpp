#pragma once
// The keyboard chords: a small layer over the window's key presses. Each frame the shell hands the
// presses of the frame; each chord table is tested in order and a matching press is consumed, so
// that no later chord, widget or text field sees it. The tables answer with actions as values; the
// application carries them out.
#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

namespace client::chrome {

// Key codes as the window library numbers them (printable keys are their ASCII upper case).
namespace keys {
inline constexpr int Space = 32, Comma = 44, Minus = 45, Zero = 48, One = 49, Two = 50, Nine = 57, Equal = 61;
inline constexpr int A = 65;
constexpr int letter(char c) { return A + (c - 'A'); }
inline constexpr int Escape = 256, Right = 262, Left = 263, F11 = 300, KeypadSubtract = 333, KeypadAdd = 334;
}  // namespace keys

// Modifier bits as the window library reports them.
namespace mods {
inline constexpr uint8_t Shift = 0x1, Ctrl = 0x2, Alt = 0x4, Super = 0x8;
}

struct KeyPress {
  int key = 0;
  uint8_t mods = 0;
  bool consumed = false;
};

struct ChordInput {
  std::vector<KeyPress> presses;  // this frame's presses, in order
  bool text_focus = false;        // a text field has the keyboard focus
};

struct Chord {
  int key = 0;
  uint8_t mods = 0;  // every named modifier must be held
};

// Shift and Alt held in addition do not prevent a match for a chord that names neither; Ctrl and
// the command key must be exactly as named.
bool chord_matches(Chord chord, const KeyPress& press);
// Consumes the first unconsumed press matching any of the chords.
bool consume(ChordInput& input, std::initializer_list<Chord> chords);

enum class ChordAction : uint8_t {
  ToggleSearch,
  OpenFile,
  Quit,
  OpenCrop,
  ToggleComments,
  ToggleTimeline,
  ToggleTransposition,
  NextPage,
  PreviousPage,
  TogglePageView,
  ShareRoom,
  RequestPresent,
  StartPresenting,
  StandDown,
  SaveAs,
  Save,
  Redo,
  Undo,
  CloseShareWindow,
  Dismiss,  // put the tool away, clear the selection, close the comment card, leave full screen
  ToggleFullScreen,
  ImportForscore,
  OpenPreferences,
};

struct ChordContext {
  bool modal = false;
  bool timeline_past = false;
  bool may_share = false;
  bool in_room = false;
  bool host = false;
  bool user_presents = false;  // the active presenter is the signed-in user
  bool score_read = false;     // the playback reading holds a read bar
  bool share_window_open = false;
  bool preferences_open = false;
};

// Early in the frame, before any panel.
std::vector<ChordAction> frame_stage_chords(ChordInput& input, const ChordContext& ctx);
// When the board is laid out, after the modal dialogs; skipped (nothing consumed) while modal.
std::vector<ChordAction> board_stage_chords(ChordInput& input, const ChordContext& ctx);
// The two chords handled beside the library dialogs and the hands-free keys.
std::vector<ChordAction> side_chords(ChordInput& input, const ChordContext& ctx);

// The notation toolbar's keys, read after the early group and before the board's. Escape, while
// a toolbar mark is armed, gives back the tool kept for it (and is then no board Escape); a digit
// 1 to 9 with no modifier held picks the bar's mark at that place. Both only while no modal is
// open, the rehearsal timeline is closed and no text field has the keys; the digits only while
// the toolbar is shown.
struct NotationKeyContext {
  bool modal = false;
  bool timeline_open = false;
  bool toolbar_shown = false;
  bool armed = false;  // a toolbar mark is armed and a tool is kept for it
};
struct NotationKeys {
  bool give_back = false;
  std::optional<std::size_t> digit;  // 1 to 9, the last one pressed
};
NotationKeys notation_toolbar_keys(ChordInput& input, const NotationKeyContext& ctx);

// The zoom chords, tested every frame: the new zoom (clamped to 0.25..5) when one matched.
std::optional<float> zoom_chords(ChordInput& input, float zoom);
inline constexpr float kMinZoom = 0.25f, kMaxZoom = 5.0f;

}  // namespace client::chrome
