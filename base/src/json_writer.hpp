/*
 * Turns a C++ value into JSON text, choosing the form from its type at compile time. put()
 * recurses through containers, records and variants, while Writer appends the text and keeps the
 * layout state. Records and variants go through constant tables of function pointers, which lets
 * one plain function loop over the fields of any record. Writer does not check nesting: each begin
 * call needs its end call, array_value() comes before each element and key() before each member's
 * value.
 */
#pragma once
// The templates of the JSON writer declared in base/src/json.hpp (the forms are described there).
// Records are written by one loop over a table of their fields (json_writer.cpp), with a few small
// functions per field type.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"
#include "base/src/type_kinds.hpp"

namespace base::json::detail {

// The type kinds (is_vector, is_optional, ...) and the sorted order of hash containers.
using namespace ::base::kinds;

// Compact or 2-space pretty output.
class Writer {
 public:
  explicit Writer(bool pretty, bool exponent_plus = false) : pretty_(pretty), exponent_plus_(exponent_plus) {}
  Writer(bool pretty, const WriteOptions& options)
      : pretty_(pretty), exponent_plus_(options.exponent_plus), whole_with_fraction_(options.whole_with_fraction) {
    out.reserve(options.initial_capacity);
  }
  // The text so far; the caller takes it from here once the outermost value is written.
  std::string out;

  void null() { out += "null"; }
  void boolean(bool b) { out += b ? "true" : "false"; }
  void i64(int64_t v);
  void u64(uint64_t v);
  void f32(float v);
  void f64(double v);
  void string(std::string_view s);
  void begin_array();
  // Writes what goes before an element: a comma unless it is the first, then the line break when
  // pretty. The caller tracks `first`, since Writer keeps no stack of open containers.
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
  bool exponent_plus_;
  bool whole_with_fraction_ = false;
  void put_digits(const char* buf, std::size_t n);
  // Whether the container being closed has an item, so that an empty one stays "[]" even when
  // pretty. Begin calls clear it; end calls set it, because the closed container is itself an item
  // of the one around it. For [[]], the inner end sees false and adds no line break, and the outer
  // end sees true and adds one.
  bool has_value_ = false;
  // The number of open containers, at two spaces each. End calls lower it before the closing
  // bracket, which thus lines up with the line that opened the container.
  int indent_ = 0;
};

// Picks the form of a variant's alternative: one without fields is written as its bare name, as
// there is no content to tag.
template <class T>
constexpr bool is_unit_record() {
  if constexpr (Record<T>)
    return field_count<T>() == 0;
  else
    return std::is_same_v<T, std::monostate>;
}

template <class T>
constexpr std::string_view alternative_name() {
  if constexpr (Record<T>)
    return record_name<T>();
  else {
    // The condition depends on T, so it fails only when this branch is instantiated, not whenever
    // the header is read.
    static_assert(always_false<T>::value,
                  "base::json: a std::variant's alternatives must be records (their names are the "
                  "variant names)");
    return {};
  }
}

// A Unicode scalar value is written as a one-character string.
std::string char_text(char32_t c);

// Declared ahead because the helpers below call put() for their parts, and put() in turn calls
// them.
template <class T>
void put(Writer& w, const T& v);

// ---- records, through a table of their fields ----

struct FieldWriter {
  void (*write)(Writer&, const void* field);
  bool (*absent)(const void* field);  // an empty optional (for omitted_when_absent); else null
};

// Restores the type that the table drops: p must point to an F, which holds as long as the table
// and the addresses follow the same field order.
template <class F>
void put_erased(Writer& w, const void* p) {
  put(w, *static_cast<const F*>(p));
}
template <class F>
bool absent_erased(const void* p) {
  return !static_cast<const F*>(p)->has_value();
}

template <class F>
constexpr FieldWriter field_writer() {
  if constexpr (is_optional<F>::value)
    return {&put_erased<F>, &absent_erased<F>};
  else
    return {&put_erased<F>, nullptr};
}

template <class Types>
struct FieldWriters;
template <class... F>
struct FieldWriters<fields_detail::type_list<F...>> {
  // One entry per field in declaration order, built at compile time, so writing a record sets up
  // no table.
  static constexpr std::array<FieldWriter, sizeof...(F)> table{field_writer<F>()...};
};

// Writes the object of a record whose field i is at fields[i].
void put_fields(Writer& w, const FieldInfo* infos, const FieldWriter* writers, std::size_t n,
                const void* const* fields);

template <class T>
void put_record(Writer& w, const T& v) {
  constexpr std::size_t n = field_count<T>();
  // put() writes a record without fields as null before it gets here, so n is at least 1. The
  // array holds pointers into v and is used only during this call.
  const void* fields[n];
  field_addresses(v, fields);
  put_fields(w, field_infos<T>().data(), FieldWriters<field_type_list<T>>::table.data(), n, fields);
}

// ---- variants, through a table of their alternatives ----

template <class V, std::size_t I>
void put_alternative(Writer& w, const V& v) {
  using A = std::variant_alternative_t<I, V>;
  // Not null, because put_variant picks this function by v.index().
  const A& alt = *std::get_if<I>(&v);
  if constexpr (is_unit_record<A>()) {
    w.string(alternative_name<A>());
  } else {
    // An alternative A with one ordinary field x of 1 gives {"A":{"x":1}}; if A is a newtype,
    // put() drops the inner object and gives {"A":1}.
    w.begin_tagged(alternative_name<A>());
    put(w, alt);
    w.end_tagged();
  }
}

template <class V, std::size_t... I>
void put_variant(Writer& w, const V& v, std::index_sequence<I...>) {
  static constexpr void (*writers[])(Writer&, const V&) = {&put_alternative<V, I>...};
  writers[v.index()](w, v);
}

// ---- everything else ----

template <class K>
void put_key(Writer& w, const K& k, bool first) {
  // JSON keys are strings, so numbers and booleans are written as quoted text. char32_t and bool
  // are tested before the integral case, which would take them too and write U'A' as "65".
  if constexpr (std::is_same_v<K, std::string>)
    w.key(k, first);
  else if constexpr (std::is_same_v<K, char32_t>)
    w.key(char_text(k), first);
  else if constexpr (std::is_same_v<K, bool>)
    w.key(k ? "true" : "false", first);
  else if constexpr (std::is_integral_v<K>)
    w.key(std::to_string(k), first);
  else if constexpr (NamedEnum<K>)
    w.key(enum_names<K>()[static_cast<std::size_t>(k)], first);
  else if constexpr (Record<K>) {
    static_assert(is_newtype<K>(), "base::json: a record map key must be a newtype");
    // Unwraps the newtype and starts again with its one field, so nested newtypes work as long as
    // the innermost type is a supported key.
    put_key(w, std::get<0>(field_tie(k)), first);
  } else
    static_assert(always_false<K>::value, "base::json: unsupported map key type");
}

template <class C>
void put_sequence(Writer& w, const C& c) {
  w.begin_array();
  bool first = true;
  for (const auto& e : c) {  // (for std::vector<bool>, e is a proxy: put<bool> is chosen below)
    w.array_value(first);
    first = false;
    if constexpr (std::is_same_v<typename C::value_type, bool>)
      put(w, static_cast<bool>(e));
    else
      put(w, e);
  }
  w.end_array();
}

// Takes pointers to the entries, so that a hash map's contents can be written in sorted order
// without copying them.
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
void put(Writer& w, const T& v) {
  // A type's own writer comes first and so overrides the form its kind would get below.
  if constexpr (requires { T::tessaline_json_write(w, v); }) {
    T::tessaline_json_write(w, v);
  } else if constexpr (std::is_same_v<T, char32_t>) {
    // The order of the tests matters: char32_t and bool are integral types as well, and would come
    // out as numbers if the integral branches stood earlier.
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
    // Pointers into v in sorted order, so equal sets give equal text whatever their hash order.
    const auto order = sorted_elements(v);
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
    put_entries(w, sorted_elements(v));
  } else if constexpr (is_optional<T>::value) {
    if (v)
      put(w, *v);
    else
      w.null();
  } else if constexpr (is_pair<T>::value || is_tuple<T>::value) {
    w.begin_array();
    bool first = true;
    // The comma fold runs left to right, so the elements keep their order and `first` is cleared
    // before the second one.
    std::apply([&](const auto&... e) { ((w.array_value(first), first = false, put(w, e)), ...); }, v);
    w.end_array();
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    w.null();
  } else if constexpr (Record<T>) {
    // A newtype leaves no trace in the text: only its single field's value is written, without an
    // object around it.
    if constexpr (is_newtype<T>())
      put(w, std::get<0>(field_tie(v)));
    else if constexpr (field_count<T>() == 0)
      w.null();
    else
      put_record(w, v);
  } else if constexpr (is_variant<T>::value) {
    put_variant(w, v, std::make_index_sequence<std::variant_size_v<T>>{});
  } else {
    static_assert(always_false<T>::value, "base::json: unsupported type");
  }
}

}  // namespace base::json::detail

namespace base::json {
using detail::put;
}  // namespace base::json
