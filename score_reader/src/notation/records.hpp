#pragma once
// Small page-level records of a reading: staves, ottava spans, the items a staff reader read, and
// the notes kept beside a bar's music.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "score_reader/src/frac.hpp"

namespace score_reader::notation {

using Point = std::pair<float, float>;

struct Staff {
  float top = 0;
  float bottom = 0;
  float x0 = 0;
  float x1 = 0;
  uint64_t system = 0;
  std::optional<std::string> name;
  TESSALINE_RECORD(Staff, top, bottom, x0, x1, system, name)
  friend bool operator==(const Staff&, const Staff&) = default;
};

struct OttavaSpan {
  uint64_t staff = 0;
  float x0 = 0;
  float x1 = 0;
  int8_t shift = 0;
  TESSALINE_RECORD(OttavaSpan, staff, x0, x1, shift)
  friend bool operator==(const OttavaSpan&, const OttavaSpan&) = default;
};

struct Marks {
  uint8_t flags = 0;
  uint8_t beams = 0;
  uint8_t dots = 0;
  bool numbered = false;
  TESSALINE_RECORD(Marks, flags, beams, dots, numbered)
  friend bool operator==(const Marks&, const Marks&) = default;
};

struct ReadItem {
  std::vector<uint8_t> midi;
  Frac dur;
  float x = 0;  // page points, not a fraction of the page
  std::optional<bool> up;
  Marks marks;
  TESSALINE_RECORD(ReadItem, midi, dur, x, up, marks)
  friend bool operator==(const ReadItem&, const ReadItem&) = default;
};

struct LeftOutNote {
  uint8_t midi = 0;
  Point head{};
  Frac onset;
  Frac dur;
  TESSALINE_RECORD(LeftOutNote, midi, head, onset, dur)
  friend bool operator==(const LeftOutNote&, const LeftOutNote&) = default;
};

struct EyeNote {
  uint8_t midi = 0;
  Point head{};
  Frac at;
  Frac until;
  TESSALINE_RECORD(EyeNote, midi, head, at, until)
  friend bool operator==(const EyeNote&, const EyeNote&) = default;
};

// What the staff and voice readers hold for one item before it becomes a ReadItem; never stored.
struct ChordItem {
  std::vector<std::size_t> heads;
  friend bool operator==(const ChordItem&, const ChordItem&) = default;
};
struct RestItem {
  bool whole = false;
  friend bool operator==(const RestItem&, const RestItem&) = default;
};
using ItemKind = std::variant<ChordItem, RestItem>;

// "Chord([3, 4])" or "Rest { whole: true }".
std::string debug_text(const ItemKind& k);

}  // namespace score_reader::notation
