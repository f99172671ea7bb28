/*
 * Checks how recordings kept in a sidecar turn into QR links on the score. clips_from_sidecar
 * sorts the recordings and captions them, and mint_request_body writes them as the JSON that asks
 * for links. minted_urls then reads the reply, and pins_for joins its addresses back to the clips
 * by audio id. The base64 text inside the request is compared with the coreutils tool, so that
 * case needs `base64` installed.
 */
#include <gtest/gtest.h>

#include "client/src/api/rooms.hpp"
#include "client/src/audio_qr/audio_qr.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/json_parse_support.hpp"
#include "tests/support/run_tool.hpp"

using namespace client;
using namespace client::audio_qr;

namespace {

// The empty second field is the same for each note, and the default bytes are only filler for
// tests that look at order.
model::AudioData note(std::string id, uint16_t page, float x, float y, std::vector<uint8_t> wav = {1, 2, 3}) {
  return model::AudioData{std::move(id), "", page, {x, y}, std::move(wav)};
}

}  // namespace

// Order is page, then y, then x: "y" at height 0.1 leads, "a", "ab" and "b" share 0.5 and go left
// to right, and "z" comes last on page 1 despite its 0,0 position. Neither the map keys nor the
// ids follow that order.
TEST(AudioQrLinks, ClipOrder) {
  sidecar::SidecarState s;
  s.audios["k1"] = note("b", 0, 0.9f, 0.5f);
  s.audios["k2"] = note("a", 0, 0.1f, 0.5f);
  s.audios["k3"] = note("z", 1, 0.0f, 0.0f);
  s.audios["k4"] = note("c", 0, 0.5f, 0.9f);
  s.audios["k5"] = note("ab", 0, 0.5f, 0.5f);
  s.audios["k6"] = note("y", 0, 0.5f, 0.1f);
  std::vector<std::string> order;
  for (const auto& c : clips_from_sidecar(s, [](std::span<const uint8_t>) { return std::optional<float>(2.0f); }))
    order.push_back(c.audio_id);
  EXPECT_EQ(order, (std::vector<std::string>{"y", "a", "ab", "b", "c", "z"}));
  EXPECT_TRUE(clips_from_sidecar({}, {}).empty());
}

TEST(AudioQrLinks, RequestBody) {
  sidecar::SidecarState s;
  s.audios["k"] = note("n1", 2, 0.5f, 0.5f, {'h', 'e', 'l', 'l', 'o'});
  auto clips = clips_from_sidecar(s, [](std::span<const uint8_t>) { return std::optional<float>(65.4f); });
  // Pages count from 0, so page 2 reads "P. 3", and 65.4 seconds is cut to 1:05.
  EXPECT_EQ(mint_request_body("RM42", "Etude", clips),
            "{\"clips\":[{\"audio_base64\":\"aGVsbG8=\",\"audio_id\":\"n1\",\"measure_label\":\"P. 3 \u00B7 1:05\"}],"
            "\"room_code\":\"RM42\",\"score_title\":\"Etude\"}");
  EXPECT_EQ(mint_request_body("", "x", {}), "{\"clips\":[],\"room_code\":\"\",\"score_title\":\"x\"}");
  // A recording that cannot be decoded keeps only the page in its caption.
  auto undecoded = clips_from_sidecar(s, [](std::span<const uint8_t>) { return std::optional<float>(); });
  EXPECT_NE(mint_request_body("", "x", undecoded).find("\"measure_label\":\"P. 3\""), std::string::npos);
}

TEST(AudioQrLinks, Base64AgainstCoreutils) {
  ASSERT_TRUE(test_support::require_tool("base64"));
  std::vector<uint8_t> all;
  // 7 is odd, so the 256 values are all different and the longest run covers every byte.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i * 7 + 3));
  // Lengths 0 to 5 meet each padding case: 1 and 4 end in two signs, 2 and 5 in one, 0 and 3 in
  // none.
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 256u}) {
    const std::span<const uint8_t> part(all.data(), n);
    test_support::ToolOptions opts;
    opts.input = std::string(part.begin(), part.end());
    auto r = test_support::run_tool({"base64", "-w0"}, opts);
    ASSERT_TRUE(r.ok()) << r.err;
    EXPECT_EQ(base64(part), r.out) << n;
  }
}

TEST(AudioQrLinks, RepliesAndPins) {
  const auto reply = client::testing::parse_json_held(R"({"tokens": [
      {"audio_id": "a", "url": "https://x.test/1"},
      {"audio_id": "b", "url": 7},
      {"audio_id": "a", "url": "https://x.test/2"},
      "junk",
      {"url": "https://x.test/3"}], "other": 1})");
  // Entries without a text address or without an id are skipped, and the later of two addresses
  // for "a" wins.
  const auto urls = minted_urls(*reply);
  EXPECT_EQ(urls, (std::map<std::string, std::string>{{"a", "https://x.test/2"}}));
  EXPECT_TRUE(minted_urls(*client::testing::parse_json_held(R"({"tokens": {}})")).empty());
  EXPECT_TRUE(minted_urls(*client::testing::parse_json_held("[]")).empty());
  const std::vector<AudioClip> clips{{"b", {}, std::nullopt, 0.1f, 0.2f, 0}, {"a", {}, 3.0f, 0.3f, 0.4f, 1}};
  // Clip "b" has no address, so it gets no pin.
  const auto pins = pins_for(clips, urls);
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(pins[0].audio_id, "a");
  EXPECT_EQ(pins[0].url, "https://x.test/2");
  EXPECT_EQ(pins[0].duration_secs, 3.0f);
  EXPECT_EQ(pins[0].page, 1);
  EXPECT_EQ(pins[0].y, 0.4f);
}
