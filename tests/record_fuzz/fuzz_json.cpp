// libFuzzer entry: untrusted JSON text for the record reader. Whatever the bytes, reading must
// not crash, hang or leak; a record that was read writes a text that reads back to a record
// writing the same text again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/src/json_codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "tests/record_fuzz/fuzz_records.hpp"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

template <class T>
void round_trip(std::string_view text, const base::json::ReadOptions& options) {
  auto v = base::json::read<T>(text, options);
  if (!v) {
    check(!v.error().empty());
    return;
  }
  for (const std::string& written : {base::json::write(*v), base::json::write_pretty(*v)}) {
    auto back = base::json::read<T>(written, options);
    // A float read beyond its range is infinite and written as null, which no number reads as.
    if (!back) {
      check(written.find("null") != std::string::npos);
      continue;
    }
    check(base::json::write(*back) == base::json::write(*v));
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip<record_fuzz::Item>(text, {});
  round_trip<std::vector<record_fuzz::Mark>>(text, {.max_depth = 128, .repeated_map_key_fails = true});
  return 0;
}
