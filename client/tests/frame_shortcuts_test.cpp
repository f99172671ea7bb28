#include <gtest/gtest.h>

#include "client/src/app/shortcuts.hpp"

namespace client::app::shortcuts {
namespace {

using platform::shell::Key;
using platform::shell::KeyEvent;
using platform::shell::Modifiers;

KeyEvent press(Key k, bool ctrl = true, bool shift = false, bool alt = false) {
  KeyEvent e;
  e.key = k;
  e.pressed = true;
  e.modifiers.ctrl = ctrl;
  e.modifiers.command = ctrl;
  e.modifiers.shift = shift;
  e.modifiers.alt = alt;
  return e;
}

Gate room(bool hosting, bool presenting, bool other) {
  Gate g;
  g.in_room = true;
  g.hosting = hosting;
  g.presenting = presenting;
  g.other_presenting = other;
  return g;
}

struct Row {
  const char* name;
  KeyEvent key;
  Gate gate;
  std::optional<Action> fires;
};

TEST(BoardShortcuts, EachRowFiresOnlyUnderItsCondition) {
  Gate local;
  local.local_document = true;
  Gate read;
  read.notation_read = true;
  Gate locked;
  locked.timeline_locked = true;
  const Row rows[] = {
      {"timeline", press(Key::T, true, true), {}, Action::ToggleTimeline},
      {"transposition without a reading", press(Key::T), {}, std::nullopt},
      {"transposition", press(Key::T), read, Action::Transposition},
      {"next page", press(Key::ArrowRight), {}, Action::NextPage},
      {"previous page", press(Key::ArrowLeft), {}, Action::PreviousPage},
      {"plain arrow is the board's scroll", press(Key::ArrowRight, false), {}, std::nullopt},
      {"page view", press(Key::Num2, true, false, true), {}, Action::TogglePageView},
      {"share on the dashboard", press(Key::H, true, true), {}, std::nullopt},
      {"share a local score", press(Key::H, true, true), local, Action::ShareRoom},
      {"share as a guest", press(Key::H, true, true), room(false, false, false), std::nullopt},
      {"share as the host", press(Key::H, true, true), room(true, false, false), Action::ShareRoom},
      {"ask to present", press(Key::R, true, true), room(false, false, true), Action::RequestPresent},
      {"ask while presenting", press(Key::R, true, true), room(false, true, false), std::nullopt},
      {"crown self", press(Key::P, true, true), room(true, false, false), Action::CrownPresenter},
      {"crown as a guest", press(Key::P, true, true), room(false, false, false), std::nullopt},
      {"stand down", press(Key::D, true, true), room(false, true, false), Action::StandDown},
      {"stand down when not presenting", press(Key::D, true, true), room(true, false, false), std::nullopt},
      {"save as before save", press(Key::S, true, true), {}, Action::SaveAs},
      {"save", press(Key::S), {}, Action::Save},
      {"redo before undo", press(Key::Z, true, true), {}, Action::Redo},
      {"redo by Y", press(Key::Y), {}, Action::Redo},
      {"undo", press(Key::Z), {}, Action::Undo},
      {"undo while the timeline holds the view", press(Key::Z), locked, std::nullopt},
      {"redo while the timeline holds the view", press(Key::Z, true, true), locked, std::nullopt},
      {"escape with any modifier", press(Key::Escape, true), {}, Action::Escape},
      {"full screen", press(Key::F11, false), {}, Action::Fullscreen},
      {"full screen needs a bare key", press(Key::F11, true), {}, std::nullopt},
  };
  for (const Row& r : rows) {
    std::vector<KeyEvent> keys{r.key};
    const std::vector<Action> got = read_shortcuts(keys, r.gate);
    if (r.fires) {
      EXPECT_EQ(got, std::vector<Action>{*r.fires}) << r.name;
      // Every row but Escape takes its press away from later readers.
      EXPECT_EQ(keys.size(), *r.fires == Action::Escape ? 1u : 0u) << r.name;
    } else {
      EXPECT_TRUE(got.empty()) << r.name;
      EXPECT_EQ(keys.size(), 1u) << r.name;
    }
  }
}

// While a text field has the keyboard, its undo and its page keys are its own: Control+Z in the
// search field must not undo marks.
TEST(BoardShortcuts, TextEntryKeepsUndoRedoSaveAndPageKeys) {
  Gate typing;
  typing.text_entry_active = true;
  for (const KeyEvent k : {press(Key::Z), press(Key::Z, true, true), press(Key::Y), press(Key::S),
                           press(Key::S, true, true), press(Key::ArrowLeft), press(Key::ArrowRight)}) {
    std::vector<KeyEvent> keys{k};
    EXPECT_TRUE(read_shortcuts(keys, typing).empty()) << platform::shell::key_name(k.key);
    EXPECT_EQ(keys.size(), 1u);
  }
  std::vector<KeyEvent> keys{press(Key::Num2, true, false, true)};
  EXPECT_EQ(read_shortcuts(keys, typing), std::vector<Action>{Action::TogglePageView});
}

TEST(BoardShortcuts, AModalWindowTakesEveryRowAndOrderIsKept) {
  Gate modal;
  modal.modal_open = true;
  std::vector<KeyEvent> keys{press(Key::Z), press(Key::Escape, false), press(Key::F11, false)};
  EXPECT_TRUE(read_shortcuts(keys, modal).empty());
  EXPECT_EQ(keys.size(), 3u);
  KeyEvent release = press(Key::Z);
  release.pressed = false;
  keys = {press(Key::ArrowRight), release, press(Key::Z), press(Key::Equals)};
  EXPECT_EQ(read_shortcuts(keys, Gate{}), (std::vector<Action>{Action::NextPage, Action::Undo}));
  ASSERT_EQ(keys.size(), 2u) << "the release and the zoom key stay for later readers";
  EXPECT_FALSE(keys[0].pressed);
  EXPECT_EQ(keys[1].key, Key::Equals);
}

}  // namespace
}  // namespace client::app::shortcuts

#include "client/src/app/tool_keys.hpp"

namespace client::app::tool_keys {
namespace {

using platform::shell::Key;
using platform::shell::KeyEvent;
using tools::ToolType;

KeyEvent bare(Key k) {
  KeyEvent e;
  e.key = k;
  e.pressed = true;
  return e;
}

TEST(ToolKeys, EachLetterPicksItsToolAndPressedAgainPutsItDown) {
  const std::pair<Key, ToolType> table[] = {
      {Key::V, ToolType::Mover},       {Key::W, ToolType::MagicPen},    {Key::P, ToolType::Pen},
      {Key::H, ToolType::Highlighter}, {Key::E, ToolType::Eraser},      {Key::T, ToolType::Text},
      {Key::B, ToolType::Barre},       {Key::L, ToolType::Ligado},      {Key::D, ToolType::VoiceHighlighter},
      {Key::C, ToolType::Comment},     {Key::A, ToolType::Audio},       {Key::S, ToolType::ZorvStamp},
      {Key::F, ToolType::LhStamp},     {Key::N, ToolType::StringStamp}, {Key::M, ToolType::NotationStamp},
      {Key::R, ToolType::MetricRuler}, {Key::K, ToolType::MaskingTape}, {Key::I, ToolType::HairpinGuide},
      {Key::J, ToolType::Chords},      {Key::X, ToolType::Staff},       {Key::G, ToolType::FretboardDiagram},
  };
  for (const auto& [key, tool] : table) {
    const Outcome picked = read_tool_keys({bare(key)}, ToolType::Pen == tool ? ToolType::Eraser : ToolType::Pen, {});
    EXPECT_TRUE(picked.changed);
    EXPECT_EQ(picked.tool, tool);
    const Outcome down = read_tool_keys({bare(key)}, tool, {});
    EXPECT_EQ(down.tool, ToolType::None);
  }
  // Two presses in one frame act in their order.
  EXPECT_EQ(read_tool_keys({bare(Key::P), bare(Key::E)}, ToolType::None, {}).tool, ToolType::Eraser);
}

TEST(ToolKeys, ModifiersReleasesTextEntryAndBlocksLeaveTheToolAlone) {
  KeyEvent ctrl_p = bare(Key::P);
  ctrl_p.modifiers.ctrl = true;
  KeyEvent shift_p = bare(Key::P);
  shift_p.modifiers.shift = true;
  KeyEvent released = bare(Key::P);
  released.pressed = false;
  for (const KeyEvent& k : {ctrl_p, shift_p, released}) {
    const Outcome o = read_tool_keys({k}, ToolType::None, {});
    EXPECT_FALSE(o.changed);
    EXPECT_EQ(o.tool, ToolType::None);
  }
  Gate typing;
  typing.text_entry_active = true;
  Gate blocked;
  blocked.blocked = true;
  Gate timeline;
  timeline.timeline_shown = true;
  Gate hidden;
  hidden.tools_hidden = true;
  for (const Gate& g : {typing, blocked, timeline, hidden}) {
    const Outcome o = read_tool_keys({bare(Key::P), bare(Key::Delete)}, ToolType::Mover, g);
    EXPECT_EQ(o.tool, ToolType::Mover);
    EXPECT_FALSE(o.delete_selected);
  }
}

TEST(ToolKeys, SpaceEscapeAndDeleteActOnTheToolInHand) {
  Gate pages;
  pages.has_pages = true;
  EXPECT_TRUE(read_tool_keys({bare(Key::Space)}, ToolType::MetricRuler, pages).toggle_ruler_playback);
  EXPECT_FALSE(read_tool_keys({bare(Key::Space)}, ToolType::MetricRuler, {}).toggle_ruler_playback) << "no pages";
  EXPECT_FALSE(read_tool_keys({bare(Key::Space)}, ToolType::Pen, pages).toggle_ruler_playback);
  Gate selected = pages;
  selected.metric_ruler_selected = true;
  EXPECT_TRUE(read_tool_keys({bare(Key::Space)}, ToolType::Mover, selected).toggle_ruler_playback);

  EXPECT_TRUE(read_tool_keys({bare(Key::Escape)}, ToolType::Staff, {}).put_staff_down);
  EXPECT_FALSE(read_tool_keys({bare(Key::Escape)}, ToolType::Pen, {}).put_staff_down);
  // X leaves the staff tool first: Escape then has no staff to put down.
  EXPECT_FALSE(read_tool_keys({bare(Key::X), bare(Key::Escape)}, ToolType::Staff, {}).put_staff_down);

  // Space starts and stops the metronome while its bar is open, unless the ruler or the passage
  // audition has the key.
  Gate bar = pages;
  bar.metronome_bar_open = true;
  EXPECT_TRUE(read_tool_keys({bare(Key::Space)}, ToolType::Pen, bar).toggle_metronome);
  EXPECT_FALSE(read_tool_keys({bare(Key::Space)}, ToolType::Pen, pages).toggle_metronome) << "bar closed";
  EXPECT_FALSE(read_tool_keys({bare(Key::Space)}, ToolType::MetricRuler, bar).toggle_metronome);
  EXPECT_FALSE(read_tool_keys({bare(Key::Space)}, ToolType::PassageAudition, bar).toggle_metronome);
  Gate bar_ruler = bar;
  bar_ruler.metric_ruler_selected = true;
  const Outcome ruler_space = read_tool_keys({bare(Key::Space)}, ToolType::Mover, bar_ruler);
  EXPECT_FALSE(ruler_space.toggle_metronome);
  EXPECT_TRUE(ruler_space.toggle_ruler_playback);

  EXPECT_TRUE(read_tool_keys({bare(Key::Delete)}, ToolType::Mover, {}).delete_selected);
  EXPECT_TRUE(read_tool_keys({bare(Key::Backspace)}, ToolType::None, {}).delete_selected);
}

TEST(ToolKeys, UTakesUpThePassageAuditionAndSpacePlaysItsPassage) {
  Gate on;
  on.experimental_audition = true;
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;
    ToolType current;
    Gate gate;
    ToolType tool;
    bool play;
  };
  Gate off;
  Gate timeline = on;
  timeline.timeline_shown = true;
  Gate typing = on;
  typing.text_entry_active = true;
  KeyEvent shift_u = bare(Key::U);
  shift_u.modifiers.shift = true;
  const Case cases[] = {
      {"U takes it up", {bare(Key::U)}, ToolType::Pen, on, ToolType::PassageAudition, false},
      {"U again puts it down", {bare(Key::U)}, ToolType::PassageAudition, on, ToolType::None, false},
      {"Space plays its passage", {bare(Key::Space)}, ToolType::PassageAudition, on, ToolType::PassageAudition, true},
      {"U then Space in one frame", {bare(Key::U), bare(Key::Space)}, ToolType::None, on, ToolType::PassageAudition,
       true},
      {"Space with another tool", {bare(Key::Space)}, ToolType::Pen, on, ToolType::Pen, false},
      {"switched off in the settings", {bare(Key::U), bare(Key::Space)}, ToolType::Pen, off, ToolType::Pen, false},
      {"while typing", {bare(Key::U)}, ToolType::Pen, typing, ToolType::Pen, false},
      {"with a modifier", {shift_u}, ToolType::Pen, on, ToolType::Pen, false},
      {"even with the timeline shown", {bare(Key::U)}, ToolType::Pen, timeline, ToolType::PassageAudition, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = read_tool_keys(c.keys, c.current, c.gate);
    EXPECT_EQ(o.tool, c.tool);
    EXPECT_EQ(o.toggle_audition_playback, c.play);
  }
}

}  // namespace
}  // namespace client::app::tool_keys
