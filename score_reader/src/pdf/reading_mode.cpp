/*
 * Chooses the glyph-reading mode from two environment values and, for blind mode, strips a page's
 * glyphs of their identity in place.
 */
#include "score_reader/src/pdf/reading_mode.hpp"

#include <cstdlib>
#include <cstring>

namespace score_reader::pdf {

// The comparison is exact, so "true" or "01" leaves the mode Normal.
ShapeReading reading_from(const char* blind, const char* shape_unknown) {
  if (blind != nullptr && std::strcmp(blind, "1") == 0) return ShapeReading::Blind;
  if (shape_unknown != nullptr && std::strcmp(shape_unknown, "1") == 0) return ShapeReading::ShapeUnknown;
  return ShapeReading::Normal;
}

ShapeReading shape_reading() {
  // A static local is initialised once, even with several threads, so later changes to the
  // environment have no effect.
  static const ShapeReading mode =
      reading_from(std::getenv("SCORE_READER_BLIND"), std::getenv("SCORE_READER_SHAPE_UNKNOWN"));
  return mode;
}

void blindfold(primitives::PagePrimitives& prims) {
  prims.blind = true;
  auto glyphs = std::move(prims.glyphs);
  auto blobs = std::move(prims.glyph_blobs);
  auto prints = std::move(prims.glyph_prints);
  // A moved-from vector has unspecified contents, so it is cleared before being refilled.
  prims.glyphs.clear();
  prims.glyph_blobs.clear();
  prims.glyph_prints.clear();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (i < blobs.size() && blobs[i]) {
      prims.blobs.push_back(*blobs[i]);
      continue;
    }
    auto g = std::move(glyphs[i]);
    g.font = "(read by shape)";
    g.name.reset();
    g.unicode = 0xFFFFFFFFu;
    prims.glyphs.push_back(std::move(g));
    // The prints stay index-parallel with the glyphs that remain.
    prims.glyph_prints.push_back(i < prints.size() ? prints[i] : std::nullopt);
  }
}

}  // namespace score_reader::pdf
