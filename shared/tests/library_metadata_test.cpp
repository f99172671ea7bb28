// The composer and work catalogues, and score metadata from names, folders and PDF files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "shared/src/library/catalogue.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/query.hpp"
#include "tests/support/run_tool.hpp"

using namespace shared::library;

namespace {

// The span borrows the string's bytes and copies nothing, so the string must outlive it. A
// temporary passed straight into a call, as in bytes_of(read_file(path)), lasts until the end of
// that full expression, long enough for the callee to read it.
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// What a program prints; a failure gives a text that no check accepts.
std::string run(const std::vector<std::string>& argv) {
  // On success the error stream is dropped, so comparing the result with "" checks two things at
  // once: the program ended well and it printed nothing on standard output.
  const auto r = test_support::run_tool(argv);
  return r.ok() ? r.out : "failed (" + std::to_string(r.status) + "): " + r.out + r.err;
}

std::string read_file(const std::string& path) {
  // Binary mode and the unformatted iterator keep line ends, zero bytes and spaces as they are,
  // which the byte searches below depend on. A file that cannot be opened yields an empty string.
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

// Pins the built-in tables by their totals, so adding or removing an entry means updating the
// figures here. The groups cross-check one another: the eras add up to the 77 composers, so do the
// alias groups 67 + 7 + 3, and 60 + 32 + 4 gives the 96 works.
TEST(LibraryCatalogue, TablesAsBuilt) {
  auto composers = composer_table();
  ASSERT_EQ(composers.size(), 77u);
  std::map<std::string, int> eras;
  std::map<size_t, int> alias_counts;
  for (const auto& c : composers) {
    ++eras[std::string(c.era)];
    ++alias_counts[c.aliases.size()];
    for (auto a : c.aliases) EXPECT_EQ(normalize_words(a), a) << a;  // aliases are stored normalised
  }
  EXPECT_EQ(eras, (std::map<std::string, int>{{"Renaissance", 3},
                                              {"Baroque", 11},
                                              {"Classical", 10},
                                              {"Romantic", 34},
                                              {"Impressionist", 3},
                                              {"Modern", 12},
                                              {"Contemporary", 2},
                                              {"Ragtime", 1},
                                              {"Tango", 1}}));
  EXPECT_EQ(alias_counts, (std::map<size_t, int>{{1, 67}, {2, 7}, {3, 3}}));
  auto works = work_table();
  ASSERT_EQ(works.size(), 96u);
  std::set<std::string_view> work_composers;
  int numbered = 0, keyed = 0;
  std::map<size_t, int> work_aliases;
  for (const auto& w : works) {
    // A work refers to its composer by name, so a spelling the composer lookup does not know would
    // leave the work pointing at nobody.
    EXPECT_NE(composer_named(w.composer), nullptr) << w.composer;
    work_composers.insert(w.composer);
    numbered += w.catalogue_number.has_value();
    if (w.key) {
      ++keyed;
      // canonical_key must return the stored key unchanged, which holds only if the table already
      // has it in canonical form.
      EXPECT_EQ(canonical_key(*w.key), std::string(*w.key));
    }
    if (w.catalogue_number) {
      // The stored number must come back from the extractor letter for letter as the first
      // reference. An entry written "OP 9" would come back as "Op. 9" and fail.
      EXPECT_EQ(extract_catalog_refs(*w.catalogue_number).front(), *w.catalogue_number);
    }
    ++work_aliases[w.aliases.size()];
  }
  EXPECT_EQ(work_composers.size(), 27u);
  // Both fields are optional: of the 96 works, 14 carry no catalogue number and 8 no key.
  EXPECT_EQ(numbered, 82);
  EXPECT_EQ(keyed, 88);
  EXPECT_EQ(work_aliases, (std::map<size_t, int>{{0, 60}, {1, 32}, {2, 4}}));
}

TEST(LibraryCatalogue, NumbersNamesAndWorks) {
  struct Case {
    const char* text;
    std::vector<std::string> refs;
  };
  // References come back in text order and in one spelling per catalogue, so KV 545 turns into K.
  // 545. A following number is kept after an opus but dropped after BWV. In "and 5" the final d
  // belongs to a word and must not be read as the catalogue letter D.
  const Case cases[] = {{"op.28 no.4", {"Op. 28 No. 4"}},
                        {"Opus 10, nr 3", {"Op. 10 No. 3"}},
                        {"OP 9", {"Op. 9"}},
                        {"WoO 59", {"WoO 59"}},
                        {"bwv 1007, No. 2", {"BWV 1007"}},
                        {"K. 331 and KV 545", {"K. 331", "K. 545"}},
                        {"Hob 16 and D 960", {"Hob. 16", "D. 960"}},
                        {"and 5", {}}};
  for (const auto& c : cases) EXPECT_EQ(extract_catalog_refs(c.text), c.refs) << c.text;
  // Matching is by whole words, so "sonata" is not found inside "sonatas", and an empty phrase
  // matches nothing instead of everything.
  EXPECT_TRUE(contains_words("piano sonata no 14", "sonata"));
  EXPECT_FALSE(contains_words("piano sonatas no 14", "sonata"));
  EXPECT_FALSE(contains_words("piano", ""));
  // composer_named ignores case, outer spaces and punctuation but needs the whole text to be the
  // name; one extra word makes it fail. find_composer is the one that looks for a name inside
  // longer text.
  ASSERT_NE(composer_named("  CHOPIN! "), nullptr);
  EXPECT_EQ(composer_named("chopin nocturne"), nullptr);
  EXPECT_EQ(find_composer("Nocturne by Chopin")->name, "Frédéric Chopin");
  EXPECT_EQ(find_composer("Chopin and Bach")->name, "Johann Sebastian Bach");  // earlier in the table

  // An opus number alone does not identify a work, since many composers have an Op. 28; the
  // composer has to be in the text too. A BWV number belongs to one composer and is enough by
  // itself, and so is a well-known title, as the cases below show.
  EXPECT_FALSE(match_work("Prelude Op. 28 No. 4"));
  auto prelude = match_work("Chopin Prelude Op. 28 No. 4");
  ASSERT_TRUE(prelude);
  EXPECT_EQ(prelude->title, "Prelude in E minor, Op. 28 No. 4");
  EXPECT_EQ(prelude->key, "E minor");
  EXPECT_EQ(prelude->era, "Romantic");
  auto moon = match_work("the moonlight sonata for beginners");
  ASSERT_TRUE(moon);
  EXPECT_EQ(moon->composer, "Ludwig van Beethoven");
  auto bwv = match_work("Suite BWV 1007");
  ASSERT_TRUE(bwv);
  EXPECT_EQ(bwv->title, "Cello Suite No. 1 in G major, BWV 1007");
  EXPECT_EQ(match_work("recuerdos de la alhambra")->title, "Recuerdos de la Alhambra");
}

TEST(LibraryMetadata, FromNamesAndFolders) {
  // With no bytes given, all of this comes from the name. The composer and the key are taken out
  // of the title, leaving "Nocturne". The name does not contain "Romantic"; the genre agrees with
  // the era the catalogue gives for Chopin.
  auto c = sniff_score("Chopin - Nocturne in C minor.pdf", std::nullopt);
  EXPECT_EQ(c.composers, std::vector<std::string>{"Frédéric Chopin"});
  EXPECT_EQ(c.key_signature, "C minor");
  EXPECT_EQ(c.title, "Nocturne");
  EXPECT_EQ(c.genres, std::vector<std::string>{"Romantic"});
  EXPECT_EQ(c.confidence, MetadataConfidence::Inferred);

  // Nothing in this name is recognised, so the title is just the stem with its underscore turned
  // into a space, and the confidence drops from Inferred to Uncertain.
  auto plain = sniff_score("/abs/Some_piece.pdf", std::nullopt);
  EXPECT_EQ(plain.title, "Some piece");
  EXPECT_EQ(plain.confidence, MetadataConfidence::Uncertain);

  // Both folders become lower-case tags, but only "Jazz" also counts as a genre.
  auto jazz = sniff_filename_and_path("Jazz/Standards/Autumn Leaves.pdf");
  EXPECT_EQ(jazz.tags, (std::vector<std::string>{"jazz", "standards"}));
  EXPECT_EQ(jazz.genres, std::vector<std::string>{"Jazz"});

  EXPECT_TRUE(looks_like_name("Fernando Sor"));
  EXPECT_FALSE(looks_like_name("etude no 3"));
  // A capital letter is not enough to pass as a name.
  EXPECT_FALSE(looks_like_name("Opus 10"));
  // The word "and", the ampersand, the semicolon and the slash separate people. The comma does
  // not, because it may stand between a surname and an initial, as in "Smith, J.".
  EXPECT_EQ(split_people("Lennon and McCartney & Smith, J.; Doe/Roe"),
            (std::vector<std::string>{"Lennon", "McCartney", "Smith, J.", "Doe", "Roe"}));
  std::vector<std::string> merged = {"Jazz"};
  // merge compares without regard to case and keeps the spelling that was there first, so "jazz"
  // adds nothing to "Jazz".
  merge(merged, {"jazz", "Blues"});
  EXPECT_EQ(merged, (std::vector<std::string>{"Jazz", "Blues"}));

  ScoreRecord r = ScoreRecord::new_("", "/a/Old.pdf", "");
  r.tags = {"Piano"};
  MetadataCandidate empty;
  empty.tags = {"Piano", "piano"};
  // The candidate's empty title must not wipe out the one taken from the path. Tags are compared
  // exactly here, unlike in merge above: "Piano" is a repeat, while "piano" is added as a second
  // tag.
  r.apply_candidate(empty);
  EXPECT_EQ(r.title, "Old");
  EXPECT_EQ(r.tags, (std::vector<std::string>{"Piano", "piano"}));
}

TEST(LibraryMetadata, InformationStringsAndPageCounts) {
  // The key must match in full, so /TitleX is passed over. Inside the string, escaped brackets are
  // plain characters, \101 is octal for A, and a backslash before a line end joins the lines,
  // which leaves "Gigue (Bach)Ax".
  std::string literal = "1 0 obj << /TitleX (no) /Title (Gigue \\(Bach\\)\\101\\\nx) >> endobj";
  EXPECT_EQ(pdf_info_string(bytes_of(literal), "/Title"), "Gigue (Bach)Ax");
  // FEFF marks the hexadecimal string as big-endian UTF-16, and the space between digits is
  // ignored. 00C9 is É, which becomes the two UTF-8 bytes C3 89.
  std::string hex = "<< /Title <FEFF00C9007400750064 0065> >>";
  EXPECT_EQ(pdf_info_string(bytes_of(hex), "/Title"), "\xC3\x89tude");
  // Without that mark a byte stands for one character, so C9 alone also ends up as C3 89.
  std::string latin = "<< /Title (\xC9tude) >>";
  EXPECT_EQ(pdf_info_string(bytes_of(latin), "/Title"), "\xC3\x89tude");
  // An odd count of digits is filled up with a zero: 41 4 is read as 41 40, which is "A@".
  std::string odd = "<< /Title <414> >>";
  EXPECT_EQ(pdf_info_string(bytes_of(odd), "/Title"), std::string("A@"));
  // This search does not follow a reference to another object; it goes on to the next /Title that
  // holds a string.
  std::string ref = "<< /Title 5 0 R >> << /Title (Second) >>";
  EXPECT_EQ(pdf_info_string(bytes_of(ref), "/Title"), "Second");
  // The first list item is the value, and entities are decoded once: &amp;lt; becomes &lt; and
  // must not go on to become a bare bracket.
  std::string xmp = "<dc:creator><rdf:Seq><rdf:li>A &amp;lt; B</rdf:li><rdf:li>C</rdf:li></rdf:Seq></dc:creator>";
  EXPECT_EQ(xmp_value(bytes_of(xmp), "dc:creator"), "A &lt; B");

  auto header = [](const std::string& info) { return sniff_pdf_header(bytes_of("%PDF-1.4\n" + info)); };
  EXPECT_EQ(header("<< /Title (Microsoft Word - Minuet.docx) >>")->title, "Minuet");
  // A placeholder counts as no title. As nothing else is present, the whole result is empty, not a
  // candidate with blank fields.
  for (const char* placeholder : {"Untitled", "untitled 3", "SCORE"}) {
    EXPECT_FALSE(header(std::string("<< /Title (") + placeholder + ") >>")) << placeholder;
  }
  EXPECT_FALSE(header("<< /Author (Administrator) >>"));
  auto author_only = header("<< /Author (Clara Wieck) >>");
  ASSERT_TRUE(author_only);
  EXPECT_EQ(author_only->title, "");
  // The document gives an author but no title, so the title falls back to the file's stem while
  // the confidence still rises to High.
  auto full = sniff_score("Some file.pdf", bytes_of("%PDF-1.4\n<< /Author (Clara Wieck) >>"));
  EXPECT_EQ(full.title, "Some file");
  EXPECT_EQ(full.confidence, MetadataConfidence::High);
  // A subject serves as a genre up to 40 characters; one more and it is left out.
  std::string forty(40, 'g'), forty_one(41, 'g');
  EXPECT_EQ(header("<< /Title (T) /Subject (" + forty + ") >>")->genres, std::vector<std::string>{forty});
  EXPECT_TRUE(header("<< /Title (T) /Subject (" + forty_one + ") >>")->genres.empty());
  EXPECT_EQ(header("<< /Title (T) /Keywords (Piano; Etude, piano) >>")->tags,
            (std::vector<std::string>{"piano", "etude"}));
  // An information title that is present but empty still settles the matter: the XMP title is not
  // used in its place.
  EXPECT_EQ(header("<< /Title () >> <dc:title><rdf:li>XMP</rdf:li></dc:title> /Author (Someone)")->title, "");

  // Three matches: with a space, with none, and with a line end between the two names. /Pages is
  // the tree node and must not count. The bare "/Type" below ends where a name would have to
  // follow.
  std::string pages = "/Type /Page /Type/Page /Type /Pages /Type\n/Page>>";
  EXPECT_EQ(count_pages(bytes_of(pages)), 3u);
  EXPECT_EQ(count_pages(bytes_of("/Type")), 0u);
}

// Against outside tools: exiftool writes the document information and XMP of a real PDF, and
// pdfinfo counts its pages.
TEST(LibraryMetadata, RealPdfsAgainstExiftoolAndPdfinfo) {
  // The tools edit a copy, since the fixtures are shared by the tests. Without
  // -overwrite_original, exiftool would also leave a backup beside it.
  std::string fixtures = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/";
  std::string copy = ::testing::TempDir() + "library_meta.pdf";
  ASSERT_EQ(run({"cp", fixtures + "etude.pdf", copy}), "");
  std::string exif = run({"exiftool", "-q", "-overwrite_original", "-Author=Fryderyk Chopin & George Sand",
                          "-Subject=Romantic", "-Keywords=Piano; Nocturne, piano", copy});
  ASSERT_EQ(exif, "") << "exiftool is needed (run scripts/install-deps)";
  std::string bytes = read_file(copy);
  auto h = sniff_pdf_header(bytes_of(bytes));
  ASSERT_TRUE(h);
  // The engraver's own title (a UTF-16 hexadecimal string) comes first in the file and wins.
  EXPECT_EQ(h->title, "Little Etude");
  EXPECT_EQ(h->composers, (std::vector<std::string>{"Fryderyk Chopin", "George Sand"}));
  EXPECT_EQ(h->genres, std::vector<std::string>{"Romantic"});
  EXPECT_EQ(h->tags, (std::vector<std::string>{"piano", "nocturne"}));
  // With the document information's title and author removed by exiftool (and the earlier
  // revision dropped by qpdf's rewrite), the XMP packet exiftool wrote is what is read.
  std::string xmp_only = ::testing::TempDir() + "library_meta_xmp.pdf";
  // Starts from the fixture again, so that none of the author, subject and keywords written above
  // can reach this part.
  ASSERT_EQ(run({"cp", fixtures + "etude.pdf", copy}), "");
  ASSERT_EQ(run({"exiftool", "-q", "-overwrite_original", "-PDF:Title=", "-PDF:Author=",
                 "-XMP-dc:Title=Berceuse in Db major", "-XMP-dc:Creator=Fryderyk Chopin", copy}),
            "");
  ASSERT_EQ(run({"qpdf", copy, xmp_only}), "");
  std::string xmp_bytes = read_file(xmp_only);
  // Guards the test itself: with no /Title left in the bytes, the title checked below can only
  // have come from the XMP packet.
  ASSERT_EQ(xmp_bytes.find("/Title"), std::string::npos);
  auto x = sniff_pdf_header(bytes_of(xmp_bytes));
  ASSERT_TRUE(x);
  EXPECT_EQ(x->title, "Berceuse in Db major");
  EXPECT_EQ(x->composers, std::vector<std::string>{"Fryderyk Chopin"});
  // The key is read out of the title, but the title keeps it, unlike a title taken from a file
  // name.
  EXPECT_EQ(x->key_signature, "Db major");
  EXPECT_EQ(x->confidence, MetadataConfidence::High);

  // The byte scan cannot see page objects inside compressed object streams, so each file is
  // also rewritten by qpdf without them; that form must count exactly.
  for (const char* name : {"etude.pdf", "score-20.pdf", "wrap.pdf"}) {
    std::string info = run({"pdfinfo", fixtures + name});
    size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // Skips the six characters of "Pages:"; stoull passes over the padding and stops after the
    // digits.
    uint64_t expected = std::stoull(info.substr(at + 6));
    std::string plain = ::testing::TempDir() + "plain_" + name;
    ASSERT_EQ(run({"qpdf", "--object-streams=disable", fixtures + name, plain}), "");
    EXPECT_EQ(count_pages(bytes_of(read_file(plain))), expected) << name;
    // Pages hidden in compressed streams make the scan count too few, so the true number is an
    // upper limit here.
    EXPECT_LE(count_pages(bytes_of(read_file(fixtures + name))), expected) << name;
    // Through the PDF's own objects the count is the page tree's, compressed or not.
    const auto parsed = pdf_document_info(bytes_of(read_file(fixtures + name)));
    ASSERT_TRUE(parsed) << name;
    EXPECT_EQ(parsed->pages, expected) << name;
  }
  // Entries a search of the bytes cannot see: the information dictionary and the XMP packet
  // compressed into object streams, and an update's information dictionary replacing the
  // first one's entries.
  ASSERT_EQ(run({"cp", fixtures + "etude.pdf", copy}), "");
  ASSERT_EQ(run({"exiftool", "-q", "-overwrite_original", "-PDF:Title=Nocturne", "-PDF:Author=Clara Wieck",
                 "-Keywords=Piano", copy}),
            "");
  const std::string packed = ::testing::TempDir() + "library_meta_packed.pdf";
  ASSERT_EQ(run({"qpdf", "--object-streams=generate", "--compress-streams=y", copy, packed}), "");
  const std::string packed_bytes = read_file(packed);
  // Shows that the author is not in the raw bytes, so finding it below proves that the compressed
  // objects were read.
  ASSERT_EQ(packed_bytes.find("Clara"), std::string::npos);
  auto p = sniff_pdf_header(bytes_of(packed_bytes));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->title, "Nocturne");
  EXPECT_EQ(p->composers, std::vector<std::string>{"Clara Wieck"});
  EXPECT_EQ(p->tags, std::vector<std::string>{"piano"});
}

// A file added to the library from disk, never held whole, makes the record its bytes make; one
// that is not a PDF is prepared from its bytes, and one that cannot be read names the path.
TEST(LibraryMetadata, FileFromDiskAsFromItsBytes) {
  const std::string fixtures = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/";
  const std::string copy = ::testing::TempDir() + "Nocturne in E minor.pdf";
  ASSERT_EQ(run({"cp", fixtures + "score-20.pdf", copy}), "");
  ASSERT_EQ(run({"exiftool", "-q", "-overwrite_original", "-PDF:Author=Fryderyk Chopin", "-Keywords=Piano", copy}), "");
  const std::string not_pdf = ::testing::TempDir() + "Minuet in G.pdf";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // loop reads it. It begins like a PDF but has no objects or page tree.
  std::ofstream(not_pdf) << "%PDF-1.4\n<< /Title (Minuet) /Author (Anna Magdalena Bach) >>";
  for (const std::string& path : {copy, not_pdf}) {
    const std::string bytes = read_file(path);
    const shared::library::ScoreRecord want = shared::library::prepare_file(path, bytes_of(bytes));
    auto got = shared::library::prepare_file_on_disk(path);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->sha256_hash, want.sha256_hash) << path;
    EXPECT_EQ(got->title, want.title) << path;
    EXPECT_EQ(got->composers, want.composers) << path;
    EXPECT_EQ(got->tags, want.tags) << path;
    EXPECT_EQ(got->page_count, want.page_count) << path;
    // Checked against the bytes read here, not against the other record, so both cannot be wrong
    // in the same way.
    EXPECT_EQ(got->file_size, bytes.size()) << path;
  }
  EXPECT_EQ(shared::library::prepare_file_on_disk(copy)->page_count, 20u);
  const std::string gone = ::testing::TempDir() + "no such score.pdf";
  auto missing = shared::library::prepare_file_on_disk(gone);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), gone + ": No such file or directory");
}
