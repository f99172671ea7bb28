#include <gtest/gtest.h>

#include "client/src/chrome/chords.hpp"

namespace client::chrome {
namespace {

using A = ChordAction;
constexpr uint8_t kCmd = mods::Super, kCtrl = mods::Ctrl, kShift = mods::Shift, kAlt = mods::Alt;

ChordInput press(int key, uint8_t m, bool text_focus = false) { return ChordInput{{KeyPress{key, m}}, text_focus}; }
int L(char c) { return keys::letter(c); }

// Both groups as the frame runs them: the first early, the second after the dialogs.
std::vector<A> run(ChordInput& in, const ChordContext& ctx) {
  auto out = frame_stage_chords(in, ctx);
  for (A a : board_stage_chords(in, ctx)) out.push_back(a);
  return out;
}

TEST(ChordMatch, NamedModifiersHeldShiftAndAltMayBeExtra) {
  struct Case {
    Chord chord;
    KeyPress press;
    bool match;
  };
  for (const Case& c : {
           Case{{L('Z'), kCmd}, {L('Z'), kCmd}, true},
           Case{{L('Z'), kCmd}, {L('Z'), kCmd | kShift}, true},  // shift in addition
           Case{{L('Z'), kCmd}, {L('Z'), kCmd | kAlt}, true},    // alt in addition
           Case{{L('Z'), kCmd}, {L('Z'), kCmd | kCtrl}, false},  // ctrl is not extra
           Case{{L('Z'), kCmd}, {L('Z'), kCtrl}, false},
           Case{{L('Z'), kCmd}, {L('Y'), kCmd}, false},
           Case{{L('Z'), kCmd | kShift}, {L('Z'), kCmd}, false},  // a named shift must be held
           Case{{keys::F11, 0}, {keys::F11, 0}, true},
           Case{{keys::F11, 0}, {keys::F11, kCtrl}, false},
       })
    EXPECT_EQ(chord_matches(c.chord, c.press), c.match)
        << c.chord.key << "/" << int(c.chord.mods) << " vs " << c.press.key << "/" << int(c.press.mods);
}

TEST(ChordTables, EachPressRunsOneActionInTableOrder) {
  struct Case {
    int key;
    uint8_t m;
    std::vector<A> actions;
  };
  const ChordContext ctx{};
  for (const Case& c : std::vector<Case>{
           {L('M'), kCmd | kShift, {A::OpenCrop}},  // not also the comments panel
           {L('M'), kCtrl, {A::ToggleComments}},
           {L('Z'), kCmd | kShift, {A::Redo}},  // only redoes
           {L('Z'), kCtrl | kShift, {A::Redo}},
           {L('Y'), kCmd, {A::Redo}},
           {L('Z'), kCtrl, {A::Undo}},
           {L('S'), kCmd | kShift, {A::SaveAs}},  // not also a plain save
           {L('S'), kCtrl, {A::Save}},
           {L('T'), kCmd | kShift, {A::ToggleTimeline}},
           {L('T'), kCtrl, {}},  // the score has not been read yet
           {keys::Right, kCmd, {A::NextPage}},
           {keys::Left, kCtrl, {A::PreviousPage}},
           {keys::Two, kCmd | kAlt, {A::TogglePageView}},
           {keys::Escape, 0, {A::Dismiss}},
           {keys::F11, 0, {A::ToggleFullScreen}},
           {L('Q'), kCmd, {A::Quit}},
           {L('F'), kCtrl, {A::ToggleSearch}},
           {L('O'), kCmd, {A::OpenFile}},
           {L('Z'), 0, {}},
       }) {
    ChordInput in = press(c.key, c.m);
    EXPECT_EQ(run(in, ctx), c.actions) << c.key << "/" << int(c.m);
    EXPECT_EQ(in.presses[0].consumed, !c.actions.empty() || (c.key == L('T') && c.m == kCtrl)) << c.key;
  }
}

TEST(ChordTables, ModalWindowsStopTheBoardGroupAndSomeFirstChords) {
  ChordContext ctx;
  ctx.modal = true;
  struct Case {
    int key;
    uint8_t m;
    std::vector<A> actions;
    bool consumed;
  };
  for (const Case& c : std::vector<Case>{
           {L('O'), kCmd, {}, true},  // consumed, does nothing
           {L('M'), kCmd | kShift, {}, true},
           {L('S'), kCmd, {}, false},  // the board group is skipped whole
           {L('F'), kCmd, {A::ToggleSearch}, true},
           {L('M'), kCmd, {A::ToggleComments}, true},
           {L('Q'), kCtrl, {A::Quit}, true},
       }) {
    ChordInput in = press(c.key, c.m);
    EXPECT_EQ(run(in, ctx), c.actions) << c.key;
    EXPECT_EQ(in.presses[0].consumed, c.consumed) << c.key;
  }
  ChordInput zoom = press(keys::Equal, kCmd);
  EXPECT_EQ(zoom_chords(zoom, 1.0f), 1.2f);  // zoom works whatever is open
}

TEST(ChordTables, ConditionsOfRoomTimelineAndTransposition) {
  ChordContext past;
  past.timeline_past = true;
  for (int key : {L('Z'), L('Y')}) {
    ChordInput in = press(key, kCmd);
    EXPECT_TRUE(run(in, past).empty());
    EXPECT_TRUE(in.presses[0].consumed);
  }
  ChordContext host{.in_room = true, .host = true};
  host.may_share = true;
  ChordInput p = press(L('P'), kCmd | kShift), r = press(L('R'), kCmd | kShift), h = press(L('H'), kCtrl | kShift);
  EXPECT_EQ(run(p, host), std::vector<A>{A::StartPresenting});
  EXPECT_TRUE(run(r, host).empty());
  EXPECT_EQ(run(h, host), std::vector<A>{A::ShareRoom});
  host.user_presents = true;
  ChordInput d = press(L('D'), kCmd | kShift), p2 = press(L('P'), kCmd | kShift);
  EXPECT_EQ(run(d, host), std::vector<A>{A::StandDown});
  EXPECT_TRUE(run(p2, host).empty());
  ChordContext guest{.in_room = true};
  ChordInput gr = press(L('R'), kCtrl | kShift);
  EXPECT_EQ(run(gr, guest), std::vector<A>{A::RequestPresent});
  ChordContext read{.score_read = true};
  ChordInput t = press(L('T'), kCmd);
  EXPECT_EQ(run(t, read), std::vector<A>{A::ToggleTransposition});
  ChordContext sharing{.share_window_open = true};
  ChordInput esc = press(keys::Escape, 0);
  EXPECT_EQ(run(esc, sharing), std::vector<A>{A::CloseShareWindow});
}

TEST(ChordTables, AFocusedTextFieldKeepsItsEditingChords) {
  const ChordContext ctx{};
  for (auto [key, m] : std::vector<std::pair<int, uint8_t>>{
           {L('Z'), kCmd}, {L('Z'), kCtrl | kShift}, {L('Y'), kCtrl}, {keys::Left, kCmd}, {keys::Right, kCtrl}}) {
    ChordInput in = press(key, m, true);
    EXPECT_TRUE(run(in, ctx).empty()) << key;
    EXPECT_FALSE(in.presses[0].consumed) << key;  // left for the field
  }
  ChordInput save = press(L('S'), kCmd, true);
  EXPECT_EQ(run(save, ctx), std::vector<A>{A::Save});
  EXPECT_TRUE(save.presses[0].consumed);
}

TEST(ChordTables, TwoPressesInOneFrameAndSideChords) {
  ChordInput in{{KeyPress{L('S'), kCmd}, KeyPress{L('M'), kCmd | kShift}}, false};
  EXPECT_EQ(run(in, {}), (std::vector<A>{A::OpenCrop, A::Save}));
  ChordInput imp = press(L('I'), kCmd | kShift), imp_ctrl = press(L('I'), kCtrl | kShift);
  // The platform's command key only: Command on macOS, Control elsewhere.
#ifdef __APPLE__
  EXPECT_EQ(side_chords(imp, {}), std::vector<A>{A::ImportForscore});
  EXPECT_TRUE(side_chords(imp_ctrl, {}).empty());
#else
  EXPECT_EQ(side_chords(imp_ctrl, {}), std::vector<A>{A::ImportForscore});
  EXPECT_TRUE(side_chords(imp, {}).empty());
#endif
  ChordInput prefs = press(keys::Comma, kCtrl);
  EXPECT_EQ(side_chords(prefs, {}), std::vector<A>{A::OpenPreferences});
  ChordContext open{.preferences_open = true};
  ChordInput prefs2 = press(keys::Comma, kCmd);
  EXPECT_TRUE(side_chords(prefs2, open).empty());
}

TEST(ZoomChords, FactorsAndClamp) {
  struct Case {
    int key;
    uint8_t m;
    float zoom;
    std::optional<float> out;
  };
  for (const Case& c :
       {Case{keys::Equal, kCmd, 1.0f, 1.2f}, Case{keys::KeypadAdd, kCmd, 1.0f, 1.2f},
        Case{keys::Equal, kCmd | kShift, 2.0f, 2.4f}, Case{keys::Minus, kCmd, 1.0f, 0.8f},
        Case{keys::Zero, kCmd, 3.0f, 1.0f}, Case{keys::Equal, kCmd, 5.0f, 5.0f}, Case{keys::Minus, kCmd, 0.3f, 0.25f},
        Case{keys::Equal, 0, 1.0f, std::nullopt}, Case{keys::Equal, kCtrl, 1.0f, 1.2f},
        Case{keys::Zero, kCtrl, 0.5f, 1.0f}, Case{keys::Equal, kAlt, 1.0f, std::nullopt}}) {
    ChordInput in = press(c.key, c.m);
    const auto z = zoom_chords(in, c.zoom);
    ASSERT_EQ(z.has_value(), c.out.has_value()) << c.key;
    if (z) {
      EXPECT_FLOAT_EQ(*z, *c.out) << c.key;
    }
  }
}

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
    // Escape taken for the toolbar is no board Escape; left alone, the board puts the tool away.
    if (c.key == keys::Escape && !c.text_focus) {
      const auto board = board_stage_chords(in, {});
      EXPECT_EQ(board.empty(), c.give_back) << c.what;
    }
  }
}

// The window's events of one frame: a consumed chord leaves them, press and release; the rest stays.
TEST(ShellChords, ConsumedPressesLeaveTheFrameInput) {
  sh::RawInput raw;
  raw.events = {key(sh::Key::S, true, true),       sh::TextEvent{"s"},    key(sh::Key::S, false, true),
                key(sh::Key::Z, true, true, true), key(sh::Key::A, true), key(sh::Key::Z, false, true, true)};
  auto chords = chord_input_from(raw, false);
  ASSERT_EQ(chords.input.presses.size(), 3u);
  EXPECT_EQ(chords.input.presses[1].key, keys::letter('Z'));
  EXPECT_EQ(chords.input.presses[1].mods, mods::Ctrl | mods::Shift);
  const auto actions = board_stage_chords(chords.input, {});
  EXPECT_EQ(actions, (std::vector<ChordAction>{ChordAction::Save, ChordAction::Redo}));
  remove_consumed(raw, chords);
  ASSERT_EQ(raw.events.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<sh::TextEvent>(raw.events[0]));
  EXPECT_EQ(std::get<sh::KeyEvent>(raw.events[1]).key, sh::Key::A);
  EXPECT_EQ(chord_key(sh::Key::F11), keys::F11);
  EXPECT_EQ(chord_key(sh::Key::Num2), keys::Two);
  EXPECT_EQ(chord_key(sh::Key::Equals), keys::Equal);
  EXPECT_EQ(chord_key(sh::Key::Tab), 0);
}

}  // namespace
}  // namespace client::chrome
