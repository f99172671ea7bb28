#pragma once
// Golden cases of the codec's containers made apart from the test that checks them
// (codec_golden_containers_test.cpp).
#include <vector>

#include "base/tests/codec_test_support.hpp"

namespace codec_test {

// Sets, arrays, pairs, tuples, hash maps and maps of lists.
std::vector<GoldenCase> more_container_golden_cases();

}  // namespace codec_test
