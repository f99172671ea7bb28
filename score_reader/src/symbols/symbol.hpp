#pragma once
// The music-symbol vocabulary: every glyph or drawn shape that glyph identification recognises
// is named by one `Symbol`. A Symbol is three bytes: its kind and at most two one-byte fields.
#include <cstdint>
#include <optional>
#include <string>

#include "base/src/fields.hpp"

namespace score_reader::symbols {

enum class Head : uint8_t { Black, Half, Whole, Breve, Square, Diamond, HollowDiamond, BlackDiamond, Hollow };
TESSALINE_ENUM(Head, Black, Half, Whole, Breve, Square, Diamond, HollowDiamond, BlackDiamond, Hollow)

enum class Value : uint8_t { Whole, Half, Quarter, Eighth, Sixteenth, ThirtySecond, SixtyFourth };
TESSALINE_ENUM(Value, Whole, Half, Quarter, Eighth, Sixteenth, ThirtySecond, SixtyFourth)

enum class Accidental : uint8_t { Sharp, Flat, Natural, DoubleSharp, DoubleFlat };
TESSALINE_ENUM(Accidental, Sharp, Flat, Natural, DoubleSharp, DoubleFlat)

enum class Clef : uint8_t { G, G8vb, G8va, G15ma, F, F8vb, F8va, C, Percussion, PercussionOneLine };
TESSALINE_ENUM(Clef, G, G8vb, G8va, G15ma, F, F8vb, F8va, C, Percussion, PercussionOneLine)

enum class Ornament : uint8_t { Trill, Prall, Mordent, Turn, ReverseTurn };
TESSALINE_ENUM(Ornament, Trill, Prall, Mordent, Turn, ReverseTurn)

enum class Notehead : uint8_t { Normal, X, CircleX, Triangle, InvertedTriangle, Slash };
TESSALINE_ENUM(Notehead, Normal, X, CircleX, Triangle, InvertedTriangle, Slash)

// The drawn shape of a percussion head and how it is filled.
struct DrumHead {
  Notehead shape = Notehead::Normal;
  Head fill = Head::Black;
  TESSALINE_RECORD(DrumHead, shape, fill)
  friend bool operator==(const DrumHead&, const DrumHead&) = default;
};

enum class SymbolKind : uint8_t {
  Head,
  Rest,
  Flag,
  Accidental,
  Clef,
  Digit,
  TupletDigit,
  TupletColon,
  CommonTime,
  CutTime,
  ClefOctave,
  Dot,
  StringNumber,
  Ottava,
  OttavaBassa,
  Paren,
  Ornament,
  GraceSlash,
  GraceHead,
  Note,
  BreveRest,
  BarRest,
  BarRepeat,
  PercussionClef,
  XHead,
  SlashHead,
  RepeatDot,
  SlurPiece,
  Ignored,
  Unknown,
  LostHead,
};
TESSALINE_ENUM(SymbolKind, Head, Rest, Flag, Accidental, Clef, Digit, TupletDigit, TupletColon, CommonTime, CutTime,
               ClefOctave, Dot, StringNumber, Ottava, OttavaBassa, Paren, Ornament, GraceSlash, GraceHead, Note,
               BreveRest, BarRest, BarRepeat, PercussionClef, XHead, SlashHead, RepeatDot, SlurPiece, Ignored, Unknown,
               LostHead)

class Symbol {
 public:
  // Unknown.
  Symbol() = default;

  // A variant without data (Dot, Ignored, ...). Kinds that carry data get zeroed fields.
  static Symbol unit(SymbolKind k) { return Symbol(k, 0, 0); }
  static Symbol head(Head h) { return Symbol(SymbolKind::Head, uint8_t(h), 0); }
  static Symbol rest(Value v) { return Symbol(SymbolKind::Rest, uint8_t(v), 0); }
  static Symbol flag(bool up, uint8_t count) { return Symbol(SymbolKind::Flag, up, count); }
  static Symbol accidental(Accidental a) { return Symbol(SymbolKind::Accidental, uint8_t(a), 0); }
  static Symbol clef(Clef c) { return Symbol(SymbolKind::Clef, uint8_t(c), 0); }
  static Symbol digit(uint8_t d) { return Symbol(SymbolKind::Digit, d, 0); }
  static Symbol tuplet_digit(uint8_t d) { return Symbol(SymbolKind::TupletDigit, d, 0); }
  static Symbol string_number(uint8_t d) { return Symbol(SymbolKind::StringNumber, d, 0); }
  // down: true bassa, false alta, nothing for the figure alone.
  static Symbol ottava(uint8_t octaves, std::optional<bool> down) {
    return Symbol(SymbolKind::Ottava, octaves, down ? uint8_t(1 + *down) : uint8_t(0));
  }
  static Symbol ornament(Ornament o) { return Symbol(SymbolKind::Ornament, uint8_t(o), 0); }
  // A head with its stem: `head` of the head, stem up or down, number of flags. Three fields do
  // not fit two payload bytes without losing flag counts, so the flags have a byte of their own.
  static Symbol note(Head h, bool up, uint8_t flags) { return Symbol(SymbolKind::Note, uint8_t(h), up, flags); }
  static Symbol x_head(DrumHead d) { return Symbol(SymbolKind::XHead, uint8_t(d.shape), uint8_t(d.fill)); }
  static Symbol slash_head(Head h) { return Symbol(SymbolKind::SlashHead, uint8_t(h), 0); }

  SymbolKind kind() const { return kind_; }
  bool is(SymbolKind k) const { return kind_ == k; }

  // Payload accessors; each is meaningful only for the kinds named.
  Head head_kind() const { return Head(a_); }  // Head, Note, SlashHead
  Value value() const { return Value(a_); }    // Rest
  bool flag_up() const { return a_ != 0; }     // Flag
  uint8_t flag_count() const { return b_; }    // Flag
  Accidental accidental_kind() const { return Accidental(a_); }
  Clef clef_kind() const { return Clef(a_); }
  uint8_t digit_value() const { return a_; }  // Digit, TupletDigit, StringNumber
  uint8_t octaves() const { return a_; }      // Ottava
  std::optional<bool> down() const {          // Ottava
    if (b_ == 0) return std::nullopt;
    return b_ == 2;
  }
  Ornament ornament_kind() const { return Ornament(a_); }
  bool note_up() const { return b_ != 0; }                                 // Note
  uint8_t note_flags() const { return c_; }                                // Note
  DrumHead drum_head() const { return DrumHead{Notehead(a_), Head(b_)}; }  // XHead

  // A note-head symbol for the head-group filter: a stemless Head or a stemmed Note.
  bool is_note_head() const { return kind_ == SymbolKind::Head || kind_ == SymbolKind::Note; }

  friend bool operator==(Symbol x, Symbol y) {
    return x.kind_ == y.kind_ && x.a_ == y.a_ && x.b_ == y.b_ && x.c_ == y.c_;
  }

  // Canonical text: "Dot", "Rest(Eighth)", "Flag { up: false, count: 1 }",
  // "XHead(DrumHead { shape: X, fill: Black })", "Ottava { octaves: 1, down: None }".
  std::string text() const;

 private:
  Symbol(SymbolKind k, uint8_t a, uint8_t b, uint8_t c = 0) : kind_(k), a_(a), b_(b), c_(c) {}
  SymbolKind kind_ = SymbolKind::Unknown;
  uint8_t a_ = 0;
  uint8_t b_ = 0;
  uint8_t c_ = 0;  // only the flags of a Note
};

static_assert(sizeof(Symbol) == 4);

}  // namespace score_reader::symbols
