// forScore collections end to end: packages, folders and indexes inspected into one collection,
// staged and ingested into a library, and exported back as an index and a setlist package that
// Python's zipfile and csv read and that the inspection reads again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/src/archives/forscore_export.hpp"
#include "client/src/archives/forscore_import.hpp"
#include "client/src/archives/forscore_manifest.hpp"
#include "client/tests/archives_test_support.hpp"
#include "shared/src/library/identity.hpp"
#include "tests/support/run_tool.hpp"

using namespace client::archives;
namespace fs = std::filesystem;
namespace lib = shared::library;

namespace {

// Builds just enough PDF text for a page count: one "/Type /Page" line per page. The closing
// "/Type /Pages" line must not count as a page; the backup test below gets 3 from pdf(2) and
// pdf(1, "a"). The tag sits in a comment line, so it changes the bytes and the hash but not the
// pages. Equal arguments give equal bytes, which the tests rely on when they compare hashes and
// contents.
std::string pdf(int pages, std::string_view tag = "") {
  std::string s = "%PDF-1.4\n% " + std::string(tag) + "\n";
  for (int i = 0; i < pages; ++i) s += "<< /Type /Page >>\n";
  return s + "<< /Type /Pages >>\n%%EOF\n";
}

// Gives each test its own folder under the temp directory, named by process id and test name, so
// that tests run in parallel processes do not meet in it.
class ForscoreCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("forscore_coll_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run may have left a folder of this name, since process ids come round again; its
    // files would change the "(2)" names the tests expect.
    fs::remove_all(root);
    fs::create_directories(root / "staging");
  }
  void TearDown() override { fs::remove_all(root); }
  // Makes the parent folders first and replaces what a file held before. The stream is a temporary
  // that closes at the end of the statement, so the bytes are on disk before the next line reads
  // them.
  void write(const fs::path& p, std::string_view content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  // Hands the entry names over unchanged and in the given order, which lets a test ask for names
  // such as "../evil.pdf". The archive itself goes straight under root, beside the staging folder.
  fs::path zip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    archives_test::ZipArchive a{root / name, {}};
    for (const auto& [n, c] : entries) a.entries.push_back({n, c});
    archives_test::python_zips({a});
    return a.path;
  }
  // For inputs that should be accepted. A refusal is recorded as a test failure, but the test runs
  // on with an empty manifest, so check sizes before indexing into the result. Tests that expect a
  // refusal call inspect_path themselves.
  ForscoreCollectionManifest inspect(const fs::path& p) {
    auto r = inspect_path(p, root / "staging");
    if (auto* e = std::get_if<ForscoreImportError>(&r)) {
      ADD_FAILURE() << e->message();
      return {};
    }
    return std::get<ForscoreCollectionManifest>(std::move(r));
  }
  fs::path root;
};

// Titles in item order, so one comparison checks both which items were found and how they are
// ordered.
std::vector<std::string> titles(const ForscoreCollectionManifest& m) {
  std::vector<std::string> out;
  for (const auto& i : m.items) out.push_back(i.metadata.title);
  return out;
}

// Two ways to an index: inside a backup archive, and beside the PDFs in a plain folder. They
// differ on a row whose file is missing: the backup drops it silently, the folder warns.
TEST_F(ForscoreCollection, BackupsAndFoldersReadTheirIndexes) {
  // Both the entries and the index rows put b.pdf first, yet Ay is expected as item 0. The
  // __MACOSX entry shares a name with a real PDF and must yield no item.
  auto backup = zip("Band.4sb", {{"b.pdf", pdf(2)},
                                 {"a.pdf", pdf(1, "a")},
                                 {"__MACOSX/a.pdf", "junk"},
                                 {"index.csv",
                                  "Title,Composer,Tags,Reference\nBee,\"Ortega; Nov\u00e1k\",x,b.pdf\n"
                                  "Ay,ortega,\"x, y\",A.PDF\nGone,,,missing.pdf\n"}});
  auto m = inspect(backup);
  EXPECT_EQ(m.container, ForscoreContainerType::Archive4sb);
  EXPECT_EQ(titles(m), (std::vector<std::string>{"Ay", "Bee"}));
  // The row says A.PDF: the match ignores case, and the reference takes the spelling of the
  // archive entry.
  EXPECT_EQ(m.items[0].metadata.reference, "a.pdf");
  EXPECT_EQ(m.items[1].id, "item_1");
  // The rows name Ortega, Novák and ortega. Names differing only in case count once, and the
  // spelling kept is that of Ay, the first item, not that of the first row.
  EXPECT_EQ(m.composers, (std::vector<std::string>{"Novák", "ortega"}));
  EXPECT_EQ(m.tags, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(m.warnings.empty());
  EXPECT_EQ(m.total_pages, 3u);
  EXPECT_EQ(m.title, "Band");
  // With no setlist in the package, the items in their order serve as one; a missing bookmark
  // index stands for the whole score.
  EXPECT_EQ(m.setlist, (std::vector<ForscoreSetlistEntry>{{0, std::nullopt}, {1, std::nullopt}}));

  // A folder index: one item per distinct file, later rows as bookmarks, a warning for a file
  // not beside it.
  fs::path folder = root / "Book Folder";
  write(folder / "book.pdf", pdf(25));
  write(folder / "index.csv",
        "Title,Page,Reference\nThe Book,1,book.pdf\nMiddle (Ortega),10,sub/book.pdf\nEnd,20,BOOK.PDF\nNo,1,x.pdf\n");
  auto f = inspect(folder);
  EXPECT_EQ(f.container, ForscoreContainerType::CsvIndexWithPdfs);
  ASSERT_EQ(f.items.size(), 1u);
  EXPECT_EQ(f.title, "Book Folder");
  // A bookmark ends on the page before the next one starts: Middle runs from 10 to 19 because End
  // starts at 20, and End runs to 25, the book's last page. The references sub/book.pdf and
  // BOOK.PDF both find book.pdf, so folder part and case are ignored. The composer is taken from
  // the brackets, while the title keeps them.
  EXPECT_EQ(f.items[0].bookmarks,
            (std::vector<ForscoreBookmarkItem>{{"Middle (Ortega)", "Ortega", std::nullopt, 10, 19, 1},
                                               {"End", std::nullopt, std::nullopt, 20, 25, 1}}));
  EXPECT_EQ(f.warnings, (std::vector<std::string>{"the index lists x.pdf, which is not beside it"}));
  // A score with bookmarks is listed through them and not also by itself, so three rows for the
  // book give two entries.
  EXPECT_EQ(f.setlist.size(), 2u);
  EXPECT_EQ(f.total_bookmarks, 2u);

  // The index given itself, not UTF-8: refused.
  write(folder / "index.csv", "Title\n\xff\n");
  auto bad = inspect_path(folder / "index.csv", root / "staging");
  ASSERT_TRUE(std::holds_alternative<ForscoreImportError>(bad));
  EXPECT_EQ(std::get<ForscoreImportError>(bad).kind, ForscoreImportError::Kind::Io);
}

// The manifest sits in a subfolder and lists its items out of order, so this covers finding it as
// well as sorting by the sequence attribute instead of by position in the XML.
TEST_F(ForscoreCollection, SetlistManifestsOrderThePackage) {
  auto pkg =
      zip("Gig.4ss", {{"song.pdf", pdf(8)},
                      {"other/manifest.xml",
                       "<setlist name=\"Friday\"><item sequence=\"2\" file=\"song.pdf\" title=\"Coda\" page=\"5\" "
                       "pages=\"3\"/><item sequence=\"1\" file=\"song.pdf\" title=\"Song (Ortega)\" page=\"1\"/>"
                       "<item sequence=\"3\" file=\"gone.pdf\" title=\"Gone\"/></setlist>"}});
  auto m = inspect(pkg);
  EXPECT_EQ(m.title, "Friday");
  ASSERT_EQ(m.items.size(), 1u);
  EXPECT_EQ(m.items[0].metadata.title, "Song (Ortega)");
  EXPECT_EQ(m.items[0].metadata.composer, "Ortega");
  // Page 5 with a length of 3 pages covers 5, 6 and 7, so the last page is 5 + 3 - 1 = 7.
  EXPECT_EQ(m.items[0].bookmarks, (std::vector<ForscoreBookmarkItem>{{"Coda", std::nullopt, std::nullopt, 5, 7, 1}}));
  // Sequence 1 is the whole song and sequence 2 its first bookmark, both pointing at item 0. The
  // item for gone.pdf leaves only a warning, no entry.
  EXPECT_EQ(m.setlist, (std::vector<ForscoreSetlistEntry>{{0, std::nullopt}, {0, 0}}));
  EXPECT_EQ(m.warnings, (std::vector<std::string>{"setlist item \"Gone\" names a missing file (gone.pdf)"}));

  auto only_missing =
      zip("Empty.4ss", {{"a.pdf", pdf(1)}, {"manifest.xml", "<setlist><item file=\"z.pdf\"/></setlist>"}});
  // The package does hold a.pdf, but its manifest names only a missing file. The setlist then
  // stays empty and does not fall back to listing every PDF.
  EXPECT_TRUE(inspect(only_missing).setlist.empty());

  // One bad entry refuses the whole archive, even with a good PDF in front of it. Joined to the
  // staging folder, the name would land on root/evil.pdf, the path checked below.
  auto outside = zip("Evil.4ss", {{"a.pdf", pdf(1)}, {"../evil.pdf", pdf(1)}});
  auto r = inspect_path(outside, root / "staging");
  ASSERT_TRUE(std::holds_alternative<ForscoreImportError>(r));
  EXPECT_EQ(std::get<ForscoreImportError>(r).message(),
            "refused an archive entry outside the import folder: ../evil.pdf");
  EXPECT_FALSE(fs::exists(root / "evil.pdf"));

  // A lone score container, a lone index and a folder's index above the cap of one entry are
  // refused before they are read.
  write(root / "big.4sc", "\x1f\x8b" + std::string(100, 'x'));
  write(root / "lone" / "index.csv", "Title,Reference\n" + std::string(100, 'x'));
  write(root / "folder" / "index.csv", "Title,Reference\n" + std::string(100, 'x'));
  // At four bytes this PDF is under the cap of 50, so the refusal for the folder can only come
  // from its index, which has 116.
  write(root / "folder" / "a.pdf", "%PDF");
  ForscoreLimits small;
  small.max_entry_bytes = 50;
  struct Big {
    fs::path path;
    std::string refusal;
  } bigs[] = {{root / "big.4sc", "refused an entry that expands too far: big.4sc"},
              {root / "lone" / "index.csv", "refused an entry that expands too far: index.csv"},
              {root / "folder", "refused an entry that expands too far: index.csv"}};
  for (const auto& b : bigs) {
    auto big = inspect_path_with(b.path, root / "staging", small);
    ASSERT_TRUE(std::holds_alternative<ForscoreImportError>(big)) << b.path;
    EXPECT_EQ(std::get<ForscoreImportError>(big).message(), b.refusal) << b.path;
  }
  // The same file under the default limits gets past the size check and reaches decompression. It
  // starts with the gzip signature but goes on with filler, so the error kind changes.
  auto damaged = inspect_path(root / "big.4sc", root / "staging");
  ASSERT_TRUE(std::holds_alternative<ForscoreImportError>(damaged));
  EXPECT_EQ(std::get<ForscoreImportError>(damaged).kind, ForscoreImportError::Kind::Decompress);

  // The extension alone makes this a setlist package; the content then has to be an archive, and
  // the message names the type that was expected.
  write(root / "fake.4ss", "not a zip");
  auto fake = inspect_path(root / "fake.4ss", root / "staging");
  ASSERT_TRUE(std::holds_alternative<ForscoreImportError>(fake));
  EXPECT_EQ(std::get<ForscoreImportError>(fake).message(), "not a forScore file (Setlist4ss that is not an archive)");
}

// Follows three files through staging, which writes PDFs, and ingest, which changes the library.
// One is new, one has the bytes of the first, and one is already in the library under other
// details.
TEST_F(ForscoreCollection, StagingAndIngestMergeIntoTheLibrary) {
  fs::path folder = root / "in";
  write(folder / "one.pdf", pdf(3, "one"));
  write(folder / "two.pdf", pdf(3, "one"));  // the same bytes as one.pdf
  write(folder / "known.pdf", pdf(1, "known"));
  write(folder / "index.csv",
        "Title,Composer,Genre,Tags,Key,Rating,Page,Reference\n"
        "Song,Ortega; Nov\u00e1k,,#Real Book,D minor,4,1,one.pdf\nPart,,,,,,3,one.pdf\n"
        "Twin,,Jazz,,,,1,two.pdf\nKnown,Bach,Baroque,#baroque era,,2,1,known.pdf\nKnown B,,,,,,5,known.pdf\n");
  auto c = inspect(folder);
  ASSERT_EQ(c.items.size(), 3u);

  auto library = lib::UserLibraryManifest::new_("user");
  // The hash is what ties this record to the package's known.pdf; the path names no file that the
  // test writes.
  auto known = lib::ScoreRecord::new_("score_known", "/lib/known.pdf", lib::sha256_hex(pdf(1, "known")));
  known.title = "Kept Title";
  known.tags = {"Baroque Era", "Gig 2024"};  // the package's and the options' tags, spelled otherwise
  // Library bookmarks count pages from 0 and the index from 1, so page 4 here is the page 5 of the
  // "Known B" row. That match is what keeps a second bookmark from being added.
  known.bookmarks.push_back({"b_old", "Known B", 4, 1, 0});
  library.scores.push_back(known);

  fs::path dest = root / "dest";
  write(dest / "one.pdf", "a different file");
  // The hashes passed in are those the library already holds. A PDF matching one is marked as a
  // duplicate and not written, hence its empty path below.
  auto staged = stage_pdfs(c, dest, {known.sha256_hash});
  ASSERT_TRUE(staged) << staged.error();
  ASSERT_EQ(staged->size(), 3u);
  // In the index's order: one.pdf, two.pdf, known.pdf.
  EXPECT_EQ((*staged)[0].path, dest / "one (2).pdf") << "one.pdf there is another file";
  // Equal bytes are stored once: two.pdf points at the file written for one.pdf.
  EXPECT_EQ((*staged)[1].path, (*staged)[0].path);
  EXPECT_EQ((*staged)[0].page_count, 3u);
  EXPECT_TRUE((*staged)[2].duplicate);
  EXPECT_TRUE((*staged)[2].path.empty());
  // The file that held the name first must come through with its own bytes.
  EXPECT_EQ(lib::sha256_file((dest / "one.pdf").string()).value(), lib::sha256_hex(std::string("a different file")));

  ForscoreImportOptions o;
  // A name of blanks counts as none, so the import and its setlist take the collection's title,
  // "in", from the folder. The folder path below loses its outer spaces too.
  o.name = "  ";
  o.tags = {"Gig 2024"};
  o.library_id = "default";
  o.virtual_folder = " Imports/forScore ";
  o.create_setlist = true;
  // The last argument is the time of the import; it comes back as the 1000 in the new bookmark.
  auto r = ingest_prepared(library, c, *staged, o, 1000);
  EXPECT_EQ(r.name, "in");
  // Duplicates are part of this count: one new record and two duplicates make 3.
  EXPECT_EQ(r.imported, 3u);
  EXPECT_EQ(r.duplicates, 2u);  // known.pdf, and two.pdf finding one.pdf's new record
  ASSERT_EQ(r.new_score_ids.size(), 1u);
  EXPECT_EQ(r.bookmarks_added, 1u);  // Part; "Known B" at page 5 already there
  const auto& song = *std::find_if(library.scores.begin(), library.scores.end(),
                                   [&](const auto& s) { return s.id == r.new_score_ids[0]; });
  EXPECT_EQ(song.title, "Song");
  EXPECT_EQ(song.composers, (std::vector<std::string>{"Ortega", "Novák"}));
  EXPECT_EQ(song.genres, (std::vector<std::string>{"Jazz"}));  // filled by the twin
  // New tags are normalised: the leading # goes, letters become lower case and spaces become
  // hyphens, for tags from the index and from the options alike.
  EXPECT_EQ(song.tags, (std::vector<std::string>{"real-book", "gig-2024"}));
  EXPECT_EQ(song.key_signature, "D minor");
  EXPECT_EQ(song.virtual_folder_path, "Imports/forScore");
  EXPECT_EQ(song.bookmarks, (std::vector<lib::ScoreBookmark>{{"bm_0_2", "Part", 2, 1, 1000}}));
  EXPECT_EQ(song.confidence, lib::MetadataConfidence::High);
  const auto& kept = library.scores[0];
  // A merge fills gaps but overwrites nothing: the title set before stays, while composer and
  // rating, unset until now, come from the index.
  EXPECT_EQ(kept.title, "Kept Title");
  EXPECT_EQ(kept.composers, (std::vector<std::string>{"Bach"}));
  EXPECT_EQ(kept.rating, 2);
  // The incoming tags equal these once normalised, so the older spellings stay and nothing is
  // added.
  EXPECT_EQ(kept.tags, (std::vector<std::string>{"Baroque Era", "Gig 2024"})) << "no second spelling of a tag";
  EXPECT_EQ(kept.bookmarks.size(), 1u);
  ASSERT_TRUE(r.setlist_id);
  const auto& set = library.setlists.back();
  EXPECT_EQ(set.name, "in");
  std::vector<std::pair<std::string, std::optional<std::string>>> order;
  // Keeps just the score and bookmark ids, so the comparison does not depend on the other fields
  // of a setlist item.
  for (const auto& i : set.items) order.emplace_back(i.score_id, i.bookmark_id);
  // Song and Known each have a bookmark and are listed through it. The twin has none, so it
  // appears as the whole score, under the record it was merged into.
  EXPECT_EQ(order, (std::vector<std::pair<std::string, std::optional<std::string>>>{
                       {song.id, "bm_0_2"}, {song.id, std::nullopt}, {"score_known", "b_old"}}));
}

TEST_F(ForscoreCollection, ExportsReadBackByPythonAndByTheImport) {
  // Two different files of one name. The CSV export writes Song.pdf for both, while the package
  // has to rename one of them.
  write(root / "lib/a/Song.pdf", pdf(4, "a"));
  write(root / "lib/b/Song.pdf", pdf(2, "b"));
  auto a = lib::ScoreRecord::new_("s_a", (root / "lib/a/Song.pdf").string(), "h");
  a.title = "Song, \"live\"";
  a.composers = {"Ortega", "Novák"};
  a.tags = {"jazz", "swing"};
  // One second below the hour, against exactly one hour for the other score: the two sides of the
  // switch from 59:59 to 1:00:00.
  a.duration_seconds = 3599;
  a.bookmarks.push_back({"bm", "Coda & <Out>", 2, 2, 0});
  auto b = lib::ScoreRecord::new_("s_b", (root / "lib/b/Song.pdf").string(), "h2");
  b.title = "Other";
  b.rating = 3;
  b.duration_seconds = 3600;
  std::vector<lib::ScoreRecord> scores{a, b};

  // A bookmark gets a row of its own after its score, repeating composer and tags but leaving the
  // time empty. Its page 2, counted from 0, is written as 3.
  const std::string csv = export_csv(scores);
  EXPECT_TRUE(
      csv.starts_with("Title,Composer,Genre,Tags,Rating,Difficulty,Time,Key,Page,Reference\r\n"
                      "\"Song, \"\"live\"\"\",Ortega; Novák,,\"jazz, swing\",,,59:59,,1,Song.pdf\r\n"))
      << csv;
  test_support::ToolOptions options;
  options.input = csv;
  // Python's rows, one a line, their cells joined by "|" (no cell holds one).
  auto py = test_support::run_tool({"python3", "-c",
                                    "import sys, csv\n"
                                    "for row in csv.reader(sys.stdin.read().splitlines()):\n"
                                    "    sys.stdout.buffer.write(('|'.join(row) + '\\n').encode())\n"},
                                   options);
  ASSERT_TRUE(py.ok()) << py.err;
  EXPECT_EQ(py.out_lines(), (std::vector<std::string>{
                                "Title|Composer|Genre|Tags|Rating|Difficulty|Time|Key|Page|Reference",
                                "Song, \"live\"|Ortega; Novák||jazz, swing|||59:59||1|Song.pdf",
                                "Coda & <Out>|Ortega; Novák||jazz, swing|||||3|Song.pdf",
                                "Other||||3||1:00:00||1|Song.pdf",
                            }));

  lib::SetlistRecord set;
  set.name = "Tom & Jerry's \"Set\"";
  // The last number is the playing order, which differs from the position in the list. "gone" has
  // no record and is left out; "no such" is no bookmark of s_a, so that item falls back to the
  // whole score.
  set.items = {{"s_b", std::nullopt, std::nullopt, std::nullopt, 2},
               {"s_a", "bm", std::nullopt, std::nullopt, 1},
               {"gone", std::nullopt, std::nullopt, std::nullopt, 0},
               {"s_a", "no such", std::nullopt, std::nullopt, 3}};
  auto bytes = export_setlist_4ss(set, scores);
  ASSERT_TRUE(bytes) << bytes.error();
  write(root / "out.4ss", std::string(bytes->begin(), bytes->end()));
  // testzip reads every entry and checks its CRC, returning None when all match. Each line printed
  // is name, compression type (0 is stored), year and unpacked size.
  auto listing = test_support::run_tool(
      {"python3", "-c",
       "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
       "for i in z.infolist(): print(i.filename, i.compress_type, i.date_time[0], len(z.read(i)), sep='|')",
       (root / "out.4ss").string()});
  ASSERT_TRUE(listing.ok()) << listing.err;
  const auto entries = listing.out_lines();
  ASSERT_GE(entries.size(), 4u) << listing.out;
  EXPECT_TRUE(entries[0].starts_with("manifest.xml|")) << entries[0];
  EXPECT_TRUE(entries[1].starts_with("index.csv|")) << entries[1];
  // The setlist's stored order names the files: b's Song.pdf first.
  EXPECT_EQ(entries[2], "Song.pdf|0|1980|" + std::to_string(pdf(2, "b").size()));
  // The sizes tell which PDF went under which name, since the two differ in page count.
  EXPECT_EQ(entries[3], "Song (2).pdf|0|1980|" + std::to_string(pdf(4, "a").size()));

  auto back = inspect(root / "out.4ss");
  EXPECT_EQ(back.title, set.name);
  // Items are numbered by first use in playing order: the bookmark of s_a comes first, so its
  // score is item 0 even though b's file was stored first.
  EXPECT_EQ(titles(back), (std::vector<std::string>{"Song, \"live\"", "Other"}));
  ASSERT_EQ(back.items[0].bookmarks.size(), 1u);
  EXPECT_EQ(back.items[0].bookmarks[0].title, "Coda & <Out>");
  EXPECT_EQ(back.items[0].bookmarks[0].first_page, 3u);
  EXPECT_EQ(back.setlist, (std::vector<ForscoreSetlistEntry>{{0, 0}, {1, std::nullopt}, {0, std::nullopt}}));
}

// A collection whose items are PDFs in memory, each with its reference (its file name).
ForscoreCollectionManifest held_pdfs(const std::vector<std::pair<std::string, std::string>>& pdfs) {
  ForscoreCollectionManifest c;
  for (const auto& [reference, bytes] : pdfs) {
    ForscoreImportItem item;
    item.metadata.reference = reference;
    // The item owns a copy of the bytes, so the strings passed in may go away afterwards.
    item.pdf = ForscorePdfBytes{std::vector<uint8_t>(bytes.begin(), bytes.end())};
    c.items.push_back(std::move(item));
  }
  return c;
}

// Many PDFs of one name are written as "Same.pdf", "Same (2).pdf", ... without reading the ones
// written before to find the next free name (each used to hash every one before it).
TEST_F(ForscoreCollection, StagingManyPdfsOfOneNameReadsNoneBack) {
  constexpr int kCount = 200;
  std::vector<std::pair<std::string, std::string>> pdfs;
  // The number in the tag makes each PDF's bytes differ; equal ones would share one file and no
  // name would clash. The filler brings each above 10,000 bytes, so a read back shows in the
  // count.
  for (int i = 0; i < kCount; ++i) pdfs.push_back({"Same.pdf", pdf(1, std::to_string(i) + std::string(10000, 'p'))});
  fs::path dest = root / "dest";
  const uint64_t before = archives_test::bytes_read_so_far();
  auto staged = stage_pdfs(held_pdfs(pdfs), dest, {});
  const uint64_t read_bytes = archives_test::bytes_read_so_far() - before;
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ((*staged)[0].path, dest / "Same.pdf");
  EXPECT_EQ((*staged)[1].path, dest / "Same (2).pdf");
  // The first file has no number and the second is (2), so index 199 becomes (200).
  EXPECT_EQ((*staged)[kCount - 1].path, dest / "Same (200).pdf");
  // The bound is less than ten of these files, while reading each one back just once would take
  // over 2,000,000 bytes.
  EXPECT_LT(read_bytes, 100000u) << "the PDFs are in memory; nothing written needs reading back";
}

// A collection whose last PDF cannot be read fails, and the PDFs written before it are gone
// again, with the folder made for them; what the folder held before stays.
TEST_F(ForscoreCollection, AFailedStagingRemovesThePdfsItWrote) {
  // The unreadable item goes in last, so three PDFs come before it. In the first destination
  // Kept.pdf clashes with a file already there, so the clean-up must tell the staged copy from the
  // older file.
  auto c = held_pdfs({{"One.pdf", pdf(1, "one")}, {"Two.pdf", pdf(1, "two")}, {"Kept.pdf", pdf(1, "new")}});
  ForscoreImportItem unreadable;
  unreadable.metadata.reference = "Gone.pdf";
  unreadable.pdf = ForscorePdfFile{root / "nowhere" / "Gone.pdf"};
  c.items.push_back(unreadable);
  write(root / "dest" / "Kept.pdf", "already here");
  // One destination exists and holds a file; the other lacks two folder levels, and both must be
  // gone afterwards, not just the inner one.
  for (const fs::path& dest : {root / "dest", root / "fresh" / "dest"}) {
    auto staged = stage_pdfs(c, dest, {});
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error(), "No such file or directory");
  }
  // The walk is recursive and lists folders as well, so a leftover of either kind would show up
  // next to Kept.pdf.
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(root / "dest")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Kept.pdf"});
  EXPECT_FALSE(fs::exists(root / "fresh"));
}

}  // namespace

// Package names are unique ignoring ASCII case and a name the reader would leave out is made
// safe, so every score of the package imports again; unzip, zipinfo and xmllint take the
// package as it is: stored PDFs, deflated texts, 1980 dates, no extra fields, no ZIP64, no
// comment, and a manifest that is well-formed XML.
TEST_F(ForscoreCollection, PackagesPassTheZipToolsAndImportWhole) {
  ASSERT_TRUE(test_support::require_tool("unzip"));
  ASSERT_TRUE(test_support::require_tool("xmllint"));
  struct Row {
    std::string file;     // the record's file name
    std::string package;  // its name in the package
  };
  // Song.pdf, SONG.PDF and song.pdf clash once case is ignored, so they share one count, (2) and
  // (3), while each keeps the case of its stem. The others lose a leading dot, gain a .pdf ending,
  // or have a tab replaced by an underscore.
  const std::vector<Row> rows = {{"Song.pdf", "Song.pdf"},
                                 {"SONG.PDF", "SONG (2).pdf"},
                                 {"._Hidden.pdf", "_Hidden.pdf"},
                                 {"Packed.zorv", "Packed.zorv.pdf"},
                                 {"tab\there.pdf", "tab_here.pdf"},
                                 {"song.pdf", "song (3).pdf"}};
  std::vector<lib::ScoreRecord> scores;
  lib::SetlistRecord set;
  set.name = "A & B's \"best\"";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    fs::path p = root / "lib" / std::to_string(i) / rows[i].file;
    // Page count and tag both depend on i, so a PDF that ended up under another score's name would
    // fail the comparison at the end.
    write(p, pdf(int(i) + 1, std::to_string(i)));
    auto r = lib::ScoreRecord::new_("s" + std::to_string(i), p.string(), "h" + std::to_string(i));
    // These characters have to be escaped in the manifest: xmllint would reject them raw, and the
    // import must give them back unchanged.
    r.title = "Title " + std::to_string(i) + " <&>";
    scores.push_back(r);
    set.items.push_back({r.id, std::nullopt, std::nullopt, std::nullopt, i});
  }
  auto bytes = export_setlist_4ss(set, scores);
  ASSERT_TRUE(bytes) << bytes.error();
  const fs::path package = root / "set.4ss";
  write(package, std::string(bytes->begin(), bytes->end()));

  EXPECT_TRUE(test_support::run_tool({"unzip", "-tq", package.string()}).ok());
  const auto facts = archives_test::zipinfo_facts(package);
  EXPECT_FALSE(facts.zip64);
  EXPECT_FALSE(facts.comment);
  std::vector<std::string> expected_names{"manifest.xml", "index.csv"};
  for (const auto& r : rows) expected_names.push_back(r.package);
  EXPECT_EQ(facts.names, expected_names);
  // Names and methods are read by the same index below, so their lengths must agree first.
  ASSERT_EQ(facts.methods.size(), facts.names.size());
  EXPECT_EQ(facts.methods[0], "deflated");
  EXPECT_EQ(facts.methods[1], "deflated");
  for (std::size_t i = 2; i < facts.methods.size(); ++i) EXPECT_EQ(facts.methods[i], "none (stored)") << facts.names[i];
  EXPECT_EQ(facts.dated_1980, facts.names.size());
  EXPECT_EQ(facts.without_extra, facts.names.size());

  auto xml = test_support::run_tool({"unzip", "-p", package.string(), "manifest.xml"});
  ASSERT_TRUE(xml.ok());
  test_support::ToolOptions options;
  options.input = xml.out;
  auto lint = test_support::run_tool({"xmllint", "--noout", "--nonet", "-"}, options);
  EXPECT_TRUE(lint.ok()) << lint.err << xml.out;

  auto back = inspect(package);
  EXPECT_EQ(back.title, set.name);
  ASSERT_EQ(back.items.size(), rows.size());
  ASSERT_EQ(back.setlist.size(), rows.size());
  // The setlist's order gives every score back, with its own PDF.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_LT(back.setlist[i].item, back.items.size());
    // Goes through the setlist because its order is the one known here; the items might be
    // numbered differently.
    const auto& item = back.items[back.setlist[i].item];
    EXPECT_EQ(item.metadata.title, scores[i].title) << rows[i].file;
    // PDFs from an inspected package are held as files on disk rather than bytes in memory; get_if
    // gives null for the other kind, which the next line catches.
    const auto* file = std::get_if<ForscorePdfFile>(&item.pdf);
    ASSERT_TRUE(file) << rows[i].file;
    std::ifstream in(file->path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), pdf(int(i) + 1, std::to_string(i))) << rows[i].file;
  }
}

// A folder zipped by the zip tool (its folder entries, extra fields and Unix modes included)
// reads as a forScore index with its PDFs.
TEST_F(ForscoreCollection, AFolderZippedByTheZipToolReadsAsAnIndex) {
  ASSERT_TRUE(test_support::require_tool("zip"));
  write(root / "src" / "Recital" / "index.csv", "Title,Composer,Reference\r\nAria,Bach,a.pdf\r\nGigue,Bach,b.pdf\r\n");
  write(root / "src" / "Recital" / "a.pdf", pdf(2, "a"));
  write(root / "src" / "Recital" / "b.pdf", pdf(3, "b"));
  // Running in src makes the entry names start with Recital/, so the index and PDFs lie one folder
  // down in the archive. The archive is written one level up, outside the folder being zipped.
  const auto zipped = test_support::run_tool({"zip", "-qr", "../Recital.zip", "Recital"}, {.cwd = root / "src"});
  ASSERT_TRUE(zipped.ok()) << zipped.err;
  auto back = inspect(root / "Recital.zip");
  EXPECT_EQ(titles(back), (std::vector<std::string>{"Aria", "Gigue"}));
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[1].metadata.composer, std::optional<std::string>("Bach"));
}
