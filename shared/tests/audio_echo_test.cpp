// The stored take and take-note records, byte for byte as the room document holds them, and who
// a take waits for.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/src/uuid.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"
#include "tests/support/run_tool.hpp"

namespace shared::audio_echo {
namespace {

// Lowest byte first whatever the machine's own order: 2 becomes 02 followed by seven zero bytes.
std::vector<std::uint8_t> le64(std::uint64_t v) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  return out;
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A take of "Ann" on pin "p1", 1.5 s long, written out field by field.
const std::vector<std::uint8_t> kTake =
    join({le64(2), {'p', '1'}, le64(3), {'A', 'n', 'n'}, {0x00, 0x00, 0xC0, 0x3F}, le64(3), {1, 2, 3}});

// The expected bytes are spelled out by hand, so encoder and decoder cannot drift together
// unnoticed. 1.5f has the bits 0x3FC00000, hence 00 00 C0 3F in the middle.
TEST(AudioEchoRecords, TakeBytesAreTheFieldsInOrder) {
  const EchoTake take{"p1", "Ann", 1.5f, {1, 2, 3}};
  EXPECT_EQ(take.encode(), kTake);
  // Three 8-byte lengths and the 4-byte float make 28; the pin id, the author and the sound add 2,
  // 3 and 3, which gives 36.
  EXPECT_EQ(kTake.size(), 28u + 2 + 3 + 3);
  const auto back = EchoTake::decode(kTake);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->parent_id, "p1");
  EXPECT_EQ(back->author, "Ann");
  EXPECT_FLOAT_EQ(back->duration_secs, 1.5f);
  EXPECT_EQ(back->audio_bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(decode_parent_id(kTake), "p1");
}

TEST(AudioEchoRecords, TrailingBytesAreAcceptedAndCutOrBadOnesAreNot) {
  std::vector<std::uint8_t> longer = kTake;
  longer.push_back(7);
  EXPECT_TRUE(EchoTake::decode(longer));
  // Each proper prefix must be refused, from the empty one to the one that lacks just the last
  // sound byte.
  for (std::size_t cut = 0; cut < kTake.size(); ++cut) {
    EXPECT_FALSE(EchoTake::decode(std::span<const std::uint8_t>(kTake.data(), cut))) << cut;
  }
  // Only the pin id is needed to find a take's pin.
  EXPECT_EQ(decode_parent_id(std::span<const std::uint8_t>(kTake.data(), 10)), "p1");
  // The id's length fills bytes 0 to 7 and its two letters bytes 8 and 9, so ten bytes are enough
  // and nine cut the id short.
  EXPECT_FALSE(decode_parent_id(std::span<const std::uint8_t>(kTake.data(), 9)));
  std::vector<std::uint8_t> bad_utf8 = kTake;
  // Byte 8 is the first letter of the pin id, and 0xFF occurs nowhere in valid UTF-8.
  bad_utf8[8] = 0xFF;
  EXPECT_FALSE(decode_parent_id(bad_utf8));
  EXPECT_FALSE(EchoTake::decode(bad_utf8));
  // A length beyond the buffer is not trusted.
  std::vector<std::uint8_t> huge = kTake;
  // Byte 7 is the highest byte of the little-endian length, so the pin id now claims 2^63 + 2
  // bytes in a 36-byte buffer.
  huge[7] = 0x80;
  EXPECT_FALSE(decode_parent_id(huge));
}

TEST(AudioEchoRecords, NotesWithAndWithoutFeedback) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::optional<TakeNote> note;
  };
  // A note is one byte for the reviewed flag and one telling whether feedback follows; the
  // feedback itself is a length and its text. The last row claims three letters and holds two.
  const Case cases[] = {
      {{1, 0}, TakeNote{true, std::nullopt}},
      {{0, 0, 9, 9}, TakeNote{false, std::nullopt}},  // trailing bytes
      {join({{1, 1}, le64(2), {'o', 'k'}}), TakeNote{true, "ok"}},
      {{2, 0}, std::nullopt},  // a bool is 0 or 1
      {{1, 2}, std::nullopt},  // so is an option tag
      {{1}, std::nullopt},
      {join({{1, 1}, le64(3), {'o', 'k'}}), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = TakeNote::decode(c.bytes);
    // The ASSERT ends the test on a mismatch, so past the next line both sides are known to hold a
    // note.
    ASSERT_EQ(got.has_value(), c.note.has_value()) << testing::PrintToString(c.bytes);
    if (!got) continue;
    EXPECT_EQ(got->reviewed, c.note->reviewed);
    EXPECT_EQ(got->feedback, c.note->feedback);
    EXPECT_EQ(TakeNote::decode(got->encode())->feedback, got->feedback);
  }
  EXPECT_EQ((TakeNote{true, "ok"}.encode()), join({{1, 1}, le64(2), {'o', 'k'}}));
}

TEST(AudioEchoRecords, ATakeWaitsForTheHostAndThePinsAuthorUntilReviewed) {
  const std::optional<TakeNote> none, open = TakeNote{false, "again"}, reviewed = TakeNote{true, std::nullopt};
  struct Case {
    const char* user;
    TakeRole role;
    // A reference: the rows share the three notes declared above, which must outlive the table.
    const std::optional<TakeNote>& note;
    bool is_new;
  };
  // A note that is not yet reviewed leaves the take waiting just as no note does. The host is
  // waited for even with an empty name, while " ana" is not "ana": the names are not trimmed
  // before they are compared.
  const Case cases[] = {
      {"ana", TakeRole::Guest, none, true},     {"ana", TakeRole::Guest, open, true},
      {"ana", TakeRole::Guest, reviewed, false}, {"ana", TakeRole::Solo, none, true},
      {"ben", TakeRole::Guest, none, false},    {"", TakeRole::Host, none, true},
      {"ben", TakeRole::Host, reviewed, false}, {" ana", TakeRole::Guest, none, false},
      {"  ", TakeRole::Guest, none, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_new_for("ana", c.user, c.role, c.note), c.is_new) << '"' << c.user << "\" " << int(c.role);
  // The two names are equal here, so a plain comparison would say yes; the blank check has to win.
  EXPECT_FALSE(is_new_for("  ", "  ", TakeRole::Guest, none)) << "a blank name is nobody's";
}

// Two digits a byte with the leading zero kept, so 7 gives "07", as Python's `bytes.hex()` writes
// it.
std::string hex(const std::vector<std::uint8_t>& b) {
  std::string out;
  for (auto c : b) out += fmt::format("{:02x}", c);
  return out;
}

// The records against Python's struct packing of the same fields: little-endian u64 lengths, an
// f32, one-byte flags.
TEST(AudioEchoRecords, BytesMatchPythonStruct) {
  // The "<" in the Python formats matters: it sets little-endian order and also turns off padding,
  // without which the second length would be moved to a multiple of 8.
  ASSERT_TRUE(test_support::require_tool("python3"));
  const auto r = test_support::run_tool({"python3", "-c",
                                         "import struct\n"
                                         "take = struct.pack('<Q1sQ3sfQ2s', 1, b'p', 3, b'ann', 1.5, 2, b'\\x01\\x02')\n"
                                         "bare = struct.pack('<BB', 0, 0)\n"
                                         "ok = struct.pack('<BBQ2s', 1, 1, 2, b'ok')\n"
                                         "print(take.hex(), bare.hex(), ok.hex())\n"});
  ASSERT_TRUE(r.ok()) << r.err;
  // Joined with single spaces and one newline, the way Python's `print` lays out its three
  // arguments.
  const std::string ours = hex(EchoTake{"p", "ann", 1.5f, {1, 2}}.encode()) + " " + hex(TakeNote{}.encode()) + " " +
                           hex(TakeNote{true, "ok"}.encode()) + "\n";
  EXPECT_EQ(ours, r.out);
  // 8 + 1 for the pin id, 8 + 3 for the author, 4 for the seconds and 8 + 2 for the sound make 34.
  EXPECT_EQ((EchoTake{"p", "ann", 1.5f, {1, 2}}.encode().size()), 34u);
}

// The weekday and the 12-hour clock of a take's time against Python's datetime, in UTC shifted
// by the offset.
TEST(AudioEchoLabels, RecordedLabelMatchesPythonDatetime) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  struct Row {
    const char* name;
    std::uint64_t ms;
    std::int32_t offset;
  };
  const Row rows[] = {
      {"a minute after the epoch", 60'000, 0},
      {"noon on a Thursday", 12 * 3'600'000ull, 0},
      {"an hour west of 00:30 on a Thursday", 30 * 60'000ull, -60},
      {"seconds are dropped", 1'700'000'059'999ull, 0},
      {"far east", 1'767'000'000'000ull, 14 * 60},
      {"one in the afternoon", 1'767'013'000'000ull, 330},
  };
  // Both sides get the same rows, written into the script as (ms, offset) pairs. The script cuts
  // the time to whole minutes before it adds the offset, so seconds cannot round a minute up.
  std::string script = "import datetime\nfor ms, off in [";
  for (const Row& r : rows) script += fmt::format("({}, {}),", r.ms, r.offset);
  script +=
      "]:\n"
      "  t = datetime.datetime(1970, 1, 1) + datetime.timedelta(minutes=ms // 60000 + off)\n"
      "  print(t.strftime('%a ') + str(int(t.strftime('%I'))) + t.strftime(':%M %p'))\n";
  const auto r = test_support::run_tool({"python3", "-c", script});
  ASSERT_TRUE(r.ok()) << r.err;
  std::string ours;
  // A missing label becomes the line "none", so it shows up as a difference in the comparison
  // instead of ending the test early.
  for (const Row& row : rows) ours += recorded_label(row.ms, row.offset).value_or("none") + "\n";
  EXPECT_EQ(ours, r.out);
  EXPECT_EQ(recorded_label(60'000, 0), "Thu 12:01 AM");
  // 30 minutes less 60 is -30, a time before the epoch. It has to step back to Wednesday, which a
  // division rounding towards zero would miss.
  EXPECT_EQ(recorded_label(30 * 60'000ull, -60), "Wed 11:30 PM");
  // A time of 0 stands for an unknown one and gets no label; `created_at_ms` gives 0 for an id it
  // cannot read.
  EXPECT_FALSE(recorded_label(0, 0));
}

TEST(AudioEchoLabels, TitlesLengthsCountdownAndFeedback) {
  // The index counts from 0 and the title from 1. A blank name leaves the bare title, and spaces
  // around a name are dropped.
  EXPECT_EQ(take_title(0, "  "), "Take 1");
  EXPECT_EQ(take_title(2, "  Ann "), "Ann's Take 3");
  struct Length {
    const char* name;
    float secs;
    const char* label;
  };
  // Rounding a half to the even number would turn 2.5 into 2, so the first row tells the two rules
  // apart.
  const Length lengths[] = {
      {"a half rounds away from zero", 2.5f, "(0:03)"},
      {"negative is nothing", -4.0f, "(0:00)"},
      {"not a number is nothing", std::nanf(""), "(0:00)"},
      {"past a minute", 75.0f, "(1:15)"},
  };
  // With a time of 0 there is no recorded label, so just the length in brackets remains.
  for (const Length& l : lengths) EXPECT_EQ(take_label(0, 0, l.secs), l.label) << l.name;
  EXPECT_EQ(take_label(60'000, 0, 7.0f), "Thu 12:01 AM (0:07)");
  struct Countdown {
    float secs;
    const char* text;
  };
  // The countdown cuts the fraction off, 7.9 giving 7, where a take's label rounds. Values are
  // held between 0 and 30 seconds, and a NaN counts as 0.
  const Countdown counts[] = {{7.9f, "00:07 / 00:30"}, {45.0f, "00:30 / 00:30"}, {-1.0f, "00:00 / 00:30"},
                              {std::nanf(""), "00:00 / 00:30"}, {std::numeric_limits<float>::infinity(), "00:30 / 00:30"}};
  for (const Countdown& c : counts) EXPECT_EQ(shared::audio_limits::countdown_label(c.secs), c.text) << c.secs;
  EXPECT_FALSE(clamp_feedback("   "));
  EXPECT_EQ(clamp_feedback("  Better!  "), "Better!");
  // White space in Unicode's sense, as a pasted note or name carries it.
  EXPECT_EQ(clamp_feedback("\u00a0\u3000Better!\u2009"), "Better!");
  EXPECT_FALSE(clamp_feedback("\u3000\u00a0"));
  EXPECT_EQ(take_title(0, "\u00a0Ann\u00a0"), "Ann's Take 1");
  EXPECT_FALSE(can_record_take("Ann", "\u3000"));
  EXPECT_EQ(clamp_feedback(std::string(200, 'a'))->size(), 140u);
  // The limit counts characters, not bytes: 150 of these letters are cut to 140, which is 280
  // bytes. A cut by bytes could split a letter in two.
  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "\u00e9";  // two bytes each
  EXPECT_EQ(clamp_feedback(accents)->size(), 280u);
}

TEST(AudioEchoRights, WhoRecordsNotesAndDeletes) {
  struct Row {
    const char* name;
    const char* user;
    TakeRole role;
    bool record, note, remove;  // on Ann's pin, on Bo's take
  };
  // "Cy" alone may delete Bo's take but not note on Ann's pin. "ann" is not "Ann", so the last row
  // records like a stranger and is refused the note.
  const Row rows[] = {
      {"the pin's author records nothing on it", "Ann", TakeRole::Guest, false, true, false},
      {"a blank name does nothing", "  ", TakeRole::Guest, false, false, false},
      {"a guest deletes only their own take", "Bo", TakeRole::Guest, true, false, true},
      {"another guest", "Cy", TakeRole::Guest, true, false, false},
      {"the host notes and deletes every take", "Cy", TakeRole::Host, true, true, true},
      {"alone: any take goes, notes only on own pins", "Cy", TakeRole::Solo, true, false, true},
      {"names are compared as they are", "ann", TakeRole::Solo, true, false, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(can_record_take("Ann", r.user), r.record) << r.name;
    EXPECT_EQ(can_note_take("Ann", r.user, r.role), r.note) << r.name;
    EXPECT_EQ(can_delete_take("Bo", r.user, r.role), r.remove) << r.name;
  }
}

TEST(AudioEchoPlan, ThreeTakesAPinAndTheOldestOwnOneGoes) {
  const std::string a = base::uuid_v7_at(1000), b1 = base::uuid_v7_at(2000), b2 = base::uuid_v7_at(500),
                    c = base::uuid_v7_at(3000);
  using Takes = std::vector<std::pair<std::string, std::string>>;
  // Three takes fill a pin. D has none of its own among them and is turned away, while B gives up
  // b1 even though A's take is older.
  const Takes full{{a, "A"}, {b1, "B"}, {c, "C"}};
  EXPECT_EQ(plan_add_take(full, "D").kind, TakePlan::Kind::Full);
  EXPECT_EQ(plan_add_take(full, "B"), (TakePlan{TakePlan::Kind::ReplaceOldest, b1}));
  EXPECT_EQ(plan_add_take(Takes{{a, "A"}, {c, "C"}}, "D").kind, TakePlan::Kind::Add);
  // A blank name owns nothing, so it cannot replace takes stored under the same blank name.
  EXPECT_EQ(plan_add_take(Takes{{a, " "}, {b1, " "}, {c, " "}}, " ").kind, TakePlan::Kind::Full);
  // Two of B's: the older by the time in the id goes, whatever the list's order.
  EXPECT_EQ(plan_add_take(Takes{{b1, "B"}, {a, "A"}, {b2, "B"}}, "B"), (TakePlan{TakePlan::Kind::ReplaceOldest, b2}));
  // The same millisecond: the id that sorts first is the older.
  std::string x = base::uuid_v7_at(7000), y = base::uuid_v7_at(7000);
  // Which of two ids from the same millisecond sorts first is not known beforehand, so they are
  // put in order before the check.
  if (y < x) std::swap(x, y);
  EXPECT_TRUE(take_before(x, y));
  EXPECT_FALSE(take_before(y, x));
  // The time is read from an id that follows "take-"; any other start, as in "takex", gives 0.
  EXPECT_EQ(created_at_ms("take-" + x), 7000u);
  EXPECT_EQ(created_at_ms("takex" + x), 0u);
}

TEST(AudioEchoViews, APinsListIsOldestFirstWithItsNotesAndRights) {
  const std::string first = base::uuid_v7_at(1'000'000), second = base::uuid_v7_at(2'000'000);
  // Handed over newest first, so the order of the views below has to come from the times in the
  // ids.
  std::vector<std::pair<std::string, EchoTake>> takes{{second, EchoTake{"pin", "Bo", 2.0f, {}}},
                                                      {first, EchoTake{"pin", "Cy", 1.4f, {}}}};
  const std::map<std::string, TakeNote> notes{{second, TakeNote{true, "Better!"}}};
  // The first name is the pin's author and the second the one looking; here Ann looks at her own
  // pin as a guest.
  const auto views = views_for_pin(takes, notes, "Ann", "Ann", TakeRole::Guest, 0);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].id, first);
  EXPECT_EQ(views[0].title, "Cy's Take 1");
  // 1,000,000 ms is 16 minutes and 40 seconds, shown as 12:16, and 1.4 seconds round to 1.
  EXPECT_EQ(views[0].label, "Thu 12:16 AM (0:01)");
  EXPECT_TRUE(views[0].is_new);
  EXPECT_FALSE(views[0].reviewed);
  EXPECT_EQ(views[1].title, "Bo's Take 2");
  EXPECT_FALSE(views[1].is_new);
  EXPECT_TRUE(views[1].reviewed);
  EXPECT_EQ(views[1].feedback, "Better!");
  // Ann may note on takes left on her pin, but Cy's take is not hers to delete.
  EXPECT_TRUE(views[0].can_note);
  EXPECT_FALSE(views[0].can_delete);
  // Another guest sees nothing new and notes nothing.
  const auto guest = views_for_pin(takes, notes, "Ann", "Bo", TakeRole::Guest, 0);
  EXPECT_FALSE(guest[0].is_new || guest[0].can_note || guest[0].can_delete);
  // The second view is Bo's own take, the one that Bo may delete as a guest.
  EXPECT_TRUE(guest[1].can_delete);
}

}  // namespace
}  // namespace shared::audio_echo
