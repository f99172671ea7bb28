// The packed MusicXML container: its byte layout, and what standard ZIP tools and the container
// schema make of it.
#include "score_reader/src/musicxml/mxl.hpp"

#include <gtest/gtest.h>

#include <string>

#include "score_reader/tests/export_written_support.hpp"
#include "tests/support/run_tool.hpp"

using namespace export_test;
namespace mxl = score_reader::musicxml::mxl;

namespace {

// ZIP stores its numbers low byte first. Reading with at() makes a cut-off archive throw instead
// of being read past its end.
uint32_t le32(const mxl::Bytes& b, std::size_t at) {
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}
uint16_t le16(const mxl::Bytes& b, std::size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }

const std::string kScore = "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"/>\n";

// The local headers in order: (offset, flags, method, name).
struct Entry {
  // The fields are filled by position in entries(), so their order here must match the list there.
  std::size_t offset;
  uint16_t flags, method;
  std::string name;
  uint32_t crc, packed;
};
std::vector<Entry> entries(const mxl::Bytes& b) {
  std::vector<Entry> out;
  std::size_t at = 0;
  // The walk ends at the first signature that is not a local header's; in a well-formed archive
  // that is the start of the central directory.
  while (le32(b, at) == 0x04034B50) {
    uint16_t n = le16(b, at + 26);
    Entry e{at,
            le16(b, at + 6),
            le16(b, at + 8),
            std::string(b.begin() + at + 30, b.begin() + at + 30 + n),
            le32(b, at + 14),
            le32(b, at + 18)};
    out.push_back(e);
    // Adds the 30 fixed bytes, the name and the packed data. This relies on headers without an
    // extra field and with the packed size filled in; otherwise the next signature would be looked
    // for in the wrong place.
    at += 30 + n + e.packed;
  }
  return out;
}

}  // namespace

TEST(ExportMxl, LayoutOfTheArchive) {
  auto b = mxl::container("Fish & Chips.musicxml", kScore);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("PK\x03\x04", 4));
  // The first entry must be mimetype, stored and without an extra field, so that its content can
  // be read at a fixed place: 30 bytes of header, 8 of name, then the 34 characters of the type
  // from 38 to 72.
  EXPECT_EQ(std::string(b.begin() + 30, b.begin() + 38), "mimetype");
  EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 72), "application/vnd.recordare.musicxml");
  auto e = entries(b);
  ASSERT_EQ(e.size(), 3u);
  // Method 0 is stored and 8 is deflate.
  EXPECT_EQ(e[0].method, 0);
  EXPECT_EQ(e[1].method, 8);
  EXPECT_EQ(e[2].method, 8);
  EXPECT_EQ(e[2].name, "Fish & Chips.musicxml");
  EXPECT_EQ(e[0].crc, mxl::crc32_of("application/vnd.recordare.musicxml"));
  EXPECT_EQ(mxl::crc32_of("123456789"), 0xCBF43926u);  // the standard check value
  EXPECT_EQ(mxl::crc32_of(""), 0u);
  std::size_t locals = 0;
  for (auto& x : e) locals += 30 + x.name.size() + x.packed;
  // The end record is 22 bytes long when it has no comment, so it can be found by counting back
  // from the end.
  std::size_t end = b.size() - 22;
  EXPECT_EQ(le32(b, end), 0x06054B50u);
  EXPECT_EQ(le16(b, end + 8), 3);
  // Offset 16 of the end record says where the central directory begins, which must be right
  // behind the last local entry. Offset 8, checked above, is the number of entries.
  EXPECT_EQ(le32(b, end + 16), locals);
  EXPECT_TRUE(mxl::container_xml("Fish & Chips.musicxml").find("full-path=\"Fish &amp; Chips.musicxml\"") !=
              std::string::npos);
  // The path stands in a double-quoted attribute, so the double quote and angle brackets are
  // escaped while the apostrophe may stay as it is.
  EXPECT_EQ(mxl::container_xml("a'b<\"c\">.musicxml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container>\n  <rootfiles>\n"
            "    <rootfile full-path=\"a'b&lt;&quot;c&quot;&gt;.musicxml\" "
            "media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
            "  </rootfiles>\n</container>\n");
}

TEST(ExportMxl, NameOutsideAsciiFlagsOnlyItsEntry) {
  auto e = entries(mxl::container("\xC3\x89tude.musicxml", kScore));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].flags, 0);
  EXPECT_EQ(e[1].flags, 0);
  // Bit 11 of the flags says that the name is UTF-8. The two fixed names are plain ASCII and do
  // without it.
  EXPECT_EQ(e[2].flags, 0x0800);
}

TEST(ExportMxl, StandardToolsOpenIt) {
  ASSERT_TRUE(test_support::require_tool("unzip"));
  ASSERT_TRUE(test_support::require_tool("zipinfo"));
  std::string name = "Fish & Chips.musicxml";
  auto b = mxl::container(name, kScore);
  auto path = temp_file("packed.mxl", std::string(b.begin(), b.end()));
  auto t = test_support::run_tool({"unzip", "-t", path.string()});
  EXPECT_EQ(t.status, 0) << t.out << t.err;
  EXPECT_NE(t.out.find("No errors detected"), std::string::npos) << t.out;
  auto z = test_support::run_tool({"zipinfo", "-1", path.string()});
  EXPECT_EQ(z.status, 0) << z.err;
  // The order counts as well as the names: mimetype comes first.
  EXPECT_EQ(z.out, "mimetype\nMETA-INF/container.xml\n" + name + "\n");
  auto v = test_support::run_tool({"zipinfo", "-v", path.string(), "mimetype"});
  // The text is matched with zipinfo's own column spacing, so the run of blanks has to stay as it
  // is.
  EXPECT_NE(v.out.find("compression method:                             none (stored)"), std::string::npos) << v.out;
  auto score = test_support::run_tool({"unzip", "-p", path.string(), name});
  // unzip -p prints the content and nothing else, so this and the checks below compare the
  // unpacked bytes exactly, down to a missing newline after the media type.
  EXPECT_EQ(score.out, kScore);
  auto mime = test_support::run_tool({"unzip", "-p", path.string(), "mimetype"});
  EXPECT_EQ(mime.out, "application/vnd.recordare.musicxml");
  auto container = test_support::run_tool({"unzip", "-p", path.string(), "META-INF/container.xml"});
  EXPECT_EQ(container.out, mxl::container_xml(name));
  EXPECT_TRUE(valid_against(container.out, "container.xsd", "container.xml"));
}

// A name outside ASCII comes back whole from a reader that honours the UTF-8 flag.
TEST(ExportMxl, ZipReaderReadsUtf8Names) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  std::string name = "\xC3\x89tudes & Pr\xC3\xA9ludes.musicxml";
  auto b = mxl::container(name, kScore);
  auto path = temp_file("utf8.mxl", std::string(b.begin(), b.end()));
  // testzip gives None when every entry's checksum holds. The script writes the names as UTF-8
  // bytes and then the third entry, which is the score, so one comparison covers both.
  auto r = test_support::run_tool({"/usr/bin/python3", "-c",
                                   "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                                   "sys.stdout.buffer.write('\\n'.join(i.filename for i in z.infolist()).encode() + "
                                   "b'\\n' + z.read(z.infolist()[2]))",
                                   path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "mimetype\nMETA-INF/container.xml\n" + name + "\n" + kScore);
}
