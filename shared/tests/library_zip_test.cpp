#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/staged_files.hpp"
#include "tests/support/run_tool.hpp"

using namespace shared::library;
namespace fs = std::filesystem;

namespace {

// Builds a ZIP with Python's zipfile module, which writes any entry name we ask for (including
// the hostile ones), and returns its path.
std::string python_zip(const std::string& entries_py) {
  static int made = 0;
  std::string path =
      ::testing::TempDir() + "lib_zip_" + std::to_string(::getpid()) + "_" + std::to_string(++made) + ".zip";
  std::string script =
      "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n" + entries_py + "z.close()\n";
  std::string script_path = path + ".py";
  std::ofstream(script_path) << script;
  const auto r = test_support::run_tool({"python3", script_path, path});
  EXPECT_TRUE(r.ok()) << "python3 is needed (run scripts/install-deps): " << r.err;
  return path;
}

fs::path fresh_dir(const std::string& name) {
  fs::path d = fs::path(::testing::TempDir()) / ("zip_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

const char* kPdf = "'%PDF-1.4\\n1 0 obj << /Type /Page >> endobj\\n'";

}  // namespace

TEST(LibraryZip, ExtractsPdfsKeepingFoldersAndSkipsTheRest) {
  auto bytes = python_zip(std::string("for n in ['Scores/Op1.pdf','Scores/Op2/Sonata.PDF','__MACOSX/._Op1.pdf',"
                                      "'.hidden/x.pdf','notes.txt','../escape.pdf','/abs.pdf','a\\\\b.pdf']:\n"
                                      "  z.writestr(n, ") +
                          kPdf + "+n)\n");
  fs::path dest = fresh_dir("keep");
  auto list = extract_zip(bytes, dest.string());
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(list->paths, (std::vector<std::string>{"Scores/Op1.pdf", "Scores/Op2/Sonata.PDF"}));
  EXPECT_EQ(list->left_out, 3u);  // ../escape.pdf, /abs.pdf, a\b.pdf
  EXPECT_FALSE(fs::exists(dest.parent_path() / "escape.pdf"));
  EXPECT_TRUE(single_top_folder(list->paths));
  auto prepared = prepare_extracted(dest.string(), list->paths, "Music.zip");
  ASSERT_EQ(prepared.size(), 2u);
  EXPECT_EQ(prepared[0].second, "Scores");
  EXPECT_EQ(prepared[1].second, "Scores/Op2");
  EXPECT_EQ(prepared[0].first.page_count, 1u);
  EXPECT_EQ(prepared[0].first.sha256_hash.size(), 64u);
  EXPECT_TRUE(prepared[0].first.tags.size() >= 1);  // the archive's folder names reach inference

  // Again into the same folder: the files there hold these very entries and are taken as they
  // are; another score of a taken name gets a numbered one, and the list names it.
  auto again = extract_zip(bytes, dest.string());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->paths, list->paths);
  auto other = extract_zip(python_zip(std::string("z.writestr('Scores/Op1.pdf', ") + kPdf + "+'another')\n"),
                           dest.string());
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ(other->paths, std::vector<std::string>{"Scores/Op1 (2).pdf"});

  EXPECT_EQ(virtual_folder_for("Op1.pdf", "Music.zip", false), "Music");
  EXPECT_EQ(virtual_folder_for("Etudes/No1.pdf", "Music.zip", false), "Music/Etudes");
  EXPECT_FALSE(single_top_folder({"Op1.pdf", "Etudes/No1.pdf"}));
}

TEST(LibraryZip, ArchivesFromTheZipToolAndDamagedOnes) {
  fs::path src = fresh_dir("tool_src");
  std::ofstream(src / "Solo.pdf") << "%PDF-1.4 solo";
  std::string zip_path = (src / "Solo.zip").string();
  const auto zip = test_support::run_tool({"zip", "-q", "Solo.zip", "Solo.pdf"}, {.cwd = src});
  ASSERT_TRUE(zip.ok()) << "zip is needed (run scripts/install-deps): " << zip.err;
  fs::path dest = fresh_dir("tool_dest");
  auto list = extract_zip(zip_path, dest.string());
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(list->paths, std::vector<std::string>{"Solo.pdf"});
  EXPECT_EQ(prepare_extracted(dest.string(), list->paths, "Solo.zip")[0].second, "Solo");

  std::string garbage = (src / "garbage.zip").string();
  std::ofstream(garbage) << "not a zip";
  auto bad = extract_zip(garbage, dest.string());
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("not a ZIP archive"), std::string::npos);
  auto empty = extract_zip(python_zip(""), dest.string());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->paths.empty());
}

// A small archive that expands to far more than its compressed size is refused before it is
// written out whole.
TEST(LibraryZip, ExpansionIsBounded) {
  auto bomb = python_zip("z.writestr('big.pdf', b'%PDF' + b'\\0' * (40 * 1024 * 1024))\n");
  ASSERT_LT(fs::file_size(bomb), 200000u);
  fs::path dest = fresh_dir("bomb");
  auto r = extract_zip(bomb, dest.string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "refused an entry that expands too far: big.pdf");
  EXPECT_FALSE(fs::exists(dest / "big.pdf"));
  EXPECT_TRUE(fs::is_empty(dest));  // no temporary left behind
  ZipLimits small;
  small.max_total_bytes = 10;
  auto two = python_zip(std::string("z.writestr('a.pdf', ") + kPdf + ")\n");
  EXPECT_FALSE(extract_zip(two, fresh_dir("total").string(), small));
}

TEST(LibraryZip, EntryNamesAndSafePdfNames) {
  for (const char* ok : {"a.pdf", "dir/./b.pdf", "dir//c.pdf"}) EXPECT_FALSE(validate_entry_name(ok)) << ok;
  for (const char* bad :
       {"", "/a.pdf", "a\\b.pdf", "C:x.pdf", "../a.pdf", "a/../../b.pdf", "a\x01.pdf", "a\xC2\x85.pdf"})
    EXPECT_TRUE(validate_entry_name(bad)) << bad;
  EXPECT_EQ(safe_pdf_name("a/b:c"), "a_b_c.pdf");
  EXPECT_EQ(safe_pdf_name("..hidden"), "hidden.pdf");
  EXPECT_EQ(safe_pdf_name("Etude.PDF"), "Etude.pdf");
  EXPECT_EQ(safe_pdf_name("x.Pdf"), "x.Pdf.pdf");
  EXPECT_EQ(safe_pdf_name("   "), "Score.pdf");
  EXPECT_EQ(safe_pdf_name(".."), "Score.pdf");
}

// A bomb after twenty PDFs fails the import, which takes away the PDFs and the folder it made
// before it, so that a retry does not leave another copy; what the folder held before stays.
// An import stopped part way (the program killed) left some of the entries on disk; the retry
// finishes it with the names the first run gave, adding no numbered copies.
TEST(LibraryZip, ARetriedImportTakesWhatAStoppedOneWrote) {
  const std::string entries = std::string("for i in range(N):\n  z.writestr('Set/Score %d.pdf' % i, ") + kPdf +
                              " + str(i))\n";
  fs::path dest = fresh_dir("resumed");
  auto part = extract_zip(python_zip("N = 4\n" + entries), dest.string());
  ASSERT_TRUE(part) << part.error();
  // What a save killed half way leaves beside the files: a temporary nobody holds.
  std::ofstream(dest / "Set" / "Score 4.pdf.tmp") << "%PDF half";
  auto whole = extract_zip(python_zip("N = 8\n" + entries), dest.string());
  ASSERT_TRUE(whole) << whole.error();
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) expected.push_back("Set/Score " + std::to_string(i) + ".pdf");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(whole->paths, expected);
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dest)) files += e.is_regular_file();
  EXPECT_EQ(files, 8u) << "no copy and no temporary is left";
}

TEST(LibraryZip, AFailedExtractionRemovesWhatItWrote) {
  auto archive = python_zip(std::string("for i in range(20):\n  z.writestr('Set/Score %d.pdf' % i, ") + kPdf +
                            " + ''.join(__import__('random').Random(i).choices('abcdefgh', k=100000)))\n"
                            "z.writestr('Set/zz bomb.pdf', b'%PDF' + b'\\0' * (40 * 1024 * 1024))\n");
  fs::path dest = fresh_dir("undone");
  std::ofstream(dest / "kept.pdf") << "%PDF already here";
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto r = extract_zip(archive, dest.string());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "refused an entry that expands too far: Set/zz bomb.pdf");
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(dest))
      left.push_back(e.path().lexically_relative(dest).string());
    EXPECT_EQ(left, std::vector<std::string>{"kept.pdf"}) << "attempt " << attempt;
  }
}

// Names longer than a file system takes are cut at a whole character, keeping the extension,
// also once a number is added; shorter ones are as they were.
TEST(LibraryZip, FileNamesAreCappedAtWholeCharacters) {
  const std::string long_title = std::string(200, 'a') + std::string(50, 'e') + "\xC3\xA9\xC3\xA9\xC3\xA9";  // é
  const std::string capped = safe_pdf_name(long_title);
  EXPECT_EQ(capped.size(), 254u);  // the é that would cross 251 bytes is left out whole
  EXPECT_EQ(capped, std::string(200, 'a') + std::string(50, 'e') + ".pdf");
  EXPECT_EQ(safe_pdf_name(std::string(304, 'n')), std::string(251, 'n') + ".pdf");
  struct Row {
    std::string stem;
    uint64_t n;
    std::string expected;
  };
  const Row rows[] = {
      {"Same", 1, "Same.pdf"},
      {"Same", 2, "Same (2).pdf"},
      {"Same", 12, "Same (12).pdf"},
      {std::string(251, 's'), 2, std::string(247, 's') + " (2).pdf"},
      {std::string(246, 's') + "\xE2\x99\xAF", 10, std::string(246, 's') + " (10).pdf"},  // ♯ does not fit
  };
  for (const auto& r : rows) {
    const std::string first = capped_file_name(r.stem, ".pdf");
    const std::string name = numbered_file_name(first, r.stem, ".pdf", r.n);
    EXPECT_EQ(name, r.expected) << r.stem.size() << " " << r.n;
    EXPECT_LE(name.size(), kMaxFileNameBytes);
  }
}

// An entry whose file or folder name is longer than a file system takes is written under the
// name cut to fit (its extension kept) and reported; the archive's other entries are imported.
TEST(LibraryZip, TooLongEntryNamesAreShortenedAndReported) {
  const std::string file(300, 'L'), folder(260, 'F');
  auto zip = python_zip("for n in ['ok.pdf','" + file + ".pdf','" + folder + "/In.pdf','" + file +
                        "X.pdf']:\n  z.writestr(n, " + kPdf + "+n)\n");
  fs::path dest = fresh_dir("long");
  auto list = extract_zip(zip, dest.string());
  ASSERT_TRUE(list) << list.error();
  const std::string cut = std::string(251, 'L');
  EXPECT_EQ(list->paths,
            (std::vector<std::string>{std::string(255, 'F') + "/In.pdf", std::string(247, 'L') + " (2).pdf",
                                      cut + ".pdf", "ok.pdf"}));
  for (const auto& p : list->paths) EXPECT_TRUE(fs::is_regular_file(dest / p)) << p;
  EXPECT_EQ(list->renamed, (std::vector<std::string>{file + ".pdf", folder + "/In.pdf", file + "X.pdf"}));
}

// The next name of a file: the first free one, or the one that already holds the same content.
TEST(LibraryZip, TheNameIndexGivesTheNamesOfTheFolderWalk) {
  fs::path dest = fresh_dir("names");
  std::ofstream(dest / "Same.pdf") << "one";
  std::ofstream(dest / "Same (2).pdf") << "two";
  std::ofstream(dest / "Same (4).pdf") << "four";
  NameIndex index;
  auto place = [&](const std::string& content) {
    auto slot = index.place(dest, "Same.pdf", "Same", ".pdf", sha256_hex(content));
    if (!slot.same_content) {
      std::ofstream(slot.path) << content;
      index.taken(dest, "Same.pdf", sha256_hex(content));
    }
    return std::make_pair(slot.path.filename().string(), slot.same_content);
  };
  using P = std::pair<std::string, bool>;
  EXPECT_EQ(place("two"), (P{"Same (2).pdf", true}));
  EXPECT_EQ(place("three"), (P{"Same (3).pdf", false}));
  EXPECT_EQ(place("four"), (P{"Same (4).pdf", true}));
  EXPECT_EQ(place("five"), (P{"Same (5).pdf", false}));
  EXPECT_EQ(place("one"), (P{"Same.pdf", true}));
  EXPECT_EQ(place("three"), (P{"Same (3).pdf", true}));
  // Without a digest, only free names.
  EXPECT_EQ(index.place(dest, "Same.pdf", "Same", ".pdf", {}).path.filename(), "Same (6).pdf");
}
