#pragma once
// One stored correction of a printed score page: what to draw over the page and what it means
// musically.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::score_patch {

using Fraction = std::pair<std::uint32_t, std::uint32_t>;  // numerator, denominator, in whole notes

struct RectF32 {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  TESSALINE_RECORD(RectF32, x, y, width, height)
  bool operator==(const RectF32&) const = default;
};

// The operations a patch makes; the variant index is stored.
struct ReplaceAccidental {
  TESSALINE_RECORD(ReplaceAccidental) bool operator==(const ReplaceAccidental&) const = default;
};
struct ReplaceNotehead {
  TESSALINE_RECORD(ReplaceNotehead) bool operator==(const ReplaceNotehead&) const = default;
};
struct WhiteoutErase {
  TESSALINE_RECORD(WhiteoutErase) bool operator==(const WhiteoutErase&) const = default;
};
struct InsertFingering {
  TESSALINE_RECORD(InsertFingering) bool operator==(const InsertFingering&) const = default;
};
struct InsertNote {
  std::uint8_t midi = 60;
  Fraction onset = {0, 1};
  Fraction dur = {1, 4};
  TESSALINE_RECORD(InsertNote, midi, onset, dur)
  bool operator==(const InsertNote&) const = default;
};
struct InsertRest {
  Fraction onset = {0, 1};
  Fraction dur = {1, 4};
  TESSALINE_RECORD(InsertRest, onset, dur)
  bool operator==(const InsertRest&) const = default;
};
struct InsertSlur {
  TESSALINE_RECORD(InsertSlur) bool operator==(const InsertSlur&) const = default;
};
struct SetLength {
  Fraction dur = {1, 4};
  TESSALINE_RECORD(SetLength, dur)
  bool operator==(const SetLength&) const = default;
};
using PatchOperation = std::variant<ReplaceAccidental, ReplaceNotehead, WhiteoutErase, InsertFingering, InsertNote,
                                    InsertRest, InsertSlur, SetLength>;

// The glyphs a patch draws (or the kind of object it erases); the variant index is stored.
#define TESSALINE_GLYPH(Name)                                            \
  struct Name {                                                          \
    TESSALINE_RECORD(Name) bool operator==(const Name&) const = default; \
  };
TESSALINE_GLYPH(Sharp)
TESSALINE_GLYPH(Flat)
TESSALINE_GLYPH(Natural)
TESSALINE_GLYPH(DoubleSharp)
TESSALINE_GLYPH(DoubleFlat)
TESSALINE_GLYPH(NoteHeadBlack)
TESSALINE_GLYPH(NoteHeadHalf)
struct FingeringDigit {
  std::uint8_t digit = 0;
  TESSALINE_NEWTYPE(FingeringDigit, digit)
  bool operator==(const FingeringDigit&) const = default;
};
TESSALINE_GLYPH(NoteHeadWhole)
TESSALINE_GLYPH(Flag8thUp)
TESSALINE_GLYPH(Flag8thDown)
TESSALINE_GLYPH(Flag16thUp)
TESSALINE_GLYPH(Flag16thDown)
TESSALINE_GLYPH(AugmentationDot)
TESSALINE_GLYPH(Flag32ndUp)
TESSALINE_GLYPH(Flag32ndDown)
TESSALINE_GLYPH(Flag64thUp)
TESSALINE_GLYPH(Flag64thDown)
struct Rest {
  std::uint8_t value = 4;  // the denominator of a whole note: 1, 2, 4 ... 64
  TESSALINE_NEWTYPE(Rest, value)
  bool operator==(const Rest&) const = default;
};
TESSALINE_GLYPH(Slur)
#undef TESSALINE_GLYPH
using GlyphType = std::variant<Sharp, Flat, Natural, DoubleSharp, DoubleFlat, NoteHeadBlack, NoteHeadHalf,
                               FingeringDigit, NoteHeadWhole, Flag8thUp, Flag8thDown, Flag16thUp, Flag16thDown,
                               AugmentationDot, Flag32ndUp, Flag32ndDown, Flag64thUp, Flag64thDown, Rest, Slur>;

// The music-font code point of a glyph; none when there is nothing to draw.
std::optional<char32_t> smufl(const GlyphType& g);

struct ScorePatch {
  std::string patch_id;
  std::uint16_t page_index = 0;
  std::optional<std::uint64_t> measure_index;
  std::uint64_t bar_number = 0;
  RectF32 bounding_box;
  PatchOperation operation;
  GlyphType glyph_type;
  std::int8_t pitch_offset_semitones = 0;
  float staff_space = 0;
  float staff_top = 0;
  std::optional<std::array<float, 2>> head_center;
  std::array<float, 2> glyph_origin = {0, 0};
  std::optional<RectF32> mask;
  std::vector<std::array<float, 4>> redraw;  // x1, y1, x2, y2
  TESSALINE_RECORD(ScorePatch, patch_id, page_index, measure_index, bar_number, bounding_box, operation, glyph_type,
                   pitch_offset_semitones, staff_space, staff_top, head_center, glyph_origin, mask, redraw)
  bool operator==(const ScorePatch&) const = default;

  // A dot, flag or accidental riding with another patch: its id holds a "+".
  bool is_companion() const { return patch_id.find('+') != std::string::npos; }
};

// The bars played around one bar under audition.
struct AuditionContextSpan {
  std::uint64_t focus = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool operator==(const AuditionContextSpan&) const = default;
  bool is_context(std::uint64_t bar) const { return bar != focus && bar >= first && bar <= last; }
};

}  // namespace shared::score_patch
