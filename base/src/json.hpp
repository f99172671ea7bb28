#pragma once
// The strict JSON reader and the exact JSON writer. Both walk the field lists of
// base/src/fields.hpp and follow serde's default JSON conventions, since the records of this
// system are serde records:
//
//   std::string s = base::json::write(value);          // compact
//   std::string p = base::json::write_pretty(value);   // 2-space pretty, no newline at the end
//   base::Result<T> v = base::json::read<T>(text);     // strict; errors in serde's words
//
// Forms (written and read):
// - a record: an object with its fields in declaration order (wire names and per-field options
//   from fields.hpp). Read also as an array of the field values in order, as serde does.
// - a newtype: the inner value. An empty record and std::monostate: null (serde's unit struct).
// - a TESSALINE_ENUM: the variant name as a string; read also as {"Name": null}.
// - a std::variant of records (externally tagged): an empty-record alternative is "Name", a
//   newtype alternative {"Name": inner}, a record alternative {"Name": {fields}}.
// - std::optional: null when absent (a missing optional field reads as absent).
// - std::vector, std::set, std::array, std::pair, std::tuple: arrays (std::vector<uint8_t> is an
//   array of numbers). std::unordered_set is written sorted.
// - maps: objects with string keys; integer, bool, enum and newtype keys are written as strings.
//   std::unordered_map is written sorted by key. Reading a repeated key keeps the later value.
// - f32 and f64: the shortest text that reads back to the same value (serde's ryu form: "0.1",
//   "1.0", "1e-7", "3.4028235e38", "-0.0"); NaN and the infinities are written as null, as
//   serde_json does (and null does not read back as a number).
//
// Reading is on nlohmann-json's SAX interface and fails, with serde's texts, on: a syntax error;
// anything after the one value ("trailing characters"); a nesting of 128 arrays and objects
// ("recursion limit exceeded", serde_json's limit: 127 levels read); a repeated field of a record
// ("duplicate field `x`"); a missing required field ("missing field `x`"); a record given as an
// array of the wrong length ("invalid length 6, expected struct TextData with 7 elements", or
// "trailing characters" when it is longer); a value of the wrong type ("invalid type: string
// \"a\", expected u16"); an integer outside its width ("invalid value: integer `256`, expected
// u8"); an unknown variant name ("unknown variant `X`, expected one of `A`, `B`").
// Unknown keys of a record are skipped with their values.
//
// Custom forms: a type whose JSON form is not serde's default (a Part with lenient per-key rules,
// say) declares either or both of
//   static bool tessaline_json_read(base::json::Cursor& c, T& out);  // consume exactly one value
//   static void tessaline_json_write(base::json::Writer& w, const T& v);
// and is then read and written that way wherever it appears. Inside, base::json::get(c, x) and
// base::json::put(w, x) read and write members in the default forms, c.kind()/c.text()/c.next()/
// c.skip_value() walk the events, and c.fail(...), c.missing_field(...) and friends set serde's
// texts.
#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/src/codec.hpp"
#include "base/src/fields.hpp"
#include "base/src/result.hpp"

namespace base::json {

// The shortest text that reads back to the same float, in serde_json's (ryu's) layout: a whole
// value gets ".0", plain decimals for 1e-6 <= |v| < 1e13 (f32) or 1e-5 <= |v| < 1e16 (f64),
// otherwise "1.5e-7" / "3.4028235e38". NaN gives "NaN", the infinities "inf" and "-inf" (the JSON
// writer writes null for those instead).
std::string format_f32(float v);
std::string format_f64(double v);

// A JSON string literal of s, with serde_json's escapes (quotes included). Invalid UTF-8 bytes are
// written as U+FFFD.
std::string quote(std::string_view s);

// Writes a nlohmann value in the same layout as the record writer (compact or 2-space pretty).
std::string write_value(const nlohmann::json& v, bool pretty = false);

// Parses a JSON text the record writer produced (never fails on such a text).
nlohmann::json parse_written(const std::string& text);

namespace detail {

using codec_detail::always_false;
using codec_detail::is_map;
using codec_detail::is_optional;
using codec_detail::is_pair;
using codec_detail::is_set;
using codec_detail::is_std_array;
using codec_detail::is_tuple;
using codec_detail::is_umap;
using codec_detail::is_uset;
using codec_detail::is_variant;
using codec_detail::is_vector;

// ---- writing ----

// serde_json's compact and pretty formatters.
class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}
  std::string out;

  void null() { out += "null"; }
  void boolean(bool b) { out += b ? "true" : "false"; }
  void i64(int64_t v);
  void u64(uint64_t v);
  void f32(float v);
  void f64(double v);
  void string(std::string_view s);
  void begin_array();
  void array_value(bool first);
  void end_array();
  void begin_object();
  void key(std::string_view k, bool first);
  void end_object();
  // A single-key object {"name": ...}: call begin_tagged, write the value, then end_tagged.
  void begin_tagged(std::string_view name) {
    begin_object();
    key(name, true);
  }
  void end_tagged() { end_object(); }

 private:
  void newline_indent();
  bool pretty_;
  bool has_value_ = false;
  int indent_ = 0;
};

template <class T>
constexpr bool is_unit_record() {
  if constexpr (Record<T>) return field_count<T>() == 0;
  else return std::is_same_v<T, std::monostate>;
}

template <class T>
constexpr std::string_view alternative_name() {
  if constexpr (Record<T>) return record_name<T>();
  else {
    static_assert(always_false<T>::value,
                  "base::json: a std::variant's alternatives must be records (their names are the "
                  "variant names)");
    return {};
  }
}

// A Unicode scalar value (serde's char) is written as a one-character string.
std::string char_text(char32_t c);
// The one scalar value a string holds, or nothing when it holds none or more than one.
std::optional<char32_t> single_char(std::string_view s);

template <class T>
void put(Writer& w, const T& v);

template <class K>
void put_key(Writer& w, const K& k, bool first) {
  if constexpr (std::is_same_v<K, std::string>) w.key(k, first);
  else if constexpr (std::is_same_v<K, char32_t>) w.key(char_text(k), first);
  else if constexpr (std::is_same_v<K, bool>) w.key(k ? "true" : "false", first);
  else if constexpr (std::is_integral_v<K>) w.key(std::to_string(k), first);
  else if constexpr (NamedEnum<K>) w.key(enum_names<K>()[static_cast<std::size_t>(k)], first);
  else if constexpr (Record<K>) {
    static_assert(is_newtype<K>(), "base::json: a record map key must be a newtype");
    put_key(w, std::get<0>(field_tie(k)), first);
  } else static_assert(always_false<K>::value, "base::json: unsupported map key type");
}

template <class C>
void put_sequence(Writer& w, const C& c) {
  w.begin_array();
  bool first = true;
  for (const auto& e : c) {  // (for std::vector<bool>, e is a proxy: put<bool> is chosen below)
    w.array_value(first);
    first = false;
    if constexpr (std::is_same_v<typename C::value_type, bool>) put(w, static_cast<bool>(e));
    else put(w, e);
  }
  w.end_array();
}

template <class Entries>
void put_entries(Writer& w, const Entries& entries) {
  w.begin_object();
  bool first = true;
  for (const auto* e : entries) {
    put_key(w, e->first, first);
    first = false;
    put(w, e->second);
  }
  w.end_object();
}

template <class T>
void put_fields(Writer& w, const T& v) {
  w.begin_object();
  bool first = true;
  const auto& infos = field_infos<T>();
  std::size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        (
            [&](const auto& member) {
              const FieldInfo& info = infos[i++];
              if constexpr (is_optional<std::remove_cvref_t<decltype(member)>>::value) {
                if (info.omitted_when_absent && !member) return;
              }
              w.key(info.wire_name, first);
              first = false;
              put(w, member);
            }(f),
            ...);
      },
      field_tie(v));
  w.end_object();
}

template <class T>
void put(Writer& w, const T& v) {
  if constexpr (requires { T::tessaline_json_write(w, v); }) {
    T::tessaline_json_write(w, v);
  } else if constexpr (std::is_same_v<T, char32_t>) {
    w.string(char_text(v));
} else if constexpr (std::is_same_v<T, bool>) {
    w.boolean(v);
  } else if constexpr (std::is_same_v<T, float>) {
    w.f32(v);
  } else if constexpr (std::is_same_v<T, double>) {
    w.f64(v);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    w.i64(static_cast<int64_t>(v));
  } else if constexpr (std::is_integral_v<T>) {
    w.u64(static_cast<uint64_t>(v));
  } else if constexpr (NamedEnum<T>) {
    w.string(enum_names<T>()[static_cast<std::size_t>(v)]);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.string(v);
  } else if constexpr (is_vector<T>::value || is_set<T>::value || is_std_array<T>::value) {
    put_sequence(w, v);
  } else if constexpr (is_uset<T>::value) {
    const auto order = codec_detail::sorted_elements(v);
    w.begin_array();
    bool first = true;
    for (auto* e : order) {
      w.array_value(first);
      first = false;
      put(w, *e);
    }
    w.end_array();
  } else if constexpr (is_map<T>::value) {
    w.begin_object();
    bool first = true;
    for (const auto& e : v) {
      put_key(w, e.first, first);
      first = false;
      put(w, e.second);
    }
    w.end_object();
  } else if constexpr (is_umap<T>::value) {
    put_entries(w, codec_detail::sorted_elements(v));
  } else if constexpr (is_optional<T>::value) {
    if (v) put(w, *v);
    else w.null();
  } else if constexpr (is_pair<T>::value || is_tuple<T>::value) {
    w.begin_array();
    bool first = true;
    std::apply(
        [&](const auto&... e) {
          ((w.array_value(first), first = false, put(w, e)), ...);
        },
        v);
    w.end_array();
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    w.null();
  } else if constexpr (Record<T>) {
    if constexpr (is_newtype<T>()) put(w, std::get<0>(field_tie(v)));
    else if constexpr (field_count<T>() == 0) w.null();
    else put_fields(w, v);
  } else if constexpr (is_variant<T>::value) {
    std::visit(
        [&](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          if constexpr (is_unit_record<A>()) {
            w.string(alternative_name<A>());
          } else {
            w.begin_tagged(alternative_name<A>());
            put(w, alt);
            w.end_tagged();
          }
        },
        v);
  } else {
    static_assert(always_false<T>::value, "base::json: unsupported type");
  }
}

// ---- reading ----

enum class Tok : uint8_t {
  null_, true_, false_, i64, u64, f64, string, key, begin_object, end_object, begin_array,
  end_array
};

// 16 bytes: a JSON text gives about one token for every 2 to 4 bytes of text.
struct Token {
  // i64 / u64 / f64: the number; string / key: the offset in Tape::strings (length in `b`);
  // begin_*: the index of the matching end token; end_*: the index of the begin token.
  union {
    int64_t i;
    uint64_t u;
    double d;
    uint64_t a;
  };
  uint32_t b;
  Tok kind;
};
static_assert(sizeof(Token) == 16);

// The events of one JSON text, in order (built through nlohmann's SAX interface).
struct Tape {
  std::vector<Token> tokens;
  std::string strings;
};

// Parses text into a tape: syntax errors, a second value and too deep a nesting fail here.
Result<Tape> parse(std::string_view text);
// The tape of a value already parsed by nlohmann.
Tape tape_of(const nlohmann::json& v);

class Cursor {
 public:
  explicit Cursor(const Tape& t) : t_(t) {}
  const Token& peek() const { return t_.tokens[pos_]; }
  Tok kind() const { return t_.tokens[pos_].kind; }
  std::string_view text() const {
    const Token& k = peek();
    return std::string_view(t_.strings).substr(static_cast<std::size_t>(k.a),
                                               static_cast<std::size_t>(k.b));
  }
  void next() { ++pos_; }
  void skip_value();  // steps over one value, whatever it is
  bool at_end() const { return pos_ >= t_.tokens.size(); }

  // Each sets the error and returns false.
  bool fail(std::string message);
  bool invalid_type(std::string_view expected);                 // names the current token
  bool invalid_value_int(int64_t v, std::string_view expected);
  bool invalid_value_uint(uint64_t v, std::string_view expected);
  bool invalid_length(std::size_t n, std::string_view expected);
  bool missing_field(std::string_view name);
  bool duplicate_field(std::string_view name);
  bool unknown_variant(std::string_view name, const std::string_view* names, std::size_t n);
  bool trailing_characters();
  bool expected_value();

  const std::string& error() const { return error_; }

 private:
  const Tape& t_;
  std::size_t pos_ = 0;
  std::string error_;
};

// "u8", "i32", "f32", ...
template <class T>
constexpr std::string_view number_name() {
  if constexpr (std::is_same_v<T, float>) return "f32";
  else if constexpr (std::is_same_v<T, double>) return "f64";
  else if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1) return "i8";
    else if constexpr (sizeof(T) == 2) return "i16";
    else if constexpr (sizeof(T) == 4) return "i32";
    else return "i64";
  } else {
    if constexpr (sizeof(T) == 1) return "u8";
    else if constexpr (sizeof(T) == 2) return "u16";
    else if constexpr (sizeof(T) == 4) return "u32";
    else return "u64";
  }
}

std::string struct_expectation(std::string_view name);                  // "struct X"
std::string elements_expectation(std::string_view name, std::size_t n);  // "struct X with N elements"

template <class T>
bool get(Cursor& c, T& v);

template <class T>
bool get_int(Cursor& c, T& v) {
  using L = std::numeric_limits<T>;
  const Token& t = c.peek();
  if (t.kind == Tok::u64) {
    if (t.u > static_cast<uint64_t>(L::max())) return c.invalid_value_uint(t.u, number_name<T>());
    v = static_cast<T>(t.u);
  } else if (t.kind == Tok::i64) {
    if constexpr (std::is_signed_v<T>) {
      if (t.i < static_cast<int64_t>(L::min()) || t.i > static_cast<int64_t>(L::max()))
        return c.invalid_value_int(t.i, number_name<T>());
    } else {
      if (t.i < 0 || static_cast<uint64_t>(t.i) > static_cast<uint64_t>(L::max()))
        return c.invalid_value_int(t.i, number_name<T>());
    }
    v = static_cast<T>(t.i);
  } else {
    return c.invalid_type(number_name<T>());
  }
  c.next();
  return true;
}

template <class T>
bool get_float(Cursor& c, T& v) {
  const Token& t = c.peek();
  // A double beyond f32's range rounds to an infinity (IEEE conversion, as Rust's `as f32`).
  if (t.kind == Tok::f64) v = static_cast<T>(t.d);
  else if (t.kind == Tok::u64) v = static_cast<T>(t.u);
  else if (t.kind == Tok::i64) v = static_cast<T>(t.i);
  else return c.invalid_type(number_name<T>());
  c.next();
  return true;
}

template <NamedEnum E>
bool enum_from_name(Cursor& c, std::string_view name, E& v) {
  constexpr auto names = enum_names<E>();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      v = static_cast<E>(i);
      return true;
    }
  }
  return c.unknown_variant(name, names.data(), names.size());
}

// A map key from its string.
template <class K>
bool get_key(Cursor& c, std::string_view s, K& k) {
  if constexpr (std::is_same_v<K, std::string>) {
    k.assign(s);
    return true;
  } else if constexpr (std::is_same_v<K, char32_t>) {
    const auto ch = single_char(s);
    if (!ch) return c.fail("invalid value: string " + quote(s) + ", expected a character");
    k = *ch;
    return true;
  } else if constexpr (std::is_same_v<K, bool>) {
    if (s == "true") k = true;
    else if (s == "false") k = false;
    else return c.fail("invalid value: expected key to be a boolean in quotes");
    return true;
  } else if constexpr (std::is_integral_v<K>) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, k);
    if (s.empty() || ec != std::errc() || p != e) {
      if (ec == std::errc::result_out_of_range)
        return c.fail("invalid value: string \"" + std::string(s) + "\", expected " +
                      std::string(number_name<K>()));
      return c.fail("invalid value: expected key to be a number in quotes");
    }
    return true;
  } else if constexpr (NamedEnum<K>) {
    return enum_from_name(c, s, k);
  } else if constexpr (Record<K>) {
    static_assert(is_newtype<K>(), "base::json: a record map key must be a newtype");
    return get_key(c, s, std::get<0>(field_tie(k)));
  } else {
    static_assert(always_false<K>::value, "base::json: unsupported map key type");
  }
}

template <class Tup, std::size_t... I>
bool get_tuple(Cursor& c, Tup& v, std::string_view expected, std::index_sequence<I...>) {
  if (c.kind() != Tok::begin_array) return c.invalid_type(expected);
  c.next();
  bool ok = true;
  (void)((ok = [&] {
            if (c.kind() == Tok::end_array) return c.invalid_length(I, expected);
            return get(c, std::get<I>(v));
          }()) &&
         ...);
  if (!ok) return false;
  if (c.kind() != Tok::end_array) return c.trailing_characters();
  c.next();
  return true;
}

template <class T, std::size_t I>
void set_missing_field(T& rec, std::optional<T>& defaults) {
  if (!defaults) defaults.emplace(record_default<T>());
  std::get<I>(field_tie(rec)) = std::get<I>(field_tie(*defaults));
}

template <class T, std::size_t... I>
bool get_record_object(Cursor& c, T& rec, std::index_sequence<I...>) {
  constexpr std::size_t n = sizeof...(I);
  const auto& infos = field_infos<T>();
  auto tie = field_tie(rec);
  std::bitset<n> seen;
  c.next();  // {
  while (c.kind() == Tok::key) {
    const std::string_view k = c.text();
    std::size_t idx = n;
    for (std::size_t i = 0; i < n; ++i) {
      if (infos[i].wire_name == k) {
        idx = i;
        break;
      }
    }
    if (idx == n) {
      c.next();
      c.skip_value();
      continue;
    }
    if (seen[idx]) return c.duplicate_field(k);
    seen[idx] = true;
    c.next();
    bool ok = true;
    (void)((idx == I ? (ok = get(c, std::get<I>(tie)), true) : false) || ...);
    if (!ok) return false;
  }
  c.next();  // }
  std::optional<T> defaults;
  bool ok = true;
  (void)((ok = [&] {
            if (seen[I]) return true;
            using F = std::tuple_element_t<I, field_types<T>>;
            if (infos[I].defaulted) {
              set_missing_field<T, I>(rec, defaults);
              return true;
            }
            if constexpr (is_optional<F>::value) {
              std::get<I>(tie).reset();
              return true;
            } else {
              return c.missing_field(infos[I].wire_name);
            }
          }()) &&
         ...);
  return ok;
}

template <class T, std::size_t... I>
bool get_record_array(Cursor& c, T& rec, std::index_sequence<I...>) {
  constexpr std::size_t n = sizeof...(I);
  const auto& infos = field_infos<T>();
  auto tie = field_tie(rec);
  std::optional<T> defaults;
  c.next();  // [
  bool ok = true;
  (void)((ok = [&] {
            if (c.kind() == Tok::end_array) {
              if (infos[I].defaulted) {
                set_missing_field<T, I>(rec, defaults);
                return true;
              }
              return c.invalid_length(I, elements_expectation(record_name<T>(), n));
            }
            return get(c, std::get<I>(tie));
          }()) &&
         ...);
  if (!ok) return false;
  if (c.kind() != Tok::end_array) return c.trailing_characters();
  c.next();
  return true;
}

// A record's fields, as an object or as an array; `expected` names it for a wrong type.
template <class T>
bool get_record_fields(Cursor& c, T& rec, std::string_view expected) {
  constexpr std::size_t n = field_count<T>();
  if (c.kind() == Tok::begin_object) return get_record_object(c, rec, std::make_index_sequence<n>{});
  if (c.kind() == Tok::begin_array) return get_record_array(c, rec, std::make_index_sequence<n>{});
  return c.invalid_type(expected);
}

// The content of a variant alternative (after its name).
template <class A>
bool get_alternative_content(Cursor& c, A& alt) {
  if constexpr (is_unit_record<A>()) {
    if (c.kind() != Tok::null_) return c.invalid_type("unit variant");
    c.next();
    return true;
  } else if constexpr (is_newtype<A>()) {
    return get(c, std::get<0>(field_tie(alt)));
  } else {
    return get_record_fields(c, alt, "struct variant " + std::string(record_name<A>()));
  }
}

template <class V, std::size_t... I>
bool get_variant(Cursor& c, V& v, std::index_sequence<I...>) {
  static constexpr std::array<std::string_view, sizeof...(I)> names{
      alternative_name<std::variant_alternative_t<I, V>>()...};
  auto find = [&](std::string_view name) -> std::size_t {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    c.unknown_variant(name, names.data(), names.size());
    return names.size();
  };
  if (c.kind() == Tok::string) {
    const std::size_t idx = find(c.text());
    if (idx == names.size()) return false;
    bool ok = true;
    (void)((idx == I ? (ok = [&] {
              using A = std::variant_alternative_t<I, V>;
              v.template emplace<I>();
              if constexpr (is_unit_record<A>()) return true;
              else if constexpr (is_newtype<A>())
                return c.fail("invalid type: unit variant, expected newtype variant");
              else
                return c.fail("invalid type: unit variant, expected struct variant " +
                              std::string(names[I]));
            }(),
            true)
                      : false) ||
           ...);
    if (ok) c.next();
    return ok;
  }
  if (c.kind() != Tok::begin_object) return c.expected_value();
  c.next();
  if (c.kind() != Tok::key) return c.expected_value();
  const std::size_t idx = find(c.text());
  if (idx == names.size()) return false;
  c.next();
  bool ok = true;
  (void)((idx == I ? (ok = get_alternative_content(c, v.template emplace<I>()), true) : false) ||
         ...);
  if (!ok) return false;
  if (c.kind() != Tok::end_object) return c.expected_value();
  c.next();
  return true;
}

template <class T>
bool get(Cursor& c, T& v) {
  if constexpr (requires { { T::tessaline_json_read(c, v) } -> std::convertible_to<bool>; }) {
    return T::tessaline_json_read(c, v);
  } else if constexpr (std::is_same_v<T, char32_t>) {
    if (c.kind() != Tok::string) return c.invalid_type("a character");
    const auto ch = single_char(c.text());
    if (!ch) return c.fail("invalid value: string " + quote(c.text()) + ", expected a character");
    v = *ch;
    c.next();
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (c.kind() == Tok::true_) v = true;
    else if (c.kind() == Tok::false_) v = false;
    else return c.invalid_type("a boolean");
    c.next();
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    return get_float(c, v);
  } else if constexpr (std::is_integral_v<T>) {
    return get_int(c, v);
  } else if constexpr (NamedEnum<T>) {
    if (c.kind() == Tok::string) {
      if (!enum_from_name(c, c.text(), v)) return false;
      c.next();
      return true;
    }
    if (c.kind() != Tok::begin_object) return c.expected_value();
    c.next();
    if (c.kind() != Tok::key) return c.expected_value();
    if (!enum_from_name(c, c.text(), v)) return false;
    c.next();
    if (c.kind() != Tok::null_) return c.invalid_type("unit variant");
    c.next();
    if (c.kind() != Tok::end_object) return c.expected_value();
    c.next();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (c.kind() != Tok::string) return c.invalid_type("a string");
    v.assign(c.text());
    c.next();
    return true;
  } else if constexpr (is_vector<T>::value || is_set<T>::value || is_uset<T>::value) {
    if (c.kind() != Tok::begin_array) return c.invalid_type("a sequence");
    c.next();
    v.clear();
    while (c.kind() != Tok::end_array) {
      if constexpr (is_vector<T>::value && std::is_same_v<typename T::value_type, bool>) {
        bool b = false;
        if (!get(c, b)) return false;
        v.push_back(b);
      } else if constexpr (is_vector<T>::value) {
        if (!get(c, v.emplace_back())) return false;
      } else {
        typename T::value_type e{};
        if (!get(c, e)) return false;
        v.insert(std::move(e));  // a repeated element counts once
      }
    }
    c.next();
    return true;
  } else if constexpr (is_map<T>::value || is_umap<T>::value) {
    if (c.kind() != Tok::begin_object) return c.invalid_type("a map");
    c.next();
    v.clear();
    while (c.kind() == Tok::key) {
      typename T::key_type k{};
      if (!get_key(c, c.text(), k)) return false;
      c.next();
      typename T::mapped_type m{};
      if (!get(c, m)) return false;
      v.insert_or_assign(std::move(k), std::move(m));  // a repeated key: the later value wins
    }
    c.next();
    return true;
  } else if constexpr (is_optional<T>::value) {
    if (c.kind() == Tok::null_) {
      v.reset();
      c.next();
      return true;
    }
    return get(c, v.emplace());
  } else if constexpr (is_std_array<T>::value) {
    constexpr std::size_t n = std::tuple_size_v<T>;
    static const std::string expected = "an array of length " + std::to_string(n);
    return get_tuple(c, v, expected, std::make_index_sequence<n>{});
  } else if constexpr (is_pair<T>::value || is_tuple<T>::value) {
    constexpr std::size_t n = std::tuple_size_v<T>;
    static const std::string expected = "a tuple of size " + std::to_string(n);
    return get_tuple(c, v, expected, std::make_index_sequence<n>{});
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    if (c.kind() != Tok::null_) return c.invalid_type("unit");
    c.next();
    return true;
  } else if constexpr (Record<T>) {
    if constexpr (is_newtype<T>()) {
      return get(c, std::get<0>(field_tie(v)));
    } else if constexpr (field_count<T>() == 0) {
      if (c.kind() != Tok::null_)
        return c.invalid_type("unit struct " + std::string(record_name<T>()));
      c.next();
      return true;
    } else {
      static const std::string expected = struct_expectation(record_name<T>());
      return get_record_fields(c, v, expected);
    }
  } else if constexpr (is_variant<T>::value) {
    return get_variant(c, v, std::make_index_sequence<std::variant_size_v<T>>{});
  } else {
    static_assert(always_false<T>::value, "base::json: unsupported type");
  }
}

template <class T>
Result<T> read_tape(const Tape& tape) {
  Cursor c(tape);
  T value{};
  if (!get(c, value)) return err(c.error());
  return value;
}

}  // namespace detail

// For custom forms (above).
using detail::Cursor;
using detail::get;
using detail::put;
using detail::Tok;
using detail::Writer;

// The compact JSON text of v.
template <class T>
std::string write(const T& v) {
  detail::Writer w(false);
  detail::put(w, v);
  return std::move(w.out);
}

// The pretty JSON text of v: 2-space indent, ": " after keys, "[]" and "{}" for empty
// containers, no newline at the end (serde_json's to_string_pretty).
template <class T>
std::string write_pretty(const T& v) {
  detail::Writer w(true);
  detail::put(w, v);
  return std::move(w.out);
}

// Reads one T from a JSON text (whitespace around the value allowed, nothing else).
template <class T>
Result<T> read(std::string_view text) {
  auto tape = detail::parse(text);
  if (!tape) return err(tape.error());
  return detail::read_tape<T>(*tape);
}

// v as a nlohmann value (through its written text, so the forms are the same).
// (Include <nlohmann/json.hpp> to call it.)
template <class T, class Json = nlohmann::json>
Json to_value(const T& v) {
  return parse_written(write(v));
}

// Reads one T from a JSON text held as bytes (the sidecar's JSON form).
template <class T>
Result<T> read(std::span<const uint8_t> bytes) {
  return read<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Reads one T from a value already parsed (a repeated key cannot be seen there).
template <class T, class Json = nlohmann::json>
Result<T> read_value(const Json& v) {
  return detail::read_tape<T>(detail::tape_of(v));
}

}  // namespace base::json
