// What the forScore readers' tests against Python share (archives_forscore_read_support.hpp).
#include "client/tests/archives_forscore_read_support.hpp"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "tests/support/run_tool.hpp"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace nlohmann {
// It has to stand in nlohmann's namespace, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const json& v, std::ostream* os) { *os << base::json::dump_value(v); }
}  // namespace nlohmann

namespace client::archives::testing {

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

}  // namespace

void ForscoreRead::SetUp() {
  // The process id and test name keep tests that run at the same time apart. Anything an earlier
  // run left under the same name is removed before the folder is made.
  root = fs::path(::testing::TempDir()) / ("forscore_read_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(root);
  fs::create_directories(root);
}

void ForscoreRead::TearDown() { fs::remove_all(root); }

std::vector<std::vector<uint8_t>> ForscoreRead::python_files(const std::vector<std::pair<std::string, json>>& files) {
  json spec = json::array();
  std::vector<fs::path> paths;
  for (std::size_t i = 0; i < files.size(); ++i) {
    paths.push_back(root / ("f" + std::to_string(i)));
    // Result i belongs to files[i], since the paths are numbered in input order and read back in
    // that order.
    spec.push_back({paths.back().string(), files[i].first, files[i].second});
  }
  test_support::ToolOptions options;
  // The spec goes in through standard input, so its size is not bound by the limit on command-line
  // arguments.
  options.input = base::json::dump_value(spec);
  auto r = test_support::run_tool({"python3", "-c", kWriter}, options);
  // ASSERT_TRUE needs a function returning void, so a failed run is only recorded here and reading
  // goes on; a file that was not written comes back as an empty vector.
  EXPECT_TRUE(r.ok()) << r.err;
  std::vector<std::vector<uint8_t>> out;
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

// The value as JSON, data as {"$data": latin-1 text}, for comparing with what Python was given.
json to_json(const PlistValue& v) {
  using Kd = PlistValue::Kind;
  switch (v.kind) {
    case Kd::Null: return nullptr;
    case Kd::Bool: return v.boolean;
    case Kd::Int: return v.integer;
    // Dates and reals both become plain numbers, so a comparison cannot tell them apart.
    case Kd::Real:
    case Kd::Date: return v.real;
    case Kd::Uid: return v.uid;
    case Kd::String: return v.string;
    case Kd::Data: {
      std::string s;
      // JSON text must be UTF-8, so a byte from 0x80 up is written as the two-byte form of the
      // same code point: FF becomes C3 BF.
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
      // `array` and `dict` are dereferenced unchecked, so a value of either kind must have its
      // container set.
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

}  // namespace client::archives::testing
