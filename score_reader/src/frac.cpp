#include "score_reader/src/frac.hpp"

#include <fmt/format.h>

#include <cmath>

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
  u128 g = gcd128(n, d);
  if (g < 2) g = 1;
  n /= g;
  d /= g;
  if (n > UINT32_MAX || d > UINT32_MAX) return false;
  out.num = static_cast<uint32_t>(n);
  out.den = static_cast<uint32_t>(d);
  return true;
}

// The fraction with both terms within 32 bits that lies closest to n/d (best rational
// approximation by continued fractions); values above 2^32 - 1 saturate to (2^32 - 1)/1.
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
      long double v = (long double)n / (long double)d;
      long double e_semi = sq ? fabsl((long double)sp / (long double)sq - v) : 1e30L;
      long double e_conv = q1 ? fabsl((long double)p1 / (long double)q1 - v) : 1e30L;
      if (e_semi <= e_conv) {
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
  Frac out;
  reduce_exact(num, den, out);
  return out;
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
  if (!reduce_exact(u128(a.num) * b.den + u128(a.den) * b.num, u128(a.den) * b.den, out))
    return std::nullopt;
  return out;
}

std::optional<Frac> Frac::checked_sub(Frac a, Frac b) {
  u128 p = u128(a.num) * b.den;
  u128 q = u128(b.num) * a.den;
  Frac out;
  if (!reduce_exact(p >= q ? p - q : 0, u128(a.den) * b.den, out)) return std::nullopt;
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

std::string Frac::debug() const { return fmt::format("Frac {{ num: {}, den: {} }}", num, den); }

}  // namespace score_reader
