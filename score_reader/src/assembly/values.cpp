/*
 * Turns durations into note values by scanning one table of 81 values beside a table of their
 * lengths. Both are built on first use and share their indexes, and the table order settles which
 * value wins when several would do. Rests are laid greedily from left to right, and rival lists
 * are compared by their number of rests. Divisions works apart from the tables, folding lengths
 * into a running common multiple.
 */
#include "score_reader/src/assembly/values.hpp"

#include <array>
#include <numeric>

namespace score_reader::assembly {

std::span<const Value> values() {
  static const std::array<Value, 81> t = [] {
    std::array<Value, 81> out{};
    const std::optional<Ratio> ratios[3] = {std::nullopt, kTriplet, kQuintuplet};
    std::size_t i = 0;
    // The index is 27 * ratio + 3 * base + dots: a plain dotted quarter is 10, an undotted triplet
    // eighth 27 + 12 = 39. Other loops here rely on this order, with the plain values in the first
    // 27 places.
    for (const auto& r : ratios)
      for (uint8_t b = 0; b < 9; ++b)
        for (uint8_t d = 0; d < 3; ++d) out[i++] = Value{b, r, d};
    return out;
  }();
  return t;
}

namespace {

constexpr Frac kBase[9] = {{2, 1}, {1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 16}, {1, 32}, {1, 64}, {1, 128}};

std::array<Frac, 81> make_lengths() {
  std::array<Frac, 81> out{};
  for (std::size_t i = 0; i < 81; ++i) out[i] = values()[i].sounding();
  return out;
}

const std::array<Frac, 81>& lengths() {
  static const std::array<Frac, 81> t = make_lengths();
  return t;
}

using Fill = std::vector<std::pair<Frac, Value>>;
enum class Rule : uint8_t { Plain, Single, TupletFirst, PlainFirst };

// A rest may end exactly at `end` but must start on a multiple of its length: at 1/4 in a bar of
// length 1 a half is refused and a quarter taken, then a half fits at 1/2.
bool fits_at(std::size_t i, Frac pos, Frac end) {
  const Value& v = values()[i];
  Frac len = lengths()[i];
  if (v.dots != 0) return false;
  if (pos + len > end) return false;
  return is_multiple(pos, len);
}

// Table order makes the first hit the longest that fits. Among tuplets, a quintuplet is reached
// only when no triplet fits, unless `only` asks for it.
std::optional<std::size_t> first_of(Frac pos, Frac end, bool tuplets, std::optional<Ratio> only) {
  for (std::size_t i = 0; i < 81; ++i) {
    const Value& v = values()[i];
    if (tuplets != v.tuplet.has_value()) continue;
    if (only && v.tuplet != only) continue;
    if (fits_at(i, pos, end)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> pick(Frac pos, Frac end, Rule rule, Ratio ratio) {
  switch (rule) {
    case Rule::Plain: return first_of(pos, end, false, std::nullopt);
    case Rule::Single: return first_of(pos, end, true, ratio);
    case Rule::TupletFirst:
      if (auto t = first_of(pos, end, true, std::nullopt)) return t;
      return first_of(pos, end, false, std::nullopt);
    case Rule::PlainFirst:
      if (auto p = first_of(pos, end, false, std::nullopt)) return p;
      return first_of(pos, end, true, std::nullopt);
  }
  return std::nullopt;
}

std::optional<Fill> fill(Frac start, Frac end, Rule rule, Ratio ratio = kTriplet) {
  Fill out;
  Frac pos = start;
  while (pos < end) {
    if (out.size() >= kMaxRests) return std::nullopt;
    auto i = pick(pos, end, rule, ratio);
    if (!i) return std::nullopt;
    out.emplace_back(pos, values()[*i]);
    Frac next = pos + lengths()[*i];
    if (!(next > pos)) return std::nullopt;  // no progress: a fraction that no longer fits
    pos = next;
  }
  return out;
}

Frac shortest(const Fill& f) {
  Frac s{UINT32_MAX, 1};
  for (const auto& [at, v] : f) s = std::min(s, v.sounding(), FracLess{});
  return s;
}

}  // namespace

Frac Value::dotted() const {
  Frac b = kBase[base % 9];
  // n dots multiply the length by (2^(n+1) - 1) / 2^n: a dotted quarter is 1/4 * 3/2 = 3/8, a
  // double-dotted one 7/16.
  uint64_t mul = (uint64_t{1} << (dots + 1)) - 1;
  return Frac::nearest(uint64_t(b.num) * mul, uint64_t(b.den) << dots);
}

Frac Value::sounding() const {
  Frac len = dotted();
  if (!tuplet) return len;
  uint32_t g = std::gcd(tuplet->first, tuplet->second);
  if (g == 0) return len;
  return len * Frac::make(tuplet->second / g, tuplet->first / g);
}


std::optional<Value> value_of(Frac length) {
  if (length.num == 0) return std::nullopt;
  // Lengths can repeat in the table: a dotted triplet quarter lasts 3/8 * 2/3 = 1/4, like the
  // plain quarter. The plain one stands earlier and wins; in_tuplet can still find the other.
  for (std::size_t i = 0; i < 81; ++i)
    if (lengths()[i] == length) return values()[i];
  return std::nullopt;
}

std::optional<Value> in_tuplet(Ratio ratio, Frac length) {
  for (std::size_t i = 0; i < 81; ++i)
    if (values()[i].tuplet == ratio && lengths()[i] == length) return values()[i];
  return std::nullopt;
}

std::optional<std::vector<Value>> split(Frac length) {
  std::vector<Value> out;
  Frac rest = length;
  while (rest.num != 0) {
    std::optional<std::size_t> best;
    // Only the plain values take part. A length of 5/8 gives a half, then an eighth.
    for (std::size_t i = 0; i < 27; ++i)
      if (lengths()[i] <= rest && (!best || lengths()[i] > lengths()[*best])) best = i;
    if (!best) return std::nullopt;
    out.push_back(values()[*best]);
    rest = rest - lengths()[*best];
    if (out.size() > 8) return std::nullopt;
  }
  return out;
}

void Divisions::add(Frac f) {
  if (over_) return;
  uint64_t need = 1;
  // 4 * f * divisions must be whole, so the need is den / gcd(4 * num, den): 1/12 needs 3, 1/16
  // needs 4, both together 12. A zero length adds no demand.
  if (f.num != 0 && f.den != 0) {
    uint64_t n4 = uint64_t(f.num) * 4;
    need = f.den / std::gcd(n4, uint64_t(f.den));
  }
  least_ = need * (least_ / std::gcd(least_, need));
  over_ = least_ > kMaxDivisions;
}

std::optional<uint32_t> Divisions::result() const {
  if (over_) return std::nullopt;
  return static_cast<uint32_t>(least_);
}


std::optional<std::vector<std::pair<Frac, Value>>> rests(Frac start, Frac end) {
  if (!(start < end)) return Fill{};
  if (auto plain = fill(start, end, Rule::Plain)) return plain;
  std::optional<Fill> best;
  Fill prefix;
  Frac cursor = start;
  // Tries a growing plain prefix followed by rests of one ratio. From 0 to 7/12 triplets alone
  // take three rests (1/3, 1/6, 1/12), but a plain half and a triplet eighth take two. Because of
  // the <=, a tie goes to the longer prefix.
  while (cursor < end && prefix.size() < kMaxRests) {
    for (Ratio r : {kTriplet, kQuintuplet}) {
      auto f = fill(cursor, end, Rule::Single, r);
      if (f && prefix.size() + f->size() <= kMaxRests && (!best || prefix.size() + f->size() <= best->size())) {
        Fill c = prefix;
        c.insert(c.end(), f->begin(), f->end());
        best = std::move(c);
      }
    }
    auto i = pick(cursor, end, Rule::Plain, kTriplet);
    if (!i) break;
    prefix.emplace_back(cursor, values()[*i]);
    cursor = cursor + lengths()[*i];
  }
  auto tuplet = fill(start, end, Rule::TupletFirst);
  if (!best && !tuplet) return fill(start, end, Rule::PlainFirst);
  if (!best) return tuplet;
  if (!tuplet) return best;
  if (tuplet->size() != best->size()) return tuplet->size() < best->size() ? tuplet : best;
  // With equal counts the list whose shortest rest is longer wins; if that ties too, `best` stays.
  return shortest(*best) < shortest(*tuplet) ? tuplet : best;
}

Frac frac_div(Frac a, Frac b) { return Frac::nearest(uint64_t(a.num) * b.den, uint64_t(a.den) * b.num); }

bool is_multiple(Frac x, Frac unit) {
  if (unit.num == 0 || x.den == 0) return false;
  uint64_t n = uint64_t(x.num) * unit.den, d = uint64_t(x.den) * unit.num;
  return n % d == 0;
}

}  // namespace score_reader::assembly
