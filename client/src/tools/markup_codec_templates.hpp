#pragma once
// The view-frame wrappers of the records' binary readers and writers, as templates over the
// record; instantiated for the client's own records in markup_codec.cpp and for the shared
// modules' records in markup_codec_instrument_kinds.cpp and markup_codec_notation_kinds.cpp. The
// readers and writers themselves are made once, by the sidecar's codec files.
#include <cstdint>
#include <span>
#include <vector>

#include "base/src/codec_templates.hpp"
#include "base/src/codec.hpp"
#include "client/src/sidecar/state_tables.hpp"
#include "client/src/tools/view_frame.hpp"

CLIENT_SIDECAR_BINARY_CODECS_ELSEWHERE()

namespace client::tools::view_frame {

template <class R>
base::Result<R> decode_canonical(std::span<const uint8_t> bytes) {
  return base::decode_lenient<R>(bytes);
}

template <class R>
base::Result<R> decode(std::span<const uint8_t> bytes) {
  auto r = base::decode_lenient<R>(bytes);
  if (r && turn().quarter_turns != 0) canvas::to_view(*r, turn());
  return r;
}

template <class R>
std::vector<uint8_t> encode(const R& r) {
  if (turn().quarter_turns == 0) return base::encode_record(r);
  R copy = r;
  canvas::to_canonical(copy, turn());
  return base::encode_record(copy);
}

template <class R>
R load(const R& r) {
  R copy = r;
  if (turn().quarter_turns != 0) canvas::to_view(copy, turn());
  return copy;
}

template <class R>
R store(R r) {
  if (turn().quarter_turns != 0) canvas::to_canonical(r, turn());
  return r;
}

#define TESSALINE_VIEW_FRAME_INSTANTIATE(R)                               \
  template base::Result<R> decode<R>(std::span<const uint8_t>);           \
  template base::Result<R> decode_canonical<R>(std::span<const uint8_t>); \
  template std::vector<uint8_t> encode<R>(const R&);                      \
  template R load<R>(const R&);                                           \
  template R store<R>(R);

}  // namespace client::tools::view_frame
