#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/src/ui/chrome/view_menu.hpp"
#include "client/tests/view_menu_listing.hpp"

namespace client::ui::chrome {
namespace {

using view_menu_testing::view_menu;

const ViewRow* find(const std::vector<ViewRow>& rows, std::string_view label) {
  for (const auto& r : rows)
    if (r.row.label == label) return &r;
  return nullptr;
}

TEST(ScoreFilters, TitlesAndRows) {
  EXPECT_EQ(score_view_title(1), "Score View: Mine Only");
  EXPECT_EQ(recency_title(1), "Filter Markups by Recency: Today (24h)");
  const auto rows = filter_rows(kRecencyNames, 2);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[2].selected);
  EXPECT_FALSE(rows[0].selected);
}

TEST(FingeringFilterMenu, BitsStorageAndRows) {
  EXPECT_EQ(FingeringFilter::from_stored(8), FingeringFilter{});
  EXPECT_EQ(FingeringFilter::from_stored(255), FingeringFilter{});
  EXPECT_EQ(FingeringFilter::from_stored(5), (FingeringFilter{true, false, true}));
  FingeringFilter f;
  int64_t stored = 0;
  std::vector<int64_t> writes;
  for (FingeringClick c :
       {FingeringClick::HideAll, FingeringClick::ShowAll, FingeringClick::ShowAll, FingeringClick::Right}) {
    f = clicked(f, c);
    if (auto s = fingering_to_store(f, stored)) {
      stored = *s;
      writes.push_back(*s);
    }
  }
  EXPECT_EQ(writes, (std::vector<int64_t>{7, 0, 2}));  // the second Show All stores nothing
  EXPECT_EQ(fingering_title(f), "Printed Fingerings: Covered");
  EXPECT_EQ(fingering_title({}), "Printed Fingerings");
  auto rows = fingering_rows(FingeringFilter{true, true, true}, false);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].label, "No vector fingerings detected on this score");
  EXPECT_TRUE(rows[0].note);  // a plain label, not a dimmed entry
  EXPECT_TRUE(rows[1].separator);
  for (std::size_t i = 2; i < rows.size(); ++i) EXPECT_FALSE(rows[i].note) << i;
  EXPECT_FALSE(rows[6].enabled);  // Hide All when all are hidden
  EXPECT_TRUE(rows[7].enabled);
  rows = fingering_rows({}, true);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_TRUE(rows[4].enabled);
  EXPECT_FALSE(rows[5].enabled);
  EXPECT_TRUE(rows[0].stays_open);
}

// The Voice Layers submenu: Show All selected without a solo, each voice's row in its colour (the
// dark theme's own, the light one of the other four).
TEST(ViewMenu, VoiceLayersRows) {
  const auto none = voice_layer_rows(std::nullopt, AppTheme::SonataGold);
  ASSERT_EQ(none.size(), 4u);
  EXPECT_EQ(none[0].label, "Show All");
  EXPECT_TRUE(none[0].selected);
  EXPECT_FALSE(none[0].ink);
  EXPECT_EQ(none[1].label, "Melody Only");
  EXPECT_EQ(none[2].label, "Bass Only");
  EXPECT_EQ(none[3].label, "Inner Only");
  EXPECT_EQ(none[2].ink, theme::rgb(0x19, 0x5F, 0xC3));
  const auto bass = voice_layer_rows(uint8_t{2}, AppTheme::DarkRosewood);
  EXPECT_FALSE(bass[0].selected);
  EXPECT_TRUE(bass[2].selected);
  EXPECT_EQ(bass[1].ink, theme::rgb(0xFF, 0x6B, 0x6B));
  EXPECT_EQ(bass[3].ink, theme::rgb(0xFF, 0xD9, 0x3D));
  EXPECT_EQ(voice_layer_color(3, AppTheme::Nocturn), theme::rgb(0xA0, 0x5F, 0x0F));
}

// As drawn, the lower part of the menu reads: the two mark filters, the timeline's switch, the
// printed fingerings, the transposition and the tapes' rows, the voice layers, then the comments
// panel, full screen and the room's users; the score map's entries follow the crop row.
TEST(ViewMenu, TheDrawnOrderPutsTheSubmenusAmongTheRows) {
  ViewContext c;
  c.menu.mode = AppMode::Room;
  c.menu.host = true;
  c.menu.document_open = true;
  c.has_pages = true;
  c.transposition_available = true;
  c.has_masking_tapes = true;
  std::vector<std::string> drawn;
  for (const ViewRow& r : view_menu(c))
    if (!r.row.separator) drawn.push_back(r.row.label);
  const auto at = [&](std::string_view label) {
    return std::find(drawn.begin(), drawn.end(), label) - drawn.begin();
  };
  const std::vector<std::string_view> order = {"Crop & Rotate Margins\u2026",
                                               "<score map>",
                                               "Guitar Tools",
                                               "Highlight Bar Being Played (Experimental)",
                                               "<score view>",
                                               "<recency>",
                                               "Rehearsal Timeline Scrubber\u2026",
                                               "<fingerings>",
                                               "Transpose\u2026",
                                               "Peek All",
                                               "Mask All",
                                               "<voice layers>",
                                               "Comments Panel",
                                               "Fullscreen",
                                               "Connected Users"};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    EXPECT_LT(at(order[i]), static_cast<std::ptrdiff_t>(drawn.size())) << order[i];
    EXPECT_EQ(at(order[i]) + 1 == at(order[i + 1]) || order[i] == "Guitar Tools", true)
        << order[i] << " then " << order[i + 1];
  }
  EXPECT_EQ(drawn.size(), std::set<std::string>(drawn.begin(), drawn.end()).size()) << "each drawn once";
}

TEST(ViewMenu, RowsFollowTheState) {
  ViewContext c;
  c.menu.mode = AppMode::Room;
  c.menu.document_open = true;
  c.has_pages = true;
  c.following = true;
  auto rows = view_menu(c);
  EXPECT_FALSE(find(rows, "Single Page")->row.enabled);
  EXPECT_EQ(find(rows, "Two Pages")->hover, "Following the presenter's page layout.");
  EXPECT_FALSE(find(rows, "Crop & Rotate Margins\u2026")->row.enabled);  // a guest
  EXPECT_EQ(find(rows, "Crop & Rotate Margins\u2026")->hover,
            "Only the room host can crop and rotate document margins.");
  EXPECT_NE(find(rows, "Connected Users"), nullptr);
  EXPECT_EQ(find(rows, "Transpose\u2026"), nullptr);
  EXPECT_EQ(find(rows, "Peek All"), nullptr);

  c.menu.host = true;
  c.following = false;
  c.two_page_gate_forbids = true;
  c.transposition_available = true;
  c.semitones = -3;
  c.has_masking_tapes = true;
  c.reading = ReadingState::NoNotation;
  c.secondary_toolbar = 2;
  rows = view_menu(c);
  EXPECT_TRUE(find(rows, "Single Page")->row.enabled);
  EXPECT_FALSE(find(rows, "Two Pages")->row.enabled);
  EXPECT_TRUE(find(rows, "Two Pages")->hover.starts_with("Two-Page presentation is unavailable"));
  EXPECT_TRUE(find(rows, "Crop & Rotate Margins\u2026")->row.enabled);
  EXPECT_NE(find(rows, "Transpose\u2026 (-3)"), nullptr);
  EXPECT_TRUE(find(rows, "Peek All")->row.enabled);
  EXPECT_TRUE(find(rows, "Violin Tools")->row.ticked);
  EXPECT_FALSE(find(rows, "Guitar Tools")->row.ticked);
  EXPECT_FALSE(find(rows, "Highlight Bar Being Played (Experimental)")->row.enabled);
  c.menu.timeline_past = true;
  EXPECT_FALSE(find(view_menu(c), "Mask All")->row.enabled);

  for (const auto& [n, label] : {std::pair<int8_t, const char*>{0, "Transpose\u2026"}, {2, "Transpose\u2026 (+2)"},
                                  {-3, "Transpose\u2026 (-3)"}, {-128, "Transpose\u2026 (-128)"}})
    EXPECT_EQ(transpose_label(n), label) << int(n);

  ViewContext empty;
  EXPECT_FALSE(find(view_menu(empty), "Rehearsal Timeline Scrubber\u2026")->row.enabled);
  empty.timeline_open = true;
  EXPECT_TRUE(find(view_menu(empty), "Rehearsal Timeline Scrubber\u2026")->row.enabled);
  EXPECT_TRUE(find(view_menu(empty), "Rehearsal Timeline Scrubber\u2026")->row.ticked);
}

// The page layout rows by the layout shown: the row of the layout shown is selected, and a click on
// it asks for nothing and leaves the menu open; the other row asks for its layout and closes it.
// A Book layout (a presenter's, followed) selects neither row.
TEST(ViewMenu, TheLayoutShownIsSelectedAndAClickOnItDoesNothing) {
  const struct {
    PageViewMode shown;
    bool single_selected, two_selected;
  } cases[] = {
      {PageViewMode::Single, true, false},
      {PageViewMode::TwoPage, false, true},
      {PageViewMode::Book, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.shown));
    ViewContext c;
    c.menu.document_open = true;
    c.has_pages = true;
    c.mode_shown = k.shown;
    const auto rows = view_menu(c);
    const ViewRow* single = find(rows, "Single Page");
    const ViewRow* two = find(rows, "Two Pages");
    ASSERT_TRUE(single && two);
    EXPECT_EQ(single->row.selected, k.single_selected);
    EXPECT_EQ(two->row.selected, k.two_selected);
    EXPECT_EQ(single->row.stays_open, k.single_selected);
    EXPECT_EQ(two->row.stays_open, k.two_selected);
    EXPECT_EQ(single->action, k.single_selected ? ViewAction::None : ViewAction::SinglePage);
    EXPECT_EQ(two->action, k.two_selected ? ViewAction::None : ViewAction::TwoPages);
    EXPECT_EQ(find(rows, "Cover Page Alone")->row.enabled, k.shown == PageViewMode::TwoPage);
  }
}

// The View menu as drawn: the filter submenus and the timeline entry after the separator under
// "Highlight Bar Being Played", the printed fingerings after the timeline entry, the voice layers
// closing that group, and "Comments Panel" and "Fullscreen" after its separator.
TEST(ViewMenu, TheSubmenusStandBetweenTheirRows) {
  ViewContext c;
  c.menu.document_open = true;
  c.has_pages = true;
  c.transposition_available = true;
  c.has_masking_tapes = true;
  std::vector<std::string> drawn;
  for (const ViewRow& r : view_menu(c)) drawn.push_back(r.row.separator ? "---" : r.row.label);
  const auto at = std::find(drawn.begin(), drawn.end(), "Highlight Bar Being Played (Experimental)");
  ASSERT_NE(at, drawn.end());
  const std::vector<std::string> tail(at, drawn.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Highlight Bar Being Played (Experimental)", "---", "<score view>",
                                            "<recency>", "Rehearsal Timeline Scrubber\u2026", "<fingerings>",
                                            "Transpose\u2026", "Peek All", "Mask All", "<voice layers>", "---",
                                            "Comments Panel", "Fullscreen"}));
  const auto crop = std::find(drawn.begin(), drawn.end(), "Crop & Rotate Margins\u2026");
  ASSERT_NE(crop, drawn.end());
  EXPECT_EQ(*(crop + 1), "<score map>");
}

}  // namespace
}  // namespace client::ui::chrome
