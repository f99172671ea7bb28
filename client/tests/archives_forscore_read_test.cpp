// The forScore readers: binary property lists and ".4sc" scores, CSV indexes and setlist
// manifests. Property lists are made by Python's plistlib and ZIPs by zipfile; CSV records are
// checked against Python's csv module.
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

// A hand-made property list: objects given as raw bytes, references one byte wide, offsets two.
std::vector<uint8_t> bplist(const std::vector<std::vector<uint8_t>>& objects, uint64_t top = 0,
                            std::string_view magic = "bplist00", uint8_t offset_size = 2, uint8_t ref_size = 1,
                            std::optional<uint64_t> count = std::nullopt) {
  std::vector<uint8_t> out(magic.begin(), magic.end());
  std::vector<uint64_t> offsets;
  for (const auto& o : objects) {
    offsets.push_back(out.size());
    out.insert(out.end(), o.begin(), o.end());
  }
  const uint64_t table = out.size();
  for (uint64_t off : offsets)
    for (int i = offset_size - 1; i >= 0; --i) out.push_back(uint8_t(i < 8 ? off >> (8 * i) : 0));
  std::vector<uint8_t> trailer(32, 0);
  trailer[6] = offset_size;
  trailer[7] = ref_size;
  auto put = [&](int at, uint64_t v) {
    for (int i = 0; i < 8; ++i) trailer[at + 7 - i] = uint8_t(v >> (8 * i));
  };
  put(8, count.value_or(objects.size()));
  put(16, top);
  put(24, table);
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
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

TEST(ForscorePlist, MalformedListsAreRefusedWithTheirReason) {
  const std::vector<uint8_t> str = {0x51, 'a'};
  auto nested = [](int depth) {
    std::vector<std::vector<uint8_t>> objects;
    for (int i = 0; i < depth; ++i)
      objects.push_back(i + 1 < depth ? std::vector<uint8_t>{0xA1, uint8_t(i + 1)} : std::vector<uint8_t>{0xA0});
    return bplist(objects);
  };
  auto ok = bplist({{0xA2, 1, 1}, str});
  auto short_one = ok;
  short_one.resize(39);
  auto offset_seven = bplist({str});
  offset_seven[offset_seven.size() - 32 - 1] = 7;
  auto offset_table = bplist({str});
  offset_table[offset_table.size() - 32 - 1] = uint8_t(offset_table.size() - 32 - 2);
  // 600,000 references (3 bytes each) to one string: two visits each.
  std::vector<uint8_t> big = {0xAF, 0x12, 0x00, 0x09, 0x27, 0xC0};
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
  for (const auto& c : cases) EXPECT_EQ(error_text(parse_bplist(c.bytes)), c.expected) << c.what;
}

TEST(ForscorePlist, IntegersAndStringsDecodeAtTheirEdges) {
  std::vector<uint8_t> sixteen = {0x14};
  for (int i = 0; i < 8; ++i) sixteen.push_back(0xAB);
  for (int i = 0; i < 7; ++i) sixteen.push_back(0);
  sixteen.push_back(42);
  auto value = [](const std::vector<uint8_t>& object) { return std::get<PlistValue>(parse_bplist(bplist({object}))); };
  EXPECT_EQ(value(sixteen).integer, 42);
  EXPECT_EQ(value({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).integer, -1);
  EXPECT_EQ(value({0x51, 0xE9}).string, "\u00e9");
  EXPECT_EQ(value({0x62, 0xD8, 0x34, 0x00, 'a'}).string, "\uFFFDa");
  EXPECT_EQ(value({0x62, 0xD8, 0x34, 0xDD, 0x1E}).string, "\U0001D11E");
}

TEST(ForscorePlist, AsIntReadsIntegersRealsAndDecimalText) {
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
  EXPECT_EQ(v(Kd::Real, 0, 1e30, ""), INT64_MAX);
  EXPECT_EQ(v(Kd::Real, 0, std::nan(""), ""), std::nullopt);
  EXPECT_EQ(v(Kd::String, 0, 0, " +12 "), 12);
  EXPECT_EQ(v(Kd::String, 0, 0, "-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(v(Kd::String, 0, 0, "9223372036854775808"), std::nullopt);
  EXPECT_EQ(v(Kd::String, 0, 0, "-"), std::nullopt);
  EXPECT_EQ(v(Kd::String, 0, 0, "1.5"), std::nullopt);
  EXPECT_EQ(v(Kd::Bool, 1, 0, ""), std::nullopt);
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

TEST(ForscoreCsv, DelimiterAndIndexRows) {
  EXPECT_EQ(detect_delimiter("Title;Composer;Tags\n"), ';');
  EXPECT_EQ(detect_delimiter("a,b,c;d;e\n"), ';');
  EXPECT_EQ(detect_delimiter("\n  \nx\ty,z\n"), '\t');
  EXPECT_EQ(detect_delimiter("\"a,b,c\";d\n"), ';');
  EXPECT_EQ(detect_delimiter("plain\n"), ',');
  EXPECT_EQ(detect_delimiter(""), ',');

  auto semi = parse_csv(
      "\xEF\xBB\xBF TITLE ;Composer;Tags;Rating;Page;Time;title\r\n"
      "Song;Ortega;\"jazz, swing; live\";9;12; 2 : 05 ;other\r\n\r\n;;;;;;\r\n"
      ";Bach;;-1;x\r\nShort\r\n");
  ASSERT_EQ(semi.size(), 3u);
  EXPECT_EQ(semi[0].title, "Song");
  EXPECT_EQ(semi[0].tags, (std::vector<std::string>{"jazz", "swing", "live"}));
  EXPECT_EQ(semi[0].rating, 5);
  EXPECT_EQ(semi[0].start_page, 11u);
  EXPECT_EQ(semi[0].duration_seconds, 125u);
  EXPECT_EQ(semi[1].title, "");
  EXPECT_EQ(semi[1].composer, "Bach");
  EXPECT_EQ(semi[1].rating, std::nullopt);
  EXPECT_EQ(semi[1].start_page, 0u);
  EXPECT_EQ(semi[2].title, "Short");
  EXPECT_EQ(semi[2].composer, std::nullopt);

  auto comma = parse_csv("Title,Tags,Rating,Difficulty\nA,\"jazz, swing; live\",+3,0\nB,,300,4");
  ASSERT_EQ(comma.size(), 2u);
  EXPECT_EQ(comma[0].tags, (std::vector<std::string>{"jazz", "swing; live"}));
  EXPECT_EQ(comma[0].rating, 3);
  EXPECT_EQ(comma[0].difficulty, std::nullopt);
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
  for (const auto& [text, expected] : durations) EXPECT_EQ(parse_duration(text), expected) << text;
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
  EXPECT_EQ(s->first, "Rock & Roll &lt;");
  std::vector<SetlistXmlItem> expected = {
      {1, "a.pdf", "", std::nullopt, 1, 2},
      {1, "b.pdf", "B", "Ortega", 5, std::nullopt},
      {3, "c.pdf", "C", std::nullopt, 1, 0},
      {3, "d.pdf", "", std::nullopt, 1, std::nullopt},
  };
  EXPECT_EQ(s->second, expected);
  EXPECT_EQ(xml_attr("<item pages=\"4\" page=\"2\"", "page"), "2");
  EXPECT_EQ(xml_attr("<item title=\"x", "title"), std::nullopt);
  EXPECT_EQ(xml_attr("<item title=x", "title"), std::nullopt);
}

}  // namespace
