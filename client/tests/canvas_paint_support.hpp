#pragma once
// The stored bytes of a record for the painters' tests, which put records into a document to
// paint them: the record codec's own encoding, as its tool writes it on an unturned page. The
// tools' view frame makes the encoding of every record kind once; this declares only its writer
// (view_frame.hpp would bring every record's header along).
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "client/src/canvas/view_frame/view_turn.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::canvas::view_frame {
template <class R>
std::vector<uint8_t> encode(const R& r);
}  // namespace client::canvas::view_frame

namespace client::canvas::paint_testing {

template <class R>
std::vector<std::uint8_t> stored(const R& rec) {
  const canvas::view_frame::TurnScope unturned(geometry::Rotation{0});
  return canvas::view_frame::encode(rec);
}

// Puts a record into the document's map under its id, stored as its tool stores it.
template <class T>
void put(platform::crdt::Doc& doc, std::string_view map, const T& rec) {
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  ASSERT_TRUE(txn);
  m.insert(*txn, rec.id, platform::crdt::Value::bytes(stored(rec)));
}

}  // namespace client::canvas::paint_testing
