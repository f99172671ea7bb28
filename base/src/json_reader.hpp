#pragma once
// The templates of the strict JSON reader declared in base/src/json.hpp (the forms and the error
// texts are described there). The text is parsed into a tape of events first (json_reader.cpp);
// the typed readers walk it. Records are read by one loop over a table of their fields, with a
// few small functions per field type.
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"
#include "base/src/json_tape.hpp"
#include "base/src/json_writer.hpp"
#include "base/src/result.hpp"
#include "base/src/type_kinds.hpp"

namespace base::json::detail {

// The one scalar value a string holds, or nothing when it holds none or more than one.
std::optional<char32_t> single_char(std::string_view s);

// ---- reading ----

// Parses text into a tape: syntax errors, a second value and a nesting deeper than max_depth
// fail here.
Result<Tape> parse(std::string_view text, int max_depth = ReadOptions{}.max_depth);
// The same, but a string without escapes stays in `text`, which must outlive the tape; with
// `beyond_range_infinite`, a number too large for a 64-bit float is an infinity of its sign.
Result<Tape> parse_borrowing(std::string_view text, int max_depth = ReadOptions{}.max_depth,
                             bool beyond_range_infinite = false);

class Cursor {
 public:
  explicit Cursor(const Tape& t, const ReadOptions& options = {})
      : t_(t), options_(options), in_text_(t.text.data()), in_strings_(t.strings.data()) {}
  const Token& peek() const { return t_.tokens[pos_]; }
  Tok kind() const { return t_.tokens[pos_].kind; }
  std::string_view text() const {
    const Token& k = peek();
    return std::string_view((k.in_text ? in_text_ : in_strings_) + k.a, static_cast<std::size_t>(k.b));
  }
  void next() { ++pos_; }
  void skip_value();  // steps over one value, whatever it is
  // At the start of an array: how many values it holds (each one stepped over, not read).
  std::size_t element_count() const;
  bool at_end() const { return pos_ >= t_.tokens.size(); }
  const ReadOptions& options() const { return options_; }

  // Where the cursor stands, and going back there (for a reader that tries one form and falls
  // back on another); forget_error drops the error a failed try set.
  std::size_t position() const { return pos_; }
  void rewind(std::size_t position) { pos_ = position; }
  void forget_error() { error_.clear(); }

  // Each sets the error and returns false.
  bool fail(std::string message);
  bool invalid_type(std::string_view expected);  // names the current token
  bool invalid_value_int(int64_t v, std::string_view expected);
  bool invalid_value_uint(uint64_t v, std::string_view expected);
  bool invalid_length(std::size_t n, std::string_view expected);
  bool missing_field(std::string_view name);
  bool duplicate_field(std::string_view name);
  bool duplicate_key(std::string_view key);
  bool unknown_variant(std::string_view name, const std::string_view* names, std::size_t n);
  bool trailing_characters();
  bool expected_value();

  const std::string& error() const { return error_; }
  // The token the error was found at: the one the cursor stood on, or for a missing field the
  // closing brace of its object.
  std::size_t error_at() const { return error_at_; }

 private:
  const Tape& t_;
  ReadOptions options_;
  const char* in_text_;     // where the strings read in place lie
  const char* in_strings_;  // where the others were copied
  std::size_t pos_ = 0;
  std::string error_;
  std::size_t error_at_ = 0;
};

// "u8", "i32", "f32", ...
template <class T>
constexpr std::string_view number_name() {
  if constexpr (std::is_same_v<T, float>)
    return "f32";
  else if constexpr (std::is_same_v<T, double>)
    return "f64";
  else if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1)
      return "i8";
    else if constexpr (sizeof(T) == 2)
      return "i16";
    else if constexpr (sizeof(T) == 4)
      return "i32";
    else
      return "i64";
  } else {
    if constexpr (sizeof(T) == 1)
      return "u8";
    else if constexpr (sizeof(T) == 2)
      return "u16";
    else if constexpr (sizeof(T) == 4)
      return "u32";
    else
      return "u64";
  }
}

std::string struct_expectation(std::string_view name);                   // "struct X"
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
  // A double beyond f32's range rounds to an infinity (the IEEE conversion).
  if (t.kind == Tok::f64)
    v = static_cast<T>(t.d);
  else if (t.kind == Tok::u64)
    v = static_cast<T>(t.u);
  else if (t.kind == Tok::i64)
    v = static_cast<T>(t.i);
  else
    return c.invalid_type(number_name<T>());
  c.next();
  return true;
}

// An enumeration whose JSON form is its variant name as a string and nothing else (its header
// declares `constexpr bool tessaline_enum_names_only(E) { return true; }` beside it); any other
// enumeration is also read from an object whose one key is the name and whose value is null.
template <class E>
concept NamesOnlyEnum = requires(E e) { tessaline_enum_names_only(e); };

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
    if (s == "true")
      k = true;
    else if (s == "false")
      k = false;
    else
      return c.fail("invalid value: expected key to be a boolean in quotes");
    return true;
  } else if constexpr (std::is_integral_v<K>) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, k);
    if (s.empty() || ec != std::errc() || p != e) {
      if (ec == std::errc::result_out_of_range)
        return c.fail("invalid value: string \"" + std::string(s) + "\", expected " + std::string(number_name<K>()));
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
  (void)((ok =
              [&] {
                if (c.kind() == Tok::end_array) return c.invalid_length(I, expected);
                return get(c, std::get<I>(v));
              }()) &&
         ...);
  if (!ok) return false;
  if (c.kind() != Tok::end_array) return c.trailing_characters();
  c.next();
  return true;
}

// ---- records, through a table of their fields ----

struct FieldReader {
  bool (*read)(Cursor&, void* field);
  void (*copy)(void* field, const void* from);  // from the same field of the default record
  void (*reset)(void* field);                   // to absent, for an optional; else null
};

template <class F>
bool get_erased(Cursor& c, void* p) {
  return get(c, *static_cast<F*>(p));
}
template <class F>
void copy_erased(void* p, const void* from) {
  *static_cast<F*>(p) = *static_cast<const F*>(from);
}
template <class F>
void reset_erased(void* p) {
  static_cast<F*>(p)->reset();
}

template <class F>
constexpr FieldReader field_reader() {
  if constexpr (is_optional<F>::value)
    return {&get_erased<F>, &copy_erased<F>, &reset_erased<F>};
  else
    return {&get_erased<F>, &copy_erased<F>, nullptr};
}

template <class Types>
struct FieldReaders;
template <class... F>
struct FieldReaders<fields_detail::type_list<F...>> {
  static constexpr std::array<FieldReader, sizeof...(F)> table{field_reader<F>()...};
};

// The record's default value, made on first use (only a missing defaulted field needs it).
struct DefaultRecord {
  void* storage;
  const void* (*make)(void* storage);
  const void* value = nullptr;
};

template <class T>
const void* make_default_record(void* storage) {
  return &static_cast<std::optional<T>*>(storage)->emplace(record_default<T>());
}

template <class T>
bool hook_erased(Cursor& c, void* rec, std::string_view key) {
  return T::tessaline_json_field(c, *static_cast<T*>(rec), key);
}

struct RecordShape {
  std::string_view name;
  const FieldInfo* infos;
  const FieldReader* readers;
  std::size_t count;
  bool (*hook)(Cursor&, void* rec, std::string_view key);  // for the hooked keys
  // How the reader's errors name the expected value when the record says so itself
  // (`tessaline_json_described`); empty: "struct {name}".
  std::string_view described = {};
  // An array form with values left over fails with the invalid length that names the expected
  // array form, as a short one does, rather than with "trailing characters"
  // (`tessaline_json_exact_array`).
  bool exact_array = false;
};

template <class T>
constexpr std::string_view record_described() {
  if constexpr (requires { T::tessaline_json_described; })
    return T::tessaline_json_described;
  else
    return {};
}

template <class T>
constexpr bool record_exact_array() {
  if constexpr (requires { T::tessaline_json_exact_array; })
    return T::tessaline_json_exact_array;
  else
    return false;
}

template <class T>
constexpr bool has_hooked_field() {
  for (const FieldInfo& f : field_infos<T>())
    if (f.hooked) return true;
  return false;
}

template <class T>
constexpr RecordShape record_shape() {
  constexpr std::size_t n = field_count<T>();
  bool (*hook)(Cursor&, void*, std::string_view) = nullptr;
  if constexpr (has_hooked_field<T>()) hook = &hook_erased<T>;
  return {record_name<T>(), field_infos<T>().data(), FieldReaders<field_type_list<T>>::table.data(), n, hook,
          record_described<T>(), record_exact_array<T>()};
}
template <class T>
inline constexpr RecordShape record_shape_v = record_shape<T>();

// Reads the fields of a record, given as an object or as an array, into fields[i] (which lie in
// the record at rec); `expected` names the record for a value of the wrong type.
bool get_record_fields(Cursor& c, const RecordShape& shape, void* rec, void* const* fields, DefaultRecord& defaults,
                       std::string_view expected);

template <class T>
bool get_record(Cursor& c, T& rec, std::string_view expected) {
  constexpr std::size_t n = field_count<T>();
  void* fields[n];
  field_addresses(rec, fields);
  std::optional<T> storage;
  DefaultRecord defaults{&storage, &make_default_record<T>};
  return get_record_fields(c, record_shape_v<T>, &rec, fields, defaults, expected);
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
    return get_record(c, alt, "struct variant " + std::string(record_name<A>()));
  }
}

// The alternative I of a variant named by a string (an empty record), or by the key of a one-key
// object whose value follows.
template <class V, std::size_t I>
bool get_named_alternative(Cursor& c, V& v, bool from_string) {
  using A = std::variant_alternative_t<I, V>;
  A& alt = v.template emplace<I>();
  if (!from_string) return get_alternative_content(c, alt);
  if constexpr (is_unit_record<A>())
    return true;
  else if constexpr (is_newtype<A>())
    return c.fail("invalid type: unit variant, expected newtype variant");
  else
    return c.fail("invalid type: unit variant, expected struct variant " + std::string(alternative_name<A>()));
}

template <class V, std::size_t... I>
bool get_variant(Cursor& c, V& v, std::index_sequence<I...>) {
  static constexpr std::array<std::string_view, sizeof...(I)> names{
      alternative_name<std::variant_alternative_t<I, V>>()...};
  static constexpr bool (*readers[])(Cursor&, V&, bool) = {&get_named_alternative<V, I>...};
  auto find = [&](std::string_view name) -> std::size_t {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    c.unknown_variant(name, names.data(), names.size());
    return names.size();
  };
  if (c.kind() == Tok::string) {
    const std::size_t idx = find(c.text());
    if (idx == names.size()) return false;
    if (!readers[idx](c, v, true)) return false;
    c.next();
    return true;
  }
  if (c.kind() != Tok::begin_object) return c.expected_value();
  static constexpr bool bare[] = {is_unit_record<std::variant_alternative_t<I, V>>()...};
  const std::size_t object_at = c.position();
  c.next();
  if (c.kind() != Tok::key) return c.expected_value();
  const std::size_t idx = find(c.text());
  if (idx == names.size()) return false;
  if (bare[idx] && c.options().variant_names_only) {
    c.rewind(object_at);
    return c.invalid_type("a variant name");
  }
  c.next();
  if (!readers[idx](c, v, false)) return false;
  if (c.kind() != Tok::end_object) return c.expected_value();
  c.next();
  return true;
}

template <class T>
bool get(Cursor& c, T& v) {
  if constexpr (requires {
                  { T::tessaline_json_read(c, v) } -> std::convertible_to<bool>;
                }) {
    return T::tessaline_json_read(c, v);
  } else if constexpr (std::is_same_v<T, char32_t>) {
    if (c.kind() != Tok::string) return c.invalid_type("a character");
    const auto ch = single_char(c.text());
    if (!ch) return c.fail("invalid value: string " + quote(c.text()) + ", expected a character");
    v = *ch;
    c.next();
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (c.kind() == Tok::true_)
      v = true;
    else if (c.kind() == Tok::false_)
      v = false;
    else
      return c.invalid_type("a boolean");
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
    if constexpr (NamesOnlyEnum<T>) return c.invalid_type("a variant name");
    if (c.options().variant_names_only) return c.invalid_type("a variant name");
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
    if constexpr (is_vector<T>::value) {
      v.clear();
      v.reserve(c.element_count());
    }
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
      if (c.options().repeated_map_key_fails && v.find(k) != v.end()) return c.duplicate_key(c.text());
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
      if (c.kind() != Tok::null_) return c.invalid_type("unit struct " + std::string(record_name<T>()));
      c.next();
      return true;
    } else {
      static const std::string expected = record_described<T>().empty() ? struct_expectation(record_name<T>())
                                                                         : std::string(record_described<T>());
      return get_record(c, v, expected);
    }
  } else if constexpr (is_variant<T>::value) {
    return get_variant(c, v, std::make_index_sequence<std::variant_size_v<T>>{});
  } else {
    static_assert(always_false<T>::value, "base::json: unsupported type");
  }
}

// Reads one value at c into out; when it cannot be read, out takes `fallback`, the value is
// stepped over and the error forgotten. True when the value was read.
template <class T>
bool read_or(Cursor& c, T& out, const T& fallback) {
  const std::size_t at = c.position();
  if (get(c, out)) return true;
  c.rewind(at);
  c.skip_value();
  c.forget_error();
  out = fallback;
  return false;
}

// Where token `index` of the tape read from `text` ends, as " at line L column C" (lines and
// columns counted from 1, the column of the token's last character); the text's last character
// when the tape has no such token.
std::string token_place(std::string_view text, std::size_t index);
// Where the first array or object nested deeper than `max_depth` opens, in the same form.
std::string depth_place(std::string_view text, int max_depth);

template <class T>
Result<T> read_tape(const Tape& tape, const ReadOptions& options = {}) {
  Cursor c(tape, options);
  T value{};
  if (!get(c, value)) {
    if (options.locate_errors) return err(c.error() + token_place(tape.text, c.error_at()));
    return err(c.error());
  }
  return value;
}

}  // namespace base::json::detail

namespace base::json {
using detail::get;
using detail::read_or;
using detail::Tok;
}  // namespace base::json
