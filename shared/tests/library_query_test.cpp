#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "shared/src/library/catalogue.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/query.hpp"
#include "tests/support/run_tool.hpp"

using namespace shared::library;

namespace {

ScoreRecord score(const std::string& id, const std::string& title) {
  auto r = ScoreRecord::new_(id, "/m/" + id + ".pdf", "");
  r.title = title;
  return r;
}

std::vector<std::string> ids(const std::vector<const ScoreRecord*>& v) {
  std::vector<std::string> out;
  for (const auto* s : v) out.push_back(s->id);
  return out;
}

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// What a program prints; a failure gives a text that no check accepts.
std::string run(const std::vector<std::string>& argv) {
  const auto r = test_support::run_tool(argv);
  return r.ok() ? r.out : "failed (" + std::to_string(r.status) + "): " + r.out + r.err;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

TEST(LibraryQuery, CanonicalKeys) {
  struct Case {
    const char* text;
    const char* key;  // nullptr: no key
  };
  const Case cases[] = {{"C", "C major"},
                        {"c", "C minor"},
                        {"Dm", "D minor"},
                        {"F#m", "F# minor"},
                        {"bb", "Bb minor"},
                        {"E\xE2\x99\xAD major", "Eb major"},
                        {"C\xE2\x99\xAF minor", "C# minor"},
                        {"B flat minor", "Bb minor"},
                        {"A-flat major", "Ab major"},
                        {"F sharp major", "F# major"},
                        {"Fis-Moll", "F# minor"},
                        {"Es-Dur", "Eb major"},
                        {"As", "Ab major"},
                        {"Des dur", "Db major"},
                        {"Gis", "G# major"},
                        {"Cmaj7", "C major"},
                        {"Cb", "Cb major"},
                        {"c sharp", "C# minor"},
                        {"D mi", nullptr},
                        {"C mixolydian", nullptr},
                        {"H-Dur", nullptr},
                        {"", nullptr},
                        {"CM", "C major"},
                        {"Cx", nullptr}};
  for (const auto& c : cases) {
    auto k = canonical_key(c.text);
    if (c.key) {
      ASSERT_TRUE(k) << c.text;
      EXPECT_EQ(*k, c.key) << c.text;
    } else {
      EXPECT_FALSE(k) << c.text << " gave " << *k;
    }
  }
}

TEST(LibraryQuery, FoldingNaturalOrderAndTerms) {
  EXPECT_EQ(fold("\xC3\x89tude \xC5\x81\xC3\xB3"
                 "d\xC5\xBA \xC3\x86"),
            "etude lodz \xC3\xA6");
  EXPECT_TRUE(same("  Baroque ", "BAROQUE"));
  EXPECT_TRUE(natural_cmp("\xC3\x89tude 9", "etude 10") < 0);
  EXPECT_TRUE(natural_cmp("Op. 2", "Op. 10") < 0);
  EXPECT_TRUE(natural_cmp("Op. 007", "Op. 7") == 0);
  EXPECT_TRUE(natural_cmp("abc", "abcd") < 0);
  auto t = search_terms("Sonata d minor #Jazz");
  EXPECT_EQ(t.terms, (std::vector<std::string>{"sonata", "jazz"}));
  EXPECT_EQ(t.key, "D minor");
  auto fis = search_terms("fis moll");
  EXPECT_FALSE(fis.key);  // a three-byte tonic word is not lifted
  EXPECT_TRUE(search_terms("###  #").terms.empty());
  EXPECT_EQ(split_virtual(" Repertoire / Chamber /"), (std::vector<std::string>{"Repertoire", "Chamber"}));
}

TEST(LibraryQuery, FiltersSortsAndSearches) {
  UserLibraryManifest m = UserLibraryManifest::new_("k");
  auto a = score("a", "Sonata No. 2");
  a.key_signature = "d-moll";
  a.composers = {"Ludwig van Beethoven"};
  a.tags = {"#jazz"};
  auto b = score("b", "Sonata No. 10");
  b.key_signature = "Dm";
  b.composers = {"Johannes Brahms"};
  b.tags = {"Jazz"};
  auto c = score("c", "Etude");
  c.key_signature = "D minor";
  auto d = score("d", "Piano Sonata");
  d.key_signature = "C major";
  d.composers = {""};
  d.rating = 4;
  m.scores = {a, b, c, d};

  LibraryFilter f;
  f.search_text = "sonata d minor";
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, f, {})), (std::vector<std::string>{"a", "b"}));
  f.search_text = "#JAZZ";
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, f, {})), (std::vector<std::string>{"a", "b"}));
  f = {};
  EXPECT_EQ(LibraryQueryEngine::query(m.scores, f, {}).size(), 4u);
  f.min_rating = 3;
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, f, {})), std::vector<std::string>{"d"});
  f = {};
  f.tag = "jazz";
  EXPECT_EQ(LibraryQueryEngine::query(m.scores, f, {}).size(), 2u);

  for (auto dir : {SortDirection::Ascending, SortDirection::Descending}) {
    auto sorted = ids(LibraryQueryEngine::query(m.scores, {}, {LibrarySortField::Composer, dir}));
    // Without a composer last in both directions; surname first: Beethoven before Brahms.
    std::vector<std::string> with = {sorted[0], sorted[1]};
    EXPECT_EQ(with, dir == SortDirection::Ascending ? (std::vector<std::string>{"a", "b"})
                                                    : (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(sorted[2], "c");  // ties among those without: by title, ascending in both directions
    EXPECT_EQ(sorted[3], "d");
  }
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, {}, {})), (std::vector<std::string>{"c", "d", "a", "b"}));

  EXPECT_TRUE(LibraryQueryEngine::unified_search_in(m, "  ", SearchScope::All, std::nullopt).empty());
  auto hits = LibraryQueryEngine::unified_search_in(m, "sonata", SearchScope::Scores, std::nullopt);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(std::get<ScoreHit>(hits[0]).score_id, "a");  // begins with the phrase
  EXPECT_EQ(std::get<ScoreHit>(hits[2]).score_id, "d");  // only contains it

  m.scores[0].bookmarks.push_back(ScoreBookmark{"bm", "Rondo", 3, std::nullopt, 0});
  m.setlists.push_back(SetlistRecord{"s1", "Rondo night", std::nullopt, {}, 0, 0});
  m.setlists.push_back(SetlistRecord{"s2", "Rondo elsewhere", std::string("other"), {}, 0, 0});
  auto all = LibraryQueryEngine::unified_search_in(m, "rondo", SearchScope::All, std::string("lib2"));
  // The scores are in no library "lib2"; the unscoped setlist shows in every library.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(std::get<SetlistHit>(all[0]).setlist_id, "s1");
  auto everywhere = LibraryQueryEngine::unified_search_in(m, "rondo", SearchScope::All, std::nullopt);
  ASSERT_EQ(everywhere.size(), 3u);
  EXPECT_EQ(std::get<BookmarkHit>(everywhere[0]).start_page, 3u);
}

TEST(LibraryQuery, FacetsGroupCaseAccentsSpacesAndHashes) {
  std::vector<ScoreRecord> scores = {score("1", "x"), score("2", "y"), score("3", "z")};
  scores[0].genres = {"Baroque", "  "};
  scores[1].genres = {" baroque ", "Jazz"};
  scores[2].genres = {"BAROQUE"};
  scores[0].tags = {"#Jazz"};
  scores[1].tags = {"jazz"};
  scores[2].composers = {"\xC3\x89mile", "Emile"};
  auto f = LibraryQueryEngine::facet_counts(scores, std::nullopt);
  EXPECT_EQ(f.genres, (std::vector<std::pair<std::string, uint64_t>>{{"Baroque", 3}, {"Jazz", 1}}));
  EXPECT_EQ(f.tags, (std::vector<std::pair<std::string, uint64_t>>{{"#Jazz", 2}}));
  EXPECT_EQ(f.composers, (std::vector<std::pair<std::string, uint64_t>>{{"\xC3\x89mile", 2}}));
}

TEST(LibraryFolderTree, TracksVirtualFoldersScopesAndBreadcrumbs) {
  UserLibraryManifest m = UserLibraryManifest::new_("k");
  for (const char* root : {"/a/Scores", "/b/Scores", "/c/Scores"}) link_root(m, root);
  m.watched_roots[2].display_name = "Piano";
  auto in_root = [&](const std::string& id, const std::string& rel, size_t root) {
    auto r = ScoreRecord::new_(id, m.watched_roots[root].root_path + "/" + rel, "");
    r.root_id = m.watched_roots[root].id;
    r.relative_path = rel;
    return r;
  };
  m.scores = {in_root("s2", "Etude 2.pdf", 0), in_root("s10", "Etude 10.pdf", 0), in_root("s1", "etude 1.pdf", 0),
              in_root("son", "Sonatas/Op 2.pdf", 2)};
  auto v = ScoreRecord::new_("v", "/x/Trio.pdf", "");
  v.virtual_folder_path = "Scores/Trios";
  m.scores.push_back(v);
  m.add_virtual_folder("Repertoire / Chamber");
  auto tree = FolderTreeEngine::build_tree_with_virtual(m);
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_EQ(tree[0].name, "Scores");
  EXPECT_EQ(tree[1].name, "Scores (2)");
  EXPECT_EQ(tree[1].score_count, 0u);
  EXPECT_EQ(tree[2].name, "Piano");
  EXPECT_EQ(tree[3].name, "Repertoire");
  EXPECT_EQ(tree[4].name, "Scores (3)");
  EXPECT_EQ(tree[4].id, "virtual:Scores");
  EXPECT_EQ(tree[0].score_ids, (std::vector<std::string>{"s1", "s2", "s10"}));
  ASSERT_EQ(tree[3].children.size(), 1u);
  EXPECT_EQ(tree[3].children[0].path, "Repertoire/Chamber");

  const FolderTreeNode* sonatas = FolderTreeEngine::find_node(tree, "Piano/Sonatas");
  ASSERT_NE(sonatas, nullptr);
  auto [root, folder] = FolderTreeEngine::filter_scope(*sonatas);
  EXPECT_EQ(root, m.watched_roots[2].id);
  EXPECT_EQ(folder, "Sonatas");
  LibraryFilter f;
  f.root_id = root;
  f.folder_path = folder;
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, f, {})), std::vector<std::string>{"son"});

  // A virtual folder shown with a counter still scopes the scores filed under its stored name.
  const FolderTreeNode* trios = FolderTreeEngine::find_node(tree, "Scores (3)/Trios");
  ASSERT_NE(trios, nullptr);
  auto [vroot, vfolder] = FolderTreeEngine::filter_scope(*trios);
  EXPECT_FALSE(vroot);
  LibraryFilter vf;
  vf.folder_path = vfolder;
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, vf, {})), std::vector<std::string>{"v"});

  auto crumbs = FolderTreeEngine::generate_breadcrumbs("A/B", "R");
  EXPECT_EQ(crumbs, (std::vector<BreadcrumbSegment>{{"R", "", true}, {"A", "A", false}, {"B", "A/B", false}}));
}

TEST(LibraryOperations, LinkInsertTagAndPlayFolders) {
  UserLibraryManifest m = UserLibraryManifest::new_("k");
  std::string id = link_root(m, "/music/Guitar");
  EXPECT_EQ(link_root(m, "/music/Guitar/"), id);
  EXPECT_EQ(m.watched_roots.size(), 1u);
  EXPECT_EQ(m.watched_roots[0].display_name, "Guitar");
  EXPECT_TRUE(id.starts_with("root_") && id.size() == 17);

  auto r = ScoreRecord::new_("", "/x/a.pdf", std::string(64, 'c'));
  auto first = insert_prepared(m, r, std::string("   "));
  EXPECT_FALSE(first.duplicate);
  EXPECT_FALSE(m.scores[0].virtual_folder_path);
  EXPECT_GT(m.scores[0].date_added, 0u);
  auto again = insert_prepared(m, ScoreRecord::new_("", "/y/other.pdf", std::string(64, 'c')), std::string("F"));
  EXPECT_EQ(again, (Inserted{first.score_id, true}));
  EXPECT_TRUE(m.virtual_folders.empty());

  auto in_root = ScoreRecord::new_("", "/music/Guitar/b.pdf", std::string(64, 'd'));
  in_root.root_id = id;
  in_root.relative_path = "b.pdf";
  auto ins = insert_prepared(m, in_root, std::nullopt);
  m.setlists.push_back(SetlistRecord{"s", "n", std::nullopt, {SetlistItem{ins.score_id, {}, {}, {}, 0}}, 0, 0});
  auto tree = FolderTreeEngine::build_tree_with_virtual(m);
  EXPECT_EQ(batch_tag(m, tree[0], {"#Etudes", "etudes", "!!"}), 1u);
  EXPECT_EQ(m.score(ins.score_id)->tags, std::vector<std::string>{"etudes"});
  EXPECT_EQ(batch_tag(m, tree[0], {"Etudes"}), 0u);
  EXPECT_EQ(folder_setlist(m, tree[0], true).items.size(), 1u);
  m.score_mut(ins.score_id)->missing = true;
  EXPECT_TRUE(folder_setlist(m, tree[0], true).items.empty());

  EXPECT_EQ(unlink_root(m, id), 1u);
  EXPECT_TRUE(m.watched_roots.empty());
  EXPECT_TRUE(m.setlists[0].items.empty());
  EXPECT_EQ(m.scores.size(), 1u);
}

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
    EXPECT_NE(composer_named(w.composer), nullptr) << w.composer;
    work_composers.insert(w.composer);
    numbered += w.catalogue_number.has_value();
    if (w.key) {
      ++keyed;
      EXPECT_EQ(canonical_key(*w.key), std::string(*w.key));
    }
    if (w.catalogue_number) {
      EXPECT_EQ(extract_catalog_refs(*w.catalogue_number).front(), *w.catalogue_number);
    }
    ++work_aliases[w.aliases.size()];
  }
  EXPECT_EQ(work_composers.size(), 27u);
  EXPECT_EQ(numbered, 82);
  EXPECT_EQ(keyed, 88);
  EXPECT_EQ(work_aliases, (std::map<size_t, int>{{0, 60}, {1, 32}, {2, 4}}));
}

TEST(LibraryCatalogue, NumbersNamesAndWorks) {
  struct Case {
    const char* text;
    std::vector<std::string> refs;
  };
  const Case cases[] = {{"op.28 no.4", {"Op. 28 No. 4"}},
                        {"Opus 10, nr 3", {"Op. 10 No. 3"}},
                        {"OP 9", {"Op. 9"}},
                        {"WoO 59", {"WoO 59"}},
                        {"bwv 1007, No. 2", {"BWV 1007"}},
                        {"K. 331 and KV 545", {"K. 331", "K. 545"}},
                        {"Hob 16 and D 960", {"Hob. 16", "D. 960"}},
                        {"and 5", {}}};
  for (const auto& c : cases) EXPECT_EQ(extract_catalog_refs(c.text), c.refs) << c.text;
  EXPECT_TRUE(contains_words("piano sonata no 14", "sonata"));
  EXPECT_FALSE(contains_words("piano sonatas no 14", "sonata"));
  EXPECT_FALSE(contains_words("piano", ""));
  ASSERT_NE(composer_named("  CHOPIN! "), nullptr);
  EXPECT_EQ(composer_named("chopin nocturne"), nullptr);
  EXPECT_EQ(find_composer("Nocturne by Chopin")->name, "Frédéric Chopin");
  EXPECT_EQ(find_composer("Chopin and Bach")->name, "Johann Sebastian Bach");  // earlier in the table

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
  auto c = sniff_score("Chopin - Nocturne in C minor.pdf", std::nullopt);
  EXPECT_EQ(c.composers, std::vector<std::string>{"Frédéric Chopin"});
  EXPECT_EQ(c.key_signature, "C minor");
  EXPECT_EQ(c.title, "Nocturne");
  EXPECT_EQ(c.genres, std::vector<std::string>{"Romantic"});
  EXPECT_EQ(c.confidence, MetadataConfidence::Inferred);

  auto plain = sniff_score("/abs/Some_piece.pdf", std::nullopt);
  EXPECT_EQ(plain.title, "Some piece");
  EXPECT_EQ(plain.confidence, MetadataConfidence::Uncertain);

  auto jazz = sniff_filename_and_path("Jazz/Standards/Autumn Leaves.pdf");
  EXPECT_EQ(jazz.tags, (std::vector<std::string>{"jazz", "standards"}));
  EXPECT_EQ(jazz.genres, std::vector<std::string>{"Jazz"});

  EXPECT_TRUE(looks_like_name("Fernando Sor"));
  EXPECT_FALSE(looks_like_name("etude no 3"));
  EXPECT_FALSE(looks_like_name("Opus 10"));
  EXPECT_EQ(split_people("Lennon and McCartney & Smith, J.; Doe/Roe"),
            (std::vector<std::string>{"Lennon", "McCartney", "Smith, J.", "Doe", "Roe"}));
  std::vector<std::string> merged = {"Jazz"};
  merge(merged, {"jazz", "Blues"});
  EXPECT_EQ(merged, (std::vector<std::string>{"Jazz", "Blues"}));

  ScoreRecord r = ScoreRecord::new_("", "/a/Old.pdf", "");
  r.tags = {"Piano"};
  MetadataCandidate empty;
  empty.tags = {"Piano", "piano"};
  r.apply_candidate(empty);
  EXPECT_EQ(r.title, "Old");
  EXPECT_EQ(r.tags, (std::vector<std::string>{"Piano", "piano"}));
}

TEST(LibraryMetadata, InformationStringsAndPageCounts) {
  std::string literal = "1 0 obj << /TitleX (no) /Title (Gigue \\(Bach\\)\\101\\\nx) >> endobj";
  EXPECT_EQ(pdf_info_string(bytes_of(literal), "/Title"), "Gigue (Bach)Ax");
  std::string hex = "<< /Title <FEFF00C9007400750064 0065> >>";
  EXPECT_EQ(pdf_info_string(bytes_of(hex), "/Title"), "\xC3\x89tude");
  std::string latin = "<< /Title (\xC9tude) >>";
  EXPECT_EQ(pdf_info_string(bytes_of(latin), "/Title"), "\xC3\x89tude");
  std::string odd = "<< /Title <414> >>";
  EXPECT_EQ(pdf_info_string(bytes_of(odd), "/Title"), std::string("A@"));
  std::string ref = "<< /Title 5 0 R >> << /Title (Second) >>";
  EXPECT_EQ(pdf_info_string(bytes_of(ref), "/Title"), "Second");
  std::string xmp = "<dc:creator><rdf:Seq><rdf:li>A &amp;lt; B</rdf:li><rdf:li>C</rdf:li></rdf:Seq></dc:creator>";
  EXPECT_EQ(xmp_value(bytes_of(xmp), "dc:creator"), "A &lt; B");

  auto header = [](const std::string& info) { return sniff_pdf_header(bytes_of("%PDF-1.4\n" + info)); };
  EXPECT_EQ(header("<< /Title (Microsoft Word - Minuet.docx) >>")->title, "Minuet");
  for (const char* placeholder : {"Untitled", "untitled 3", "SCORE"}) {
    EXPECT_FALSE(header(std::string("<< /Title (") + placeholder + ") >>")) << placeholder;
  }
  EXPECT_FALSE(header("<< /Author (Administrator) >>"));
  auto author_only = header("<< /Author (Clara Wieck) >>");
  ASSERT_TRUE(author_only);
  EXPECT_EQ(author_only->title, "");
  auto full = sniff_score("Some file.pdf", bytes_of("%PDF-1.4\n<< /Author (Clara Wieck) >>"));
  EXPECT_EQ(full.title, "Some file");
  EXPECT_EQ(full.confidence, MetadataConfidence::High);
  std::string forty(40, 'g'), forty_one(41, 'g');
  EXPECT_EQ(header("<< /Title (T) /Subject (" + forty + ") >>")->genres, std::vector<std::string>{forty});
  EXPECT_TRUE(header("<< /Title (T) /Subject (" + forty_one + ") >>")->genres.empty());
  EXPECT_EQ(header("<< /Title (T) /Keywords (Piano; Etude, piano) >>")->tags,
            (std::vector<std::string>{"piano", "etude"}));
  EXPECT_EQ(header("<< /Title () >> <dc:title><rdf:li>XMP</rdf:li></dc:title> /Author (Someone)")->title, "");

  std::string pages = "/Type /Page /Type/Page /Type /Pages /Type\n/Page>>";
  EXPECT_EQ(count_pages(bytes_of(pages)), 3u);
  EXPECT_EQ(count_pages(bytes_of("/Type")), 0u);
}

// Against outside tools: exiftool writes the document information and XMP of a real PDF, and
// pdfinfo counts its pages.
TEST(LibraryMetadata, RealPdfsAgainstExiftoolAndPdfinfo) {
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
  ASSERT_EQ(run({"cp", fixtures + "etude.pdf", copy}), "");
  ASSERT_EQ(run({"exiftool", "-q", "-overwrite_original", "-PDF:Title=", "-PDF:Author=",
                 "-XMP-dc:Title=Berceuse in Db major", "-XMP-dc:Creator=Fryderyk Chopin", copy}),
            "");
  ASSERT_EQ(run({"qpdf", copy, xmp_only}), "");
  std::string xmp_bytes = read_file(xmp_only);
  ASSERT_EQ(xmp_bytes.find("/Title"), std::string::npos);
  auto x = sniff_pdf_header(bytes_of(xmp_bytes));
  ASSERT_TRUE(x);
  EXPECT_EQ(x->title, "Berceuse in Db major");
  EXPECT_EQ(x->composers, std::vector<std::string>{"Fryderyk Chopin"});
  EXPECT_EQ(x->key_signature, "Db major");
  EXPECT_EQ(x->confidence, MetadataConfidence::High);

  // The byte scan cannot see page objects inside compressed object streams, so each file is
  // also rewritten by qpdf without them; that form must count exactly.
  for (const char* name : {"etude.pdf", "score-20.pdf", "wrap.pdf"}) {
    std::string info = run({"pdfinfo", fixtures + name});
    size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    uint64_t expected = std::stoull(info.substr(at + 6));
    std::string plain = ::testing::TempDir() + "plain_" + name;
    ASSERT_EQ(run({"qpdf", "--object-streams=disable", fixtures + name, plain}), "");
    EXPECT_EQ(count_pages(bytes_of(read_file(plain))), expected) << name;
    EXPECT_LE(count_pages(bytes_of(read_file(fixtures + name))), expected) << name;
  }
}
