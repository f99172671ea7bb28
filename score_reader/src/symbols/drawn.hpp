#pragma once
// Shapes some producers paint with filled paths instead of font glyphs: note heads, dots, rests,
// flags, a tuplet three, whole and half rests drawn as plain boxes, and tablature fret digits.
// Each is named from its size in staff spaces, its place against the staff, the producer text and
// a comparison of its ink grid with a few bitmaps of our own.
//
// Sizes: a blob's width is X·(right − left)/S and its height Y·(bottom − top)/S, S the staff
// space; page positions are X or Y times a box coordinate, y pointing down.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "score_reader/src/primitives.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::symbols::drawn {

// The staff a shape is read against, in page units.
struct StaffFrame {
  float top = 0;     // y of the top line
  float bottom = 0;  // y of the bottom line
  float left = 0;    // x of the left end
  float space = 0;   // staff space
};

// Plain Hamming distance of two ink grids (no shifted placements).
uint32_t plain_distance(const primitives::Ink& a, const primitives::Ink& b);

// A filled shape by its size alone: Head(Black), Head(Half), Head(Whole), Dot, Ignored or Unknown.
Symbol classify_blob(const primitives::Blob& blob, float x, float y, float space, float min_head_width,
                     float min_head_height);

// An outlined shape against its staff: Rest, Flag, TupletDigit(3), Paren, Ignored or Unknown.
Symbol classify_outlined(const primitives::Blob& blob, const StaffFrame& staff, std::string_view producer, float x,
                         float y);

// Whole and half rests drawn as boxes. A style bounds the box's size in staff spaces.
struct BoxRests {
  uint8_t style = 0;  // 0, 1 or 2
  struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  // 0 when the box hangs from a staff line (a whole rest), 1 when it sits on one (a half rest);
  // none when it is not a box rest of this style, or a stem runs through it.
  std::optional<uint8_t> rest(const Box& box, const StaffFrame& staff,
                              const std::vector<primitives::VLine>& stems) const;
};

// The blobs in order without repeats: a blob whose four box coordinates each lie within 0.0001 of
// a blob already kept is dropped.
std::vector<primitives::Blob> distinct(const std::vector<primitives::Blob>& blobs);

// A tablature fret digit drawn as an outline (blob box in page fractions, X and Y the page size).
std::optional<uint8_t> tab_digit(const primitives::Blob& blob, float x, float y);

}  // namespace score_reader::symbols::drawn
