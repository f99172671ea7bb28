#pragma once
// The rows of the codec's table of failure conditions (codec_failures_test.cpp): malformed input
// of each kind, read by the lenient reader of one type, and the failure it must give.
#include <functional>
#include <string>
#include <vector>

#include "base/tests/codec_test_support.hpp"

namespace codec_test {

struct FailureCase {
  const char* what;
  std::function<base::Result<bool>(const Bytes&)> decode;  // true when the value was read
  Bytes input;
  base::DecodeFailure want;
};

template <class T>
std::function<base::Result<bool>(const Bytes&)> lenient_as() {
  return [](const Bytes& b) -> base::Result<bool> {
    base::DecodeFailure f{};
    auto r = base::decode_lenient<T>(b, &f);
    if (r.has_value()) return true;
    return base::err(std::to_string(static_cast<int>(f)) + "|" + r.error());
  };
}

// The rows of bytes no reader takes: bad option tags and bool bytes, invalid UTF-8, variant
// indexes out of range, and records nested deeper than the guard.
std::vector<FailureCase> bad_byte_failure_cases();

}  // namespace codec_test
