/*
 * Turns a test staff into items by running the reader's steps in order: split stems are joined
 * before heads are assigned, because stem_of refers to positions in the joined list.
 */
#include "score_reader/tests/staff_reading_items.hpp"

#include "score_reader/src/staff_reading/stems.hpp"

namespace staff_test {

ItemList items_of(const Staff& s, bool opus) {
  Frame f = frame();
  auto stems = stem_lines(s.in.strokes, f, s.in.beams, s.in.bar_lines, opus);
  stems = join_split_stems(stems, s.in.glyphs, s.in.beams, kSp);
  auto stem_of = assign_stems(s.in.glyphs, stems, s.in.beams, kSp);
  ItemInput in{s.in.glyphs, stems, stem_of, s.in.beams, s.in.tuplets, s.in.bar_lines, s.in.strokes, f, opus};
  return build_items(in);
}

}  // namespace staff_test
