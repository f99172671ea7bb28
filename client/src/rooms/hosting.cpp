/*
 * Prepares what a room is opened with: the score's bytes, a size check and the document state
 * without private comments. `init_room` puts the bytes and the filtered state into the first
 * message, but it neither reads the score nor checks its size, so a caller does both beforehand.
 */
#include "client/src/rooms/hosting.hpp"

#include <cmath>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "shared/src/room_messages/frame_limit.hpp"

namespace client::rooms::hosting {

namespace crdt = platform::crdt;

base::Result<std::vector<std::uint8_t>> room_pdf_bytes(const base::SharedBytes& in_memory,
                                                       const std::filesystem::path& path) {
  // An empty buffer counts as no buffer, and the file is tried next.
  if (in_memory && !in_memory->empty()) return *in_memory;
  if (path.empty()) return base::err("There is no score to share.");
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::err(fmt::format("The score {} could not be read, so the room was not started.", path.filename().string()));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad() || bytes.empty())
    return base::err(fmt::format("The score {} could not be read, so the room was not started.", path.filename().string()));
  return bytes;
}

std::optional<std::string> too_large_for_a_room(std::size_t pdf_bytes, std::size_t state_bytes) {
  // The message also carries the room's code, the session and the version: a little room for them.
  constexpr std::size_t kHeadroom = std::size_t{64} << 10;
  const std::size_t most = shared::room_messages::kMaxMessageBytes;
  // Both parts travel in one message, so their sum is what counts, not the PDF alone.
  if (pdf_bytes + state_bytes + kHeadroom <= most) return std::nullopt;
  constexpr double kMiB = 1024.0 * 1024.0;
  // The limit is cut down to whole MiB and the score's size rounded up: 10.2 MiB reads as "11 MB".
  return fmt::format(
      "This score is too large to share in a room: a room takes a PDF of up to {} MB with its marks, and this one is "
      "{:.0f} MB.",
      most >> 20, std::ceil(static_cast<double>(pdf_bytes + state_bytes) / kMiB));
}

std::vector<std::uint8_t> shareable_initial_state(const crdt::Doc& doc) {
  // Private comments are removed from a copy, so the host's own document keeps them.
  crdt::Doc copy;
  (void)copy.apply_update_v1(doc.encode_state_as_update_v1());
  std::vector<std::string> privates;
  if (auto p = copy.get_map("private_comments_map")) {
    // The ids are copied out and this read transaction ends with the block, before the writing one
    // opens.
    auto txn = copy.transact();
    if (txn) privates = p->keys(*txn);
  }
  if (privates.empty()) return doc.encode_state_as_update_v1();
  {
    auto txn = copy.transact_mut();
    if (txn) {
      // All three maps are keyed by the comment's id, so one list of ids clears the record, the
      // privacy mark and the sign.
      for (const char* name : {"comments_map", "private_comments_map", "comment_signs_map"})
        if (auto m = copy.get_map(name))
          for (const auto& id : privates) m->remove(*txn, id);
    }
  }
  return copy.encode_state_as_update_v1();
}

shared::room_messages::InitRoom init_room(const std::string& code, std::vector<std::uint8_t> pdf, const crdt::Doc& doc,
                                          const std::optional<std::string>& token) {
  return {code, std::move(pdf), shareable_initial_state(doc), token, std::string(kClientVersion)};
}

}  // namespace client::rooms::hosting
