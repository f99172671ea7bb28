// The library screens' state record: switching categories, selecting folders, the chip labels,
// the sort labels and the list of scores a face shows.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>

#include "client/src/library/ui_state.hpp"
#include "shared/src/library/folder_tree.hpp"

namespace client::library {
namespace {

// The id also forms the path, so "p" gives "/scores/p.pdf", which the split probe test relies on.
// It is not moved into the call, because another argument of the same call reads it and the order
// of evaluation is unspecified.
lib::ScoreRecord score(std::string id, std::string title, std::vector<std::string> composers = {},
                       std::vector<std::string> tags = {}) {
  auto r = lib::ScoreRecord::new_(id, "/scores/" + id + ".pdf", "");
  r.title = std::move(title);
  r.composers = std::move(composers);
  r.tags = std::move(tags);
  return r;
}

// The four scores differ in what can hide or promote them: "a" lies three folders deep, "b" in the
// top folder, "c" is a sample without a folder, and "d" is missing yet carries the bookmark.
// Expected counts and orders in the tests below are worked out from these records, so a change
// here shifts them.
lib::UserLibraryManifest library() {
  auto m = lib::UserLibraryManifest::new_("u");
  auto a = score("a", "Nocturne", {"Chopin"}, {"piano"});
  a.virtual_folder_path = "Jazz/Standards/Ballads";
  auto b = score("b", "Autumn Leaves", {"Kosma"}, {"jazz"});
  b.virtual_folder_path = "Jazz";
  auto c = score("c", "Gymnopedie", {"Satie"});
  c.is_sample = true;
  auto d = score("d", "Gone", {"Chopin"});
  d.missing = true;
  d.bookmarks.push_back({"bm", "Coda", 3});
  m.scores = {a, b, c, d};
  for (const char* f : {"Jazz", "Jazz/Standards", "Jazz/Standards/Ballads"}) m.add_virtual_folder(f);
  m.setlists.push_back(lib::SetlistRecord{"s1", "Gig", std::nullopt, {}, 0, 0});
  return m;
}

TEST(LibraryUiState, LeavingACategoryClearsOnlyWhatBelongsToIt) {
  const auto m = library();
  LibraryUiState ui;
  ui.filter.search_text = "x";
  ui.filter.key = "C major";
  ui.set_category(m, LibraryCategory::Tags);
  ui.filter.tag = "jazz";
  // Setting the current category again must not run the clearing done on leaving it, or a second
  // click would drop the chosen tag.
  ui.set_category(m, LibraryCategory::Tags);
  EXPECT_EQ(ui.filter.tag, "jazz") << "the category already shown keeps its facet";
  ui.set_category(m, LibraryCategory::AllScores);
  EXPECT_FALSE(ui.filter.tag);
  EXPECT_EQ(ui.filter.search_text, "x");
  EXPECT_EQ(ui.filter.key, "C major");

  ui.set_category(m, LibraryCategory::Folders);
  ui.select_folder(m, "Jazz/Standards");
  ASSERT_TRUE(ui.filter.folder_path);
  // Taken as a copy before the category changes; a reference would compare the set with itself and
  // prove nothing.
  const auto expanded = ui.expanded_folders;
  ui.set_category(m, LibraryCategory::Composers);
  EXPECT_FALSE(ui.filter.folder_path);
  EXPECT_FALSE(ui.filter.root_id);
  EXPECT_FALSE(ui.selected_folder);
  EXPECT_EQ(ui.expanded_folders, expanded) << "the open folders stay open";
  ui.filter.composer = "Chopin";
  ui.set_category(m, LibraryCategory::Genres);
  EXPECT_FALSE(ui.filter.composer);
}

TEST(LibraryUiState, SelectingAFolderOpensItAndEveryFolderAboveIt) {
  const auto m = library();
  // The state records open folders by node id, not by path, so the test needs a tree of its own to
  // translate. This works because building the tree again from the same library gives the same
  // ids.
  const auto tree = lib::FolderTreeEngine::build_tree_with_virtual(m);
  struct Case {
    const char* path;
    std::vector<std::string> opened;  // paths of the nodes expected open
    bool scoped;
  };
  // A path not in the tree opens nothing and sets no folder filter, though it is still remembered
  // as the selected folder. An empty path clears the selection as well.
  const Case cases[] = {
      {"Jazz/Standards/Ballads", {"Jazz", "Jazz/Standards", "Jazz/Standards/Ballads"}, true},
      {"Jazz/Nowhere", {}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LibraryUiState ui;
    ui.select_folder(m, std::string(c.path));
    std::set<std::string> want;
    // The lookup is dereferenced unchecked, so a path listed as opened has to exist in the library
    // fixture.
    for (const auto& p : c.opened) want.insert(lib::FolderTreeEngine::find_node(tree, p)->id);
    EXPECT_EQ(ui.expanded_folders, want);
    EXPECT_EQ(ui.filter.folder_path.has_value(), c.scoped);
    EXPECT_EQ(ui.selected_folder, *c.path ? std::optional<std::string>(c.path) : std::nullopt);
  }
}

TEST(LibraryUiState, ChipsSortsAndSummary) {
  const auto m = library();
  ViewCache cache;
  cache.follow(m, 0);
  // All Scores counts the missing "d" too, giving 4. Chopin stands on two scores but is one
  // composer, giving 3. The three nested folders share one root and show as 1, and the bookmark
  // counts although its score is missing.
  EXPECT_EQ(cache.chips(m, std::nullopt, {}),
            (std::vector<std::string>{"All Scores (4)", "Folders (1)", "Composers (3)", "Genres (0)", "Tags (2)",
                                      "Setlists (1)", "Bookmarks (1)"}));
  EXPECT_EQ(library_summary(m, 0), "3 scores \u00b7 1 setlist") << "a missing file is not counted";
  EXPECT_EQ(library_summary(lib::UserLibraryManifest::new_("u"), 3),
            "0 scores \u00b7 0 setlists \u00b7 indexing 3\u2026");
  std::vector<std::string> labels;
  for (const auto& s : offered_sorts()) labels.push_back(sort_label(s));
  EXPECT_EQ(labels, (std::vector<std::string>{"Title A\u2013Z", "Title Z\u2013A", "Composer A\u2013Z", "Newest first",
                                              "Recently opened", "Highest rated", "Easiest first", "Hardest first"}));
  // An ascending rating is not among the offered sorts above, yet it still has a label of its own.
  EXPECT_EQ(sort_label({lib::LibrarySortField::Rating, lib::SortDirection::Ascending}), "Lowest rated");

  // Every key name is one the library's key reader gives back unchanged.
  ASSERT_EQ(key_names().size(), 24u);
  // The order is part of the contract: indexes 0 to 11 are the major keys, and none of the twelve
  // after them ends in "major".
  for (std::size_t i = 0; i < key_names().size(); ++i) {
    SCOPED_TRACE(key_names()[i]);
    EXPECT_EQ(lib::canonical_key(key_names()[i]), key_names()[i]);
    EXPECT_EQ(key_names()[i].ends_with("major"), i < 12);
  }
  auto named = m;
  named.libraries.push_back({"lib_jazz", "Jazz", false, 0});
  EXPECT_EQ(library_label(named, std::string("lib_jazz")), "Jazz");
  EXPECT_EQ(library_label(named, std::nullopt), "All Scores");

  EXPECT_EQ(join_list({"Bach", "Telemann"}), "Bach, Telemann");
}

// Reduces the listed records to their ids in list order, so one comparison checks both which
// scores are shown and how they are sorted.
std::vector<std::string> ids(const std::vector<const lib::ScoreRecord*>& list) {
  std::vector<std::string> out;
  for (const auto* s : list) out.push_back(s->id);
  return out;
}

TEST(LibraryUiState, TheListedScoresFollowTheSearchTheCategoryAndTheFolder) {
  const auto m = library();
  LibraryUiState ui;
  // After the sample "c" come Autumn Leaves, Gone and Nocturne. The missing "d" stays in this
  // list, unlike in the library summary.
  EXPECT_EQ(ids(listed_scores(m, ui)), (std::vector<std::string>{"c", "b", "d", "a"}))
      << "the starter score first, then by title";
  ui.filter.search_text = "   ";
  EXPECT_FALSE(has_search(ui)) << "spaces are no search";
  ui.filter.search_text = "noct";
  EXPECT_EQ(ids(listed_scores(m, ui)), (std::vector<std::string>{"a"}));
  ui.set_category(m, LibraryCategory::Setlists);
  EXPECT_EQ(ids(listed_scores(m, ui)), (std::vector<std::string>{"a"})) << "a search shows in every category";
  // The scope, not the category, turns scores off for a search: the same text found "a" just above
  // in the same category.
  ui.search_scope = lib::SearchScope::Setlists;
  EXPECT_TRUE(listed_scores(m, ui).empty());
  ui = {};
  ui.set_category(m, LibraryCategory::Folders);
  ui.select_folder(m, "Jazz");
  // Widens the folder filter to what lies beneath: "b" is in Jazz itself, while "a" is in
  // Jazz/Standards/Ballads and would not match the selected path directly.
  ui.filter.include_subfolders = true;
  EXPECT_EQ(ids(listed_scores(m, ui)), (std::vector<std::string>{"b", "a"}));
  ui.set_category(m, LibraryCategory::Composers);
  // Leaving Folders dropped the Jazz scope, so "d", which has no folder, appears beside "a".
  ui.filter.composer = "Chopin";
  EXPECT_EQ(ids(listed_scores(m, ui)), (std::vector<std::string>{"d", "a"}));
  // All Scores starts with the samples for the user's instruments.
  auto guitar = m;
  // The tag is what ties this sample to the instrument; "c" has no tags and drops out once an
  // instrument is chosen.
  auto g = score("g", "Romanza", {}, {"Guitar"});
  g.is_sample = true;
  guitar.scores.push_back(g);
  ui = {};
  ui.instruments = {shared::instrument_profile::Instrument::Guitar};
  EXPECT_EQ(ids(listed_scores(guitar, ui)), (std::vector<std::string>{"g", "b", "d", "a"}))
      << "the guitar sample first; the other sample is not for a guitarist";
  ViewCache cache;
  cache.follow(guitar, 0);
  // Five records less the sample "c" make 4, with the missing "d" still counted.
  EXPECT_EQ(cache.chips(guitar, std::nullopt, ui.instruments)[0], "All Scores (4)")
      << "the chip counts the cards shown, not the sample left out";
  EXPECT_EQ(cache.chips(guitar, std::nullopt, {})[0], "All Scores (5)") << "no instruments: every sample shown";
  // The header's count beside it agrees: the sample left out is not one of its scores either.
  EXPECT_EQ(library_summary(guitar, 0, ui.instruments), "3 scores \u00b7 1 setlist");
  // With "c" back the count is "a", "b", "c" and "g"; for a guitarist it was 3. The missing "d" is
  // in neither.
  EXPECT_EQ(library_summary(guitar, 0, {}), "4 scores \u00b7 1 setlist");
  ui.instruments.clear();
  EXPECT_EQ(ids(listed_scores(guitar, ui)), (std::vector<std::string>{"c", "g", "b", "d", "a"}))
      << "no instruments: every sample first, by title";
}

}  // namespace
}  // namespace client::library

namespace client::library {
namespace {

TEST(LibraryUiState, TheSplitProbeQueuesAScoreOnceAndNeverAMissingOne) {
  LibraryUiState ui;
  auto present = score("p", "Quartet");
  auto gone = score("g", "Gone");
  gone.missing = true;
  // Repeats the question as a screen drawn each frame would. The answer is false until a probe
  // result is known, and the first call for a present file queues its id and path; the later ones
  // must not queue it again.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(ui.offers_split(present));
    EXPECT_FALSE(ui.offers_split(gone));
  }
  ASSERT_EQ(ui.split_probe_queue.size(), 1u);
  EXPECT_EQ(ui.split_probe_queue[0].first, "p");
  EXPECT_EQ(ui.split_probe_queue[0].second, std::filesystem::path("/scores/p.pdf"));
  // Stands in for a finished probe: results are looked up by score id.
  ui.split_offers["p"] = true;
  EXPECT_TRUE(ui.offers_split(present));
  gone.missing = false;
  ui.split_offers["g"] = true;
  gone.missing = true;
  EXPECT_FALSE(ui.offers_split(gone)) << "a missing file never offers a split";
}

TEST(LibraryUiState, RoomCardsSayWhoseRoomItIs) {
  api::RoomCard own;
  own.room_code = "KHDZRN5FXA";
  own.hosted = true;
  own.archived = true;
  api::RoomCard theirs;
  // Neither the title nor the composers enter the text, and spaces around the owner's name are
  // trimmed. A name of spaces alone counts as none, which the copy below tests by changing just
  // that field. A hosted room needs no owner name.
  theirs.room_code = "TRIO22";
  theirs.owner_name = "  Ms Ruiz ";
  theirs.info.title = "Trio in G";
  theirs.info.composers = {"Haydn"};
  api::RoomCard blank = theirs;
  blank.owner_name = "   ";
  EXPECT_EQ(room_whose(own), "Your room \u00b7 Archived");
  EXPECT_EQ(room_whose(theirs), "Owned by Ms Ruiz");
  EXPECT_EQ(room_whose(blank), "Shared with you");
}

TEST(LibraryUiState, RecentlyOpenedIsNewestFirstAndFallsBackToThePresentStarterScores) {
  auto m = library();  // "c" is a sample; nothing opened yet
  auto gone_sample = score("e", "Gone Sample");
  gone_sample.is_sample = true;
  gone_sample.missing = true;
  m.scores.push_back(gone_sample);
  // Nothing has been opened, so the starter scores stand in; "e" is a sample too but is dropped
  // because its file is missing.
  auto starters = recently_opened(m, {}, 8);
  ASSERT_EQ(starters.size(), 1u);
  EXPECT_EQ(starters[0]->id, "c");
  // Positions 0 and 1 are "a" and "b", in the order the fixture lists them.
  m.scores[0].last_opened = 10;
  m.scores[1].last_opened = 30;
  // Adds x0 to x8, opened at 1 to 9. With "a" at 10 and "b" at 30 that makes eleven opened scores,
  // cut to the limit of 8, and x8 with its 9 comes third.
  for (int i = 0; i < 9; ++i) {
    auto s = score(fmt::format("x{}", i), "More");
    s.last_opened = 1 + static_cast<std::uint64_t>(i);
    m.scores.push_back(s);
  }
  const auto recent = recently_opened(m, {}, 8);
  ASSERT_EQ(recent.size(), 8u);
  EXPECT_EQ(recent[0]->id, "b");
  EXPECT_EQ(recent[1]->id, "a");
  EXPECT_EQ(recent[2]->id, "x8");
  // A score whose file went is not offered; two opened in the same second go by title.
  m.scores[1].missing = true;
  // Titles compare by the value of their numbers: Etude 2 precedes Etude 10, where a plain
  // character comparison would put 10 first.
  auto e10 = score("e10", "Etude 10"), e2 = score("e2", "Etude 2");
  e10.last_opened = e2.last_opened = 50;
  m.scores.push_back(e10);
  m.scores.push_back(e2);
  // Asked for anew after the pushes, since growing the vector can move its records and leave
  // pointers to them dangling.
  const auto again = recently_opened(m, {}, 8);
  ASSERT_GE(again.size(), 3u);
  EXPECT_EQ(again[0]->id, "e2");
  EXPECT_EQ(again[1]->id, "e10");
  EXPECT_EQ(again[2]->id, "a") << "b's file is missing";
}

TEST(LibraryUiState, ScoreFactsColumnsAndBatchTags) {
  auto s = score("a", "Nocturne");
  EXPECT_EQ(score_facts(s), "");
  s.key_signature = "Eb major";
  // 3725 is 1 hour, 2 minutes and 5 seconds, shown as 1:02:05. The 245 below has no hour part and
  // shows as 4:05.
  s.duration_seconds = 3725;
  s.missing = true;
  EXPECT_EQ(score_facts(s), "Key: Eb major \u00b7 1:02:05 \u00b7 File missing");
  auto sidecar = score("z", "Marked");
  // The upper-case extension still marks the score as annotated, so the check ignores case.
  sidecar.file_path = "/scores/z.ZORV";
  sidecar.duration_seconds = 245;
  EXPECT_EQ(score_facts(sidecar), "4:05 \u00b7 Annotated");

  struct Width {
    float width;
    int cards, rooms;
  };
  // A single point of width separates one card column from two: 451 gives 1 and 452 gives 2, while
  // rooms already fit two at 451. However narrow the width, one column remains.
  for (const Width& w : {Width{100, 1, 1}, Width{452, 2, 2}, Width{451, 1, 2}, Width{2000, 4, 5}, Width{190, 1, 1}})
    EXPECT_EQ(std::make_pair(card_columns(w.width), room_columns(w.width)), std::make_pair(w.cards, w.rooms))
        << w.width;

  // Empty pieces between commas vanish. A "#" attached to its word is kept, but one set apart by a
  // space is dropped, and a piece of nothing but "#" signs counts as empty.
  EXPECT_EQ(batch_tag_pieces("#duo, #etudes,, # baroque"), (std::vector<std::string>{"#duo", "#etudes", "baroque"}));
  EXPECT_TRUE(batch_tag_pieces(" , ## ").empty());
}

TEST(LibraryUiState, TheInspectorAddsABookmarkSortedByPage) {
  auto s = score("a", "Nocturne");
  s.bookmarks.push_back({"b0", "Coda", 4});
  s.duration_seconds = 65;
  const auto in = InspectorState::new_(s);
  EXPECT_EQ(in.duration_text, "1:05");
  EXPECT_FALSE(add_bookmark(s, "   ", "2", 100)) << "a blank title adds nothing";
  // Pages are typed from 1 and stored from 0, so "+2" is stored as 1. A typed "0" is held at 0
  // instead of wrapping below it.
  EXPECT_TRUE(add_bookmark(s, " Intro ", "+2", 100));
  EXPECT_TRUE(add_bookmark(s, "Start", "0", 101));
  EXPECT_TRUE(add_bookmark(s, "Bridge", "x", 102));
  ASSERT_EQ(s.bookmarks.size(), 4u);
  EXPECT_EQ(s.bookmarks[0].title, "Start");
  EXPECT_EQ(s.bookmarks[0].start_page, 0u);
  // Start and Bridge share page 0, so their order shows that the sort keeps earlier additions
  // first.
  EXPECT_EQ(s.bookmarks[1].title, "Bridge") << "an unreadable page reads as page 1, after the one added before it";
  EXPECT_EQ(s.bookmarks[2].title, "Intro");
  EXPECT_EQ(s.bookmarks[2].start_page, 1u);
  // The first number in the id is the last argument of the call that added the bookmark, here 100.
  EXPECT_EQ(s.bookmarks[2].id, "bm_100_1");
  EXPECT_EQ(s.bookmarks[3].title, "Coda");
}

TEST(LibraryUiState, TokenListsCommitTrimmedNamesOrTagSlugsOnce) {
  struct Case {
    std::vector<std::string> list;
    std::string input;
    bool tags;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases{
      {{}, "  J. S. Bach ", false, {"J. S. Bach"}},
      {{"Bach"}, "Bach", false, {"Bach"}},                 // already listed
      {{"Bach"}, "bach", false, {"Bach", "bach"}},         // byte for byte, not folded
      {{}, "   ", false, {}},                              // blank
      {{}, "Real Book, Vol. 1", true, {"real-book-vol-1"}},
      {{"real-book"}, "Real  Book!", true, {"real-book"}},  // its slug is listed
      {{}, "!!!", true, {}},                               // a slug of nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<std::string> list = c.list;
    std::string input = c.input;
    // The return value says whether the list grew, so a duplicate or a blank entry reports false.
    EXPECT_EQ(push_value(list, input, c.tags), c.after.size() > c.list.size());
    EXPECT_EQ(list, c.after);
    EXPECT_TRUE(input.empty()) << "the entry is cleared either way";
  }
  // Suggestions: folded containment, not yet listed, in the facet's order, at most five.
  const std::vector<std::pair<std::string, std::uint64_t>> facet{
      {"Dvořák", 4}, {"Bach", 3}, {"Offenbach", 2}, {"C. P. E. Bach", 2}, {"Bacharach", 1},
      {"W. F. Bach", 1}, {"Bachmann", 1}};
  // Six names contain "bach" once case is folded and the spaces are trimmed; Offenbach is already
  // listed, which leaves five in facet order, not sorted by name.
  EXPECT_EQ(token_suggestions(facet, {"Offenbach"}, " BACH "),
            (std::vector<std::string>{"Bach", "C. P. E. Bach", "Bacharach", "W. F. Bach", "Bachmann"}));
  // Folding covers accents as well as case, so plain letters find the accented name.
  EXPECT_EQ(token_suggestions(facet, {}, "dvora"), (std::vector<std::string>{"Dvořák"}));
  // A blank entry suggests nothing, although an empty text is contained in every name.
  EXPECT_TRUE(token_suggestions(facet, {}, "  ").empty());
}

TEST(LibraryUiState, TheRoomsCreationDate) {
  EXPECT_EQ(created_label(1740960000000), "3 Mar 2025");  // 2025-03-03T00:00:00Z
  EXPECT_EQ(created_label(1740959999999), "2 Mar 2025");  // a millisecond before midnight
  EXPECT_EQ(created_label(1), "1 Jan 1970");
  // Zero and negative times count as no date, while 1 is already a valid one. The largest value
  // lies beyond any date that can be shown and must give no label rather than overflow.
  EXPECT_FALSE(created_label(0));
  EXPECT_FALSE(created_label(-5));
  EXPECT_FALSE(created_label(std::numeric_limits<std::int64_t>::max()));
  api::RoomCard card;
  card.room_code = "R";
  card.owner_name = "Ruiz";
  card.created_ms = 1740960000000;
  const RoomInspectorState s = RoomInspectorState::new_(card);
  EXPECT_EQ(s.owner_name, "Ruiz");
  EXPECT_EQ(s.created_ms, 1740960000000);
}

}  // namespace
}  // namespace client::library
