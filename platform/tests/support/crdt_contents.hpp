#pragma once
// Every live entry of every root map of a document, as one line of text, for comparing
// documents in tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/crdt/doc.hpp"

namespace platform::crdt::testing {

inline std::string contents(const Doc& doc) {
  std::string out;
  auto txn = doc.transact();
  for (const auto& name : doc.root_names()) {
    auto m = doc.get_map(name);
    for (const auto& k : m->keys(*txn)) {
      const Value* v = m->get(*txn, k);
      out += name + "/" + k + "=" + (v ? v->debug_text() : "?") + ";";
    }
  }
  return out;
}

// Bytes as lowercase hexadecimal digits, and back (as the reference peer's cases are written).
inline std::string to_hex(const std::vector<uint8_t>& b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t c : b) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}
inline std::vector<uint8_t> from_hex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

}  // namespace platform::crdt::testing
