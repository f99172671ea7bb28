/*
 * Checks the score map menu from the JSON text of a map to the picks its rows produce. One small
 * map is parsed once and shared by the tests. Instruments with at least one band are playable, and
 * their order in the map governs labels, rows and selections. An empty selection stands for the
 * full score throughout, so selecting the last remaining part turns back into an empty list. The
 * menu's last entry either splits the score or, once there is a map, edits it.
 */
#include <gtest/gtest.h>

#include "client/src/ui/chrome/score_map_menu.hpp"
#include "shared/src/score_map/layout.hpp"

namespace client::ui::chrome {
namespace {

// Three instruments; the Horn (id 4) has no band anywhere, so it is not offered.
constexpr std::string_view kMap =
    R"({"version":1,"page_count":2,"instruments":[)"
    R"({"id":2,"name":"Flute","abbrev":"Fl","staves":1},)"
    R"({"id":4,"name":"Horn","abbrev":"","staves":1},)"
    R"({"id":0,"name":"Piano","abbrev":"Pno","staves":2},)"
    R"({"id":7,"name":"Cello","staves":1}],)"
    R"("pages":[{"index":1,"systems":[{"bounds":{"left":0.1,"top":0.2,"right":0.9,"bottom":0.3},)"
    R"("bands":[{"instrument_id":0,"top":0.2,"bottom":0.25},{"instrument_id":7,"top":0.25,"bottom":0.3}]}]},)"
    R"({"index":0,"systems":[{"bounds":{"left":0.1,"top":0.2,"right":0.9,"bottom":0.3},)"
    R"("bands":[{"instrument_id":2,"top":0.2,"bottom":0.3}]}]}]})";

namespace layout = shared::score_map::layout;

// The static is built on first use and lives until the program ends, so menu inputs may hold its
// address. value() throws if the text above fails to parse, which stops the tests that need the
// map.
const shared::score_map::ScoreMap& map() {
  static const shared::score_map::ScoreMap m = shared::score_map::read_map(kMap).value();
  return m;
}

TEST(ScoreMapMenu, ReadsInstrumentsAndOffersOnlyThoseWithBands) {
  const auto& m = map();
  // Horn is still read as an instrument; having no band just keeps it out of the playable ids.
  ASSERT_EQ(m.instruments.size(), 4u);
  EXPECT_EQ(m.instruments[1].name, "Horn");
  // Map order, not page order: Flute's band is on the page read second.
  EXPECT_EQ(m.playable_ids(), (std::vector<uint16_t>{2, 0, 7}));
}

TEST(ScoreMapMenu, RefusesTextsThatAreNotAMapOfAKnownVersion) {
  // Each text fails on one point, such as an unknown version, missing keys or a missing name. The
  // id 70000 does not fit the 16 bits an id is held in and must be refused, not wrapped to 4464.
  for (std::string_view text : {"", "[]", R"({"version":2,"instruments":[],"pages":[]})", R"({"version":1})",
                                R"({"version":1,"instruments":[{"id":70000,"name":"x","staves":1}],"pages":[]})",
                                R"({"version":1,"instruments":[{"id":1,"staves":1}],"pages":[]})"})
    EXPECT_FALSE(shared::score_map::read_map(text)) << text;
  // A map without instruments is valid, unlike the texts above; it simply has no parts to offer.
  const auto empty = shared::score_map::read_map(R"({"version":1,"page_count":0,"instruments":[],"pages":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->playable_ids().empty());
  EXPECT_EQ(part_rows(*empty, {}).size(), 1u) << "only the full score without playable parts";
}

TEST(ScoreMapMenu, PartsLabel) {
  const auto& m = map();
  struct Case {
    std::vector<uint16_t> selected;
    std::string label;
  };
  // Unknown ids are dropped before the names are counted, so {9, 7} reads as one part. Up to two
  // names are written out; three become a count.
  for (const Case& c : std::vector<Case>{{{}, "Full Score"},
                                         {{0}, "Piano"},
                                         {{0, 2}, "Flute, Piano"},  // map order
                                         {{0, 2, 7}, "3 parts"},
                                         {{9}, "Full Score"},       // no instrument has id 9
                                         {{9, 7}, "Cello"}})
    EXPECT_EQ(layout::parts_label(m, c.selected), c.label);
  EXPECT_EQ(part_menu_title(m, {7}), "Part: Cello");
}

TEST(ScoreMapMenu, TogglingParts) {
  // This order differs from the numeric one, so a result that was sorted by id would fail.
  const std::vector<uint16_t> playable{2, 0, 7};
  struct Case {
    std::vector<uint16_t> selected;
    uint16_t id;
    std::vector<uint16_t> after;
  };
  // Every result is reduced to playable ids and put in playable order. In {7, 9} with 4 toggled, 9
  // is dropped and 4 is not added, leaving {7}.
  for (const Case& c : std::vector<Case>{{{}, 0, {0}},
                                         {{0}, 0, {}},
                                         {{7}, 2, {2, 7}},       // playable order
                                         {{2, 0}, 7, {}},        // the last missing part: full score
                                         {{7, 9}, 4, {7}},       // not playable: only reduced
                                         {{7, 2}, 0, {}}})
    EXPECT_EQ(layout::toggle_part(c.selected, c.id, playable), c.after);
}

TEST(ScoreMapMenu, PartRowsAndTheirPicks) {
  const auto& m = map();
  // Row 0 is the full score and the playable parts follow, so row 3 is the third playable id, 7.
  const auto rows = part_rows(m, {7});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, "All (Full Score)");
  EXPECT_FALSE(rows[0].selected);
  EXPECT_EQ(rows[3].label, "Cello");
  EXPECT_TRUE(rows[3].selected);
  EXPECT_TRUE(part_rows(m, {})[0].selected);
  EXPECT_EQ(part_row_pick(m, 0).kind, ScoreMapPick::Kind::FullScore);
  const ScoreMapPick piano = part_row_pick(m, 2);
  EXPECT_EQ(piano.kind, ScoreMapPick::Kind::TogglePart);
  // Id 0 is a real part here, so zero cannot serve as a mark for "no part"; that is why
  // part_row_part below returns an optional.
  EXPECT_EQ(piano.id, 0);
  // The rows' parts, which the part pill's list carries: none for the full score and past the end.
  EXPECT_EQ(part_row_part(m, 0), std::nullopt);
  EXPECT_EQ(part_row_part(m, 2), std::optional<uint16_t>(0));
  // Four rows end at index 3, so 4 is the first index past the end.
  EXPECT_EQ(part_row_part(m, 4), std::nullopt);
  EXPECT_EQ(part_pick(std::nullopt).kind, ScoreMapPick::Kind::FullScore);
}

TEST(ScoreMapMenu, SplitItemStates) {
  ScoreMapMenuInput base;
  base.pdf_loaded = true;
  base.on_dashboard = false;
  struct Case {
    const char* what;
    ScoreMapMenuInput in;
    std::string label;
    bool enabled;
    std::string hover;
  };
  // Each case starts from a fresh copy of the base, so a change made for one does not reach the
  // next.
  auto with = [&](auto change) {
    ScoreMapMenuInput in = base;
    change(in);
    return in;
  };
  const std::string split = "Split by Instrument\u2026  (Experimental)", edit = "Edit Part Map\u2026  (Experimental)";
  const std::vector<Case> cases = {
      {"no pdf", with([](auto& i) { i.pdf_loaded = false; }), split, false, ""},
      {"guest", with([](auto& i) { i.room_guest = true; }), split, false,
       "Only the room's host can split the score or change its part map."},
      {"checking", with([](auto& i) { i.check = SplitCheck::Checking; }), split, true,
       "Checking whether this PDF is engraved\u2026"},
      {"scanned", with([](auto& i) { i.check = SplitCheck::NotEngraved; }), split, false,
       "This PDF is a scanned image. Splitting by instrument needs an engraved PDF."},
      {"scanned with a map", with([&](auto& i) {
         // An existing map outweighs the check: the entry turns into editing and is enabled even
         // for a scanned PDF.
         i.check = SplitCheck::NotEngraved;
         i.map = &map();
       }),
       edit, true, ""},
      {"one staff", with([](auto& i) { i.check = SplitCheck::OneStaffPerSystem; }), split, false,
       "This PDF has one staff per system, so there is nothing to split."},
      {"unreadable", with([](auto& i) { i.check = SplitCheck::Unreadable; }), split, false,
       "This PDF could not be read."},
      {"splittable", with([](auto& i) { i.check = SplitCheck::Splittable; }), split, true, ""},
      {"unreadable with a map", with([&](auto& i) {
         i.check = SplitCheck::Unreadable;
         i.map = &map();
       }),
       edit, true, ""},
  };
  for (const Case& c : cases) {
    const auto rows = score_map_rows(c.in);
    // The entry is taken from the end because a map puts the part lines row in front of it.
    const ScoreMapRow& item = rows.back();
    EXPECT_EQ(item.row.label, c.label) << c.what;
    EXPECT_EQ(item.row.enabled, c.enabled) << c.what;
    EXPECT_EQ(item.hover, c.hover) << c.what;
    // A pick exists exactly when the row is enabled, so activating a disabled entry does nothing.
    EXPECT_EQ(entry_pick(c.in, rows.size() - 1).has_value(), c.enabled) << c.what;
  }
}

TEST(ScoreMapMenu, PartLinesEntryOnlyWithAMap) {
  ScoreMapMenuInput in;
  // Without a map the list holds just the split entry, so index 0 means something else than it
  // does below.
  EXPECT_EQ(score_map_rows(in).size(), 1u);
  in.map = &map();
  in.part_lines = true;
  const auto rows = score_map_rows(in);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].row.label, "Show Part Lines");
  EXPECT_TRUE(rows[0].row.ticked);
  EXPECT_EQ(rows[0].hover, kPartLinesHover);
  // With a map, index 0 is the part lines switch and the edit entry moves to index 1.
  EXPECT_EQ(entry_pick(in, 0)->kind, ScoreMapPick::Kind::PartLines);
  in.part_lines = false;
  // The tick follows the input flag directly; the row itself stays in the list either way.
  EXPECT_FALSE(score_map_rows(in)[0].row.ticked);
}

}  // namespace
}  // namespace client::ui::chrome
