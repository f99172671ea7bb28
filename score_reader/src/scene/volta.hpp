#pragma once
// Volta brackets: the endings of a repeat, read from their hooks, labels and bracket lines.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace score_reader::form {

struct Volta {
  std::vector<uint8_t> passes;      // ascending, each 1 to 9
  std::vector<std::size_t> glyphs;  // the music glyphs of the label, in label order
  std::size_t staff = 0;            // the staff the bracket stands over
  float x0 = 0;                     // the opening hook
  float x1 = 0;                     // where the bracket ends
  float top = 0;                    // the bracket line's height
  float space = 0;                  // the staff's space
  bool closed = false;              // ends in a closing hook
};

// The passes of a label such as "1.", "1.-3." or "1, 2": none when it is not an ending's label.
std::optional<std::vector<uint8_t>> volta_passes(std::string_view label);

}  // namespace score_reader::form
