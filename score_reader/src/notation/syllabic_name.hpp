#pragma once
// A syllable's place in its word as the dumps and reports print it.
#include "score_reader/src/notation/page_records.hpp"

namespace score_reader::notation {

inline const char* syllabic_name(Syllabic s) {
  switch (s) {
    case Syllabic::Single: return "single";
    case Syllabic::Begin: return "begin";
    case Syllabic::Middle: return "middle";
    case Syllabic::End: return "end";
  }
  return "?";
}

}  // namespace score_reader::notation
