#pragma once
// The binary record codec of annotation records, the sidecar and document items. Driven by the
// expected type: fixed-width little-endian numbers, u64 lengths and counts, u32 variant indexes,
// one tag byte for an optional; a record is its fields in order (base/src/fields.hpp) with nothing
// around them.
//
//   std::vector<uint8_t> bytes = base::encode_record(value);   // sizes once, allocates once
//   uint64_t n = base::encoded_size(value);                      // never fails
//   base::Result<void> w = base::encode_into(value, file);       // an I/O failure is returned
//   base::Result<T> a = base::decode_lenient<T>(bytes);          // bytes after the value ignored
//   base::Result<T> b = base::decode_strict<T>(bytes);           // ... or a trailing-bytes error
//
// This header only declares the codec. The templates are defined in base/src/codec_templates.hpp
// and instantiated for each record in its module's codec file, with
// TESSALINE_BINARY_CODEC(ns::Type) at global scope.
//
// Supported types: bool, the fixed-width integers, float, double, std::string (UTF-8 checked on
// read), std::vector<T> (std::vector<uint8_t> is the byte string), std::set / std::unordered_set,
// std::map / std::unordered_map, std::optional, std::array, std::pair, std::tuple, records and
// newtypes, NamedEnum enums (u32 index), std::variant (u32 index, then the alternative: its fields
// for a record, nothing for an empty record or std::monostate) and std::monostate.
//
// Writing: every map and set is written in its own iteration order (a hash table's is whatever its
// buckets give, so equal hash tables may give their entries in different orders); nothing is
// sorted. Reading accepts any order; a repeated map key keeps the later value, a repeated set
// element counts once.
//
// Reading reserves at most 1 MiB of elements up front for a list, set, map or byte string, however
// large the stated count; a text string whose stated length exceeds the bytes left fails before
// anything is allocated. The decode failures are the six of DecodeFailure. A type that contains
// itself is refused at compile time (damaged data could make its reading recurse without end).
//
// Error sentences: "The data ended before the value was complete.", "An optional value's tag
// byte was 2; ...", "A true-or-false value's byte was 2; ...", "A text string in the data is not
// valid UTF-8.", "invalid value: integer `5`, expected variant index 0 <= i < 5" (the annotation
// readers rely on that wording) and "The data has 3 bytes left over after the value."
//
// Speed: encode_record measures (a size pass that adds constants for fixed-size records and
// multiplies for lists of them), allocates once and writes with memcpy; lists and arrays of
// numbers are copied as one block both ways.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"

namespace base {

// The six ways a decoding fails.
enum class DecodeFailure : uint8_t {
  end_of_input,       // 1. the input ended before a value was complete
  bad_option_tag,     // 2. an optional's tag byte was neither 0 nor 1
  bad_bool,           // 3. a bool byte was neither 0 nor 1
  bad_utf8,           // 4. a text string was not valid UTF-8
  bad_variant_index,  // 5. a variant index not below the number of variants
  trailing_bytes,     // 6. strict reader only: bytes remain after the value
};

namespace codec_detail {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool valid_utf8(const uint8_t* p, std::size_t n) noexcept;

// What went wrong, as a sentence. `detail` is the byte or index read, `count` the number of
// variants (for bad_variant_index) or of bytes left (for trailing_bytes).
std::string failure_text(DecodeFailure f, uint64_t detail, uint64_t count);

// An I/O error of the output stream as a sentence.
std::string stream_error_text(int saved_errno);

}  // namespace codec_detail

// The number of bytes the encoding of v takes, without producing them.
template <class T>
uint64_t encoded_size(const T& v);

// The encoding of v in a new vector: measured first, allocated once, then written.
template <class T>
std::vector<uint8_t> encode_record(const T& v);

// Appends the encoding of v to `out` (one growth of the vector).
template <class T>
void encode_append(const T& v, std::vector<uint8_t>& out);

// Writes the encoding of v to the stream while producing it (no copy of the whole encoding is
// kept). The first failed write stops the encoding and is returned; what was written before it
// stays in the stream. The stream is flushed at the end.
template <class T>
Result<void> encode_into(const T& v, std::ostream& os);

// Decodes one T from the start of bytes; bytes after it are ignored. On failure, *kind (when
// given) receives which of the six conditions it was.
template <class T>
Result<T> decode_lenient(std::span<const uint8_t> bytes, DecodeFailure* kind = nullptr);

// As decode_lenient, and tells how many bytes the value took (the rest follows it).
template <class T>
Result<T> decode_prefix(std::span<const uint8_t> bytes, std::size_t& consumed, DecodeFailure* kind = nullptr);

// As decode_lenient, then fails when at least one byte remains after the value.
template <class T>
Result<T> decode_strict(std::span<const uint8_t> bytes, DecodeFailure* kind = nullptr);

}  // namespace base

// Instantiates the binary codec of T (a type named from the global scope).
#define TESSALINE_BINARY_CODEC(...)                                                                           \
  template uint64_t base::encoded_size<__VA_ARGS__>(const __VA_ARGS__&);                                      \
  template std::vector<uint8_t> base::encode_record<__VA_ARGS__>(const __VA_ARGS__&);                         \
  template void base::encode_append<__VA_ARGS__>(const __VA_ARGS__&, std::vector<uint8_t>&);                  \
  template base::Result<void> base::encode_into<__VA_ARGS__>(const __VA_ARGS__&, std::ostream&);              \
  template base::Result<__VA_ARGS__> base::decode_lenient<__VA_ARGS__>(std::span<const uint8_t>,              \
                                                                       base::DecodeFailure*);                 \
  template base::Result<__VA_ARGS__> base::decode_prefix<__VA_ARGS__>(std::span<const uint8_t>, std::size_t&, \
                                                                      base::DecodeFailure*);                  \
  template base::Result<__VA_ARGS__> base::decode_strict<__VA_ARGS__>(std::span<const uint8_t>, base::DecodeFailure*);
