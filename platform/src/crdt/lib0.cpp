#include "platform/src/crdt/lib0.hpp"

#include <bit>
#include <cmath>
#include <cstring>

namespace platform::crdt::lib0 {

namespace {
constexpr int kMaxDepth = 64;
constexpr uint64_t kMaxSafe = (uint64_t{1} << 53) - 1;
constexpr int64_t kBits31 = 0x7FFFFFFF;

void put_be(std::vector<uint8_t>& buf, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) buf.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A number that is not a 31-bit integer: four bytes when a 32-bit float holds it exactly.
void write_float(Writer& w, double d) {
  if (static_cast<double>(static_cast<float>(d)) == d) {  // never for NaN, as in the peers
    w.byte(124);
    put_be(w.buf, std::bit_cast<uint32_t>(static_cast<float>(d)), 4);
  } else {
    w.byte(123);
    put_be(w.buf, std::bit_cast<uint64_t>(d), 8);
  }
}

// A whole number read from a float is an integer to us, as it is to the peer that wrote it
// (negative zero and values outside 64 bits stay floats; -2^63 is inside).
Value number(double d) {
  if (std::isfinite(d) && d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
      !(d == 0 && std::signbit(d)))
    return Value(static_cast<int64_t>(d));
  return Value(d);
}
}  // namespace

void Writer::var_int(int64_t v, bool negative_zero) {
  bool negative = v < 0 || negative_zero;
  uint64_t n = v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  buf.push_back(static_cast<uint8_t>((n > 0x3F ? 0x80 : 0) | (negative ? 0x40 : 0) | (n & 0x3F)));
  n >>= 6;
  while (n > 0) {
    buf.push_back(static_cast<uint8_t>((n > 0x7F ? 0x80 : 0) | (n & 0x7F)));
    n >>= 7;
  }
}

void Writer::any(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Undefined: byte(127); break;
    case Value::Kind::Null: byte(126); break;
    case Value::Kind::Bool: byte(v.as_bool() ? 120 : 121); break;
    case Value::Kind::Int: {
      int64_t i = v.as_int();
      if (v.is_big_int()) {
        byte(122);
        put_be(buf, static_cast<uint64_t>(i), 8);
      } else if (i >= -kBits31 && i <= kBits31) {
        byte(125);
        var_int(i);
      } else {
        write_float(*this, static_cast<double>(i));
      }
      break;
    }
    case Value::Kind::Float: {
      double d = v.as_float();
      // The peers write every whole number that fits 31 bits as an integer.
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= static_cast<double>(kBits31)) {
        byte(125);
        var_int(static_cast<int64_t>(d), d == 0 && std::signbit(d));
      } else {
        write_float(*this, d);
      }
      break;
    }
    case Value::Kind::String:
      byte(119);
      var_string(v.as_string());
      break;
    case Value::Kind::Bytes:
      byte(116);
      var_bytes(v.as_bytes());
      break;
    case Value::Kind::Array:
      byte(117);
      var_uint(v.as_list().size());
      for (const auto& e : v.as_list()) any(e);
      break;
    case Value::Kind::Object:
      byte(118);
      var_uint(v.as_fields().size());
      for (const auto& [k, e] : v.as_fields()) {
        var_string(k);
        any(e);
      }
      break;
  }
}

uint64_t Reader::var_uint() {
  uint64_t num = 0;
  int shift = 0;
  while (p_ < end_) {
    uint8_t r = *p_++;
    if (shift >= 56) {
      fail("A number in the data is too large.");
      return 0;
    }
    num |= static_cast<uint64_t>(r & 0x7F) << shift;
    shift += 7;
    if (r < 0x80) {
      if (num > kMaxSafe) {
        fail("A number in the data is too large.");
        return 0;
      }
      return num;
    }
  }
  fail("The data ends too early.");
  return 0;
}

int64_t Reader::var_int(bool* negative) {
  if (p_ == end_) {
    fail("The data ends too early.");
    return 0;
  }
  uint8_t r = *p_++;
  uint64_t num = r & 0x3F;
  int shift = 6;
  bool neg = (r & 0x40) != 0;
  if (negative) *negative = neg;
  if (r & 0x80) {
    while (true) {
      if (p_ == end_) {
        fail("The data ends too early.");
        return 0;
      }
      r = *p_++;
      if (shift >= 55) {
        fail("A number in the data is too large.");
        return 0;
      }
      num |= static_cast<uint64_t>(r & 0x7F) << shift;
      shift += 7;
      if (r < 0x80) break;
    }
  }
  if (num > kMaxSafe) {
    fail("A number in the data is too large.");
    return 0;
  }
  return neg ? -static_cast<int64_t>(num) : static_cast<int64_t>(num);
}

namespace {
// The length of the well-formed UTF-8 sequence at b[i] (no overlong forms, surrogates or values
// past U+10FFFF), or 0 when there is none; `skip` then says how many bytes the ill-formed part
// takes (the longest start of a sequence there, or one byte).
size_t utf8_at(std::span<const uint8_t> b, size_t i, size_t& skip) {
  const size_t n = b.size();
  uint8_t c = b[i];
  if (c < 0x80) return 1;
  int need = 0;
  uint8_t lower = 0x80, upper = 0xBF;
  if (c >= 0xC2 && c <= 0xDF)
    need = 1;
  else if (c == 0xE0) {
    need = 2;
    lower = 0xA0;
  } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
    need = 2;
  else if (c == 0xED) {
    need = 2;
    upper = 0x9F;
  } else if (c == 0xF0) {
    need = 3;
    lower = 0x90;
  } else if (c >= 0xF1 && c <= 0xF3)
    need = 3;
  else if (c == 0xF4) {
    need = 3;
    upper = 0x8F;
  } else {
    skip = 1;
    return 0;
  }
  size_t j = i + 1;
  for (int k = 0; k < need; ++k, ++j) {
    if (j >= n || b[j] < lower || b[j] > upper) {
      skip = j - i;
      return 0;
    }
    lower = 0x80;
    upper = 0xBF;
  }
  return j - i;
}

bool valid_utf8(std::span<const uint8_t> b) {
  size_t skip = 0;
  const size_t n = b.size();
  for (size_t i = 0, w; i < n; i += w) {
    // Keys and names are mostly ASCII: eight bytes at a time while no byte has its top bit set.
    uint64_t word;
    if (i + 8 <= n && (std::memcpy(&word, b.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
      w = 8;
      continue;
    }
    if ((w = utf8_at(b, i, skip)) == 0) return false;
  }
  return true;
}
}  // namespace

// The peers write text through an encoder that always gives well-formed UTF-8 (an unpaired
// surrogate becomes U+FFFD), and fail to read anything else: text of ours that is not
// well-formed is written with each ill-formed part replaced by U+FFFD, so that every update
// we write can be read again.
void Writer::var_string(std::string_view s) {
  std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  if (valid_utf8(b)) {
    var_bytes(b);
    return;
  }
  std::vector<uint8_t> fixed;
  size_t skip = 0;
  for (size_t i = 0, w; i < b.size(); i += w) {
    if ((w = utf8_at(b, i, skip)) == 0) {
      fixed.insert(fixed.end(), {0xEF, 0xBF, 0xBD});
      w = skip;
    } else {
      fixed.insert(fixed.end(), b.begin() + static_cast<std::ptrdiff_t>(i),
                   b.begin() + static_cast<std::ptrdiff_t>(i + w));
    }
  }
  var_bytes(fixed);
}

// Text is read as the peers' strict decoder reads it: on anything but well-formed UTF-8 it
// fails, and the whole update with it.
std::string Reader::var_string() { return std::string(var_text()); }

std::string_view Reader::var_text() {
  auto b = var_bytes();
  if (!ok()) return {};
  if (!valid_utf8(b)) {
    fail("The data holds text that is not valid UTF-8.");
    return {};
  }
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

std::span<const uint8_t> Reader::var_bytes() {
  uint64_t n = var_uint();
  if (!ok()) return {};
  if (n > remaining()) {
    fail("A length in the data is larger than the data.");
    return {};
  }
  std::span<const uint8_t> s(p_, static_cast<size_t>(n));
  p_ += n;
  return s;
}

Value Reader::any(int depth) {
  if (depth > kMaxDepth) {
    fail("The data nests values too deeply.");
    return {};
  }
  uint8_t tag = byte();
  if (!ok()) return {};
  auto be = [&](int bytes) -> uint64_t {
    if (remaining() < static_cast<size_t>(bytes)) {
      fail("The data ends too early.");
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | *p_++;
    return v;
  };
  switch (tag) {
    case 127: return Value::undefined();
    case 126: return Value::null();
    case 125: {
      bool neg = false;
      int64_t v = var_int(&neg);
      if (v == 0 && neg) return Value(-0.0);
      return Value(v);
    }
    case 124: return number(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(be(4)))));
    case 123: return number(std::bit_cast<double>(be(8)));
    case 122: return Value::big_int(static_cast<int64_t>(be(8)));
    case 121: return Value(false);
    case 120: return Value(true);
    case 119: return Value(std::string_view(var_string()));
    case 118: {
      uint64_t n = count(2);
      ValueFields fields;
      fields.reserve(n);
      for (uint64_t i = 0; i < n && ok(); ++i) {
        std::string k = var_string();
        Value v = any(depth + 1);
        fields.emplace_back(std::move(k), std::move(v));
      }
      return Value(std::move(fields));
    }
    case 117: {
      uint64_t n = count(1);
      ValueList list;
      list.reserve(n);
      for (uint64_t i = 0; i < n && ok(); ++i) list.push_back(any(depth + 1));
      return Value(std::move(list));
    }
    case 116: return Value::bytes(var_bytes());
    default: fail("The data holds a value of an unknown kind."); return {};
  }
}

}  // namespace platform::crdt::lib0
