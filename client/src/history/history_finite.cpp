// Replacing the floats of a settings record that are not finite (NaN and the infinities), which
// the JSON text cannot hold, by the value of the same field in the defaults.
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "client/src/history/history_config.hpp"

namespace client::history {

namespace {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class V, class C, class A>
struct is_map<std::map<std::string, V, C, A>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

template <class T>
void make_finite(T& v, const T& fallback);

template <class T>
void make_finite_default(T& v) {
  make_finite(v, T{});
}

template <class T>
void make_finite(T& v, const T& fallback) {
  if constexpr (std::is_same_v<T, float>) {
    if (!std::isfinite(v)) v = std::isfinite(fallback) ? fallback : 0.0f;
  } else if constexpr (is_optional<T>::value) {
    using E = typename T::value_type;
    if constexpr (std::is_same_v<E, float>) {
      if (v && !std::isfinite(*v)) v.reset();
    } else {
      if (v) {
        if (fallback)
          make_finite(*v, *fallback);
        else
          make_finite_default(*v);
      }
    }
  } else if constexpr (is_vector<T>::value) {
    for (auto& e : v) make_finite_default(e);
  } else if constexpr (is_array<T>::value) {
    for (std::size_t i = 0; i < v.size(); ++i) make_finite(v[i], fallback[i]);
  } else if constexpr (is_map<T>::value) {
    for (auto& [k, e] : v) make_finite_default(e);
  } else if constexpr (is_variant<T>::value) {
    std::visit([](auto& alt) { make_finite_default(alt); }, v);
  } else if constexpr (std::is_same_v<T, model::AcousticTurnPrefs>) {
    // Written in its stored form, whose floats are the listener's settings.
    make_finite(v.config, fallback.config);
  } else if constexpr (base::Record<T>) {
    std::vector<const void*> defaults;
    base::for_each_field(fallback, [&](std::string_view, const auto& m) { defaults.push_back(&m); });
    std::size_t i = 0;
    base::for_each_field(v, [&](std::string_view, auto& m) {
      using M = std::remove_cvref_t<decltype(m)>;
      make_finite(m, *static_cast<const M*>(defaults[i++]));
    });
  }
  // Sets hold strings or enums; pairs and scalars of other kinds have no floats.
}

}  // namespace

HistoryConfig finite_copy(const HistoryConfig& config) {
  HistoryConfig out = config;
  make_finite(out, HistoryConfig{});
  return out;
}

}  // namespace client::history
