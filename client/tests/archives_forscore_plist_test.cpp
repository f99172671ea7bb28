// The forScore readers on hand-made input: binary property lists refused for their faults and
// decoded at their edges, CSV delimiters and index rows, durations and setlist manifests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/archives/forscore_index.hpp"
#include "client/src/archives/forscore_plist.hpp"
#include "client/src/archives/forscore_text.hpp"

using namespace client::archives;

namespace {

// A value gives "ok", so accepted and refused lists can share one table of expected texts.
std::string error_text(const ForscoreResult<PlistValue>& r) {
  auto* e = std::get_if<ForscoreImportError>(&r);
  return e ? e->message() : std::string("ok");
}

// A hand-made property list: objects given as raw bytes, references one byte wide, offsets two.
std::vector<uint8_t> bplist(const std::vector<std::vector<uint8_t>>& objects, uint64_t top = 0,
                            std::string_view magic = "bplist00", uint8_t offset_size = 2, uint8_t ref_size = 1,
                            std::optional<uint64_t> count = std::nullopt) {
  // The list is laid out as magic, objects, offset table and a 32-byte trailer. An object's number
  // is its index in `objects`, so a reference byte written inside a raw object is that index.
  std::vector<uint8_t> out(magic.begin(), magic.end());
  std::vector<uint64_t> offsets;
  for (const auto& o : objects) {
    // The offset is taken before the object is appended and counts from the start of the file:
    // with an 8-byte magic the first object lies at 8.
    offsets.push_back(out.size());
    out.insert(out.end(), o.begin(), o.end());
  }
  const uint64_t table = out.size();
  // Offsets go out with the high byte first, so 8 in two bytes is 00 08. The guard on i keeps the
  // shift below 64 bits, as a wider one is undefined; an offset size of 0 writes no table at all.
  for (uint64_t off : offsets)
    for (int i = offset_size - 1; i >= 0; --i) out.push_back(uint8_t(i < 8 ? off >> (8 * i) : 0));
  std::vector<uint8_t> trailer(32, 0);
  trailer[6] = offset_size;
  // The reference size is only declared here. The objects are not rewritten, so a caller that
  // passes another size must have used that width in its own bytes.
  trailer[7] = ref_size;
  auto put = [&](int at, uint64_t v) {
    for (int i = 0; i < 8; ++i) trailer[at + 7 - i] = uint8_t(v >> (8 * i));
  };
  // `count` replaces only the number in the trailer. The table still holds one offset for each
  // real object, which lets a case declare 50 objects while supplying one.
  put(8, count.value_or(objects.size()));
  put(16, top);
  put(24, table);
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

}  // namespace

TEST(ForscorePlist, MalformedListsAreRefusedWithTheirReason) {
  const std::vector<uint8_t> str = {0x51, 'a'};
  // Each array holds one reference to the next object and the last array is empty: depth 3 gives
  // A1 01, A1 02, A0. With one-byte references the depth must stay at 256 or below.
  auto nested = [](int depth) {
    std::vector<std::vector<uint8_t>> objects;
    for (int i = 0; i < depth; ++i)
      objects.push_back(i + 1 < depth ? std::vector<uint8_t>{0xA1, uint8_t(i + 1)} : std::vector<uint8_t>{0xA0});
    return bplist(objects);
  };
  // Both references name object 1. Reaching an object twice side by side is accepted, unlike an
  // array that reaches itself.
  auto ok = bplist({{0xA2, 1, 1}, str});
  auto short_one = ok;
  // Magic and trailer alone take 8 + 32 = 40 bytes, so 39 is one too few. The cut leaves the magic
  // whole, which makes the length the only reason to refuse.
  short_one.resize(39);
  auto offset_seven = bplist({str});
  // The byte just before the trailer is the low byte of the only offset. Changing it from 8 to 7
  // points the object into the magic.
  offset_seven[offset_seven.size() - 32 - 1] = 7;
  auto offset_table = bplist({str});
  // The file has 8 + 2 + 2 + 32 = 44 bytes, so its table starts at 44 - 32 - 2 = 10. An offset of
  // 10 is the first one past the objects.
  offset_table[offset_table.size() - 32 - 1] = uint8_t(offset_table.size() - 32 - 2);
  // 600,000 references (3 bytes each) to one string: two visits each.
  std::vector<uint8_t> big = {0xAF, 0x12, 0x00, 0x09, 0x27, 0xC0};
  // The array's length follows its marker as a four-byte integer, 0x000927C0 = 600,000. Its
  // references fill 1,800,000 bytes, so the string after them lies beyond what a two-byte offset
  // can reach; the case therefore asks for offsets of three bytes.
  for (int i = 0; i < 600'000; ++i) big.insert(big.end(), {0, 0, 1});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string expected;
  } cases[] = {
      {"a shared string twice", ok, "ok"},
      {"minor version 1", bplist({str}, 0, "bplist01"), "ok"},
      {"39 bytes", short_one, "could not read the forScore container: not a binary plist"},
      {"bplist1", bplist({str}, 0, "bplist10"), "could not read the forScore container: not a binary plist"},
      {"offset size 0", bplist({str}, 0, "bplist00", 0), "could not read the forScore container: bad trailer widths"},
      {"reference size 9", bplist({str}, 0, "bplist00", 2, 9),
       "could not read the forScore container: bad trailer widths"},
      {"no objects", bplist({str}, 0, "bplist00", 2, 1, 0), "could not read the forScore container: bad object count"},
      {"1,000,001 objects", bplist({str}, 0, "bplist00", 2, 1, 1'000'001),
       "could not read the forScore container: bad object count"},
      {"top equal to count", bplist({str}, 1), "could not read the forScore container: bad object count"},
      {"more offsets than bytes", bplist({str}, 0, "bplist00", 2, 1, 50),
       "could not read the forScore container: offset table out of range"},
      {"offset 7", offset_seven, "could not read the forScore container: object offset out of range"},
      {"offset at the table", offset_table, "could not read the forScore container: object offset out of range"},
      {"array holding itself", bplist({{0xA1, 0}}), "could not read the forScore container: plist contains itself"},
      {"64 nested arrays", nested(64), "ok"},
      {"65 nested arrays", nested(65), "could not read the forScore container: plist nests too deep"},
      {"reference past the end", bplist({{0xA1, 5}}), "could not read the forScore container: reference out of range"},
      {"type 7", bplist({{0x70}}), "could not read the forScore container: unknown object type 0x7"},
      {"type 0xe", bplist({{0xE0}}), "could not read the forScore container: unknown object type 0xe"},
      {"singleton 3", bplist({{0x03}}), "could not read the forScore container: unknown singleton"},
      {"int width 5", bplist({{0x15}}), "could not read the forScore container: bad int width"},
      {"real width 1", bplist({{0x21, 0, 0}}), "could not read the forScore container: bad real width"},
      {"string past its end", bplist({{0x5A, 'a'}}), "could not read the forScore container: object runs past its end"},
      {"bad length marker", bplist({{0x5F, 0x20, 1, 'a'}}), "could not read the forScore container: bad length marker"},
      {"key not a string", bplist({{0xD1, 1, 1}, {0x10, 1}}),
       "could not read the forScore container: dictionary key is not a string"},
      {"600,000 references", bplist({big, str}, 0, "bplist00", 3, 3),
       "could not read the forScore container: plist expands too far"},
  };
  // The whole message is compared, so a list refused for a different reason than the one meant
  // also fails.
  for (const auto& c : cases) EXPECT_EQ(error_text(parse_bplist(c.bytes)), c.expected) << c.what;
}

TEST(ForscorePlist, IntegersAndStringsDecodeAtTheirEdges) {
  // A 16-byte integer whose high half is filled with AB: only the low eight bytes count, and they
  // give 42.
  std::vector<uint8_t> sixteen = {0x14};
  for (int i = 0; i < 8; ++i) sixteen.push_back(0xAB);
  for (int i = 0; i < 7; ++i) sixteen.push_back(0);
  sixteen.push_back(42);
  // `std::get` throws when the list is refused, so a refusal fails the test instead of yielding an
  // empty value.
  auto value = [](const std::vector<uint8_t>& object) { return std::get<PlistValue>(parse_bplist(bplist({object}))); };
  EXPECT_EQ(value(sixteen).integer, 42);
  // Eight-byte integers are signed, so all bits set is -1.
  EXPECT_EQ(value({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).integer, -1);
  // A byte above 0x7F in a one-byte string is read as Latin-1: E9 becomes U+00E9.
  EXPECT_EQ(value({0x51, 0xE9}).string, "\u00e9");
  // The length counts UTF-16 units, not bytes. D834 needs a low surrogate after it; 0061 is none,
  // so D834 alone is replaced and the "a" survives.
  EXPECT_EQ(value({0x62, 0xD8, 0x34, 0x00, 'a'}).string, "\uFFFDa");
  // The pair joins as 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E.
  EXPECT_EQ(value({0x62, 0xD8, 0x34, 0xDD, 0x1E}).string, "\U0001D11E");
}

TEST(ForscorePlist, AsIntReadsIntegersRealsAndDecimalText) {
  // All the fields are filled whatever the kind, so a case also shows that the reader picks the
  // field by `kind`.
  auto v = [](PlistValue::Kind k, int64_t i, double r, std::string s) {
    PlistValue p;
    p.kind = k;
    p.integer = i;
    p.real = r;
    p.string = std::move(s);
    return p.as_int();
  };
  using Kd = PlistValue::Kind;
  EXPECT_EQ(v(Kd::Int, -7, 0, ""), -7);
  EXPECT_EQ(v(Kd::Real, 0, 3.9, ""), 3);
  EXPECT_EQ(v(Kd::Real, 0, -3.9, ""), -3);
  // A real too large for the type is clamped, while decimal text one above the maximum, tested
  // below, gives no value.
  EXPECT_EQ(v(Kd::Real, 0, 1e30, ""), INT64_MAX);
  EXPECT_EQ(v(Kd::Real, 0, std::nan(""), ""), std::nullopt);
  EXPECT_EQ(v(Kd::String, 0, 0, " +12 "), 12);
  EXPECT_EQ(v(Kd::String, 0, 0, "-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(v(Kd::String, 0, 0, "9223372036854775808"), std::nullopt);
  EXPECT_EQ(v(Kd::String, 0, 0, "-"), std::nullopt);
  EXPECT_EQ(v(Kd::String, 0, 0, "1.5"), std::nullopt);
  // The integer field holds 1 here, yet a flag is not taken for a number.
  EXPECT_EQ(v(Kd::Bool, 1, 0, ""), std::nullopt);
}

TEST(ForscoreCsv, DelimiterAndIndexRows) {
  EXPECT_EQ(detect_delimiter("Title;Composer;Tags\n"), ';');
  // Two commas against two semicolons: the tie goes to the semicolon. In the next case blank lines
  // are skipped and a tab wins its tie with a comma.
  EXPECT_EQ(detect_delimiter("a,b,c;d;e\n"), ';');
  EXPECT_EQ(detect_delimiter("\n  \nx\ty,z\n"), '\t');
  EXPECT_EQ(detect_delimiter("\"a,b,c\";d\n"), ';');
  EXPECT_EQ(detect_delimiter("plain\n"), ',');
  EXPECT_EQ(detect_delimiter(""), ',');

  // The header carries a byte order mark, padding, capitals and a second title column. The first
  // title column wins, so "other" is dropped.
  auto semi = parse_csv(
      "\xEF\xBB\xBF TITLE ;Composer;Tags;Rating;Page;Time;title\r\n"
      "Song;Ortega;\"jazz, swing; live\";9;12; 2 : 05 ;other\r\n\r\n;;;;;;\r\n"
      ";Bach;;-1;x\r\nShort\r\n");
  // The blank line and the row of bare delimiters give no item. The row with an empty title stays
  // because it names a composer.
  ASSERT_EQ(semi.size(), 3u);
  EXPECT_EQ(semi[0].title, "Song");
  EXPECT_EQ(semi[0].tags, (std::vector<std::string>{"jazz", "swing", "live"}));
  EXPECT_EQ(semi[0].rating, 5);
  // Page 12 becomes 11, as start pages count from zero here; the unreadable page "x" in the next
  // row falls back to 0.
  EXPECT_EQ(semi[0].start_page, 11u);
  EXPECT_EQ(semi[0].duration_seconds, 125u);
  EXPECT_EQ(semi[1].title, "");
  EXPECT_EQ(semi[1].composer, "Bach");
  EXPECT_EQ(semi[1].rating, std::nullopt);
  EXPECT_EQ(semi[1].start_page, 0u);
  EXPECT_EQ(semi[2].title, "Short");
  // A row shorter than the header leaves its missing columns without a value.
  EXPECT_EQ(semi[2].composer, std::nullopt);

  auto comma = parse_csv("Title,Tags,Rating,Difficulty\nA,\"jazz, swing; live\",+3,0\nB,,300,4");
  ASSERT_EQ(comma.size(), 2u);
  // In this comma file the tags split at commas only, while the same text in the semicolon file
  // above split at both signs.
  EXPECT_EQ(comma[0].tags, (std::vector<std::string>{"jazz", "swing; live"}));
  EXPECT_EQ(comma[0].rating, 3);
  EXPECT_EQ(comma[0].difficulty, std::nullopt);
  // 300 gives no rating, though the 9 above was lowered to 5.
  EXPECT_EQ(comma[1].rating, std::nullopt);
  EXPECT_EQ(comma[1].difficulty, 4);
  EXPECT_TRUE(parse_csv("Title,Composer\n").empty());
}

TEST(ForscoreText, DurationsAndNormalForm) {
  const std::vector<std::pair<std::string, std::optional<uint32_t>>> durations = {
      {"75", 75},          {"1:15", 75},         {"1:02:03", 3723},
      {" 2 : 05 ", 125},   {"+1:75", 135},       {"1:2:3:4", std::nullopt},
      {"", std::nullopt},  {"1:", std::nullopt}, {"1a", std::nullopt},
      {"-5", std::nullopt}};
  // Parts are not held below 60: "+1:75" is 60 + 75 = 135 seconds.
  for (const auto& [text, expected] : durations) EXPECT_EQ(parse_duration(text), expected) << text;
  // The e and its combining accent join into one character, and the no-break space is trimmed like
  // a plain one.
  EXPECT_EQ(nfc("  Cafe\u0301\u00a0"), "Caf\u00e9");
  EXPECT_EQ(split_list(" a ;; b,c ", ",;"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ForscoreXml, SetlistManifests) {
  EXPECT_EQ(parse_setlist_xml("<items><item file='a.pdf'/></items>"), std::nullopt);
  auto empty = parse_setlist_xml("<?xml?><setlist name=\"Gig\"></setlist>");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->first, "Gig");
  EXPECT_TRUE(empty->second.empty());
  auto s = parse_setlist_xml(
      "<setlist name='Rock &amp; Roll &amp;lt;'>\n"
      "<item sequence=\"3\" file=\"c.pdf\" title=\"C\" page=\"0\" pages=\"0\"/>\n"
      "<item file=\"a.pdf\" subtitle=\"no\" composer=\" \" pages = \"2\"/>\n"
      "<item sequence=\"1\" file=\"b.pdf\" title = 'B' composer=\"Ortega\" page=\"5\"/>\n"
      "<item sequence=\"x\" file=\"d.pdf\"");
  ASSERT_TRUE(s);
  // Entities are decoded once: "&amp;lt;" ends as "&lt;" and is not decoded again to "<".
  EXPECT_EQ(s->first, "Rock & Roll &lt;");
  // Items are ordered by sequence, and one without a readable number takes its zero-based place in
  // the file: a.pdf gets 1 and d.pdf gets 3. Equal numbers keep file order, so a.pdf precedes
  // b.pdf. Page 0 or no page becomes 1, a blank composer is dropped, "subtitle" is not taken for a
  // title, and the last tag is read though it is never closed.
  std::vector<SetlistXmlItem> expected = {
      {1, "a.pdf", "", std::nullopt, 1, 2},
      {1, "b.pdf", "B", "Ortega", 5, std::nullopt},
      {3, "c.pdf", "C", std::nullopt, 1, 0},
      {3, "d.pdf", "", std::nullopt, 1, std::nullopt},
  };
  EXPECT_EQ(s->second, expected);
  // The name must match whole: "pages" comes first but does not answer for "page".
  EXPECT_EQ(xml_attr("<item pages=\"4\" page=\"2\"", "page"), "2");
  EXPECT_EQ(xml_attr("<item title=\"x", "title"), std::nullopt);
  EXPECT_EQ(xml_attr("<item title=x", "title"), std::nullopt);
}
