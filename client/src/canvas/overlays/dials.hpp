#pragma once
// The dials and pointer feedback over a page, as decisions over plain inputs: the magic pen's
// hold-to-open tool dial and the stamp ring after it, the shape preview of a barre or ligado
// picked there, the ink cursor and the tool badge; the barre dial's fret pick, the piano guide
// dial's press-hold-release, and the notation palette's arming. The board feeds each the
// pointer of the frame and carries out what it answers.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "client/src/theme/shapes.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"

namespace client::canvas::overlays::dials {

using theme::Color32;
using theme::Rect;
using theme::Shapes;
using theme::Vec2;

inline constexpr float kDialCentre = 22.0f;   // no slot this close to the centre
inline constexpr float kDialReach = 320.0f;   // clicks farther away close a dial
inline constexpr float kHoldWobble = 8.0f;    // the most a held press may wander
inline constexpr std::uint64_t kHoldMs = 600;

// The slot under the pointer of a dial of n slots: slot 0 straight up, clockwise on screen,
// each centred on its direction; none with no slots or nearer than 22 points to the centre.
std::optional<std::size_t> tool_dial_slot(Vec2 pointer, Vec2 centre, std::size_t n);

// The hold that opens the tool dial: a press held 0.6 s within 8 points of where it began.
// Times in milliseconds.
class HoldToOpen {
 public:
  enum class Step { Idle, Waiting, Open };
  struct Frame {
    bool pressed_now = false;  // a press began on the page this frame
    bool held = false;         // the press is still down
    Vec2 press_point;
    std::uint64_t press_at = 0;
    Vec2 pointer;
    std::uint64_t now = 0;
    bool pointer_on_page = false;
  };
  // Open once per press; while Waiting the caller asks for a repaint at `due()`.
  Step step(const Frame& f);
  std::uint64_t due() const { return press_at_ + kHoldMs; }
  // The hold under way ends for the rest of its press (another tool was taken meanwhile): the
  // press opens nothing, however long it is held after.
  void cancel() { done_ = true; }
  float largest() const { return largest_; }

 private:
  float largest_ = 0;
  std::uint64_t press_at_ = 0;
  bool done_ = false;  // opened or cancelled for the rest of this press
};

// A press the dial used must reach no tool: set when a click closes a dial or a barre's release
// is taken, and cleared once no pointer button is down, so that the next press works again.
struct PressConsumed {
  bool set = false;
  void frame(bool any_button_down) {
    if (!any_button_down) set = false;
  }
};

struct DialFrame {
  bool any_down = false;
  bool clicked = false;
  Vec2 pointer;
  Vec2 centre;
};

// The tool dial: held until the opening press ends, then a pick or click mode.
struct ToolDial {
  bool held = true;
  bool click_mode = false;
  enum class Outcome { Stay, Pick, Close };
  struct Answer {
    Outcome outcome = Outcome::Stay;
    std::size_t slot = 0;
  };
  // A Close sets the press-consumed flag (the caller's).
  Answer step(const DialFrame& f, std::size_t tools);
};

// Slots of the fingering stamp rings: right hand 5, left hand 6, strings 7; others none.
enum class RingTool { RightHand, LeftHand, String, Other };
std::size_t ring_slots(RingTool tool);

struct StampRing {
  bool released = false;
  enum class Outcome { Stay, Place, Finish };
  struct Answer {
    Outcome outcome = Outcome::Stay;
    std::size_t slot = 0;
  };
  Answer step(const DialFrame& f, RingTool tool);
};

// The live preview of a barre or ligado picked on the dial: from the press to the pointer
// (clamped to the page, collapsed to the press point off the page); a barre keeps its height.
struct Preview {
  Vec2 from, to;
  bool operator==(const Preview&) const = default;
};
Preview shape_preview(Vec2 press, std::optional<Vec2> pointer_on_page, bool barre);

// ---- barre dial, piano guide dial, notation palette -----------------------------------------------

struct BarreDialAnswer {
  enum class Outcome { Stay, Pick, Cancel } outcome = Outcome::Stay;
  std::uint8_t fret = 0;
};
// delta = pointer − centre.
BarreDialAnswer barre_dial_step(bool pointer_in_visible, bool clicked, bool escape, Vec2 delta);

struct PianoGuideDialFrame {
  bool pressed = false, released = false, escape = false;
  std::optional<Vec2> press;  // where the press went down, when known
  Vec2 pointer;
  Vec2 centre;
  bool press_on_board = false;  // inside the board's clip and under no floating island
};
struct PianoGuideDial {
  enum class State { Waiting, Held, Closed } state = State::Waiting;
  Vec2 press;
  enum class Outcome {
    Stay,
    Close,         // nothing written
    StoreAsIs,     // the guide with the current style
    StorePicked    // the guide with the pick under the pointer (or as is in the dead zone)
  };
  Outcome step(const PianoGuideDialFrame& f);
};

struct PaletteAnswer {
  enum class Outcome { Stay, Arm, Pick, Close } outcome = Outcome::Stay;
};
// The click that opened the palette does not close it: only an armed palette picks or closes
// on a click outside its rectangle (no margin). It arms on its first frame with no pointer button
// `held`: a palette opened on a press (the second press of a double click) lets that press's
// release go by.
PaletteAnswer palette_step(bool armed, bool held, bool picked, bool escape, bool close_pressed,
                           std::optional<Vec2> click, const Rect& palette);

}  // namespace client::canvas::overlays::dials
