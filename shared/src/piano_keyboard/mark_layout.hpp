#pragma once
// Piano touch and harmony marks: their texts and the touch and harmony dials (the drawing is
// shared/src/piano_interactive).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_dial.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace shared::piano_keyboard {

using piano_stamp::touch_dial_pick;
using violin_guide::GuideLayout;

// "Drop", "Lift", "Roll", "Cant."; a harmony mark's one-line text.
std::string mark_label(const PianoMark& mark);

// The harmony dial's two rings: the numerals inside, the figures outside.
struct HarmonyRing {
  enum Ring : std::uint8_t { Numerals, Figures };
  // The slot's text; empty outside the ring.
  static std::string label(Ring ring, std::uint32_t slot);
};

// One drag on the harmony dial: a numeral on the inner ring, then perhaps a figure on the outer.
struct HarmonyDialTrack {
  std::optional<std::uint32_t> numeral_slot;
  std::optional<std::uint32_t> figure_slot;
  bool operator==(const HarmonyDialTrack&) const = default;
  void track(float dx, float dy);
};

// A numeral as the mark writes it ("V" for V7, whose 7 stands in the figure column).
std::string numeral_text(Numeral n);
// Upper and lower digit of a figure; the lower is empty for a single digit.
std::pair<std::string, std::string> figure_digits(Figure f);

}  // namespace shared::piano_keyboard
