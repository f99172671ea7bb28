#pragma once
// Every live entry of every root map of a document, as one line of text, for comparing
// documents in tests.
#include <string>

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

}  // namespace platform::crdt::testing
