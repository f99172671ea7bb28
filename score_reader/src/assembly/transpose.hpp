#pragma once
// The transposition a part's printed name implies (Clarinet in B♭, Horn in F, Alto Sax.), in
// several languages and abbreviations, checked against the key signatures of all parts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace score_reader::assembly {

// From written to sounding pitch.
struct Shift {
  int8_t diatonic = 0;
  int8_t chromatic = 0;
  int8_t octave = 0;
  friend bool operator==(const Shift&, const Shift&) = default;
};

// What a name says (and what the key check decides): concert pitch, a shift, or a transposing
// instrument whose shift is unknown.
struct Named {
  enum class Kind : uint8_t { Concert, Shifted, Undetermined };
  Kind kind = Kind::Concert;
  Shift shift;
  friend bool operator==(const Named&, const Named&) = default;
  static Named concert() { return {}; }
  static Named undetermined() { return {Kind::Undetermined, {}}; }
  static Named by(int8_t d, int8_t c, int8_t o) { return {Kind::Shifted, {d, c, o}}; }
};
using Decision = Named;

std::vector<std::string> name_words(std::string_view text);
// Pitch class 0..11 of a key word.
std::optional<int> key_of(std::string_view word, bool german);
Named of_name(std::string_view name);
// One decision per part, from its name and its first key signature in fifths.
std::vector<Decision> decide(const std::vector<std::optional<std::string>>& names,
                             const std::vector<std::optional<int32_t>>& keys);

}  // namespace score_reader::assembly
