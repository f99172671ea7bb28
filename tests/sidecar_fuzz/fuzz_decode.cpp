// libFuzzer entry: untrusted sidecar bytes. Whatever they hold, decoding must not crash, hang or
// leak; a state that decodes must encode to bytes that decode strictly to the same state; the
// archive conversions must give bytes that decode again; reading the bytes from a file gives what
// decoding them gives.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace sc = client::sidecar;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  auto state = sc::decode_sidecar(input);
  if (state) {
    const auto bytes = sc::encode_sidecar(*state);
    check(bytes.size() == sc::sidecar_size(*state));
    auto again = base::decode_strict<sc::SidecarState>(bytes);
    check(again.has_value());
    // NaN floats compare unequal; compare the bytes instead.
    check(sc::encode_sidecar(*again) == bytes);
  }
  if (auto p = sc::prefix_len(input)) {
    check(*p <= size);
    if (auto stripped = sc::without_authorship_log(input, *p)) check(stripped->size() <= size);
  }
  if (auto t = sc::transcode(input, sc::ZorvLayout::Android)) check(sc::decode_sidecar(*t).has_value());
  static const std::string file = "sidecar-fuzz-" + std::to_string(::getpid()) + ".zorv";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto loaded = sc::load_sidecar(file);
  check(loaded.has_value() == state.has_value());
  if (loaded) check(sc::encode_sidecar(*loaded) == sc::encode_sidecar(*state));
  return 0;
}
