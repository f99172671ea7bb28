// Hostile archives made by Python's zipfile (names that climb out, a link entry, a zero bomb, a
// size declared far above the bytes, more entries than a job may take), given to every reader
// of outside archives: the library archive's preview and staging, the forScore unpacking and the
// plain ZIP import. Each archive gives its one sentence, and nothing lands outside the folder
// the reader was given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/archives/read_limits.hpp"
#include "client/src/archives/tspak.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/manifest.hpp"
#include "client/tests/archives_test_support.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::archives;
namespace lib = shared::library;
namespace fs = std::filesystem;

// One entry: its content as bytes or as a count of zero bytes, how it is stored, whether its
// Unix mode makes it a link, and the uncompressed size its headers claim (0: the true one).
struct HostileEntry {
  std::string name;
  std::string content;
  uint64_t zeros = 0;
  bool deflate = true;
  bool link = false;
  uint64_t declared = 0;
};

struct HostileZip {
  fs::path path;
  std::vector<HostileEntry> entries;
};

// Every archive in one run of Python. Declared sizes are patched into the local and central
// headers with struct, as a forged archive would carry them.
void write_hostile(const std::vector<HostileZip>& zips) {
  std::string input;
  for (const auto& z : zips) {
    input += "A " + archives_test::hex(z.path.string()) + "\n";
    for (const auto& e : z.entries)
      input += "E " + archives_test::hex(e.name) + " " + (e.content.empty() ? "-" : archives_test::hex(e.content)) +
               " " + std::to_string(e.zeros) + " " + (e.deflate ? "1" : "0") + " " + (e.link ? "1" : "0") + " " +
               std::to_string(e.declared) + "\n";
  }
  static constexpr const char* kScript = R"(
import struct, sys, zipfile
archives = []
for line in sys.stdin.read().splitlines():
    f = line.split(' ')
    if f[0] == 'A':
        archives.append((bytes.fromhex(f[1]).decode(), []))
    else:
        archives[-1][1].append(f[1:])
for path, entries in archives:
    declared = {}
    with zipfile.ZipFile(path, 'w') as z:
        for name, content, zeros, deflate, link, size in entries:
            name = bytes.fromhex(name).decode()
            data = b'' if content == '-' else bytes.fromhex(content)
            data += b'\0' * int(zeros)
            info = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if deflate == '1' else zipfile.ZIP_STORED
            if link == '1':
                info.external_attr = 0o120777 << 16
            z.writestr(info, data)
            if int(size):
                declared[name] = int(size)
    if not declared:
        continue
    raw = bytearray(open(path, 'rb').read())
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
    for info in infos:
        if info.filename in declared:
            struct.pack_into('<I', raw, info.header_offset + 22, declared[info.filename])
    at = raw.find(b'PK\x01\x02')
    while at >= 0:
        n, = struct.unpack_from('<H', raw, at + 28)
        name = bytes(raw[at + 46:at + 46 + n]).decode()
        if name in declared:
            struct.pack_into('<I', raw, at + 24, declared[name])
        at = raw.find(b'PK\x01\x02', at + 4)
    open(path, 'wb').write(raw)
)";
  test_support::ToolOptions options;
  options.input = std::move(input);
  auto r = test_support::run_tool({"python3", "-c", kScript}, options);
  ASSERT_TRUE(r.ok()) << r.err;
}

class HostileArchives : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("hostile_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "in");
  }
  void TearDown() override { fs::remove_all(root); }

  // The archive's own entries: a header, and a library that lists one score per content given.
  static std::vector<HostileEntry> library_entries(const std::vector<std::string>& hashes) {
    auto m = lib::UserLibraryManifest::new_("");
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      auto r = lib::ScoreRecord::new_("s" + std::to_string(i), "Score " + std::to_string(i) + ".pdf", hashes[i]);
      r.title = "Score " + std::to_string(i);
      m.scores.push_back(r);
    }
    return {{"tspak.json", R"({"format":"tessaline-library","version":1})"},
            {"library.json", *lib::write_manifest(m, false)}};
  }

  fs::path root;
};

std::string sha_of(const std::string& s) {
  return lib::sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

TEST_F(HostileArchives, EveryReaderRefusesWithItsSentenceAndWritesNothingOutside) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const std::string first = "%PDF-1.4 first";
  const std::string zeros(100u << 20, '\0');  // 100 MiB of zeros deflate to about 100 KiB
  const std::string bomb_hash = sha_of(zeros);
  const std::string small = "%PDF-1.4 small";
  const std::string small_hash = sha_of(small);
  std::vector<std::string> eleven_hashes;
  std::vector<HostileEntry> eleven;
  for (int i = 0; i < 11; ++i) {
    std::string content = "%PDF-1.4 " + std::to_string(i) + " ";
    content.resize(1000, char('a' + i));
    eleven_hashes.push_back(sha_of(content));
    eleven.push_back({"scores/" + eleven_hashes.back() + ".pdf", content, 0, false});
  }

  struct Row {
    std::string label;
    std::vector<HostileEntry> entries;
    std::vector<std::string> hashes;
    std::string preview;   // the sentence of the preview, empty when it opens
    std::string refusal;   // the sentence of staging, of the forScore unpacking and of the plain ZIP
    bool plain_skips = false;  // the plain ZIP import leaves the entry out rather than failing
    bool capped = false;       // read under a small total cap (ten of the eleven entries fit)
  };
  const std::string outside = "refused an archive entry outside the import folder: ";
  const std::string too_far = "refused an entry that expands too far: ";
  std::vector<Row> rows;
  for (const std::string bad : {"../evil.pdf", "../../evil.pdf", "/abs/evil.pdf", "a\\..\\evil.pdf", "C:evil.pdf",
                                "dir/../../evil.pdf", "a\x01.pdf"})
    rows.push_back({"name " + bad, {{bad, "%PDF-1.4 evil"}}, {}, outside + bad, outside + bad, true});
  rows.push_back({"link", {{"evil.pdf", "../../../outside.pdf", 0, true, true}}, {}, outside + "evil.pdf",
                  outside + "evil.pdf", true});
  rows.push_back({"zero bomb", {{"scores/" + bomb_hash + ".pdf", "", 100u << 20}}, {bomb_hash}, "",
                  too_far + "scores/" + bomb_hash + ".pdf"});
  rows.push_back({"declared size", {{"scores/" + small_hash + ".pdf", small, 0, false, false, 300'000'000}},
                  {small_hash}, "", too_far + "scores/" + small_hash + ".pdf"});
  rows.push_back({"eleven entries", eleven, eleven_hashes, "", too_far + eleven.back().name, false, true});

  std::vector<HostileZip> zips;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<HostileEntry> entries{{"first.pdf", first}};
    entries.insert(entries.end(), rows[i].entries.begin(), rows[i].entries.end());
    for (auto& e : library_entries(rows[i].hashes)) entries.push_back(e);
    zips.push_back({root / "in" / ("hostile" + std::to_string(i) + ".tspak"), entries});
  }
  write_hostile(zips);

  const auto current = lib::UserLibraryManifest::new_("");
  Transcode none = [](std::span<const uint8_t>, ZorvLayout) { return std::optional<Bytes>(); };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const fs::path& archive = zips[i].path;
    const fs::path out = root / "out" / std::to_string(i);
    SCOPED_TRACE(row.label);
    uint64_t json_bytes = 0;
    for (const auto& e : library_entries(row.hashes)) json_bytes += e.content.size();
    ForscoreLimits staging = staging_limits(), forscore, plain;
    if (row.capped) {
      staging.max_total_bytes = json_bytes + 10 * 1000 + 500;
      forscore.max_total_bytes = plain.max_total_bytes = first.size() + 10 * 1000 + 500;
    }

    auto preview = inspect_tspak(archive, current);
    if (row.preview.empty()) {
      EXPECT_TRUE(std::holds_alternative<TspakPreview>(preview)) << std::get<TspakError>(preview).message();
    } else {
      ASSERT_TRUE(std::holds_alternative<TspakError>(preview));
      EXPECT_EQ(std::get<TspakError>(preview).message(), row.preview);
    }

    auto staged = stage_tspak(archive, out / "tspak", {}, ConflictPolicy::TakeArchive, std::nullopt, none, staging);
    ASSERT_TRUE(std::holds_alternative<TspakError>(staged));
    EXPECT_EQ(std::get<TspakError>(staged).message(), row.refusal);
    EXPECT_FALSE(fs::exists(out / "tspak")) << "a failed staging takes away what it wrote";

    uint64_t total = 0;
    auto unpacked = unpack_zip_with(archive, out / "forscore", forscore, total);
    ASSERT_FALSE(unpacked);
    EXPECT_EQ(unpacked.error->message(), row.refusal);

    auto extracted = lib::extract_zip(archive.string(), (out / "plain").string(), plain);
    if (row.plain_skips) {
      ASSERT_TRUE(extracted) << extracted.error();
      EXPECT_EQ(extracted->paths, std::vector<std::string>{"first.pdf"});
      EXPECT_EQ(extracted->left_out, 1u);
    } else {
      ASSERT_FALSE(extracted);
      EXPECT_EQ(extracted.error(), row.refusal);
    }
  }

  // Nothing outside the folders the readers were given, no link anywhere, no file named by a
  // hostile entry beside them.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = it->path().lexically_relative(root);
    EXPECT_FALSE(it->is_symlink()) << rel;
    const std::string top = rel.begin()->string();
    EXPECT_TRUE(top == "in" || top == "out") << rel;
    EXPECT_NE(it->path().filename(), "evil.pdf") << rel;
    EXPECT_NE(it->path().filename(), "outside.pdf") << rel;
  }
  EXPECT_FALSE(fs::exists(root.parent_path() / "evil.pdf"));
  EXPECT_FALSE(fs::exists(fs::path("/abs/evil.pdf")));
}

}  // namespace
