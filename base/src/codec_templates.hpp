#pragma once
// The templates of the binary record codec declared in base/src/codec.hpp. Include this header
// only in a module's codec file (and in tests), then instantiate with TESSALINE_BINARY_CODEC.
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

#include "base/src/codec.hpp"
#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "base/src/type_kinds.hpp"

namespace base {

namespace codec_detail {

// The type kinds (is_vector, is_optional, ...) and the sorted order of hash containers.
using namespace ::base::kinds;

inline constexpr std::size_t kReserveBytes = 1u << 20;  // 1 MiB of elements reserved at most

// Numbers whose in-memory bytes are their encoding (so a block of them copies at once).
template <class T>
inline constexpr bool is_raw_v = is_number_v<T>&& std::endian::native == std::endian::little;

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
// The same sums over a record's member types (a bare pack of them).
template <class... F>
constexpr std::size_t fixed_sum_of(fields_detail::type_list<F...>) {
  std::size_t total = 0;
  bool variable = false;
  ((fixed_size<F>() == kVariable ? void(variable = true) : void(total += fixed_size<F>())), ...);
  return variable ? kVariable : total;
}
template <class... F>
constexpr std::size_t min_sum_of(fields_detail::type_list<F...>) {
  return (std::size_t{0} + ... + min_size<F>());
}
template <class... A>
constexpr std::size_t min_alt(std::variant<A...>*) {
  return std::min({min_size<A>()...});
}

template <class T>
constexpr std::size_t fixed_size() {
  if constexpr (std::is_same_v<T, bool> || is_number_v<T>)
    return sizeof(T);
  else if constexpr (NamedEnum<T>)
    return 4;
  else if constexpr (std::is_same_v<T, std::monostate>)
    return 0;
  else if constexpr (is_std_array<T>::value) {
    constexpr std::size_t e = fixed_size<typename T::value_type>();
    return e == kVariable ? kVariable : e * std::tuple_size_v<T>;
  } else if constexpr (is_pair<T>::value || is_tuple<T>::value)
    return fixed_sum<T>(std::make_index_sequence<std::tuple_size_v<T>>{});
  else if constexpr (Record<T>)
    return fixed_sum_of(field_type_list<T>{});
  else
    return kVariable;
}

template <class T>
constexpr std::size_t min_size() {
  if constexpr (fixed_size<T>() != kVariable)
    return fixed_size<T>();
  else if constexpr (std::is_same_v<T, std::string> || is_vector<T>::value || is_set<T>::value || is_uset<T>::value ||
                     is_map<T>::value || is_umap<T>::value)
    return 8;
  else if constexpr (is_optional<T>::value)
    return 1;
  else if constexpr (is_std_array<T>::value)
    return min_size<typename T::value_type>() * std::tuple_size_v<T>;
  else if constexpr (is_pair<T>::value || is_tuple<T>::value)
    return min_sum<T>(std::make_index_sequence<std::tuple_size_v<T>>{});
  else if constexpr (Record<T>)
    return min_sum_of(field_type_list<T>{});
  else if constexpr (is_variant<T>::value)
    return 4 + min_alt(static_cast<T*>(nullptr));
  else
    return 0;
}

// How deep records and variants nest inside T. A type that contains itself (through a list or a
// map) has no end to it, and the reader refuses it at compile time: reading one would recurse as
// deep as damaged data says. No record of this system contains itself.
template <class T>
constexpr std::size_t nesting();
template <class Tuple, std::size_t... I>
constexpr std::size_t nesting_max(std::index_sequence<I...>) {
  return std::max({std::size_t{0}, nesting<std::tuple_element_t<I, Tuple>>()...});
}
template <class... F>
constexpr std::size_t nesting_max_of(fields_detail::type_list<F...>) {
  return std::max({std::size_t{0}, nesting<F>()...});
}
template <class... A>
constexpr std::size_t nesting_alt(std::variant<A...>*) {
  return std::max({std::size_t{0}, nesting<A>()...});
}
template <class T>
constexpr std::size_t nesting() {
  if constexpr (is_vector<T>::value || is_set<T>::value || is_uset<T>::value || is_optional<T>::value ||
                is_std_array<T>::value)
    return nesting<typename T::value_type>();
  else if constexpr (is_map<T>::value || is_umap<T>::value)
    return std::max(nesting<typename T::key_type>(), nesting<typename T::mapped_type>());
  else if constexpr (is_pair<T>::value || is_tuple<T>::value)
    return nesting_max<T>(std::make_index_sequence<std::tuple_size_v<T>>{});
  else if constexpr (Record<T>)
    return 1 + nesting_max_of(field_type_list<T>{});
  else if constexpr (is_variant<T>::value)
    return 1 + nesting_alt(static_cast<T*>(nullptr));
  else
    return 0;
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
    using U = std::conditional_t<
        sizeof(N) == 1, uint8_t,
        std::conditional_t<sizeof(N) == 2, uint16_t, std::conditional_t<sizeof(N) == 4, uint32_t, uint64_t>>>;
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
    using U = std::conditional_t<
        sizeof(N) == 1, uint8_t,
        std::conditional_t<sizeof(N) == 2, uint16_t, std::conditional_t<sizeof(N) == 4, uint32_t, uint64_t>>>;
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
  template <class N>
  void num(N) {
    n += sizeof(N);
  }
};

struct MemorySink {
  uint8_t* p;
  void bytes(const void* s, std::size_t k) {
    if (k) std::memcpy(p, s, k);
    p += k;
  }
  template <class N>
  void num(N v) {
    store_le(p, v);
    p += sizeof(N);
  }
};

// Buffers small writes (one stream call per 16 KiB); large blocks go straight to the stream.
class StreamSink {
 public:
  explicit StreamSink(std::ostream& os) : os_(os) {}
  // Defined once in codec.cpp, as flush is, so that the program's copy is the one the linker keeps.
  void bytes(const void* s, std::size_t k);
  template <class N>
  void num(N v) {
    if (failed_) return;
    if (sizeof(buf_) - used_ < sizeof(N)) {
      flush();
      if (failed_) return;
    }
    store_le(buf_ + used_, v);
    used_ += sizeof(N);
  }
  // Writes what is buffered; false (with the error kept) on the first failed write.
  void flush();  // codec.cpp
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
  } else if constexpr (is_set<T>::value || is_map<T>::value || is_uset<T>::value || is_umap<T>::value) {
    // In the container's own order: a hash table's is whatever its buckets give.
    s.num(static_cast<uint64_t>(v.size()));
    if constexpr (std::is_same_v<S, SizeSink> && fixed_size<typename T::value_type>() != kVariable &&
                  (is_set<T>::value || is_uset<T>::value)) {
      s.n += static_cast<uint64_t>(v.size()) * fixed_size<typename T::value_type>();
    } else {
      for (const auto& e : v) {
        if constexpr (is_map<T>::value || is_umap<T>::value) {
          put(s, e.first);
          put(s, e.second);
        } else {
          put(s, e);
        }
      }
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
    if constexpr (is_raw_v<E>)
      s.bytes(v.data(), v.size() * sizeof(E));
    else
      for (const auto& e : v) put(s, e);
  } else if constexpr (is_pair<T>::value || is_tuple<T>::value) {
    std::apply([&](const auto&... e) { (put(s, e), ...); }, v);
  } else if constexpr (std::is_same_v<T, std::monostate>) {
  } else if constexpr (Record<T>) {
    if constexpr (std::is_same_v<S, SizeSink> && fixed_size<T>() != kVariable) {
      s.n += fixed_size<T>();
    } else {
      for_each_field(v, [&](std::string_view, const auto& f) { put(s, f); });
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

  std::size_t left() const { return static_cast<std::size_t>(end - p); }
  bool fail(DecodeFailure f, uint64_t d = 0, uint64_t c = 0) {
    failure = f;
    detail = d;
    count = c;
    return false;
  }
  bool need(uint64_t k) { return k <= left() || fail(DecodeFailure::end_of_input); }
  template <class N>
  bool num(N& v) {
    if (!need(sizeof(N))) return false;
    v = load_le<N>(p);
    p += sizeof(N);
    return true;
  }
};

// Empty elements carry no bytes; a count of them beyond this cannot be a record of this system.
inline constexpr uint64_t kMaxEmptyElements = 1u << 20;

// True when reading a T can fail only by the input ending: numbers, and lists, arrays, pairs and
// records made of them. A bool, an optional's tag, a text's UTF-8 or a variant index can be wrong.
template <class T>
constexpr bool fails_only_at_end();
template <class Tuple, std::size_t... I>
constexpr bool all_fail_only_at_end(std::index_sequence<I...>) {
  return (true && ... && fails_only_at_end<std::tuple_element_t<I, Tuple>>());
}
template <class... F>
constexpr bool all_fields_fail_only_at_end(fields_detail::type_list<F...>) {
  return (true && ... && fails_only_at_end<F>());
}
template <class T>
constexpr bool fails_only_at_end() {
  if constexpr (is_number_v<T> || std::is_same_v<T, std::monostate>)
    return true;
  else if constexpr (is_vector<T>::value || is_set<T>::value || is_uset<T>::value || is_std_array<T>::value)
    return fails_only_at_end<typename T::value_type>();
  else if constexpr (is_map<T>::value || is_umap<T>::value)
    return fails_only_at_end<typename T::key_type>() && fails_only_at_end<typename T::mapped_type>();
  else if constexpr (is_pair<T>::value || is_tuple<T>::value)
    return all_fail_only_at_end<T>(std::make_index_sequence<std::tuple_size_v<T>>{});
  else if constexpr (Record<T>)
    return all_fields_fail_only_at_end(field_type_list<T>{});
  else
    return false;
}

template <class T>
bool get(Reader& r, T& v);

template <class T>
bool get_count(Reader& r, uint64_t& n) {
  if (!r.num(n)) return false;
  if constexpr (min_size<T>() == 0) {
    if (n > kMaxEmptyElements) return r.fail(DecodeFailure::end_of_input);
  } else if constexpr (fails_only_at_end<T>()) {
    // Every element takes at least min_size bytes and can fail only by running out of them: a
    // count the bytes left cannot hold fails before anything is reserved. Elements that can fail
    // otherwise are read one by one, so that the first fault in them is the one reported.
    if (n > r.left() / min_size<T>()) return r.fail(DecodeFailure::end_of_input);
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
      // At most 1 MiB of elements reserved up front; the block is copied in once it is all there.
      v.reserve(reserve_count(n, sizeof(E)));
      if (n > r.left() / sizeof(E)) return r.fail(DecodeFailure::end_of_input);
      const std::size_t k = static_cast<std::size_t>(n);
      v.resize(k);
      if (k) std::memcpy(v.data(), r.p, k * sizeof(E));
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
      bool ok = true;  // the first field that fails stops the reading
      for_each_field(v, [&](std::string_view, auto& f) { ok = ok && get(r, f); });
      return ok;
    }
  } else if constexpr (is_variant<T>::value) {
    uint32_t i;
    if (!r.num(i)) return false;
    constexpr std::size_t n = std::variant_size_v<T>;
    if (i >= n) return r.fail(DecodeFailure::bad_variant_index, i, n);
    return get_alternative(r, v, i, std::make_index_sequence<n>{});
  } else {
    static_assert(always_false<T>::value, "base::codec: unsupported type");
  }
}

template <class T>
Result<T> decode(std::span<const uint8_t> bytes, bool strict, DecodeFailure* kind, std::size_t* consumed = nullptr) {
  static_assert(nesting<T>() != kVariable, "base::codec: a type that contains itself");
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
Result<T> decode_lenient(std::span<const uint8_t> bytes, DecodeFailure* kind) {
  return codec_detail::decode<T>(bytes, false, kind);
}

// As decode_lenient, and tells how many bytes the value took (the rest follows it).
template <class T>
Result<T> decode_prefix(std::span<const uint8_t> bytes, std::size_t& consumed, DecodeFailure* kind) {
  return codec_detail::decode<T>(bytes, false, kind, &consumed);
}

// As decode_lenient, then fails when at least one byte remains after the value.
template <class T>
Result<T> decode_strict(std::span<const uint8_t> bytes, DecodeFailure* kind) {
  return codec_detail::decode<T>(bytes, true, kind);
}

}  // namespace base
