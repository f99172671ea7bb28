// The forScore readers against Python: ".4sc" scores counted against the caps, and CSV records
// checked against Python's csv module. The property lists and scores read back are tested in
// archives_forscore_read_test.cpp.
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

TEST_F(ForscoreRead, ScoreFilesCountAgainstTheCaps) {
  auto files = python_files({{"4sc", {{"pdfData", {{"$data", "#200000"}}}}}});
  ForscoreLimits limits;
  uint64_t total = 0;
  auto r = unpack_4sc_with(files[0], limits, total, "bomb.4sc");  // far more than 100 times its size
  EXPECT_EQ(std::get<ForscoreImportError>(r).message(), "refused an entry that expands too far: bomb.4sc");
  limits.max_ratio = 100'000;
  total = 0;
  EXPECT_TRUE(std::holds_alternative<ForscoreImportItem>(unpack_4sc_with(files[0], limits, total, "bomb.4sc")));
  EXPECT_GT(total, 200'000u);
}

// Records against Python's csv reader for texts where the two agree on the dialect.
TEST(ForscoreCsv, RecordsAgreeWithPythonsReader) {
  const std::vector<std::pair<std::string, char>> texts = {
      {"Title,Composer\r\nA,\"B, C\"\r\n\"x \"\"q\"\" y\",z\n", ','},
      {"a;\"multi\nline;cell\";c\nlast;row", ';'},
      {"t\tu\t\"\"\n\nv\tw\n", '\t'},
      {"mid\"quote,b\n", ','},
  };
  json spec = json::array();
  for (const auto& [t, d] : texts) spec.push_back({t, std::string(1, d)});
  test_support::ToolOptions options;
  options.input = base::json::dump_value(spec);
  auto r = test_support::run_tool(
      {"python3", "-c",
       "import sys, json, csv, io\n"
       "print(json.dumps([[row for row in csv.reader(io.StringIO(t, newline=''), delimiter=d)] for t, d in "
       "json.load(sys.stdin)]))\n"},
      options);
  ASSERT_TRUE(r.ok()) << r.err;
  auto expected = base::json::parse_value_or_throw(r.out);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    json ours = json::array();
    for (const auto& rec : csv_records(texts[i].first, texts[i].second)) {
      // Python gives a blank line as an empty row; ours gives one empty cell.
      ours.push_back(rec.size() == 1 && rec[0].empty() ? json::array() : json(rec));
    }
    EXPECT_EQ(ours, expected[i]) << texts[i].first;
  }

  // The other way: what Python's writer makes in each quoting mode and delimiter reads back
  // as the rows it was given.
  const json rows = json::array({json::array({"Title", "Composer", "Tags"}),
                                 json::array({"Song, \"live\"", "Nov\u00e1k; Ortega", "a;b\tc"}),
                                 json::array({"multi\nline", "", "3"})});
  options.input = base::json::dump_value(rows);
  auto written = test_support::run_tool(
      {"python3", "-c",
       "import sys, json, csv, io\n"
       "rows = json.load(sys.stdin)\n"
       "out = []\n"
       "for d in ',;\\t':\n"
       "    for q in (csv.QUOTE_MINIMAL, csv.QUOTE_ALL, csv.QUOTE_NONNUMERIC):\n"
       "        b = io.StringIO()\n"
       "        w = csv.writer(b, delimiter=d, quoting=q, lineterminator='\\r\\n')\n"
       "        w.writerows(rows)\n"
       "        out.append([b.getvalue(), d])\n"
       "print(json.dumps(out))\n"},
      options);
  ASSERT_TRUE(written.ok()) << written.err;
  const auto made = base::json::parse_value_or_throw(written.out);
  ASSERT_EQ(made.size(), 9u);
  for (const auto& m : made) {
    const std::string text = m[0].get<std::string>();
    json ours = json::array();
    for (const auto& rec : csv_records(text, m[1].get<std::string>()[0])) ours.push_back(rec);
    EXPECT_EQ(ours, rows) << text;
    EXPECT_EQ(detect_delimiter(text), m[1].get<std::string>()[0]) << text;
  }
}

}  // namespace
