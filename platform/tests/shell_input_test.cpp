/*
 * Feeds queues of window events to apply_events and checks what arrives in ImGui's io, in the
 * InputState kept from one frame to the next, and in the list of dropped files. One call stands
 * for one frame: it takes events off the queue and may leave the rest for the next call, so
 * several tests call it repeatedly until the queue is empty. The remaining tests need no fixture
 * and check plain lookups: key names, GLFW keys and modifiers, UTF-8 encoding and cursor pictures.
 */
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <set>

#include "platform/src/shell/cursors.hpp"
#include "platform/src/shell/glfw_keys.hpp"
#include "platform/src/shell/imgui_input.hpp"

namespace platform::shell {
namespace {

// A bare ImGui context: apply_events only writes io fields.
class ShellInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh context for each test, so io values left by one test cannot reach the next. No ImGui
    // frame is ever begun, so io holds just what apply_events and the test write.
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
  }
  void TearDown() override { ImGui::DestroyContext(ctx_); }
  ImGuiIO& io() { return ImGui::GetIO(); }

  // Applies `events` frame by frame; returns how many events each frame took.
  std::vector<size_t> frames_for(std::vector<Event> events) {
    std::deque<Event> q(events.begin(), events.end());
    std::vector<size_t> taken;
    // The limit of 20 keeps a call that takes nothing from looping for ever; its zeros then show
    // up in the comparison.
    for (int i = 0; i < 20 && !q.empty(); ++i) {
      size_t before = q.size();
      apply_events(io(), state_, q, dropped_);
      // The drop in queue length is what the frame took: a click of three events goes 3, 1, 0 and
      // gives {2, 1}.
      taken.push_back(before - q.size());
    }
    return taken;
  }

  ImGuiContext* ctx_ = nullptr;
  // Carries held keys and buttons from one apply_events call to the next, so tables that run
  // several cases in one test must reset it.
  InputState state_;
  std::vector<FileDropped> dropped_;
};

PointerButtonEvent button(bool pressed, Vec2 pos = {10, 10}) {
  return PointerButtonEvent{pos, MouseButton::Primary, pressed, {}};
}
// The modifiers are empty, and io follows the latest event's modifiers, so this helper suits only
// keys pressed without Control or Shift.
KeyEvent key(Key k, bool pressed) { return KeyEvent{k, pressed, false, {}}; }

TEST_F(ShellInput, FastInputIsSpreadOverFramesWithoutLosingAnything) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<size_t> frames;
  };
  // ImGui sees only the state at each frame, so a press and release of the same key or button in
  // one frame would vanish. In the drag the press goes alone, the two moves share a frame and the
  // release waits for a third: {1, 2, 1}. A move before a press may share its frame, as the click
  // shows, and so may different keys and text.
  std::vector<Case> cases = {
      {"moves alone are one frame", {PointerMoved{{1, 1}}, PointerMoved{{2, 2}}}, {2}},
      {"click: press, then release", {PointerMoved{{5, 5}}, button(true), button(false)}, {2, 1}},
      {"double click", {button(true), button(false), button(true), button(false)}, {1, 1, 1, 1}},
      {"drag: press, moves, release",
       {button(true), PointerMoved{{20, 10}}, PointerMoved{{30, 10}}, button(false)},
       {1, 2, 1}},
      {"key tap", {key(Key::A, true), key(Key::A, false)}, {1, 1}},
      {"two keys at once", {key(Key::A, true), key(Key::B, true)}, {2}},
      {"text between keys", {key(Key::A, true), TextEvent{"a"}, key(Key::A, false), TextEvent{"b"}}, {2, 2}},
  };
  for (auto& c : cases) {
    // Some cases end with keys still down: "two keys at once" leaves A held, which would distort
    // the next case's press of A.
    state_ = {};
    EXPECT_EQ(frames_for(c.events), c.frames) << c.name;
  }
}

// Each key of `text` as the window reports typing it: press, character, release.
std::vector<Event> typed(std::string_view text) {
  std::vector<Event> events;
  for (char c : text) {
    // Works only for lowercase letters and spaces, and relies on the letter keys being
    // consecutive: 'c' gives Key::A + 2.
    const Key k = c == ' ' ? Key::Space : static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    events.push_back(key(k, true));
    events.push_back(TextEvent{std::string(1, c)});
    events.push_back(key(k, false));
  }
  return events;
}

TEST_F(ShellInput, TypingIntoATextFieldTakesEveryQueuedCharacterInOneFrame) {
  Modifiers ctrl{false, true, false, false, true};
  struct Case {
    const char* name;
    std::vector<Event> events;
    bool typing;
    std::vector<std::string> text_per_frame;
  };
  // A quick Control+A as X reports it: Control is let go before A.
  std::vector<Event> select_all = typed("ab");
  // The cleared modifiers must not share a frame with the press of A, or Control would already be
  // up when ImGui sees the key.
  for (Event e : {Event{ModifiersChanged{ctrl}}, Event{KeyEvent{Key::A, true, false, ctrl}}, Event{ModifiersChanged{}},
                  Event{KeyEvent{Key::A, false, false, {}}}})
    select_all.push_back(e);
  std::vector<Event> submit = typed("ab");
  for (Event e : {Event{key(Key::Enter, true)}, Event{key(Key::Enter, false)}}) submit.push_back(e);
  for (Event e : typed("c")) submit.push_back(e);
  // Typing, a click elsewhere, typing on.
  std::vector<Event> click = typed("ab");
  for (Event e : {Event{PointerButtonEvent{{5, 5}, MouseButton::Primary, true, {}}},
                  Event{PointerButtonEvent{{5, 5}, MouseButton::Primary, false, {}}}})
    click.push_back(e);
  for (Event e : typed("c")) click.push_back(e);
  // With a text field active, all 120 events of the forty characters fit in one frame. Without
  // one, "aab" takes five: A down with its text; A up; A down with its text; A up, B down and the
  // text "b"; B up. The second press of A has to wait for the frame after its release, while B may
  // go down in the frame where A goes up.
  std::vector<Case> cases = {
      {"forty characters with repeated letters",
       typed("the quick brown fox jumps over a lazy do"),
       true,
       {"the quick brown fox jumps over a lazy do"}},
      {"without a text field each key change takes a frame", typed("aab"), false, {"a", "", "a", "b", ""}},
      {"a chord after typing comes after the text", select_all, true, {"ab", "", ""}},
      {"text after Enter waits for the frame after it", submit, true, {"ab", "c"}},
      {"text after a click waits until the click is over", click, true, {"ab", "", "c"}},
  };
  for (auto& c : cases) {
    state_ = {};
    std::deque<Event> q(c.events.begin(), c.events.end());
    std::vector<std::string> frames;
    bool ctrl_a_seen = false;
    for (int i = 0; i < 20 && !q.empty(); ++i) {
      // No ImGui frame ends here to empty this queue, so without the reset each entry would also
      // repeat the text of the frames before it.
      io().InputQueueCharacters.resize(0);
      apply_events(io(), state_, q, dropped_, c.typing);
      std::string text;
      for (ImWchar ch : io().InputQueueCharacters) text += static_cast<char>(ch);
      frames.push_back(text);
      // Both must hold after the same call; Control in one frame and A in another would not make a
      // chord.
      ctrl_a_seen = ctrl_a_seen || (io().KeyCtrl && state_.keys[static_cast<int>(Key::A)]);
    }
    EXPECT_EQ(frames, c.text_per_frame) << c.name;
    // Nothing is left over and no key stays down.
    EXPECT_TRUE(q.empty()) << c.name;
    // While typing, a key can go down and up within a single call, so its final state has to be
    // checked as well as the text.
    for (int k = 0; k < kKeyCount; ++k) EXPECT_FALSE(state_.keys[k]) << c.name << " key " << k;
    // Picks the chord case by its event count: 6 for "ab" plus 4 gives 10, against 120, 9, 11 and
    // 11 for the others. A new case with ten events would be held to this check too.
    if (c.events.size() == select_all.size()) {
      EXPECT_TRUE(ctrl_a_seen) << c.name;  // the chord is seen held, after the text
    }
  }
}

TEST_F(ShellInput, StateReachesImGui) {
  // One call must take all four: the move, the press of a button, the press of a key and the
  // scroll do not hold each other back.
  std::deque<Event> q{PointerMoved{{12, 34}}, PointerButtonEvent{{12, 34}, MouseButton::Secondary, true, {}},
                      KeyEvent{Key::Enter, true, false, Modifiers{false, true, false, false, true}},
                      ScrollEvent{{0.5f, -2.0f}, {}}};
  io().MouseWheel = 0;
  apply_events(io(), state_, q, dropped_);
  EXPECT_EQ(io().MousePos.x, 12);
  EXPECT_EQ(io().MousePos.y, 34);
  // Secondary is ImGui's button 1 and Primary its button 0.
  EXPECT_TRUE(io().MouseDown[1]);
  EXPECT_FALSE(io().MouseDown[0]);
  EXPECT_TRUE(io().KeysDown[static_cast<int>(Key::Enter)]);
  EXPECT_FALSE(io().KeyCtrl);  // the scroll after the key carried no modifiers
  EXPECT_FLOAT_EQ(io().MouseWheel, -2.0f);
  EXPECT_FLOAT_EQ(io().MouseWheelH, 0.5f);
}

// Every position reported before a frame is kept in order for it, the last where the toolkit
// sees the pointer; a move held back behind a press waits for the next frame's list.
TEST_F(ShellInput, TheFrameKeepsEveryPointerPositionInOrder) {
  std::deque<Event> q{PointerMoved{{10, 10}}, PointerMoved{{23, 23}}, PointerMoved{{36, 10}}};
  apply_events(io(), state_, q, dropped_);
  EXPECT_EQ(state_.trail, (std::vector<Vec2>{{10, 10}, {23, 23}, {36, 10}}));
  EXPECT_EQ(io().MousePos.x, 36);
  q = {button(true, {36, 10}), PointerMoved{{49, 23}}};
  apply_events(io(), state_, q, dropped_);
  // The trail is rebuilt by each call: the old positions are gone, the press adds none of its own,
  // and the move behind it is still queued.
  EXPECT_TRUE(state_.trail.empty());
  apply_events(io(), state_, q, dropped_);
  EXPECT_EQ(state_.trail, (std::vector<Vec2>{{49, 23}}));
}

TEST_F(ShellInput, ModifiersFollowTheLatestEvent) {
  Modifiers ctrl{false, true, false, false, true};
  std::deque<Event> q{ModifiersChanged{ctrl}};
  apply_events(io(), state_, q, dropped_);
  EXPECT_TRUE(io().KeyCtrl);
  q = {ModifiersChanged{Modifiers{}}};
  apply_events(io(), state_, q, dropped_);
  EXPECT_FALSE(io().KeyCtrl);
}

TEST_F(ShellInput, LosingFocusReleasesEverythingHeld) {
  std::deque<Event> q{button(true), key(Key::S, true), ModifiersChanged{Modifiers{false, false, true, false, false}}};
  apply_events(io(), state_, q, dropped_);
  // Without a button held first, the checks after the focus loss would pass without proving
  // anything.
  ASSERT_TRUE(state_.buttons[0]);
  // No release events are queued; the focus change alone has to clear button, key and modifier.
  q = {FocusChanged{false}};
  apply_events(io(), state_, q, dropped_);
  EXPECT_FALSE(io().MouseDown[0]);
  EXPECT_FALSE(io().KeysDown[static_cast<int>(Key::S)]);
  EXPECT_FALSE(io().KeyShift);
}

TEST_F(ShellInput, PointerGoneMovesThePointerAway) {
  std::deque<Event> q{PointerMoved{{3, 4}}, PointerGone{}};
  apply_events(io(), state_, q, dropped_);
  // ImGui treats hugely negative coordinates as no pointer, so the earlier position (3, 4) must
  // not survive the call.
  EXPECT_FALSE(ImGui::IsMousePosValid(&io().MousePos));
}

TEST_F(ShellInput, DroppedFilesAreHandedOverInOrder) {
  // A drop without a path keeps its place in the list instead of being skipped.
  std::deque<Event> q{FileDropped{"/a.pdf"}, FileDropped{std::nullopt}, FileDropped{"/b.pdf"}};
  apply_events(io(), state_, q, dropped_);
  ASSERT_EQ(dropped_.size(), 3u);
  EXPECT_EQ(dropped_[0].path, std::filesystem::path("/a.pdf"));
  EXPECT_FALSE(dropped_[1].path.has_value());
  EXPECT_EQ(dropped_[2].path, std::filesystem::path("/b.pdf"));
}

TEST(ShellKeys, EveryKeyHasAUniqueNameThatMapsBack) {
  std::set<std::string_view> names;
  // Relies on the keys being numbered from 0 to kKeyCount - 1 without gaps.
  for (int i = 0; i < kKeyCount; ++i) {
    auto k = static_cast<Key>(i);
    std::string_view name = key_name(k);
    EXPECT_FALSE(name.empty()) << i;
    // The insert reports false for a name already in the set, which catches two keys sharing one
    // name.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(key_from_name(name), k) << name;
  }
  EXPECT_EQ(key_from_name("NoSuchKey"), std::nullopt);
  EXPECT_LE(kKeyCount, 512);  // they index ImGui's KeysDown[512]
}

TEST(ShellKeys, GlfwKeysMapToOurs) {
  // Several GLFW keys may share one Key, as both Enter keys do, so the mapping cannot be reversed.
  // Shift gives no key, since it is reported through the modifiers.
  struct Case {
    int glfw;
    std::optional<Key> key;
  } cases[] = {{GLFW_KEY_A, Key::A},
               {GLFW_KEY_Z, Key::Z},
               {GLFW_KEY_0, Key::Num0},
               {GLFW_KEY_KP_7, Key::Num7},
               {GLFW_KEY_F12, Key::F12},
               {GLFW_KEY_ENTER, Key::Enter},
               {GLFW_KEY_KP_ENTER, Key::Enter},
               {GLFW_KEY_ESCAPE, Key::Escape},
               {GLFW_KEY_LEFT, Key::ArrowLeft},
               {GLFW_KEY_EQUAL, Key::Equals},
               {GLFW_KEY_KP_ADD, Key::Equals},
               {GLFW_KEY_GRAVE_ACCENT, Key::Backtick},
               {GLFW_KEY_LEFT_SHIFT, std::nullopt},
               {GLFW_KEY_UNKNOWN, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(key_from_glfw(c.glfw), c.key) << c.glfw;
}

// A printable key goes by the character the layout gives it; one whose character names no key
// (another script's letter, a dead key) and a key without a name go by their place.
TEST(ShellKeys, PrintableKeysGoByTheCharacterOfTheLayout) {
  // The name decides first: Q named "a" gives A. "&" names no key, so the 1 key stays Num1. Both
  // "+" and "=" lead to Equals.
  struct Case {
    int glfw;
    const char* name;
    std::optional<Key> key;
  } cases[] = {{GLFW_KEY_RIGHT_BRACKET, "+", Key::Equals},  // German: plus where US has ]
               {GLFW_KEY_SLASH, "-", Key::Minus},          // German: minus where US has /
               {GLFW_KEY_MINUS, "\xC3\x9F", Key::Minus},     // German: ß, by its place
               {GLFW_KEY_EQUAL, "=", Key::Equals},
               {GLFW_KEY_Q, "a", Key::A},                  // AZERTY
               {GLFW_KEY_SEMICOLON, "m", Key::M},
               {GLFW_KEY_M, ",", Key::Comma},
               {GLFW_KEY_Y, "z", Key::Z},                  // QWERTZ
               {GLFW_KEY_1, "&", Key::Num1},               // AZERTY's digit row, by its place
               {GLFW_KEY_Q, "\xD0\xB9", Key::Q},             // Russian: by its place
               {GLFW_KEY_KP_ADD, "+", Key::Equals},
               {GLFW_KEY_KP_1, "1", Key::Num1},
               {GLFW_KEY_SPACE, " ", Key::Space},
               {GLFW_KEY_ESCAPE, nullptr, Key::Escape},
               {GLFW_KEY_UNKNOWN, nullptr, std::nullopt}};
  // Streaming a null character pointer is undefined, hence the substitute text for keys without a
  // name.
  for (const auto& c : cases) EXPECT_EQ(key_from_glfw(c.glfw, c.name), c.key) << c.glfw << " " << (c.name ? c.name : "none");
}

TEST(ShellKeys, ModifierKeysUpdateTheModifiersOfTheirOwnEvent) {
  Modifiers m = modifiers_from_glfw(GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
  // On this path Control also sets command, while mac_cmd stays off.
  EXPECT_TRUE(m.ctrl && m.shift && m.command && !m.alt && !m.mac_cmd);
  EXPECT_TRUE(is_glfw_modifier_key(GLFW_KEY_RIGHT_CONTROL));
  EXPECT_FALSE(is_glfw_modifier_key(GLFW_KEY_A));
  // X11 reports the press of Control with the mods of before.
  EXPECT_TRUE(modifiers_after_glfw_key(GLFW_KEY_LEFT_CONTROL, true, 0).ctrl);
  EXPECT_TRUE(modifiers_after_glfw_key(GLFW_KEY_LEFT_CONTROL, true, 0).command);
  // The key's own press or release overrides its bit in the reported mods; bits of other modifiers
  // pass through, as Shift does when Alt is released.
  EXPECT_FALSE(modifiers_after_glfw_key(GLFW_KEY_LEFT_CONTROL, false, GLFW_MOD_CONTROL).ctrl);
  EXPECT_TRUE(modifiers_after_glfw_key(GLFW_KEY_LEFT_ALT, false, GLFW_MOD_SHIFT).shift);
}

TEST(ShellKeys, CharactersBecomeUtf8) {
  // The valid rows cover one to four bytes: 0xE9 splits into 00011 and 101001, giving C3 A9.
  // Control characters, surrogates and values above 0x10FFFF give an empty string.
  struct Case {
    unsigned int cp;
    std::string utf8;
  } cases[] = {{'a', "a"},
               {0xE9, "\xC3\xA9"},
               {0x266F, "\xE2\x99\xAF"},       // ♯
               {0x1D11E, "\xF0\x9D\x84\x9E"},  // 𝄞
               {0x09, ""},                     // tab arrives as a key
               {0x7F, ""},
               {0xD834, ""},  // a lone surrogate
               {0x110000, ""}};
  for (const auto& c : cases) EXPECT_EQ(utf8_of(c.cp), c.utf8) << c.cp;
}

// The hands the shell draws for the pointer: pictures of 16 by 16 points, each an outline round a
// light palm with its hot spot on the hand, and none for the toolkit's own shapes.
TEST(ShellCursors, EachHandIsAnOutlinedPictureWithItsHotSpotOnTheHand) {
  for (ImGuiMouseCursor shape : {kCursorGrab, kCursorGrabbing}) {
    SCOPED_TRACE(shape);
    const CursorPicture p = cursor_picture(shape);
    ASSERT_EQ(p.width, 16);
    ASSERT_EQ(p.height, 16);
    // Stops the test on a wrong size, because the loop and the hot spot lookup below index the
    // pixels by it.
    ASSERT_EQ(p.rgba.size(), 16u * 16u * 4u);
    int dark = 0, light = 0, clear = 0;
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
      // Alpha is tested first, since the colour of a fully clear pixel means nothing. Red alone
      // then separates dark from light.
      if (p.rgba[i + 3] == 0) ++clear;
      else if (p.rgba[i] < 0x40) ++dark;
      else ++light;
    }
    EXPECT_GT(dark, 20) << "an outline";
    EXPECT_GT(light, 20) << "a palm";
    EXPECT_GT(clear, 40) << "the rest see-through";
    // Rows are stored one after another with four bytes a pixel, alpha last: a hot spot at (8, 8)
    // would be byte (8 * 16 + 8) * 4 + 3 = 547.
    EXPECT_EQ(p.rgba[(p.hot_y * p.width + p.hot_x) * 4 + 3], 0xff) << "the hot spot is on the hand";
  }
  EXPECT_NE(cursor_picture(kCursorGrab).rgba, cursor_picture(kCursorGrabbing).rgba);
  EXPECT_TRUE(cursor_picture(ImGuiMouseCursor_Hand).rgba.empty());
}

}  // namespace
}  // namespace platform::shell
