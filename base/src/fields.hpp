#pragma once
// Records declare their fields once, in order; the binary codec, the strict JSON reader and the
// JSON writer all walk that one list.
//
//   struct TextData {
//     std::string text;
//     float size;
//     TESSALINE_RECORD(TextData, text, size)
//   };
//
//   enum class Shape { Circle, Square };
//   TESSALINE_ENUM(Shape, Circle, Square)      // at namespace scope, after the enum
//
// Rules:
// - The names in TESSALINE_RECORD are every data member, in declaration order. Each name is checked
//   against the member it names where the record is declared: a misspelled name, a name out of
//   declaration order, and a missing or extra name each fail to compile.
// - A member whose name ends in '_' (a C++ keyword such as `default_`) is written without it.
// - TESSALINE_NEWTYPE(Type, field) marks a record with a single unnamed field: it encodes as the
//   inner value alone.
// - Alternatives with data are std::variant whose alternatives are records; the variant index is
//   the wire index and the alternative's record name is its variant name. Unit alternatives are
//   empty records: TESSALINE_RECORD(Name).
// - Enumerations declared with TESSALINE_ENUM have the values 0, 1, 2, ... in declaration order
//   (the default for an enum class without initialisers); the value is the wire index.
// - Records are classes at namespace (or class) scope: a class local to a function cannot hold
//   the static members the macros declare.
//
// Per-field options (an optional addition; a record without it behaves exactly as above). They
// change the JSON form only: the binary codec always writes and reads every field.
//
//   struct StampData {
//     std::string id;
//     std::array<uint8_t, 4> color{0, 0, 0, 255};
//     float size = 20.0f;
//     std::string kind_;
//     std::optional<int64_t> timestamp;
//     TESSALINE_RECORD(StampData, id, color, size, kind_, timestamp)
//     TESSALINE_FIELD_OPTIONS(base::defaulted("color"), base::defaulted("size"),
//                             base::renamed("kind", "type"), base::omitted_when_absent("timestamp"))
//   };
//
// - base::defaulted("f")            a missing key (object form) or a missing trailing element
//                                   (array form) takes the field's value in the record's default:
//                                   T::tessaline_default() when the record declares that static
//                                   function, else T{} (so the default member initialiser is the
//                                   default).
// - base::renamed("f", "wire")      the key read and written is "wire".
// - base::omitted_when_absent("f")  an absent std::optional is left out of the written object
//                                   (instead of null). Reading is unchanged (a missing optional is
//                                   absent).
// - base::every_field_defaulted()   every field is defaulted ...
// - base::required("f")             ... except these, which must be present.
// - base::hooked("f")               the key's value is read by the record's own function
//                                   static bool tessaline_json_field(base::json::Cursor&, T&,
//                                   std::string_view key), which consumes exactly one value (a
//                                   lenient key takes a fallback there instead of failing).
// Fields are named as in tessaline_field_names (a trailing '_' may be given or left out); naming a
// field the record does not have fails to compile where the options are first used.
//
// Field access for generic code: base::field_tie(rec) is a std::tuple of references to the
// members in order; base::field_types<T> is a std::tuple of their types; base::field_pointers<T>()
// a std::tuple of the member pointers. The readers and writers use the forms that build no tuple:
// for_each_field, field_addresses (each member's address, in order) and field_type_list<T> (the
// types as a bare pack).
#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/src/fields_pp.hpp"

namespace base::fields_detail {

constexpr bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

constexpr std::size_t count_names(std::string_view s) {
  bool any = false;
  std::size_t n = 1;
  for (char c : s) {
    if (c == ',') ++n;
    if (!is_space(c)) any = true;
  }
  return any ? n : 0;
}

template <std::size_t N>
constexpr std::array<std::string_view, N> split_names(std::string_view s) {
  std::array<std::string_view, N> out{};
  std::size_t k = 0, start = 0;
  for (std::size_t i = 0; i <= s.size() && k < N; ++i) {
    if (i == s.size() || s[i] == ',') {
      std::size_t b = start, e = i;
      while (b < e && is_space(s[b])) ++b;
      while (e > b && is_space(s[e - 1])) --e;
      if (e > b && s[e - 1] == '_') --e;  // keyword escape: `default_` is written "default"
      out[k++] = s.substr(b, e - b);
      start = i + 1;
    }
  }
  return out;
}

// A pack of types, never instantiated: naming it is all its users do.
template <class... T>
struct type_list {};

// The macros below bind a record's members to their own names (a structured binding), then pass
// them on as one argument list: this costs the preprocessor nothing per member.
template <class... M>
type_list<std::remove_cvref_t<M>...> types_of(M&...);

template <class Names, class V, class... M>
constexpr void visit_each(const Names& names, V& v, M&... m) {
  std::size_t i = 0;
  (v(names[i++], m), ...);
}

template <class P, class... M>
constexpr void addresses_of(P* out, M&... m) {
  std::size_t i = 0;
  ((out[i++] = __builtin_addressof(m)), ...);
}

template <class... A>
std::tuple<A...> tuple_of(type_list<A...>);

}  // namespace base::fields_detail

namespace base {

// A type declared with TESSALINE_RECORD.
template <class T>
concept Record = requires {
  { std::remove_cvref_t<T>::tessaline_record_name } -> std::convertible_to<std::string_view>;
};

// A type declared with TESSALINE_ENUM.
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T t) {
  tessaline_enum_names(t);
};

template <Record T>
constexpr std::string_view record_name() {
  return T::tessaline_record_name;
}

template <Record T>
constexpr std::size_t field_count() {
  return T::tessaline_field_names.size();
}

template <Record T>
constexpr bool is_newtype() {
  if constexpr (requires { T::tessaline_newtype; })
    return T::tessaline_newtype;
  else
    return false;
}

// Calls v(name, member) for each field in declaration order; member is const when rec is.
template <class R, class V>
requires Record<R>
constexpr void for_each_field(R& rec, V&& v) { std::remove_cvref_t<R>::tessaline_visit(rec, std::forward<V>(v)); }

// Names of an enumeration's variants, in index order.
template <NamedEnum E>
constexpr auto enum_names() {
  return tessaline_enum_names(E{});
}

template <NamedEnum E>
constexpr std::size_t enum_count() {
  return enum_names<E>().size();
}

// A tuple of references to the members of rec, in declaration order.
template <class R>
requires Record<R>
constexpr auto field_tie(R& rec) { return std::remove_cvref_t<R>::tessaline_tie(rec); }

// A std::tuple of the member pointers of a record, in declaration order.
template <Record T>
constexpr auto field_pointers() {
  return T::tessaline_members();
}

// The member types of a record, in declaration order, as a fields_detail::type_list.
template <Record T>
using field_type_list = decltype(T::template tessaline_type_list<T>());

// A std::tuple of the member types of a record, in declaration order.
template <Record T>
using field_types = decltype(fields_detail::tuple_of(field_type_list<T>{}));

// Stores the address of each member of rec, in declaration order, in out[0] ... out[n - 1]
// (const void* when rec is const).
template <class R, class P>
requires Record<R>
constexpr void field_addresses(R& rec, P* out) { std::remove_cvref_t<R>::tessaline_addresses(rec, out); }

// ---- per-field options ----------------------------------------------------------------------

struct FieldOption {
  enum class Kind { defaulted, renamed, omitted_when_absent, every_field_defaulted, required, hooked };
  Kind kind;
  std::string_view field;
  std::string_view wire;
};

constexpr FieldOption defaulted(std::string_view field) { return {FieldOption::Kind::defaulted, field, {}}; }
constexpr FieldOption renamed(std::string_view field, std::string_view wire) {
  return {FieldOption::Kind::renamed, field, wire};
}
constexpr FieldOption omitted_when_absent(std::string_view field) {
  return {FieldOption::Kind::omitted_when_absent, field, {}};
}
constexpr FieldOption every_field_defaulted() { return {FieldOption::Kind::every_field_defaulted, {}, {}}; }
constexpr FieldOption required(std::string_view field) { return {FieldOption::Kind::required, field, {}}; }
constexpr FieldOption hooked(std::string_view field) { return {FieldOption::Kind::hooked, field, {}}; }

// What the JSON reader and writer need to know of one field.
struct FieldInfo {
  std::string_view wire_name;
  bool defaulted = false;
  bool omitted_when_absent = false;
  bool hooked = false;
};

namespace fields_detail {
constexpr std::string_view strip_underscore(std::string_view s) {
  return (!s.empty() && s.back() == '_') ? s.substr(0, s.size() - 1) : s;
}
template <class T>
constexpr auto make_field_infos() {
  constexpr std::size_t n = T::tessaline_field_names.size();
  std::array<FieldInfo, n> out{};
  for (std::size_t i = 0; i < n; ++i) out[i].wire_name = T::tessaline_field_names[i];
  if constexpr (requires { T::tessaline_field_options; }) {
    // The record-wide default first, so that a field's own option overrides it in any order.
    for (const FieldOption& o : T::tessaline_field_options)
      if (o.kind == FieldOption::Kind::every_field_defaulted)
        for (auto& f : out) f.defaulted = true;
    for (const FieldOption& o : T::tessaline_field_options) {
      if (o.kind == FieldOption::Kind::every_field_defaulted) continue;
      bool found = false;
      for (std::size_t i = 0; i < n; ++i) {
        if (T::tessaline_field_names[i] != strip_underscore(o.field)) continue;
        found = true;
        if (o.kind == FieldOption::Kind::defaulted) out[i].defaulted = true;
        if (o.kind == FieldOption::Kind::required) out[i].defaulted = false;
        if (o.kind == FieldOption::Kind::renamed) out[i].wire_name = o.wire;
        if (o.kind == FieldOption::Kind::omitted_when_absent) out[i].omitted_when_absent = true;
        if (o.kind == FieldOption::Kind::hooked) out[i].hooked = true;
      }
      if (!found) throw "TESSALINE_FIELD_OPTIONS names a field the record does not have";
    }
  }
  return out;
}
template <class T>
inline constexpr auto field_infos_v = make_field_infos<T>();
}  // namespace fields_detail

// The wire name and options of each field, in declaration order.
template <Record T>
constexpr const auto& field_infos() {
  return fields_detail::field_infos_v<T>;
}

// The record's default value (the source of defaulted fields).
template <Record T>
T record_default() {
  if constexpr (requires { T::tessaline_default(); })
    return T::tessaline_default();
  else
    return T{};
}

}  // namespace base

// ---- the macros ----------------------------------------------------------------------------

// Applies m(ctx, x) to each further argument (up to 256), with or without commas between.
#define TESSALINE_PP_EACH(m, ctx, ...) \
  TESSALINE_PP_CAT(TESSALINE_PP_EACH_, TESSALINE_PP_COUNT(__VA_ARGS__))(m, ctx __VA_OPT__(, ) __VA_ARGS__)
#define TESSALINE_PP_LIST(m, ctx, ...) \
  TESSALINE_PP_CAT(TESSALINE_PP_LIST_, TESSALINE_PP_COUNT(__VA_ARGS__))(m, ctx __VA_OPT__(, ) __VA_ARGS__)

#define TESSALINE_PP_POINTER_TO(Self, f) &Self::f
// The structured binding `f` is the member in f's position; it must be the member named f.
#define TESSALINE_PP_SAME_PLACE(Type, f)                                                                 \
  static_assert(static_cast<const void*>(__builtin_addressof(f)) ==                                      \
                    static_cast<const void*>(__builtin_addressof(::base::fields_detail::probe<Type>.f)), \
                "TESSALINE_RECORD(" #Type ", ...): `" #f "` is not in its declaration place");

namespace base::fields_detail {
// Stands for an object of T in the compile-time check of a field list; never defined, never read.
template <class T>
extern T probe;
}  // namespace base::fields_detail

// (clang notes that `probe` has no definition, also for records local to a file; it needs none,
// only its address is compared.)
#if defined(__clang__)
#define TESSALINE_PP_PROBE_BEGIN                                                                    \
  _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wundefined-var-template\"") \
      _Pragma("clang diagnostic ignored \"-Wundefined-internal\"")
#define TESSALINE_PP_PROBE_END _Pragma("clang diagnostic pop")
#else
#define TESSALINE_PP_PROBE_BEGIN
#define TESSALINE_PP_PROBE_END
#endif

// The check binds every member in declaration order (so the count must match) and compares each
// binding's address with that of the member of the same name (so each name must be a member, in
// its place). It is an ordinary member function, checked where the record is declared, and never
// called.
#define TESSALINE_RECORD(Type, ...)                                                                       \
  [[maybe_unused]] static constexpr std::string_view tessaline_record_name = #Type;                       \
  [[maybe_unused]] static constexpr auto tessaline_field_names =                                          \
      ::base::fields_detail::split_names<::base::fields_detail::count_names(#__VA_ARGS__)>(#__VA_ARGS__); \
  TESSALINE_PP_PROBE_BEGIN                                                                                \
  [[maybe_unused]] static void tessaline_check_fields() {                                                 \
    __VA_OPT__(static auto& [__VA_ARGS__] = ::base::fields_detail::probe<Type>;                           \
               TESSALINE_PP_EACH(TESSALINE_PP_SAME_PLACE, Type, __VA_ARGS__))                             \
  }                                                                                                       \
  TESSALINE_PP_PROBE_END                                                                                  \
  template <class TessalineSelf = Type>                                                                   \
  static constexpr auto tessaline_members() {                                                             \
    return std::make_tuple(TESSALINE_PP_LIST(TESSALINE_PP_POINTER_TO, TessalineSelf, __VA_ARGS__));       \
  }                                                                                                       \
  TESSALINE_PP_PROBE_BEGIN                                                                                \
  template <class TessalineSelf = Type>                                                                   \
  static auto tessaline_type_list() {                                                                     \
    __VA_OPT__(auto& [__VA_ARGS__] = ::base::fields_detail::probe<TessalineSelf>;)                        \
    return ::base::fields_detail::types_of(__VA_ARGS__);                                                  \
  }                                                                                                       \
  TESSALINE_PP_PROBE_END                                                                                  \
  template <class TessalineSelf, class TessalineVisitor>                                                  \
  static constexpr void tessaline_visit([[maybe_unused]] TessalineSelf& tessaline_self,                   \
                                        [[maybe_unused]] TessalineVisitor&& tessaline_v) {                \
    static_assert(std::is_same_v<std::remove_cvref_t<TessalineSelf>, Type>);                              \
    __VA_OPT__(auto& [__VA_ARGS__] = tessaline_self;                                                      \
               ::base::fields_detail::visit_each(tessaline_field_names, tessaline_v, __VA_ARGS__);)       \
  }                                                                                                       \
  template <class TessalineSelf, class TessalinePointer>                                                  \
  static constexpr void tessaline_addresses([[maybe_unused]] TessalineSelf& tessaline_self,               \
                                            [[maybe_unused]] TessalinePointer* tessaline_out) {           \
    static_assert(std::is_same_v<std::remove_cvref_t<TessalineSelf>, Type>);                              \
    __VA_OPT__(auto& [__VA_ARGS__] = tessaline_self;                                                      \
               ::base::fields_detail::addresses_of(tessaline_out, __VA_ARGS__);)                          \
  }                                                                                                       \
  template <class TessalineSelf>                                                                          \
  static constexpr auto tessaline_tie([[maybe_unused]] TessalineSelf& tessaline_self) {                   \
    __VA_OPT__(auto& [__VA_ARGS__] = tessaline_self;)                                                     \
    return std::forward_as_tuple(__VA_ARGS__);                                                            \
  }

#define TESSALINE_NEWTYPE(Type, field) \
  TESSALINE_RECORD(Type, field)        \
  [[maybe_unused]] static constexpr bool tessaline_newtype = true;

#define TESSALINE_FIELD_OPTIONS(...) \
  [[maybe_unused]] static constexpr ::base::FieldOption tessaline_field_options[] = {__VA_ARGS__};

#define TESSALINE_ENUM(Type, ...)                                                                              \
  [[maybe_unused]] constexpr auto tessaline_enum_names(Type) {                                                 \
    return ::base::fields_detail::split_names<::base::fields_detail::count_names(#__VA_ARGS__)>(#__VA_ARGS__); \
  }
