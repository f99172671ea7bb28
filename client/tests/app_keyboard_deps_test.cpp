/*
 * Builds sandboxed applications and checks that what the key readers, the chrome and the overlays
 * are handed leads back to the application it was made from. The first three tests build a deps
 * object and call its views, comparing addresses or changing the application's state and reading
 * it back through the view. The last test skips the deps and calls the application's
 * menu_shortcuts directly. That call has two results, the commands it queues and the presses it
 * leaves in the caller's vector, and each case checks both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/document_actions/transposition.hpp"
#include "client/tests/app_deps_table_support.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/history/history.hpp"
#include "client/src/keyboard/keyboard.hpp"
#include "client/src/overlays/overlays.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/practice/speed_trap.hpp"

namespace client::app {
namespace {

// What the key readers are handed: each view is the application's own, and the tool keys are read
// only over a score once the settings and the audio are up.
TEST(AppKeyboardDeps, EachViewTheKeyReadersReadComesFromTheApplication) {
  struct Row {
    const char* field;
    // Left empty by the rows that need no preparation. Calling an empty std::function throws, so
    // it has to be tested before it is called.
    std::function<void(PdfViewerApp&)> set;
    std::function<bool(const ::client::keyboard::Deps&, PdfViewerApp&)> holds;
  };
  // The queue, chrome and settings rows compare pointers, so a view that returned an equal copy
  // would fail. The two tool key rows expect the same answer from different modes.
  const Row rows[] = {
      {"the application's queue", {}, [](const auto& d, PdfViewerApp& app) { return d->queue() == app.commands.get(); }},
      {"the registry's one list of rows", {},
       [](const auto& d, PdfViewerApp& app) {
         // Same storage and same length: the pointer alone would let a shortened view pass, and
         // equal rows held in another buffer would fail.
         return d->rows().data() == app.frame_slots.key_rows().data() &&
                d->rows().size() == app.frame_slots.key_rows().size();
       }},
      {"the chrome's state", {}, [](const auto& d, PdfViewerApp& app) { return d->chrome() == app.chrome.get(); }},
      {"the settings", {}, [](const auto& d, PdfViewerApp& app) { return d->settings() == &app.history->config; }},
      {"the tool keys on the start page", [](PdfViewerApp& app) { app.mode = mode::Dashboard{}; },
       [](const auto& d, auto&) { return d->gates(nullptr).tools.has_value(); }},
      {"the tool keys over a score", [](PdfViewerApp& app) { app.mode = mode::LocalDocument{"/scores/keys.pdf"}; },
       [](const auto& d, auto&) { return d->gates(nullptr).tools.has_value(); }},
      {"the rows' gate: a room hosted", [](PdfViewerApp& app) { app.mode = mode::Room{"KEYROOM001", std::nullopt, true}; },
       [](const auto& d, auto&) {
         const client::frame::commands::KeyGate g = d->gates(nullptr).keys;
         return g.in_room && g.hosting && !g.local_document;
       }},
      {"the rows' gate: Preferences open", [](PdfViewerApp& app) { app.ticks->preferences_open = true; },
       [](const auto& d, auto&) { return d->gates(nullptr).keys.preferences_open; }},
  };
  // The deps come from a function rather than a ready value, so they are built from whichever
  // application the helper passes in.
  deps_testing::expect_each_view_on_its_own_application(rows,
                                                       [](PdfViewerApp& app) { return command_step::keyboard_deps(app); });
}

// What the chrome's Escape reads of the application: a window that takes it (the chord editor),
// and the open comment's card, closed.
TEST(AppKeyboardDeps, TheEscapesViewsReadTheApplication) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  // Built once, before the state changes below, so the later expectations hold only if each view
  // reads the application when it is called.
  const chrome_frame::Deps d = ui::chrome::deps(*app);
  EXPECT_FALSE(d->window_takes_escape());
  app->overlays->chord_editor.emplace();
  EXPECT_TRUE(d->window_takes_escape()) << "the chord editor takes Escape";
  // The id is set by hand and no such comment is added; closing only has to clear it, even with
  // the chord editor still open.
  app->overlays->comments.open_id = "c1";
  d->close_comment_window();
  EXPECT_FALSE(app->overlays->comments.open_id);
}

// A comment's jump goes through the application's own board.
TEST(AppKeyboardDeps, ACommentsJumpReadsTheApplicationsBoard) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  const ::client::overlays::Deps d = ::client::overlays::deps(*app);
  EXPECT_EQ(&d->board(), app->board.get());
}

// The menus' chords in their two groups through the application's member: each group takes only
// its own chords, the board's group sits out whole under a blocking dialog (its presses left to the
// dialog) while the frame's reads on, and the transposition chord is Ctrl+T once the score is read.
TEST(AppKeyboardDeps, TheMenusChordsAreReadInTheFramesGroupThenTheBoards) {
  using client::frame::commands::Command;
  using client::frame::commands::KeyGroup;
  using platform::shell::Key;
  // Sets both ctrl and command, so a press counts whichever of the two the reader looks at.
  const auto chord = [](Key k, bool shift = false) {
    platform::shell::KeyEvent e;
    e.key = k;
    e.pressed = true;
    e.modifiers.ctrl = e.modifiers.command = true;
    e.modifiers.shift = shift;
    return e;
  };
  struct Case {
    const char* name;
    bool blocked;
    bool score_read;
    KeyGroup group;
    std::vector<platform::shell::KeyEvent> presses;
    std::vector<Command> queued;
    // Presses still in the vector after the call. A press can be taken without queuing anything:
    // Ctrl+T before the score is read leaves 0 presses and no command.
    std::size_t left;
  };
  const Case cases[] = {
      {"the frame's group: search, not save", false, false, KeyGroup::Frame, {chord(Key::S), chord(Key::F)},
       {Command::ToggleSearch}, 1},
      {"the board's group: save, not search", false, false, KeyGroup::Board, {chord(Key::S), chord(Key::F)},
       {Command::Save}, 1},
      {"crop before the comments panel", false, false, KeyGroup::Frame, {chord(Key::M, true)}, {Command::OpenCrop}, 0},
      {"save as, and not save too (the press after it is the save dialog's)", false, false, KeyGroup::Board,
       {chord(Key::S, true), chord(Key::S)}, {Command::SaveAs}, 0},
      {"redo, not undo", false, false, KeyGroup::Board, {chord(Key::Z, true)}, {Command::Redo}, 0},
      {"under a dialog the board's group is skipped, presses left", true, false, KeyGroup::Board,
       {chord(Key::S), chord(Key::Z)}, {}, 2},
      {"under a dialog Ctrl+O does nothing and is left to the dialog, Ctrl+F still works", true, false,
       KeyGroup::Frame, {chord(Key::O), chord(Key::F)}, {Command::ToggleSearch}, 1},
      {"Ctrl+T before the score is read: taken, nothing", false, false, KeyGroup::Board, {chord(Key::T)}, {}, 0},
      {"Ctrl+T once read: the transposition", false, true, KeyGroup::Board, {chord(Key::T)},
       {Command::ToggleTransposition}, 0},
      {"Ctrl+Shift+T is the timeline's", false, true, KeyGroup::Board, {chord(Key::T, true)},
       {Command::ToggleTimeline}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
    app->mode = mode::LocalDocument{"/scores/keys.pdf"};
    // Set directly, as no dialog is opened and no frame runs in this test.
    app->keyboard.blocked = c.blocked;
    if (c.score_read) {
      auto reading = std::make_shared<document_actions::Reading>();
      // The two plain Ctrl+T cases differ only in this reading.
      reading->any_bar_read = true;
      app->ticks->reading = reading;
    }
    // Anything queued while the application was set up must not count as the chord's.
    app->commands->queued.clear();
    // A copy, because the cases are const and the call removes the presses it takes.
    std::vector<platform::shell::KeyEvent> keys = c.presses;
    app->menu_shortcuts(nullptr, c.group, keys);
    std::vector<Command> queued;
    for (const client::frame::commands::Queued& q : app->commands->queued) {
      queued.push_back(q.command);
      // Checks nothing when the queue is empty; those cases rest on the two comparisons below.
      EXPECT_TRUE(q.keyed);
    }
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(keys.size(), c.left);
  }
}

}  // namespace
}  // namespace client::app
