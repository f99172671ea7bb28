#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shared/src/library/archive_import.hpp"
#include "tests/support/run_tool.hpp"

using namespace shared::library;
namespace fs = std::filesystem;

namespace {

// Builds a ZIP with Python's zipfile module, which writes any entry name we ask for (including
// the hostile ones), and returns its bytes.
std::vector<uint8_t> python_zip(const std::string& entries_py) {
  std::string path = ::testing::TempDir() + "lib_zip_" + std::to_string(::getpid()) + ".zip";
  std::string script =
      "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n" + entries_py + "z.close()\n";
  std::string script_path = path + ".py";
  std::ofstream(script_path) << script;
  const auto r = test_support::run_tool({"python3", script_path, path});
  EXPECT_TRUE(r.ok()) << "python3 is needed (run scripts/install-deps): " << r.err;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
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
  EXPECT_EQ(*list, (std::vector<std::string>{"Scores/Op1.pdf", "Scores/Op2/Sonata.PDF"}));
  EXPECT_FALSE(fs::exists(dest.parent_path() / "escape.pdf"));
  EXPECT_TRUE(single_top_folder(*list));
  auto prepared = prepare_extracted(dest.string(), *list, "Music.zip");
  ASSERT_EQ(prepared.size(), 2u);
  EXPECT_EQ(prepared[0].second, "Scores");
  EXPECT_EQ(prepared[1].second, "Scores/Op2");
  EXPECT_EQ(prepared[0].first.page_count, 1u);
  EXPECT_EQ(prepared[0].first.sha256_hash.size(), 64u);
  EXPECT_TRUE(prepared[0].first.tags.size() >= 1);  // the archive's folder names reach inference

  // Again into the same folder: numbered names, and the list names them.
  auto again = extract_zip(bytes, dest.string());
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)[0], "Scores/Op1 (2).pdf");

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
  std::ifstream in(zip_path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  fs::path dest = fresh_dir("tool_dest");
  auto list = extract_zip(bytes, dest.string());
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(*list, std::vector<std::string>{"Solo.pdf"});
  EXPECT_EQ(prepare_extracted(dest.string(), *list, "Solo.zip")[0].second, "Solo");

  std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'};
  auto bad = extract_zip(garbage, dest.string());
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("not a ZIP archive"), std::string::npos);
  auto empty = extract_zip(python_zip(""), dest.string());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// A small archive that expands to far more than its compressed size is refused before it is
// written out whole.
TEST(LibraryZip, ExpansionIsBounded) {
  auto bomb = python_zip("z.writestr('big.pdf', b'%PDF' + b'\\0' * (40 * 1024 * 1024))\n");
  ASSERT_LT(bomb.size(), 200000u);
  fs::path dest = fresh_dir("bomb");
  auto r = extract_zip(bomb, dest.string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "big.pdf is larger than an archive entry may be.");
  EXPECT_FALSE(fs::exists(dest / "big.pdf"));
  ZipLimits small;
  small.max_total_bytes = 10;
  auto two = python_zip(std::string("z.writestr('a.pdf', ") + kPdf + ")\n");
  EXPECT_FALSE(extract_zip(two, fresh_dir("total").string(), small));
}

TEST(LibraryZip, EntryNamesAndSafePdfNames) {
  for (const char* ok : {"a.pdf", "dir/./b.pdf", "dir//c.pdf"}) EXPECT_TRUE(valid_entry_name(ok)) << ok;
  for (const char* bad :
       {"", "/a.pdf", "a\\b.pdf", "C:x.pdf", "../a.pdf", "a/../../b.pdf", "a\x01.pdf", "a\xC2\x85.pdf"})
    EXPECT_FALSE(valid_entry_name(bad)) << bad;
  EXPECT_EQ(safe_pdf_name("a/b:c"), "a_b_c.pdf");
  EXPECT_EQ(safe_pdf_name("..hidden"), "hidden.pdf");
  EXPECT_EQ(safe_pdf_name("Etude.PDF"), "Etude.pdf");
  EXPECT_EQ(safe_pdf_name("x.Pdf"), "x.Pdf.pdf");
  EXPECT_EQ(safe_pdf_name("   "), "Score.pdf");
  EXPECT_EQ(safe_pdf_name(".."), "Score.pdf");
}
