// The document values a mark's decode is tried on: the record's own bytes, the same bytes cut
// short, an empty buffer, and values that are no byte buffer at all. Only the first decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/src/crdt/doc.hpp"

namespace client::record_values {

struct RecordValueCase {
  const char* what;
  platform::crdt::Value value;
  bool decodes;
};

inline std::vector<RecordValueCase> record_value_cases(const std::vector<std::uint8_t>& good, const char* text) {
  const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  return {
      {"the record's bytes", platform::crdt::Value::bytes(good), true},
      {"bytes cut short", platform::crdt::Value::bytes(cut), false},
      {"no bytes", platform::crdt::Value::bytes({}), false},
      {"a text", platform::crdt::Value(text), false},
      {"a number", platform::crdt::Value(std::int64_t{7}), false},
      {"null", platform::crdt::Value::null(), false},
  };
}

}  // namespace client::record_values
