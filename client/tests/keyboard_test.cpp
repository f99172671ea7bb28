#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/keyboard/keyboard.hpp"

namespace client::keyboard {
namespace {

namespace commands = ::client::frame::commands;
using commands::Command;
using platform::shell::Key;
using platform::shell::KeyEvent;
using tools::ToolType;
using tools::tool_keys::Steps;

KeyEvent press(Key k, bool ctrl = false, bool shift = false) {
  KeyEvent e;
  e.key = k;
  e.pressed = true;
  e.modifiers.ctrl = ctrl;
  e.modifiers.shift = shift;
  return e;
}

// Each tool key's outcome queues its own command, the bar fixer's among them, and the tool in
// hand is the one the frame's earlier keys asked for.
TEST(KeyboardToolKeys, EachKeyQueuesItsCommandOverTheToolAskedForLast) {
  struct Case {
    const char* name;
    KeyEvent key;
    ToolType in_hand;
    Steps steps;
    std::vector<commands::Queued> asked_before;
    std::vector<commands::Queued> queued_after;
  };
  const Case cases[] = {
      {"P takes up the pen", press(Key::P), ToolType::None, Steps::Tools, {}, {{Command::ChooseTool, ToolType::Pen}}},
      {"P again puts it down", press(Key::P), ToolType::Pen, Steps::Tools, {}, {{Command::ChooseTool, ToolType::None}}},
      {"P is not the first step's", press(Key::P), ToolType::None, Steps::Practice, {}, {}},
      {"Delete deletes the selection", press(Key::Delete), ToolType::Mover, Steps::Tools, {},
       {{Command::DeleteSelection, {}}}},
      {"N: the fixer's next bar", press(Key::N), ToolType::BarFixer, Steps::Practice, {}, {{Command::NextBarInDoubt, {}}}},
      {"Shift+N: its previous bar", press(Key::N, false, true), ToolType::BarFixer, Steps::Practice, {},
       {{Command::PreviousBarInDoubt, {}}}},
      {"O: the bar as printed", press(Key::O), ToolType::BarFixer, Steps::Practice, {},
       {{Command::FlipBarAsPrinted, {}}}},
      {"N after the fixer was asked for in this frame", press(Key::N), ToolType::Pen, Steps::Practice,
       {{Command::ChooseTool, ToolType::BarFixer}},
       {{Command::ChooseTool, ToolType::BarFixer}, {Command::NextBarInDoubt, {}}}},
      {"P after the pen was asked for in this frame", press(Key::P), ToolType::None, Steps::Tools,
       {{Command::ChooseTool, ToolType::Pen}},
       {{Command::ChooseTool, ToolType::Pen}, {Command::ChooseTool, ToolType::None}}},
  };
  tools::tool_keys::Gate gate;
  gate.has_pages = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commands::Commands queue;
    queue.queued = c.asked_before;
    take_tool_keys({c.key}, c.in_hand, gate, queue, c.steps);
    EXPECT_EQ(queue.queued, c.queued_after);
  }
}

// The readers' host: one queue, the rows handed, the chrome, and the tool keys' gate given or not.
class FakeHost final : public Host {
 public:
  FakeHost(commands::Commands& queue, std::span<const commands::Row> rows, ui::chrome::ChromeState& chrome, bool tool_gate)
      : queue_(queue), rows_(rows), chrome_(chrome), tool_gate_(tool_gate) {}
  commands::Commands* queue() const override { return &queue_; }
  std::span<const commands::Row> rows() const override { return rows_; }
  Gates gates(ImGuiContext*) const override {
    Gates g;
    if (tool_gate_) {
      g.tools.emplace();
      g.tools->has_pages = true;
    }
    return g;
  }
  ui::chrome::ChromeState* chrome() const override { return &chrome_; }
  const history::HistoryConfig* settings() const override { return nullptr; }

 private:
  commands::Commands& queue_;
  std::span<const commands::Row> rows_;
  ui::chrome::ChromeState& chrome_;
  bool tool_gate_;
};

// The readers in their one order: a row takes its press before the tool keys see it, the tool keys
// start from the chrome's tool in hand and are read only where the gate record gives their
// conditions, and what no reader takes stays for the pedal.
TEST(KeyboardToolKeys, TheRowsReadFirstAndTheToolKeysOnlyWhereTheirGateIsGiven) {
  const commands::Row rows[] = {
      {Command::Save, {commands::cmd(Key::S)}, 1, "Ctrl+S"},
  };
  ui::chrome::ChromeState chrome;
  chrome.current_tool = ToolType::None;
  struct Case {
    const char* name;
    bool tool_gate;
    std::vector<KeyEvent> keys;
    std::vector<Command> queued;
    std::size_t keys_left;
  };
  const Case cases[] = {
      {"Ctrl+S is the row's, and taken", true, {press(Key::S, true)}, {Command::Save}, 0},
      {"P over a score picks the pen", true, {press(Key::P)}, {Command::ChooseTool}, 1},
      {"P on the start page picks nothing", false, {press(Key::P)}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commands::Commands queue;
    const FakeHost host(queue, rows, chrome, c.tool_gate);
    const Deps d{std::shared_ptr<const Host>(&host, [](const Host*) {})};
    // A command asked before the keys were read (a menu's row) is not the keys'.
    queue.push(Command::ZoomIn);
    std::vector<KeyEvent> keys = c.keys;
    take_shortcuts(d, nullptr, commands::KeyGroup::Frame, keys);
    take_shortcuts(d, nullptr, commands::KeyGroup::Board, keys);
    take_keys(d, nullptr, c.keys, keys);
    take_tool_letters(d, nullptr);  // in the frame, after the toolbar's keys
    ASSERT_FALSE(queue.queued.empty());
    EXPECT_FALSE(queue.queued.front().keyed);
    std::vector<Command> queued;
    for (std::size_t i = 1; i < queue.queued.size(); ++i) {
      queued.push_back(queue.queued[i].command);
      EXPECT_TRUE(queue.queued[i].keyed) << "asked by a key";
    }
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(keys.size(), c.keys_left) << "the presses left for the pedal";
  }
}

// The presses the keys consume leave the input (no later reader or widget sees them): the bar
// fixer's N and Shift+N, Ctrl+R, a digit while the notation toolbar is shown; O and the tool
// letters are only pressed and stay.
TEST(KeyboardToolKeys, TheKeysThatConsumeTheirPressTakeItOutOfTheInput) {
  struct Case {
    const char* name;
    KeyEvent key;
    ToolType in_hand;
    std::size_t keys_left;
  };
  const Case cases[] = {
      {"N with the fixer", press(Key::N), ToolType::BarFixer, 0},
      {"Shift+N with the fixer", press(Key::N, false, true), ToolType::BarFixer, 0},
      {"O with the fixer", press(Key::O), ToolType::BarFixer, 1},
      {"Ctrl+R", press(Key::R, true), ToolType::Pen, 0},
      {"a digit under the notation toolbar", press(Key::Num3), ToolType::None, 0},
      {"P", press(Key::P), ToolType::None, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::chrome::ChromeState chrome;
    chrome.current_tool = c.in_hand;
    commands::Commands queue;
    const FakeHost host(queue, {}, chrome, true);
    const Deps d{std::shared_ptr<const Host>(&host, [](const Host*) {})};
    std::vector<KeyEvent> keys = {c.key};
    take_keys(d, nullptr, keys, keys);
    EXPECT_EQ(keys.size(), c.keys_left);
  }
}

// Escape with the staff tool in hand: while a notation toolbar mark is armed (a tool kept to give
// back), the toolbar's Escape is read first and takes the press, so the staff tool's placing is not
// also put down; with nothing armed the staff tool's Escape puts it down.
TEST(KeyboardToolKeys, TheToolbarsEscapeIsReadBeforeTheStaffToolsEscape) {
  struct Case {
    const char* name;
    bool armed;
    bool give_back;
    std::vector<Command> queued;
    std::size_t keys_left;
  };
  const Case cases[] = {
      {"a mark armed: the kept tool comes back, the staff stays", true, true, {}, 0},
      {"nothing armed: the staff tool's placing is put down", false, false, {Command::PutStaffDown}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::chrome::ChromeState chrome;
    chrome.current_tool = ToolType::Staff;
    if (c.armed) {
      chrome.notation.saved_tool = "Pen";
      chrome.notation.armed = shared::notation_stamp::NotationSymbol::Fermata;
    }
    commands::Commands queue;
    const FakeHost host(queue, {}, chrome, true);
    const Deps d{std::shared_ptr<const Host>(&host, [](const Host*) {})};
    std::vector<KeyEvent> keys = {press(Key::Escape)};
    take_keys(d, nullptr, keys, keys);
    take_tool_letters(d, nullptr);
    std::vector<Command> queued;
    for (const commands::Queued& q : queue.queued) queued.push_back(q.command);
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(chrome.notation_keys.give_back, c.give_back);
    EXPECT_EQ(keys.size(), c.keys_left);
  }
}

}  // namespace
}  // namespace client::keyboard
