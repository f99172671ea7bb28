// A fuzz entry that crashes on the input "crash" and accepts every other: the replay main must
// fail on it, and on a corpus that is not there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (std::string_view(reinterpret_cast<const char*>(data), size) == "crash") std::abort();
  return 0;
}
