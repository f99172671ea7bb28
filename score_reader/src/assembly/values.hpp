#pragma once
// Writable note values and the exact arithmetic of written durations: the 81 values (nine note
// types, up to two dots, plain, triplet or quintuplet), the one value of a length, a length as a
// chain of tied plain values, rests that fill a gap on their own beats, and the divisions per
// quarter of a whole score.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/frac.hpp"

namespace score_reader::assembly {

// (actual notes, normal notes): three in the time of two, five in the time of four.
using Ratio = std::pair<uint32_t, uint32_t>;
inline constexpr Ratio kTriplet{3, 2};
inline constexpr Ratio kQuintuplet{5, 4};

// Note type names, breve first, 128th last.
inline constexpr std::array<std::string_view, 9> kTypeNames{"breve", "whole", "half", "quarter", "eighth",
                                                            "16th",  "32nd",  "64th", "128th"};

struct Value {
  uint8_t base = 3;  // index into kTypeNames
  std::optional<Ratio> tuplet;
  uint8_t dots = 0;
  friend bool operator==(const Value&, const Value&) = default;

  // The length the value lasts, in whole notes.
  Frac sounding() const;
  // The length of its note type with its dots, without the tuplet factor.
  Frac dotted() const;
};

// Every value, plain first, then triplets, then quintuplets; within each, longest type first and
// for each type no dot, one dot, two dots.
std::span<const Value> values();

// The first value that lasts exactly `length`; nothing for zero or a length no value has.
std::optional<Value> value_of(Frac length);
// The value of a given tuplet ratio that lasts exactly `length`.
std::optional<Value> in_tuplet(Ratio ratio, Frac length);
// `length` as plain values to be tied, longest first, greedy; nothing when it needs more than
// eight values or leaves a remainder below a 128th.
std::optional<std::vector<Value>> split(Frac length);

inline constexpr uint32_t kMaxDivisions = 1u << 24;
// The least divisions per quarter in which every length given is a whole number of divisions;
// nothing when that exceeds 2^24. The lengths come one at a time: a check of a long score need
// not keep them all.
class Divisions {
 public:
  void add(Frac length);
  std::optional<uint32_t> result() const;

 private:
  uint64_t least_ = 1;
  bool over_ = false;  // past 2^24 once, past it for good: a common multiple only grows
};

// A gap that needs more rests than this is not filled (a bar read hundreds of whole notes long).
inline constexpr std::size_t kMaxRests = 256;
// Rests that fill the gap from `start` to `end` (whole notes from the bar start): undotted, each
// on a multiple of its own length; plain where possible, else the mix with the fewest rests.
// Nothing when no such list exists; empty when start >= end.
std::optional<std::vector<std::pair<Frac, Value>>> rests(Frac start, Frac end);

// Exact helpers on fractions in 64-bit intermediates.
Frac frac_div(Frac a, Frac b);        // a / b (b not zero), rounded only when the result does not fit
bool is_multiple(Frac x, Frac unit);  // x is a whole multiple of unit

}  // namespace score_reader::assembly
