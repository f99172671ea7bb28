#pragma once
// Exact non-negative fractions of two 32-bit unsigned integers, in whole notes.
//
// Values are kept reduced. Arithmetic is exact while the reduced result fits in 32 bits; a result
// that does not fit is rounded to the closest fraction whose terms fit (the semiconvergent on a
// tie; above 2^32 - 1 the value saturates to (2^32 - 1)/1), so an overflow gives a close value
// instead of a wrapped, meaningless one.
// Callers that must refuse such a result use the checked_* forms.
//
// A zero denominator is representable (degenerate input gives 1/0 or 0/0). The order is a total
// order: n/0 ranks above every finite value, and 0/0 (no value at all) ranks above everything
// else and equal only to itself, so sorts and ordered maps stay well defined.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"

namespace score_reader {

struct Frac {
  uint32_t num = 0;
  uint32_t den = 1;
  TESSALINE_RECORD(Frac, num, den)
  // Read from JSON as {"num", "den"} and reduced, so that field-wise equality is value equality
  // (notation/json.cpp).
  static bool tessaline_json_read(base::json::Cursor& c, Frac& out);

  // The reduced fraction num/den.
  static Frac make(uint32_t num, uint32_t den);
  // The reduced fraction of two 64-bit terms, rounded when it does not fit in 32 bits.
  static Frac nearest(uint64_t num, uint64_t den);

  bool is_nan() const { return num == 0 && den == 0; }

  friend Frac operator+(Frac a, Frac b);
  // Saturates at zero.
  friend Frac operator-(Frac a, Frac b);
  friend Frac operator*(Frac a, Frac b);
  Frac& operator+=(Frac b) { return *this = *this + b; }
  Frac& operator-=(Frac b) { return *this = *this - b; }

  // Exact or nothing.
  static std::optional<Frac> checked_add(Frac a, Frac b);
  static std::optional<Frac> checked_mul(Frac a, Frac b);

  // Field-wise equality (value equality for reduced values).
  friend bool operator==(Frac a, Frac b) { return a.num == b.num && a.den == b.den; }
  // Order by value (see the header comment for zero denominators).
  static std::weak_ordering compare(Frac a, Frac b);
  friend bool operator<(Frac a, Frac b) { return compare(a, b) < 0; }
  friend bool operator>(Frac a, Frac b) { return compare(a, b) > 0; }
  friend bool operator<=(Frac a, Frac b) { return compare(a, b) <= 0; }
  friend bool operator>=(Frac a, Frac b) { return compare(a, b) >= 0; }

  // "3/4"
  std::string text() const;
  // The value as a double (for display and tolerances only).
  double to_double() const { return den == 0 ? 0.0 : double(num) / double(den); }
};

// Orders fractions by value; usable as the comparator of ordered containers.
struct FracLess {
  bool operator()(Frac a, Frac b) const { return Frac::compare(a, b) < 0; }
};

}  // namespace score_reader
