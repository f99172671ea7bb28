// The room messages' bytes written by hand, bytes after a value, malformed fields; room codes
// and server addresses.
#include "shared/src/room_messages/room_messages.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "shared/src/platform/platform.hpp"
#include "shared/src/room_code/room_code.hpp"

namespace rm = shared::room_messages;
using rm::Bytes;

namespace {

// Puts the least significant byte first whatever the host's own byte order: byte i is n shifted
// right by 8 * i and cut to eight bits. le64(258) is 2, 1 and six zeros.
Bytes le64(uint64_t n) {
  Bytes b(8);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(n >> (8 * i));
  return b;
}

// Joins the parts in the order given. A braced part such as {2} is a list holding the single byte
// 2, not a buffer two bytes long.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The length counts bytes, not characters, and no terminator follows: str("no") is le64(2), 'n',
// 'o', ten bytes in all.
Bytes str(std::string_view s) { return cat({le64(s.size()), Bytes(s.begin(), s.end())}); }

}  // namespace

// Each row is checked in both directions against fixed bytes, so an encoder and a decoder changed
// together would still fail here, which a round trip alone would not show.
TEST(RoomMessages, LayoutsWrittenByHand) {
  struct Case {
    const char* what;
    rm::MessagePayload message;
    Bytes bytes;
  };
  // A frame opens with a four-byte little-endian index. An absent option is one zero byte, hence
  // the viewport's six zeros; a present one is a 1 followed by its value. 1.0f has the bits
  // 0x3f800000, which gives {0, 0, 0x80, 0x3f}.
  const Case cases[] = {
      {"server error: the text follows the index", rm::ServerError{"no"}, cat({{5, 0, 0, 0}, str("no")})},
      {"read only: one bool byte", rm::ReadOnly{true}, {14, 0, 0, 0, 1}},
      {"host status", rm::HostStatus{false}, {15, 0, 0, 0, 0}},
      {"viewport with every option absent", rm::ViewportUpdate{"R", "u", 2, {}, {}, {}, {}, {}, {}},
       cat({{4, 0, 0, 0}, str("R"), str("u"), le64(2), {0, 0, 0, 0, 0, 0}})},
      {"arrival flash: a two-byte page", rm::MarkupArrivalFlash{"", "", 0x0102, rm::Point{1.0f, 0.0f}, ""},
       cat({{19, 0, 0, 0}, le64(0), le64(0), {2, 1}, {0, 0, 0x80, 0x3f}, {0, 0, 0, 0}, le64(0)})},
      {"join with a token and no version", rm::JoinRoom{"AB", "t", std::nullopt},
       cat({{1, 0, 0, 0}, str("AB"), {1}, str("t"), {0}})},
      {"presence: a counted list of strings", rm::Presence{"", {"a", "bc"}},
       cat({{10, 0, 0, 0}, le64(0), le64(2), str("a"), str("bc")})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rm::encode_message(c.message), c.bytes) << c.what;
    auto back = rm::decode_message(c.bytes);
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(*back, c.message) << c.what;
  }
}

// The read-only frame is five bytes long; decoding must take those and leave the three bytes of
// 0xff unread.
TEST(RoomMessages, BytesAfterTheValueAreIgnored) {
  Bytes bytes = rm::encode_message(rm::ReadOnly{false});
  bytes.insert(bytes.end(), {0xff, 0xff, 0xff});
  auto back = rm::decode_message(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, rm::MessagePayload(rm::ReadOnly{false}));
}

TEST(RoomMessages, MalformedFieldsFail) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // 0xc3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it. The two metronome rows
  // differ in just the sound and the audience, each a four-byte number, so each row has one value
  // out of range. The huge length and count come with no data behind them and must be refused.
  const Case cases[] = {
      {"index 29", {29, 0, 0, 0}},
      {"index 12 is not used", cat({{12, 0, 0, 0}, str("x")})},
      {"index 13 is not used", cat({{13, 0, 0, 0}, str("x")})},
      {"index 23 is not used", cat({{23, 0, 0, 0}, str("x"), str("y"), {0}})},
      {"a huge index", {0xff, 0xff, 0xff, 0xff}},
      {"bool byte 2", {14, 0, 0, 0, 2}},
      {"option tag 2", cat({{1, 0, 0, 0}, str("AB"), {2}})},
      {"text that is not UTF-8", cat({{5, 0, 0, 0}, le64(2), {0xc3, 0x28}})},
      {"a stated length far beyond the frame", cat({{3, 0, 0, 0}, le64(uint64_t{1} << 62)})},
      {"a list count far beyond the frame", cat({{10, 0, 0, 0}, le64(0), le64(uint64_t{1} << 60)})},
      {"metronome sound 2",
       cat({{20, 0, 0, 0}, str("R"), str("u"), {1}, {120, 0}, {4}, {2, 0, 0, 0}, {1}, {0, 0, 0, 0}, le64(0)})},
      {"metronome audience 3",
       cat({{20, 0, 0, 0}, str("R"), str("u"), {1}, {120, 0}, {4}, {0, 0, 0, 0}, {1}, {3, 0, 0, 0}, le64(0)})},
  };
  for (const Case& c : cases) EXPECT_FALSE(rm::decode_message(c.bytes)) << c.what;
}

// Checking does not normalize: lower case and hyphens are refused as they stand. The accepted
// codes have 6 and 16 characters, and the refused ones of 5 and 17 mark the limits on either side.
TEST(RoomCodes, ValidAndNormalized) {
  using shared::room_code::is_valid_room_code;
  using shared::room_code::normalize_room_code;
  EXPECT_TRUE(is_valid_room_code("ABC123"));
  EXPECT_TRUE(is_valid_room_code("0123456789ABCDEF"));
  for (const char* bad : {"ABC12", "0123456789ABCDEFG", "abc123", "ABC-123", "", "ÀBC123"})
    EXPECT_FALSE(is_valid_room_code(bad)) << bad;
  // Normalizing drops what cannot be in a code, raises the case and cuts at 16 characters. It does
  // not promise a valid code: "çà12" leaves "12".
  EXPECT_EQ(normalize_room_code(" ab-c 12 3 "), "ABC123");
  EXPECT_EQ(normalize_room_code("çà12"), "12");
  EXPECT_EQ(normalize_room_code("abcdefghij0123456789"), "ABCDEFGHIJ012345");
}

TEST(ServerAddresses, RootPathTagAndDeferredMarkups) {
  using namespace shared::platform;
  struct Case {
    std::string got;  // owned: the address is made for the case
    std::string_view want;
  };
  // The slash goes between host and query, so that the query does not run into the host name. An
  // address without a scheme comes back unchanged.
  const Case cases[] = {
      {with_root_path("ws://h:9"), "ws://h:9/"},
      {with_root_path("ws://h?x=1"), "ws://h/?x=1"},
      {with_root_path("h:9"), "h:9"},
      {with_root_path("ws://h/ws"), "ws://h/ws"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(tag_ws_url("wss://host:443", "0.1.87"), "wss://host:443/?p=macos&v=0.1.87");
  // The tag goes in before the fragment, and "dev" is no version, so v is left out. A p that is
  // already there, even an empty one, leaves the address as it was; "page" does not count as p.
  EXPECT_EQ(tag_ws_url("ws://h/ws?room=1#x", "dev"), "ws://h/ws?room=1&p=macos#x");
  EXPECT_EQ(tag_ws_url("ws://h?p=ios#f", "0.1.87"), "ws://h?p=ios#f");
  EXPECT_EQ(tag_ws_url("ws://h/?p=", "0.1.87"), "ws://h/?p=");
  EXPECT_EQ(tag_ws_url("ws://h/?page=2", "0.1.87"), "ws://h/?page=2&p=macos&v=0.1.87");
  EXPECT_EQ(tag_ws_url("", "0.1.87"), "?p=macos&v=0.1.87");
  for (const char* v : {"1.2", "1.2.3.4", "1.2.x", "1234567.0.0", "1..2", "+1.2.3"}) {
    EXPECT_FALSE(is_semver(v)) << v;
    EXPECT_EQ(tag_ws_url("ws://h/", v), "ws://h/?p=macos") << v;
  }
  EXPECT_TRUE(is_semver("0.1.87"));
  // The whole value is compared: dm=10 is not dm=1, so the parameter is still added.
  EXPECT_EQ(request_deferred_markups("wss://h/ws?dm=1"), "wss://h/ws?dm=1");
  EXPECT_EQ(request_deferred_markups("wss://h/ws?dm=10"), "wss://h/ws?dm=10&dm=1");
  EXPECT_EQ(request_deferred_markups("wss://h#f"), "wss://h/?dm=1#f");
}
