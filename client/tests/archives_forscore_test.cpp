/*
 * Checks how forScore input is recognised and unpacked, from the text helpers up to whole
 * archives. Recognition is tried first on bare names and bytes, then on real files, folders and
 * ZIPs in a folder made fresh for each fixture test. Container types and errors are both turned
 * into strings, so one table can expect either. Unpacking tests pass a running byte total by
 * reference and set it to zero before each new job, because a total left over would count against
 * the next one. The fixture tests need python3 to make their ZIPs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/src/archives/forscore_sniffer.hpp"
#include "client/src/archives/forscore_text.hpp"
#include "client/src/archives/read_limits.hpp"
#include "shared/src/library/archive_import.hpp"

#include "client/tests/archives_test_support.hpp"
#include "tests/support/run_tool.hpp"

using namespace client::archives;
namespace fs = std::filesystem;
using T = ForscoreContainerType;
using K = ForscoreImportError::Kind;

namespace {

// Gives each test an empty folder of its own, named by process and test, and removes it
// afterwards.
class ForscoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("forscore_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void write(const fs::path& p, std::string_view content) {
    // Parent folders are made first, because opening a stream does not create them.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // ZIPs made by Python's zipfile in one run, deflated; an entry's content "#n" stands for n
  // spaces.
  std::vector<fs::path> zips(const std::vector<std::pair<std::string, Entries>>& archives) {
    // Paths and specs are filled side by side, so the returned paths follow the order of
    // `archives`. Content that starts with "#" must go on with a number: "#70000" becomes 70,000
    // spaces, and anything else makes `std::stoul` throw.
    std::vector<archives_test::ZipArchive> specs;
    std::vector<fs::path> out;
    for (const auto& [name, entries] : archives) {
      out.push_back(root / name);
      specs.push_back({out.back(), {}});
      for (const auto& [n, c] : entries)
        specs.back().entries.push_back({n, c.starts_with('#') ? std::string(std::stoul(c.substr(1)), ' ') : c});
    }
    archives_test::python_zips(specs);
    return out;
  }
  fs::path zip(const std::string& name, const Entries& entries) { return zips({{name, entries}})[0]; }
  // A recognised type is given as its number in the enum, the same text `as` makes, and a refusal
  // as its message.
  static std::string kind_or_message(const Sniffed& s) {
    if (auto* e = std::get_if<ForscoreImportError>(&s)) return e->message();
    return std::to_string(int(std::get<T>(s)));
  }
  fs::path root;
};

std::string as(T t) { return std::to_string(int(t)); }

}  // namespace

TEST(ForscoreText, TitlesComposersDurationsAndFileNames) {
  // Only the last bracket is split off, and only if a title remains before it, so "(Ortega)" stays
  // whole. Bracket text that reads like a catalogue number or starts with a digit stays in the
  // title. The dot matters for "Hob. I:9", which is split off while "Hob I:9" is not.
  struct Split {
    std::string in, title;
    std::optional<std::string> composer;
  } splits[] = {
      {"Evening Song (Ortega)", "Evening Song", "Ortega"},
      {"  Evening Song ( Ortega )  ", "Evening Song", "Ortega"},
      {"Prelude (BWV 12)", "Prelude (BWV 12)", std::nullopt},
      {"Sonata (Op. 7)", "Sonata (Op. 7)", std::nullopt},
      {"Quartet (K. 40)", "Quartet (K. 40)", std::nullopt},
      {"Concerto (RV 9)", "Concerto (RV 9)", std::nullopt},
      {"Symphony (Hob I:9)", "Symphony (Hob I:9)", std::nullopt},
      {"Symphony (Hob. I:9)", "Symphony", "Hob. I:9"},
      {"Etude (1st version)", "Etude (1st version)", std::nullopt},
      {"(Ortega)", "(Ortega)", std::nullopt},
      {"Air (Ortega", "Air (Ortega", std::nullopt},
      {"Suite (in D) (Ortega)", "Suite (in D)", "Ortega"},
      {"Piece (Nov\u00E1k)", "Piece", "Nov\u00E1k"},
      {"Song (\u00C9lan)", "Song", "\u00C9lan"},
      {"", "", std::nullopt},
  };
  for (const auto& c : splits) {
    auto [title, composer] = split_title_composer(c.in);
    EXPECT_EQ(title, c.title) << c.in;
    EXPECT_EQ(composer, c.composer) << c.in;
  }
  // Each pair is checked in both directions. Hours appear from 3600 seconds on: 3599 is "59:59"
  // and 3600 is "1:00:00".
  for (auto [s, text] : {std::pair<uint32_t, const char*>{75, "1:15"}, {5, "0:05"}, {3599, "59:59"}, {3600, "1:00:00"},
                         {3723, "1:02:03"}}) {
    EXPECT_EQ(format_duration(s), text);
    EXPECT_EQ(parse_duration(text), s) << text;
  }
  for (auto [text, want] : {std::pair<const char*, std::optional<uint32_t>>{" 90 ", 90}, {"1:30", 90}, {"1:2:3", 3723},
                            {"1:2:3:4", std::nullopt}, {"a:10", std::nullopt}, {"", std::nullopt}, {"1::2", std::nullopt},
                            {"-5", std::nullopt}})
    EXPECT_EQ(parse_duration(text), want) << text;
  // Slashes and colons become underscores, leading dots go, and a blank name becomes "Score". The
  // endings ".pdf" and ".PDF" are replaced by ".pdf", but ".Pdf" is kept as part of the name and
  // gets a second ending.
  for (auto [in, out] : {std::pair<const char*, const char*>{"a/b:c", "a_b_c.pdf"}, {"..hidden", "hidden.pdf"},
                         {"Etude.PDF", "Etude.pdf"}, {"x.Pdf", "x.Pdf.pdf"}, {"   ", "Score.pdf"}, {"", "Score.pdf"}})
    EXPECT_EQ(shared::library::safe_pdf_name(in), out) << in;
}

TEST(ForscoreSniff, BytesNamesAndJunk) {
  const uint8_t gz[] = {0x1f, 0x8b, 8, 0};
  const uint8_t text[] = {'a', 'b'};
  // The gzip signature 1f 8b decides before the name does, so even a ".txt" counts as a score.
  EXPECT_EQ(std::get<T>(ForscoreSniffer::sniff_bytes("notes.txt", gz)), T::Score4sc);
  struct Case {
    std::string name;
    std::string want;
  } cases[] = {
      {"x.4sc", as(T::Score4sc)},         {"x.4SS", as(T::Setlist4ss)},       {"x.4sb", as(T::Archive4sb)},
      {"i.csv", as(T::CsvIndexWithPdfs)}, {"a.PDF", "not a forScore file (pdf)"}, {"README", "not a forScore file (README)"},
      {".profile", "not a forScore file (.profile)"},
  };
  // These bytes carry no signature, so the extension alone decides, in either case. A name without
  // an extension is quoted whole in the refusal.
  for (const auto& c : cases) {
    auto r = ForscoreSniffer::sniff_bytes(c.name, text);
    EXPECT_EQ(std::holds_alternative<T>(r) ? as(std::get<T>(r)) : std::get<ForscoreImportError>(r).message(), c.want)
        << c.name;
  }
  // The archive's own extension comes first: a ".4sb" holding only an index is still an archive,
  // and a ".4ss" needs no entries. For a plain ".zip" the entries decide: a manifest in any folder
  // and any case, or a ".4sc", makes a setlist even beside an index. Entries under "__MACOSX" and
  // folders named like PDFs do not count.
  struct Zip {
    std::string name;
    std::vector<std::string> entries;
    std::string want;
  } zips[] = {
      {"a.zip", {"Scores/Manifest.XML"}, as(T::Setlist4ss)},
      {"a.zip", {"__MACOSX/x.4sc", "a.pdf"}, as(T::LoosePdfCollection)},
      {"pack.zip", {"readme.txt"}, "not a forScore file (pack.zip: no scores inside)"},
      {"a.zip", {"index.csv", "a.4sc"}, as(T::Setlist4ss)},
      {"a.zip", {"index.csv", "a.pdf"}, as(T::CsvIndexWithPdfs)},
      {"b.4sb", {"index.csv"}, as(T::Archive4sb)},
      {"s.4ss", {}, as(T::Setlist4ss)},
      {"a.zip", {"dir.pdf/"}, "not a forScore file (a.zip: no scores inside)"},
  };
  for (const auto& z : zips) {
    auto r = ForscoreSniffer::classify_zip(z.name, z.entries);
    EXPECT_EQ(std::holds_alternative<T>(r) ? as(std::get<T>(r)) : std::get<ForscoreImportError>(r).message(), z.want)
        << z.name << " " << (z.entries.empty() ? "" : z.entries[0]);
  }
  // One hidden part anywhere in the path is enough, and a backslash separates parts too. Empty
  // parts and a lone "." are not hidden, and "__MACOSX" must match in case.
  for (auto [name, junk] : {std::pair<const char*, bool>{".DS_Store", true}, {"a/.hidden/b.pdf", true},
                            {"__MACOSX/a.pdf", true}, {"a\\.b.pdf", true}, {"a/b.pdf", false}, {"a//b.pdf", false},
                            {"__macosx/a.pdf", false}, {"a/./b.pdf", false}})
    EXPECT_EQ(is_junk_entry(name), junk) << name;
  // The extension is lowercased and comes after the last dot of the last path part. A dot in a
  // folder name or at the start of the file name does not begin one.
  EXPECT_EQ(ext_of("/a/b.tar.GZ"), "gz");
  EXPECT_EQ(ext_of("/a.b/c"), "");
  EXPECT_EQ(ext_of(".hidden"), "");
}

TEST_F(ForscoreFiles, FilesFoldersAndCandidates) {
  // Asserted before any ZIP is made, so a machine without Python ends the test here.
  ASSERT_TRUE(test_support::require_tool("python3"));
  write(root / "col" / "a.csv", "Title,Composer\n");
  write(root / "col" / "b.pdf", "%PDF");
  write(root / "pdfs" / "b.pdf", "%PDF");
  write(root / "deep" / "sub" / "b.pdf", "%PDF");
  fs::create_directories(root / "dirpdf" / "x.pdf");
  EXPECT_EQ(kind_or_message(ForscoreSniffer::sniff_file(root / "col")), as(T::CsvIndexWithPdfs));
  EXPECT_EQ(kind_or_message(ForscoreSniffer::sniff_file(root / "pdfs")), as(T::LoosePdfCollection));
  // Only what lies directly in the folder is looked at; the PDF one level further down does not
  // make it a collection.
  EXPECT_EQ(kind_or_message(ForscoreSniffer::sniff_file(root / "deep")),
            "not a forScore file (" + (root / "deep").string() + ")");
  // The entry is itself a folder named "x.pdf", and it still counts as a PDF.
  EXPECT_EQ(kind_or_message(ForscoreSniffer::sniff_file(root / "dirpdf")), as(T::LoosePdfCollection));
  EXPECT_EQ(std::get<ForscoreImportError>(ForscoreSniffer::sniff_file(root / "absent.4sc")).kind, K::Io);
  auto set = zip("set.zip", {{"Scores/Manifest.XML", "<x/>"}, {"a.pdf", "%PDF"}});
  auto loose = zip("loose.zip", {{"a.pdf", "%PDF"}});
  EXPECT_EQ(kind_or_message(ForscoreSniffer::sniff_file(set)), as(T::Setlist4ss));
  // The ZIP signature is right but no archive follows it, so the error comes from opening the
  // archive and not from the name.
  write(root / "broken.zip", std::string("PK\x03\x04", 4) + "garbage");
  EXPECT_EQ(std::get<ForscoreImportError>(ForscoreSniffer::sniff_file(root / "broken.zip")).kind, K::Decompress);

  write(root / "yes.csv", "Title;Composer;Genre\nA;B;C\n");
  write(root / "no.csv", "Name,Reference\n");
  write(root / "bom.csv", "\xEF\xBB\xBFTitle,Reference\r\n");
  write(root / "empty.csv", "");
  write(root / "x.4sb", "anything");
  // A candidate is narrower than what the sniffer accepts: the ZIP of loose PDFs and the folder
  // are recognised as containers but are not candidates. A CSV needs fitting header columns:
  // "Name,Reference" fails, while "Title,Reference" passes even after a byte order mark.
  struct Case {
    fs::path path;
    bool want;
  } cases[] = {{root / "yes.csv", true},    {root / "no.csv", false}, {root / "bom.csv", true},
               {root / "empty.csv", false}, {root / "x.4sb", true},  {set, true},
               {loose, false},              {root / "col", false},    {root / "absent.4sc", false}};
  for (const auto& c : cases) EXPECT_EQ(is_forscore_candidate(c.path), c.want) << c.path;

  // Only the head of a CSV is read to decide, however large the file.
  write(root / "large.csv", "Title,Composer\n" + std::string(8u << 20, 'x'));
  // The counter keeps running, so the reads made by the lines above are subtracted.
  const uint64_t before = archives_test::bytes_read_so_far();
  EXPECT_TRUE(is_forscore_candidate(root / "large.csv"));
  EXPECT_LT(archives_test::bytes_read_so_far() - before, 64u * 1024u);
}

TEST_F(ForscoreFiles, UnpackingChecksNamesFirstAndBoundsEveryEntry) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  ForscoreLimits limits;
  // One name for each way out of the folder or odd form: a parent step, an absolute path, a drive
  // letter, a backslash and a control character. Each follows a good entry in its ZIP, so an
  // unpacker that wrote while checking would leave first.pdf behind.
  const std::vector<std::string> bad_names{"../evil.pdf", "/abs.pdf", "C:x.pdf", "a\\b.pdf", "a\tb.pdf"};
  std::vector<std::pair<std::string, Entries>> bad_zips;
  for (const auto& bad : bad_names)
    bad_zips.push_back({"bad" + std::to_string(bad_zips.size()) + ".zip", {{"first.pdf", "%PDF"}, {bad, "%PDF"}}});
  const auto bad_paths = zips(bad_zips);
  for (std::size_t k = 0; k < bad_names.size(); ++k) {
    const std::string& bad = bad_names[k];
    const fs::path& z = bad_paths[k];
    fs::path staging = root / "st_bad";
    uint64_t total = 0;
    auto r = unpack_zip_with(z, staging, limits, total);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error->message(), "refused an archive entry outside the import folder: " + bad);
    EXPECT_FALSE(fs::exists(staging / "first.pdf")) << "nothing is written before every name is checked";
  }
  // PDFs, the index and the manifest are unpacked; text, images, junk and folders are passed over.
  auto good = zip("good.zip", {{"a/./b.pdf", "%PDF 1"},
                               {"a//c.pdf", "%PDF 2"},
                               {"notes.txt", "x"},
                               {"cover.jpg", "x"},
                               {"__MACOSX/a.pdf", "x"},
                               {".hidden.pdf", "x"},
                               {"Index.CSV", "Title\n"},
                               {"Manifest.XML", "<x/>"},
                               {"folder/", ""}});
  uint64_t total = 0;
  auto r = unpack_zip_with(good, root / "st", limits, total);
  ASSERT_TRUE(r) << r.error->message();
  std::vector<std::string> names;
  for (const auto& e : *r.value) names.push_back(e.name);
  // Results keep the names as the archive spells them, while on disk the path is tidied:
  // "a/./b.pdf" is written to a/b.pdf.
  EXPECT_EQ(names, (std::vector<std::string>{"a/./b.pdf", "a//c.pdf", "Index.CSV", "Manifest.XML"}));
  std::ifstream in(root / "st" / "a" / "b.pdf");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "%PDF 1");
  // Only the four unpacked entries count: three of 6 bytes and the manifest's 4, 22 in all.
  EXPECT_EQ(total, 6u + 6u + 6u + 4u);

  // 70,000 spaces deflate to far fewer than 700 bytes: more than a hundred times, above the floor.
  auto bomb = zip("bomb.zip", {{"big.pdf", "#70000"}});
  total = 0;
  auto refused = unpack_zip_with(bomb, root / "st2", limits, total);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error->message(), "refused an entry that expands too far: big.pdf");
  // 60,000 spaces shrink about as strongly as the 70,000 above, but they stay under the size from
  // which the ratio is judged.
  auto small = zip("small.zip", {{"ok.pdf", "#60000"}});
  total = 0;
  EXPECT_TRUE(unpack_zip_with(small, root / "st3", limits, total));
  ForscoreLimits tight = limits;
  // The entry declares 60,000 bytes against a limit of 1,000.
  tight.max_entry_bytes = 1000;
  total = 0;
  auto declared = unpack_zip_with(small, root / "st4", tight, total);
  ASSERT_FALSE(declared);
  EXPECT_EQ(declared.error->kind, K::EntryTooLarge);
  EXPECT_FALSE(fs::exists(root / "st4" / "ok.pdf")) << "refused from its declared size, before writing";
  // The running total is shared by every entry of one job.
  tight = limits;
  // The first entry brings the total to 60,000 and passes; the second would make it 120,000, above
  // 100,000, so the error names b.pdf. Each entry alone would fit.
  tight.max_total_bytes = 100'000;
  auto two = zip("two.zip", {{"a.pdf", "#60000"}, {"b.pdf", "#60000"}});
  total = 0;
  auto over = unpack_zip_with(two, root / "st5", tight, total);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error->message(), "refused an entry that expands too far: b.pdf");
}
