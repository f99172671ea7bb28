#pragma once
// The score as the transposition draws it: the page readings with the user's bar fixes applied,
// and per page what those fixes changed on the printed page (heads moved, placed anew, replaced
// or erased, and the drawn corrections).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "score_reader/src/musicxml/assembly.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/patch_engine/flatten.hpp"
#include "shared/src/score_patch/score_patch.hpp"

namespace shared::score_transpose {

// A note the user placed: its stem strokes (x0, y0, x1, y1), its head centre and the music-font
// code point of its head.
struct PlacedNote {
  std::vector<std::array<float, 4>> stems;
  std::pair<float, float> head{0, 0};
  uint32_t glyph = 0;
  bool operator==(const PlacedNote&) const = default;
};

// A head the user gave another glyph: its centre and the new glyph's code point.
struct NewHead {
  std::pair<float, float> head{0, 0};
  uint32_t glyph = 0;
  bool operator==(const NewHead&) const = default;
};

struct PageFixes {
  std::vector<std::size_t> fixed_measures;
  // A head a pitch edit moved: its x, its new y, and the printed position the edit addressed.
  std::vector<std::array<float, 4>> pitch_moves;
  std::vector<PlacedNote> added_notes;
  std::vector<NewHead> new_heads;
  std::vector<std::pair<float, float>> erased_heads;
  std::vector<score_reader::patch_engine::flatten::PdfPatch> patches;
  bool operator==(const PageFixes&) const = default;
};

struct FixedScore {
  // The readings are shared with the score's reading they came from, never copied from it.
  std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> pages;
  std::vector<PageFixes> fixes;  // one per page
};

// The reading with the user's corrections applied: the bars the patches fix get the music the
// fixes leave them (heads moved, written steps read again from the heads), and every patch that
// draws on a page is gathered for it. `confirmed` are the bars the user marked correct.
FixedScore fixed_score(std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> pages,
                       const std::vector<shared::score_patch::ScorePatch>& patches,
                       const std::vector<score_reader::musicxml::BarKey>& confirmed);

}  // namespace shared::score_transpose
