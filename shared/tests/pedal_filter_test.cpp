/*
 * Checks how pedal keys are labelled, bound to actions and filtered into page turns. A config
 * holds the bindings and switches, while a separate filter state remembers the held keys and the
 * time of the last fired action. Each event passes through the state together with a config and
 * yields an action or nothing, so results depend on the events before it. Times are supplied by
 * the test, and no real clock is read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/src/pedal/pedal_config.hpp"

namespace shared::pedal {
namespace {

using A = PedalAction;

// Upper-casing can lengthen a character: U+00DF becomes two letters and U+0390 becomes three code
// points, so a one-to-one mapping would fail these rows.
TEST(PedalKeys, LabelsNameEveryKeyAndUpperCaseCharactersInFull) {
  // The character rows are Python's str.upper() of the same characters.
  const std::pair<StandardPedalKey, std::string> rows[] = {
      {key::PageDown{}, "Page Down"},
      {key::PageUp{}, "Page Up"},
      {key::ArrowDown{}, "Down Arrow"},
      {key::ArrowUp{}, "Up Arrow"},
      {key::ArrowRight{}, "Right Arrow"},
      {key::ArrowLeft{}, "Left Arrow"},
      {key::Space{}, "Space"},
      {key::Enter{}, "Enter"},
      {key::Backspace{}, "Backspace"},
      {key::Char{U'q'}, "Key 'Q'"},
      {key::Char{U'1'}, "Key '1'"},
      {key::Char{U'\u00df'}, "Key 'SS'"},
      {key::Char{U'\u00e9'}, "Key '\u00c9'"},
      {key::Char{U'\u0149'}, "Key '\u02bcN'"},
      {key::Char{U'\ufb01'}, "Key 'FI'"},
      {key::Char{U'\u0390'}, "Key '\u0399\u0308\u0301'"},
      {key::RawKeyCode{70}, "Key code 70"},
  };
  for (const auto& [k, text] : rows) EXPECT_EQ(label(k), text) << text;
}

// A key matches only when both its kind and its payload agree: raw code 8 is bound, 7 is not.
TEST(PedalKeys, BindingsLookUpBindAndUnbindByKeyAndPayload) {
  PedalConfig c;
  c.key_bindings = {{key::Char{U'b'}, A::NextPage}, {key::RawKeyCode{8}, A::LastPage}, {key::Space{}, A::None}};
  EXPECT_EQ(c.action_for(key::Char{U'a'}), std::nullopt);
  EXPECT_EQ(c.action_for(key::RawKeyCode{7}), std::nullopt);
  EXPECT_EQ(c.action_for(key::RawKeyCode{8}), A::LastPage);
  EXPECT_EQ(c.action_for(key::Space{}), A::None) << "bound to nothing is not unbound";

  // Rebinding a known key changes its entry in place, and a new key goes to the end, so the order
  // of the list is part of the check.
  c.bind(key::Char{U'b'}, A::PreviousPage);
  c.bind(key::Enter{}, A::FirstPage);
  const std::vector<PedalBinding> bound = {{key::Char{U'b'}, A::PreviousPage},
                                           {key::RawKeyCode{8}, A::LastPage},
                                           {key::Space{}, A::None},
                                           {key::Enter{}, A::FirstPage}};
  EXPECT_EQ(c.key_bindings, bound);

  // The list is filled directly here because bind would replace the entry instead of adding a
  // second. Unbinding must drop both copies, leaving three of five; a leftover one would still
  // answer the lookup below.
  c.key_bindings.emplace_back(key::Char{U'b'}, A::NextPage);
  c.unbind(key::Char{U'b'});
  EXPECT_EQ(c.key_bindings.size(), 3u);
  EXPECT_EQ(c.action_for(key::Char{U'b'}), std::nullopt);
}

// One event of a sequence and what the filter should give for it.
struct Ev {
  StandardPedalKey key;
  bool pressed;
  bool repeat;
  std::uint64_t at_ms;
  // Empty means the event must fire nothing.
  std::optional<A> fired;
};

// The default debounce shows as 450 ms: a gap of 449 is refused and 450 fires. It is shared by all
// keys and counted from the last fired action, so Page Down also holds back Page Up. Being held is
// a separate bar: a second down after 900 ms still does nothing without an up between. With a
// clock going from 5000 to 10, plain unsigned subtraction would wrap to a huge gap and fire.
TEST(PedalFilter, SequencesOfPressesFireDebouncedActions) {
  // Each variant is a copy of the default that differs in one setting, so a row's result can be
  // traced to that setting.
  const PedalConfig plain;
  PedalConfig repeats = plain;
  repeats.suppress_key_repeat = false;
  PedalConfig off = plain;
  off.enabled = false;
  PedalConfig none_space = plain;
  none_space.bind(key::Space{}, A::None);
  struct Case {
    const char* name;
    const PedalConfig* config;
    std::vector<Ev> events;
  };
  const key::PageDown pd;
  const key::PageUp pu;
  const Case cases[] = {
      {"repeat ignored, re-press after the debounce fires",
       &plain,
       {{pd, true, false, 1000, A::NextPage},
        {pd, true, true, 1100, {}},
        {pd, false, false, 1200, {}},
        {pd, true, false, 1500, A::NextPage}}},
      {"re-press inside the debounce does nothing",
       &plain,
       {{pd, true, false, 1000, A::NextPage}, {pd, false, false, 1100, {}}, {pd, true, false, 1200, {}}}},
      {"exactly the debounce apart fires",
       &plain,
       {{pd, true, false, 0, A::NextPage}, {pu, true, false, 450, A::PreviousPage}}},
      {"another key inside the debounce does nothing",
       &plain,
       {{pd, true, false, 0, A::NextPage}, {pu, true, false, 449, {}}}},
      {"a second down of a held key without its up",
       &plain,
       {{pd, true, false, 0, A::NextPage}, {pd, true, false, 900, {}}}},
      {"a None key never starts the clock",
       &none_space,
       {{key::Space{}, true, false, 100, {}}, {pd, true, false, 100, A::NextPage}}},
      {"repeats fire once the debounce has passed",
       &repeats,
       {{pd, true, false, 0, A::NextPage}, {pd, true, true, 300, {}}, {pd, true, true, 460, A::NextPage}}},
      {"a clock gone backwards counts as no time",
       &plain,
       {{pd, true, false, 5000, A::NextPage}, {pu, true, false, 10, {}}}},
      {"switched off", &off, {{pd, true, false, 0, {}}}},
  };
  for (const Case& c : cases) {
    // A fresh state for each case keeps held keys and the debounce clock from leaking into the
    // next, while the events within a case share it.
    PedalFilterState s;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const Ev& e = c.events[i];
      EXPECT_EQ(s.process_event(e.key, e.pressed, e.repeat, e.at_ms, *c.config), e.fired) << c.name << ", event " << i;
    }
  }
}

TEST(PedalFilter, HeldKeysIncludeUnboundOnesUntilReleased) {
  PedalFilterState s;
  const PedalConfig c;
  // The key has no binding, so it is tracked as held but leaves the debounce clock unset.
  EXPECT_EQ(s.process_event(key::Char{U'z'}, true, false, 0, c), std::nullopt);
  EXPECT_TRUE(s.held_keys.contains(key::Char{U'z'}));
  EXPECT_FALSE(s.held_keys.contains(key::Char{U'y'}));
  EXPECT_FALSE(s.last_fire_ms.has_value());
  // The first action fires at 7 ms because there is no earlier one to wait for.
  ASSERT_EQ(s.process_event(key::PageDown{}, true, false, 7, c), A::NextPage);
  s.release_all();
  EXPECT_TRUE(s.held_keys.empty());
  EXPECT_EQ(s.last_fire_ms, 7u) << "letting go of the keys keeps the debounce clock";
  // 493 ms have passed since the action at 7, so the debounce is over. Without release_all the key
  // would still count as held and this press would give nothing.
  EXPECT_EQ(s.process_event(key::PageDown{}, true, false, 500, c), A::NextPage) << "no longer held";
}

}  // namespace
}  // namespace shared::pedal
