// Comment signs: the 5-byte record, the editors' draft, pages turned too early, and the rush
// alert checked with sox (its length and level, and the peak of each note's spectrum).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "shared/src/comment_sign/comment_sign.hpp"
#include "tests/support/run_tool.hpp"

namespace shared::comment_sign {
namespace {

TEST(CommentSign, DwellClampsAndRoundsHalvesUp) {
  struct Case {
    // Dwell times are milliseconds kept between 1000 and 10000 in steps of 500. 1250 lies halfway
    // between 1000 and 1500 and goes up, 1249 goes down; 0 and 4000000000 end at the two limits.
    std::uint32_t in, out;
  } cases[] = {{0, 1000}, {1249, 1000}, {1250, 1500}, {2500, 2500}, {9999, 10000}, {4000000000u, 10000}, {10000, 10000}};
  for (const auto& c : cases) EXPECT_EQ(clamp_dwell(c.in), c.out) << c.in;
}

TEST(CommentSign, RecordsEncodeAndDecode) {
  using B = std::array<std::uint8_t, 5>;
  // The first byte is the kind and the other four the dwell, lowest byte first: 2500 is 0x09C4,
  // stored as C4 09 00 00.
  EXPECT_EQ(CommentSignSpec::make(kDontRush, true, 2500).encode(), (B{0x03, 0xC4, 0x09, 0, 0}));
  // Eyes up carries no dwell, so the 2500 asked for is dropped and the four bytes stay zero.
  EXPECT_EQ(CommentSignSpec::make(kEyesUp, true, 2500).encode(), (B{0x01, 0, 0, 0, 0}));
  // Decoding forgives more than encoding produces. E8 03 is 1000, kept for kind 2 but dropped for
  // kind 4, which has no alarm. Kind 6 and an empty record give no sign, while a lone kind byte or
  // a zero dwell gives a sign without one. A stored 1 rises to 1000, the largest value falls to
  // 10000, and a sixth byte is ignored.
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::optional<CommentSignSpec> want;
  } cases[] = {
      {{0x02, 0xE8, 0x03, 0, 0}, CommentSignSpec{kCaution, 1000}},
      {{0x04, 0xE8, 0x03, 0, 0}, CommentSignSpec{kFingerShift, std::nullopt}},
      {{0x06, 0xE8, 0x03, 0, 0}, std::nullopt},
      {{}, std::nullopt},
      {{0x03}, CommentSignSpec{kDontRush, std::nullopt}},
      {{0x03, 0, 0, 0, 0}, CommentSignSpec{kDontRush, std::nullopt}},
      {{0x03, 0x01, 0, 0, 0, 0xFF}, CommentSignSpec{kDontRush, 1000}},  // read as stored, clamped
      {{0x03, 0xFF, 0xFF, 0xFF, 0xFF}, CommentSignSpec{kDontRush, 10000}},
  };
  for (const auto& c : cases) EXPECT_EQ(CommentSignSpec::decode(c.bytes), c.want);
}

TEST(CommentSign, DraftsGiveSignsAndComeFromThem) {
  // Kind 0 means that nothing is chosen, so the draft gives no sign whatever its other fields
  // hold.
  EXPECT_EQ((CommentSignDraft{2500, 0, true}).spec(), std::nullopt);
  EXPECT_EQ((CommentSignDraft{2500, kEyesUp, true}).spec(), (CommentSignSpec{kEyesUp, std::nullopt}));
  // The draft keeps the raw 1250 and rounding happens only when the sign is made; with the alarm
  // switched off, as in the next check, the dwell is left out altogether.
  EXPECT_EQ((CommentSignDraft{1250, kCaution, true}).spec(), (CommentSignSpec{kCaution, 1500}));
  EXPECT_EQ((CommentSignDraft{1250, kCaution, false}).spec(), (CommentSignSpec{kCaution, std::nullopt}));
  EXPECT_EQ(CommentSignDraft::from(CommentSignSpec{kDontRush, 4000}), (CommentSignDraft{4000, kDontRush, true}));
  // A sign without a dwell still fills the draft's time with 2500, so that switching the alarm on
  // starts from a usable value.
  EXPECT_EQ(CommentSignDraft::from(CommentSignSpec{kBreath, std::nullopt}), (CommentSignDraft{2500, kBreath, false}));
  EXPECT_EQ(CommentSignDraft::from(std::nullopt), CommentSignDraft{});
  EXPECT_EQ(caption(kCaution), "Caution / Accidental");
}

TEST(CommentSign, EarlyForwardTurnsBreakOthersDwellSigns) {
  // Each comment tests one reason to stay silent or speak: another's sign of 1000 ms, the reader's
  // own, one without a dwell, and one of 500 ms. That last value is below the smallest dwell a
  // record can decode to, but the watch takes it as it stands.
  std::vector<TrapComment> page3{{"c1", "teacher", {kDontRush, 1000}},
                                 {"c2", "me", {kDontRush, 5000}},
                                 {"c3", "teacher", {kEyesUp, std::nullopt}},
                                 {"c4", "teacher", {kCaution, 500}}};
  DwellWatch w;
  EXPECT_TRUE(w.turn(3, 1000, kOwnTurn, "me", page3).empty());  // the first page seen
  // Page 3 was open from 1000 to 1800, so 800 ms. c1 wanted 1000 and is 200 short; c2 is the
  // reader's own, c3 has no dwell and c4's 500 ms are over.
  auto v = w.turn(4, 1800, kOwnTurn, "me", page3);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], (SpeedTrapViolation{"c1", 1000, 800, 200, kDontRush}));
  EXPECT_EQ(v[0].message(), "Don't rush! Hold here 0.2s longer");
  EXPECT_TRUE(w.turn(3, 1900, kOwnTurn, "me", page3).empty());          // backwards
  EXPECT_TRUE(w.turn(4, 2000, kFollowingPresenter, "me", page3).empty());  // following a presenter
  EXPECT_TRUE(w.turn(3, 2000, kOwnTurn, "me", page3).empty());
  // As in the presenter's case above, page 3 was open for only 100 ms, which would break signs if
  // the turn were the reader's own.
  EXPECT_TRUE(w.turn(4, 2100, kJump, "me", page3).empty());  // a jump the application made
  // A blank local name is nobody: the sign of "me" counts then, too.
  w = DwellWatch{};
  (void)w.turn(3, 0, kOwnTurn, "  ", page3);
  // After 100 ms c1, c2 and c4 are all too early and c3 has nothing to break, hence three. Going
  // from page 3 to 5 counts as forward as well.
  EXPECT_EQ(w.turn(5, 100, kOwnTurn, "  ", page3).size(), 3u);
  EXPECT_EQ((SpeedTrapViolation{"x", 3000, 1500, 1500, kCaution}).message(), "Don't rush! Hold here 1.5s longer");
}

TEST(CommentSign, CaptionsNameTheKindAndTheAlarm) {
  struct Row {
    const char* name;
    CommentSignSpec sign;
    const char* caption;
  };
  const Row rows[] = {
      {"eyes up", {kEyesUp, std::nullopt}, "Eyes Up"},
      {"caution with an alarm", {kCaution, 1500}, "Caution / Accidental \u00b7 anti-rush alarm 1.5 s"},
      {"don't rush with an alarm", {kDontRush, 2500}, "Don't Rush \u00b7 anti-rush alarm 2.5 s"},
      {"breath", {kBreath, std::nullopt}, "Breath / Pause"},
  };
  // The alarm is added only when the sign has a dwell, written in seconds with one decimal: 1500
  // becomes "1.5 s".
  for (const Row& r : rows) EXPECT_EQ(sign_caption(r.sign), r.caption) << r.name;
}

TEST(CommentSign, RushAlertShape) {
  auto pcm = generate_rush_alert_pcm(48000, 0.8f);
  // 200 ms at 48000 samples a second: a note of 3360 samples (70 ms), a silence of 2880 (60 ms)
  // and a second note of 3360.
  ASSERT_EQ(pcm.size(), 9600u);
  for (std::size_t i = 3360; i < 6240; ++i) ASSERT_EQ(pcm[i], 0.0f) << i;
  EXPECT_EQ(pcm[3359], 0.0f);  // each note fades to silence
  float peak = 0;
  for (float s : pcm) peak = std::max(peak, std::fabs(s));
  // At volume 0.8 the limit is 0.8 * 0.9 = 0.72. The lower bound below keeps a nearly silent alert
  // from passing.
  EXPECT_LE(peak, 0.72f + 1e-6f);
  EXPECT_GT(peak, 0.3f);
  EXPECT_TRUE(generate_rush_alert_pcm(0, 0.8f).empty());
  // A volume of 5.0 counts as 1.0, so the samples stay within 0.9 instead of reaching 4.5.
  for (float s : generate_rush_alert_pcm(48000, 5.0f)) ASSERT_LE(std::fabs(s), 0.9f + 1e-6f);
}

// The frequency of the largest bin of sox's spectrum of the raw samples.
double sox_peak_frequency(const std::string& raw, const std::string& trim_start, const std::string& trim_len) {
  // Raw samples have no header, so type, rate and channel count must be given. The trim values end
  // in "s" to count samples rather than seconds, and -n discards the audio, leaving only the
  // report.
  auto r = test_support::run_tool({"sox", "-t", "f32", "-r", "48000", "-c", "1", raw, "-n", "trim", trim_start,
                                   trim_len, "stat", "-freq"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Starting below zero lets even a bin of magnitude 0 be taken; when no row can be read the
  // result is 0, which no caller's range accepts.
  double best_f = 0, best_m = -1;
  std::istringstream in(r.err);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    double f = 0, m = 0;
    // The spectrum shares stderr with the written statistics. Only lines of exactly two numbers
    // count: reading the second must reach the end of the line, so anything after it rules the
    // line out.
    if (!(ls >> f >> m) || !ls.eof()) continue;
    if (m > best_m) best_m = m, best_f = f;
  }
  return best_f;
}

TEST(CommentSign, RushAlertAgainstSox) {
  ASSERT_TRUE(test_support::require_tool("sox"));
  auto pcm = generate_rush_alert_pcm(48000, 0.8f);
  // The process id keeps test programs running at the same time from writing to one file.
  std::string raw = (std::filesystem::temp_directory_path() / fmt::format("rush-{}.f32", ::getpid())).string();
  {
    // The stream closes at the end of this block, so the samples are on disk before sox opens the
    // file.
    std::ofstream out(raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * sizeof(float)));
  }
  auto stat = test_support::run_tool({"sox", "-t", "f32", "-r", "48000", "-c", "1", raw, "-n", "stat"});
  ASSERT_EQ(stat.status, 0) << stat.err;
  // The match includes sox's column padding, so the spaces in both strings matter.
  EXPECT_NE(stat.err.find("Samples read:              9600"), std::string::npos) << stat.err;
  EXPECT_NE(stat.err.find("Length (seconds):      0.200000"), std::string::npos) << stat.err;
  // Each note alone: its strongest partial is the note itself (the 2.76 partial is a quarter).
  EXPECT_NEAR(sox_peak_frequency(raw, "0s", "3360s"), 1480.0, 25.0);
  // The second note starts at 3360 + 2880 = 6240.
  EXPECT_NEAR(sox_peak_frequency(raw, "6240s", "3360s"), 988.0, 25.0);
  std::filesystem::remove(raw);
}

}  // namespace
}  // namespace shared::comment_sign
