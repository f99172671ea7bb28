#pragma once
// What the tests hand the yjs peer under node (rooms_yjs_peer.js) and read from what it prints,
// in one place (yjs_peer_output.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tests::yjs_peer {

// Bytes as lowercase hexadecimal, two digits each: how the peer takes a comment record.
std::string hex(const std::vector<std::uint8_t>& bytes);

// The "comments" member of the peer's JSON output, in its order; none when the output is not
// JSON or that member is not an array of texts.
std::optional<std::vector<std::string>> printed_comments(const std::string& output);

}  // namespace tests::yjs_peer
