/*
 * Names and steps pitches, and converts between the tool's style and a stored marking. with_style
 * reduces the style to a single stopped pitch, and style reads that pitch back as a string or a
 * clamped note, taking the rest from the current style.
 */
#include "shared/src/violin_harmonic/violin_harmonic.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace shared::violin_harmonic {

std::string Pitch::name(std::uint8_t p) {
  static constexpr std::array<std::string_view, 12> kNames = {"C", "C\u266f", "D", "D\u266f", "E", "F", "F\u266f",
                                                              "G", "G\u266f", "A", "A\u266f", "B"};
  return std::string(kNames[p % 12]) + std::to_string(p / 12 - 1);
}

std::uint8_t Pitch::stepped(std::uint8_t p, int n) {
  // Added as int, so a large step down stops at 55 instead of wrapping round in the byte.
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(p) + n, int{kLowest}, int{kHighest}));
}

// Both cycles rely on four enumerators numbered from 0.
ViolinString next(ViolinString s) { return static_cast<ViolinString>((static_cast<int>(s) + 1) % 4); }
TouchInterval next(TouchInterval t) { return static_cast<TouchInterval>((static_cast<int>(t) + 1) % 4); }

std::uint8_t HarmonicStyle::stopped() const {
  // The open strings lie 7 semitones apart in enumerator order: A is 55 + 7 * 2 = 69.
  if (harmonic_type == HarmonicType::Natural) return static_cast<std::uint8_t>(55 + 7 * static_cast<int>(string));
  return std::clamp(stopped_pitch, Pitch::kLowest, Pitch::kHighest);
}

ViolinHarmonicData ViolinHarmonicData::from_style(std::string id, std::string author, std::uint16_t page_index,
                                                  const HarmonicStyle& style, std::array<std::uint8_t, 4> color,
                                                  std::array<float, 2> pos) {
  ViolinHarmonicData d;
  d.id = std::move(id);
  d.author = std::move(author);
  d.page_index = page_index;
  d.pos = pos;
  d.color = color;
  return d.with_style(style.sanitized());
}

// Copies the marking first, so its id, author, page, position and colour stay. The string itself
// is not stored; for a natural harmonic the pitch stands for it.
ViolinHarmonicData ViolinHarmonicData::with_style(const HarmonicStyle& style) const {
  ViolinHarmonicData d = *this;
  d.harmonic_type = style.harmonic_type;
  d.touch_interval = style.touch_interval;
  d.show_sounding_pitch = style.show_sounding_pitch;
  d.stopped_pitch = style.stopped();
  return d;
}

HarmonicStyle ViolinHarmonicData::style(const HarmonicStyle& current) const {
  HarmonicStyle s = current;
  s.harmonic_type = harmonic_type;
  s.touch_interval = touch_interval;
  s.show_sounding_pitch = show_sounding_pitch;
  // With no pitch stored, the current string and stopped pitch remain.
  if (!stopped_pitch) return s;
  if (harmonic_type == HarmonicType::Natural) {
    // The inverse of HarmonicStyle::stopped. A pitch that is no open string leaves the current
    // string selected.
    switch (*stopped_pitch) {
      case 55: s.string = ViolinString::G; break;
      case 62: s.string = ViolinString::D; break;
      case 69: s.string = ViolinString::A; break;
      case 76: s.string = ViolinString::E; break;
      default: break;
    }
  } else {
    s.stopped_pitch = std::clamp(*stopped_pitch, Pitch::kLowest, Pitch::kHighest);
  }
  return s;
}

}  // namespace shared::violin_harmonic
