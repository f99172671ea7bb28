// What the menus are handed when they are installed: each view reads the application's own state
// (set here through the real application object on an opened score), and each call reaches the
// feature that carries it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/ui/rails.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "client/src/ui/chrome/menus.hpp"
#include "client/src/ui/menu/menus.hpp"

namespace client::app {
namespace {

using ui::chrome::app_testing::OpenScore;

// Decodes the whole annotation document again at each call, so the count is what the document
// holds at that moment and not a figure kept by the application. The document has to exist
// already, since its pointer is dereferenced unchecked.
std::size_t strokes_in_document(const PdfViewerApp& app) { return sidecar::from_doc(*app.annotations->doc).strokes.size(); }

// A reading of the transposition's own with a bar read, as its step keeps it.
std::shared_ptr<const document_actions::Reading> a_bar_read() {
  // Filled by hand: nothing here derives the flag or the page count from the pages, so the three
  // have to be kept in step. One page goes into the list below, hence a count of 1.
  document_actions::Reading r;
  r.page_count = 1;
  r.any_bar_read = true;
  r.pages = std::make_shared<const std::vector<score_reader::notation::PageNotation>>(
      std::vector{ui::chrome::app_testing::read_page(4)});
  // Handed out as a pointer to const, so a row changes the application's reading by resetting or
  // replacing the pointer, not by editing what it points to.
  return std::make_shared<const document_actions::Reading>(std::move(r));
}

// The rows run in order on one application and nothing is put back between them: three semitones
// set by the transposition row are still there for the later ones. A row that needs another
// starting state has to set it itself, as the two comments panel rows do.
TEST(AppMenusDeps, EachViewTheMenusReadComesFromTheApplication) {
  OpenScore o("menus_deps_");
  o.frames(3);
  struct Row {
    // Shown in the trace of a failing row; the check itself does not use it.
    const char* field;
    // Runs before the menus' dependencies are built. It is empty where the opened score already
    // has the state the row looks at.
    std::function<void(PdfViewerApp&)> set;
    // Takes the application as non-const because some rows make the call under test in here, such
    // as opening the room window, and then look for its effect.
    std::function<bool(PdfViewerApp&, const ::client::ui::menu::Deps&)> holds;
  };
  using D = ::client::ui::menu::Deps;
  const Row rows[] = {
      {"queue: the application's command queue", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) { return d.queue == x.commands.get(); }},
      {"history: the settings file's owner", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) { return d->history() == x.history.get(); }},
      {"chrome", [](PdfViewerApp&) {}, [](PdfViewerApp& x, const D& d) { return d.chrome == x.chrome.get(); }},
      {"rails", [](PdfViewerApp&) {}, [](PdfViewerApp& x, const D& d) { return d.rails == x.rails.get(); }},
      {"audio", [](PdfViewerApp&) {}, [](PdfViewerApp& x, const D& d) { return d.audio == x.audio.get(); }},
      {"board", [](PdfViewerApp&) {}, [](PdfViewerApp& x, const D& d) { return d.board == x.board.get(); }},
      {"mode", [](PdfViewerApp&) {}, [](PdfViewerApp& x, const D& d) { return d.mode == &x.mode; }},
      {"document: the open document", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) { return d.document == x.document.get(); }},
      {"doc: the annotation document's owner", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) { return d.doc == &x.annotations->doc && d.doc->get() != nullptr; }},
      {"score map", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) { return d.score_map == &x.ticks->score_map; }},
      {"score map engine", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) { return d.score_map_engine == &x.ticks->score_map_engine; }},
      {"transposition", [](PdfViewerApp& x) { x.ticks->transposition.interval.semitones = 3; },
       [](PdfViewerApp& x, const D& d) {
         // The pointer shows that the menus look at the application's transposition; the 3 shows
         // that its value also comes through the context built for the View menu's rows.
         return d.transposition == &x.ticks->transposition && ::client::ui::menu::view_context(d, false).semitones == 3;
       }},
      {"show part lines: the overlays' flag", [](PdfViewerApp& x) { x.overlays->show_part_lines = false; },
       [](PdfViewerApp& x, const D& d) { return d.show_part_lines == &x.overlays->show_part_lines; }},
      {"slots: the registry whose key rows the menus label", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) { return d.slots == &x.frame_slots && !d.slots->key_rows().empty(); }},
      {"local name: the settings' user name", [](PdfViewerApp& x) { x.history->config.username = "Menu Tester"; },
       [](PdfViewerApp& x, const D& d) {
         // The literal shows that the name came from the settings, and the second comparison that
         // the menus and the rest of the application use the same one.
         return d->local_name() == "Menu Tester" && d->local_name() == x.local_participant_name();
       }},
      {"comments panel shown", [](PdfViewerApp& x) { x.modals->comments_panel_open = true; },
       [](PdfViewerApp&, const D& d) { return d->comments_panel_shown(); }},
      {"comments panel hidden", [](PdfViewerApp& x) { x.modals->comments_panel_open = false; },
       [](PdfViewerApp&, const D& d) { return !d->comments_panel_shown(); }},
      {"reading: the stand's reading",
       [&o](PdfViewerApp& x) {
         // The frames are run by the opened score, not by the application passed in, which is why
         // this row captures it.
         ui::chrome::app_testing::give_reading(x, 4);
         o.frames(3);
       },
       [](PdfViewerApp& x, const D& d) {
         // Comparing the two alone would also pass if both said that nothing was read, so the
         // expected state is named as well.
         return d->reading() == ui::chrome::stand_reading(x).state && d->reading() == ui::chrome::ReadingState::Readable;
       }},
      {"notation read: not before the transposition has a reading",
       [](PdfViewerApp& x) { x.ticks->reading.reset(); },
       [](PdfViewerApp& x, const D& d) { return d->notation_read() == ticks::notation_read(x); }},
      {"notation read: once its reading has a bar", [](PdfViewerApp& x) { x.ticks->reading = a_bar_read(); },
       [](PdfViewerApp& x, const D& d) { return d->notation_read() && ticks::notation_read(x); }},
      {"vector fingerings: the reading's", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) { return d->has_vector_fingerings() == hidden_bars::has_vector_fingerings(x); }},
      {"set secondary toolbar: the rail shown and saved", [](PdfViewerApp& x) { x.rails->shown.fill(false); },
       [](PdfViewerApp& x, const D& d) {
         // The row's setup switched every rail off, so finding rail 3 shown is the work of this
         // call. The setting checked with it is the one kept for that rail.
         d->set_secondary_toolbar(3, true);
         return x.rails->shown[3] && x.history->config.show_piano_toolbar;
       }},
      {"open room window: the room-share window opens", [](PdfViewerApp&) {},
       [](PdfViewerApp& x, const D& d) {
         d->open_room_window();
         return room_share::window_open(x);
       }},
      {"reopen transposition: the window opens over the reading",
       [](PdfViewerApp& x) {
         x.ticks->reading = a_bar_read();
         // Closed first, so that an open window afterwards can only come from the call.
         x.ticks->transposition.open = false;
       },
       [](PdfViewerApp& x, const D& d) {
         d->reopen_transposition();
         return x.ticks->transposition.open;
       }},
      {"all masks: no tape to peek at on this score", [](PdfViewerApp&) {},
       [](PdfViewerApp&, const D& d) { return !d->all_masks(true) && !d->all_masks(false); }},
      {"with session: run on the open document", [](PdfViewerApp&) {},
       [](PdfViewerApp&, const D& d) {
         // The callback writes to a local through a reference and the flag is read straight after,
         // so the row holds only if the session runs the callback before returning.
         bool ran = false;
         d->with_session([&](document_actions::DocumentSession&, document_actions::DocumentWorld&) { ran = true; });
         return ran;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    row.set(*o.app);
    // Built anew after each row's setup, so a row holds whether a field points at live state or
    // was taken when the dependencies were built.
    const ::client::ui::menu::Deps d = menus_calls::deps(*o.app);
    // An expectation and not an assertion: one failing row leaves the others to run and be
    // reported by name.
    EXPECT_TRUE(row.holds(*o.app, d));
  }
}

// Undo and redo from the menus step the document's history, and neither moves at a past moment of
// the timeline. (With the Bar Fixer in hand they walk the fixer's history:
// ChromeInApp.UndoWithTheBarFixerWalksItsHistory, through the rail's buttons.)
TEST(AppMenusDeps, UndoStepsTheDocumentExceptAtAPastMoment) {
  OpenScore o("menus_undo_");
  ASSERT_TRUE(o.wait_for_pages());
  // Picks the tool that the drag below draws with; the frames after it let the key take effect
  // before the drag begins.
  o.h.tap_key(platform::shell::Key::P);
  o.frames(4);
  o.stroke(0.3f);
  ASSERT_EQ(strokes_in_document(*o.app), 1u);
  // Built once and used to the end, also after the timeline flag changes below, so the refusal
  // there depends on the flag being read at the time of the call.
  const ::client::ui::menu::Deps d = menus_calls::deps(*o.app);
  // True steps back and false steps forward; the result says whether a step was taken. The stroke
  // count goes from 1 to 0 and back to 1.
  EXPECT_TRUE(::client::ui::menu::undo_or_walk(d, true));
  EXPECT_EQ(strokes_in_document(*o.app), 0u);
  EXPECT_TRUE(::client::ui::menu::undo_or_walk(d, false));
  EXPECT_EQ(strokes_in_document(*o.app), 1u);
  // Set directly, without opening the timeline, so that the flag alone decides. The stroke just
  // redone is there to be undone, so the refusal is not that of an empty history.
  o.app->chrome->timeline_past = true;
  EXPECT_FALSE(::client::ui::menu::undo_or_walk(d, true));
  EXPECT_EQ(strokes_in_document(*o.app), 1u);
}

// The strip's menu bar keeps "Tools" while the timeline is open at the live present, where
// annotating is allowed, and leaves it out once a past moment is shown.
TEST(AppMenusDeps, ToolsMenuGoesOnlyAtAPastMoment) {
  OpenScore o("menus_tools_title_");
  ASSERT_TRUE(o.wait_for_pages());
  const ::client::ui::menu::Deps d = menus_calls::deps(*o.app);
  // Fills a fresh menu bar at each call, so no title is left over from the call before, while the
  // dependencies stay the same throughout.
  auto titles = [&] {
    ui::chrome::MenuBarInput bar;
    ::client::ui::menu::fill_view_menus(d, bar, false);
    return ui::chrome::bar_titles(bar.menu);
  };
  o.mark_then_step_back();
  ASSERT_TRUE(o.app->chrome->timeline_past);
  EXPECT_EQ(titles().size(), 6u);
  // Back to the live present, the timeline still open.
  o.click("timeline_present");
  // Both flags are checked because seven titles would prove nothing about an open timeline if the
  // click had closed it.
  ASSERT_TRUE(o.app->chrome->timeline_open);
  ASSERT_FALSE(o.app->chrome->timeline_past);
  EXPECT_EQ(titles().size(), 7u);
  o.click("timeline_back");
  ASSERT_TRUE(o.app->chrome->timeline_past);
  const std::vector<std::string> past = titles();
  // Six titles say that one menu is gone but not which, so the name is looked for too.
  EXPECT_EQ(std::count(past.begin(), past.end(), "Tools"), 0);
  EXPECT_EQ(past.size(), 6u);
}

// The page view toggled from the bottom bar's key goes to spreads and back, each saved.
TEST(AppMenusDeps, ThePageViewTogglesAndIsSaved) {
  OpenScore o("menus_page_view_");
  o.frames(3);
  const ::client::ui::menu::Deps d = menus_calls::deps(*o.app);
  // Read from the board rather than assumed, so the test works from whichever view the application
  // starts in.
  const canvas::PageViewMode before = o.app->board->page_view.own_page_view_mode;
  ::client::ui::menu::toggle_page_view(d);
  EXPECT_NE(o.app->board->page_view.own_page_view_mode, before);
  // Compared as integers, so the setting and the board have to number their page views alike.
  EXPECT_EQ(static_cast<int>(o.app->history->config.page_view_mode), static_cast<int>(o.app->board->page_view.own_page_view_mode));
  ::client::ui::menu::toggle_page_view(d);
  // Two toggles have to end exactly where they began, in the board and in the setting.
  EXPECT_EQ(o.app->board->page_view.own_page_view_mode, before);
  EXPECT_EQ(static_cast<int>(o.app->history->config.page_view_mode), static_cast<int>(before));
}

}  // namespace
}  // namespace client::app
