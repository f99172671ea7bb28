/*
 * Reads length-prefixed fields from the front of a byte record through one cursor that the helpers
 * share and advance, and applies that reader to each byte entry of a map. The first field that
 * does not fit ends the read.
 */
#include "client/src/canvas/paint/audio_pins.hpp"

#include <cstring>

namespace client::canvas::paint {

namespace {

bool read_u64(std::span<const std::uint8_t> b, std::size_t& at, std::uint64_t& v) {
  if (b.size() - at < 8) return false;
  v = 0;
  // Least significant byte first: the loop runs from the last byte down, so 01 02 followed by six
  // zeros gives 513.
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + std::size_t(i)];
  at += 8;
  return true;
}

bool read_string(std::span<const std::uint8_t> b, std::size_t& at, std::string& s) {
  std::uint64_t n = 0;
  // Compared with the bytes left, since at + n could wrap for a huge n.
  if (!read_u64(b, at, n) || n > b.size() - at) return false;
  s.assign(reinterpret_cast<const char*>(b.data() + at), std::size_t(n));
  at += std::size_t(n);
  return true;
}

}  // namespace

std::optional<PinHead> read_pin_head(std::span<const std::uint8_t> b) {
  PinHead h;
  std::size_t at = 0;
  if (!read_string(b, at, h.id) || !read_string(b, at, h.author)) return std::nullopt;
  // The page (2 bytes) and the point (two 4-byte floats), then the recording's byte count.
  if (b.size() - at < 10) return std::nullopt;
  at += 10;
  std::uint64_t n = 0;
  if (!read_u64(b, at, n) || n > b.size() - at) return std::nullopt;
  return h;
}

std::map<std::string, std::string> pin_authors(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn) {
  std::map<std::string, std::string> out;
  const auto map = doc.get_map("audios_map");
  if (!map) return out;
  map->for_each(txn, [&](std::string_view key, const platform::crdt::Value& value) {
    if (!value.is_bytes()) return;
    // Filed under the map's key, not the id inside the record; an unreadable entry is skipped.
    if (auto h = read_pin_head(value.as_bytes())) out.emplace(std::string(key), std::move(h->author));
  });
  return out;
}

}  // namespace client::canvas::paint
