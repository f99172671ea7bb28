// The forScore readers against Python: binary property lists and ".4sc" scores made by Python's
// plistlib and ZIPs by zipfile. The caps and the CSV records are tested in
// archives_forscore_caps_test.cpp, the readers on hand-made input in
// archives_forscore_plist_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/archives/forscore_index.hpp"
#include "client/src/archives/forscore_plist.hpp"
#include "client/src/archives/forscore_text.hpp"
#include "tests/support/run_tool.hpp"
#include "client/tests/archives_forscore_read_support.hpp"

using namespace client::archives;
namespace fs = std::filesystem;
using K = ForscoreImportError::Kind;
using json = nlohmann::json;
using client::archives::testing::error_text;
using client::archives::testing::ForscoreRead;
using client::archives::testing::to_json;

namespace {

TEST_F(ForscoreRead, PropertyListsWrittenByPythonReadBackEqual) {
  // The integers sit at the edges of the stored widths, such as 255 and 256, and at both ends of
  // the signed 64-bit range. The texts cover ASCII, one UTF-16 unit and a surrogate pair.
  const json value = base::json::parse_value_or_throw(R"({"ints": [0, 1, -1, 255, 256, 65535, -129, 4294967296,
      -9223372036854775808, 9223372036854775807], "reals": [0.5, -2.25, 1e300],
      "texts": ["plain", "caf\u00e9", "\u00c9lan \u2014 \ud834\udd1e", ""], "flags": [true, false],
      "data": {"$data": "\u0001\u00ff pdf"}, "nested": [{"a": [1, [2, [3]]]}, {}, []]})");
  auto files = python_files({{"plist", value}});
  auto parsed = parse_bplist(files[0]);
  ASSERT_TRUE(std::holds_alternative<PlistValue>(parsed)) << error_text(parsed);
  EXPECT_EQ(to_json(std::get<PlistValue>(parsed)), value);
}

TEST_F(ForscoreRead, ScoreFilesGiveTheirMetadataAndBookmarks) {
  // Two pages are counted in this text: "/Type /Page" and the one split by a line break. "/Type
  // /Pages" is not a page, and the lone "/Type" before it adds none.
  const json pdf = {{"$data", "%PDF-1.4 /Type /Page /Type /Pages /Type\n/Page"}};
  // Keys have the form file name, bar, field, and the field's case does not matter. The genre is a
  // number rather than text, so it is dropped below.
  json full = base::json::parse_value_or_throw(
      R"J({"Evening Song.pdf|Title": "  Evening Song ", "Evening Song.pdf|COMPOSER": "Ortega",
      "Evening Song.pdf|genre": 5, "Evening Song.pdf|key": "D minor",
      "Evening Song.pdf|tags": "Baroque; Cello, ,Suite", "Evening Song.pdf|rating": 7,
      "Evening Song.pdf|difficulty": 3.9, "Evening Song.pdf|time": "1:15",
      "Evening Song.pdf|bookmarks": [
        {"Title": "Coda (Nov\u00e1k)", "First Page": 0, "Last Page": -3, "Identifier": " b1 "},
        {"Title": "Trio", "First Page": 5, "Indent": "x"}, {"Title": "  ", "First Page": 2}, "not a dictionary"],
      "plain key": "ignored"})J");
  full["pdfData"] = pdf;
  json untitled = {{"pdfData", pdf}, {"Air.pdf|rating", "-2"}, {"Air.pdf|duration", -5}};
  json no_bar = {{"pdfData", pdf}, {"title", "ignored"}};
  // The checks below pick these by index. The last one is the full score again but uncompressed,
  // to be refused as not gzip.
  auto files = python_files({{"4sc", full},
                             {"4sc", untitled},
                             {"4sc", no_bar},
                             {"4sc", {{"x|title", "t"}}},
                             {"4sc", json::array({1})},
                             {"plist", full}});
  // The same running total is passed to all the calls in this test and is never reset.
  uint64_t total = 0;
  auto item = std::get<ForscoreImportItem>(unpack_4sc_with(files[0], {}, total, "a.4sc"));
  const auto& m = item.metadata;
  EXPECT_EQ(m.reference, "Evening Song.pdf");
  EXPECT_EQ(m.title, "Evening Song");
  EXPECT_EQ(m.composer, "Ortega");
  EXPECT_EQ(m.genre, std::nullopt);
  EXPECT_EQ(m.key, "D minor");
  EXPECT_EQ(m.tags, (std::vector<std::string>{"Baroque", "Cello", "Suite"}));
  // The rating 7 is lowered to 5, and the difficulty 3.9 loses its fraction.
  EXPECT_EQ(m.rating, 5);
  EXPECT_EQ(m.difficulty, 3);
  EXPECT_EQ(m.duration_seconds, 75u);
  EXPECT_EQ(item.pdf_pages, 2u);
  // Four entries go in; the one with a blank title and the one that is not a dictionary are left
  // out.
  ASSERT_EQ(item.bookmarks.size(), 2u);
  // First page 0 is raised to 1, and last page -3 is raised to the first page. The composer is
  // taken from the brackets, but the title keeps them. The final 1 stands both without an "Indent"
  // and, in the next bookmark, with one that is not a number.
  EXPECT_EQ(item.bookmarks[0], (ForscoreBookmarkItem{"Coda (Novák)", "Novák", "b1", 1, 1, 1}));
  EXPECT_EQ(item.bookmarks[1], (ForscoreBookmarkItem{"Trio", std::nullopt, std::nullopt, 5, 5, 1}));
  EXPECT_GT(total, 40u);

  auto air = std::get<ForscoreImportItem>(unpack_4sc_with(files[1], {}, total, "b.4sc")).metadata;
  // Without a title field the name before the bar serves, less its extension: "Air.pdf" gives
  // "Air".
  EXPECT_EQ(air.title, "Air");
  EXPECT_EQ(air.rating, std::nullopt);
  EXPECT_EQ(air.duration_seconds, std::nullopt);
  auto bare = std::get<ForscoreImportItem>(unpack_4sc_with(files[2], {}, total, "c.4sc")).metadata;
  // Keys without a bar are ignored, even "title", so neither a title nor a reference is found.
  EXPECT_EQ(bare.title, "Untitled Score");
  EXPECT_EQ(bare.reference, "");

  auto error = [&](const std::vector<uint8_t>& b) {
    auto r = unpack_4sc_with(b, {}, total, "s.4sc");
    return std::get<ForscoreImportError>(r).message();
  };
  EXPECT_EQ(error(files[3]), "the forScore container holds no PDF");
  EXPECT_EQ(error(files[4]), "the forScore container has an unexpected layout");
  EXPECT_EQ(error(files[5]), "could not decompress: s.4sc: not gzip");
  auto cut = files[0];
  // Half the file still starts with the gzip signature, so it passes that check and fails while
  // being decompressed.
  cut.resize(cut.size() / 2);
  EXPECT_EQ(std::get<ForscoreImportError>(unpack_4sc_with(cut, {}, total, "s.4sc")).kind, K::Decompress);
}

}  // namespace
