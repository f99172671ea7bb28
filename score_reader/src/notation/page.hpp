#pragma once
// The reading of one PDF page.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/notation/page_records.hpp"
#include "score_reader/src/notation/records.hpp"

// Only the two functions that read a page's characters name them; the files that read pages do not
// need the whole of the page's primitives.
namespace score_reader::primitives {
struct MusicGlyph;
}

namespace score_reader::notation {

// A range of staff indexes, end excluded.
struct IndexRange {
  uint64_t start = 0;
  uint64_t end = 0;
  TESSALINE_RECORD(IndexRange, start, end)
  friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

struct PageNotation {
  std::vector<Staff> staves;
  std::vector<Measure> measures;
  std::vector<TabStaff> tabs;
  std::pair<float, float> size_pts{1.0f, 1.0f};
  std::vector<bool> drawn_as_paths;
  bool text_meter = false;
  PageFingerings fingerings;
  PageForm form;
  std::vector<IndexRange> groups;
  std::vector<Slur> slurs;
  std::vector<SlurSkip> slur_skips;
  std::vector<Slur> edge_slurs;
  SlurEngraver slur_engraver = SlurEngraver::Other;
  std::vector<Syllable> lyrics;
  std::vector<TempoMark> tempos;
  std::vector<Articulation> articulations;
  std::vector<Dynamic> dynamics;
  std::vector<ChordSymbol> chords;
  std::vector<Hairpin> hairpins;
  std::vector<OttavaSpan> ottavas;
  std::vector<SystemCues> systems;
  std::vector<Point> overridden;
  TESSALINE_RECORD(PageNotation, staves, measures, tabs, size_pts, drawn_as_paths, text_meter, fingerings, form, groups,
                   slurs, slur_skips, edge_slurs, slur_engraver, lyrics, tempos, articulations, dynamics, chords,
                   hairpins, ottavas, systems, overridden)
  // Defined in page.cpp.
  PageNotation();
  PageNotation(const PageNotation&);
  PageNotation(PageNotation&&) noexcept;
  PageNotation& operator=(const PageNotation&);
  PageNotation& operator=(PageNotation&&) noexcept;
  ~PageNotation();
  friend bool operator==(const PageNotation&, const PageNotation&);

  // The reading of a page without staves: every list empty, `size_pts` the page size.
  static PageNotation empty(float width, float height);

  // Every index of the reading points into its page (staves, bars, notes, slurs, hairpins);
  // the sentence names the first that does not. Readings read from files are checked with it.
  base::Result<void> validate() const;

  // Whether bar i is only the empty stretch of staff before the first or after the last bar line.
  bool not_a_bar(std::size_t i) const;
};

// Whether a music font's name (any case) belongs to the families whose digits are text meters:
// NoteWorthy ("nwcv..."), Mup's Type 3 font ("type3 mup") and the main MusiXTeX fonts.
bool text_meter_font(std::string_view font);
// `text_meter` of a page: some music-font character is set in such a font.
bool text_meter_of(const std::vector<primitives::MusicGlyph>& glyphs);
// `overridden` of a page: the origins, as page fractions, of the characters re-read through the
// user's glyph overrides ("tessaline-override:" and a target name), in glyph order.
std::vector<Point> overridden_of(const std::vector<primitives::MusicGlyph>& glyphs);

}  // namespace score_reader::notation
