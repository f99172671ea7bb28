/*
 * Turns JSON text into a flat tape of tokens, moves over that tape with a cursor, and writes JSON
 * text with serde_json's number and string layouts. parse runs nlohmann's SAX parser over a
 * TapeBuilder, which appends tokens and gathers the string bytes in one shared buffer; tape_of
 * builds the same kind of tape from an nlohmann value in memory. The Cursor error methods store a
 * sentence and return false, so a reader can return their result directly. Writer appends to a
 * single string and relies on its caller to pair begin and end calls and to pass the right first
 * flag; its indent and has_value_ state serve only the pretty layout.
 */
#include "base/src/json.hpp"
#include "base/src/utf8.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

namespace base::json {

namespace {

// Lays out the shortest digits the way ryu (and so serde_json) does: the value is
// digits * 10^k, with kk = len(digits) + k (so 10^(kk-1) <= |v| < 10^kk). `max_fixed` is 13 for
// f32 and 16 for f64, `min_fixed` -6 and -5. Writes at most 32 characters to `out`.
std::size_t layout(char* out, bool negative, const char* digits, int length, int k, int max_fixed,
                   int min_fixed) {
  char* p = out;
  // kk is where the decimal point falls, counted from the first digit. For 12.345 the digits are
  // 12345 with k = -3, so kk = 2.
  const int kk = length + k;
  if (negative) *p++ = '-';
  auto put = [&](const char* s, int n) {
    std::memcpy(p, s, static_cast<std::size_t>(n));
    p += n;
  };
  if (0 <= k && kk <= max_fixed) {
    put(digits, length);
    // A whole value is padded up to the point: 1500 has digits 15 and k = 2, so kk = 4 and two
    // zeros are added before ".0".
    for (int i = length; i < kk; ++i) *p++ = '0';
    *p++ = '.';
    *p++ = '0';
  } else if (0 < kk && kk <= max_fixed) {
    put(digits, kk);
    *p++ = '.';
    // This branch is reached only with a negative k, so length - kk is at least 1 and a digit
    // always follows the point.
    put(digits + kk, length - kk);
  } else if (min_fixed < kk && kk <= 0) {
    *p++ = '0';
    *p++ = '.';
    // The zeros between the point and the first digit: 0.00012 has digits 12 and k = -5, so kk =
    // -3 and three zeros are written. For 0.5 kk is 0 and none are.
    for (int i = 0; i < -kk; ++i) *p++ = '0';
    put(digits, length);
  } else {
    *p++ = digits[0];
    if (length > 1) {
      *p++ = '.';
      put(digits + 1, length - 1);
    }
    *p++ = 'e';
    // Scientific form has one digit before the point, so its exponent is kk - 1: digits 15 with k
    // = -8 give kk = -6 and the text 1.5e-7. to_chars writes no plus sign for a positive exponent.
    p = std::to_chars(p, out + 40, kk - 1).ptr;
  }
  return static_cast<std::size_t>(p - out);
}

// Formats a finite v into out (at least 40 bytes); returns the length.
template <class F>
std::size_t format_finite(char* out, F v, int max_fixed, int min_fixed) {
  // The sign is read from the bit because -0.0 compares equal to 0 and v < 0 would lose it.
  const bool negative = std::signbit(v);
  if (v == 0) {
    std::memcpy(out, "-0.0", 4);
    return negative ? 4 : (std::memcpy(out, "0.0", 3), 3);
  }
  char buf[48];
  // Shortest round-trip digits in scientific form: "d.ddde+XX" or "de-XX".
  const char* end =
      std::to_chars(buf, buf + sizeof(buf), negative ? -v : v, std::chars_format::scientific).ptr;
  // The shortest round-trip form of a double has at most 17 significant digits, so this buffer
  // cannot overflow.
  char digits[24];
  int length = 0;
  const char* q = buf;
  for (; q < end && *q != 'e'; ++q)
    if (*q != '.') digits[length++] = *q;
  int exp10 = 0;
  if (q < end) {
    ++q;
    // from_chars does not accept a leading plus, so it has to be stepped over; a minus is left for
    // it to read.
    if (q < end && *q == '+') ++q;
    std::from_chars(q, end, exp10);
  }
  while (length > 1 && digits[length - 1] == '0') --length;  // to_chars gives none; be safe
  // Moves the exponent from the first digit to the last: 1.2345e+01 has five digits and exp10 = 1,
  // so k = 1 - 4 = -3.
  const int k = exp10 - (length - 1);
  return layout(out, negative, digits, length, k, max_fixed, min_fixed);
}

template <class F>
std::string format_float(F v, int max_fixed, int min_fixed) {
  // NaN and the infinities must be taken out here, since format_finite expects a mantissa made of
  // digits.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char out[48];
  return std::string(out, format_finite(out, v, max_fixed, min_fixed));
}

const char kHex[] = "0123456789abcdef";

// Appends s as a JSON string literal with serde_json's escapes.
void append_quoted(std::string& out, std::string_view s) {
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  // run marks the first byte not yet copied. Plain bytes only advance p, and flush copies the
  // whole stretch at once when something needs replacing, so run must be reset after each
  // replacement.
  const unsigned char* run = p;
  auto flush = [&](const unsigned char* upto) {
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(upto - run));
  };
  while (p < end) {
    const unsigned char c = *p;
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++p;
      continue;
    }
    if (c >= 0x80) {
      // The length is guessed from the lead byte alone and then checked. A bad or cut-off sequence
      // is replaced one byte at a time: a lone E2 82 at the end of s becomes two U+FFFD.
      std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (len > 1 && static_cast<std::size_t>(end - p) >= len &&
          codec_detail::valid_utf8(p, len)) {
        p += len;
        continue;
      }
      flush(p);
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that does not start a valid sequence
      ++p;
      run = p;
      continue;
    }
    flush(p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    ++p;
    run = p;
  }
  flush(p);
  out += '"';
}

// Rust's Debug form of a string, as serde's "string \"...\"" uses it.
std::string debug_string(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 0x10) out += kHex[c >> 4];
          out += kHex[c & 0xF];
          out += '}';
        } else {
          // Bytes from 0x80 up are copied singly, which leaves multi-byte characters intact.
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// Rust's Display of an f64 (as serde's "floating point `...`" uses it): no exponent, no ".0".
std::string display_f64(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  std::string s = format_f64(d);
  const std::size_t e = s.find('e');
  if (e != std::string::npos) {
    // Expand the exponent form into plain digits.
    bool neg = s[0] == '-';
    // The sign is cut off here and put back later, so that point counts digits only.
    std::string mant = s.substr(neg ? 1 : 0, e - (neg ? 1 : 0));
    int exp10 = std::stoi(s.substr(e + 1));
    std::string digits;
    // Stays 1 for a mantissa without a point, such as the 1 of 1e16, where the point follows the
    // single digit.
    int point = 1;
    for (std::size_t i = 0; i < mant.size(); ++i) {
      if (mant[i] == '.') point = static_cast<int>(i);
      else digits += mant[i];
    }
    point += exp10;
    std::string out = neg ? "-" : "";
    // 1.5e-7 has digits 15 and point = 1 - 7 = -6, so six zeros follow "0." and the result is
    // 0.00000015.
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    } else if (point >= static_cast<int>(digits.size())) {
      // 1e16 has one digit and point = 17, so 16 zeros are appended.
      out += digits;
      out.append(static_cast<std::size_t>(point - static_cast<int>(digits.size())), '0');
    } else {
      out += digits.substr(0, static_cast<std::size_t>(point));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
  }
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace

// The value stays a float all the way into to_chars, which then finds the shortest digits for a
// float: 0.1f gives 0.1. Widening it to double first would bring out the extra digits of the
// double.
std::string format_f32(float v) { return format_float(v, 13, -6); }
std::string format_f64(double v) { return format_float(v, 16, -5); }

namespace detail {

std::string char_text(char32_t c) { return utf8_of(c); }

// Decodes s when it is exactly one UTF-8 character, and returns nullopt when it is empty, longer
// or malformed.
std::optional<char32_t> single_char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(s[0]);
  // The lead byte's top bits give the sequence length. A continuation byte or an impossible lead
  // gives 0 and is refused below.
  const std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || s.size() != len) return std::nullopt;
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  // Each continuation byte adds six bits: C3 A9 starts as 0x03, and 0x03 << 6 | 0x29 gives 0xE9.
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  // The text came through the JSON parser, so it is valid UTF-8 already; this only refuses
  // over-long forms and surrogates defensively.
  static constexpr char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < min_for_len[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

}  // namespace detail

std::string quote(std::string_view s) {
  std::string out;
  // Room for the two quotes; escapes can still make the string grow.
  out.reserve(s.size() + 2);
  append_quoted(out, s);
  return out;
}

namespace detail {

// ---- Writer ----

void Writer::i64(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  out.append(buf, r.ptr);
}
void Writer::u64(uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  out.append(buf, r.ptr);
}
void Writer::f32(float v) {
  if (!std::isfinite(v)) return null();  // serde_json writes NaN and infinities as null
  char buf[48];
  out.append(buf, format_finite(buf, v, 13, -6));
}
void Writer::f64(double v) {
  if (!std::isfinite(v)) return null();
  char buf[48];
  out.append(buf, format_finite(buf, v, 16, -5));
}
void Writer::string(std::string_view s) { append_quoted(out, s); }

void Writer::newline_indent() {
  out += '\n';
  // Two spaces for each container still open, so callers must change indent_ before calling this.
  out.append(static_cast<std::size_t>(indent_) * 2, ' ');
}
void Writer::begin_array() {
  ++indent_;
  // Cleared on opening so that a container closed straight away is written as [] with no line
  // break inside.
  has_value_ = false;
  out += '[';
}
void Writer::array_value(bool first) {
  if (!first) out += ',';
  if (pretty_) newline_indent();
  has_value_ = true;  // set before the value: serde sets it after; the end test is the same
}
void Writer::end_array() {
  // Lowered before the line break so that the bracket lines up with the line that opened the
  // array.
  --indent_;
  if (pretty_ && has_value_) newline_indent();
  // The array just closed is itself a value of its parent. Without this, pretty [[]] would put the
  // outer bracket on the same line as the inner one.
  has_value_ = true;
  out += ']';
}
void Writer::begin_object() {
  ++indent_;
  has_value_ = false;
  out += '{';
}
void Writer::key(std::string_view k, bool first) {
  if (!first) out += ',';
  if (pretty_) newline_indent();
  append_quoted(out, k);
  out += pretty_ ? ": " : ":";
  has_value_ = true;
}
void Writer::end_object() {
  --indent_;
  if (pretty_ && has_value_) newline_indent();
  has_value_ = true;
  out += '}';
}

// ---- parsing into a tape ----

namespace {

constexpr int kMaxDepth = 128;  // serde_json: the 128th nested array or object fails

std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t pos) {
  std::size_t line = 1, col = 0;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 0;
    } else {
      ++col;
    }
  }
  return {line, col};
}

// nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while
// parsing array - unexpected end of input; expected ']'" without the bracketed id, the position
// (given after the text instead, as serde_json does) and the quoted token (which may be long or
// not UTF-8).
std::string syntax_error_text(std::string_view what, std::string& where) {
  std::string_view s = what;
  const std::size_t colon = s.find(": ");
  const std::size_t at = s.find(" at line ");
  // The position is taken only when it stands before the first ": ", that is, in the message's
  // prefix and not in its description.
  if (at != std::string_view::npos && colon != std::string_view::npos && at < colon) {
    std::string pos(s.substr(at, colon - at));  // " at line 1, column 5"
    const std::size_t comma = pos.find(',');
    if (comma != std::string::npos) pos.erase(comma, 1);
    where = pos;
  }
  if (colon != std::string_view::npos) s.remove_prefix(colon + 2);
  const std::size_t last = s.find("; last read: ");
  std::string out(s.substr(0, last));
  if (last != std::string_view::npos) {
    // 13 is the length of "; last read: ". The token is cut up to its closing quote, and the ";
    // expected ..." part after it is kept; when nothing follows the token, the text just ends
    // before it.
    const std::size_t after = s.find("'; ", last + 13);
    if (after != std::string_view::npos) out += s.substr(after + 1);
  }
  // Keep the sentence valid UTF-8 whatever the input held.
  std::string clean;
  for (std::size_t i = 0; i < out.size();) {
    const auto c = static_cast<unsigned char>(out[i]);
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + len <= out.size() &&
        codec_detail::valid_utf8(reinterpret_cast<const uint8_t*>(out.data() + i), len)) {
      clean.append(out, i, len);
      i += len;
    } else {
      // A byte that does not start a valid sequence becomes one question mark, and the scan goes
      // on with the next byte.
      clean += '?';
      ++i;
    }
  }
  return clean;
}

// The SAX handler that nlohmann calls for each event in text order. Returning false stops the
// parse, and each method that does so sets error first. It keeps a reference to the tape and a
// view of the text, so both must outlive it.
class TapeBuilder {
 public:
  using json = nlohmann::json;
  TapeBuilder(Tape& t, std::string_view text) : t_(t), text_(text) {}

  bool null() { return scalar(Tok::null_); }
  bool boolean(bool b) { return scalar(b ? Tok::true_ : Tok::false_); }
  bool number_integer(json::number_integer_t v) {
    Token k{};
    k.kind = Tok::i64;
    k.i = v;
    return push(k);
  }
  // nlohmann reports non-negative integers here and negative ones through number_integer. An
  // integer too large for 64 bits arrives as a float.
  bool number_unsigned(json::number_unsigned_t v) {
    Token k{};
    k.kind = Tok::u64;
    k.u = v;
    return push(k);
  }
  bool number_float(json::number_float_t v, const json::string_t&) {
    if (!std::isfinite(v)) {  // serde_json refuses a number beyond the range of f64
      error = "number out of range";
      return false;
    }
    Token k{};
    k.kind = Tok::f64;
    k.d = v;
    return push(k);
  }
  bool string(json::string_t& s) { return text(Tok::string, s); }
  bool binary(json::binary_t&) { return scalar(Tok::null_); }  // never produced for JSON text
  bool key(json::string_t& s) { return text(Tok::key, s); }
  bool start_object(std::size_t) { return open(Tok::begin_object); }
  bool end_object() { return close(Tok::end_object); }
  bool start_array(std::size_t) { return open(Tok::begin_array); }
  bool end_array() { return close(Tok::end_array); }
  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& ex) {
    (void)last_token;
    error_position = position;  // just after the token nlohmann stopped at
    // Once the root value is finished, any further error must come from what follows it, so
    // nlohmann's own wording is dropped. parse works out the position for this case.
    if (complete) {
      error = "trailing characters";
      trailing = true;
    } else if (ex.id == 406) {  // nlohmann's "number overflow parsing '1e400'"
      error = "number out of range";
      where = " at line " + std::to_string(line_column(text_, position).first) + " column " +
              std::to_string(line_column(text_, position).second);
    } else {
      error = syntax_error_text(ex.what(), where);
    }
    return false;
  }

  std::string error;
  std::size_t error_position = 0;
  std::string where;      // " at line L column C" from nlohmann's message
  bool trailing = false;
  bool complete = false;  // the one value has been read

 private:
  bool push(const Token& k) {
    // Every finished value passes through here. With no container open, the value was the root;
    // close pops its entry before calling this, so the outermost end token counts as well.
    t_.tokens.push_back(k);
    if (open_.empty()) complete = true;
    return true;
  }
  bool scalar(Tok kind) {
    Token k{};
    k.kind = kind;
    return push(k);
  }
  bool text(Tok kind, const std::string& s) {
    // A token stores its string length in 32 bits, so a longer string is refused rather than cut.
    if (s.size() > std::numeric_limits<uint32_t>::max()) {
      error = "string too long";
      return false;
    }
    Token k{};
    k.kind = kind;
    // Strings are held as an offset into the shared buffer and a length, because the buffer may
    // move as it grows and a pointer would go stale.
    k.a = t_.strings.size();
    k.b = static_cast<uint32_t>(s.size());
    t_.strings += s;
    // A key is not a value, so it skips the check for completion.
    if (kind == Tok::key) {
      t_.tokens.push_back(k);
      return true;
    }
    return push(k);
  }
  bool open(Tok kind) {
    // With 126 containers open one more is accepted, making 127; the next try computes 128 and
    // fails.
    if (static_cast<int>(open_.size()) + 1 >= kMaxDepth) {
      error = "recursion limit exceeded";
      return false;
    }
    // Remembers the index of the begin token so that close can fill in its partner's place.
    open_.push_back(t_.tokens.size());
    Token k{};
    k.kind = kind;
    t_.tokens.push_back(k);
    return true;
  }
  bool close(Tok kind) {
    const std::size_t at = open_.back();
    open_.pop_back();
    // Begin and end tokens point at each other. For [1] the begin token is 0, the number 1 and the
    // end 2, so the begin token gets a = 2 and the end token a = 0. Cursor::skip_value depends on
    // this link.
    t_.tokens[at].a = t_.tokens.size();
    Token k{};
    k.kind = kind;
    k.a = at;
    return push(k);
  }

  Tape& t_;
  std::string_view text_;
  std::vector<std::size_t> open_;
};

// Appends v in the token layout TapeBuilder produces, recursing into containers. Object members
// come in nlohmann's sorted key order, not the order they had in a text.
void tape_value(Tape& t, const nlohmann::json& v) {
  using V = nlohmann::json::value_t;
  Token k{};
  k.kind = Tok::null_;
  switch (v.type()) {
    case V::null:
    case V::discarded:
    case V::binary:
      // JSON has no form for binary or discarded values, so they become null, as they do in
      // put_value.
      t.tokens.push_back(k);
      return;
    case V::boolean:
      k.kind = v.get<bool>() ? Tok::true_ : Tok::false_;
      t.tokens.push_back(k);
      return;
    case V::number_integer:
      k.kind = Tok::i64;
      k.i = v.get<int64_t>();
      t.tokens.push_back(k);
      return;
    case V::number_unsigned:
      k.kind = Tok::u64;
      k.u = v.get<uint64_t>();
      t.tokens.push_back(k);
      return;
    case V::number_float:
      k.kind = Tok::f64;
      k.d = v.get<double>();
      t.tokens.push_back(k);
      return;
    case V::string: {
      const auto& s = v.get_ref<const std::string&>();
      k.kind = Tok::string;
      k.a = t.strings.size();
      k.b = static_cast<uint32_t>(s.size());
      t.strings += s;
      t.tokens.push_back(k);
      return;
    }
    case V::array:
    case V::object: {
      const bool obj = v.is_object();
      // An index and not a reference, since the pushes below can reallocate the token vector.
      const std::size_t at = t.tokens.size();
      k.kind = obj ? Tok::begin_object : Tok::begin_array;
      t.tokens.push_back(k);
      if (obj) {
        for (auto it = v.begin(); it != v.end(); ++it) {
          Token key{};
          key.kind = Tok::key;
          key.a = t.strings.size();
          key.b = static_cast<uint32_t>(it.key().size());
          t.strings += it.key();
          t.tokens.push_back(key);
          tape_value(t, it.value());
        }
      } else {
        for (const auto& e : v) tape_value(t, e);
      }
      t.tokens[at].a = t.tokens.size();
      Token end{};
      end.kind = obj ? Tok::end_object : Tok::end_array;
      end.a = at;
      t.tokens.push_back(end);
      return;
    }
  }
}

}  // namespace

Result<Tape> parse(std::string_view text) {
  Tape tape;
  // Guesses one token per eight bytes of text, so 800 bytes reserve 104. The cap of 1 << 20 tokens
  // keeps a huge text from reserving a matching amount up front; the vector still grows past it if
  // needed.
  tape.tokens.reserve(std::min<std::size_t>(text.size() / 8 + 4, std::size_t{1} << 20));
  TapeBuilder b(tape, text);
  bool ok = false;
  try {
    // Strict mode makes nlohmann check for the end of the text after the value, which is what
    // leads to the trailing characters error.
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json,
                                   /*strict=*/true);
  } catch (const std::exception& e) {
    return err(std::string("The JSON text could not be read: ") + e.what());
  }
  if (!ok) {
    if (b.error.empty()) b.error = "the JSON text could not be read";
    if (b.trailing) {
      // The trailing token ends just before nlohmann's position; point at where it starts.
      std::size_t start = std::min(b.error_position, text.size());
      auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
      while (start > 0 && !space(text[start - 1])) --start;
      auto [line, col] = line_column(text, start);
      // line_column counts the bytes before start, so one is added to name the byte itself: in "1
      // abc" start is 2 and the text says column 3.
      b.error += " at line " + std::to_string(line) + " column " + std::to_string(col + 1);
    } else {
      b.error += b.where;
    }
    return err(std::move(b.error));
  }
  return tape;
}

Tape tape_of(const nlohmann::json& v) {
  Tape t;
  tape_value(t, v);
  return t;
}

// ---- Cursor ----

void Cursor::skip_value() {
  const Token& k = peek();
  // A container is skipped in one step whatever its size, since its begin token holds the index of
  // its end. On a key this moves by one, to the key's value.
  if (k.kind == Tok::begin_array || k.kind == Tok::begin_object) pos_ = static_cast<std::size_t>(k.a) + 1;
  else ++pos_;
}

bool Cursor::fail(std::string message) {
  // Replaces any earlier message, so the last failure is the one kept.
  error_ = std::move(message);
  return false;
}

namespace {
// Names the found token in serde's wording for error texts. The string content is passed in
// because a token holds only its place in the tape's buffer.
std::string unexpected(const Token& k, std::string_view text) {
  switch (k.kind) {
    case Tok::null_: return "null";
    case Tok::true_: return "boolean `true`";
    case Tok::false_: return "boolean `false`";
    case Tok::i64: return "integer `" + std::to_string(k.i) + "`";
    case Tok::u64: return "integer `" + std::to_string(k.u) + "`";
    case Tok::f64: return "floating point `" + display_f64(k.d) + "`";
    case Tok::string:
    case Tok::key: return "string " + debug_string(text);
    case Tok::begin_array: return "sequence";
    case Tok::begin_object: return "map";
    case Tok::end_array:
    case Tok::end_object: return "end of a container";
  }
  return "value";
}
}  // namespace

bool Cursor::invalid_type(std::string_view expected) {
  const Token& k = peek();
  std::string_view s;
  // Only string and key tokens refer to text; the other kinds use their fields for numbers or
  // token indexes.
  if (k.kind == Tok::string || k.kind == Tok::key) s = text();
  return fail("invalid type: " + unexpected(k, s) + ", expected " + std::string(expected));
}
bool Cursor::invalid_value_int(int64_t v, std::string_view expected) {
  return fail("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(expected));
}
bool Cursor::invalid_value_uint(uint64_t v, std::string_view expected) {
  return fail("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(expected));
}
bool Cursor::invalid_length(std::size_t n, std::string_view expected) {
  return fail("invalid length " + std::to_string(n) + ", expected " + std::string(expected));
}
bool Cursor::missing_field(std::string_view name) {
  return fail("missing field `" + std::string(name) + "`");
}
bool Cursor::duplicate_field(std::string_view name) {
  return fail("duplicate field `" + std::string(name) + "`");
}
bool Cursor::unknown_variant(std::string_view name, const std::string_view* names, std::size_t n) {
  std::string m = "unknown variant `" + std::string(name) + "`, ";
  if (n == 0) {
    m += "there are no variants";
  } else {
    m += "expected ";
    // The wording follows the count: one name gives expected `A`, two give expected `A` or `B`,
    // and three or more give expected one of `A`, `B`, `C`.
    if (n == 1) {
      m += "`" + std::string(names[0]) + "`";
    } else if (n == 2) {
      m += "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
    } else {
      m += "one of ";
      for (std::size_t i = 0; i < n; ++i) {
        if (i) m += ", ";
        m += "`" + std::string(names[i]) + "`";
      }
    }
  }
  return fail(std::move(m));
}
bool Cursor::trailing_characters() { return fail("trailing characters"); }
bool Cursor::expected_value() { return fail("expected value"); }

std::string struct_expectation(std::string_view name) { return "struct " + std::string(name); }
std::string elements_expectation(std::string_view name, std::size_t n) {
  return "struct " + std::string(name) + " with " + std::to_string(n) +
         (n == 1 ? " element" : " elements");
}

namespace {
// Writes v through the Writer by recursion. first is true only for the opening element of each
// container, which is how the Writer knows where commas go.
void put_value(Writer& w, const nlohmann::json& v) {
  using V = nlohmann::json::value_t;
  switch (v.type()) {
    case V::null:
    case V::discarded:
    case V::binary: w.null(); return;
    case V::boolean: w.boolean(v.get<bool>()); return;
    case V::number_integer: w.i64(v.get<int64_t>()); return;
    case V::number_unsigned: w.u64(v.get<uint64_t>()); return;
    case V::number_float: w.f64(v.get<double>()); return;
    case V::string: w.string(v.get_ref<const std::string&>()); return;
    case V::array: {
      w.begin_array();
      bool first = true;
      for (const auto& e : v) {
        w.array_value(first);
        first = false;
        put_value(w, e);
      }
      w.end_array();
      return;
    }
    case V::object: {
      w.begin_object();
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        w.key(it.key(), first);
        first = false;
        put_value(w, it.value());
      }
      w.end_object();
      return;
    }
  }
}
}  // namespace

}  // namespace detail

nlohmann::json parse_written(const std::string& text) {
  // Malformed text does not throw here but gives a discarded value. The caller has to test
  // is_discarded(), because write_value and tape_of would turn it into a plain null.
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

std::string write_value(const nlohmann::json& v, bool pretty) {
  detail::Writer w(pretty);
  detail::put_value(w, v);
  // out is a member of a local object, so it would be copied on return without the explicit move.
  return std::move(w.out);
}

}  // namespace base::json
