#include "score_reader/src/frac.hpp"

#include <numeric>
#include <utility>

#include <fmt/format.h>

namespace score_reader {

namespace {

using u128 = unsigned __int128;

u128 gcd128(u128 x, u128 y) {
  while (y != 0) {
    u128 r = x % y;
    x = y;
    y = r;
  }
  return x;
}

// Reduces n/d; false when the reduced terms do not fit in 32 bits.
bool reduce_exact(u128 n, u128 d, Frac& out) {
  // Terms within 64 bits (nearly every sum of two 32-bit fractions) reduce in the machine's own
  // words, not through the wide division's routines.
  if ((n >> 64) == 0 && (d >> 64) == 0) {
    uint64_t n64 = uint64_t(n), d64 = uint64_t(d);
    const uint64_t g = std::gcd(n64, d64);
    if (g >= 2) {
      n64 /= g;
      d64 /= g;
    }
    if (n64 > UINT32_MAX || d64 > UINT32_MAX) return false;
    out.num = static_cast<uint32_t>(n64);
    out.den = static_cast<uint32_t>(d64);
    return true;
  }
  u128 g = gcd128(n, d);
  if (g < 2) g = 1;
  n /= g;
  d /= g;
  if (n > UINT32_MAX || d > UINT32_MAX) return false;
  out.num = static_cast<uint32_t>(n);
  out.den = static_cast<uint32_t>(d);
  return true;
}

// A 192-bit product a*b, as (high 128 bits, low 64 bits), for exact comparisons of errors.
struct Wide {
  u128 high;
  uint64_t low;
  friend bool operator<(const Wide& x, const Wide& y) { return x.high != y.high ? x.high < y.high : x.low < y.low; }
};

Wide mul_wide(u128 a, uint64_t b) {
  u128 p0 = u128(uint64_t(a)) * b;
  u128 p1 = u128(uint64_t(a >> 64)) * b;
  return Wide{p1 + (p0 >> 64), uint64_t(p0)};
}

// |p*d - n*q|: the error of p/q against n/d, scaled by q*d. Exact, since p, q fit 32 bits
// and n, d fit 64 bits, so both products fit 128 bits.
u128 scaled_error(u128 p, u128 q, u128 n, u128 d) {
  u128 l = p * d, r = n * q;
  return l >= r ? l - r : r - l;
}

// True when p/q is strictly closer to n/d than r/s. Comparing the errors e1/(q*d) and
// e2/(s*d) means comparing e1*s with e2*q; floating point cannot tell the two apart when
// they differ in the twentieth digit, which is where the candidates of a 64-bit value lie.
bool strictly_closer(u128 p, u128 q, u128 r, u128 s, u128 n, u128 d) {
  return mul_wide(scaled_error(p, q, n, d), uint64_t(s)) < mul_wide(scaled_error(r, s, n, d), uint64_t(q));
}

// The fraction with both terms within 32 bits that lies closest to n/d: the last continued-
// fraction convergent that fits, or the largest semiconvergent after it that fits, whichever is
// closer (the semiconvergent on a tie). Values above 2^32 - 1 saturate to (2^32 - 1)/1.
Frac nearest128(u128 n, u128 d) {
  Frac out;
  if (reduce_exact(n, d, out)) return out;
  const u128 M = UINT32_MAX;
  if (d == 0) return Frac{1, 0};
  u128 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  u128 x = n, y = d;
  while (y != 0) {
    u128 a = x / y;
    u128 p2 = a * p1 + p0, q2 = a * q1 + q0;
    if (p2 > M || q2 > M) {
      u128 tp = p1 ? (M - p0) / p1 : M;
      u128 tq = q1 ? (M - q0) / q1 : M;
      u128 t = tp < tq ? tp : tq;
      u128 sp = t * p1 + p0, sq = t * q1 + q0;
      // The convergent 1/0 (nothing fitted yet) is never a candidate.
      if (q1 == 0 || !strictly_closer(p1, q1, sp, sq, n, d)) {
        p1 = sp;
        q1 = sq;
      }
      break;
    }
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
    u128 r = x - a * y;
    x = y;
    y = r;
  }
  reduce_exact(p1, q1, out);
  return out;
}

}  // namespace

Frac Frac::make(uint32_t num, uint32_t den) {
  // The 32-bit terms reduce by their own divisor (the same as the wide reduction, a great deal
  // cheaper: every note's onset and length pass through here), found by the binary method
  // (shifts and subtractions in place of divisions). Most terms arrive already reduced and are
  // then left as they are.
  if (num == 0 || den == 0) {
    const uint32_t g = num | den;
    return g < 2 ? Frac{num, den} : Frac{num / g, den / g};
  }
  const int shift = __builtin_ctz(num | den);
  // A power of two below (the lengths and onsets of written notes) shares only factors of two.
  if ((den & (den - 1)) == 0) return Frac{num >> shift, den >> shift};
  uint32_t a = num >> __builtin_ctz(num), b = den;
  do {
    b >>= __builtin_ctz(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  const uint32_t g = a << shift;
  if (g == 1) return Frac{num, den};
  return Frac{num / g, den / g};
}

Frac Frac::nearest(uint64_t num, uint64_t den) { return nearest128(num, den); }

Frac operator+(Frac a, Frac b) {
  u128 n = u128(a.num) * b.den + u128(a.den) * b.num;
  u128 d = u128(a.den) * b.den;
  return nearest128(n, d);
}

Frac operator-(Frac a, Frac b) {
  u128 p = u128(a.num) * b.den;
  u128 q = u128(b.num) * a.den;
  u128 d = u128(a.den) * b.den;
  return nearest128(p >= q ? p - q : 0, d);
}

Frac operator*(Frac a, Frac b) { return nearest128(u128(a.num) * b.num, u128(a.den) * b.den); }

std::optional<Frac> Frac::checked_add(Frac a, Frac b) {
  Frac out;
  if (!reduce_exact(u128(a.num) * b.den + u128(a.den) * b.num, u128(a.den) * b.den, out)) return std::nullopt;
  return out;
}

std::optional<Frac> Frac::checked_mul(Frac a, Frac b) {
  Frac out;
  if (!reduce_exact(u128(a.num) * b.num, u128(a.den) * b.den, out)) return std::nullopt;
  return out;
}

std::weak_ordering Frac::compare(Frac a, Frac b) {
  bool an = a.is_nan(), bn = b.is_nan();
  if (an || bn) {
    if (an && bn) return std::weak_ordering::equivalent;
    return an ? std::weak_ordering::greater : std::weak_ordering::less;
  }
  uint64_t l = uint64_t(a.num) * b.den;
  uint64_t r = uint64_t(b.num) * a.den;
  if (l < r) return std::weak_ordering::less;
  if (l > r) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

std::string Frac::text() const { return fmt::format("{}/{}", num, den); }


}  // namespace score_reader
