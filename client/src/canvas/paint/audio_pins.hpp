#pragma once
// The audio pins of a document as the take badges need them: each pin's id and author, read
// from the front of its record without decoding (and copying) the recording it carries.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/src/crdt/doc.hpp"

namespace client::canvas::paint {

struct PinHead {
  std::string id;
  std::string author;
  bool operator==(const PinHead&) const = default;
};

// The id and author of an audio pin's stored bytes; none when the bytes are not a whole pin
// (the recording's length must fit the buffer).
std::optional<PinHead> read_pin_head(std::span<const std::uint8_t> bytes);

// Entry key → author for every readable pin of "audios_map".
std::map<std::string, std::string> pin_authors(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn);

}  // namespace client::canvas::paint
