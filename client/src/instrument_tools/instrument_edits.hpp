#pragma once
// The operations on the piano and string guides and diagrams that the application object carries
// out as its own members: the tools' pointer input, the page overlays and the option rows ask them
// of it through this one view, bound once by the application. The application carries each out
// with the function of the same name of its tool's module over the armed values it holds; a target
// without the view (the tools' own tests) calls that function itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_guide/piano_guide_style.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::instrument_tools {

class InstrumentEdits {
 public:
  using Point = std::array<float, 2>;  // page fractions of the view
  virtual ~InstrumentEdits() = default;

  // Piano guides. The end of a guide drag of `kind` (0 pedal line, 1 substitution, 2 hand
  // distribution) on a page `w` × `h` at zoom 1: the new pedal line's id, none while a guide waits
  // for its dial. The waiting guide written in the armed style; a new guide written; a guide
  // written again.
  virtual std::optional<std::string> finish_piano_guide_drag(std::uint8_t kind, std::uint16_t page,
                                                             std::optional<Point> end, Point start, float w,
                                                             float h) const = 0;
  virtual std::optional<std::string> resolve_piano_guide_dial() const = 0;
  virtual std::string write_new_piano_guide(shared::piano_guide::PianoGuideKind kind, std::uint16_t page,
                                            const shared::piano_guide::PianoGuideStyle& style, Point start,
                                            Point end) const = 0;
  virtual void write_piano_guide(shared::piano_guide::PianoGuideData guide) const = 0;

  // Keyboard diagrams: placed from the dial's release (offset `d` from its centre, the page
  // `w` × `h` at zoom 1), opened in the editor, read, written, restyled from the armed values, and
  // the editor committed.
  virtual std::string place_keyboard_from_dial(std::uint16_t page, Point pos, Point d, float w, float h) const = 0;
  virtual void edit_piano_keyboard(std::string_view id) const = 0;
  virtual std::optional<shared::piano_keyboard::PianoKeyboardData> stored_piano_keyboard(std::string_view id) const = 0;
  virtual void write_piano_keyboard(shared::piano_keyboard::PianoKeyboardData diagram) const = 0;
  virtual bool apply_piano_keyboard_style() const = 0;
  virtual bool commit_piano_keyboard_editor() const = 0;

  // Piano stamps: one placed from the pedal or the fingering dial's release (offset `d` from its
  // centre), one placed and selected, one written, and a click of the armed piano stamp tool (the
  // page shown `w` × `h` at `scale`).
  virtual std::string place_pedal_from_dial(std::uint16_t page, Point pos, Point d) const = 0;
  virtual std::string place_fingering_from_dial(std::uint16_t page, Point pos, Point d) const = 0;
  virtual std::string place_piano_stamp(std::uint16_t page, shared::piano_stamp::PianoSymbol symbol,
                                        Point pos) const = 0;
  virtual void write_piano_stamp(shared::piano_stamp::PianoStampData record) const = 0;
  virtual std::optional<std::string> piano_stamp_click(std::uint16_t page, Point pos, float w, float h,
                                                       float scale) const = 0;

  // Touch and harmony marks: a touch placed from the dial's release; a harmony placed from the
  // harmony dial's track; one of a given mark placed and selected; one written as an undo step of
  // its own; the harmony the options row shows.
  virtual std::string place_touch_from_dial(std::uint16_t page, Point pos, Point d) const = 0;
  virtual std::string place_harmony_from_dial(std::uint16_t page, const shared::piano_keyboard::HarmonyDialTrack& track,
                                              Point pos) const = 0;
  virtual std::string place_piano_mark(std::uint16_t page, const shared::piano_keyboard::PianoMark& mark,
                                       Point pos) const = 0;
  virtual void write_piano_mark(shared::piano_keyboard::PianoMarkData record) const = 0;
  virtual shared::piano_keyboard::HarmonyMark shown_harmony() const = 0;

  // String stamps: one placed and selected; one written; a down-bow and an up-bow swapped; another
  // symbol of the stamp's family given; the bowing tool's double click (the page shown `w` × `h` at
  // `scale`).
  virtual std::string place_violin_stamp(std::uint16_t page, shared::violin_stamp::ViolinSymbol symbol,
                                         Point pos) const = 0;
  virtual void write_violin_stamp(shared::violin_stamp::ViolinStampData record) const = 0;
  virtual bool flip_violin_stamp(std::string_view id) const = 0;
  virtual bool set_violin_stamp_symbol(std::string_view id, shared::violin_stamp::ViolinSymbol symbol) const = 0;
  virtual std::optional<std::string> violin_stamp_double_click(std::uint16_t page, Point pos, float w, float h,
                                                               float scale) const = 0;

  // String guides: the end of a guide drag of `kind` (0 shift line, 1 bow ruler); a guide written.
  virtual std::optional<std::string> place_violin_guide(std::uint8_t kind, std::uint16_t page, std::optional<Point> end,
                                                        Point start, float w, float h) const = 0;
  virtual void write_violin_guide(shared::violin_guide::ViolinGuideData guide) const = 0;

  // Harmonic markings: a click of the tool (the page shown `w` × `h` at `zoom`), a marking written
  // and one read.
  virtual std::optional<std::string> violin_harmonic_click(std::uint16_t page, Point pos, float w, float h,
                                                           float zoom) const = 0;
  virtual void write_violin_harmonic(shared::violin_harmonic::ViolinHarmonicData marking) const = 0;
  virtual std::optional<shared::violin_harmonic::ViolinHarmonicData> stored_violin_harmonic(
      std::string_view id) const = 0;

  // Fingerboard diagrams: opened in the editor, read, written, and the editor committed.
  virtual void edit_violin_fingerboard(std::string_view id) const = 0;
  virtual std::optional<shared::violin_fingerboard::ViolinFingerboardData> stored_violin_fingerboard(
      std::string_view id) const = 0;
  virtual void write_violin_fingerboard(shared::violin_fingerboard::ViolinFingerboardData diagram) const = 0;
  virtual bool commit_violin_fingerboard_editor() const = 0;

  // Hairpin guides: a hairpin written as it is, one undo step of its own.
  virtual void write_hairpin_guide(shared::hairpin_guide::HairpinGuideData hairpin) const = 0;
};

}  // namespace client::instrument_tools
