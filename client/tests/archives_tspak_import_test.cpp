#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "client/src/archives/read_limits.hpp"
#include "client/src/archives/tspak.hpp"
#include "shared/src/library/manifest.hpp"

#include "client/tests/archives_test_support.hpp"
#include "client/tests/archives_tspak_fixture.hpp"
#include "tests/support/run_tool.hpp"

using namespace client::archives;
namespace lib = shared::library;
namespace fs = std::filesystem;
using archives_tspak_test::hash_of;
using archives_tspak_test::TspakTest;

namespace {

TEST_F(TspakTest, PreviewAgainstTheLibrary) {
  auto m = sample_library();
  fs::path target = root / "L.tspak";
  export_to(m, target, true);
  auto p = inspect_tspak(target, m);
  ASSERT_TRUE(std::holds_alternative<TspakPreview>(p)) << std::get<TspakError>(p).message();
  const auto& v = std::get<TspakPreview>(p);
  EXPECT_EQ(v.score_count, 3u);
  EXPECT_EQ(v.already_in_library, 0u);  // the library's records carry no digest yet
  EXPECT_EQ(v.existing_setlists, 1u);
  EXPECT_EQ(v.annotation_count, 1u);
  EXPECT_EQ(v.sample_titles, (std::vector<std::string>{"My Song", "Copy of My Song", "No. 3"}));
  EXPECT_TRUE(v.warnings.empty());
  EXPECT_EQ(v.app_version, "1.2.3");
  EXPECT_EQ(v.created_at, 1'700'000'000u);
  EXPECT_EQ(v.virtual_folder_count, 3u);

  // With the digests the library knows, everything is already there.
  for (auto& s : m.scores) s.sha256_hash = hash_of(files.count(s.file_path) ? files[s.file_path] : "");
  auto again = std::get<TspakPreview>(inspect_tspak(target, m));
  EXPECT_EQ(again.already_in_library, 3u);
  EXPECT_EQ(again.new_scores, 0u);
}

TEST_F(TspakTest, PreviewWarnsOfScoresWithoutTheirPdf) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  std::string h1(64, 'a'), h2(64, 'b'), h3(64, 'c');
  auto rec = [&](std::string id, std::string h) {
    auto r = lib::ScoreRecord::new_(id, id + ".pdf", h);
    r.title = id;
    return r;
  };
  for (int missing : {1, 2}) {
    auto m = lib::UserLibraryManifest::new_("");
    m.scores = {rec("s1", h1), rec("s2", h2), rec("s3", h3)};
    auto json = lib::write_manifest(m, false);
    std::vector<std::tuple<std::string, std::string, bool>> entries{{"scores/" + h1 + ".pdf", "x", false}};
    if (missing == 1) entries.push_back({"scores/" + h2 + ".pdf", "y", false});
    entries.push_back({"library.json", *json, true});
    entries.push_back({"tspak.json", R"({"format":"tessaline-library","version":1})", true});
    auto p = inspect_tspak(python_zip(std::to_string(missing) + ".tspak", entries), m);
    ASSERT_TRUE(std::holds_alternative<TspakPreview>(p));
    EXPECT_EQ(std::get<TspakPreview>(p).score_count, uint64_t(3 - missing));
    EXPECT_EQ(std::get<TspakPreview>(p).warnings,
              (std::vector<std::string>{missing == 1 ? "1 score is listed without a PDF and will be skipped."
                                                     : "2 scores are listed without a PDF and will be skipped."}));
  }
}

// Export, then import into an empty library and again into the library that now holds it.
TEST_F(TspakTest, ImportStagesVerifiedPdfsAndMergesRecords) {
  auto m = sample_library();
  fs::path archive = root / "L.tspak";
  export_to(m, archive, true);
  Transcode identity = [](std::span<const uint8_t> b, ZorvLayout) -> std::optional<Bytes> {
    return Bytes(b.begin(), b.end());
  };
  fs::path staging = root / "imports" / "tspak";

  auto target = lib::UserLibraryManifest::new_("other");
  auto staged = stage_tspak(archive, staging, existing_scores(target), ConflictPolicy::KeepMine, std::nullopt, identity,
                            staging_limits());
  ASSERT_TRUE(std::holds_alternative<StagedTspak>(staged)) << std::get<TspakError>(staged).message();
  auto& s = std::get<StagedTspak>(staged);
  EXPECT_EQ(s.staged.size(), 2u);
  EXPECT_EQ(s.annotations_written, 1u);
  EXPECT_EQ(read(staging / "My_Song_.pdf"), "%PDF-1.4 song");
  EXPECT_EQ(read(staging / "My_Song_.zorv"), "song notes");
  EXPECT_EQ(read(staging / "No3.pdf"), "%PDF-1.4 etude");
  auto result = ingest_staged(target, s, ConflictPolicy::KeepMine, 42);
  EXPECT_EQ(result.added_ids.size(), 2u);  // the two records of one content become one
  EXPECT_EQ(target.scores.size(), 2u);
  EXPECT_EQ(target.scores[0].file_path, (staging / "My_Song_.pdf").string());
  EXPECT_TRUE(target.scores[0].annotated);
  EXPECT_EQ(target.scores[1].virtual_folder_path, "Guitar/Etudes/Book1");
  ASSERT_EQ(target.setlists.size(), 1u);
  std::vector<std::pair<std::string, uint64_t>> items;
  for (const auto& i : target.setlists[0].items) items.push_back({i.score_id, i.sequence});
  EXPECT_EQ(items, (std::vector<std::pair<std::string, uint64_t>>{
                       {result.added_ids[0], 0}, {result.added_ids[1], 1}, {result.added_ids[0], 2}}));

  // Again, into the library that has it all: nothing staged or added, the sidecar kept.
  auto again = stage_tspak(archive, staging, existing_scores(target), ConflictPolicy::KeepMine, std::nullopt, identity,
                           staging_limits());
  auto& s2 = std::get<StagedTspak>(again);
  EXPECT_TRUE(s2.staged.empty());
  EXPECT_EQ(s2.annotations_kept, 1u);
  auto before = target;
  auto r2 = ingest_staged(target, s2, ConflictPolicy::KeepMine, 43);
  EXPECT_TRUE(r2.added_ids.empty());
  EXPECT_EQ(r2.matched, 2u);
  EXPECT_EQ(r2.setlists_added, 0u);
  EXPECT_EQ(target, before);

  // Taking the archive's: its sidecar replaces ours, the metadata and the setlist too.
  write(staging / "My_Song_.zorv", "mine");
  target.scores[0].title = "Renamed here";
  target.setlists[0].name = "Renamed set";
  auto take = stage_tspak(archive, staging, existing_scores(target), ConflictPolicy::TakeArchive, std::nullopt,
                          identity, staging_limits());
  auto r3 = ingest_staged(target, std::get<StagedTspak>(take), ConflictPolicy::TakeArchive, 44);
  EXPECT_EQ(read(staging / "My_Song_.zorv"), "song notes");
  EXPECT_EQ(r3.updated, 2u);
  EXPECT_EQ(r3.setlists_updated, 1u);
  EXPECT_EQ(target.scores[0].title, "My Song");
  EXPECT_EQ(target.setlists[0].name, "Concert");

  // A library record marked missing is pointed at the staged copy.
  auto lost = lib::UserLibraryManifest::new_("lost");
  auto gone = score("mine", "/old/place.pdf", "Mine");
  gone.sha256_hash = hash_of("%PDF-1.4 etude");
  gone.missing = true;
  gone.root_id = "r";
  gone.relative_path = "place.pdf";
  lost.scores = {gone};
  auto relink = stage_tspak(archive, root / "other_staging", existing_scores(lost), ConflictPolicy::KeepMine,
                            std::nullopt, identity, staging_limits());
  auto r4 = ingest_staged(lost, std::get<StagedTspak>(relink), ConflictPolicy::KeepMine, 45);
  EXPECT_EQ(r4.relinked, 1u);
  EXPECT_FALSE(lost.scores[0].missing);
  EXPECT_EQ(lost.scores[0].file_path, (root / "other_staging" / "No3.pdf").string());
  EXPECT_FALSE(lost.scores[0].root_id);
}

// A PDF whose bytes do not match its digest is skipped without a trace; a name taken by another
// PDF gets " (2)"; a setlist id taken by an unrelated setlist gets a fresh one; a declared size
// above the cap stops the import before anything is written.
TEST_F(TspakTest, ImportGuardsContentNamesAndSizes) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  std::string good = "%PDF good" + std::string(20000, 'x'), bad = "%PDF bad";
  auto m = lib::UserLibraryManifest::new_("");
  auto a = lib::ScoreRecord::new_("a", "Song.pdf", hash_of(good));
  auto b = lib::ScoreRecord::new_("b", "Other.pdf", hash_of("something else"));
  a.title = "Song";
  a.library_ids = {"nowhere"};
  m.scores = {a, b};
  m.setlists = {lib::SetlistRecord{"set_1", "Set", std::nullopt, {{"a", {}, {}, {}, 0}, {"b", {}, {}, {}, 1}}, 5, 5}};
  auto json = lib::write_manifest(m, false);
  fs::path archive = python_zip("g.tspak", {{"scores/" + hash_of(good) + ".pdf", good, false},
                                            {"scores/" + hash_of("something else") + ".pdf", bad, false},
                                            {"library.json", *json, true},
                                            {"tspak.json", R"({"format":"tessaline-library","version":1})", true}});
  fs::path staging = root / "st";
  write(staging / "Song.pdf", "another PDF already here");
  Transcode none = [](std::span<const uint8_t>, ZorvLayout) { return std::optional<Bytes>(); };
  auto target = lib::UserLibraryManifest::new_("t");
  target.setlists = {lib::SetlistRecord{"set_1", "Unrelated", std::nullopt, {}, 9, 9}};
  auto staged = stage_tspak(archive, staging, {}, ConflictPolicy::KeepMine, std::nullopt, none, staging_limits());
  ASSERT_TRUE(std::holds_alternative<StagedTspak>(staged)) << std::get<TspakError>(staged).message();
  auto& s = std::get<StagedTspak>(staged);
  EXPECT_EQ(s.pdfs_skipped, 1u);
  EXPECT_EQ(s.staged.at(hash_of(good)).path, (staging / "Song (2).pdf").string());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(staging)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Song (2).pdf", "Song.pdf"}));

  auto r = ingest_staged(target, s, ConflictPolicy::KeepMine, 1000);
  ASSERT_EQ(r.added_ids.size(), 1u);
  EXPECT_EQ(target.score(r.added_ids[0])->library_ids, (std::vector<std::string>{"default"}));
  ASSERT_EQ(target.setlists.size(), 2u);
  EXPECT_EQ(target.setlists[1].id, "set_1000_1");
  ASSERT_EQ(target.setlists[1].items.size(), 1u);

  // Staging the same content again reuses the file.
  auto again = stage_tspak(archive, staging, {}, ConflictPolicy::KeepMine, std::nullopt, none, staging_limits());
  EXPECT_EQ(std::get<StagedTspak>(again).staged.at(hash_of(good)).path, (staging / "Song (2).pdf").string());

  ForscoreLimits tight = staging_limits();
  tight.max_entry_bytes = 10000;  // above the JSON entries, below the PDF
  fs::path fresh = root / "fresh";
  auto refused = stage_tspak(archive, fresh, {}, ConflictPolicy::KeepMine, std::nullopt, none, tight);
  ASSERT_TRUE(std::holds_alternative<TspakError>(refused));
  EXPECT_EQ(std::get<TspakError>(refused).message(),
            "refused an entry that expands too far: scores/" + hash_of(good) + ".pdf");
  EXPECT_FALSE(fs::exists(fresh));
}

}  // namespace

namespace {

// An archive of scores whose PDFs are stored in it, with the records' file names given.
struct ArchivedPdf {
  std::string file_name;
  std::string content;
  bool deflate = false;
};

}  // namespace

class TspakStagingTest : public TspakTest {
 protected:
  fs::path archive_of(const std::string& name, const std::vector<ArchivedPdf>& pdfs) {
    auto m = lib::UserLibraryManifest::new_("");
    Entries entries;
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
      auto r = lib::ScoreRecord::new_("s" + std::to_string(i), "/music/" + pdfs[i].file_name, hash_of(pdfs[i].content));
      r.title = "Score " + std::to_string(i);
      m.scores.push_back(r);
      entries.push_back({"scores/" + hash_of(pdfs[i].content) + ".pdf", pdfs[i].content, pdfs[i].deflate});
    }
    entries.push_back({"library.json", *lib::write_manifest(m, false), true});
    entries.push_back({"tspak.json", R"({"format":"tessaline-library","version":1})", true});
    return python_zip(name, entries);
  }
  TspakResult<StagedTspak> stage(const fs::path& archive, const fs::path& staging) {
    Transcode none = [](std::span<const uint8_t>, ZorvLayout) { return std::optional<Bytes>(); };
    return stage_tspak(archive, staging, {}, ConflictPolicy::KeepMine, std::nullopt, none, staging_limits());
  }
  static std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// A record's file name longer than a file name may be (304 bytes) is staged under a name cut to
// 255 bytes at a whole character; it used to stop the worker with an exception.
TEST_F(TspakStagingTest, AFileNameTooLongForTheFileSystemIsCut) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const std::string name = std::string(298, 'n') + "\xC3\xA9.pdf";  // 304 bytes, é before ".pdf"
  fs::path archive = archive_of("long.tspak", {{name, "%PDF-1.4 long"}, {name, "%PDF-1.4 long too"}});
  fs::path staging = root / "imports" / "tspak";
  auto staged = stage(archive, staging);
  ASSERT_TRUE(std::holds_alternative<StagedTspak>(staged)) << std::get<TspakError>(staged).message();
  EXPECT_EQ(names_in(staging),
            (std::vector<std::string>{std::string(247, 'n') + " (2).pdf", std::string(251, 'n') + ".pdf"}));
  EXPECT_EQ(read(staging / (std::string(251, 'n') + ".pdf")), "%PDF-1.4 long");
}

// Ten PDFs, then a bomb: the import fails and the ten are gone again, on every retry; what the
// folder held before stays.
TEST_F(TspakStagingTest, AFailedImportRemovesTheFilesItWrote) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  std::vector<ArchivedPdf> pdfs;
  for (int i = 0; i < 10; ++i) pdfs.push_back({"Score.pdf", "%PDF-1.4 " + std::to_string(i) + std::string(50000, 'x')});
  const std::string bomb = "%PDF-1.4 " + std::string(4 << 20, '\0');
  pdfs.push_back({"Bomb.pdf", bomb, true});
  fs::path archive = archive_of("bomb.tspak", pdfs);
  fs::path staging = root / "imports" / "tspak";
  write(staging / "Score.pdf", "an earlier import's PDF");
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto staged = stage(archive, staging);
    ASSERT_TRUE(std::holds_alternative<TspakError>(staged));
    EXPECT_EQ(std::get<TspakError>(staged).message(),
              "refused an entry that expands too far: scores/" + hash_of(bomb) + ".pdf");
    EXPECT_EQ(names_in(staging), std::vector<std::string>{"Score.pdf"}) << "attempt " << attempt;
  }
  EXPECT_EQ(read(staging / "Score.pdf"), "an earlier import's PDF");
  // Into a folder of its own, the folder goes too.
  EXPECT_TRUE(std::holds_alternative<TspakError>(stage(archive, root / "new" / "tspak")));
  EXPECT_FALSE(fs::exists(root / "new"));
}

// Stored PDFs are copied out and checked against the CRC-32 their entry declares as well as
// against their digest: every size staged byte for byte, stored or deflated; a declared CRC that
// the bytes do not have (patched into both headers of one entry) stops the import as a damaged
// archive and leaves no file of it.
TEST_F(TspakStagingTest, StoredPdfsAreCheckedAgainstTheirCrc) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  std::vector<ArchivedPdf> pdfs;
  std::string big = "%PDF-1.7 ";
  for (int i = 0; big.size() < 300'000; ++i) big += std::to_string(i * 7919 % 10007) + " ";
  const std::vector<std::string> contents = {"%", "%P", "%PDF", big, big + "deflated"};
  for (std::size_t i = 0; i < contents.size(); ++i)
    pdfs.push_back({"Score " + std::to_string(i) + ".pdf", contents[i], i == 4});
  const fs::path archive = archive_of("crc.tspak", pdfs);
  auto staged = stage(archive, root / "good");
  ASSERT_TRUE(std::holds_alternative<StagedTspak>(staged)) << std::get<TspakError>(staged).message();
  for (const auto& c : contents) EXPECT_EQ(read(std::get<StagedTspak>(staged).staged.at(hash_of(c)).path), c);

  std::string zip = read(archive);
  const std::string entry = "scores/" + hash_of(big) + ".pdf";
  int patched = 0;
  // Local header: name at 30, CRC at 14; central header: name at 46, CRC at 16.
  for (auto [signature, name_at, crc_at] : {std::tuple{std::string("PK\x03\x04"), 30, 14},
                                            std::tuple{std::string("PK\x01\x02"), 46, 16}})
    for (auto at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1))
      if (zip.compare(at + std::size_t(name_at), entry.size(), entry) == 0) {
        zip[at + std::size_t(crc_at)] = char(zip[at + std::size_t(crc_at)] ^ 0x5a);
        ++patched;
      }
  ASSERT_EQ(patched, 2);
  const fs::path damaged = root / "damaged.tspak";
  write(damaged, zip);
  auto refused = stage(damaged, root / "bad");
  ASSERT_TRUE(std::holds_alternative<TspakError>(refused));
  EXPECT_EQ(std::get<TspakError>(refused).message(),
            "the library archive is damaged: could not decompress: " + entry + ": CRC error");
  EXPECT_FALSE(fs::exists(root / "bad"));
}

// Many PDFs of one name get "Same.pdf", "Same (2).pdf", ... as before, but no PDF staged earlier
// is read again to find the next free name: the bytes read stay those of the archive, where
// each new PDF used to hash every one before it.
TEST_F(TspakStagingTest, StagingManyPdfsOfOneNameReadsEachOnce) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  constexpr int kCount = 200;
  constexpr std::size_t kSize = 10000;
  std::vector<ArchivedPdf> pdfs;
  for (int i = 0; i < kCount; ++i) {
    std::string content = "%PDF-1.4 " + std::to_string(i) + " ";
    content.resize(kSize, 'p');
    pdfs.push_back({"Same.pdf", content});
  }
  fs::path archive = archive_of("same.tspak", pdfs);
  const uint64_t before = archives_test::bytes_read_so_far();
  auto staged = stage(archive, root / "st");
  const uint64_t read_bytes = archives_test::bytes_read_so_far() - before;
  ASSERT_TRUE(std::holds_alternative<StagedTspak>(staged)) << std::get<TspakError>(staged).message();
  const auto& s = std::get<StagedTspak>(staged);
  EXPECT_EQ(s.staged.at(hash_of(pdfs[0].content)).path, (root / "st" / "Same.pdf").string());
  EXPECT_EQ(s.staged.at(hash_of(pdfs[1].content)).path, (root / "st" / "Same (2).pdf").string());
  EXPECT_EQ(s.staged.at(hash_of(pdfs[kCount - 1].content)).path, (root / "st" / "Same (200).pdf").string());
  EXPECT_EQ(names_in(root / "st").size(), std::size_t(kCount));
  EXPECT_LT(read_bytes, 4 * kCount * kSize) << "the archive holds " << kCount * kSize << " bytes of PDFs";

  // Staged again into the same folder: each name already there is hashed once and reused.
  const uint64_t again_before = archives_test::bytes_read_so_far();
  auto again = stage(archive, root / "st");
  const uint64_t again_read = archives_test::bytes_read_so_far() - again_before;
  ASSERT_TRUE(std::holds_alternative<StagedTspak>(again));
  EXPECT_EQ(std::get<StagedTspak>(again).staged.at(hash_of(pdfs[kCount - 1].content)).path,
            (root / "st" / "Same (200).pdf").string());
  EXPECT_EQ(names_in(root / "st").size(), std::size_t(kCount));
  EXPECT_LT(again_read, 6 * kCount * kSize);
}

// Of two library records of one content the first is the one staging and ingest use; the
// archive's sidecars replace the library's only once every PDF is staged, so a staging that
// fails leaves them; a score kept as a sidecar is never written over; a content's annotations
// come from whichever of its records has them, right after its score.
TEST_F(TspakTest, SidecarsFollowTheFirstRecordAndWaitForEveryPdf) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const std::string song = "%PDF-1.4 song", packed = "ZORV packed score", bomb = "%PDF-1.4 " + std::string(4 << 20, '\0');
  auto mine = lib::UserLibraryManifest::new_("mine");
  auto first = score("first", (root / "lib" / "First.pdf").string(), "First");
  auto second = score("second", (root / "lib" / "Second.pdf").string(), "Second");
  auto kept = score("kept", (root / "lib" / "Kept.zorv").string(), "Kept");
  first.sha256_hash = second.sha256_hash = hash_of(song);
  kept.sha256_hash = hash_of(packed);
  mine.scores = {first, second, kept};
  write(root / "lib" / "First.pdf", song);
  write(root / "lib" / "First.zorv", "my notes");
  write(root / "lib" / "Kept.zorv", packed);
  const auto existing = existing_scores(mine);
  EXPECT_EQ(existing.at(hash_of(song)).file_path, first.file_path);

  auto theirs = lib::UserLibraryManifest::new_("theirs");
  auto a = lib::ScoreRecord::new_("a", "Song.pdf", hash_of(song));
  auto k = lib::ScoreRecord::new_("k", "Kept.zorv", hash_of(packed));
  auto b = lib::ScoreRecord::new_("b", "Bomb.pdf", hash_of(bomb));
  theirs.scores = {a, k, b};
  const std::string header = R"({"format":"tessaline-library","version":1})";
  auto entries = [&](bool with_bomb) {
    Entries e{{"scores/" + hash_of(song) + ".pdf", song, false},
              {"annotations/" + hash_of(song) + ".zorv", "their notes", true},
              {"scores/" + hash_of(packed) + ".zorv", packed, false},
              {"annotations/" + hash_of(packed) + ".zorv", "notes over the score", true}};
    if (with_bomb) e.push_back({"scores/" + hash_of(bomb) + ".pdf", bomb, true});
    auto m = theirs;
    if (!with_bomb) m.scores.pop_back();
    e.push_back({"library.json", *lib::write_manifest(m, false), true});
    e.push_back({"tspak.json", header, true});
    return e;
  };
  auto paths = python_zips({{"bomb.tspak", entries(true)}, {"fine.tspak", entries(false)}});
  Transcode identity = [](std::span<const uint8_t> bytes, ZorvLayout) -> std::optional<Bytes> {
    return Bytes(bytes.begin(), bytes.end());
  };

  auto failed = stage_tspak(paths[0], root / "st", existing, ConflictPolicy::TakeArchive, std::nullopt, identity,
                            staging_limits());
  ASSERT_TRUE(std::holds_alternative<TspakError>(failed));
  EXPECT_EQ(read(root / "lib" / "First.zorv"), "my notes") << "a failed staging leaves the library's sidecars";

  auto staged = stage_tspak(paths[1], root / "st", existing, ConflictPolicy::TakeArchive, std::nullopt, identity,
                            staging_limits());
  ASSERT_TRUE(std::holds_alternative<StagedTspak>(staged)) << std::get<TspakError>(staged).message();
  const auto& s = std::get<StagedTspak>(staged);
  EXPECT_EQ(read(root / "lib" / "First.zorv"), "their notes");
  EXPECT_FALSE(fs::exists(root / "lib" / "Second.zorv"));
  EXPECT_EQ(read(root / "lib" / "Kept.zorv"), packed) << "the score kept as a sidecar stays itself";
  EXPECT_EQ(s.annotations_written, 1u);
  EXPECT_EQ(s.annotations_failed, 1u);
  auto r = ingest_staged(mine, s, ConflictPolicy::TakeArchive, 50);
  EXPECT_EQ(r.matched, 2u);
  EXPECT_TRUE(mine.scores[0].annotated);
  EXPECT_FALSE(mine.scores[1].annotated);

  // Exporting: the first record of the song has no sidecar, the second has; its annotations
  // follow the song's entry.
  auto lib2 = sample_library();
  notes.erase("/x/My:Song?.pdf");
  lib2.scores[1].sha256_hash = hash_of("%PDF-1.4 song");
  fs::path out = root / "out.tspak";
  auto exported = export_to(lib2, out, true);
  EXPECT_EQ(exported.annotation_count, 1u);
  const auto listed = test_support::run_tool(
      {"python3", "-c", "import sys,zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))", out.string()});
  ASSERT_TRUE(listed.ok()) << listed.err;
  EXPECT_EQ(listed.out, "scores/" + hash_of("%PDF-1.4 song") + ".pdf\nannotations/" + hash_of("%PDF-1.4 song") +
                            ".zorv\nscores/" + hash_of("%PDF-1.4 etude") + ".pdf\nlibrary.json\ntspak.json\n");
  auto opened_total = uint64_t(0);
  auto opened = open_tspak(out, preview_limits(), opened_total);
  ASSERT_TRUE(std::holds_alternative<OpenTspak>(opened));
  auto side = read_entry(std::get<OpenTspak>(opened), "annotations/" + hash_of("%PDF-1.4 song") + ".zorv",
                         preview_limits(), opened_total);
  ASSERT_TRUE(std::holds_alternative<std::optional<Bytes>>(side));
  EXPECT_EQ(text(**std::get_if<std::optional<Bytes>>(&side)), "copy notes");
}

// The archive's sidecars replace the library's one after another: when a later one cannot be
// read, those already replaced are put back as they were (a link's file too), and the copies
// kept of them go once an import succeeds.
TEST_F(TspakTest, AFailedImportPutsBackTheSidecarsItReplaced) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const std::string one = "%PDF-1.4 one", two = "%PDF-1.4 two", three = "%PDF-1.4 three";
  auto mine = lib::UserLibraryManifest::new_("mine");
  for (const auto& [id, content] : {std::pair{"One", one}, {"Two", two}, {"Three", three}}) {
    auto r = score(id, (root / "lib" / (std::string(id) + ".pdf")).string(), id);
    r.sha256_hash = hash_of(content);
    mine.scores.push_back(r);
    write(root / "lib" / (std::string(id) + ".pdf"), content);
  }
  write(root / "lib" / "One.zorv", "my notes on one");
  write(root / "notes" / "two.zorv", "my notes on two");
  fs::create_symlink(root / "notes" / "two.zorv", root / "lib" / "Two.zorv");
  write(root / "lib" / "Three.zorv", "my notes on three");

  auto theirs = lib::UserLibraryManifest::new_("theirs");
  for (const auto& [id, content] : {std::pair{"a", one}, {"b", two}, {"c", three}})
    theirs.scores.push_back(lib::ScoreRecord::new_(id, std::string(id) + ".pdf", hash_of(content)));
  auto entries = [&](const std::string& last_notes) {
    return Entries{{"annotations/" + hash_of(one) + ".zorv", "their notes on one", true},
                   {"annotations/" + hash_of(two) + ".zorv", "their notes on two", true},
                   {"annotations/" + hash_of(three) + ".zorv", last_notes, false},
                   {"library.json", *lib::write_manifest(theirs, false), true},
                   {"tspak.json", R"({"format":"tessaline-library","version":1})", true}};
  };
  auto paths = python_zips({{"long.tspak", entries(std::string(8192, 'n'))}, {"fine.tspak", entries("theirs")}});
  Transcode identity = [](std::span<const uint8_t> bytes, ZorvLayout) -> std::optional<Bytes> {
    return Bytes(bytes.begin(), bytes.end());
  };
  auto limits = staging_limits();
  limits.max_entry_bytes = 4096;  // the third sidecar is past it: the import fails after two were replaced
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& folder : {root / "lib", root / "notes"})
      for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = listing();

  auto failed = stage_tspak(paths[0], root / "st", existing_scores(mine), ConflictPolicy::TakeArchive, std::nullopt,
                            identity, limits);
  ASSERT_TRUE(std::holds_alternative<TspakError>(failed));
  EXPECT_EQ(std::get<TspakError>(failed).kind, TspakError::Kind::EntryTooLarge);
  EXPECT_EQ(read(root / "lib" / "One.zorv"), "my notes on one");
  EXPECT_EQ(read(root / "notes" / "two.zorv"), "my notes on two");
  EXPECT_TRUE(fs::is_symlink(root / "lib" / "Two.zorv")) << "the link stays a link";
  EXPECT_EQ(read(root / "lib" / "Three.zorv"), "my notes on three");
  EXPECT_EQ(listing(), before) << "no copy is left beside them";

  auto staged = stage_tspak(paths[1], root / "st", existing_scores(mine), ConflictPolicy::TakeArchive, std::nullopt,
                            identity, limits);
  ASSERT_TRUE(std::holds_alternative<StagedTspak>(staged)) << std::get<TspakError>(staged).message();
  EXPECT_EQ(std::get<StagedTspak>(staged).annotations_written, 3u);
  EXPECT_EQ(read(root / "lib" / "One.zorv"), "their notes on one");
  EXPECT_EQ(read(root / "notes" / "two.zorv"), "their notes on two");
  EXPECT_EQ(read(root / "lib" / "Three.zorv"), "theirs");
  EXPECT_EQ(listing(), before) << "the copies kept during the import are gone";
}
