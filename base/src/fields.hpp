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
// - The names in TESSALINE_RECORD are every data member, in declaration order (they are bound
//   with a structured binding, so a missing or extra name fails to compile).
// - A member whose name ends in '_' (a C++ keyword such as `default_`) is written without it.
// - TESSALINE_NEWTYPE(Type, field) marks a record with a single unnamed field: it encodes as the
//   inner value alone.
// - Alternatives with data are std::variant whose alternatives are records; the variant index is
//   the wire index and the alternative's record name is its variant name. Unit alternatives are
//   empty records: TESSALINE_RECORD(Name).
#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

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

template <class Tuple, class Names, class V, std::size_t... I>
constexpr void visit_tuple(Tuple&& t, const Names& names, V&& v, std::index_sequence<I...>) {
  (v(names[I], std::get<I>(t)), ...);
}

}  // namespace base::fields_detail

namespace base {

// A type declared with TESSALINE_RECORD.
template <class T>
concept Record = requires {
  { std::remove_cvref_t<T>::tessaline_record_name } -> std::convertible_to<std::string_view>;
};

// A type declared with TESSALINE_ENUM.
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T t) { tessaline_enum_names(t); };

template <Record T>
constexpr std::string_view record_name() { return T::tessaline_record_name; }

template <Record T>
constexpr std::size_t field_count() { return T::tessaline_field_names.size(); }

template <Record T>
constexpr bool is_newtype() {
  if constexpr (requires { T::tessaline_newtype; }) return T::tessaline_newtype;
  else return false;
}

// Calls v(name, member) for each field in declaration order; member is const when rec is.
template <class R, class V>
  requires Record<R>
constexpr void for_each_field(R& rec, V&& v) {
  std::remove_cvref_t<R>::tessaline_visit(rec, std::forward<V>(v));
}

// Names of an enumeration's variants, in index order.
template <NamedEnum E>
constexpr auto enum_names() { return tessaline_enum_names(E{}); }

template <NamedEnum E>
constexpr std::size_t enum_count() { return enum_names<E>().size(); }

}  // namespace base

#define TESSALINE_RECORD(Type, ...)                                                             \
  static constexpr std::string_view tessaline_record_name = #Type;                             \
  static constexpr auto tessaline_field_names = ::base::fields_detail::split_names<            \
      ::base::fields_detail::count_names(#__VA_ARGS__)>(#__VA_ARGS__);                         \
  template <class TessalineSelf, class TessalineVisitor>                                       \
  static constexpr void tessaline_visit([[maybe_unused]] TessalineSelf& tessaline_self,        \
                                        [[maybe_unused]] TessalineVisitor&& tessaline_v) {     \
    static_assert(std::is_same_v<std::remove_cvref_t<TessalineSelf>, Type>);                   \
    __VA_OPT__(auto& [__VA_ARGS__] = tessaline_self;                                           \
               ::base::fields_detail::visit_tuple(                                              \
                   std::forward_as_tuple(__VA_ARGS__), tessaline_field_names, tessaline_v,     \
                   std::make_index_sequence<tessaline_field_names.size()>{});)                 \
  }

#define TESSALINE_NEWTYPE(Type, field)  \
  TESSALINE_RECORD(Type, field)         \
  static constexpr bool tessaline_newtype = true;

#define TESSALINE_ENUM(Type, ...)                                                                \
  [[maybe_unused]] constexpr auto tessaline_enum_names(Type) {                                   \
    return ::base::fields_detail::split_names<::base::fields_detail::count_names(#__VA_ARGS__)>( \
        #__VA_ARGS__);                                                                           \
  }
