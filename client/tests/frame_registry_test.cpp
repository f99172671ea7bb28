#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/frame/registry.hpp"
#include "platform/src/shell/app.hpp"

namespace client::frame {
namespace {

struct ScheduleCase {
  const char* what;
  std::vector<std::string> filled;  // in the order the features fill them
  std::vector<std::string_view> listed;
  std::vector<std::string> ran;  // the steps that ran, in order: slot#filling
  std::vector<std::string> unfilled, unlisted, filled_twice;
};

TEST(FrameRegistry, ASlotRunsWhereItIsListedAndEveryMisfitIsNamed) {
  const ScheduleCase cases[] = {
      {"filled in another order than listed", {"c", "a", "b"}, {"a", "b", "c"}, {"a#1", "b#1", "c#1"}, {}, {}, {}},
      {"listed and never filled", {"a", "c"}, {"a", "b", "c"}, {"a#1", "c#1"}, {"b"}, {}, {}},
      {"filled and never listed", {"a", "x", "b"}, {"a", "b"}, {"a#1", "b#1"}, {}, {"x"}, {}},
      {"filled twice: the first filling runs", {"a", "b", "a"}, {"a", "b"}, {"a#1", "b#1"}, {}, {}, {"a"}},
      {"listed twice: runs once, where first listed", {"a", "b"}, {"b", "a", "b"}, {"b#1", "a#1"}, {}, {}, {}},
      {"nothing filled", {}, {"a"}, {}, {"a"}, {}, {}},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.what);
    Registry slots;
    std::vector<std::string> ran;
    std::map<std::string, int> times;
    for (const std::string& name : c.filled) {
      const std::string label = name + "#" + std::to_string(++times[name]);
      slots.fill(name, [&ran, label](platform::shell::Frame&) { ran.push_back(label); });
    }
    const Schedule s = slots.schedule(c.listed);
    platform::shell::FrameRequests requests;
    platform::shell::Frame f(nullptr, nullptr, {}, {}, {}, requests);
    for (const Step& step : s.steps) step(f);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(s.unfilled, c.unfilled);
    EXPECT_EQ(s.unlisted, c.unlisted);
    EXPECT_EQ(s.filled_twice, c.filled_twice);
    EXPECT_EQ(s.whole(), c.unfilled.empty() && c.unlisted.empty() && c.filled_twice.empty());
    EXPECT_EQ(s.faults().empty(), s.whole());
  }
}

// A step may end the frame: the steps after it are skipped, but for the kept ones, which run in
// the order they were kept in; a frame in which the test does not hold runs every step in the
// listed order.
TEST(FrameRegistry, AFrameEndedAfterAStepRunsOnlyTheKeptStepsAfterIt) {
  struct Case {
    const char* what;
    bool ends;
    std::vector<std::string> ran;
    bool ended;
  };
  const Case cases[] = {
      {"the screen is up: the frame ends after it", true, {"polls", "screen", "dialogs", "ticks", "end"}, true},
      {"no screen: every step runs", false, {"polls", "screen", "board", "ticks", "dialogs", "end"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Registry slots;
    std::vector<std::string> ran;
    for (const char* name : {"polls", "screen", "board", "ticks", "dialogs", "end"})
      slots.fill(name, [&ran, name](platform::shell::Frame&) { ran.emplace_back(name); });
    bool up = c.ends;
    slots.end_frame_after("screen", [&up] { return up; });
    const std::string_view listed[] = {"polls", "screen", "board", "ticks", "dialogs", "end"};
    // "polls" is kept too: keeping a step before the end changes nothing.
    const std::string_view kept[] = {"polls", "dialogs", "ticks", "end"};
    const Schedule s = slots.schedule(listed, kept);
    platform::shell::FrameRequests requests;
    platform::shell::Frame f(nullptr, nullptr, {}, {}, {}, requests);
    EXPECT_EQ(s.run(f, 0, s.steps.size(), false), c.ended);
    EXPECT_EQ(ran, c.ran);
    // Run range by range, each told whether the frame ended before it, the frame is the same.
    ran.clear();
    bool ended = s.run(f, 0, s.index_of("board"), false);
    ended = s.run(f, s.index_of("board"), s.index_of("end"), ended);
    ended = s.run(f, s.index_of("end"), s.steps.size(), ended);
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(ran, c.ran);
  }
}

TEST(FrameRegistry, TheFaultsNameEachMisfitSlot) {
  Registry slots;
  slots.fill("pages", [](platform::shell::Frame&) {});
  slots.fill("pages", [](platform::shell::Frame&) {});
  slots.fill("stray", [](platform::shell::Frame&) {});
  const std::string_view listed[] = {"title", "pages"};
  const Schedule s = slots.schedule(listed);
  EXPECT_EQ(s.faults(),
            "listed but never filled: \"title\"; filled but never listed: \"stray\"; "
            "filled more than once: \"pages\"");
  EXPECT_EQ(s.names, std::vector<std::string>{"pages"});
}

TEST(FrameRegistry, ACommandKeepsTheFirstHandlerHandedInAndASecondIsAFault) {
  Registry slots;
  std::vector<int> ran;
  slots.handle(commands::Command::ShowLibrary,
               [&ran](const commands::Queued&, platform::shell::Frame&) { ran.push_back(1); });
  EXPECT_TRUE(slots.schedule({}).whole());
  slots.handle(commands::Command::ShowLibrary,
               [&ran](const commands::Queued&, platform::shell::Frame&) { ran.push_back(2); });
  EXPECT_EQ(slots.handler(commands::Command::Quit), nullptr);
  const Handler* h = slots.handler(commands::Command::ShowLibrary);
  ASSERT_NE(h, nullptr);
  platform::shell::FrameRequests requests;
  platform::shell::Frame f(nullptr, nullptr, {}, {}, {}, requests);
  (*h)(commands::Queued{commands::Command::ShowLibrary}, f);
  EXPECT_EQ(ran, std::vector<int>{1});
  const Schedule s = slots.schedule({});
  EXPECT_EQ(s.handled_twice, std::vector<commands::Command>{commands::Command::ShowLibrary});
  EXPECT_FALSE(s.whole());
  EXPECT_NE(s.faults().find("commands handled more than once"), std::string::npos);
}

// A command carried out at once when it is asked for has that handler alone: the commands step
// finds none for it, and a second handler of either kind is a fault.
TEST(FrameRegistry, ACommandCarriedOutAtOnceHasOneHandlerOfEitherKind) {
  Registry slots;
  std::vector<std::string> ran;
  slots.handle_at_once(commands::Command::SearchRooms, [&ran](const commands::Queued& q) {
    if (const auto* t = std::get_if<commands::Text>(&q.payload)) ran.push_back(t->text);
  });
  EXPECT_TRUE(slots.schedule({}).whole());
  EXPECT_EQ(slots.handler(commands::Command::SearchRooms), nullptr);
  EXPECT_EQ(slots.at_once(commands::Command::ShowLibrary), nullptr);
  const AtOnce* h = slots.at_once(commands::Command::SearchRooms);
  ASSERT_NE(h, nullptr);
  (*h)(commands::Queued{commands::Command::SearchRooms, commands::Text{"choir"}});
  EXPECT_EQ(ran, std::vector<std::string>{"choir"});

  slots.handle(commands::Command::SearchRooms, [](const commands::Queued&, platform::shell::Frame&) {});
  slots.handle(commands::Command::ShowLibrary, [](const commands::Queued&, platform::shell::Frame&) {});
  slots.handle_at_once(commands::Command::ShowLibrary, [](const commands::Queued&) {});
  EXPECT_EQ(slots.handler(commands::Command::SearchRooms), nullptr) << "the first handler stays";
  EXPECT_NE(slots.handler(commands::Command::ShowLibrary), nullptr);
  EXPECT_EQ(slots.at_once(commands::Command::ShowLibrary), nullptr);
  EXPECT_EQ(slots.schedule({}).handled_twice,
            (std::vector<commands::Command>{commands::Command::SearchRooms, commands::Command::ShowLibrary}));
}

// The keyboard's rows are read in the one order of the commands' ids, whichever feature handed
// them in first; a command given rows twice keeps its first and is a fault.
TEST(FrameRegistry, KeyRowsAreReadInTheCommandsOrderWhoeverHandsThemIn) {
  using commands::Command;
  using commands::Row;
  using platform::shell::Key;
  Registry slots;
  const Row late[] = {{Command::ZoomIn, {commands::cmd(Key::Equals)}, 1, "Ctrl++"},
                      {Command::Escape, {{Key::Escape, commands::kAnyMods}}, 1, ""}};
  const Row early[] = {{Command::ToggleSearch, {commands::cmd(Key::F)}, 1, "Ctrl+F"},
                       {Command::SaveAs, {commands::cmd(Key::S, commands::kShift)}, 1, "Ctrl+Shift+S"},
                       {Command::Save, {commands::cmd(Key::S)}, 1, "Ctrl+S"}};
  slots.keys(late);
  slots.keys(early);
  std::vector<Command> order;
  for (const Row& r : slots.key_rows()) order.push_back(r.command);
  EXPECT_EQ(order, (std::vector<Command>{Command::ToggleSearch, Command::SaveAs, Command::Save, Command::Escape,
                                         Command::ZoomIn}));
  EXPECT_TRUE(slots.schedule({}).whole());
  // Read in that order, Ctrl+Shift+S is Save As, not the Save row that would match it too.
  platform::shell::KeyEvent press{Key::S, true, false, {}};
  press.modifiers.ctrl = press.modifiers.command = press.modifiers.shift = true;
  std::vector<platform::shell::KeyEvent> keys{press};
  commands::Commands out;
  commands::read_keys(keys, {}, slots.key_rows(), out);
  ASSERT_EQ(out.queued.size(), 1u);
  EXPECT_EQ(out.queued[0].command, Command::SaveAs);
  EXPECT_EQ(commands::tip_keys(slots.key_rows(), Command::SaveAs), TESSALINE_COMMAND_KEY "+Shift+S");
  const Row again[] = {{Command::Save, {commands::cmd(Key::W)}, 1, "Ctrl+W"}};
  slots.keys(again);
  EXPECT_EQ(commands::row_of(slots.key_rows(), Command::Save)->label, "Ctrl+S") << "the first rows stay";
  const Schedule s = slots.schedule({});
  EXPECT_EQ(s.keyed_twice, std::vector<Command>{Command::Save});
  EXPECT_NE(s.faults().find("commands given keys more than once"), std::string::npos);
}

// Only the modal windows that are open hold the keyboard, read when asked (a window opened since
// the last question counts at once); a name registered twice keeps its first registration, and the
// schedule names it.
TEST(FrameRegistry, TheModalWindowsOpenAreTheOnesThatSaidSoWhenTheyRegistered) {
  Registry r;
  bool dialog = false, panel = false, again = false;
  r.window("Dialog", Modality::Modal, [&] { return dialog; });
  r.window("Panel", Modality::Modeless, [&] { return panel; });
  r.window("Dialog", Modality::Modeless, [&] { return again; });
  struct Row {
    bool dialog, panel, again;
    std::vector<std::string> open;
  };
  const Row rows[] = {
      {false, false, false, {}},
      {false, true, false, {}},
      {true, true, false, {"Dialog"}},
      {false, false, true, {}},
  };
  for (const Row& row : rows) {
    dialog = row.dialog, panel = row.panel, again = row.again;
    EXPECT_EQ(r.modal_windows_open(), row.open);
    EXPECT_EQ(r.modal_window_open(), !row.open.empty());
  }
  ASSERT_EQ(r.windows().size(), 2u);
  EXPECT_EQ(r.windows()[0].modality, Modality::Modal);
  const Schedule s = r.schedule({});
  EXPECT_FALSE(s.whole());
  EXPECT_EQ(s.windows_twice, std::vector<std::string>{"Dialog"});
  EXPECT_NE(s.faults().find("windows registered more than once: \"Dialog\""), std::string::npos);
}

// The modal windows open are read from the bottom to the top: a window opened after another lies
// above it, whatever the order they registered in, until it closes; windows opened between two
// restacks come above the ones kept, in the order they registered.
TEST(FrameRegistry, TheModalWindowOpenedLastIsOnTop) {
  Registry r;
  bool a = false, b = false, c = false;
  r.window("A", Modality::Modal, [&] { return a; });
  r.window("B", Modality::Modal, [&] { return b; });
  r.window("C", Modality::Modal, [&] { return c; });
  struct Step {
    bool a, b, c;
    std::vector<std::string> open;  // bottom to top
  };
  const Step steps[] = {
      {false, true, false, {"B"}},
      {true, true, false, {"B", "A"}},        // A opened over B
      {true, true, true, {"B", "A", "C"}},    // then C over both
      {true, true, false, {"B", "A"}},        // C closed: A is on top again
      {true, false, false, {"A"}},            // B under it closed
      {true, true, true, {"A", "B", "C"}},    // two opened in one frame: registration order
      {false, false, false, {}},
  };
  for (const Step& s : steps) {
    a = s.a, b = s.b, c = s.c;
    SCOPED_TRACE(::testing::Message() << a << b << c);
    EXPECT_EQ(r.modal_windows_open(), s.open);
    EXPECT_EQ(r.modal_window_on_top(), s.open.empty() ? std::string() : s.open.back());
    r.restack();
    EXPECT_EQ(r.modal_windows_open(), s.open) << "the same after the restack";
  }
}

// A feature installed without the host it reads the program through keeps the program from
// starting, and the schedule names the feature; one installed with its host is no fault.
TEST(FrameRegistry, AFeatureInstalledWithoutItsHostIsNamed) {
  struct Host {
    virtual ~Host() = default;
    virtual int pages() const = 0;
  };
  struct Pages final : Host {
    int pages() const override { return 3; }
  };
  const Pages pages;
  Registry r;
  r.bind("pages", static_cast<const Host*>(&pages));
  EXPECT_TRUE(r.schedule({}).whole());
  r.bind("bars", static_cast<const Host*>(nullptr));
  const Schedule s = r.schedule({});
  EXPECT_FALSE(s.whole());
  EXPECT_EQ(s.unbound, std::vector<std::string>{"bars"});
  EXPECT_EQ(s.faults(), "installed without a host: \"bars\"");
}

}  // namespace
}  // namespace client::frame
