#include <gtest/gtest.h>

#include "client/src/ui/chrome/chords.hpp"

namespace client::ui::chrome {
namespace chord_tests {

using platform::shell::Key;
using platform::shell::Modifiers;
const Modifiers kNone{}, kCtrl{.ctrl = true, .command = true}, kShift{.shift = true};

ChordInput press(Key key, Modifiers m, bool text_focus = false) { return ChordInput{{KeyPress{key, m}}, text_focus}; }

}  // namespace chord_tests
}  // namespace client::ui::chrome

#include "client/src/ui/chrome/shell_chords.hpp"

namespace client::ui::chrome {
namespace chord_tests {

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

// The notation toolbar's keys: bare digits 1 to 9 while the toolbar shows (not in full screen),
// Escape only while a mark is armed (it is then not the board's Escape); nothing while a modal is
// open, the timeline is open or a text field has the keys.
TEST(ChordTables, NotationToolbarKeys) {
  struct Case {
    const char* what;
    Key key;
    Modifiers m;
    bool text_focus;
    NotationKeyContext ctx;
    bool give_back;
    std::optional<std::size_t> digit;
  };
  const NotationKeyContext shown{false, false, true, false}, armed{false, false, true, true};
  for (const Case& c : std::vector<Case>{
           {"digit", Key::Num2, kNone, false, shown, false, 2},
           {"nine", Key::Num9, kNone, false, shown, false, 9},
           {"zero is no place", Key::Num0, kNone, false, shown, false, std::nullopt},
           {"shifted", Key::Num2, kShift, false, shown, false, std::nullopt},
           {"with ctrl", Key::Num2, kCtrl, false, shown, false, std::nullopt},
           {"toolbar hidden", Key::Num2, kNone, false, {false, false, false, false}, false, std::nullopt},
           {"typing", Key::Num2, kNone, true, shown, false, std::nullopt},
           {"modal", Key::Num2, kNone, false, {true, false, true, false}, false, std::nullopt},
           {"timeline open", Key::Num2, kNone, false, {false, true, true, false}, false, std::nullopt},
           {"full screen", Key::Num2, kNone, false, {false, false, true, false, true}, false, std::nullopt},
           {"escape armed", Key::Escape, kNone, false, armed, true, std::nullopt},
           {"escape unarmed", Key::Escape, kNone, false, shown, false, std::nullopt},
           {"escape while typing", Key::Escape, kNone, true, armed, false, std::nullopt},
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
  const std::vector<sh::KeyEvent> keys{key(sh::Key::S, true, true),       key(sh::Key::S, false, true),
                                       key(sh::Key::Z, true, true, true), key(sh::Key::A, true),
                                       key(sh::Key::Z, false, true, true)};
  auto chords = chord_input_from(keys, false);
  ASSERT_EQ(chords.presses.size(), 3u);
  const std::vector<sh::Key> pressed{chords.presses[0].key, chords.presses[1].key, chords.presses[2].key};
  EXPECT_EQ(pressed, (std::vector<sh::Key>{sh::Key::S, sh::Key::Z, sh::Key::A}));
  EXPECT_EQ(chords.presses[1].mods, (sh::Modifiers{.ctrl = true, .shift = true, .command = true}));
  EXPECT_EQ(chords.presses[2].mods, sh::Modifiers{});
}

}  // namespace chord_tests
}  // namespace client::ui::chrome
