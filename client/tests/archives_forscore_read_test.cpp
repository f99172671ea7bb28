// The forScore readers against Python: binary property lists and ".4sc" scores made by Python's
// plistlib and ZIPs by zipfile, and CSV records checked against Python's csv module. The readers
// on hand-made input are in archives_forscore_plist_test.cpp.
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

using namespace client::archives;
namespace fs = std::filesystem;
using K = ForscoreImportError::Kind;
using json = nlohmann::json;

// A value that fails a comparison is printed by the serializer built once in base (the same text
// as nlohmann's operator<<), so that this file does not compile nlohmann's serializer as well.
namespace nlohmann {
void PrintTo(const json& v, std::ostream* os) { *os << base::json::dump_value(v); }
}  // namespace nlohmann

namespace {

// Python writes each file of `spec` ([path, kind, value]): kind "plist" a binary property list,
// "4sc" the same gzip-compressed. In values {"$data": s} is bytes (latin-1 of s, or "#n" for n
// bytes "x").
const char* kWriter = R"(import sys, json, plistlib, gzip
def conv(v):
    if isinstance(v, dict):
        if '$data' in v:
            s = v['$data']
            return b'x' * int(s[1:]) if s.startswith('#') else s.encode('latin-1')
        return {k: conv(x) for k, x in v.items()}
    if isinstance(v, list):
        return [conv(x) for x in v]
    return v
for path, kind, value in json.load(sys.stdin):
    b = plistlib.dumps(conv(value), fmt=plistlib.FMT_BINARY)
    open(path, 'wb').write(gzip.compress(b) if kind == '4sc' else b)
)";

class ForscoreRead : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("forscore_read_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::vector<std::vector<uint8_t>> python_files(const std::vector<std::pair<std::string, json>>& files) {
    json spec = json::array();
    std::vector<fs::path> paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
      paths.push_back(root / ("f" + std::to_string(i)));
      spec.push_back({paths.back().string(), files[i].first, files[i].second});
    }
    test_support::ToolOptions options;
    options.input = base::json::dump_value(spec);
    auto r = test_support::run_tool({"python3", "-c", kWriter}, options);
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<std::vector<uint8_t>> out;
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
  }
  fs::path root;
};

// The value as JSON, data as {"$data": latin-1 text}, for comparing with what Python was given.
json to_json(const PlistValue& v) {
  using Kd = PlistValue::Kind;
  switch (v.kind) {
    case Kd::Null: return nullptr;
    case Kd::Bool: return v.boolean;
    case Kd::Int: return v.integer;
    case Kd::Real:
    case Kd::Date: return v.real;
    case Kd::Uid: return v.uid;
    case Kd::String: return v.string;
    case Kd::Data: {
      std::string s;
      for (uint8_t b : v.data) {
        if (b < 0x80)
          s += char(b);
        else {
          s += char(0xC0 | (b >> 6));
          s += char(0x80 | (b & 0x3F));
        }
      }
      return json{{"$data", s}};
    }
    case Kd::Array: {
      json a = json::array();
      for (const auto& e : *v.array) a.push_back(to_json(e));
      return a;
    }
    case Kd::Dict: {
      json o = json::object();
      for (const auto& [k, e] : *v.dict) o[k] = to_json(e);
      return o;
    }
  }
  return nullptr;
}

std::string error_text(const ForscoreResult<PlistValue>& r) {
  auto* e = std::get_if<ForscoreImportError>(&r);
  return e ? e->message() : std::string("ok");
}

TEST_F(ForscoreRead, PropertyListsWrittenByPythonReadBackEqual) {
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
  const json pdf = {{"$data", "%PDF-1.4 /Type /Page /Type /Pages /Type\n/Page"}};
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
  auto files = python_files({{"4sc", full},
                             {"4sc", untitled},
                             {"4sc", no_bar},
                             {"4sc", {{"x|title", "t"}}},
                             {"4sc", json::array({1})},
                             {"plist", full}});
  uint64_t total = 0;
  auto item = std::get<ForscoreImportItem>(unpack_4sc_with(files[0], {}, total, "a.4sc"));
  const auto& m = item.metadata;
  EXPECT_EQ(m.reference, "Evening Song.pdf");
  EXPECT_EQ(m.title, "Evening Song");
  EXPECT_EQ(m.composer, "Ortega");
  EXPECT_EQ(m.genre, std::nullopt);
  EXPECT_EQ(m.key, "D minor");
  EXPECT_EQ(m.tags, (std::vector<std::string>{"Baroque", "Cello", "Suite"}));
  EXPECT_EQ(m.rating, 5);
  EXPECT_EQ(m.difficulty, 3);
  EXPECT_EQ(m.duration_seconds, 75u);
  EXPECT_EQ(item.pdf_pages, 2u);
  ASSERT_EQ(item.bookmarks.size(), 2u);
  EXPECT_EQ(item.bookmarks[0], (ForscoreBookmarkItem{"Coda (Novák)", "Novák", "b1", 1, 1, 1}));
  EXPECT_EQ(item.bookmarks[1], (ForscoreBookmarkItem{"Trio", std::nullopt, std::nullopt, 5, 5, 1}));
  EXPECT_GT(total, 40u);

  auto air = std::get<ForscoreImportItem>(unpack_4sc_with(files[1], {}, total, "b.4sc")).metadata;
  EXPECT_EQ(air.title, "Air");
  EXPECT_EQ(air.rating, std::nullopt);
  EXPECT_EQ(air.duration_seconds, std::nullopt);
  auto bare = std::get<ForscoreImportItem>(unpack_4sc_with(files[2], {}, total, "c.4sc")).metadata;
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
  cut.resize(cut.size() / 2);
  EXPECT_EQ(std::get<ForscoreImportError>(unpack_4sc_with(cut, {}, total, "s.4sc")).kind, K::Decompress);
}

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
}

}  // namespace
