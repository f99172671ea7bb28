#pragma once
// Type 1 font programs (plain or segmented PFB): the clear text's matrix and encoding, the
// eexec-encrypted subroutines and charstrings, and the charstring interpreter with flex and
// hint replacement. Accented characters built from two glyphs (seac) are not drawn.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "score_reader/src/pdf/fonts/outline.hpp"

namespace score_reader::pdf::fonts {

class Type1 {
 public:
  static std::optional<Type1> parse(const std::vector<uint8_t>& bytes);

  // The glyph drawn from its charstring, a Close added to a contour left open.
  std::optional<GlyphOutline> glyph(const std::string& name) const;
  // The name the program's own encoding gives a code.
  std::optional<std::string> name_for(uint8_t code) const;

  const std::map<std::string, std::vector<uint8_t>>& charstrings() const { return charstrings_; }
  const std::vector<std::vector<uint8_t>>& subrs() const { return subrs_; }
  const Matrix6& matrix() const { return matrix_; }

  // The eexec and charstring decryption (keys 55665 and 4330).
  static std::vector<uint8_t> decrypt(const uint8_t* p, size_t n, uint16_t key);

  // Runs a charstring with the given subroutines; nothing when it fails.
  static std::optional<std::vector<Seg>> run(const std::vector<uint8_t>& charstring,
                                             const std::vector<std::vector<uint8_t>>& subrs);

 private:
  std::map<std::string, std::vector<uint8_t>> charstrings_;
  std::vector<std::vector<uint8_t>> subrs_;
  std::map<uint8_t, std::string> encoding_;
  Matrix6 matrix_ = kThousandth;
};

}  // namespace score_reader::pdf::fonts
