/*
 * Tests the pedal in two halves: turning key events into actions, and applying actions to the
 * pages. take_pedal_keys removes the events it claims from the frame's list and returns the
 * actions they fire, with a filter state that lives on between calls; learn_pedal_key claims a
 * press to make a new binding instead. apply_action then moves the position in PedalPages and may
 * leave a scroll request and a flash, which tick_flash ends and flash_opacity fades. The halves
 * meet only in PedalAction, so each is tested without the other.
 */
#include <gtest/gtest.h>

#include "client/src/canvas/pedal_step.hpp"

namespace client::canvas::pedal {
namespace {

// Without the cover, the default six pages pair up as {0, 1}, {2, 3}, {4, 5}.
PedalPages two_pages(std::size_t current, bool cover, std::size_t count = 6) {
  PedalPages p;
  p.current = current;
  p.page_count = count;
  p.view = canvas::BoardView{canvas::PageViewMode::TwoPage, cover};
  return p;
}

// Half pages in spreads: the pedal walks the pages of the spread shown and turns the spread only
// when it leaves it. With the cover alone the spreads are {0}, {1, 2}, {3, 4}, {5}.
TEST(PedalActions, HalfPagesWalkTheSpreadThenTurnIt) {
  // The expected state after the action. pedal_page is where the pedal stands, while current moves
  // only when the spread turns, so the two differ inside a spread.
  struct Step {
    PedalAction action;
    std::size_t pedal_page;
    std::size_t current;
    bool turned;
  };
  struct Case {
    const char* name;
    bool cover;
    std::size_t start;
    std::vector<Step> steps;
  };
  // Traced without cover: from 0 the pedal steps to 1, still in {0, 1}, so current stays 0. The
  // next step reaches 2 in {2, 3} and turns. Stepping back lands on 1 and current becomes 1, not
  // 0: it takes the page stepped to, which need not be the first of its spread.
  const Case cases[] = {
      {"without cover",
       false,
       0,
       {{PedalAction::NextHalfPage, 1, 0, false},
        {PedalAction::NextHalfPage, 2, 2, true},
        {PedalAction::PreviousHalfPage, 1, 1, true}}},
      {"with cover",
       true,
       0,
       {{PedalAction::NextHalfPage, 1, 1, true},
        {PedalAction::NextHalfPage, 2, 1, false},
        {PedalAction::NextHalfPage, 3, 3, true},
        {PedalAction::PreviousHalfPage, 2, 2, true}}},
      {"clamped at the end", true, 5, {{PedalAction::NextHalfPage, 5, 5, false}}},
  };
  for (const Case& c : cases) {
    PedalPages p = two_pages(c.start, c.cover);
    for (const Step& s : c.steps) {
      // Cleared so that a request found afterwards belongs to this step; in "with cover" the first
      // step turns and the second must not.
      p.scroll_request.reset();
      apply_action(p, s.action, true, 100);
      EXPECT_EQ(pedal_page(p), s.pedal_page) << c.name;
      EXPECT_EQ(p.current, s.current) << c.name;
      EXPECT_EQ(p.scroll_request.has_value(), s.turned) << c.name;
      // Expected even for the step clamped at the last page, where nothing moves. It has to be an
      // ASSERT, since the next lines dereference the flash.
      ASSERT_TRUE(p.flash.has_value());
      EXPECT_EQ(p.flash->page, s.pedal_page) << c.name;
      EXPECT_EQ(p.flash->forward, s.action == PedalAction::NextHalfPage) << c.name;
    }
  }
}

TEST(PedalActions, SinglePagesScrollByHalfTheBoardAndWholePagesTurn) {
  PedalPages p;
  p.page_count = 4;
  apply_action(p, PedalAction::NextHalfPage, false, 0);
  apply_action(p, PedalAction::NextHalfPage, false, 0);
  apply_action(p, PedalAction::PreviousHalfPage, false, 0);
  // Half pages add up without turning the page: 0.5 + 0.5 - 0.5 = 0.5.
  EXPECT_FLOAT_EQ(p.pending_scroll, 0.5f);
  EXPECT_FALSE(p.flash.has_value()) << "no flash without visual feedback";
  apply_action(p, PedalAction::LastPage, true, 0);
  EXPECT_EQ(p.current, 3u);
  EXPECT_EQ(p.scroll_request, std::optional<std::size_t>(3));
  EXPECT_TRUE(p.flash->forward);
  apply_action(p, PedalAction::PreviousPage, true, 0);
  EXPECT_EQ(p.current, 2u);
  EXPECT_FALSE(p.flash->forward);
  apply_action(p, PedalAction::FirstPage, true, 0);
  EXPECT_EQ(p.current, 0u);
  // The flash left by FirstPage has to go first; only then does the check show that the metronome
  // sets none, even with visual feedback on.
  p.flash.reset();
  apply_action(p, PedalAction::ToggleMetronome, true, 0);
  EXPECT_FALSE(p.flash.has_value());
}

TEST(PedalActions, FlashEndsAfterSixHundredMilliseconds) {
  struct Case {
    std::uint64_t after;
    bool shows;
  };
  // The flash starts at 1000, so a tick at 1600 still keeps it and one at 1601 drops it.
  // tick_flash both reports this and clears the flash, hence the two checks.
  for (const Case c : {Case{250, true}, Case{425, true}, Case{600, true}, Case{601, false}}) {
    PedalPages p;
    p.page_count = 2;
    apply_action(p, PedalAction::NextPage, true, 1000);
    EXPECT_EQ(tick_flash(p, 1000 + c.after), c.shows) << c.after;
    EXPECT_EQ(p.flash.has_value(), c.shows) << c.after;
  }
}

using platform::shell::Key;
using platform::shell::KeyEvent;
namespace key = shared::pedal::key;

// Note the order of the flags: a shifted press that is no repeat is ev(k, true, false, true).
KeyEvent ev(Key k, bool pressed, bool repeat = false, bool shift = false) {
  KeyEvent e;
  e.key = k;
  e.pressed = pressed;
  e.repeat = repeat;
  e.modifiers.shift = shift;
  return e;
}

TEST(PedalKeyStep, ToolkitKeysMapToPedalKeys) {
  // Letters become lower-case characters whatever the toolkit calls them. Keys such as F5 and
  // Escape carry the toolkit's own number, so a binding to them depends on the values of that
  // enum.
  const std::pair<Key, StandardPedalKey> rows[] = {
      {Key::PageDown, key::PageDown{}},
      {Key::ArrowLeft, key::ArrowLeft{}},
      {Key::Backspace, key::Backspace{}},
      {Key::Num7, key::Char{U'7'}},
      {Key::Q, key::Char{U'q'}},
      {Key::A, key::Char{U'a'}},
      {Key::F5, key::RawKeyCode{static_cast<std::uint32_t>(Key::F5)}},
      {Key::Escape, key::RawKeyCode{static_cast<std::uint32_t>(Key::Escape)}},
  };
  for (const auto& [k, want] : rows) EXPECT_EQ(pedal_key(k), want) << platform::shell::key_name(k);
}

// Which presses the pedal takes out of the frame's keys, and what they fire.
TEST(PedalKeyStep, TakesBoundPressesUnlessSomethingElseWantsThem) {
  // Binding to None replaces the default action of Space, and the press is then left for the board
  // instead of being swallowed.
  PedalConfig space_none = PedalConfig::desktop_default();
  space_none.bind(key::Space{}, PedalAction::None);
  const PedalConfig plain = PedalConfig::desktop_default();
  struct Case {
    const char* name;
    const PedalConfig* config;
    KeyGate gate;
    std::vector<KeyEvent> keys;
    std::vector<PedalAction> fired;
    std::size_t left;  // events left for the board
  };
  // Taking an event and firing an action are separate. The release of Page Down is taken but fires
  // nothing, and the debounced Page Up is also removed, so it does not fall through to the board.
  const Case cases[] = {
      {"page down", &plain, {}, {ev(Key::PageDown, true), ev(Key::PageDown, false)}, {PedalAction::NextPage}, 0},
      {"text field has the keys", &plain, {.keyboard_taken = true}, {ev(Key::PageDown, true)}, {}, 1},
      {"shift held", &plain, {}, {ev(Key::PageDown, true, false, true)}, {}, 1},
      {"space bound to none stays", &space_none, {}, {ev(Key::Space, true)}, {}, 1},
      {"space used by the board", &plain, {.space_free = false}, {ev(Key::Space, true)}, {}, 1},
      {"backspace with a selection", &plain, {.backspace_free = false}, {ev(Key::Backspace, true)}, {}, 1},
      {"backspace free", &plain, {}, {ev(Key::Backspace, true)}, {PedalAction::PreviousPage}, 0},
      {"unbound letter stays", &plain, {}, {ev(Key::Q, true)}, {}, 1},
      {"two presses in one frame are debounced",
       &plain,
       {},
       {ev(Key::PageDown, true), ev(Key::PageUp, true)},
       {PedalAction::NextPage},
       0},
  };
  for (const Case& c : cases) {
    // A fresh filter for each row: it remembers held keys and earlier presses, and as every row
    // runs at time 1000, a shared one could debounce the rows after the first.
    PedalFilterState filter;
    std::vector<KeyEvent> keys = c.keys;
    EXPECT_EQ(take_pedal_keys(keys, filter, *c.config, c.gate, 1000), c.fired) << c.name;
    EXPECT_EQ(keys.size(), c.left) << c.name;
  }
}

TEST(PedalKeyStep, KeyUpsReachTheFilterEvenWhenLeftToATextField) {
  const PedalConfig config = PedalConfig::desktop_default();
  // Shared by both calls on purpose, so the release at 100 meets the press recorded at 0.
  PedalFilterState filter;
  std::vector<KeyEvent> down = {ev(Key::PageDown, true)};
  ASSERT_EQ(take_pedal_keys(down, filter, config, {}, 0).size(), 1u);
  std::vector<KeyEvent> up = {ev(Key::PageDown, false)};
  take_pedal_keys(up, filter, config, {.keyboard_taken = true}, 100);
  EXPECT_EQ(up.size(), 1u) << "the text field gets the key-up";
  EXPECT_TRUE(filter.held_keys.empty()) << "but the pedal no longer counts the key as held";
}

TEST(PedalKeyStep, LearningBindsTheFirstFreshPress) {
  PedalConfig config = PedalConfig::desktop_default();
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;
    bool learned;
    std::optional<PedalAction> action;  // of the learned key afterwards
    std::size_t left;
  };
  // There are three outcomes: no result while no fresh press has come, a result without a config
  // when learning is cancelled, and a result with the new config. In the row with Q and W, the
  // press and release of Q are taken and the press of W stays, which leaves 1.
  const Case cases[] = {
      {"nothing pressed", {ev(Key::Q, false)}, false, {}, 1},
      {"escape cancels", {ev(Key::Escape, true), ev(Key::Escape, false)}, true, {}, 0},
      {"tab cancels", {ev(Key::Tab, true)}, true, {}, 0},
      {"a repeat is not learned", {ev(Key::Q, true, true)}, false, {}, 1},
      {"a new letter turns forward",
       {ev(Key::Q, true), ev(Key::Q, false), ev(Key::W, true)},
       true,
       PedalAction::NextPage,
       1},
      {"space keeps turning forward", {ev(Key::Space, true)}, true, PedalAction::NextPage, 0},
      {"a backward key stays backward", {ev(Key::ArrowLeft, true)}, true, PedalAction::PreviousPage, 0},
  };
  for (const Case& c : cases) {
    std::vector<KeyEvent> keys = c.keys;
    const std::optional<Learned> l = learn_pedal_key(keys, config);
    EXPECT_EQ(l.has_value(), c.learned) << c.name;
    EXPECT_EQ(keys.size(), c.left) << c.name;
    // Rows that learn nothing end here, as the checks below dereference the result.
    if (!l) continue;
    EXPECT_EQ(l->config.has_value(), c.action.has_value()) << c.name;
    // The new binding is read from the returned config, and a cancelled learning has none.
    if (l->config) {
      EXPECT_EQ(l->config->action_for(l->key), c.action) << c.name;
    }
  }
  // A key bound to None learns to turn forward.
  config.bind(key::Char{U'n'}, PedalAction::None);
  // N does have a binding, but None gives no direction to keep, so it is treated like a new key
  // and not like ArrowLeft, which stays backward.
  std::vector<KeyEvent> keys = {ev(Key::N, true)};
  EXPECT_EQ(learn_pedal_key(keys, config)->config->action_for(key::Char{U'n'}), PedalAction::NextPage);
}

TEST(PedalActions, BadgeIsWholeFor250MillisecondsAndGoneAt600) {
  // The fade lasts from 250 to 600, so 425 is halfway: (600 - 425) / 350 = 0.5. Times outside are
  // clamped: -40, before the flash began, gives full opacity and 900 gives none. At 600 the badge
  // is already invisible, though tick_flash still keeps the flash for that moment.
  const std::pair<std::int64_t, float> rows[] = {{-40, 1.0f}, {0, 1.0f},   {250, 1.0f},
                                                 {425, 0.5f}, {600, 0.0f}, {900, 0.0f}};
  for (const auto& [t, opacity] : rows) EXPECT_NEAR(flash_opacity(t), opacity, 1e-6) << t;
}

}  // namespace
}  // namespace client::canvas::pedal
