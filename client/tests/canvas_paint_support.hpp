#pragma once
// The stored bytes of a record for the painters' tests, which put records into a document to
// paint them: the record codec's own encoding, as its tool writes it on an unturned page. The
// tools' view frame makes the encoding of every record kind once; this declares only its writer
// (view_frame.hpp would bring every record's header along).
#include <cstdint>
#include <vector>

#include "client/src/tools/view_turn.hpp"

namespace client::tools::view_frame {
template <class R>
std::vector<uint8_t> encode(const R& r);
}  // namespace client::tools::view_frame

namespace client::canvas::paint_testing {

template <class R>
std::vector<std::uint8_t> stored(const R& rec) {
  const tools::view_frame::TurnScope unturned(Rotation{0});
  return tools::view_frame::encode(rec);
}

}  // namespace client::canvas::paint_testing
