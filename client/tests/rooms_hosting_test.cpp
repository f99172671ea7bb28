// Hosting a room: the score is read from its file when not in memory, and the room's first state
// carries no private comment of the host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <fmt/format.h>

#include "client/src/rooms/comments.hpp"
#include "client/src/rooms/hosting.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::rooms::hosting {
namespace {

namespace fs = std::filesystem;
namespace crdt = platform::crdt;

bool contains(const std::vector<std::uint8_t>& hay, std::string_view needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

void put_comment(crdt::Doc& doc, const std::string& id, const std::string& text, bool is_private) {
  model::CommentData c;
  c.id = id;
  c.author = "ann";
  c.text = text;
  auto m = doc.get_or_insert_map("comments_map");
  auto p = doc.get_or_insert_map("private_comments_map");
  auto s = doc.get_or_insert_map("comment_signs_map");
  auto txn = doc.transact_mut();
  m.insert(*txn, id, crdt::Value::bytes(canvas::view_frame::encode(c)));
  const std::vector<std::uint8_t> sign{3, 0xC4, 0x09, 0, 0};
  s.insert(*txn, id, crdt::Value::bytes(sign));
  if (is_private) p.insert(*txn, id, crdt::Value(true));
}

TEST(Hosting, TheScoreIsReadFromItsFileWhenNotInMemory) {
  fs::path file = fs::temp_directory_path() / fmt::format("rooms-host-{}.pdf", ::getpid());
  std::ofstream(file, std::ios::binary) << "%PDF-1.7 score";
  auto from_file = room_pdf_bytes(std::nullopt, file);
  ASSERT_TRUE(from_file) << from_file.error();
  EXPECT_EQ(std::string(from_file->begin(), from_file->end()), "%PDF-1.7 score");
  auto from_memory = room_pdf_bytes(std::vector<std::uint8_t>{'%', 'P'}, file);
  ASSERT_TRUE(from_memory);
  EXPECT_EQ(from_memory->size(), 2u);
  auto empty_memory = room_pdf_bytes(std::vector<std::uint8_t>{}, file);
  ASSERT_TRUE(empty_memory);
  EXPECT_EQ(empty_memory->size(), 14u);
  fs::remove(file);
  auto missing = room_pdf_bytes(std::nullopt, file);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("could not be read"), std::string::npos);
  EXPECT_FALSE(room_pdf_bytes(std::nullopt, ""));
}

// The first message holds the PDF and the marks; past the connection's bound the room is refused
// with a sentence instead of a connection that fails.
TEST(Hosting, AScoreTooLargeForARoomIsRefusedWithItsSize) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  EXPECT_EQ(too_large_for_a_room(40 * kMiB, 2 * kMiB), std::nullopt);
  EXPECT_EQ(too_large_for_a_room(255 * kMiB, 512 << 10), std::nullopt) << "just inside";
  EXPECT_EQ(too_large_for_a_room(300 * kMiB, 0),
            "This score is too large to share in a room: a room takes a PDF of up to 256 MB with its marks, and this "
            "one is 300 MB.");
  EXPECT_TRUE(too_large_for_a_room(256 * kMiB, 0)) << "the message's other fields need room too";
  EXPECT_TRUE(too_large_for_a_room(200 * kMiB, 60 * kMiB)) << "the marks count";
}

TEST(Hosting, PrivateCommentsDoNotLeaveTheHost) {
  crdt::Doc doc(5);
  put_comment(doc, "c-public", "Everyone: slower", false);
  put_comment(doc, "c-secret", "Note to self: she rushes", true);
  auto init = init_room("STUDIO01", {'%'}, doc, std::string("tok"));
  EXPECT_EQ(init.client_version, "0.1.87");
  EXPECT_FALSE(contains(init.initial_crdt_state, "she rushes"));
  EXPECT_TRUE(contains(init.initial_crdt_state, "Everyone: slower"));
  crdt::Doc room;
  ASSERT_TRUE(room.apply_update_v1(init.initial_crdt_state));
  EXPECT_TRUE(comments::get_comment(room, "c-public"));
  EXPECT_FALSE(comments::get_comment(room, "c-secret"));
  // The host keeps its own private comment.
  EXPECT_TRUE(comments::get_comment(doc, "c-secret"));
  // Without private comments the state is the document's own.
  crdt::Doc plain(6);
  put_comment(plain, "c1", "hi", false);
  EXPECT_EQ(shareable_initial_state(plain), plain.encode_state_as_update_v1());
}

}  // namespace
}  // namespace client::rooms::hosting
