#include <gtest/gtest.h>

#include "client/src/chrome/chords.hpp"

namespace client::chrome {
namespace {

constexpr uint8_t kCtrl = mods::Ctrl, kShift = mods::Shift;

ChordInput press(int key, uint8_t m, bool text_focus = false) { return ChordInput{{KeyPress{key, m}}, text_focus}; }

}  // namespace
}  // namespace client::chrome

#include "client/src/chrome/shell_chords.hpp"

namespace client::chrome {
namespace {

namespace sh = platform::shell;

sh::KeyEvent key(sh::Key k, bool pressed, bool ctrl = false, bool shift = false) {
  sh::KeyEvent e;
  e.key = k;
  e.pressed = pressed;
  e.modifiers.ctrl = ctrl;
  e.modifiers.command = ctrl;
  e.modifiers.shift = shift;
  return e;
}

// The notation toolbar's keys: bare digits 1 to 9 while the toolbar shows, Escape only while a
// mark is armed (it is then not the board's Escape); nothing while a modal is open, the timeline
// is open or a text field has the keys.
TEST(ChordTables, NotationToolbarKeys) {
  struct Case {
    const char* what;
    int key;
    uint8_t m;
    bool text_focus;
    NotationKeyContext ctx;
    bool give_back;
    std::optional<std::size_t> digit;
  };
  const NotationKeyContext shown{false, false, true, false}, armed{false, false, true, true};
  for (const Case& c : std::vector<Case>{
           {"digit", keys::Two, 0, false, shown, false, 2},
           {"nine", keys::Nine, 0, false, shown, false, 9},
           {"zero is no place", keys::Zero, 0, false, shown, false, std::nullopt},
           {"shifted", keys::Two, kShift, false, shown, false, std::nullopt},
           {"with ctrl", keys::Two, kCtrl, false, shown, false, std::nullopt},
           {"toolbar hidden", keys::Two, 0, false, {false, false, false, false}, false, std::nullopt},
           {"typing", keys::Two, 0, true, shown, false, std::nullopt},
           {"modal", keys::Two, 0, false, {true, false, true, false}, false, std::nullopt},
           {"timeline open", keys::Two, 0, false, {false, true, true, false}, false, std::nullopt},
           {"escape armed", keys::Escape, 0, false, armed, true, std::nullopt},
           {"escape unarmed", keys::Escape, 0, false, shown, false, std::nullopt},
           {"escape while typing", keys::Escape, 0, true, armed, false, std::nullopt},
       }) {
    ChordInput in = press(c.key, c.m, c.text_focus);
    const NotationKeys k = notation_toolbar_keys(in, c.ctx);
    EXPECT_EQ(k.give_back, c.give_back) << c.what;
    EXPECT_EQ(k.digit, c.digit) << c.what;
    EXPECT_EQ(in.presses[0].consumed, c.give_back || c.digit.has_value()) << c.what;
  }
}

// The window's key presses of one frame, read as chords with their modifiers.
TEST(ShellChords, PressesOfTheFrameInputAsChords) {
  sh::RawInput raw;
  raw.events = {key(sh::Key::S, true, true),       sh::TextEvent{"s"},    key(sh::Key::S, false, true),
                key(sh::Key::Z, true, true, true), key(sh::Key::A, true), key(sh::Key::Z, false, true, true)};
  auto chords = chord_input_from(raw, false);
  ASSERT_EQ(chords.input.presses.size(), 3u);
  EXPECT_EQ(chords.input.presses[1].key, keys::letter('Z'));
  EXPECT_EQ(chords.input.presses[1].mods, mods::Ctrl | mods::Shift);
  EXPECT_EQ(chord_key(sh::Key::F11), keys::F11);
  EXPECT_EQ(chord_key(sh::Key::Num2), keys::Two);
  EXPECT_EQ(chord_key(sh::Key::Equals), keys::Equal);
  EXPECT_EQ(chord_key(sh::Key::Tab), 0);
}

}  // namespace
}  // namespace client::chrome
