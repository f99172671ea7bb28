// The strict JSON reader: a text parsed into a tape of events, walked by the typed readers.
#include "base/src/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "base/src/json_digits.hpp"
#include "base/src/json_reader_general.hpp"
#include "base/src/json_writer.hpp"
#include "base/src/utf8.hpp"

namespace base::json {

namespace {

const char kHex[] = "0123456789abcdef";


}  // namespace

// A string quoted for an error text ("string \"...\""): quotes and backslashes escaped, \n \r \t
// \0 as such, other control characters as \u{X}, everything else as it is.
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
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

namespace detail {

std::optional<char32_t> single_char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(s[0]);
  const std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || s.size() != len) return std::nullopt;
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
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

// ---- parsing into a tape ----

namespace {

// A direct reader of well-formed JSON into the tape. It gives up (returns false) at anything it
// does not take as it stands: a syntax error, a byte order mark, invalid UTF-8, a lone
// surrogate escape, a control character, a number beyond the range of f64, a nesting beyond the
// limit or a string of 4 GiB; the general reader then reads the text again and reports exactly.
class FastTape {
 public:
  FastTape(Tape& t, std::string_view text, int max_depth, bool borrow, bool beyond_range_infinite)
      : t_(t), begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), max_depth_(max_depth),
        borrow_(borrow), beyond_range_infinite_(beyond_range_infinite) {}

  bool run() {
    skip_space();
    if (!value()) return false;
    skip_space();
    return p_ == end_;
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
  void skip_space() {
    while (p_ < end_ && is_space(*p_)) ++p_;
  }
  // Called for every token: the vector's own append is taken in here rather than called.
  [[gnu::flatten]] void token(Tok kind, uint64_t a = 0, uint32_t b = 0) {
    Token k{};
    k.a = a;
    k.b = b;
    k.kind = kind;
    t_.tokens.push_back(k);
  }
  bool literal(std::string_view word, Tok kind) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
      return false;
    p_ += word.size();
    token(kind);
    return true;
  }

  bool value() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object();
      case '[': return array();
      case '"': return string(Tok::string);
      case 't': return literal("true", Tok::true_);
      case 'f': return literal("false", Tok::false_);
      case 'n': return literal("null", Tok::null_);
      default: return number();
    }
  }

  bool object() { return container(Tok::begin_object, Tok::end_object, '}', true); }
  bool array() { return container(Tok::begin_array, Tok::end_array, ']', false); }

  // One loop reads both kinds of container; an object's members are a key and a colon before
  // each value.
  bool container(Tok begin, Tok finish, char close, bool keyed) {
    if (++depth_ > max_depth_) return false;
    const std::size_t at = t_.tokens.size();
    token(begin);
    ++p_;
    skip_space();
    if (p_ < end_ && *p_ == close) {
      ++p_;
    } else {
      while (true) {
        if (keyed) {
          if (p_ == end_ || *p_ != '"' || !string(Tok::key)) return false;
          skip_space();
          if (p_ == end_ || *p_ != ':') return false;
          ++p_;
          skip_space();
        }
        if (!value()) return false;
        skip_space();
        if (p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          skip_space();
          continue;
        }
        if (*p_ != close) return false;
        ++p_;
        break;
      }
    }
    t_.tokens[at].a = t_.tokens.size();
    token(finish, at);
    --depth_;
    return true;
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool hex4(uint32_t& v) {
    if (end_ - p_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      int h = hex(p_[i]);
      if (h < 0) return false;
      v = (v << 4) | uint32_t(h);
    }
    p_ += 4;
    return true;
  }

  bool string(Tok kind) {
    ++p_;  // the opening quote
    const char* const first = p_;
    const std::size_t start = t_.strings.size();
    while (true) {
      // A run of plain bytes: copied at once once checked.
      const char* run = p_;
      bool ascii = true;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ascii &= c < 0x80;
        ++p_;
      }
      if (p_ == end_) return false;
      if (!ascii && !utf8_valid(std::string_view(run, static_cast<std::size_t>(p_ - run)))) return false;
      // A whole string without escapes is read where it stands, when the text outlives the tape.
      if (borrow_ && *p_ == '"' && run == first) {
        const auto len = static_cast<std::size_t>(p_ - run);
        if (len > std::numeric_limits<uint32_t>::max()) return false;
        ++p_;
        token(kind, static_cast<uint64_t>(run - begin_), static_cast<uint32_t>(len));
        t_.tokens.back().in_text = true;
        return true;
      }
      t_.strings.append(run, static_cast<std::size_t>(p_ - run));
      const char c = *p_;
      if (c == '"') {
        ++p_;
        break;
      }
      if (c != '\\') return false;  // a control character
      if (++p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"': t_.strings += '"'; break;
        case '\\': t_.strings += '\\'; break;
        case '/': t_.strings += '/'; break;
        case 'b': t_.strings += '\b'; break;
        case 'f': t_.strings += '\f'; break;
        case 'n': t_.strings += '\n'; break;
        case 'r': t_.strings += '\r'; break;
        case 't': t_.strings += '\t'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp < 0xE000) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {
            uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(t_.strings, static_cast<char32_t>(cp));
          break;
        }
        default: return false;
      }
    }
    const std::size_t len = t_.strings.size() - start;
    if (len > std::numeric_limits<uint32_t>::max()) return false;
    token(kind, start, static_cast<uint32_t>(len));
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }
  bool number() {
    const char* s = p_;
    const char* q = p_;
    const bool negative = q < end_ && *q == '-';
    if (negative) ++q;
    if (q == end_ || !digit(*q)) return false;
    if (*q == '0') {
      ++q;
    } else {
      while (q < end_ && digit(*q)) ++q;
    }
    bool integer = true;
    if (q < end_ && *q == '.') {
      integer = false;
      ++q;
      if (q == end_ || !digit(*q)) return false;
      while (q < end_ && digit(*q)) ++q;
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      integer = false;
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      if (q == end_ || !digit(*q)) return false;
      while (q < end_ && digit(*q)) ++q;
    }
    p_ = q;
    if (integer) {
      if (negative) {
        int64_t v = 0;
        auto r = std::from_chars(s, q, v);
        if (r.ec == std::errc() && r.ptr == q) {
          token(Tok::i64, static_cast<uint64_t>(v));
          return true;
        }
      } else {
        uint64_t v = 0;
        auto r = std::from_chars(s, q, v);
        if (r.ec == std::errc() && r.ptr == q) {
          token(Tok::u64, v);
          return true;
        }
      }
      // Beyond 64 bits: read as a double, as the general reader does.
    }
    double d = 0;
    auto r = std::from_chars(s, q, d);
    // Too large for a double: an infinity of its sign where the reader takes one (the text is
    // well-formed: only its size is beyond the type).
    if (r.ec == std::errc::result_out_of_range && r.ptr == q && beyond_range_infinite_ && too_large(s, q))
      d = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    else if (r.ec != std::errc() || r.ptr != q || !std::isfinite(d))
      return false;
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof d);
    token(Tok::f64, bits);
    return true;
  }

  Tape& t_;
  const char* begin_;
  const char* p_;
  const char* end_;
  int max_depth_;
  bool borrow_;
  bool beyond_range_infinite_;

  // Whether a number the double cannot hold is too large rather than too small. Written as
  // 0.d… × 10^m (m from the digits before the point, less leading zeros, or minus the zeros that
  // follow the point), it is too large when m plus the written exponent is above zero.
  static bool too_large(const char* s, const char* q) {
    if (*s == '-') ++s;
    const char* e = std::find_if(s, q, [](char c) { return c == 'e' || c == 'E'; });
    const char* point = std::find(s, e, '.');
    const char* lead = std::find_if(s, point, [](char c) { return c != '0'; });
    long long m = point - lead;
    if (m == 0) {
      const char* first = point == e ? e : std::find_if(point + 1, e, [](char c) { return c != '0'; });
      if (first == e) return false;  // zero is never beyond the range
      m = -(first - (point + 1));
    }
    long long exponent = 0;
    if (e < q) {
      const char* d = e + 1;
      const bool minus = *d == '-';
      if (*d == '+' || *d == '-') ++d;
      for (; d < q && exponent < (1LL << 40); ++d) exponent = exponent * 10 + (*d - '0');
      if (minus) exponent = -exponent;
    }
    return m + exponent > 0;
  }
  int depth_ = 0;
};

}  // namespace

namespace {

Result<Tape> parse_into_tape(std::string_view text, int max_depth, bool borrow, bool beyond_range_infinite = false) {
  Tape tape;
  // Compact records give about one token for every 4 to 6 bytes of text; a reserve that falls
  // short moves the whole tape once it fills.
  tape.tokens.reserve(std::min<std::size_t>(text.size() / 5 + 4, std::size_t{1} << 20));
  if (FastTape(tape, text, max_depth, borrow, beyond_range_infinite).run()) {
    if (borrow) tape.text = text;
    return tape;
  }
  // Not taken as it stands: read again by the general reader, which names the fault.
  tape.tokens.clear();
  tape.strings.clear();
  if (!beyond_range_infinite) return parse_general(std::move(tape), text, max_depth);
  // Where a number too large for a double is a number like any other, it is not the fault: each
  // one the general reader stops at is blanked out (a 0 and spaces, every place kept) until the
  // reader names the text's own first fault.
  std::string copy(text);
  for (;;) {
    std::size_t end = 0;
    auto r = parse_general(Tape{}, copy, max_depth, &end);
    if (r || end == 0) return r;
    auto in_number = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; };
    end = std::min(end, copy.size());
    while (end < copy.size() && in_number(copy[end])) ++end;
    std::size_t start = end;
    while (start > 0 && in_number(copy[start - 1])) --start;
    if (start == end || (end - start == 1 && copy[start] == '0')) return r;  // nothing left to blank out
    copy[start] = '0';
    std::fill(copy.begin() + static_cast<std::ptrdiff_t>(start) + 1, copy.begin() + static_cast<std::ptrdiff_t>(end), ' ');
  }
}

}  // namespace

Result<Tape> parse(std::string_view text, int max_depth) { return parse_into_tape(text, max_depth, false); }

Result<Tape> parse_borrowing(std::string_view text, int max_depth, bool beyond_range_infinite) {
  return parse_into_tape(text, max_depth, true, beyond_range_infinite);
}

// ---- Cursor ----

void Cursor::skip_value() {
  const Token& k = peek();
  if (k.kind == Tok::begin_array || k.kind == Tok::begin_object)
    pos_ = static_cast<std::size_t>(k.a) + 1;
  else
    ++pos_;
}

std::size_t Cursor::element_count() const {
  const std::size_t end = static_cast<std::size_t>(peek().a);
  std::size_t n = 0;
  for (std::size_t at = pos_ + 1; at < end; ++n) {
    const Token& k = t_.tokens[at];
    at = k.kind == Tok::begin_array || k.kind == Tok::begin_object ? static_cast<std::size_t>(k.a) + 1 : at + 1;
  }
  return n;
}

bool Cursor::fail(std::string message) {
  error_ = std::move(message);
  error_at_ = pos_;
  return false;
}

namespace {
// Just past the closing quote of the string whose opening quote is at `i`.
std::size_t after_string(std::string_view text, std::size_t i) {
  for (++i; i < text.size() && text[i] != '"'; ++i)
    if (text[i] == '\\') ++i;
  return i + 1;
}

std::string place_of(std::string_view text, std::size_t last) {
  const auto [line, column] = detail::line_column(text, last);
  return " at line " + std::to_string(line) + " column " + std::to_string(column + 1);
}
}  // namespace

std::string depth_place(std::string_view text, int max_depth) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '"') {
      i = after_string(text, i) - 1;
    } else if (ch == '{' || ch == '[') {
      if (++depth > max_depth) return place_of(text, i);
    } else if (ch == '}' || ch == ']') {
      --depth;
    }
  }
  return place_of(text, text.empty() ? 0 : text.size() - 1);
}

std::string token_place(std::string_view text, std::size_t index) {
  // The text was read into the tape: one token for each bracket, string (key or value), number
  // and literal, in order; white space, commas and colons make none.
  std::size_t i = 0, n = 0;
  std::size_t last = text.empty() ? 0 : text.size() - 1;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == ',' || ch == ':') {
      ++i;
      continue;
    }
    if (ch == '"') {
      i = after_string(text, i);
    } else if (ch == '{' || ch == '}' || ch == '[' || ch == ']') {
      ++i;
    } else {
      while (i < text.size() && std::string_view(" \n\r\t,:]}").find(text[i]) == std::string_view::npos) ++i;
    }
    if (n++ == index) {
      last = std::min(i, text.size()) - 1;
      break;
    }
  }
  return place_of(text, last);
}

namespace {
std::string unexpected(const Token& k, std::string_view text) {
  switch (k.kind) {
    case Tok::null_: return "null";
    case Tok::true_: return "boolean `true`";
    case Tok::false_: return "boolean `false`";
    case Tok::i64: return "integer `" + std::to_string(k.i) + "`";
    case Tok::u64: return "integer `" + std::to_string(k.u) + "`";
    case Tok::f64: return "floating point `" + digits::display_f64(k.d) + "`";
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
  fail("missing field `" + std::string(name) + "`");
  // Found after the object's closing brace was passed.
  if (pos_ > 0) error_at_ = pos_ - 1;
  return false;
}
bool Cursor::duplicate_field(std::string_view name) { return fail("duplicate field `" + std::string(name) + "`"); }
bool Cursor::unknown_variant(std::string_view name, const std::string_view* names, std::size_t n) {
  std::string m = "unknown variant `" + std::string(name) + "`, ";
  if (n == 0) {
    m += "there are no variants";
  } else {
    m += "expected ";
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
bool Cursor::duplicate_key(std::string_view key) { return fail("duplicate key `" + std::string(key) + "`"); }
bool Cursor::trailing_characters() { return fail("trailing characters"); }
bool Cursor::expected_value() { return fail("expected value"); }

// ---- records ----

namespace {

// Field i of the default record, which lies at the same offset as field i of rec.
const void* default_field(DefaultRecord& d, const void* rec, const void* field) {
  if (!d.value) d.value = d.make(d.storage);
  const std::ptrdiff_t offset = static_cast<const char*>(field) - static_cast<const char*>(rec);
  return static_cast<const char*>(d.value) + offset;
}

bool read_field(Cursor& c, const RecordShape& s, std::size_t i, void* rec, void* field) {
  if (s.infos[i].hooked) return s.hook(c, rec, s.infos[i].wire_name);
  return s.readers[i].read(c, field);
}

bool get_record_object(Cursor& c, const RecordShape& s, void* rec, void* const* fields, DefaultRecord& defaults) {
  const std::size_t n = s.count;
  // The fields seen so far: on the stack for the records of usual size.
  constexpr std::size_t kOnStack = 32;
  bool seen_here[kOnStack] = {};
  std::vector<bool> seen_heap(n > kOnStack ? n : 0, false);
  const auto seen = [&](std::size_t i) -> bool { return n > kOnStack ? bool(seen_heap[i]) : seen_here[i]; };
  const auto mark = [&](std::size_t i) {
    if (n > kOnStack)
      seen_heap[i] = true;
    else
      seen_here[i] = true;
  };
  std::size_t expect = 0;  // keys usually come in the record's order: the search starts after the last
  c.next();  // {
  while (c.kind() == Tok::key) {
    const std::string_view k = c.text();
    std::size_t idx = n;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = expect + j < n ? expect + j : expect + j - n;
      if (s.infos[i].wire_name == k) {
        idx = i;
        break;
      }
    }
    if (idx == n) {
      c.next();
      c.skip_value();
      continue;
    }
    if (seen(idx)) return c.duplicate_field(k);
    mark(idx);
    expect = idx + 1 < n ? idx + 1 : 0;
    c.next();
    if (!read_field(c, s, idx, rec, fields[idx])) return false;
  }
  c.next();  // }
  for (std::size_t i = 0; i < n; ++i) {
    if (seen(i)) continue;
    if (s.infos[i].defaulted) {
      s.readers[i].copy(fields[i], default_field(defaults, rec, fields[i]));
    } else if (s.readers[i].reset) {
      s.readers[i].reset(fields[i]);
    } else {
      return c.missing_field(s.infos[i].wire_name);
    }
  }
  return true;
}

bool get_record_array(Cursor& c, const RecordShape& s, void* rec, void* const* fields, DefaultRecord& defaults) {
  const std::size_t n = s.count;
  c.next();  // [
  for (std::size_t i = 0; i < n; ++i) {
    if (c.kind() == Tok::end_array) {
      if (!s.infos[i].defaulted)
        return c.invalid_length(i, s.described.empty() ? elements_expectation(s.name, n) : std::string(s.described));
      s.readers[i].copy(fields[i], default_field(defaults, rec, fields[i]));
      continue;
    }
    if (!read_field(c, s, i, rec, fields[i])) return false;
  }
  if (c.kind() != Tok::end_array) {
    if (!s.exact_array) return c.trailing_characters();
    std::size_t count = n;
    for (; c.kind() != Tok::end_array; ++count) c.skip_value();
    return c.invalid_length(count, s.described.empty() ? elements_expectation(s.name, n) : std::string(s.described));
  }
  c.next();
  return true;
}

}  // namespace

bool get_record_fields(Cursor& c, const RecordShape& shape, void* rec, void* const* fields, DefaultRecord& defaults,
                       std::string_view expected) {
  if (c.kind() == Tok::begin_object) return get_record_object(c, shape, rec, fields, defaults);
  if (c.kind() == Tok::begin_array) return get_record_array(c, shape, rec, fields, defaults);
  return c.invalid_type(expected);
}

std::string struct_expectation(std::string_view name) { return "struct " + std::string(name); }
std::string elements_expectation(std::string_view name, std::size_t n) {
  return "struct " + std::string(name) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

}  // namespace detail

}  // namespace base::json