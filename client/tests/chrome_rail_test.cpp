/*
 * Checks the tool rail: which hubs it offers and in what order, how large its keys are, where it
 * sits, when its flyout opens or closes, and what replaces it in reduced mode. Positions live in a
 * map keyed by rail name; a rail without an entry is docked, and one with an entry is drawn at
 * that point, clamped to the screen. Grip functions edit the map and return whether the caller
 * should save, so a drag does not write settings on every movement. The flyout is worked out
 * afresh from one frame's input.
 */
#include <gtest/gtest.h>

#include "client/src/ui/chrome/rail.hpp"
#include "client/src/history/history_config.hpp"
#include "tests/support/run_tool.hpp"

namespace client::ui::chrome {
namespace {

using shared::instrument_profile::Instrument;
using shared::instrument_profile::InstrumentProfile;

// The views own no text, so the result is meant for use within the same expression as the hubs
// passed in.
std::vector<std::string_view> captions(const std::vector<RailHub>& hubs) {
  std::vector<std::string_view> out;
  for (const auto& h : hubs) out.push_back(h.caption);
  return out;
}

TEST(ToolRail, NamesAndHubsOrderedByProfile) {
  EXPECT_EQ(rail_name(std::nullopt), "main");
  EXPECT_EQ(rail_name(0), "guitar");
  EXPECT_EQ(rail_name(4), "favorites");
  struct Case {
    uint8_t rail;
    InstrumentProfile profile;
    std::vector<std::string_view> order;
  };
  // An empty profile gives the rail's default order. Guitar moves its own hub to the front of rail
  // 0, while Voice leaves that rail as it was.
  for (const Case& c : std::vector<Case>{
           {0, {}, {"Barres & Voices", "Fingering & Stamps", "Rhythm & Diagrams"}},
           {0, {Instrument::Guitar}, {"Rhythm & Diagrams", "Fingering & Stamps", "Barres & Voices"}},
           {0, {Instrument::Voice}, {"Barres & Voices", "Fingering & Stamps", "Rhythm & Diagrams"}},
           {3, {Instrument::Piano}, {"Pedaling & Touch", "Fingering & Hands", "Voicing & Harmony"}},
           {2, {Instrument::Strings}, {"Bow & Articulation", "Left Hand & Intonation", "Expression & Pulse"}},
           {2,
            {Instrument::Piano, Instrument::Guitar},
            {"Bow & Articulation", "Left Hand & Intonation", "Expression & Pulse"}},
       })
    EXPECT_EQ(captions(rail_hubs(c.rail, false, false, c.profile)), c.order) << int(c.rail);
  EXPECT_TRUE(rail_hubs(0, true, false, {}).empty());   // full-screen reading
  EXPECT_TRUE(rail_hubs(1, false, false, {}).empty());  // the music rail has plain keys
  // Index 2 is "Rhythm & Diagrams" in the default order. The next line shows the third argument
  // adding a tool at that hub's end.
  EXPECT_EQ(rail_hubs(0, false, false, {})[2].tools.size(), 5u);
  EXPECT_EQ(rail_hubs(0, false, true, {})[2].tools.back(), "PassageAudition");
  EXPECT_EQ(music_rail_tools(true).size(), 9u);
  EXPECT_EQ(erase_and_fix_hub().tools, (std::vector<std::string_view>{"Eraser", "BarFixer"}));
}

TEST(ToolRail, KeySizes) {
  // The results run from 26 on a short area to 36 on a tall one. Between them, fractions are
  // dropped, so 28.7 gives 28 and 31.7 gives 31.
  EXPECT_EQ(rail_key_size({8, 0, {}, false}, 900), 36);
  EXPECT_EQ(rail_key_size({0, 0, {}, false}, 300), 26);
  EXPECT_EQ(rail_key_size({0, 0, {}, false}, 380), 31);
  EXPECT_EQ(rail_key_size({0, 3, {}, true}, 500), 28);  // n = 13, F = 14 + 50 + 24 + 10 = 98, 402 / 14 = 28.7
  EXPECT_EQ(rail_key_size({0, 0, 2, false}, 260), 31);  // n = 6, F = 50 + 10 + 10 = 70, 190 / 6 = 31.7
  // The first flag takes 56 points off the bottom, 700 - 56 = 644, unless the second flag is set.
  EXPECT_EQ(rail_free_area(Rect{{0, 20}, {800, 700}}, true, false).max.y, 644);
  EXPECT_EQ(rail_free_area(Rect{{0, 20}, {800, 700}}, true, true).max.y, 700);
}

TEST(ToolRail, PlacementDockedDraggedAndClamped) {
  const Rect fa{{0, 20}, {1200, 780}}, screen{{0, 0}, {1200, 800}};
  RailPositions pos;
  auto p = rail_placement(pos, "main", fa, false, 36, screen, std::nullopt);
  EXPECT_TRUE(p.docked);
  // A docked place is the middle of the rail's left edge: y is the centre of 20 to 780, which is
  // 400.
  EXPECT_EQ(p.at, (Vec2{12, 400}));
  // The flag keeps 50 points free at the bottom, so the centre of 20 to 730 is 375.
  EXPECT_EQ(rail_placement(pos, "main", fa, true, 36, screen, std::nullopt).at, (Vec2{12, 375}));
  // A docked rail that fits stays centred; one taller than the free area keeps its top at the
  // area's top.
  EXPECT_EQ(rail_placement(pos, "main", fa, false, 36, screen, Vec2{44, 500}).at, (Vec2{12, 400}));
  // The rail's 800 points exceed the area's 760, so its centre is 20 + 800 / 2 = 420, which puts
  // its top at 20.
  EXPECT_EQ(rail_placement(pos, "main", fa, false, 26, screen, Vec2{34, 800}).at, (Vec2{12, 420}));
  EXPECT_EQ(rail_placement(pos, "main", fa, true, 26, screen, Vec2{34, 790}).at, (Vec2{12, 415}));
  pos["main"] = {2000, -50};
  p = rail_placement(pos, "main", fa, false, 36, screen, Vec2{44, 500});
  EXPECT_FALSE(p.docked);
  // A dragged place is the top left corner, clamped so that the whole rail shows: x is 1200 - 44 =
  // 1156 and y rises from -50 to 0.
  EXPECT_EQ(p.at, (Vec2{1156, 0}));
  EXPECT_EQ(rail_placement(pos, "main", fa, false, 36, screen, std::nullopt).at, (Vec2{1156, 0}));  // (s + 8, 0)
  // On a screen smaller than the rail the upper limit would be negative, so the top left corner
  // wins.
  EXPECT_EQ(rail_placement(pos, "main", fa, false, 36, Rect{{0, 0}, {30, 30}}, Vec2{44, 500}).at, (Vec2{0, 0}));
  EXPECT_TRUE(rail_placement(pos, "guitar", fa, false, 36, screen, std::nullopt).docked);  // per rail
}

// The grip's edits land in the settings file, which Python's json module reads back.
TEST(ToolRail, GripEditsTheStoredPositionsAsPythonReadsThem) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  history::HistoryConfig cfg;
  // A drag stores the given place plus the movement, here (42.5, 280), and returns false: nothing
  // is saved until the grip stops.
  EXPECT_FALSE(rail_grip_drag(cfg.rail_positions, "guitar", {12, 300}, {30.5f, -20}));
  EXPECT_FALSE(rail_grip_drag(cfg.rail_positions, "guitar", {42.5f, 280}, {10, 5}));
  EXPECT_TRUE(rail_grip_stopped(cfg.rail_positions, "guitar"));
  // There is no entry for "main" yet, so stopping its grip has nothing to save.
  EXPECT_FALSE(rail_grip_stopped(cfg.rail_positions, "main"));
  rail_grip_drag(cfg.rail_positions, "main", {12, 400}, {1, 1});
  const auto read = [&](const history::HistoryConfig& c) {
    const auto r = test_support::run_tool({"python3", "-c",
                                           "import json,sys; d=json.loads(sys.argv[1])['rail_positions']; "
                                           "print(';'.join(f'{k}={v[0]},{v[1]}' for k,v in sorted(d.items())))",
                                           history::write_history_json(c)});
    EXPECT_TRUE(r.ok()) << r.err;
    // If Python printed nothing, an empty string fails the comparison instead of indexing an empty
    // list.
    return r.out_lines().empty() ? std::string() : r.out_lines()[0];
  };
  EXPECT_EQ(read(cfg), "guitar=52.5,285.0;main=13.0,401.0");
  EXPECT_TRUE(rail_grip_double_click(cfg.rail_positions, "guitar"));
  EXPECT_FALSE(rail_grip_double_click(cfg.rail_positions, "guitar"));  // nothing to remove, nothing to save
  EXPECT_EQ(read(cfg), "main=13.0,401.0");
}

TEST(ToolRail, FlyoutOpensAndClosesByTheRules) {
  const Rect hub0{{12, 100}, {48, 136}}, fly{{54, 96}, {260, 300}};
  FlyoutInput in;
  in.hub_count = 3;
  in.hub_rects = {hub0};
  in.flyout_rect = fly;
  in.toggles = {0};
  in.pressed_at = Vec2{600, 600};  // the press that opened it lies outside, yet it stays this frame
  // Toggles count before the outside press, or the click that opens a flyout would close it in the
  // same frame.
  EXPECT_EQ(flyout_after(in), 0u);
  in = FlyoutInput{0, 3, {}, false, false, Vec2{600, 600}, fly, {hub0}, false};
  EXPECT_EQ(flyout_after(in), std::nullopt);  // a press outside closes it
  in.pressed_at = Vec2{100, 200};
  EXPECT_EQ(flyout_after(in), 0u);  // inside the flyout
  in.pressed_at = Vec2{20, 120};
  // A press on a hub key is left to that key's toggle; closing here as well would let the toggle
  // reopen the flyout.
  EXPECT_EQ(flyout_after(in), 0u);  // on a hub key
  // The press is removed so that Escape alone has to close the flyout.
  in.pressed_at.reset();
  in.escape = true;
  EXPECT_EQ(flyout_after(in), std::nullopt);
  in = FlyoutInput{0, 3, {0}, false, false, {}, fly, {hub0}, false};
  EXPECT_EQ(flyout_after(in), std::nullopt);  // toggling the open hub closes it
  // An index equal to hub_count stands for the extra "Erase & Fix" hub, so 3 is valid here while 9
  // below is not.
  in.toggles = {3};
  EXPECT_EQ(flyout_after(in), 3u);  // "Erase & Fix" replaces it
  in.toggles = {};
  in.picked = true;
  EXPECT_EQ(flyout_after(in), std::nullopt);
  in = FlyoutInput{9, 3, {}, false, false, {}, {}, {}, false};
  EXPECT_EQ(flyout_after(in), std::nullopt);  // an index out of range
  in = FlyoutInput{1, 3, {}, false, false, {}, {}, {}, true};
  EXPECT_EQ(flyout_after(in), std::nullopt);  // reduced mode
  // The flyout starts 6 points right of the rail, 60 + 6 = 66, and 4 above the hub key, 100 - 4 =
  // 96.
  EXPECT_EQ(flyout_anchor(Rect{{12, 50}, {60, 700}}, hub0), (Vec2{66, 96}));
  // Without a measured rail there is no usable place, which the infinite x signals.
  EXPECT_TRUE(std::isinf(flyout_anchor(std::nullopt, hub0).x));
}

TEST(ToolRail, CompanionsAndCorner) {
  const Rect fa{{0, 20}, {1200, 780}};
  // The key goes 6 points below the rail if it fits there: 506 + 36 = 542 is within 780.
  EXPECT_EQ(metronome_key_anchor(Rect{{12, 100}, {60, 500}}, 36, fa), (Vec2{12, 506}));
  // Below this rail the key would end at 746 + 36 = 782, past 780, so it moves to the right of the
  // rail, level with its top.
  EXPECT_EQ(metronome_key_anchor(Rect{{12, 100}, {60, 740}}, 36, fa), (Vec2{66, 100}));
  const Rect key{{0, 0}, {36, 36}};
  // The corner is a 15 point square at the key's bottom right, from 36 - 15 = 21.
  EXPECT_EQ(hub_corner_rect(key), (Rect{{21, 21}, {36, 36}}));
  EXPECT_EQ(hub_corner_triangle(key)[1], (Vec2{26.5f, 32}));
}

TEST(ToolRail, ReducedModeKeys) {
  EXPECT_FALSE(rail_reduced(false, false));
  EXPECT_TRUE(rail_reduced(true, false));
  EXPECT_TRUE(rail_reduced(false, true));
  const Rect fa{{0, 20}, {1200, 780}};
  const ReducedPlaces at = reduced_places(fa);
  // The room key sits at the free area's vertical centre, 400, and the audition key 50 points
  // above it.
  EXPECT_EQ(at.audition, (Vec2{12, 350}));
  EXPECT_EQ(at.room, (Vec2{12, 400}));
  EXPECT_EQ(at.metronome, (Vec2{12, 400}));
  // Below the room key while the free area reaches 50 points under it, else beside it.
  EXPECT_EQ(reduced_metronome_beside_room(Rect{{12, 382}, {56, 430}}, fa), (Vec2{12, 436}));
  EXPECT_EQ(reduced_metronome_beside_room(Rect{{12, 682}, {56, 730}}, fa), (Vec2{12, 736}));
  // One point decides it: 730 + 50 = 780 still fits, 731 + 50 = 781 does not.
  EXPECT_EQ(reduced_metronome_beside_room(Rect{{12, 682}, {56, 731}}, fa), (Vec2{62, 682}));
  struct Case {
    bool fullscreen;
    SecondaryRail rail;
    bool locked, experimental, shown;
  };
  // Each hidden case breaks one condition: rail 4, no rail, full screen, not locked, not
  // experimental. The optional rail is built from uint8_t so that 0 means a rail and not an absent
  // one.
  for (const Case& c : {Case{false, uint8_t{0}, true, true, true}, Case{false, uint8_t{3}, true, true, true},
                        Case{false, uint8_t{4}, true, true, false}, Case{false, std::nullopt, true, true, false},
                        Case{true, uint8_t{1}, true, true, false}, Case{false, uint8_t{1}, false, true, false},
                        Case{false, uint8_t{1}, true, false, false}})
    EXPECT_EQ(viewer_audition_shown(c.fullscreen, c.rail, c.locked, c.experimental), c.shown)
        << c.fullscreen << " " << int(c.rail.value_or(9)) << " " << c.locked << c.experimental;
}

}  // namespace
}  // namespace client::ui::chrome

namespace client::ui::chrome {
namespace {

TEST(ToolRail, ResetToolbarPositionsClearsEveryStoredPlace) {
  using Place = std::optional<std::array<float, 2>>;
  // What each save found stored: the rail places, and whether the notation toolbar's place was.
  struct Saved {
    // Recorded inside the save callback, so the test sees what would be written at that moment and
    // not just the final state.
    std::size_t rails;
    bool notation;
    // Comparing the two vectors of saves needs equality on their elements.
    bool operator==(const Saved&) const = default;
  };
  struct Case {
    const char* name;
    bool notation_stored;
    std::vector<Saved> saves;
  };
  // The rail places must be gone by the first save. A stored notation place is still there at that
  // point, so clearing it takes a second save.
  for (const Case& c : {Case{"a stored notation place: saved twice", true, {{0, true}, {0, false}}},
                        Case{"none stored: saved once", false, {{0, false}}}}) {
    RailPositions rails{{"main", {40, 50}}, {"piano", {1, 2}}};
    Place stored, current = std::array<float, 2>{5, 5};
    if (c.notation_stored) stored = std::array<float, 2>{300, 20};
    std::vector<Saved> saves;
    // The lambda captures by reference; copies would show the values from before the reset at both
    // saves.
    reset_toolbar_positions(rails, stored, current, [&] { saves.push_back({rails.size(), stored.has_value()}); });
    EXPECT_EQ(saves, c.saves) << c.name;
    EXPECT_TRUE(rails.empty()) << c.name;
    EXPECT_FALSE(stored) << c.name;
    // The place in use is cleared even when none was stored.
    EXPECT_FALSE(current) << c.name;
  }
}

}  // namespace
}  // namespace client::ui::chrome
