#pragma once
// The strict JSON reader and the exact JSON writer of records (base/src/fields.hpp). This header
// only declares them; the templates are defined in base/src/json_codec.hpp and instantiated for
// each record in its module's codec file:
//
//   // client/src/archives/archives_codec.cpp
//   #include "base/src/json_codec.hpp"
//   #include "client/src/archives/archives_codec.hpp"
//   TESSALINE_JSON_CODEC(client::archives::TspakHeader)   // at global scope, fully qualified
//
//   std::string s = base::json::write(value);          // compact
//   std::string p = base::json::write_pretty(value);   // 2-space pretty, no newline at the end
//   base::Result<T> v = base::json::read<T>(text);     // strict; the error is a sentence
//
// Forms (written and read):
// - a record: an object with its fields in declaration order (wire names and per-field options
//   from fields.hpp). Read also as an array of the field values in order.
// - a newtype: the inner value. An empty record and std::monostate: null.
// - a TESSALINE_ENUM: the variant name as a string; read also as {"Name": null}.
// - a std::variant of records, externally tagged: an empty-record alternative is the string
//   "Name", a newtype alternative {"Name": inner}, a record alternative {"Name": {fields}}.
// - std::optional: null when absent (a missing optional field reads as absent).
// - std::vector, std::set, std::array, std::pair, std::tuple: arrays (std::vector<uint8_t> is an
//   array of numbers). std::unordered_set is written sorted.
// - maps: objects with string keys; integer, bool, enum and newtype keys are written as strings.
//   std::unordered_map is written sorted by key. Reading a repeated key keeps the later value
//   (unless ReadOptions says otherwise).
// - f32 and f64: the shortest text that reads back to the same value ("0.1", "1.0", "1e-7",
//   "3.4028235e38", "-0.0"): plain decimals for 1e-6 <= |v| < 1e13 (f32) or 1e-5 <= |v| < 1e16
//   (f64), a whole value with ".0", otherwise a mantissa and an exponent. NaN and the infinities
//   are written as null (and null does not read back as a number).
//
// Reading fails, with these texts, on: a syntax error; anything after the one value ("trailing
// characters"); a nesting deeper than ReadOptions::max_depth arrays and objects ("recursion limit
// exceeded"; 127 by default); a repeated field of a record ("duplicate field `x`"); a missing
// required field ("missing field `x`"); a record given as an array of the wrong length ("invalid
// length 6, expected struct TextData with 7 elements", or "trailing characters" when it is
// longer, unless the record declares `static constexpr bool tessaline_json_exact_array = true`:
// then a longer one fails with its invalid length too); a value of the wrong type ("invalid type: string \"a\", expected u16"); an integer
// outside its width ("invalid value: integer `256`, expected u8"); an unknown variant name
// ("unknown variant `X`, expected one of `A`, `B`"). Unknown keys of a record are skipped with
// their values.
//
// Hand-written forms: a type whose JSON form is not the default one declares either or both of
//   static bool tessaline_json_read(base::json::Cursor& c, T& out);  // consume exactly one value
//   static void tessaline_json_write(base::json::Writer& w, const T& v);
// (defined in its module's codec file), and is then read and written that way wherever it
// appears. A record may also take single keys by hand (fields.hpp, base::hooked). Inside,
// base::json::get(c, x) and base::json::put(w, x) read and write members in the default forms,
// c.kind()/c.text()/c.next()/c.skip_value() walk the events, base::json::read_or(c, x, fallback)
// reads leniently, and c.fail(...), c.missing_field(...) and friends set the texts above.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/src/result.hpp"

namespace base::json {

// A string quoted for an error text ("string \"...\""): quotes and backslashes escaped, \n \r \t
// \0 as such, other control characters as \u{X}, everything else as it is.
std::string debug_string(std::string_view s);

namespace detail {
class Cursor;
class Writer;
}  // namespace detail
using detail::Cursor;
using detail::Writer;

// How strict one reading is beyond the forms above.
struct ReadOptions {
  // The deepest nesting of arrays and objects accepted.
  int max_depth = 127;
  // A map given the same key twice fails ("duplicate key `k`") instead of keeping the later value.
  bool repeated_map_key_fails = false;
  // A value that cannot be read fails with where it stands in the text (" at line L column C"),
  // as a syntax error always does. Only for a text the tape borrows (`read`).
  bool locate_errors = false;
  // A variant that carries no value is read from its name in a string only: the one-key object
  // whose key is the name and whose value is null is then a value of the wrong type.
  bool variant_names_only = false;
  // A number too large for a 64-bit float (1e400) is read as an infinity of its sign, as a number
  // too large for a 32-bit one is when it is read into one: a key that is skipped or read
  // leniently then takes it like any other number. Otherwise the text is refused.
  bool numbers_beyond_range_infinite = false;
};

// The compact JSON text of v.
template <class T>
std::string write(const T& v);

// How one writing differs from the forms above.
struct WriteOptions {
  // A float's positive exponent carries its sign: "2e+13" rather than "2e13".
  bool exponent_plus = false;
  // A whole float written with an exponent keeps a fractional digit, as the plain form does
  // ("20.0"): "3.0e20" rather than "3e20".
  bool whole_with_fraction = false;
  // The text is written into a buffer reserved to this many bytes, grown as it fills.
  std::size_t initial_capacity = 0;
};
template <class T>
std::string write(const T& v, const WriteOptions& options);

// The pretty JSON text of v: 2-space indent, ": " after keys, "[]" and "{}" for empty
// containers, no newline at the end.
template <class T>
std::string write_pretty(const T& v);
template <class T>
std::string write_pretty(const T& v, const WriteOptions& options);

// Reads one T from a JSON text (white space around the value allowed, nothing else).
template <class T>
Result<T> read(std::string_view text, const ReadOptions& options = {});

// Reads one T from a JSON text held as bytes (the sidecar's JSON form).
template <class T>
Result<T> read(std::span<const uint8_t> bytes) {
  return read<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The shortest text that reads back to the same float, in the layout above. NaN gives "NaN", the
// infinities "inf" and "-inf" (the JSON writer writes null for those instead).
std::string format_f32(float v);
std::string format_f64(double v);

// A JSON string literal of s (quotes included): '"', '\\' and the control characters escaped
// (\b \f \n \r \t, the others as \u00XX), everything else as it is. Invalid UTF-8 bytes are
// written as U+FFFD.
std::string quote(std::string_view s);

}  // namespace base::json

// Instantiates the JSON writer and reader of T (a type named from the global scope).
#define TESSALINE_JSON_CODEC(...)                                                 \
  template std::string base::json::write<__VA_ARGS__>(const __VA_ARGS__&);        \
  template std::string base::json::write_pretty<__VA_ARGS__>(const __VA_ARGS__&); \
  template base::Result<__VA_ARGS__> base::json::read<__VA_ARGS__>(std::string_view, const base::json::ReadOptions&);
