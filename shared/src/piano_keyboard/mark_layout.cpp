/*
 * Turns stored touch and harmony marks into display text, and a drag on the harmony dial into slot
 * numbers. The texts are put together from the enum label tables, with a figure split into its
 * digits. The dial keeps its picks from one call of track to the next, and a slot number equals
 * the value of the enum entry it stands for.
 */
#include "shared/src/piano_keyboard/mark_layout.hpp"

#include <algorithm>
#include <cmath>

namespace shared::piano_keyboard {

std::string numeral_text(Numeral n) { return n == Numeral::V7 ? "V" : std::string(label(n)); }

std::pair<std::string, std::string> figure_digits(Figure f) {
  switch (f) {
    case Figure::Six: return {"6", ""};
    case Figure::SixFour: return {"6", "4"};
    case Figure::Seven: return {"7", ""};
    case Figure::SixFive: return {"6", "5"};
    case Figure::FourThree: return {"4", "3"};
    case Figure::FourTwo: return {"4", "2"};
    case Figure::Cad64: return {"6", "4"};
  }
  return {"", ""};
}

namespace {

// Negating dy puts angle zero straight up. Just short of a full turn the rounding gives n itself,
// which the modulo brings back to slot 0: with n = 8, 350 degrees gives 7.8, then 8, then 0.
std::uint32_t nearest_slot(float dx, float dy, std::uint32_t n) {
  constexpr double kTwoPi = 6.283185307179586;
  float a = std::fmod(static_cast<float>(std::atan2(static_cast<double>(dx), -static_cast<double>(dy))),
                      static_cast<float>(kTwoPi));
  if (a < 0) a += static_cast<float>(kTwoPi);
  const float k = std::round(a / (static_cast<float>(kTwoPi) / static_cast<float>(n)));
  return static_cast<std::uint32_t>(static_cast<long long>(k) % n);
}

}  // namespace

std::string HarmonyMark::label() const {
  const HarmonyMark& m = *this;
  std::string out = numeral_text(m.numeral);
  if (m.figure) {
    out += " ";
    if (*m.figure == Figure::Cad64) out += "cad. ";
    const auto [upper, lower] = figure_digits(*m.figure);
    out += upper;
    if (!lower.empty()) out += "/" + lower;
  } else if (m.numeral == Numeral::V7) {
    out += "7";
  }
  if (m.voice != VoiceBalance::None) out += " \u00b7 " + std::string(piano_keyboard::label(m.voice));
  return out;
}

std::string mark_label(const PianoMark& mark) {
  if (const auto* t = std::get_if<Touch>(&mark)) return std::string(label(t->mark));
  return std::get<Harmony>(mark).mark.label();
}

std::optional<PianoMarkData> PianoMarkData::with_voice(VoiceBalance voice) const {
  const auto* h = std::get_if<Harmony>(&mark);
  if (!h) return std::nullopt;
  PianoMarkData out = *this;
  std::get<Harmony>(out.mark).mark.voice = voice;
  return out;
}

std::string HarmonyRing::label(Ring r, std::uint32_t slot) {
  if (r == Numerals) return slot < 8 ? std::string(piano_keyboard::label(static_cast<Numeral>(slot))) : std::string();
  return slot < 7 ? std::string(piano_keyboard::label(static_cast<Figure>(slot))) : std::string();
}

void HarmonyDialTrack::track(float dx, float dy) {
  const float d = std::sqrt(dx * dx + dy * dy);
  // Inside the dead zone, or for an offset that is not finite, the earlier picks stay as they are.
  if (!std::isfinite(d) || d < 14) return;
  if (d < 76) {
    numeral_slot = nearest_slot(dx, dy, 8);
    // Coming back to the inner ring takes the figure away again.
    figure_slot.reset();
    return;
  }
  // A fast drag may have no sample on the inner ring, so its direction here sets the numeral once;
  // further outer samples change only the figure.
  if (!numeral_slot) numeral_slot = nearest_slot(dx, dy, 8);
  figure_slot = nearest_slot(dx, dy, 7);
}

}  // namespace shared::piano_keyboard
