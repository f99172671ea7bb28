// libFuzzer entry: untrusted bytes for the binary record codec. Whatever the bytes, decoding must
// not crash, hang or allocate without bound; a value that was decoded encodes to bytes that
// decode again, in every writer (vector, append, stream) alike, and to as many bytes again (a
// hash table writes its entries in its own order, which a second table need not share).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <vector>

#include "base/src/codec_templates.hpp"
#include "tests/record_fuzz/fuzz_records.hpp"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

template <class T>
void round_trip(std::span<const uint8_t> input) {
  std::size_t used = 0;
  auto prefix = base::decode_prefix<T>(input, used);
  auto strict = base::decode_strict<T>(input);
  check(!strict || (prefix && used == input.size()));
  if (!prefix) return;
  check(used <= input.size());
  const std::vector<uint8_t> bytes = base::encode_record(*prefix);
  check(base::encoded_size(*prefix) == bytes.size());
  std::vector<uint8_t> appended = {7};
  base::encode_append(*prefix, appended);
  check(appended.size() == bytes.size() + 1 && std::equal(bytes.begin(), bytes.end(), appended.begin() + 1));
  std::ostringstream stream;
  check(base::encode_into(*prefix, stream).has_value());
  check(stream.str() == std::string(bytes.begin(), bytes.end()));
  auto again = base::decode_strict<T>(bytes);
  check(again.has_value());
  check(base::encoded_size(*again) == bytes.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  round_trip<record_fuzz::Item>(input);
  round_trip<std::vector<record_fuzz::Mark>>(input);
  return 0;
}
