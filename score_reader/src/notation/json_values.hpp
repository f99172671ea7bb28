#pragma once
// The member types of a page's reading whose JSON readers and writers are instantiated in files
// of their own, so that no one file instantiates the whole reading: the readers in
// json_measures.cpp, json_marks.cpp and json_marks_more.cpp, the writers in
// json_measures_write.cpp and json_marks_write.cpp; json.cpp calls them from there. X is
// TESSALINE_JSON_VALUE_ELSEWHERE (base/src/json_codec.hpp), TESSALINE_NOTATION_JSON_VALUE_READ or
// TESSALINE_NOTATION_JSON_VALUE_WRITE (json_instances.hpp).
#include "score_reader/src/notation/page.hpp"

// The bars, with what was read in each.
#define TESSALINE_NOTATION_MEASURE_VALUES(X) X(std::vector<score_reader::notation::Measure>)

// The page's other lists: staves, the marks over them, the form and the systems, in two halves
// whose readers are instantiated in two files (json_marks.cpp and json_marks_more.cpp).
#define TESSALINE_NOTATION_MARK_VALUES(X) \
  TESSALINE_NOTATION_MARK_VALUES_FIRST(X) \
  TESSALINE_NOTATION_MARK_VALUES_SECOND(X)

#define TESSALINE_NOTATION_MARK_VALUES_FIRST(X)    \
  X(std::vector<score_reader::notation::Staff>)    \
  X(std::vector<score_reader::notation::TabStaff>) \
  X(score_reader::notation::PageFingerings)        \
  X(score_reader::notation::PageForm)              \
  X(std::vector<score_reader::notation::Slur>)     \
  X(std::vector<score_reader::notation::Syllable>)

#define TESSALINE_NOTATION_MARK_VALUES_SECOND(X)       \
  X(std::vector<score_reader::notation::TempoMark>)    \
  X(std::vector<score_reader::notation::Articulation>) \
  X(std::vector<score_reader::notation::Dynamic>)      \
  X(std::vector<score_reader::notation::ChordSymbol>)  \
  X(std::vector<score_reader::notation::Hairpin>)      \
  X(std::vector<score_reader::notation::OttavaSpan>)   \
  X(std::vector<score_reader::notation::SystemCues>)

// The records whose write_json and read_json are instantiated beside those lists, inside namespace
// score_reader::notation. X is TESSALINE_NOTATION_JSON_READ or TESSALINE_NOTATION_JSON_WRITE
// (json_instances.hpp). The music read in a bar has its reader in a file of its own
// (json_measure_music.cpp), which the reader of the bars calls.
#define TESSALINE_NOTATION_MEASURE_RECORDS(X) \
  TESSALINE_NOTATION_BAR_RECORDS(X)           \
  TESSALINE_NOTATION_MUSIC_RECORDS(X)

#define TESSALINE_NOTATION_BAR_RECORDS(X) \
  X(Marks)                                \
  X(ReadItem)                             \
  X(LeftOutNote)                          \
  X(EyeNote)                              \
  X(Measure)                              \
  X(Unplayable)

#define TESSALINE_NOTATION_MUSIC_RECORDS(X) \
  X(NoteEvent)                              \
  X(MeasureMusic)                           \
  X(Written)                                \
  X(WrittenMeter)                           \
  X(Grace)                                  \
  X(Ornamentation)                          \
  X(symbols::Clef)                          \
  X(symbols::Notehead)                      \
  X(symbols::Ornament)

#define TESSALINE_NOTATION_MARK_RECORDS(X) \
  TESSALINE_NOTATION_MARK_RECORDS_FIRST(X) \
  TESSALINE_NOTATION_MARK_RECORDS_SECOND(X)

#define TESSALINE_NOTATION_MARK_RECORDS_FIRST(X) \
  X(Staff)                                       \
  X(PageForm)                                    \
  X(JumpMark)                                    \
  X(Slur)                                        \
  X(DetectedFingering)                           \
  X(Syllable)

#define TESSALINE_NOTATION_MARK_RECORDS_SECOND(X) \
  X(OttavaSpan)                                   \
  X(Articulation)                                 \
  X(TempoMark)                                    \
  X(ChordSymbol)                                  \
  X(Hairpin)                                      \
  X(SystemCues)                                   \
  X(Dynamic)
