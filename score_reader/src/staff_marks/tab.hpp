#pragma once
// Tablature: six-line staves under a staff, their fret numbers turned into sounding pitches
// through the string tuning (a letter column, a tuning in words such as "Tuning D-A-D-G-B-D",
// retuning texts such as "6 = D", or the tuning carried from earlier pages), and the check of
// every bar of the staff above against them.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::tab {

// MIDI pitches of the six strings, top string first.
using Tuning = std::array<int, 6>;
inline constexpr Tuning kStandard = {64, 59, 55, 50, 45, 40};

// One tablature staff of the page, in scene units.
struct Tab {
  std::size_t staff = 0;
  float top = 0, bottom = 0, x0 = 0, x1 = 0, spacing = 0;
  std::vector<std::pair<float, int>> notes;  // (x, MIDI pitch) in reading order
};

struct DigitPiece {
  int string = 0;
  float left = 0, right = 0, height = 0;
  int digit = 0;
};
struct Fret {
  int string = 0;
  float x = 0;
  int fret = 0;
};

// Reads the tablature staves of a page and checks the page's bars against them (the bars may be
// refused or corrected); `tuning` is carried from page to page. `drawn` and `drawn_clef` hold
// one flag per staff: its notation is drawn as shapes, and a clef drawn as a shape was found.
std::vector<notation::TabStaff> check(const page::PageScene& scene, std::vector<notation::Measure>& bars,
                                      std::optional<Tuning>& tuning, const std::vector<bool>& drawn,
                                      const std::vector<bool>& drawn_clef);

// The tablature staves of the page, read but not checked.
std::vector<Tab> read_tabs(const page::PageScene& scene, std::optional<Tuning>& tuning);

std::vector<Fret> join_digits(std::vector<DigitPiece> pieces);

// The retunings ("6 = D", "(6)=D", "⑥ = Bb") of the page's text: (string 0..5, pitch class).
std::vector<std::pair<int, int>> retunings(const primitives::PagePrimitives& prims, std::pair<float, float> scale);
std::optional<std::pair<int, int>> retuned(std::string_view text);
// A line of text naming the six strings' notes after the word "Tuning", lowest string first
// ("Tuning D-A-D-G-B-D", "Tuning: DADGAD"): the tuning, each string taken within six semitones
// of its standard pitch.
std::optional<Tuning> tuning_named(std::string_view line);
// The pitch of string 0..5 retuned to a pitch class: the lowest within six semitones of its
// standard pitch.
int near_standard(int string, int pitch_class);

// "E", "F#", "Bb", "C♯": the pitch class 0..11.
std::optional<int> pitch_class(std::string_view text);

// The digit a drawn path shows, when the path is a tablature digit. No recogniser of drawn
// digits exists yet: this answers none.
std::optional<int> tab_digit(const primitives::Blob& path, float sx, float sy);

}  // namespace score_reader::tab
