// What the board is handed when it is installed: each view reads the application's own state
// (set here through the real application object), and the commands that move the board are
// carried out by the board in the frame that asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/src/channel.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/board/board_inputs.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/theme_harness.hpp"
#include "platform/src/shell/app.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace cmd = client::frame::commands;

// A frame of the toolkit's own, for the views that read the frame.
struct OneFrame {
  // The frame is built from the harness's context, the signal and the requests, so it is declared
  // last: members are destroyed in reverse order, and the frame goes before what it was built
  // from.
  theme::testing::Harness h{theme::AppTheme::Spruce};
  sh::FrameRequests requests;
  std::shared_ptr<sh::RepaintSignal> signal =
      std::make_shared<sh::RepaintSignal>([] { return sh::Clock::now(); }, [] {});
  std::unique_ptr<sh::Frame> frame;
  OneFrame() {
    // The harness runs one empty toolkit frame first, and then the application's kind of frame is
    // built over the same context, with both of its times set to now and no dropped files.
    h.frame([] {});
    frame = std::make_unique<sh::Frame>(h.context(), signal, sh::Clock::now(), sh::Clock::now(),
                                        std::span<const sh::FileDropped>{}, requests);
  }
};

// The rows run in order on one application and nothing is reset between them: what a row sets
// stays for those after it. Several pedal rows depend on the tool, selection or lock left by the
// row before, so moving, adding or removing a row can change what a later one proves.
TEST(AppBoardDeps, EachViewTheBoardReadsComesFromTheApplication) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  OneFrame one;
  sh::Frame& f = *one.frame;
  struct Row {
    const char* field;
    // Runs before the board's dependencies are built for the row. It is empty where a fresh
    // application, or the state left by earlier rows, already serves.
    std::function<void(PdfViewerApp&)> set;
    // Gets the application beside the dependencies, so a row can compare the two. Where pointers
    // are compared, the board must see the application's own object: a copy with equal values
    // would fail.
    std::function<bool(PdfViewerApp&, const board::Deps&)> holds;
  };
  const Row rows[] = {
      {"inputs: the annotation document shown", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) { return d->inputs().doc == x.annotations->doc.get(); }},
      {"inputs: the open document", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) { return d->inputs().document == x.document.get(); }},
      {"inputs: the settings", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) { return d->inputs().config == &x.history->config; }},
      {"inputs: the room in view", [](PdfViewerApp& x) { x.mode = mode::Room{.code = "BOARD1"}; },
       [](PdfViewerApp&, const board::Deps& d) { return d->inputs().room_code == std::optional<std::string>("BOARD1"); }},
      {"inputs: no room outside one", [](PdfViewerApp& x) { x.mode = mode::Dashboard{}; },
       [](PdfViewerApp&, const board::Deps& d) { return !d->inputs().room_code; }},
      {"inputs: the first screen's flag", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) { return d->inputs().first_screen_up == &x.first_screen_up; }},
      {"inputs: a learned pedal key is saved in the settings", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) {
         shared::pedal::PedalConfig pedal = x.history->config.pedal;
         // The flag is flipped from whatever the settings hold, so the check can't pass on a value
         // that was there already. The change is made on a copy, and it is the call that must
         // bring it into the settings.
         pedal.enabled = !pedal.enabled;
         d->inputs().calls->save_pedal(pedal);
         return x.history->config.pedal.enabled == pedal.enabled;
       }},
      {"me: this client's name in the room", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) { return d->me() == x.local_participant_name(); }},
      {"following the presenter", [](PdfViewerApp& x) { x.rooms->presenter.follow.following = true; },
       [](PdfViewerApp&, const board::Deps& d) { return d->following_presenter(); }},
      {"not following", [](PdfViewerApp& x) { x.rooms->presenter.follow.following = false; },
       [](PdfViewerApp&, const board::Deps& d) { return !d->following_presenter(); }},
      {"the room's messages reach the board's taker", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) {
         // Counting before and after shows that listening adds exactly one taker to the room's
         // list. No message is sent here, so what the taker returns plays no part.
         const std::size_t before = x.room->feature_messages.size();
         d->listen_to_room([](const shared::room_messages::MessagePayload&) { return false; });
         return x.room->feature_messages.size() == before + 1;
       }},
      {"pedal: Backspace is the Mover's while a mark is selected",
       [](PdfViewerApp& x) { x.board->tools->selection = tools::SelectedItem{}; },
       [&f](PdfViewerApp& x, const board::Deps&) { return !board_calls::pedal_gate(x, f.fullscreen()).backspace_free; }},
      {"pedal: Backspace free with nothing selected", [](PdfViewerApp& x) { x.board->tools->selection.reset(); },
       [&f](PdfViewerApp& x, const board::Deps&) { return board_calls::pedal_gate(x, f.fullscreen()).backspace_free; }},
      {"pedal: Backspace is the bar fixer's while it holds a pick",
       [](PdfViewerApp& x) {
         // The row before cleared the selection, so it is the bar fixer's pick that takes
         // Backspace here. The tool and the pick both stay for the next row, where showing the
         // original is the one change that frees the key.
         x.chrome->current_tool = tools::ToolType::BarFixer;
         x.modals->bar_fixer->session.pick.kind = 1;
       },
       [&f](PdfViewerApp& x, const board::Deps&) { return !board_calls::pedal_gate(x, f.fullscreen()).backspace_free; }},
      {"pedal: Backspace free again with the printed original shown",
       [](PdfViewerApp& x) { x.modals->bar_fixer->session.original = true; },
       [&f](PdfViewerApp& x, const board::Deps&) { return board_calls::pedal_gate(x, f.fullscreen()).backspace_free; }},
      // A ruler is edited only on a score with pages: one page stands in for them.
      {"pedal: Space is the ruler's while it is in hand",
       [](PdfViewerApp& x) {
         // The page stays for the later ruler rows, which need it as well.
         x.board->pages.textures.resize(1);
         x.chrome->current_tool = tools::ToolType::MetricRuler;
       },
       [&f](PdfViewerApp& x, const board::Deps&) { return !board_calls::pedal_gate(x, f.fullscreen()).space_free; }},
      {"pedal: Space free with the pen", [](PdfViewerApp& x) { x.chrome->current_tool = tools::ToolType::Pen; },
       [&f](PdfViewerApp& x, const board::Deps&) { return board_calls::pedal_gate(x, f.fullscreen()).space_free; }},
      {"pedal: Space is the ruler's while one is selected",
       [](PdfViewerApp& x) {
         // With the Mover in hand instead of the ruler, the selected ruler is what takes Space.
         // This keeps the case apart from the one above, where the tool alone took it.
         x.chrome->current_tool = tools::ToolType::Mover;
         x.board->tools->selection = tools::SelectedItem{tools::selected::MetricRuler{"r"}};
       },
       [&f](PdfViewerApp& x, const board::Deps&) { return !board_calls::pedal_gate(x, f.fullscreen()).space_free; }},
      {"pedal: under the timeline's lock Space and Backspace stay the pedal's",
       [](PdfViewerApp& x) {
         // The ruler is both in hand and selected, and the rows above show that without the lock
         // either takes Space and a selection takes Backspace. Setting the scrubber's cutoff is
         // what gives both keys back to the pedal.
         x.chrome->current_tool = tools::ToolType::MetricRuler;
         x.board->tools->selection = tools::SelectedItem{tools::selected::MetricRuler{"r"}};
         x.ticks->timeline.scrubber.cutoff = 1;
       },
       [&f](PdfViewerApp& x, const board::Deps&) {
         // Both flags are read from one gate, so they must be free at the same time.
         const canvas::pedal::KeyGate g = board_calls::pedal_gate(x, f.fullscreen());
         return g.space_free && g.backspace_free;
       }},
      // The metronome bar takes Space but while a ruler is in hand, which under the lock leaves it
      // to the pedal; with the ruler put down the bar takes it, lock or not.
      {"pedal: under the lock a ruler in hand keeps Space from the metronome bar",
       [](PdfViewerApp& x) {
         // The ruler in hand and the cutoff are still set from the row before. Opening the bar is
         // the one change, and Space must stay with the pedal.
         x.history->config.show_metronome = true;
         practice_calls::metronome(x).bar_open = true;
       },
       [&f](PdfViewerApp& x, const board::Deps&) { return board_calls::pedal_gate(x, f.fullscreen()).space_free; }},
      {"pedal: the metronome bar takes Space from the pen",
       [](PdfViewerApp& x) {
         // The ruler has to be put down in both ways, as tool and as selection. The cutoff is
         // still set and the bar still open, so this is the case where the bar takes Space in
         // spite of the lock.
         x.chrome->current_tool = tools::ToolType::Pen;
         x.board->tools->selection.reset();
       },
       [&f](PdfViewerApp& x, const board::Deps&) { return !board_calls::pedal_gate(x, f.fullscreen()).space_free; }},
      {"pedal: Space free once the metronome bar closes",
       [](PdfViewerApp& x) {
         // Clearing the cutoff along with the bar ends the lock, so the rows after this one start
         // without it.
         practice_calls::metronome(x).bar_open = false;
         x.ticks->timeline.scrubber.cutoff.reset();
       },
       [&f](PdfViewerApp& x, const board::Deps&) { return board_calls::pedal_gate(x, f.fullscreen()).space_free; }},
      // Who has the keyboard is worked out once a frame, before its keys are read.
      {"pedal: the keyboard is Preferences' while it is open",
       [](PdfViewerApp& x) {
         x.ticks->preferences_open = true;
         // No frame runs between setting the flag and asking for the gate, so the row has to work
         // out the keyboard's owner itself.
         x.keyboard = x.keyboard_owner(nullptr);
       },
       [&f](PdfViewerApp& x, const board::Deps&) { return board_calls::pedal_gate(x, f.fullscreen()).keyboard_taken; }},
      {"pedal: the keyboard free once it closes",
       [](PdfViewerApp& x) {
         x.ticks->preferences_open = false;
         // Worked out again after the flag changes; otherwise the stored owner would still be the
         // one from the row above.
         x.keyboard = x.keyboard_owner(nullptr);
       },
       [&f](PdfViewerApp& x, const board::Deps&) { return !board_calls::pedal_gate(x, f.fullscreen()).keyboard_taken; }},
      {"canvas: the theme's inset colour", [](PdfViewerApp&) {},
       [&f](PdfViewerApp& x, const board::Deps& d) {
         // The expected colour is looked up from the theme in the settings, so the row holds
         // whichever theme the application starts with.
         return d->canvas_inputs(f).canvas_color == theme::tokens_for(x.history->config.theme).inset;
       }},
      {"canvas: the score map's parts", [](PdfViewerApp&) {},
       [&f](PdfViewerApp& x, const board::Deps& d) { return d->canvas_inputs(f).score_map == &x.ticks->score_map; }},
      {"canvas: the search bar", [](PdfViewerApp&) {},
       [&f](PdfViewerApp& x, const board::Deps& d) {
         return d->canvas_inputs(f).search == &x.modals->windows.search;
       }},
      {"canvas: the options bar shown", [](PdfViewerApp& x) { x.history->config.show_tool_settings = true; },
       [&f](PdfViewerApp&, const board::Deps& d) { return d->canvas_inputs(f).clearance.tool_settings_shown; }},
      {"canvas: the options bar hidden", [](PdfViewerApp& x) { x.history->config.show_tool_settings = false; },
       [&f](PdfViewerApp&, const board::Deps& d) { return !d->canvas_inputs(f).clearance.tool_settings_shown; }},
      {"the application's command queue", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) { return &d->queue() == x.commands.get(); }},
      {"the page view's switch is the board's and is saved in the settings", [](PdfViewerApp& x) { x.mode = mode::Dashboard{}; },
       [](PdfViewerApp& x, const board::Deps& d) {
         // The mode is compared with the one before, since the toggle's result depends on where it
         // starts. The row goes to the dashboard first because a follower in a room can't change
         // the layout.
         const auto before = x.board->page_view.own_page_view_mode;
         d->toggle_page_view();
         return x.board->page_view.own_page_view_mode != before &&
                x.history->config.page_view_mode == static_cast<shared::page_view::PageViewMode>(x.board->page_view.own_page_view_mode);
       }},
      {"the selected mark is deleted from the annotation document", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const board::Deps& d) {
         documents_test::put_one_stroke(x, 0);
         x.board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s"}};
         // The order of the three checks matters. The first call deletes the stroke and says so,
         // the document must then hold no strokes, and a second call must return false because
         // nothing is left to delete.
         return d->delete_selection() && documents_test::stroke_ids(x).empty() && !d->delete_selection();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    row.set(*app);
    // Built anew for each row and after its `set`, so the row's state is in place both for values
    // taken while building and for those read when a view is called.
    const board::Deps d = board_calls::deps(*app);
    // A failed row does not stop the loop, so the rows after it still run, on whatever state it
    // left.
    EXPECT_TRUE(row.holds(*app, d));
  }
}

// A page key's step forward that does not move asks for a setlist's next stop while one plays that
// has one, also on a score without pages; without a setlist, or on a step back, it asks nothing.
TEST(AppBoardDeps, AStepForwardThatStaysAsksForTheSetlistsNextStop) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  OneFrame one;
  // The cases below depend on there being no pages: a step forward then has nowhere to go, which
  // is the condition for asking for the next stop.
  ASSERT_EQ(app->board->pages.page_count(), 0u);
  // Calls the handler bound to the key directly, without going through the queue. The flag is
  // cleared first, so the answer belongs to this press and not to an earlier one. A key without a
  // handler fails the test and counts as not asking.
  const auto asked_next_stop = [&](cmd::Command key) {
    const client::frame::Handler* handler = app->frame_slots.handler(key);
    EXPECT_NE(handler, nullptr);
    if (!handler) return false;
    app->library->runtime.advance_requested = false;
    (*handler)(cmd::Queued{key}, *one.frame);
    return app->library->runtime.advance_requested;
  };
  EXPECT_FALSE(asked_next_stop(cmd::Command::NextPage)) << "no setlist plays";
  const shared::library::SetlistStop first{"One", "/scores/one.pdf", 0}, second{"Two", "/scores/two.pdf", 0};
  // Two stops are needed, with playback at the first, so that there is a next one to ask for.
  app->library->runtime.playback = shared::library::SetlistPlayback{"Recital", {first, second}, 0};
  EXPECT_TRUE(asked_next_stop(cmd::Command::NextPage)) << "no pages: the step stays";
  // The setlist is still playing here, so the direction of the step alone accounts for the answer.
  EXPECT_FALSE(asked_next_stop(cmd::Command::PreviousPage));
  app->library->runtime.playback.reset();
  app->library->runtime.advance_requested = false;
}

// The application's page-view members: alone the user's own choice decides and is saved; the
// toggle goes from a book or spreads to one page and from one page to spreads; in a room as a
// follower neither changes anything.
TEST(AppBoardDeps, ThePageViewMembersDecideAndSaveTheUsersOwnLayout) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  using M = shared::page_view::PageViewMode;
  namespace role = canvas::page_view::role;
  // A fresh application is in no room, so the layout is the user's own. The rows below need this,
  // as a follower's choices are ignored.
  EXPECT_EQ(app->page_view_role(), canvas::page_view::PageViewRole{role::Own{}});
  // The rows form a chain in which each toggle starts from the layout the row before left: Book,
  // then Single, then TwoPage, then Single again. The follower's checks after the loop count on
  // that last Single.
  const struct {
    const char* what;
    std::function<void(PdfViewerApp&)> call;
    M after;
  } rows[] = {
      {"choose a book", [](PdfViewerApp& x) { x.choose_page_view_mode(M::Book); }, M::Book},
      {"toggle from a book", [](PdfViewerApp& x) { x.toggle_page_view_mode(); }, M::Single},
      {"toggle from one page", [](PdfViewerApp& x) { x.toggle_page_view_mode(); }, M::TwoPage},
      {"toggle from spreads", [](PdfViewerApp& x) { x.toggle_page_view_mode(); }, M::Single},
  };
  // A cover flag not stored by its menu stays out of the settings: a choice of layout stores the
  // layout alone.
  app->board->page_view.cover_page = !app->history->config.two_page_cover_page;
  // Read after the board's flag was set to its opposite, so the two differ through all the rows.
  // If the settings hold false, the board holds true, and a choice of layout that also stored the
  // cover flag would turn the settings to true and fail.
  const bool stored_cover = app->history->config.two_page_cover_page;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.call(*app);
    EXPECT_EQ(app->board->page_view.own_page_view_mode, row.after);
    EXPECT_EQ(app->history->config.page_view_mode, row.after);
    EXPECT_EQ(app->history->config.two_page_cover_page, stored_cover);
  }
  app->mode = mode::Room{.code = "VIEW02"};
  // It takes the room as well as this flag to make the user a follower; both are undone at the
  // end.
  app->board->page_view.following_presenter = true;
  // No presenter: the follower carries no layout.
  EXPECT_EQ(app->page_view_role(), canvas::page_view::PageViewRole{role::Follower{}});
  app->toggle_page_view_mode();
  // The layout is Single at this point, and both calls would lead to TwoPage if they acted: the
  // toggle from one page, the choice by name. Finding Single afterwards shows that neither did.
  app->choose_page_view_mode(M::TwoPage);
  EXPECT_EQ(app->board->page_view.own_page_view_mode, M::Single);
  EXPECT_EQ(app->history->config.page_view_mode, M::Single);
  app->board->page_view.following_presenter = false;
  app->mode = mode::Dashboard{};
}

// The room's send goes to the application's own connection.
TEST(AppBoardDeps, TheLayoutsSendGoesThroughTheRoomsConnection) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  auto [tx, rx] = base::channel<sync::MessagePayload>();
  // The test puts its own channel's sender in the link and keeps the receiver, so what the room
  // sends can be read here without a network.
  app->room->link->net_tx = sync::NetSender(std::move(tx), nullptr);
  board_calls::deps(*app)->inputs().calls->send_to_room(
      shared::room_messages::MessagePayload{shared::room_messages::PageLayout{"BOARD1", "me", true, false, false}});
  // This does not wait, so the message must already be in the channel when `send_to_room` returns.
  const auto sent = rx.try_recv();
  ASSERT_TRUE(sent);
  const auto* layout = std::get_if<shared::room_messages::PageLayout>(&*sent);
  // `get_if` gives null when another kind of message was sent, so this must stop the test before
  // the layout is read.
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->room_code, "BOARD1");
}

// Each way the command moves the board to a page: a jump leaves the current page to the board's
// landing, a turn makes the page the current one at once, a move asked
// "unless pending" leaves a scroll not yet landed in place, and a step by a spread needs pages.
TEST(AppBoardDeps, EachPageMoveOfTheCommandIsCarriedOutOnTheBoardsRoad) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  BoardState& b = *app->board;
  using Move = cmd::PageMove;
  // `pending` is a scroll asked for before the command. The last three fields are what must hold
  // after it: the scroll still requested, the current page, and by how much the count of page
  // scrolls grew. With 5 pending, a turn to 1 "unless pending" leaves the request at 5, the page
  // at 0 and the growth at 0.
  const struct {
    const char* move;
    std::optional<std::size_t> pending;
    cmd::PageScroll scroll;
    std::optional<std::size_t> request;
    std::size_t current;
    std::uint64_t asks;
  } rows[] = {
      {"a jump", std::nullopt, {4, Move::Jump}, 4, 0, 1},
      {"a turn", std::nullopt, {3, Move::Turn}, 3, 3, 1},
      {"a jump over a scroll pending", 5, {1, Move::Jump}, 1, 0, 1},
      {"a jump unless one is pending", 5, {1, Move::Jump, true}, 5, 0, 0},
      {"a turn unless one is pending", 5, {1, Move::Turn, true}, 5, 0, 0},
      {"a turn with none pending", std::nullopt, {1, Move::Turn, true}, 1, 1, 1},
      {"a spread on without pages", std::nullopt, {0, Move::SpreadForward}, std::nullopt, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.move);
    // Clears the request and the current page left by the row before, so that a row without a
    // pending scroll really starts with none.
    b.canvas = canvas::BoardDrawState{};
    if (row.pending) scroll_to_page(b, *row.pending);
    // Taken after the pending scroll is set up, because that goes through `scroll_to_page` and is
    // counted too. A jump from a pending 5 to page 1 therefore adds one, not two.
    const std::uint64_t asked = b.page_scrolls_asked;
    // The move is carried out before `asking` returns, so the board can be checked straight away
    // without running a frame.
    command_step::asking(*app, *app->commands, [&](cmd::Commands& out) { cmd::ask_page(out, row.scroll); });
    EXPECT_EQ(b.canvas.scroll_request, row.request);
    EXPECT_EQ(b.canvas.current_page, row.current);
    EXPECT_EQ(b.page_scrolls_asked, asked + row.asks);
  }
}

// A command that moves the board, asked by any feature, is carried out by the board as soon as
// the asking call returns: the page scroll goes the board's one road, a scroll by heights and the
// follower's zoom land at once.
TEST(AppBoardDeps, TheCommandsThatMoveTheBoardAreCarriedOutByTheBoardAtOnce) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  BoardState& b = *app->board;
  const std::uint64_t scrolls = b.page_scrolls_asked;
  // The command is pushed onto the queue directly here, not through `ask_page`, and must still end
  // in the same request on the board.
  command_step::asking(*app, *app->commands,
                       [](cmd::Commands& out) { out.push(cmd::Command::ScrollToPage, cmd::PageScroll{4}); });
  EXPECT_EQ(b.canvas.scroll_request, std::optional<std::size_t>(4));
  EXPECT_EQ(b.page_scrolls_asked, scrolls + 1) << "through scroll_to_page";
  EXPECT_TRUE(app->commands->queued.empty()) << "nothing is left for the commands step";

  // The scroll by heights is added to what is already pending, so the check is against this value
  // plus 0.5. The sideways one is compared with -120 itself, which relies on a fresh board
  // starting at zero.
  const float pending = b.canvas.pending_scroll;
  command_step::asking(*app, *app->commands,
                       [](cmd::Commands& out) { out.push(cmd::Command::ScrollBoardBy, cmd::ScrollBy{0.5f, -120}); });
  EXPECT_FLOAT_EQ(b.canvas.pending_scroll, pending + 0.5f);
  EXPECT_FLOAT_EQ(b.canvas.pending_scroll_x, -120) << "and across, in points";

  // The zoom must land in the open document itself, and without starting the board's zoom timers.
  command_step::asking(*app, *app->commands, [](cmd::Commands& out) {
    out.push(cmd::Command::SetFollowZoom, cmd::ZoomTo{1.75f});
  });
  EXPECT_FLOAT_EQ(app->document->zoom_factor, 1.75f);
  EXPECT_FALSE(b.pages.zoom_timers.due().has_value()) << "a follower's fit is no change of the user's";
  // Checked again at the end, so that the scroll by heights and the zoom are also known to have
  // left the queue.
  EXPECT_TRUE(app->commands->queued.empty());
}

}  // namespace
}  // namespace client::app
