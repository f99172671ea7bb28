#pragma once
// Type 3 glyph procedures read as outlines: the filled paths of the procedure, under its own
// cm/q/Q transforms. Strokes, clips, images and text draw nothing here.
#include <optional>
#include <string_view>
#include <vector>

#include "score_reader/src/pdf/fonts/outline.hpp"

namespace score_reader::pdf::fonts {

// Operations looked at per procedure; later ones are ignored.
inline constexpr size_t kType3Operations = 20000;

// The filled segments of a glyph procedure, or nothing when it fills nothing.
std::optional<std::vector<Seg>> type3_glyph(std::string_view procedure);

}  // namespace score_reader::pdf::fonts
