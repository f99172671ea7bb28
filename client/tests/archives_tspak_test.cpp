/*
 * Exercises library export, archive opening, naming and read limits by building small libraries in
 * memory and archives on disk, then comparing what the archive code produces with fixed
 * expectations. The fixture's definitions come first: a temporary folder, file helpers, a sample
 * library, and callbacks that serve PDF and annotation bytes from the fixture's maps. Exports run
 * through those callbacks, and Python's zipfile, unzip and zipinfo read the results back as
 * independent judges. In the other direction, Python writes archives that open_tspak must accept
 * or refuse. Tests that use the sample library must call sample_library before exporting, because
 * that call also fills the maps.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/archives/read_limits.hpp"
#include "client/src/archives/tspak.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/manifest.hpp"

#include "client/tests/archives_test_support.hpp"
#include "client/tests/archives_tspak_fixture.hpp"
#include "tests/support/run_tool.hpp"

using namespace client::archives;
namespace lib = shared::library;
namespace fs = std::filesystem;

// The shared fixture's functions, for both test files of the archive.
namespace archives_tspak_test {

// Process id and test name together keep test processes running side by side out of one another's
// folders. The folder is removed before it is created because an earlier process with the same id
// may have left one behind. The test name is available only while a test runs, so this cannot move
// into a constructor of a global object.
void TspakTest::SetUp() {
  root = fs::path(::testing::TempDir()) / ("tspak_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(root);
  fs::create_directories(root);
}
void TspakTest::TearDown() { fs::remove_all(root); }

// A file that cannot be opened reads as an empty string, so a comparison against expected content
// fails instead of throwing.
std::string TspakTest::read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void TspakTest::write(const fs::path& p, std::string_view content) {
  fs::create_directories(p.parent_path());
  // The temporary stream is flushed and closed at the end of this statement, so the content is
  // complete on disk before the next call opens the file.
  std::ofstream(p, std::ios::binary) << content;
}

lib::ScoreRecord TspakTest::score(std::string id, std::string path, std::string title) {
  lib::ScoreRecord r = lib::ScoreRecord::new_(std::move(id), std::move(path), "");
  r.title = std::move(title);
  return r;
}

// The callback captures the fixture, not a copy of the map: entries put into `files` after this
// call are still found, and the callback must not outlive the test. A path without an entry gives
// nullopt, which the export reports as "unreadable".
ReadPdf TspakTest::reader() {
  return [this](const lib::ScoreRecord& r) -> std::optional<Bytes> {
    auto it = files.find(r.file_path);
    if (it == files.end()) return std::nullopt;
    return bytes(it->second);
  };
}
// Works as reader() does, but over `notes`, and ignores its second argument: lookup goes by file
// path alone. That lets two scores with equal PDF content offer different annotations.
ReadAnnotations TspakTest::sidecars() {
  return [this](const lib::ScoreRecord& r, const std::string&) -> std::optional<Bytes> {
    auto it = notes.find(r.file_path);
    if (it == notes.end()) return std::nullopt;
    return bytes(it->second);
  };
}

// Builds four scores that each take a different way through the export: a name needing replacement
// characters, a second copy of the same PDF content, a score flagged missing, and one inside a
// watched root. It also overwrites `files` and `notes`, so entries a test wants to add must go in
// after this call.
lib::UserLibraryManifest TspakTest::sample_library() {
  auto m = lib::UserLibraryManifest::new_("user1");
  m.watched_roots.push_back(lib::WatchedDirectoryRoot{"root_1", "/music", "Guitar", true, false, {}, 1});
  auto a = score("score_a", "/x/My:Song?.pdf", "My Song");
  auto b = score("score_b", "/y/Copy.pdf", "Copy of My Song");
  auto c = score("score_c", "/z/Gone.pdf", "Gone");
  // Gone has no entry in `files` either, yet the export gives "missing" as the reason and not
  // "unreadable", so the flag decides before the bytes are asked for.
  c.missing = true;
  auto d = score("score_d", "/music/Etudes/Book1/No3.pdf", "No. 3");
  // The root id and relative path let the export derive a folder: root name Guitar plus
  // Etudes/Book1 gives Guitar/Etudes/Book1.
  d.root_id = "root_1";
  d.relative_path = "Etudes/Book1/No3.pdf";
  m.scores = {a, b, c, d};
  lib::SetlistRecord s{"set_1", "Concert", std::nullopt, {}, 100, 200};
  // The missing score stands first on purpose of the numbering check: items are stored as 0 to 3,
  // and after score_c is dropped the export must renumber score_a, score_d and score_b as 0, 1 and
  // 2.
  for (std::string id : {"score_c", "score_a", "score_d", "score_b"})
    s.items.push_back(lib::SetlistItem{id, std::nullopt, std::nullopt, std::nullopt, s.items.size()});
  m.setlists = {s};
  // Song and Copy hold identical bytes, so they hash alike and share one archive entry.
  files = {{"/x/My:Song?.pdf", "%PDF-1.4 song"},
           {"/y/Copy.pdf", "%PDF-1.4 song"},
           {"/music/Etudes/Book1/No3.pdf", "%PDF-1.4 etude"}};
  // Both copies have annotations but share one hash, so there is room for one annotation entry;
  // the first score's "song notes" is the one expected in the archive.
  notes = {{"/x/My:Song?.pdf", "song notes"}, {"/y/Copy.pdf", "copy notes"}};
  return m;
}

// Version and creation time are fixed because both are written into tspak.json; with a changing
// time, two exports of one library could not be compared byte for byte.
TspakExportResult TspakTest::export_to(const lib::UserLibraryManifest& m, const fs::path& target, bool annotations) {
  TspakExportOptions o;
  o.app_version = "1.2.3";
  o.created_at = 1'700'000'000;
  o.include_annotations = annotations;
  auto r = export_library_to_path(m, target, o, reader(), sidecars());
  // A failure is recorded without stopping the caller, which then gets a default result. Its later
  // checks may therefore fail too, and the first message is the one to read.
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? *r : TspakExportResult{};
}

// Collects the specs and hands them to the support helper in one call. The returned paths keep the
// order of the input, which callers rely on to match a path to its case by index.
std::vector<fs::path> TspakTest::python_zips(const std::vector<std::pair<std::string, Entries>>& archives) {
  std::vector<archives_test::ZipArchive> zips;
  std::vector<fs::path> out;
  for (const auto& [name, entries] : archives) {
    out.push_back(root / name);
    zips.push_back({out.back(), {}});
    for (const auto& [n, c, d] : entries) zips.back().entries.push_back({n, c, d});
  }
  archives_test::python_zips(zips);
  return out;
}
fs::path TspakTest::python_zip(const std::string& name, const Entries& entries) {
  // The path is copied into the return value before the temporary vector is destroyed.
  return python_zips({{name, entries}})[0];
}

std::string hash_of(std::string_view s) { return lib::sha256_hex(s); }

}  // namespace archives_tspak_test

using archives_tspak_test::hash_of;
using archives_tspak_test::TspakTest;

namespace {

// The archive as Python's zipfile and json read it: entry order, compression, dates, no
// comment, the header's keys in order and the exported records.
TEST_F(TspakTest, ExportWritesTheLayoutThatPythonReads) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  auto m = sample_library();
  fs::path target = root / "Library.tspak";
  auto r = export_to(m, target, true);
  EXPECT_EQ(r.skipped, (std::vector<TspakSkipped>{{"Gone", "missing"}}));
  // Scores are counted per record, so the two copies count separately, while annotations are
  // counted per entry written: 3 scores, but 1 annotation.
  EXPECT_EQ(r.score_count, 3u);
  EXPECT_EQ(r.setlist_count, 1u);
  EXPECT_EQ(r.annotation_count, 1u);
  EXPECT_EQ(r.bytes_written, fs::file_size(target));
  // The archive is built under the .part name and must not leave it behind on success.
  EXPECT_FALSE(fs::exists(root / "Library.tspak.part"));

  // testzip() reads all entries and returns None when the checksums match. Printing one line per
  // fact lets the whole layout be compared as a single list below.
  std::string script = R"(import sys, zipfile, json
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
assert z.comment == b''
for i in z.infolist():
    print(i.filename, i.compress_type, i.date_time, i.flag_bits)
h = json.loads(z.read('tspak.json'))
print(list(h.keys()))
print(h['score_count'], h['setlist_count'], h['annotation_count'], h['total_pdf_bytes'], h['annotation_layout'], h['has_annotations'])
m = json.loads(z.read('library.json'))
print(m['user_key'] == '', m['watched_roots'], m['virtual_folders'])
for s in m['scores']:
    print(s['id'], s['file_path'], s['sha256_hash'][:8], s['root_id'], s['relative_path'], s['virtual_folder_path'])
print([(i['score_id'], i['sequence']) for i in m['setlists'][0]['items']])
print(z.read('annotations/' + m['scores'][0]['sha256_hash'] + '.zorv').decode())
)";
  auto py = test_support::run_tool({"python3", "-c", script, target.string()});
  ASSERT_TRUE(py.ok()) << py.err;
  std::string song = hash_of("%PDF-1.4 song"), etude = hash_of("%PDF-1.4 etude");
  // Compression type 0 is stored and 8 is deflated, so PDFs go in as they are while annotations
  // and JSON are compressed. The 27 total bytes are 13 for the song plus 14 for the etude: the
  // shared song counts once although three scores are exported. Each folder on the way to
  // Guitar/Etudes/Book1 is listed, parents first, and the records no longer refer to the watched
  // root.
  std::vector<std::string> want{
      "scores/" + song + ".pdf 0 (1980, 1, 1, 0, 0, 0) 0",
      "annotations/" + song + ".zorv 8 (1980, 1, 1, 0, 0, 0) 0",
      "scores/" + etude + ".pdf 0 (1980, 1, 1, 0, 0, 0) 0",
      "library.json 8 (1980, 1, 1, 0, 0, 0) 0",
      "tspak.json 8 (1980, 1, 1, 0, 0, 0) 0",
      "['format', 'version', 'created_at', 'client', 'app_version', 'has_annotations', 'annotation_layout', "
      "'score_count', 'setlist_count', 'annotation_count', 'total_pdf_bytes']",
      "3 1 1 27 desktop-ios True",
      "True [] ['Guitar', 'Guitar/Etudes', 'Guitar/Etudes/Book1']",
      "score_a My_Song_.pdf " + song.substr(0, 8) + " None None None",
      "score_b Copy.pdf " + song.substr(0, 8) + " None None None",
      "score_d No3.pdf " + etude.substr(0, 8) + " None None Guitar/Etudes/Book1",
      "[('score_a', 0), ('score_d', 1), ('score_b', 2)]",
      "song notes",
  };
  EXPECT_EQ(py.out_lines(), want);
  // A second reader, independent of Python's, checks the same archive.
  auto unzip = test_support::run_tool({"unzip", "-tq", target.string()});
  EXPECT_TRUE(unzip.ok()) << unzip.out << unzip.err;
  const auto facts = archives_test::zipinfo_facts(target);
  EXPECT_EQ(facts.methods, (std::vector<std::string>{"none (stored)", "deflated", "none (stored)", "deflated",
                                                     "deflated"}));
  // Five entries stand for three scores: two distinct PDFs, one annotation file and the two JSON
  // files.
  EXPECT_EQ(facts.dated_1980, 5u);
  EXPECT_EQ(facts.without_extra, 5u);
  EXPECT_FALSE(facts.zip64);
  EXPECT_FALSE(facts.comment);
}

// The same export into memory: byte for byte the file's archive, which Python's zipfile reads;
// a sink that refuses a write ends the export with its sentence.
TEST_F(TspakTest, ExportIntoAnyByteSinkMatchesTheFileAndStopsAtAFailedWrite) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  auto m = sample_library();
  // These options must equal the ones in export_to, or the byte comparison below fails on
  // tspak.json.
  TspakExportOptions o;
  o.app_version = "1.2.3";
  o.created_at = 1'700'000'000;
  o.include_annotations = true;
  MemorySink memory;
  auto r = export_library(memory, m, o, reader(), sidecars());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->bytes_written, memory.bytes().size());
  EXPECT_EQ(r->score_count, 3u);
  const fs::path file = root / "file.tspak";
  export_to(m, file, true);
  EXPECT_EQ(text(Bytes(memory.bytes().begin(), memory.bytes().end())), read(file));

  const fs::path copy = root / "memory.tspak";
  write(copy, std::string(memory.bytes().begin(), memory.bytes().end()));
  std::string script = R"(import sys, zipfile, json
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print([i.filename.split('/')[0] for i in z.infolist()])
print(json.loads(z.read('tspak.json'))['score_count'])
)";
  auto py = test_support::run_tool({"python3", "-c", script, copy.string()});
  ASSERT_TRUE(py.ok()) << py.err;
  EXPECT_EQ(py.out_lines(), (std::vector<std::string>{
                                "['scores', 'annotations', 'scores', 'library.json', 'tspak.json']", "3"}));

  // Refusing at each of a few points: the first entry, the middle, the central directory.
  struct Refusing final : ByteSink {
    uint64_t allow, taken = 0;
    explicit Refusing(uint64_t n) : allow(n) {}
    base::Result<void> write(std::span<const uint8_t> bytes) override {
      if (taken + bytes.size() > allow) return base::err("the disk is full");
      taken += bytes.size();
      return base::ok();
    }
  };
  // A ZIP without a comment ends in a 22-byte end record, so stopping 10 bytes short fails inside
  // it, after the entries themselves went through. The typed zero gives the list one element type;
  // a plain 0 would be an int and the loop would not compile.
  for (uint64_t at : {uint64_t{0}, memory.bytes().size() / 2, memory.bytes().size() - 10}) {
    SCOPED_TRACE(at);
    Refusing sink(at);
    auto failed = export_library(sink, m, o, reader(), sidecars());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the disk is full");
  }
}

// Covers the borders of the export: nothing to write, a PDF at and just over the size cap, too
// many entries, and targets whose part file cannot be used. The steps share `m`, `files` and
// `empty`, so their order matters.
TEST_F(TspakTest, ExportEdges) {
  // An empty library: the two JSON entries only.
  auto empty = lib::UserLibraryManifest::new_("u");
  auto r = export_to(empty, root / "empty.tspak", false);
  EXPECT_EQ(r.score_count, 0u);
  uint64_t total = 0;
  auto opened = open_tspak(root / "empty.tspak", preview_limits(), total);
  // The streamed message is evaluated only when the assertion fails; std::get would throw if the
  // result held an open archive.
  ASSERT_TRUE(std::holds_alternative<OpenTspak>(opened)) << std::get<TspakError>(opened).message();
  EXPECT_EQ(names_of(std::get<OpenTspak>(opened)), (std::set<std::string>{"library.json", "tspak.json"}));
  EXPECT_EQ(std::get<OpenTspak>(opened).header.total_pdf_bytes, 0u);
  EXPECT_FALSE(std::get<OpenTspak>(opened).header.has_annotations);

  // The size cap is inclusive; an unreadable file is reported.
  auto m = lib::UserLibraryManifest::new_("u");
  m.scores = {score("a", "/a.pdf", "Fits"), score("b", "/b.pdf", "Too big"), score("c", "/c.pdf", "Unreadable")};
  // With a cap of 5, the 5-byte file fits and the 6-byte one is too large. The third score has no
  // entry here, which makes it unreadable.
  files = {{"/a.pdf", "12345"}, {"/b.pdf", "123456"}};
  TspakExportOptions o;
  o.max_pdf_bytes = 5;
  o.include_annotations = true;
  auto capped = export_library_to_path(m, root / "capped.tspak", o, reader(), sidecars());
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->skipped, (std::vector<TspakSkipped>{{"Too big", "too large"}, {"Unreadable", "unreadable"}}));
  EXPECT_EQ(capped->score_count, 1u);
  // Annotations are requested, but `notes` is empty in this test, so none are counted.
  EXPECT_EQ(capped->annotation_count, 0u);

  // A failed export leaves the previous archive and no part file: 65,536 entries do not fit in
  // a ZIP without the 64-bit extension, which is found only after every entry was written.
  write(root / "keep.tspak", "previous");
  m.scores.clear();
  files.clear();
  for (int i = 0; i < 65'536; ++i) {
    std::string path = "/s" + std::to_string(i) + ".pdf";
    m.scores.push_back(score("s" + std::to_string(i), path, "S"));
    // The content must differ per score. Equal PDFs share one entry, so repeating the same bytes
    // would collapse the archive to a handful of entries and the export would succeed.
    files[path] = std::to_string(i);
  }
  auto failed = export_library_to_path(m, root / "keep.tspak", {}, reader(), sidecars());
  EXPECT_FALSE(failed);
  // The old content survives because the target is replaced only once an archive is complete.
  EXPECT_EQ(read(root / "keep.tspak"), "previous");
  EXPECT_FALSE(fs::exists(root / "keep.tspak.part"));
  // A part name something else holds is left alone: the archive goes through a temporary of
  // its own. A part file that cannot be created at all fails before anything is written.
  fs::create_directories(root / "dir.tspak.part");
  EXPECT_TRUE(export_library_to_path(empty, root / "dir.tspak", {}, reader(), sidecars()));
  EXPECT_TRUE(fs::is_directory(root / "dir.tspak.part"));
  EXPECT_TRUE(fs::is_regular_file(root / "dir.tspak"));
  // The export does not create the target's parent folder; it fails and leaves the disk as it was.
  EXPECT_FALSE(export_library_to_path(empty, root / "no folder" / "x.tspak", {}, reader(), sidecars()));
  EXPECT_FALSE(fs::exists(root / "no folder"));
}

// Checks the pure naming rules, which need no files. Characters such as ':' and '?' become '_', a
// leading dot is dropped and the extension is lowercased. A web address takes its name from the
// title instead of the path. The entry name depends on the hash and the extension, not on the
// title.
TEST(TspakNames, DisplayNamesEntriesAndFolders) {
  struct Case {
    std::string path, title, display, entry;
  } cases[] = {
      {"/x/My:Song?.pdf", "T", "My_Song_.pdf", "scores/h.pdf"},
      {"https://example.com/a.pdf", "Web Song", "Web Song.pdf", "scores/h.pdf"},
      {"/x/Song.zorv", "T", "Song.zorv", "scores/h.zorv"},
      {"/x/Song.ZORV", "T", "Song.zorv", "scores/h.zorv"},
      {"/x/.hidden.PDF", "T", "hidden.pdf", "scores/h.pdf"},
  };
  for (const auto& c : cases) {
    auto r = lib::ScoreRecord::new_("id", c.path, "");
    r.title = c.title;
    EXPECT_EQ(display_name(r), c.display) << c.path;
    EXPECT_EQ(score_entry_for(r, "h"), c.entry) << c.path;
  }
  auto m = lib::UserLibraryManifest::new_("u");
  m.watched_roots.push_back(lib::WatchedDirectoryRoot{"r1", "/music", "Guitar", true, false, {}, 0});
  auto r = lib::ScoreRecord::new_("id", "/music/x.pdf", "");
  r.root_id = "r1";
  r.relative_path = "Etudes/Book1/No3.pdf";
  // The folder starts with the root's name, Guitar, not its path /music, and leaves out the file
  // name.
  EXPECT_EQ(folder_from_root(r, m), "Guitar/Etudes/Book1");
  // A file directly in the root gets no folder at all, not "Guitar".
  r.relative_path = "No3.pdf";
  EXPECT_EQ(folder_from_root(r, m), std::nullopt);
  // A root id the manifest does not know gives no folder, even though the relative path has one.
  r.root_id = "other";
  r.relative_path = "A/b.pdf";
  EXPECT_EQ(folder_from_root(r, m), std::nullopt);

  // The extension is compared without regard to case and must be the last one, so
  // Library.tspak.zip does not count.
  for (auto [p, want] : {std::pair<const char*, bool>{"Library.TSPAK", true}, {"Library.tspak.zip", false},
                         {"Library", false}, {"/a/b.tspak", true}, {"x.tspa", false}})
    EXPECT_EQ(is_tspak(p), want) << p;
}

TEST(ReadLimits, EntryNamesAndCaps) {
  // Refused are absolute paths, drive prefixes, backslashes, control characters, empty names and
  // any component that is exactly "..". The bytes c2 85 are U+0085, a control character in UTF-8,
  // so a check on ASCII alone would miss it. Dots inside a longer component are fine, as in "..a",
  // and "1:" passes because a drive prefix needs a letter.
  for (auto [name, ok] : {std::pair<const char*, bool>{"../evil.pdf", false},
                          {"/abs.pdf", false},
                          {"C:x.pdf", false},
                          {"a\\b.pdf", false},
                          {"a\tb.pdf", false},
                          {"a/\xc2\x85.pdf", false},
                          {"a/../b.pdf", false},
                          {"", false},
                          {"a/./b.pdf", true},
                          {"a//b.pdf", true},
                          {"..a/b...pdf", true},
                          {"1:x.pdf", true}}) {
    // The result holds the refusal, so an empty one means the name is accepted.
    auto refused = validate_entry_name(name);
    EXPECT_EQ(!refused, ok) << name;
    if (refused) {
      EXPECT_EQ(refused->message(), std::string("refused an archive entry outside the import folder: ") + name);
    }
  }
  ForscoreLimits l;
  // Both sides of each limit are tried. 70,000 from 600 is about 117 times and is refused; 60,000
  // from 10 is 6,000 times but passes because small entries are exempt from the ratio. In the last
  // row a hundred times the compressed size would be about twice what 64 bits can hold.
  struct Case {
    uint64_t entry, total, compressed;
    bool exceeded;
  } cases[] = {
      {70'000, 70'000, 600, true},   // above the floor and more than 100 times
      {60'000, 60'000, 10, false},   // below the floor
      {70'000, 70'000, 700, false},  // exactly 100 times
      {262'144'000, 262'144'000, 262'144'000, false},
      {262'144'001, 262'144'001, 262'144'001, true},
      {100, 2'147'483'649, 100, true},          // the job's total
      {70'000, 70'000, 0, true},                // no compressed size counts as 1
      {70'000, 70'000, UINT64_MAX / 50, false}, // the ratio's product overflows: not tested
  };
  for (const auto& c : cases)
    EXPECT_EQ(exceeds_caps(c.entry, c.total, c.compressed, l), c.exceeded) << c.entry << " " << c.compressed;
}

// Archives made by Python's zipfile, each refused (or accepted) for the reason in the table.
TEST_F(TspakTest, OpeningChecksNamesHeaderAndVersions) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  std::string manifest = R"({"version":1,"user_key":"","libraries":[],"watched_roots":[],"scores":[],"setlists":[]})";
  std::string header = R"({"format":"tessaline-library","version":1})";
  using E = TspakError::Kind;
  // No `error` means the archive must open; an empty `message` means that just the kind is
  // compared. The newer manifest also has a malformed "scores" value, so its version must be
  // judged before the rest is parsed, or the user would be told of damage instead of an update. A
  // repeated header key is refused even when both values agree, while an unknown key is ignored
  // and an absent version is accepted.
  struct Case {
    std::string label;
    std::vector<std::tuple<std::string, std::string, bool>> entries;
    std::optional<E> error;
    std::string message;
  } cases[] = {
      {"good", {{"library.json", manifest, true}, {"tspak.json", header, true}}, std::nullopt, ""},
      {"no version, extra key",
       {{"library.json", manifest, true}, {"tspak.json", R"({"format":"tessaline-library","extra":[1]})", true}},
       std::nullopt,
       ""},
      {"outside", {{"library.json", manifest, true}, {"tspak.json", header, true}, {"../x.pdf", "x", false}},
       E::EntryOutsideFolder, "refused an archive entry outside the import folder: ../x.pdf"},
      {"no header", {{"library.json", manifest, true}}, E::NotTspak, "This is not a Tessaline library."},
      {"other format", {{"library.json", manifest, true}, {"tspak.json", R"({"format":"other"})", true}}, E::NotTspak,
       "This is not a Tessaline library."},
      {"windows layout",
       {{"library.json", manifest, true},
        {"tspak.json", R"({"format":"tessaline-library","annotation_layout":"windows"})", true}},
       E::NotTspak, "This is not a Tessaline library."},
      {"repeated key",
       {{"library.json", manifest, true}, {"tspak.json", R"({"format":"tessaline-library","version":1,"version":1})", true}},
       E::NotTspak, "This is not a Tessaline library."},
      {"newer header", {{"library.json", manifest, true}, {"tspak.json", R"({"format":"tessaline-library","version":2})", true}},
       E::NewerVersion, "This library was exported by a newer version of Tessaline. Update Tessaline to import it."},
      {"newer manifest", {{"library.json", R"({"version":5,"scores":7})", true}, {"tspak.json", header, true}},
       E::NewerVersion, "This library was exported by a newer version of Tessaline. Update Tessaline to import it."},
      {"negative manifest version", {{"library.json", R"({"version":-1})", true}, {"tspak.json", header, true}},
       E::Damaged, ""},
      {"no manifest", {{"tspak.json", header, true}}, E::Damaged, "the library archive is damaged: library.json is absent"},
      {"manifest not JSON", {{"library.json", "{nope", true}, {"tspak.json", header, true}}, E::Damaged, ""},
  };
  std::vector<std::pair<std::string, Entries>> specs;
  // The index comes from the element's address, so `c` must stay a reference; a copy would make
  // the subtraction meaningless.
  for (const auto& c : cases) specs.push_back({std::to_string(&c - cases) + ".tspak", c.entries});
  const auto paths = python_zips(specs);
  for (const auto& c : cases) {
    const fs::path& p = paths[size_t(&c - cases)];
    uint64_t total = 0;
    auto r = open_tspak(p, preview_limits(), total);
    if (!c.error) {
      EXPECT_TRUE(std::holds_alternative<OpenTspak>(r)) << c.label << ": " << std::get<TspakError>(r).message();
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<TspakError>(r)) << c.label;
    EXPECT_EQ(std::get<TspakError>(r).kind, *c.error) << c.label;
    if (!c.message.empty()) {
      EXPECT_EQ(std::get<TspakError>(r).message(), c.message) << c.label;
    }
  }
  write(root / "plain.tspak", "not a zip");
  uint64_t total = 0;
  // A file that is no ZIP is reported as not being a library, whereas the absent file below is an
  // input/output error, so the two can be told apart.
  auto r = open_tspak(root / "plain.tspak", preview_limits(), total);
  ASSERT_TRUE(std::holds_alternative<TspakError>(r));
  EXPECT_EQ(std::get<TspakError>(r).kind, E::NotTspak);
  r = open_tspak(root / "absent.tspak", preview_limits(), total);
  ASSERT_TRUE(std::holds_alternative<TspakError>(r));
  EXPECT_EQ(std::get<TspakError>(r).kind, E::Io);
}

// An entry that expands far beyond its compressed size is cut off while it is read.
TEST_F(TspakTest, ReadingStopsADecompressionBomb) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  fs::path archive = root / "bomb.tspak";
  // Ten million spaces deflate at close to the format's limit of about 1,000 to 1, leaving roughly
  // 10 KB. The allowance of a hundred times that is near 1 MB, far below the full size. Python
  // prints the real compressed size so the bounds below do not depend on its zlib.
  auto r = test_support::run_tool(
      {"python3", "-c",
       "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
       "z.writestr('tspak.json', b' ' * 10_000_000)\nz.close()\n"
       "print(zipfile.ZipFile(sys.argv[1]).getinfo('tspak.json').compress_size)\n",
       archive.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  // The parse stops at the newline that print adds.
  uint64_t compressed = std::stoull(r.out);
  uint64_t total = 0;
  auto opened = open_tspak(archive, preview_limits(), total);
  ASSERT_TRUE(std::holds_alternative<TspakError>(opened));
  // The archive has no library.json, yet the complaint is about expansion, so the header is read
  // before the manifest's absence is reported.
  EXPECT_EQ(std::get<TspakError>(opened).message(), "refused an entry that expands too far: tspak.json");
  // Stopped within one chunk beyond a hundred times its compressed size, not after ten megabytes.
  EXPECT_GT(total, compressed * 100);
  EXPECT_LE(total, compressed * 100 + 65'536);
}

}  // namespace
