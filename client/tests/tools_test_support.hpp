/*
 * Each helper that touches a document opens a transaction of its own. `put` encodes a typed record
 * and files it under the record's id, while `put_raw` takes the key and the value as given, so a
 * test can also store something that is no encoded record.
 */
#pragma once
// Small fixtures of the annotation tools' tests: records written into a document the way the
// tools write them.
#include <string>
#include <string_view>

#include "client/src/tools/markup_codec.hpp"
#include "platform/src/crdt/doc.hpp"

namespace tools_test {

namespace crdt = platform::crdt;

template <class R>
void put(crdt::Doc& doc, std::string_view map, const R& r) {
  auto txn = doc.transact_mut();
  auto m = txn->get_or_insert_map(map);
  m.insert(*txn, r.id, crdt::Value::bytes(client::canvas::view_frame::encode(r)));
}

inline void put_raw(crdt::Doc& doc, std::string_view map, std::string_view key, crdt::Value v) {
  auto txn = doc.transact_mut();
  auto m = txn->get_or_insert_map(map);
  m.insert(*txn, key, std::move(v));
}

inline bool has(const crdt::Doc& doc, std::string_view map, std::string_view key) {
  auto m = doc.get_map(map);
  // A document without the map answers as one without the key.
  if (!m) return false;
  auto txn = doc.transact();
  return m->contains_key(*txn, key);
}

// Fields not set here keep the defaults of StrokeData.
inline client::model::StrokeData stroke(std::string id, std::string author, std::vector<client::model::Point> pts,
                                        uint16_t page = 0, float thickness = 2) {
  client::model::StrokeData s;
  s.id = std::move(id);
  s.author = std::move(author);
  s.page_index = page;
  s.points = std::move(pts);
  s.thickness = thickness;
  return s;
}

}  // namespace tools_test
