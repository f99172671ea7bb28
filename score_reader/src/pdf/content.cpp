#include "score_reader/src/pdf/content.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace score_reader::pdf {

namespace {

// Each byte's class, looked up once a byte: the lexer asks it of every byte of the content.
enum : uint8_t { kRegular = 0, kSpace = 1, kDelimiter = 2 };
constexpr std::array<uint8_t, 256> kByteClass = [] {
  std::array<uint8_t, 256> out{};
  for (unsigned char c : {0, 9, 10, 12, 13, 32}) out[c] = kSpace;
  for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) out[c] = kDelimiter;
  return out;
}();
inline bool is_space(unsigned char c) { return kByteClass[c] == kSpace; }
inline bool is_regular(unsigned char c) { return kByteClass[c] == kRegular; }
int hexval(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal of at most 15 significant digits and at most 22 after its one point, as the nearest
// double: the digits make an integer below 2^53 and the power of ten is exact, so one division
// rounds once, to the same value a full conversion gives. Nothing for other forms (a sign or a
// point alone, a second point, more digits), which take the full conversion.
std::optional<double> short_decimal(std::string_view u) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::size_t i = 0;
  const bool negative = !u.empty() && u[0] == '-';
  if (negative) ++i;
  uint64_t mantissa = 0;
  int significant = 0, after_point = 0, digits = 0;
  bool point = false;
  for (; i < u.size(); ++i) {
    const char c = u[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    if (point) ++after_point;
    if (mantissa == 0 && c == '0') continue;
    if (++significant > 15) return std::nullopt;
    mantissa = mantissa * 10 + uint64_t(c - '0');
  }
  if (digits == 0 || after_point > 22) return std::nullopt;
  const double v = double(mantissa) / kTens[after_point];
  return negative ? -v : v;
}

}  // namespace

const Obj* Obj::get(std::string_view key) const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return &values[i];
  return nullptr;
}

void ContentLexer::skip_space() {
  while (i_ < s_.size()) {
    unsigned char c = s_[i_];
    if (is_space(c)) {
      ++i_;
    } else if (c == '%') {
      while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
    } else {
      break;
    }
  }
}

// Reads one object at the cursor; false when the cursor is at something that is not an object
// (an operator keyword, a stray delimiter, the end).
bool ContentLexer::read_object(Obj& out, int depth) {
  skip_space();
  if (i_ >= s_.size()) return false;
  unsigned char c = s_[i_];
  if (c == '/') {
    ++i_;
    std::size_t b = i_;
    while (i_ < s_.size() && is_regular(s_[i_])) ++i_;
    out.kind = Obj::Kind::Name;
    out.bytes.clear();
    for (std::size_t k = b; k < i_; ++k) {
      if (s_[k] == '#' && k + 2 < i_ && hexval(s_[k + 1]) >= 0 && hexval(s_[k + 2]) >= 0) {
        out.bytes.push_back(char(hexval(s_[k + 1]) * 16 + hexval(s_[k + 2])));
        k += 2;
      } else {
        out.bytes.push_back(s_[k]);
      }
    }
    return true;
  }
  if (c == '(') {
    ++i_;
    out.kind = Obj::Kind::String;
    out.bytes.clear();
    int level = 1;
    while (i_ < s_.size()) {
      unsigned char d = s_[i_++];
      if (d == '\\') {
        if (i_ >= s_.size()) break;
        unsigned char e = s_[i_++];
        switch (e) {
          case 'n': out.bytes.push_back('\n'); break;
          case 'r': out.bytes.push_back('\r'); break;
          case 't': out.bytes.push_back('\t'); break;
          case 'b': out.bytes.push_back('\b'); break;
          case 'f': out.bytes.push_back('\f'); break;
          case '\r':
            if (i_ < s_.size() && s_[i_] == '\n') ++i_;
            break;
          case '\n': break;
          default:
            if (e >= '0' && e <= '7') {
              int v = e - '0';
              for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k)
                v = v * 8 + (s_[i_++] - '0');
              out.bytes.push_back(char(v & 0xFF));
            } else {
              out.bytes.push_back(char(e));
            }
        }
      } else if (d == '(') {
        ++level;
        out.bytes.push_back('(');
      } else if (d == ')') {
        if (--level == 0) break;
        out.bytes.push_back(')');
      } else {
        out.bytes.push_back(char(d));
      }
    }
    return true;
  }
  if (c == '<') {
    if (i_ + 1 < s_.size() && s_[i_ + 1] == '<') {
      i_ += 2;
      out.kind = Obj::Kind::Dict;
      out.keys.clear();
      out.values.clear();
      while (true) {
        skip_space();
        if (i_ >= s_.size()) break;
        if (s_[i_] == '>') {
          i_ += (i_ + 1 < s_.size() && s_[i_ + 1] == '>') ? 2 : 1;
          break;
        }
        Obj key;
        if (!read_object(key, depth + 1)) {
          ++i_;  // skip a stray byte
          continue;
        }
        Obj value;
        bool have = depth + 1 < kMaxOperandDepth && read_object(value, depth + 1);
        if (key.kind == Obj::Kind::Name && have) out.put(std::move(key.bytes), std::move(value));
        if (!have) {
          skip_space();
          if (i_ < s_.size() && s_[i_] != '>') ++i_;
        }
      }
      return true;
    }
    ++i_;
    out.kind = Obj::Kind::String;
    out.bytes.clear();
    int hi = -1;
    while (i_ < s_.size() && s_[i_] != '>') {
      int v = hexval(s_[i_++]);
      if (v < 0) continue;
      if (hi < 0)
        hi = v;
      else {
        out.bytes.push_back(char(hi * 16 + v));
        hi = -1;
      }
    }
    if (hi >= 0) out.bytes.push_back(char(hi * 16));
    if (i_ < s_.size()) ++i_;
    return true;
  }
  if (c == '[') {
    ++i_;
    out.kind = Obj::Kind::Array;
    out.items.clear();
    while (true) {
      skip_space();
      if (i_ >= s_.size()) break;
      if (s_[i_] == ']') {
        ++i_;
        break;
      }
      Obj item;
      if (depth + 1 < kMaxOperandDepth && read_object(item, depth + 1)) {
        out.items.push_back(std::move(item));
      } else {
        // Skip an operator-like word or stray byte inside an array.
        if (is_regular(s_[i_])) {
          while (i_ < s_.size() && is_regular(s_[i_])) ++i_;
        } else {
          ++i_;
        }
      }
    }
    return true;
  }
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
    std::size_t b = i_;
    bool real = c == '.';
    ++i_;
    for (; i_ < s_.size(); ++i_) {
      const char d = s_[i_];
      if (d == '.')
        real = true;
      else if (d < '0' || d > '9')
        break;
    }
    std::string_view t = s_.substr(b, i_ - b);
    std::size_t off = (t[0] == '+') ? 1 : 0;
    std::string_view u = t.substr(off);
    if (!real) {
      int64_t v = 0;
      auto r = std::from_chars(u.data(), u.data() + u.size(), v);
      if (r.ec == std::errc() && r.ptr == u.data() + u.size()) {
        out.kind = Obj::Kind::Int;
        out.integer = v;
        return true;
      }
      real = true;
    }
    // Reals: digits with at most one point (extra points are read as far as they parse). Read
    // in place; a sign or a point alone is 0.
    double v = 0;
    if (auto quick = short_decimal(u)) {
      v = *quick;
    } else if (!(u.empty() || u == "-" || u == "." || u == "-.")) {
      auto r = std::from_chars(u.data(), u.data() + u.size(), v);
      if (r.ec == std::errc::result_out_of_range) {
        // Past the range of a double (a rare, damaged number): the C library's answer, infinity
        // or the nearest tiny value, as before.
        std::string buf(u);
        v = std::strtod(buf.c_str(), nullptr);
      } else if (r.ec != std::errc()) {
        v = 0;
      }
    }
    out.kind = Obj::Kind::Real;
    out.real = v;
    return true;
  }
  if (is_regular(c)) {
    std::size_t b = i_;
    std::size_t e = b;
    while (e < s_.size() && is_regular(s_[e])) ++e;
    std::string_view w = s_.substr(b, e - b);
    if (w == "true" || w == "false") {
      i_ = e;
      out.kind = Obj::Kind::Bool;
      out.boolean = w == "true";
      return true;
    }
    if (w == "null") {
      i_ = e;
      out.kind = Obj::Kind::Null;
      return true;
    }
    return false;  // an operator
  }
  return false;
}

bool ContentLexer::read_inline_image(Operation& out) {
  // After "BI": key/value pairs up to "ID", one white-space byte, data up to "EI".
  Obj image;
  image.kind = Obj::Kind::InlineImage;
  while (true) {
    skip_space();
    if (i_ >= s_.size()) break;
    if (s_[i_] == 'I' && i_ + 1 < s_.size() && s_[i_ + 1] == 'D' && (i_ + 2 >= s_.size() || !is_regular(s_[i_ + 2]))) {
      i_ += 2;
      if (i_ < s_.size() && is_space(s_[i_])) ++i_;
      std::size_t b = i_;
      std::size_t e = s_.size();
      for (std::size_t k = b; k + 1 < s_.size(); ++k) {
        if (s_[k] == 'E' && s_[k + 1] == 'I' && (k == b || is_space(s_[k - 1])) &&
            (k + 2 >= s_.size() || !is_regular(s_[k + 2]))) {
          e = k;
          break;
        }
      }
      std::size_t data_end = e;
      if (data_end > b && is_space(s_[data_end - 1])) --data_end;
      image.bytes.assign(s_.data() + b, data_end - b);
      i_ = std::min(s_.size(), e + 2);
      break;
    }
    Obj key;
    if (!read_object(key, 1)) {
      ++i_;
      continue;
    }
    Obj value;
    if (!read_object(value, 1)) continue;
    if (key.kind == Obj::Kind::Name) image.put(std::move(key.bytes), std::move(value));
  }
  out.op = "BI";
  out.operands.clear();
  out.operands.push_back(std::move(image));
  return true;
}

bool ContentLexer::next(Operation& out) {
  out.operands.clear();
  while (true) {
    skip_space();
    if (i_ >= s_.size()) return false;
    std::size_t before = i_;
    // The operand is read in its place; past the cap it is read and dropped.
    if (out.operands.size() < kMaxOperands) {
      if (read_object(out.operands.emplace_back(), 0)) continue;
      out.operands.pop_back();
    } else {
      Obj dropped;
      if (read_object(dropped, 0)) continue;
    }
    if (i_ >= s_.size()) return false;
    unsigned char c = s_[i_];
    if (is_regular(c)) {
      std::size_t b = i_;
      while (i_ < s_.size() && is_regular(s_[i_])) ++i_;
      out.op.assign(s_.data() + b, i_ - b);
      if (out.op.size() == 2 && out.op[0] == 'B' && out.op[1] == 'I') return read_inline_image(out);
      return true;
    }
    // A stray delimiter (')', '>', ']', '{', '}'): skip it.
    if (i_ == before) ++i_;
  }
}

}  // namespace score_reader::pdf
