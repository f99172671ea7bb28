// libFuzzer entry: the text of a reading stored in a PDF, from outside. The first byte gives the
// page count the document would have. Whatever the text holds, reading it must not crash or read
// out of range; a reading it accepts must be written again and read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "score_reader/src/pdf/carried.hpp"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
constexpr std::string_view kPrint = "00000000000000aa";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t pages = data[0] % 4;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto read = score_reader::pdf::read_carried(text, pages, kPrint);
  if (!read) return 0;
  check(read->size() == pages);
  auto again = score_reader::pdf::carried_text(kPrint, *read);
  check(again.has_value());
  auto back = score_reader::pdf::read_carried(*again, pages, kPrint);
  check(back.has_value() && *back == *read);
  return 0;
}
