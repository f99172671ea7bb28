#pragma once
// Starting a hosted room from the open score: the score's bytes (read from its file when they are
// not in memory, so a room never starts with an empty score), the room's first state without the
// host's private comments, and the fresh document a joined room starts from.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::rooms::hosting {

inline constexpr const char* kClientVersion = "0.1.87";

// The PDF to upload: the bytes in memory, else the file at `path`; a score that cannot be read
// is a sentence, never an empty upload.
// Why a score of this size (its PDF and its marks' state) cannot open a room, whose first message
// holds both and is bounded by the connection; none when it fits.
std::optional<std::string> too_large_for_a_room(std::size_t pdf_bytes, std::size_t state_bytes);
base::Result<std::vector<std::uint8_t>> room_pdf_bytes(const base::SharedBytes& in_memory,
                                                       const std::filesystem::path& path);

// The document's whole state as the room first receives it, with every private comment (its
// record, its privacy mark and its sign) left out.
std::vector<std::uint8_t> shareable_initial_state(const platform::crdt::Doc& doc);

shared::room_messages::InitRoom init_room(const std::string& code, std::vector<std::uint8_t> pdf,
                                          const platform::crdt::Doc& doc, const std::optional<std::string>& token);

}  // namespace client::rooms::hosting
