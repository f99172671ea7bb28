#pragma once
// The rows of the codec's table of edge cases (codec_test.cpp): each names a case of the format
// and checks it.
#include <functional>
#include <vector>

namespace codec_test {

struct EdgeCase {
  const char* what;
  std::function<void()> check;
};

// The rows about reading: extra and missing bytes, bad tags, huge counts, enumeration indexes
// and repeated or reordered map entries.
std::vector<EdgeCase> reading_edge_cases();

}  // namespace codec_test
