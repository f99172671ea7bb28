#include <gtest/gtest.h>

#include "client/src/ui/chrome/menu_commands.hpp"
#include "client/src/frame/commands.hpp"
#include "client/tests/key_rows_support.hpp"

namespace client::frame::commands {
namespace {

using ui::chrome::command_of;
using ui::chrome::menu_label;
using ui::chrome::MenuAction;
using ui::chrome::ViewAction;
using platform::shell::Key;
using platform::shell::KeyEvent;
using key_rows_testing::app_key_rows;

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

KeyGate room(bool hosting, bool presenting) {
  KeyGate g;
  g.in_room = true;
  g.hosting = hosting;
  g.presenting = presenting;
  return g;
}

std::vector<Command> names(const Commands& q) {
  std::vector<Command> out;
  for (const Queued& c : q.queued) out.push_back(c.command);
  return out;
}

// The commands one press queues, and how many presses it leaves for later readers.
std::pair<std::vector<Command>, std::size_t> read(const KeyEvent& k, const KeyGate& g) {
  std::vector<KeyEvent> keys{k};
  Commands out;
  read_keys(keys, g, app_key_rows(), out);
  return {names(out), keys.size()};
}

struct Row {
  const char* name;
  KeyEvent key;
  KeyGate gate;
  std::optional<Command> fires;
};

TEST(KeyCommands, EachRowFiresOnlyUnderItsCondition) {
  KeyGate local;
  local.local_document = true;
  KeyGate read_score;
  read_score.notation_read = true;
  KeyGate locked;
  locked.timeline_locked = true;
  KeyGate prefs_open;
  prefs_open.preferences_open = true;
  const Row rows[] = {
      {"search", press(Key::F), {}, Command::ToggleSearch},
      {"open a file", press(Key::O), {}, Command::OpenFile},
      {"quit", press(Key::Q), {}, Command::Quit},
      {"crop before the comments panel", press(Key::M, true, true), {}, Command::OpenCrop},
      {"comments panel", press(Key::M), {}, Command::ToggleComments},
      {"timeline", press(Key::T, true, true), {}, Command::ToggleTimeline},
      {"transposition", press(Key::T), read_score, Command::ToggleTransposition},
      {"next page", press(Key::ArrowRight), {}, Command::NextPage},
      {"previous page", press(Key::ArrowLeft), {}, Command::PreviousPage},
      {"plain arrow is the board's scroll", press(Key::ArrowRight, false), {}, std::nullopt},
      {"page view", press(Key::Num2, true, false, true), {}, Command::TogglePageView},
      {"share a local score", press(Key::H, true, true), local, Command::ShareRoom},
      {"share as the host", press(Key::H, true, true), room(true, false), Command::ShareRoom},
      {"ask to present", press(Key::R, true, true), room(false, false), Command::RequestPresent},
      {"crown self", press(Key::P, true, true), room(true, false), Command::CrownPresenter},
      {"stand down", press(Key::D, true, true), room(false, true), Command::StandDown},
      {"save as before save", press(Key::S, true, true), {}, Command::SaveAs},
      {"save", press(Key::S), {}, Command::Save},
      {"redo before undo", press(Key::Z, true, true), {}, Command::Redo},
      {"redo by Y", press(Key::Y), {}, Command::Redo},
      {"undo", press(Key::Z), {}, Command::Undo},
      // The history step refuses them while the timeline shows a past moment.
      {"undo while the timeline holds the view", press(Key::Z), locked, Command::Undo},
      {"redo while the timeline holds the view", press(Key::Z, true, true), locked, Command::Redo},
      {"redo by Y while the timeline holds the view", press(Key::Y), locked, Command::Redo},
      {"escape with any modifier", press(Key::Escape, true), {}, Command::Escape},
      {"full screen", press(Key::F11, false), {}, Command::ToggleFullScreen},
      {"full screen needs a bare key", press(Key::F11, true), {}, std::nullopt},
      {"forScore import", press(Key::I, true, true), {}, Command::ImportForscore},
      {"preferences", press(Key::Comma), {}, Command::OpenPreferences},
      {"hands-free pause", press(Key::A, true, true), {}, Command::ToggleHandsFreePause},
      {"a bare letter is a tool key", press(Key::Z, false), {}, std::nullopt},
      // The zoom's keys are no row's: they stay for the zoom input, which reads them itself.
      {"zoom in stays for the zoom", press(Key::Equals), {}, std::nullopt},
      {"the plus sign stays for the zoom", press(Key::Equals, true, true), {}, std::nullopt},
      {"zoom out stays for the zoom", press(Key::Minus), {}, std::nullopt},
      {"reset stays for the zoom", press(Key::Num0), {}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto [got, left] = read(r.key, r.gate);
    if (r.fires) {
      EXPECT_EQ(got, std::vector<Command>{*r.fires});
      // Every row but Escape takes its press away from later readers.
      EXPECT_EQ(left, *r.fires == Command::Escape ? 1u : 0u);
    } else {
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(left, 1u);
    }
  }
}

// Some rows take their press even when they may not act, so that no later row (nor the tool keys)
// sees it. Every row of the board's keys whose condition is shut takes its press too, except those
// a text field keeps. The crop's Ctrl+Shift+M under a dialog is not taken: the comments panel's
// row, which a shifted press matches too, toggles the panel with it.
TEST(KeyCommands, ShutRowsThatStillTakeTheirPress) {
  KeyGate modal;
  modal.modal_open = true;
  KeyGate prefs_open;
  prefs_open.preferences_open = true;
  struct Case {
    const char* name;
    KeyEvent key;
    KeyGate gate;
    std::vector<Command> fires;
    std::size_t left;
  };
  const Case cases[] = {
      // Under a dialog Ctrl+O opens nothing and stays for the dialog's fields.
      {"open a file under a dialog", press(Key::O), modal, {}, 1},
      // Not taken in a blocked frame: the comments panel's row reads the same press.
      {"crop under a dialog", press(Key::M, true, true), modal, {Command::ToggleComments}, 0},
      {"hands-free pause under a dialog", press(Key::A, true, true), modal, {}, 0},
      {"transposition without a reading", press(Key::T), {}, {}, 0},
      {"share on the dashboard", press(Key::H, true, true), {}, {}, 0},
      {"share as a guest", press(Key::H, true, true), room(false, false), {}, 0},
      {"ask while presenting", press(Key::R, true, true), room(false, true), {}, 0},
      {"crown as a guest", press(Key::P, true, true), room(false, false), {}, 0},
      {"stand down when not presenting", press(Key::D, true, true), room(true, false), {}, 0},
      {"preferences already open", press(Key::Comma), prefs_open, {}, 0},
      {"search under a dialog", press(Key::F), modal, {Command::ToggleSearch}, 0},
      {"comments panel under a dialog", press(Key::M), modal, {Command::ToggleComments}, 0},
      {"quit under a dialog", press(Key::Q), modal, {Command::Quit}, 0},
      {"preferences under a dialog", press(Key::Comma), modal, {}, 0},
      // The board's rows are not read at all under a dialog: the press stays.
      {"save under a dialog", press(Key::S), modal, {}, 1},
      {"escape under a dialog", press(Key::Escape, false), modal, {}, 1},
      {"full screen under a dialog", press(Key::F11, false), modal, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [got, left] = read(c.key, c.gate);
    EXPECT_EQ(got, c.fires);
    EXPECT_EQ(left, c.left);
  }
}

// The board's rows do not look at the keyboard focus: with a text field holding the keyboard,
// undo, redo, the page keys, saving and the page view are still the board's, and their
// presses are taken before the field could see them.
TEST(KeyCommands, TextEntryLeavesTheBoardsRowsTheirKeys) {
  KeyGate typing;
  typing.text_entry_active = true;
  const std::pair<KeyEvent, Command> rows[] = {
      {press(Key::Z), Command::Undo},
      {press(Key::Z, true, true), Command::Redo},
      {press(Key::Y), Command::Redo},
      {press(Key::ArrowLeft), Command::PreviousPage},
      {press(Key::ArrowRight), Command::NextPage},
      {press(Key::S), Command::Save},
      {press(Key::S, true, true), Command::SaveAs},
      {press(Key::Num2, true, false, true), Command::TogglePageView},
  };
  for (const auto& [key, command] : rows) {
    SCOPED_TRACE(platform::shell::key_name(key.key));
    const auto [got, left] = read(key, typing);
    EXPECT_EQ(got, std::vector<Command>{command}) << "one command, not also another";
    EXPECT_EQ(left, 0u);
  }
}

// The rows are tested in their order, not in the order of the presses, each once: the second of
// two presses of one chord stays in the input, as do releases and the keys no row reads (a tool
// key, the zoom's).
TEST(KeyCommands, EachRowIsTestedOnceInItsOrderAndReleasesStay) {
  KeyEvent release = press(Key::Z);
  release.pressed = false;
  std::vector<KeyEvent> keys = {press(Key::ArrowRight), release,
                                press(Key::Z),          press(Key::P, false),
                                press(Key::Equals),     press(Key::M, true, true)};
  Commands out;
  read_keys(keys, {}, app_key_rows(), out);
  EXPECT_EQ(names(out), (std::vector<Command>{Command::OpenCrop, Command::NextPage, Command::Undo}));
  ASSERT_EQ(keys.size(), 3u) << "the release, the tool key and the zoom key stay for later readers";
  EXPECT_FALSE(keys[0].pressed);
  EXPECT_EQ(keys[1].key, Key::P);
  EXPECT_EQ(keys[2].key, Key::Equals);
}

TEST(KeyCommands, TwoPressesOfOneChordInOneInputFireOnce) {
  KeyGate modal;
  modal.modal_open = true;
  KeyGate read_score;
  read_score.notation_read = true;
  struct Case {
    const char* name;
    KeyEvent key;
    KeyGate gate;
    Command fires;
    std::size_t left;
  };
  const Case cases[] = {
      {"undo", press(Key::Z), {}, Command::Undo, 1},
      {"next page", press(Key::ArrowRight), {}, Command::NextPage, 1},
      {"timeline: the second shifted press is not the plain row's", press(Key::T, true, true), read_score,
       Command::ToggleTimeline, 1},
      {"save as: the second press is the file dialog's", press(Key::S, true, true), {}, Command::SaveAs, 0},
      {"comments panel under a dialog", press(Key::M), modal, Command::ToggleComments, 1},
      {"escape is never consumed", press(Key::Escape, false), {}, Command::Escape, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyEvent> keys{c.key, c.key};
    Commands out;
    read_keys(keys, c.gate, app_key_rows(), out);
    EXPECT_EQ(names(out), std::vector<Command>{c.fires});
    EXPECT_EQ(keys.size(), c.left);
  }
}

TEST(KeyCommands, TheForscoreImportTakesThePlatformsCommandKeyOnly) {
  KeyEvent super = press(Key::I, false, true);
  super.modifiers.mac_cmd = true;
  EXPECT_EQ(read(press(Key::I, true, true), {}).first, std::vector<Command>{Command::ImportForscore});
  EXPECT_TRUE(read(super, {}).first.empty()) << "the Super key is not this system's command key";
}

// A window that takes Escape for itself keeps the tool in hand; full screen still ends.
TEST(KeyCommands, AnEscapeAWindowTookIsMarkedSo) {
  Commands q;
  q.push(Command::Save);
  q.push(Command::Escape);
  escape_taken(q);
  EXPECT_EQ(q.queued[0].payload, Payload{});
  EXPECT_TRUE(std::holds_alternative<EscapeTaken>(q.queued[1].payload));
  EXPECT_EQ(names(q), (std::vector<Command>{Command::Save, Command::Escape}));
}

// The same thing asked for by its key and by its menu row is one command, and the row shows the
// keys that ask for it.
TEST(KeyCommands, AKeyAndItsMenuRowQueueTheSameCommand) {
  struct Case {
    const char* name;
    KeyEvent key;
    KeyGate gate;
    MenuAction menu;
    Command command;
    const char* shown;
  };
  const Case cases[] = {
      {"next page", press(Key::ArrowRight), {}, MenuAction::NextPage, Command::NextPage, "Ctrl+Right"},
      {"previous page", press(Key::ArrowLeft), {}, MenuAction::PreviousPage, Command::PreviousPage, "Ctrl+Left"},
      {"open", press(Key::O), {}, MenuAction::OpenFile, Command::OpenFile, "Ctrl+O"},
      {"save", press(Key::S), {}, MenuAction::Save, Command::Save, "Ctrl+S"},
      {"save as", press(Key::S, true, true), {}, MenuAction::SaveAs, Command::SaveAs, "Ctrl+Shift+S"},
      {"undo", press(Key::Z), {}, MenuAction::Undo, Command::Undo, "Ctrl+Z"},
      {"redo", press(Key::Y), {}, MenuAction::Redo, Command::Redo, "Ctrl+Y"},
      {"preferences", press(Key::Comma), {}, MenuAction::Preferences, Command::OpenPreferences, "Ctrl+,"},
      {"quit", press(Key::Q), {}, MenuAction::Quit, Command::Quit, "Ctrl+Q"},
      {"forScore import",
       press(Key::I, true, true),
       {},
       MenuAction::ImportForscore,
       Command::ImportForscore,
       "Ctrl+Shift+I"},
      {"ask to present", press(Key::R, true, true), room(false, false), MenuAction::RequestPresent,
       Command::RequestPresent, "Ctrl+Shift+R"},
      {"start presenting", press(Key::P, true, true), room(true, false), MenuAction::StartPresenting,
       Command::CrownPresenter, "Ctrl+Shift+P"},
      {"stop presenting", press(Key::D, true, true), room(false, true), MenuAction::StopPresenting, Command::StandDown,
       "Ctrl+Shift+D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.key, c.gate).first, std::vector<Command>{c.command});
    const std::optional<Queued> menu = command_of(c.menu);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->command, c.command);
#ifndef __APPLE__
    EXPECT_EQ(menu_label(app_key_rows(), c.menu), c.shown);
#endif
  }
  // Ctrl+F toggles the search bar, while Edit ▸ Search, showing the same key, only opens it.
  EXPECT_EQ(read(press(Key::F), {}).first, std::vector<Command>{Command::ToggleSearch});
  ASSERT_TRUE(command_of(MenuAction::SearchPdf));
  EXPECT_EQ(command_of(MenuAction::SearchPdf)->command, Command::OpenSearch);
#ifndef __APPLE__
  EXPECT_EQ(menu_label(app_key_rows(), MenuAction::SearchPdf), "Ctrl+F");
#endif
  // The room key opens the room window; Collaboration ▸ Share Room, showing the same key, also asks
  // again for the room's invitations.
  EXPECT_EQ(read(press(Key::H, true, true), room(true, false)).first, std::vector<Command>{Command::ShareRoom});
  ASSERT_TRUE(command_of(MenuAction::ShareRoom));
  EXPECT_EQ(command_of(MenuAction::ShareRoom)->command, Command::OpenRoomWindow);
#ifndef __APPLE__
  EXPECT_EQ(menu_label(app_key_rows(), MenuAction::ShareRoom), "Ctrl+Shift+H");
#endif
  // The View menu's rows with keys of their own.
  struct ViewCase {
    const char* name;
    KeyEvent key;
    ViewAction action;
    Command command;
    const char* shown;
  };
  const ViewCase keyed[] = {
      {"crop", press(Key::M, true, true), ViewAction::CropAndRotate, Command::OpenCrop, "Ctrl+Shift+M"},
      {"comments panel", press(Key::M), ViewAction::CommentsPanel, Command::ToggleComments, "Ctrl+M"},
      {"full screen", press(Key::F11, false), ViewAction::Fullscreen, Command::ToggleFullScreen, "F11"},
      {"timeline", press(Key::T, true, true), ViewAction::TimelineScrubber, Command::ToggleTimeline, "Ctrl+Shift+T"},
  };
  for (const ViewCase& c : keyed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.key, {}).first, std::vector<Command>{c.command});
    const std::optional<Queued> q = command_of(c.action);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->command, c.command);
#ifndef __APPLE__
    EXPECT_EQ(menu_label(app_key_rows(), c.action), c.shown);
#endif
  }
  // The zoom entries show the zoom's keys, which no row reads (the zoom input does), and queue the
  // zoom's commands, which the board carries out.
  const ViewCase zoom[] = {
      {"zoom in", press(Key::Equals), ViewAction::ZoomIn, Command::ZoomIn, "Ctrl++"},
      {"zoom out", press(Key::Minus), ViewAction::ZoomOut, Command::ZoomOut, "Ctrl+-"},
      {"reset the zoom", press(Key::Num0), ViewAction::ResetZoom, Command::ResetZoom, "Ctrl+0"},
  };
  for (const ViewCase& c : zoom) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.key, {}), (std::pair<std::vector<Command>, std::size_t>{{}, 1u}));
    const std::optional<Queued> q = command_of(c.action);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->command, c.command);
    EXPECT_EQ(row_of(app_key_rows(), c.command), nullptr);
#ifndef __APPLE__
    EXPECT_EQ(menu_label(app_key_rows(), c.action), c.shown);
#endif
  }
  // The Tools menu's row carries its tool, as the tool's key does.
  const std::optional<Queued> pen = command_of(MenuAction::ChooseTool, tools::ToolType::Pen);
  ASSERT_TRUE(pen);
  EXPECT_EQ(*pen, (Queued{Command::ChooseTool, tools::ToolType::Pen}));
}

// The View menu's own settings are commands too, carried out by the commands step; they have no
// keys, so their rows show none (the page-view rows show the layout toggle's).
TEST(KeyCommands, TheViewMenusSettingsAreCommands) {
  struct Case {
    const char* name;
    ViewAction action;
    Queued command;
  };
  const Case cases[] = {
      {"single page", ViewAction::SinglePage, {Command::ShowSinglePage}},
      {"two pages", ViewAction::TwoPages, {Command::ShowTwoPages}},
      {"cover page alone", ViewAction::CoverPageAlone, {Command::ToggleCoverPage}},
      {"a secondary toolbar with its index",
       ViewAction::SecondaryToolbar,
       {Command::ToggleSecondaryToolbar, std::uint8_t{3}}},
      {"notation toolbar", ViewAction::NotationToolbar, {Command::ToggleNotationToolbar}},
      {"tool settings", ViewAction::ToolSettings, {Command::ToggleToolSettings}},
      {"tip bar", ViewAction::TipBar, {Command::ToggleTipBar}},
      {"metronome bar", ViewAction::Metronome, {Command::ToggleMetronomeBar}},
      {"page controls", ViewAction::PageControls, {Command::TogglePageControls}},
      {"toolbar positions", ViewAction::ResetToolbarPositions, {Command::ResetToolbarPositions}},
      {"highlight bar", ViewAction::HighlightBar, {Command::ToggleHighlightBar}},
      {"transpose", ViewAction::Transpose, {Command::ReopenTransposition}},
      {"peek all", ViewAction::PeekAll, {Command::PeekAllMasks}},
      {"mask all", ViewAction::MaskAll, {Command::MaskAll}},
      {"connected users", ViewAction::ConnectedUsers, {Command::ShowConnectedUsers}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Queued> q = command_of(c.action, 3);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->command, c.command.command);
    EXPECT_EQ(q->payload, c.command.payload);
    EXPECT_EQ(row_of(app_key_rows(), q->command), nullptr) << "no key of its own";
  }
  EXPECT_FALSE(command_of(ViewAction::None));
  EXPECT_EQ(menu_label(app_key_rows(), ViewAction::SinglePage), "");
  EXPECT_EQ(menu_label(app_key_rows(), ViewAction::TwoPages), row_of(app_key_rows(), Command::TogglePageView)->label);
  EXPECT_EQ(menu_label(app_key_rows(), ViewAction::Transpose), row_of(app_key_rows(), Command::ToggleTransposition)->label);
}

#ifndef __APPLE__
// The tool tips show a command's first chord as the table holds it.
TEST(KeyCommands, ToolTipsShowTheKeysOfTheirCommands) {
  const std::pair<Command, const char*> rows[] = {
      {Command::Undo, "Ctrl+Z"},
      {Command::Redo, "Ctrl+Shift+Z"},  // the first of its two chords
      {Command::OpenPreferences, "Ctrl+,"},
      {Command::NextPage, "Ctrl+Right"},
      {Command::TogglePageView, "Ctrl+Alt+2"},
      {Command::ToggleFullScreen, "F11"},
      {Command::SaveAs, "Ctrl+Shift+S"},
      {Command::ExportPdf, ""},  // no keys
  };
  for (const auto& [command, shown] : rows) EXPECT_EQ(tip_keys(app_key_rows(), command), shown) << shown;
}
#endif

}  // namespace
}  // namespace client::frame::commands

#include "client/src/tools/tool_keys.hpp"

namespace client::tools::tool_keys {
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

// The two steps of one frame as the frame reads them: the bar fixer's, audition's and metronome's
// keys, then (with nothing of the notation toolbar between them here) Ctrl+R and the letters over
// the presses the first step left and the tool it left.
Outcome read_tool_keys(std::vector<KeyEvent> keys, ToolType current, const Gate& g) {
  Outcome out = read_tool_keys(keys, current, g, Steps::Practice);
  for (const KeyEvent& gone : out.consumed)
    std::erase_if(keys, [&](const KeyEvent& k) { return k.key == gone.key && k.modifiers == gone.modifiers; });
  const Outcome letters = read_tool_keys(keys, out.tool, g, Steps::Tools);
  out.tool = letters.tool;
  out.changed = out.changed || letters.changed;
  out.recalled = letters.recalled;
  out.toggle_ruler_playback = letters.toggle_ruler_playback;
  out.put_staff_down = letters.put_staff_down;
  out.delete_selected = letters.delete_selected;
  out.consumed.insert(out.consumed.end(), letters.consumed.begin(), letters.consumed.end());
  return out;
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
}

// The keys of one frame are tested in the fixed order V W P H E T B L D C A S F N M, Space, R K I
// J X, Escape, G, Delete, each once, whatever order they were pressed in.
TEST(ToolKeys, TheKeysOfOneFrameAreTestedInTheirFixedOrderOnceEach) {
  Gate pages;
  pages.has_pages = true;
  struct Case {
    const char* what;
    std::vector<Key> presses;
    ToolType before, after;
    bool ruler_playback, staff_down;
  };
  const Case cases[] = {
      {"P before E", {Key::E, Key::P}, ToolType::None, ToolType::Eraser, false, false},
      {"P before E, pressed in that order", {Key::P, Key::E}, ToolType::None, ToolType::Eraser, false, false},
      {"one toggle for two presses", {Key::V, Key::V}, ToolType::None, ToolType::Mover, false, false},
      {"Space tested before R", {Key::R, Key::Space}, ToolType::None, ToolType::MetricRuler, false, false},
      {"Space after the ruler taken up", {Key::Space}, ToolType::MetricRuler, ToolType::MetricRuler, true, false},
      {"Escape after X", {Key::Escape, Key::X}, ToolType::None, ToolType::Staff, false, true},
      {"X leaves the staff before Escape", {Key::Escape, Key::X}, ToolType::Staff, ToolType::None, false, false},
      {"G after X", {Key::G, Key::X}, ToolType::None, ToolType::FretboardDiagram, false, false},
  };
  for (const Case& c : cases) {
    std::vector<KeyEvent> keys;
    for (Key k : c.presses) keys.push_back(bare(k));
    const Outcome o = read_tool_keys(keys, c.before, pages);
    EXPECT_EQ(o.tool, c.after) << c.what;
    EXPECT_EQ(o.toggle_ruler_playback, c.ruler_playback) << c.what;
    EXPECT_EQ(o.put_staff_down, c.staff_down) << c.what;
  }
}

TEST(ToolKeys, TheBarFixerTakesNAndShiftNAlsoWithAlt) {
  auto with = [](Key key, bool shift, bool alt) {
    KeyEvent k = bare(key);
    k.modifiers.shift = shift;
    k.modifiers.alt = alt;
    return k;
  };
  struct Case {
    KeyEvent key;
    bool next, previous, flip;
  };
  const Case cases[] = {
      {with(Key::N, false, false), true, false, false}, {with(Key::N, true, false), false, true, false},
      {with(Key::N, true, true), false, true, false},   {with(Key::N, false, true), false, false, false},
      {with(Key::O, false, false), false, false, true}, {with(Key::O, false, true), false, false, false},
      {with(Key::O, true, false), false, false, false},
  };
  for (const Case& c : cases) {
    const Outcome o = read_tool_keys({c.key}, ToolType::BarFixer, {});
    EXPECT_EQ(o.fixer_next, c.next);
    EXPECT_EQ(o.fixer_previous, c.previous);
    EXPECT_EQ(o.fixer_flip_original, c.flip);
    EXPECT_EQ(o.tool, ToolType::BarFixer) << "N is the fixer's, not the string stamp's";
    // N and Shift+N are consumed (no widget sees them); O is only pressed.
    EXPECT_EQ(o.consumed.size(), c.next || c.previous ? 1u : 0u);
  }
}

// Shift+N and N typed in one input with the bar fixer in hand each step, back and on: the plain N
// is the fixer's too, and never reaches the letters, where it would take up the string stamp.
TEST(ToolKeys, ShiftNAndNInOneInputBothStepWithTheFixer) {
  KeyEvent shift_n = bare(Key::N);
  shift_n.modifiers.shift = true;
  const Outcome o = read_tool_keys({shift_n, bare(Key::N)}, ToolType::BarFixer, {});
  EXPECT_TRUE(o.fixer_previous);
  EXPECT_TRUE(o.fixer_next);
  EXPECT_EQ(o.tool, ToolType::BarFixer);
  EXPECT_EQ(o.consumed.size(), 2u);
}

// Ctrl+R takes back the tool in hand before the last change, when one is recorded and it is not
// the one in hand; with neither Alt nor Shift held the press is consumed either way.
TEST(ToolKeys, CtrlRTakesBackThePreviousToolAndIsConsumed) {
  auto ctrl_r = [](bool alt, bool shift) {
    KeyEvent k = bare(Key::R);
    k.modifiers.ctrl = k.modifiers.command = true;
    k.modifiers.alt = alt;
    k.modifiers.shift = shift;
    return k;
  };
  struct Case {
    const char* name;
    KeyEvent key;
    std::optional<ToolType> previous;
    bool timeline;
    ToolType after;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"back to the pen", ctrl_r(false, false), ToolType::Pen, false, ToolType::Pen, 1},
      {"none recorded", ctrl_r(false, false), std::nullopt, false, ToolType::Eraser, 1},
      {"recorded None", ctrl_r(false, false), ToolType::None, false, ToolType::Eraser, 1},
      {"the tool in hand", ctrl_r(false, false), ToolType::Eraser, false, ToolType::Eraser, 1},
      {"with Alt", ctrl_r(true, false), ToolType::Pen, false, ToolType::Eraser, 0},
      {"with Shift", ctrl_r(false, true), ToolType::Pen, false, ToolType::Eraser, 0},
      {"timeline shown", ctrl_r(false, false), ToolType::Pen, true, ToolType::Eraser, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gate g;
    g.previous_tool = c.previous;
    g.timeline_shown = c.timeline;
    const Outcome o = read_tool_keys({c.key}, ToolType::Eraser, g);
    EXPECT_EQ(o.tool, c.after);
    // Ctrl+R's change is told apart from the letters': it is noted before they act.
    EXPECT_EQ(o.recalled, c.after != ToolType::Eraser ? std::optional<ToolType>(c.after) : std::nullopt);
    EXPECT_FALSE(o.changed);
    EXPECT_EQ(o.consumed.size(), c.consumed);
  }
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
  for (const Gate& g : {typing, blocked, timeline}) {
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

// With the bar fixer in hand N, Shift+N and O are the fixer's (N does not take up the string
// numbers); with any other tool N is the string numbers' key.
TEST(ToolKeys, TheBarFixerStepsThroughProblemsAndFlipsThePrintedView) {
  KeyEvent shift_n = bare(Key::N);
  shift_n.modifiers.shift = true;
  KeyEvent ctrl_n = bare(Key::N);
  ctrl_n.modifiers.ctrl = true;
  struct Case {
    const char* name;
    KeyEvent key;
    ToolType current;
    bool next, previous, flip;
    ToolType tool;
  };
  const Case cases[] = {
      {"N", bare(Key::N), ToolType::BarFixer, true, false, false, ToolType::BarFixer},
      {"Shift+N", shift_n, ToolType::BarFixer, false, true, false, ToolType::BarFixer},
      {"O", bare(Key::O), ToolType::BarFixer, false, false, true, ToolType::BarFixer},
      {"Control+N", ctrl_n, ToolType::BarFixer, false, false, false, ToolType::BarFixer},
      {"N with the pen", bare(Key::N), ToolType::Pen, false, false, false, ToolType::StringStamp},
  };
  for (const Case& c : cases) {
    const Outcome o = read_tool_keys({c.key}, c.current, {});
    EXPECT_EQ(o.fixer_next, c.next) << c.name;
    EXPECT_EQ(o.fixer_previous, c.previous) << c.name;
    EXPECT_EQ(o.fixer_flip_original, c.flip) << c.name;
    EXPECT_EQ(o.tool, c.tool) << c.name;
  }
}

// The rehearsal timeline shown puts the letters, Escape and Delete aside, not the bar fixer's N and
// O nor the metronome's Space: those are read before the timeline's test.
TEST(ToolKeys, TheTimelineShownLeavesTheBarFixerAndTheMetronomeTheirKeys) {
  Gate timeline;
  timeline.timeline_shown = true;
  timeline.has_pages = true;
  Gate timeline_bar = timeline;
  timeline_bar.metronome_bar_open = true;
  KeyEvent shift_n = bare(Key::N);
  shift_n.modifiers.shift = true;
  struct Case {
    const char* name;
    KeyEvent key;
    ToolType current;
    Gate gate;
    bool next, previous, flip, metronome;
    ToolType tool;
  };
  const Case cases[] = {
      {"N with the fixer", bare(Key::N), ToolType::BarFixer, timeline, true, false, false, false, ToolType::BarFixer},
      {"Shift+N with the fixer", shift_n, ToolType::BarFixer, timeline, false, true, false, false, ToolType::BarFixer},
      {"O with the fixer", bare(Key::O), ToolType::BarFixer, timeline, false, false, true, false, ToolType::BarFixer},
      {"Space with the bar open", bare(Key::Space), ToolType::Pen, timeline_bar, false, false, false, true,
       ToolType::Pen},
      {"Space with the bar closed", bare(Key::Space), ToolType::Pen, timeline, false, false, false, false,
       ToolType::Pen},
      {"P", bare(Key::P), ToolType::Mover, timeline_bar, false, false, false, false, ToolType::Mover},
      {"N with the pen", bare(Key::N), ToolType::Pen, timeline, false, false, false, false, ToolType::Pen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = read_tool_keys({c.key}, c.current, c.gate);
    EXPECT_EQ(o.fixer_next, c.next);
    EXPECT_EQ(o.fixer_previous, c.previous);
    EXPECT_EQ(o.fixer_flip_original, c.flip);
    EXPECT_EQ(o.toggle_metronome, c.metronome);
    EXPECT_EQ(o.tool, c.tool);
  }
  // In one input the metronome is asked before a letter changes the tool in hand.
  EXPECT_TRUE(read_tool_keys({bare(Key::R), bare(Key::Space)}, ToolType::Pen, timeline_bar).toggle_metronome);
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
      {"Space then U in one frame", {bare(Key::Space), bare(Key::U)}, ToolType::None, on, ToolType::PassageAudition,
       true},
      {"Space then U putting it down", {bare(Key::Space), bare(Key::U)}, ToolType::PassageAudition, on, ToolType::None,
       false},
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
}  // namespace client::tools::tool_keys
