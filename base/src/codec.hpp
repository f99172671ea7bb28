#pragma once
// The binary record codec of annotation records, the sidecar and document items. Driven by the expected type: fixed-width
// little-endian numbers, u64 lengths and counts, u32 variant indexes, one tag byte for an
// optional; a record is its fields in order (base/src/fields.hpp) with nothing around them.
//
//   std::vector<uint8_t> bytes = base::encode_record(value);   // sizes once, allocates once
//   uint64_t n = base::encoded_size(value);                      // never fails
//   base::Result<void> w = base::encode_into(value, file);       // an I/O failure is returned
//   base::Result<T> a = base::decode_lenient<T>(bytes);          // bytes after the value ignored
//   base::Result<T> b = base::decode_strict<T>(bytes);           // ... or a trailing-bytes error
//
// Supported types: bool, the fixed-width integers, float, double, std::string (UTF-8 checked on
// read), std::vector<T> (std::vector<uint8_t> is the byte string), std::set / std::unordered_set,
// std::map / std::unordered_map, std::optional, std::array, std::pair, std::tuple, records and
// newtypes, NamedEnum enums (u32 index), std::variant (u32 index, then the alternative: its fields
// for a record, nothing for an empty record or std::monostate) and std::monostate.
//
// Writing: std::map and std::set are written in their order; the unordered containers are written
// sorted by key (operator<), so equal data gives equal bytes (DESIGN.md). Reading accepts any
// order; a repeated map key keeps the later value, a repeated set element counts once.
//
// Reading reserves at most 1 MiB of elements up front for a list, set or map, however large the
// stated count; a text or byte string whose stated length exceeds the bytes left fails before
// anything is allocated. The decode failures are the six of DecodeFailure, plus one
// guard of our own: records or variants nested more than kMaxDepth (512) levels deep fail as
// too_deep, so that damaged data for a self-containing record cannot exhaust the stack.
//
// Error sentences: "The data ended before the value was complete.", "An optional value's tag
// byte was 2; ...", "A true-or-false value's byte was 2; ...", "A text string in the data is not
// valid UTF-8.", serde's "invalid value: integer `5`, expected variant index 0 <= i < 5" (the
// annotation readers rely on it) and "The data has 3 bytes left over after the value."
//
// Speed: encode_record measures (a size pass that adds constants for fixed-size records and
// multiplies for lists of them), allocates once and writes with memcpy; lists and arrays of
// numbers are copied as one block both ways.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"

namespace base {

// The six ways a decoding fails.
enum class DecodeFailure : uint8_t {
  end_of_input,        // 1. the input ended before a value was complete
  bad_option_tag,      // 2. an optional's tag byte was neither 0 nor 1
  bad_bool,            // 3. a bool byte was neither 0 nor 1
  bad_utf8,            // 4. a text string was not valid UTF-8
  bad_variant_index,   // 5. a variant index not below the number of variants
  trailing_bytes,      // 6. strict reader only: bytes remain after the value
  // Not one of the format's own conditions: a guard for record types that contain themselves (through a
  // list or a variant), so that damaged data cannot exhaust the stack. No record of this system
  // nests anywhere near kMaxDepth levels.
  too_deep,
};

namespace codec_detail {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool valid_utf8(const uint8_t* p, std::size_t n) noexcept;

// What went wrong, as a sentence. `detail` is the byte or index read, `count` the number of
// variants (for bad_variant_index) or of bytes left (for trailing_bytes).
std::string failure_text(DecodeFailure f, uint64_t detail, uint64_t count);

// An I/O error of the output stream as a sentence.
std::string stream_error_text(int saved_errno);

inline constexpr std::size_t kReserveBytes = 1u << 20;  // 1 MiB of elements reserved at most
inline constexpr uint32_t kMaxDepth = 512;  // records and variants nested inside each other

template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T> struct is_set : std::false_type {};
template <class T, class C, class A> struct is_set<std::set<T, C, A>> : std::true_type {};
template <class T> struct is_uset : std::false_type {};
template <class T, class H, class E, class A>
struct is_uset<std::unordered_set<T, H, E, A>> : std::true_type {};
template <class T> struct is_map : std::false_type {};
template <class K, class V, class C, class A> struct is_map<std::map<K, V, C, A>> : std::true_type {};
template <class T> struct is_umap : std::false_type {};
template <class K, class V, class H, class E, class A>
struct is_umap<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_std_array : std::false_type {};
template <class T, std::size_t N> struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T> struct is_pair : std::false_type {};
template <class A, class B> struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T> struct is_tuple : std::false_type {};
template <class... A> struct is_tuple<std::tuple<A...>> : std::true_type {};
template <class T> struct is_variant : std::false_type {};
template <class... A> struct is_variant<std::variant<A...>> : std::true_type {};

template <class T>
inline constexpr bool is_number_v =
    (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_same_v<T, float> ||
    std::is_same_v<T, double>;

// Numbers whose in-memory bytes are their encoding (so a block of them copies at once).
template <class T>
inline constexpr bool is_raw_v = is_number_v<T> && std::endian::native == std::endian::little;

template <class T> struct always_false : std::false_type {};

inline constexpr std::size_t kVariable = static_cast<std::size_t>(-1);

// The encoded size of T when every value of T has the same size, else kVariable.
template <class T>
constexpr std::size_t fixed_size();
// The smallest encoded size of any value of T.
template <class T>
constexpr std::size_t min_size();

template <class Tuple, std::size_t... I>
constexpr std::size_t fixed_sum(std::index_sequence<I...>) {
  std::size_t total = 0;
  bool variable = false;
  ((fixed_size<std::tuple_element_t<I, Tuple>>() == kVariable
        ? void(variable = true)
        : void(total += fixed_size<std::tuple_element_t<I, Tuple>>())),
   ...);
  return variable ? kVariable : total;
}
template <class Tuple, std::size_t... I>
constexpr std::size_t min_sum(std::index_sequence<I...>) {
  return (std::size_t{0} + ... + min_size<std::tuple_element_t<I, Tuple>>());
}
template <class... A>
constexpr std::size_t min_alt(std::variant<A...>*) {
  return std::min({min_size<A>()...});
}

template <class T>
constexpr std::size_t fixed_size() {
  if constexpr (std::is_same_v<T, bool> || is_number_v<T>) return sizeof(T);
  else if constexpr (NamedEnum<T>) return 4;
  else if constexpr (std::is_same_v<T, std::monostate>) return 0;
  else if constexpr (is_std_array<T>::value) {
    constexpr std::size_t e = fixed_size<typename T::value_type>();
    return e == kVariable ? kVariable : e * std::tuple_size_v<T>;
  } else if constexpr (is_pair<T>::value || is_tuple<T>::value)
    return fixed_sum<T>(std::make_index_sequence<std::tuple_size_v<T>>{});
  else if constexpr (Record<T>) {
    using F = field_types<T>;
    return fixed_sum<F>(std::make_index_sequence<std::tuple_size_v<F>>{});
  } else return kVariable;
}

template <class T>
constexpr std::size_t min_size() {
  if constexpr (fixed_size<T>() != kVariable) return fixed_size<T>();
  else if constexpr (std::is_same_v<T, std::string> || is_vector<T>::value || is_set<T>::value ||
                     is_uset<T>::value || is_map<T>::value || is_umap<T>::value)
    return 8;
  else if constexpr (is_optional<T>::value) return 1;
  else if constexpr (is_std_array<T>::value)
    return min_size<typename T::value_type>() * std::tuple_size_v<T>;
  else if constexpr (is_pair<T>::value || is_tuple<T>::value)
    return min_sum<T>(std::make_index_sequence<std::tuple_size_v<T>>{});
  else if constexpr (Record<T>) {
    using F = field_types<T>;
    return min_sum<F>(std::make_index_sequence<std::tuple_size_v<F>>{});
  } else if constexpr (is_variant<T>::value) return 4 + min_alt(static_cast<T*>(nullptr));
  else return 0;
}

// How many elements of in-memory size `elem` to reserve for a stated count.
constexpr std::size_t reserve_count(uint64_t count, std::size_t elem) {
  const uint64_t cap = kReserveBytes / (elem == 0 ? 1 : elem);
  return static_cast<std::size_t>(count < cap ? count : (cap == 0 ? 1 : cap));
}

// What one element of a hash container is counted as for the reservation: at least 16 bytes, so
// that the bucket array reserved (a pointer a bucket, rounded up to a prime) stays below 1 MiB.
template <class E>
constexpr std::size_t hashed_size() {
  return sizeof(E) < 16 ? 16 : sizeof(E);
}

template <class N>
inline void store_le(uint8_t* p, N v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof(N));
  } else {
    using U = std::conditional_t<sizeof(N) == 1, uint8_t,
              std::conditional_t<sizeof(N) == 2, uint16_t,
              std::conditional_t<sizeof(N) == 4, uint32_t, uint64_t>>>;
    U u;
    std::memcpy(&u, &v, sizeof(N));
    for (std::size_t i = 0; i < sizeof(N); ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
  }
}

template <class N>
inline N load_le(const uint8_t* p) {
  N v;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof(N));
  } else {
    using U = std::conditional_t<sizeof(N) == 1, uint8_t,
              std::conditional_t<sizeof(N) == 2, uint16_t,
              std::conditional_t<sizeof(N) == 4, uint32_t, uint64_t>>>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(N); ++i) u |= static_cast<U>(p[i]) << (8 * i);
    std::memcpy(&v, &u, sizeof(N));
  }
  return v;
}

// ---- sinks: measuring, into memory, into a stream ----

struct SizeSink {
  uint64_t n = 0;
  void bytes(const void*, std::size_t k) { n += k; }
  template <class N> void num(N) { n += sizeof(N); }
};

struct MemorySink {
  uint8_t* p;
  void bytes(const void* s, std::size_t k) {
    if (k) std::memcpy(p, s, k);
    p += k;
  }
  template <class N> void num(N v) {
    store_le(p, v);
    p += sizeof(N);
  }
};

// Buffers small writes (one stream call per 16 KiB); large blocks go straight to the stream.
class StreamSink {
 public:
  explicit StreamSink(std::ostream& os) : os_(os) {}
  void bytes(const void* s, std::size_t k) {
    if (failed_) return;
    if (k <= sizeof(buf_) - used_) {
      if (k) std::memcpy(buf_ + used_, s, k);
      used_ += k;
      return;
    }
    flush();
    if (failed_) return;
    if (k <= sizeof(buf_) / 2) {
      std::memcpy(buf_, s, k);
      used_ = k;
    } else {
      write_out(s, k);
    }
  }
  template <class N> void num(N v) {
    if (failed_) return;
    if (sizeof(buf_) - used_ < sizeof(N)) {
      flush();
      if (failed_) return;
    }
    store_le(buf_ + used_, v);
    used_ += sizeof(N);
  }
  // Writes what is buffered; false (with the error kept) on the first failed write.
  void flush() {
    if (failed_ || used_ == 0) return;
    write_out(buf_, used_);
    used_ = 0;
  }
  bool failed() const { return failed_; }
  int saved_errno() const { return errno_; }

 private:
  void write_out(const void* s, std::size_t k);  // codec.cpp
  std::ostream& os_;
  std::size_t used_ = 0;
  bool failed_ = false;
  int errno_ = 0;
  uint8_t buf_[16384];
};

// ---- the writer, one function for the three sinks ----

template <class S, class T>
void put(S& s, const T& v);

// The key of a container element: the key of a map entry, the element itself of a set.
template <class C, class E>
const auto& element_key(const E& e) {
  if constexpr (requires { typename C::mapped_type; }) return e.first;
  else return e;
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
    std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
      return a.substr(x.off, x.len) < a.substr(y.off, y.len);
    });
    for (const Item& it : items) out.push_back(it.e);
  } else if constexpr (std::is_arithmetic_v<K> || std::is_enum_v<K>) {
    std::vector<std::pair<K, const E*>> items;
    items.reserve(c.size());
    for (const auto& e : c) items.emplace_back(element_key<C>(e), &e);
    std::sort(items.begin(), items.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& it : items) out.push_back(it.second);
  } else {
    for (const auto& e : c) out.push_back(&e);
    std::sort(out.begin(), out.end(),
              [](const E* x, const E* y) { return element_key<C>(*x) < element_key<C>(*y); });
  }
  return out;
}

template <class S, class C>
void put_sorted_set(S& s, const C& c) {
  s.num(static_cast<uint64_t>(c.size()));
  for (auto* e : sorted_elements(c)) put(s, *e);
}

template <class S, class C>
void put_sorted_map(S& s, const C& c) {
  s.num(static_cast<uint64_t>(c.size()));
  for (auto* e : sorted_elements(c)) {
    put(s, e->first);
    put(s, e->second);
  }
}

template <class S, class T>
void put(S& s, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    s.num(static_cast<uint8_t>(v ? 1 : 0));
  } else if constexpr (is_number_v<T>) {
    s.num(v);
  } else if constexpr (NamedEnum<T>) {
    s.num(static_cast<uint32_t>(v));
  } else if constexpr (std::is_same_v<T, std::string>) {
    s.num(static_cast<uint64_t>(v.size()));
    s.bytes(v.data(), v.size());
  } else if constexpr (is_vector<T>::value) {
    using E = typename T::value_type;
    s.num(static_cast<uint64_t>(v.size()));
    if constexpr (std::is_same_v<S, SizeSink> && fixed_size<E>() != kVariable) {
      s.n += static_cast<uint64_t>(v.size()) * fixed_size<E>();
    } else if constexpr (is_raw_v<E>) {
      s.bytes(v.data(), v.size() * sizeof(E));
    } else if constexpr (std::is_same_v<E, bool>) {
      for (bool e : v) put(s, e);
    } else {
      for (const auto& e : v) put(s, e);
    }
  } else if constexpr (is_set<T>::value || is_map<T>::value) {
    s.num(static_cast<uint64_t>(v.size()));
    if constexpr (std::is_same_v<S, SizeSink> && fixed_size<typename T::value_type>() != kVariable &&
                  is_set<T>::value) {
      s.n += static_cast<uint64_t>(v.size()) * fixed_size<typename T::value_type>();
    } else {
      for (const auto& e : v) {
        if constexpr (is_map<T>::value) {
          put(s, e.first);
          put(s, e.second);
        } else {
          put(s, e);
        }
      }
    }
  } else if constexpr (is_uset<T>::value || is_umap<T>::value) {
    if constexpr (std::is_same_v<S, SizeSink>) {  // order does not change the size
      s.num(static_cast<uint64_t>(v.size()));
      for (const auto& e : v) {
        if constexpr (is_umap<T>::value) {
          put(s, e.first);
          put(s, e.second);
        } else {
          put(s, e);
        }
      }
    } else if constexpr (is_umap<T>::value) {
      put_sorted_map(s, v);
    } else {
      put_sorted_set(s, v);
    }
  } else if constexpr (is_optional<T>::value) {
    if (v) {
      s.num(uint8_t{1});
      put(s, *v);
    } else {
      s.num(uint8_t{0});
    }
  } else if constexpr (is_std_array<T>::value) {
    using E = typename T::value_type;
    if constexpr (is_raw_v<E>) s.bytes(v.data(), v.size() * sizeof(E));
    else for (const auto& e : v) put(s, e);
  } else if constexpr (is_pair<T>::value || is_tuple<T>::value) {
    std::apply([&](const auto&... e) { (put(s, e), ...); }, v);
  } else if constexpr (std::is_same_v<T, std::monostate>) {
  } else if constexpr (Record<T>) {
    if constexpr (std::is_same_v<S, SizeSink> && fixed_size<T>() != kVariable) {
      s.n += fixed_size<T>();
    } else {
      std::apply([&](const auto&... f) { (put(s, f), ...); }, field_tie(v));
    }
  } else if constexpr (is_variant<T>::value) {
    s.num(static_cast<uint32_t>(v.index()));
    std::visit([&](const auto& alt) { put(s, alt); }, v);
  } else {
    static_assert(always_false<T>::value, "base::codec: unsupported type");
  }
}

// ---- the reader ----

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  DecodeFailure failure = DecodeFailure::end_of_input;
  uint64_t detail = 0;
  uint64_t count = 0;
  uint32_t depth = 0;

  std::size_t left() const { return static_cast<std::size_t>(end - p); }
  bool fail(DecodeFailure f, uint64_t d = 0, uint64_t c = 0) {
    failure = f;
    detail = d;
    count = c;
    return false;
  }
  bool need(uint64_t k) { return k <= left() || fail(DecodeFailure::end_of_input); }
  template <class N> bool num(N& v) {
    if (!need(sizeof(N))) return false;
    v = load_le<N>(p);
    p += sizeof(N);
    return true;
  }
};

// Empty elements carry no bytes; a count of them beyond this cannot be a record of this system.
inline constexpr uint64_t kMaxEmptyElements = 1u << 20;

template <class T>
bool get(Reader& r, T& v);

template <class T>
bool get_count(Reader& r, uint64_t& n) {
  if (!r.num(n)) return false;
  if constexpr (min_size<T>() == 0) {
    if (n > kMaxEmptyElements) return r.fail(DecodeFailure::end_of_input);
  }
  return true;
}

template <class V, std::size_t... I>
bool get_alternative(Reader& r, V& v, uint32_t idx, std::index_sequence<I...>) {
  bool ok = false;
  (void)((idx == I ? (ok = get(r, v.template emplace<I>()), true) : false) || ...);
  return ok;
}

template <class T>
bool get(Reader& r, T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    uint8_t b;
    if (!r.num(b)) return false;
    if (b > 1) return r.fail(DecodeFailure::bad_bool, b);
    v = b == 1;
    return true;
  } else if constexpr (is_number_v<T>) {
    return r.num(v);
  } else if constexpr (NamedEnum<T>) {
    uint32_t i;
    if (!r.num(i)) return false;
    if (i >= enum_count<T>()) return r.fail(DecodeFailure::bad_variant_index, i, enum_count<T>());
    v = static_cast<T>(i);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    uint64_t n;
    if (!r.num(n) || !r.need(n)) return false;
    if (!valid_utf8(r.p, static_cast<std::size_t>(n))) return r.fail(DecodeFailure::bad_utf8);
    v.assign(reinterpret_cast<const char*>(r.p), static_cast<std::size_t>(n));
    r.p += n;
    return true;
  } else if constexpr (is_vector<T>::value) {
    using E = typename T::value_type;
    uint64_t n;
    if (!get_count<E>(r, n)) return false;
    v.clear();
    if constexpr (is_raw_v<E>) {
      // The whole block must be there before anything is allocated.
      if (n > r.left() / sizeof(E)) return r.fail(DecodeFailure::end_of_input);
      v.resize(static_cast<std::size_t>(n));
      if (n) std::memcpy(v.data(), r.p, static_cast<std::size_t>(n) * sizeof(E));
      r.p += n * sizeof(E);
      return true;
    } else {
      v.reserve(reserve_count(n, sizeof(E)));
      for (uint64_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<E, bool>) {  // std::vector<bool> has no bool& to read into
          bool b = false;
          if (!get(r, b)) return false;
          v.push_back(b);
        } else {
          if (!get(r, v.emplace_back())) return false;
        }
      }
      return true;
    }
  } else if constexpr (is_set<T>::value || is_uset<T>::value) {
    using E = typename T::value_type;
    uint64_t n;
    if (!get_count<E>(r, n)) return false;
    v.clear();
    if constexpr (is_uset<T>::value) v.reserve(reserve_count(n, hashed_size<E>()));
    for (uint64_t i = 0; i < n; ++i) {
      E e{};
      if (!get(r, e)) return false;
      v.insert(std::move(e));
    }
    return true;
  } else if constexpr (is_map<T>::value || is_umap<T>::value) {
    using K = typename T::key_type;
    using M = typename T::mapped_type;
    uint64_t n;
    if (!get_count<std::pair<K, M>>(r, n)) return false;
    v.clear();
    if constexpr (is_umap<T>::value) v.reserve(reserve_count(n, hashed_size<typename T::value_type>()));
    for (uint64_t i = 0; i < n; ++i) {
      K k{};
      M m{};
      if (!get(r, k) || !get(r, m)) return false;
      v.insert_or_assign(std::move(k), std::move(m));  // a repeated key: the later value wins
    }
    return true;
  } else if constexpr (is_optional<T>::value) {
    uint8_t tag;
    if (!r.num(tag)) return false;
    if (tag == 0) {
      v.reset();
      return true;
    }
    if (tag != 1) return r.fail(DecodeFailure::bad_option_tag, tag);
    return get(r, v.emplace());
  } else if constexpr (is_std_array<T>::value) {
    using E = typename T::value_type;
    if constexpr (is_raw_v<E>) {
      if (!r.need(sizeof(T))) return false;
      std::memcpy(v.data(), r.p, sizeof(E) * v.size());
      r.p += sizeof(E) * v.size();
      return true;
    } else {
      for (auto& e : v)
        if (!get(r, e)) return false;
      return true;
    }
  } else if constexpr (is_pair<T>::value || is_tuple<T>::value) {
    return std::apply([&](auto&... e) { return (get(r, e) && ...); }, v);
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    return true;
  } else if constexpr (Record<T>) {
    if constexpr (field_count<T>() == 0) {
      return true;
    } else {
      if (++r.depth > kMaxDepth) return r.fail(DecodeFailure::too_deep);
      const bool ok = std::apply([&](auto&... f) { return (get(r, f) && ...); }, field_tie(v));
      --r.depth;
      return ok;
    }
  } else if constexpr (is_variant<T>::value) {
    uint32_t i;
    if (!r.num(i)) return false;
    constexpr std::size_t n = std::variant_size_v<T>;
    if (i >= n) return r.fail(DecodeFailure::bad_variant_index, i, n);
    if (++r.depth > kMaxDepth) return r.fail(DecodeFailure::too_deep);
    const bool ok = get_alternative(r, v, i, std::make_index_sequence<n>{});
    --r.depth;
    return ok;
  } else {
    static_assert(always_false<T>::value, "base::codec: unsupported type");
  }
}

template <class T>
Result<T> decode(std::span<const uint8_t> bytes, bool strict, DecodeFailure* kind,
                 std::size_t* consumed = nullptr) {
  Reader r{bytes.data(), bytes.data() + bytes.size()};
  T value{};
  bool ok = get(r, value);
  if (ok && strict && r.p != r.end) ok = r.fail(DecodeFailure::trailing_bytes, 0, r.left());
  if (!ok) {
    if (kind) *kind = r.failure;
    return err(failure_text(r.failure, r.detail, r.count));
  }
  if (consumed) *consumed = static_cast<std::size_t>(r.p - bytes.data());
  return value;
}

}  // namespace codec_detail

// The number of bytes the encoding of v takes, without producing them.
template <class T>
uint64_t encoded_size(const T& v) {
  codec_detail::SizeSink s;
  codec_detail::put(s, v);
  return s.n;
}

// The encoding of v in a new vector: measured first, allocated once, then written.
template <class T>
std::vector<uint8_t> encode_record(const T& v) {
  std::vector<uint8_t> out(static_cast<std::size_t>(encoded_size(v)));
  codec_detail::MemorySink s{out.data()};
  codec_detail::put(s, v);
  return out;
}

// Appends the encoding of v to `out` (one growth of the vector).
template <class T>
void encode_append(const T& v, std::vector<uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(encoded_size(v)));
  codec_detail::MemorySink s{out.data() + at};
  codec_detail::put(s, v);
}

// Writes the encoding of v to the stream while producing it (no copy of the whole encoding is
// kept). The first failed write stops the encoding and is returned; what was written before it
// stays in the stream. The stream is flushed at the end.
template <class T>
Result<void> encode_into(const T& v, std::ostream& os) {
  codec_detail::StreamSink s(os);
  codec_detail::put(s, v);
  s.flush();
  if (!s.failed()) {
    os.flush();
    if (!os) return err(codec_detail::stream_error_text(0));
    return ok();
  }
  return err(codec_detail::stream_error_text(s.saved_errno()));
}

// Decodes one T from the start of bytes; bytes after it are ignored. On failure, *kind (when
// given) receives which of the six conditions it was.
template <class T>
Result<T> decode_lenient(std::span<const uint8_t> bytes, DecodeFailure* kind = nullptr) {
  return codec_detail::decode<T>(bytes, false, kind);
}

// As decode_lenient, and tells how many bytes the value took (the rest follows it).
template <class T>
Result<T> decode_prefix(std::span<const uint8_t> bytes, std::size_t& consumed,
                        DecodeFailure* kind = nullptr) {
  return codec_detail::decode<T>(bytes, false, kind, &consumed);
}

// As decode_lenient, then fails when at least one byte remains after the value.
template <class T>
Result<T> decode_strict(std::span<const uint8_t> bytes, DecodeFailure* kind = nullptr) {
  return codec_detail::decode<T>(bytes, true, kind);
}

}  // namespace base
