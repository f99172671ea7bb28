#pragma once
// Music glyph recording: the candidate codes of one showing become placed glyphs of the page
// (with their outline and print where those were needed), or, for the slanted beam glyphs of
// the MusiXTeX beam font, beam quadrilaterals joined with the previous piece they continue.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/path.hpp"

namespace score_reader::pdf {

class Interpreter;

struct GlyphCandidate {
  std::optional<std::string> name;
  uint32_t unicode = 0xFFFFFFFFu;
  uint32_t code = 0;
  float pen = 0;     // em position of the origin along the baseline
  float width = 0;   // em width used for placing
  uint32_t raw = 0;  // the byte or two-byte code as shown
};

// The text rendering matrix of a showing: rows R0 and R1 and origin O on the page frame.
struct TextFrame {
  P r0, r1, o;
  P at(float u, float v) const { return P{o.x + u * r0.x + v * r1.x, o.y + u * r0.y + v * r1.y}; }
};

void record_glyphs(Interpreter& in, const fonts::FontInfo& font, const std::vector<GlyphCandidate>& candidates,
                   const TextFrame& frame, float s, float font_size, float h);

}  // namespace score_reader::pdf
