#pragma once
// Which standard container or wrapper a type is, for the generic record readers and writers.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/boxed.hpp"
#include "base/src/slim_list.hpp"

namespace base::kinds {

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_vector<SlimList<T>> : std::true_type {};  // stored as a vector is
template <class T>
struct is_set : std::false_type {};
template <class T, class C, class A>
struct is_set<std::set<T, C, A>> : std::true_type {};
template <class T>
struct is_uset : std::false_type {};
template <class T, class H, class E, class A>
struct is_uset<std::unordered_set<T, H, E, A>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class K, class V, class C, class A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};
template <class T>
struct is_umap : std::false_type {};
template <class K, class V, class H, class E, class A>
struct is_umap<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_optional<Boxed<T>> : std::true_type {};  // stored as an optional is
template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_tuple : std::false_type {};
template <class... A>
struct is_tuple<std::tuple<A...>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... A>
struct is_variant<std::variant<A...>> : std::true_type {};

template <class T>
inline constexpr bool is_number_v =
    (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_same_v<T, float> || std::is_same_v<T, double>;

template <class T>
struct always_false : std::false_type {};

// The key of a container element: the key of a map entry, the element itself of a set.
template <class C, class E>
const auto& element_key(const E& e) {
  if constexpr (requires { typename C::mapped_type; })
    return e.first;
  else
    return e;
}

// The elements of a hash container in key order (the writers' order, so equal data gives equal
// bytes). Keys are copied next to each other before sorting: comparing through node pointers
// would miss the cache on every comparison.
template <class C>
std::vector<const typename C::value_type*> sorted_elements(const C& c) {
  using E = typename C::value_type;
  using K = std::remove_cvref_t<decltype(element_key<C>(std::declval<const E&>()))>;
  std::vector<const E*> out;
  out.reserve(c.size());
  if constexpr (std::is_same_v<K, std::string>) {
    struct Item {
      std::size_t off;
      std::size_t len;
      const E* e;
    };
    std::string arena;
    std::vector<Item> items;
    items.reserve(c.size());
    for (const auto& e : c) {
      const std::string& k = element_key<C>(e);
      items.push_back({arena.size(), k.size(), &e});
      arena += k;
    }
    const std::string_view a(arena);
    std::sort(items.begin(), items.end(),
              [&](const Item& x, const Item& y) { return a.substr(x.off, x.len) < a.substr(y.off, y.len); });
    for (const Item& it : items) out.push_back(it.e);
  } else if constexpr (std::is_arithmetic_v<K> || std::is_enum_v<K>) {
    std::vector<std::pair<K, const E*>> items;
    items.reserve(c.size());
    for (const auto& e : c) items.emplace_back(element_key<C>(e), &e);
    std::sort(items.begin(), items.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& it : items) out.push_back(it.second);
  } else {
    for (const auto& e : c) out.push_back(&e);
    std::sort(out.begin(), out.end(), [](const E* x, const E* y) { return element_key<C>(*x) < element_key<C>(*y); });
  }
  return out;
}

}  // namespace base::kinds
