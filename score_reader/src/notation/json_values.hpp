#pragma once
// The member types of a page's reading whose JSON readers and writers are instantiated in files
// of their own (json_measures.cpp and json_marks.cpp), so that no one file instantiates the whole
// reading; json.cpp calls them from there. X is TESSALINE_JSON_VALUE or
// TESSALINE_JSON_VALUE_ELSEWHERE (base/src/json_codec.hpp).
#include "score_reader/src/notation/page.hpp"

// The bars, with what was read in each.
#define TESSALINE_NOTATION_MEASURE_VALUES(X) X(std::vector<score_reader::notation::Measure>)

// The page's other lists: staves, the marks over them, the form and the systems.
#define TESSALINE_NOTATION_MARK_VALUES(X)                        \
  X(std::vector<score_reader::notation::Staff>)                  \
  X(std::vector<score_reader::notation::TabStaff>)               \
  X(score_reader::notation::PageFingerings)                      \
  X(score_reader::notation::PageForm)                            \
  X(std::vector<score_reader::notation::Slur>)                   \
  X(std::vector<score_reader::notation::Syllable>)               \
  X(std::vector<score_reader::notation::TempoMark>)              \
  X(std::vector<score_reader::notation::Articulation>)           \
  X(std::vector<score_reader::notation::Dynamic>)                \
  X(std::vector<score_reader::notation::ChordSymbol>)            \
  X(std::vector<score_reader::notation::Hairpin>)                \
  X(std::vector<score_reader::notation::OttavaSpan>)             \
  X(std::vector<score_reader::notation::SystemCues>)
