/*
 * Exercises the path from raw text to a displayed library: key and text normalisation first, then
 * filtering, sorting, searching and facet counts built on it, then the folder tree and the
 * operations that change a manifest. Queries return pointers into the score list, which the ids
 * helper turns into comparable strings. A folder tree is built from a manifest at one moment, and
 * its nodes are then used to scope queries, tag scores or make setlists.
 */
#include <gtest/gtest.h>

#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/query.hpp"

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

}  // namespace

TEST(LibraryQuery, CanonicalKeys) {
  struct Case {
    const char* text;
    const char* key;  // nullptr: no key
  };
  // A lone lower-case letter means minor (c gives C minor), while capitals mean major. German
  // names map to English ones, so Es becomes Eb and As becomes Ab. A remainder that is not a known
  // mode, as in "C mixolydian", yields no key instead of a guess from the letter.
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
      // ASSERT stops before the dereference below when no key was returned.
      ASSERT_TRUE(k) << c.text;
      EXPECT_EQ(*k, c.key) << c.text;
    } else {
      EXPECT_FALSE(k) << c.text << " gave " << *k;
    }
  }
}

TEST(LibraryQuery, FoldingNaturalOrderAndTerms) {
  // The literal is split because the d after \xB3 is a hex digit and would be read as part of the
  // escape. Accents and the stroke of Ł are removed, but Æ is only lowered to æ, not spelled out
  // as two letters.
  EXPECT_EQ(fold("\xC3\x89tude \xC5\x81\xC3\xB3"
                 "d\xC5\xBA \xC3\x86"),
            "etude lodz \xC3\xA6");
  EXPECT_TRUE(same("  Baroque ", "BAROQUE"));
  // Accents and case are ignored and digit runs compare as numbers, so 9 comes before 10 although
  // the character 9 sorts after 1.
  EXPECT_TRUE(natural_cmp("\xC3\x89tude 9", "etude 10") < 0);
  EXPECT_TRUE(natural_cmp("Op. 2", "Op. 10") < 0);
  // Leading zeros do not count, so these two compare equal, not merely adjacent.
  EXPECT_TRUE(natural_cmp("Op. 007", "Op. 7") == 0);
  EXPECT_TRUE(natural_cmp("abc", "abcd") < 0);
  auto t = search_terms("Sonata d minor #Jazz");
  // The words "d minor" are lifted out as a key and must not remain as search terms; the hash is
  // stripped from the tag word.
  EXPECT_EQ(t.terms, (std::vector<std::string>{"sonata", "jazz"}));
  EXPECT_EQ(t.key, "D minor");
  auto fis = search_terms("fis moll");
  EXPECT_FALSE(fis.key);  // a three-byte tonic word is not lifted
  EXPECT_TRUE(search_terms("###  #").terms.empty());
  // Spaces around the separators are trimmed and the trailing slash adds no empty segment.
  EXPECT_EQ(split_virtual(" Repertoire / Chamber /"), (std::vector<std::string>{"Repertoire", "Chamber"}));
}

TEST(LibraryQuery, FiltersSortsAndSearches) {
  UserLibraryManifest m = UserLibraryManifest::new_("k");
  // The three D minor scores spell their key differently on purpose, and the two jazz tags differ
  // in hash and case.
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
  // Score c has the key but not the word, and d has the word but not the key. No. 2 precedes No.
  // 10 because titles sort in natural order.
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, f, {})), (std::vector<std::string>{"a", "b"}));
  f.search_text = "#JAZZ";
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, f, {})), (std::vector<std::string>{"a", "b"}));
  // Resetting the filter keeps the previous search text from narrowing the next query as well.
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
    // The surname decides: by first name Johannes would come before Ludwig, and the ascending
    // order would be reversed.
    EXPECT_EQ(with, dir == SortDirection::Ascending ? (std::vector<std::string>{"a", "b"})
                                                    : (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(sorted[2], "c");  // ties among those without: by title, ascending in both directions
    // The single blank composer of d counts as no composer at all, so it shares the tail with c.
    EXPECT_EQ(sorted[3], "d");
  }
  EXPECT_EQ(ids(LibraryQueryEngine::query(m.scores, {}, {})), (std::vector<std::string>{"c", "d", "a", "b"}));

  // A search of only spaces finds nothing, unlike an empty filter, which lets the four scores
  // through.
  EXPECT_TRUE(LibraryQueryEngine::unified_search_in(m, "  ", SearchScope::All, std::nullopt).empty());
  auto hits = LibraryQueryEngine::unified_search_in(m, "sonata", SearchScope::Scores, std::nullopt);
  ASSERT_EQ(hits.size(), 3u);
  // std::get throws if the hit is of another kind, so this checks the kind as well as the id.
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
  // Without a library scope the bookmark and both setlists match, the bookmark first.
  ASSERT_EQ(everywhere.size(), 3u);
  EXPECT_EQ(std::get<BookmarkHit>(everywhere[0]).start_page, 3u);
}

TEST(LibraryQuery, FacetsGroupCaseAccentsSpacesAndHashes) {
  // Values that fold to the same text share one facet shown in the first spelling met. The three
  // spellings of Baroque count 3, and the blank genre counts for nothing.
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
  // Both spellings sit on one record and still count 2: values are counted, not scores.
  EXPECT_EQ(f.composers, (std::vector<std::pair<std::string, uint64_t>>{{"\xC3\x89mile", 2}}));
}

TEST(LibraryFolderTree, TracksVirtualFoldersScopesAndBreadcrumbs) {
  UserLibraryManifest m = UserLibraryManifest::new_("k");
  // Two of these roots keep the name Scores, and the virtual folder of that name collides as well,
  // so the tree must number them Scores, Scores (2) and Scores (3).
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
  // Three roots and two virtual top folders; the root without scores still gets its node.
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_EQ(tree[0].name, "Scores");
  EXPECT_EQ(tree[1].name, "Scores (2)");
  EXPECT_EQ(tree[1].score_count, 0u);
  EXPECT_EQ(tree[2].name, "Piano");
  EXPECT_EQ(tree[3].name, "Repertoire");
  EXPECT_EQ(tree[4].name, "Scores (3)");
  // The counter belongs to the displayed name only, while the id keeps the stored one.
  EXPECT_EQ(tree[4].id, "virtual:Scores");
  // Case-blind natural order puts 1, 2, 10 in sequence, although the manifest holds them as 2, 10,
  // 1.
  EXPECT_EQ(tree[0].score_ids, (std::vector<std::string>{"s1", "s2", "s10"}));
  ASSERT_EQ(tree[3].children.size(), 1u);
  EXPECT_EQ(tree[3].children[0].path, "Repertoire/Chamber");

  // Lookup goes by displayed path, here with the root's changed name. The result points into the
  // tree, which must stay alive while it is used.
  const FolderTreeNode* sonatas = FolderTreeEngine::find_node(tree, "Piano/Sonatas");
  ASSERT_NE(sonatas, nullptr);
  auto [root, folder] = FolderTreeEngine::filter_scope(*sonatas);
  EXPECT_EQ(root, m.watched_roots[2].id);
  // The folder is relative to the root, so the displayed root name is not part of it.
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
  // The root crumb has an empty path, and the later ones accumulate: A, then A/B.
  EXPECT_EQ(crumbs, (std::vector<BreadcrumbSegment>{{"R", "", true}, {"A", "A", false}, {"B", "A/B", false}}));
}

TEST(LibraryOperations, LinkInsertTagAndPlayFolders) {
  UserLibraryManifest m = UserLibraryManifest::new_("k");
  std::string id = link_root(m, "/music/Guitar");
  // A trailing slash does not make another folder: linking again returns the existing id and adds
  // no root.
  EXPECT_EQ(link_root(m, "/music/Guitar/"), id);
  EXPECT_EQ(m.watched_roots.size(), 1u);
  EXPECT_EQ(m.watched_roots[0].display_name, "Guitar");
  // The prefix has 5 characters, which leaves 12 for the rest of the id.
  EXPECT_TRUE(id.starts_with("root_") && id.size() == 17);

  auto r = ScoreRecord::new_("", "/x/a.pdf", std::string(64, 'c'));
  auto first = insert_prepared(m, r, std::string("   "));
  EXPECT_FALSE(first.duplicate);
  // A folder name of only spaces is treated as none.
  EXPECT_FALSE(m.scores[0].virtual_folder_path);
  EXPECT_GT(m.scores[0].date_added, 0u);
  // The hash, not the path, decides that this is a duplicate. The existing id comes back and
  // folder F is not created.
  auto again = insert_prepared(m, ScoreRecord::new_("", "/y/other.pdf", std::string(64, 'c')), std::string("F"));
  EXPECT_EQ(again, (Inserted{first.score_id, true}));
  EXPECT_TRUE(m.virtual_folders.empty());

  auto in_root = ScoreRecord::new_("", "/music/Guitar/b.pdf", std::string(64, 'd'));
  in_root.root_id = id;
  in_root.relative_path = "b.pdf";
  auto ins = insert_prepared(m, in_root, std::nullopt);
  m.setlists.push_back(SetlistRecord{"s", "n", std::nullopt, {SetlistItem{ins.score_id, {}, {}, {}, 0}}, 0, 0});
  auto tree = FolderTreeEngine::build_tree_with_virtual(m);
  // "#Etudes" and "etudes" reduce to one tag and "!!" to none, so one addition is reported;
  // repeating it reports 0.
  EXPECT_EQ(batch_tag(m, tree[0], {"#Etudes", "etudes", "!!"}), 1u);
  EXPECT_EQ(m.score(ins.score_id)->tags, std::vector<std::string>{"etudes"});
  EXPECT_EQ(batch_tag(m, tree[0], {"Etudes"}), 0u);
  EXPECT_EQ(folder_setlist(m, tree[0], true).items.size(), 1u);
  // The tree was built before this change, so leaving the score out depends on the manifest's
  // current state, not on the node.
  m.score_mut(ins.score_id)->missing = true;
  EXPECT_TRUE(folder_setlist(m, tree[0], true).items.empty());

  // Unlinking removes the root's one score and the setlist item that refers to it; the score
  // inserted without a root stays.
  EXPECT_EQ(unlink_root(m, id), 1u);
  EXPECT_TRUE(m.watched_roots.empty());
  EXPECT_TRUE(m.setlists[0].items.empty());
  EXPECT_EQ(m.scores.size(), 1u);
}
