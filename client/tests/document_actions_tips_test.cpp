/*
 * Tests the tips shown on the tool rails: how a tip's text becomes the key it is remembered by,
 * which tips a rail holds, and when its bar shows. A rail's tips are joined from the banks of its
 * tools. The ledger keeps seen keys and an open flag for each rail, and these decide with the
 * overall switch whether the bar is visible. Closing a rail records its tips as seen, so a tip
 * added later brings the bar back. The last test reads the ledger from settings JSON.
 */
#include <gtest/gtest.h>

#include "base/src/platform_words.hpp"
#include "client/src/document_actions/tips.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/history/history_config.hpp"

namespace {

using namespace client::document_actions;
using client::tools::ToolType;

const std::vector<std::string> kNoFavorites;

TEST(Tips, KeysDropTheBulbAndTheSpace) {
  EXPECT_EQ(client::ui::toolbar::tip_text(tip_text(1)), "Scroll with the mouse wheel or trackpad to move through the score.");
  EXPECT_EQ(client::ui::toolbar::tip_text("  \xF0\x9F\x92\xA1  Words"), "Words");
  TipLedger ledger;
  // The seen set holds keys, without bulb and space, while new_tips is handed full texts, so the
  // ledger has to reduce each text to its key before comparing.
  ledger["main"].seen = {"Scroll with the mouse wheel or trackpad to move through the score."};
  auto fresh = ledger.new_tips("main", set_tips("main", kNoFavorites));
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), tip_text(1)), 0);
  EXPECT_EQ(fresh.front(), tip_text(15));  // the Eraser leads the main rail
}

// The tips that name the command key name both platforms' keys, in the words every platform shows.
TEST(Tips, TheCommandKeyTipsNameBothKeys) {
  const char* const both[][2] = {
      {"2", "\U0001F4A1 Hold Ctrl (or Cmd) and scroll the mouse wheel to zoom in and out smoothly."},
      {"3", "\U0001F4A1 Press Ctrl+0 (or Cmd+0) to reset the document zoom to 100%."},
      {"12", "\U0001F4A1 Ctrl+Z (or Cmd+Z) undoes the last mark; Ctrl+Shift+Z (or Cmd+Shift+Z) brings it back."},
      {"17", "\U0001F4A1 Erased the wrong thing? Ctrl+Z (or Cmd+Z) puts it straight back."},
  };
  for (const auto& [n, text] : both) EXPECT_EQ(std::string(tip_text(std::stoi(n))), text) << n;
}

TEST(Tips, RailsJoinTheirToolsBanksOnce) {
  auto main = set_tips("main", kNoFavorites);
  // Eraser, Bar Fixer, the common tools, then None: 3 + 5 + new ones from the common tools.
  EXPECT_EQ(main.front(), tip_text(15));
  EXPECT_EQ(main[3], tip_text(7));
  for (auto tip : main) EXPECT_EQ(std::count(main.begin(), main.end(), tip), 1) << tip;
  EXPECT_EQ(set_tips("piano", kNoFavorites).front(), tip_text(50));
  const std::vector<std::string> favorites = {"staff", "no_such_tool", "pen"};
  // A name that is no tool is dropped, the favourites keep their stored order, and None is added
  // last.
  EXPECT_EQ(set_tools("favorites", favorites), (std::vector<ToolType>{ToolType::Staff, ToolType::Pen, ToolType::None}));
  auto tips = set_tips("favorites", favorites);
  EXPECT_EQ(tips.front(), tip_text(34));
  EXPECT_EQ(tips.size(), 3u + 5u + 6u);  // staff 3, pen 5, None 8 minus 7 and 8 already in
}

TEST(TipBar, SwitchedOffItIsClosedEverywhere) {
  TipSettings s;
  s.show_tip_bar = false;
  s.ledger["main"].open = true;
  for (auto rail : tip_rails()) EXPECT_FALSE(tip_bar_open_here(s, rail, kNoFavorites)) << rail;
  s.show_tip_bar = true;
  EXPECT_TRUE(tip_bar_open_here(s, "music", kNoFavorites));  // no entry yet
}

TEST(TipBar, ANewFavouriteReopensTheClosedFavouritesRail) {
  TipSettings s;
  std::vector<std::string> favorites = {"pen"};
  // Closing marks the pen's tips as seen, so the deck that follows is the plain pen bank. Adding
  // hairpin brings in the unseen tips 29 and 30, which reopen the bar and go to the front of the
  // deck although the pen is still the tool in hand. Index 2 is past them and so not new.
  close_tip_bar_here(s, "favorites", favorites);
  EXPECT_FALSE(tip_bar_open_here(s, "favorites", favorites));
  EXPECT_TRUE(tip_deck(s, "favorites", ToolType::Pen, favorites) == tool_bank(ToolType::Pen));
  favorites.push_back("hairpin");
  EXPECT_TRUE(tip_bar_open_here(s, "favorites", favorites));
  auto deck = tip_deck(s, "favorites", ToolType::Pen, favorites);
  ASSERT_GE(deck.size(), 2u);
  EXPECT_EQ(deck[0], tip_text(29));
  EXPECT_EQ(deck[1], tip_text(30));
  EXPECT_TRUE(current_tip_is_new(s, "favorites", ToolType::Pen, favorites, 0));
  EXPECT_FALSE(current_tip_is_new(s, "favorites", ToolType::Pen, favorites, 2));
  // The View menu opens it again where everything was seen.
  close_tip_bar_here(s, "favorites", favorites);
  // With everything seen, it is the open flag alone that shows the bar, and the second toggle
  // takes it away again.
  toggle_tip_bar_here(s, "favorites", favorites);
  EXPECT_TRUE(tip_bar_open_here(s, "favorites", favorites));
  toggle_tip_bar_here(s, "favorites", favorites);
  EXPECT_FALSE(tip_bar_open_here(s, "favorites", favorites));
}

// The ledger's own answer to whether the bar shows on a rail, case by case, and its close: the
// rail's tips become its whole seen set (an earlier set is replaced, not merged) and it is no
// longer open.
TEST(TipLedgerRules, VisibleCloseAndNewTips) {
  const std::vector<std::string_view> tips = {tip_text(1), tip_text(2)};
  const std::vector<std::string_view> none;
  TipLedger seen_both;
  seen_both.close("main", tips);
  TipLedger seen_one;
  seen_one["main"].seen = {client::history::tip_key(tip_text(1))};
  TipLedger opened = seen_both;
  opened["main"].open = true;
  TipLedger other_rail;
  other_rail.close("piano", tips);
  const TipLedger empty;
  // The rows fix the order of the rule: the switch being off hides the bar, then a missing entry
  // shows it, then an open flag shows it, and otherwise it shows when some tip is unseen. Ledgers
  // and tip lists are held by reference, so they must outlive the table.
  struct Case {
    const char* name;
    const TipLedger& ledger;
    const std::vector<std::string_view>& tips;
    bool switch_on;
    bool visible;
  } cases[] = {
      {"switched off", empty, tips, false, false},
      {"switched off over an open entry", opened, tips, false, false},
      {"an empty ledger", empty, tips, true, true},
      {"no entry for the rail", other_rail, tips, true, true},
      {"opened again", opened, tips, true, true},
      {"no tips on a closed rail", seen_both, none, true, false},
      {"every tip seen", seen_both, tips, true, false},
      {"one tip not seen", seen_one, tips, true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ledger.visible("main", c.tips, c.switch_on), c.visible) << c.name;
  // A rail without an entry shows its bar and yet has no new tips, because new is measured against
  // what was seen on that rail before.
  EXPECT_TRUE(other_rail.new_tips("main", tips).empty()) << "no entry: nothing is new";
  EXPECT_EQ(seen_one.new_tips("main", tips), (std::vector<std::string_view>{tip_text(2)}));
  TipLedger l = opened;
  l["main"].seen.insert("an old tip");
  l.close("main", std::vector<std::string_view>{tip_text(3)});
  EXPECT_EQ(l.at("main").seen, (std::set<std::string>{client::history::tip_key(tip_text(3))}));
  EXPECT_FALSE(l.at("main").open);
}

TEST(TipBar, TheMigrationRunsOnceAndSeedsEveryRail) {
  TipSettings s;
  s.migrated = false;
  s.show_tip_bar = false;
  // The migration turns the bar on but leaves the rails closed, which with the switch on means
  // that their tips were entered as seen. All six rails together cost one save.
  migrate_tip_ledger(s, kNoFavorites);
  EXPECT_TRUE(s.migrated);
  EXPECT_TRUE(s.show_tip_bar);
  EXPECT_EQ(s.ledger.size(), 6u);
  for (auto rail : tip_rails()) EXPECT_FALSE(tip_bar_open_here(s, rail, kNoFavorites)) << rail;
  EXPECT_EQ(s.saves, 1u);
  // The bar is switched off after the migration and must stay off: with migrated set, a second run
  // changes nothing and saves nothing.
  s.show_tip_bar = false;
  migrate_tip_ledger(s, kNoFavorites);
  EXPECT_EQ(s.saves, 1u);
  EXPECT_FALSE(s.show_tip_bar);
}

TEST(TipLedgerSettings, ReadsBothFormsAndRefusesARepeatedKey) {
  auto read = [](const std::string& ledger) {
    return client::history::read_history_json(R"({"username":"","items":[],"tip_ledger":)" + ledger + "}");
  };
  // A missing seen list reads as an empty set, and the order of a given one does not matter.
  auto object = read(R"({"main":{"open":true},"piano":{"seen":["b","a"],"open":false}})");
  ASSERT_TRUE(object) << object.error();
  EXPECT_TRUE(object->tip_ledger.at("main").seen.empty());
  EXPECT_TRUE(object->tip_ledger.at("main").open);
  EXPECT_EQ(object->tip_ledger.at("piano").seen, (std::set<std::string>{"a", "b"}));
  // The array form holds the same entry by position: the seen list, then the open flag.
  auto array = read(R"({"music":[["x"],true]})");
  ASSERT_TRUE(array) << array.error();
  EXPECT_TRUE(array->tip_ledger.at("music").open);
  EXPECT_EQ(array->tip_ledger.at("music").seen, std::set<std::string>{"x"});
  // A repeated key fails the whole read; neither of its two values is picked.
  EXPECT_FALSE(read(R"({"main":{"open":true,"open":false}})"));
}

}  // namespace
