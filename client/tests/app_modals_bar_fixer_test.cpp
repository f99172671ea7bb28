// The bar fixer's card and menu in the running application, over a reading put in place of the
// open score's: the card takes up the first bar in doubt, its buttons confirm (into the settings)
// and step, it gives way to the blank-page dialog and comes back unchanged, and the menu on the
// page takes the fixer to the bar under the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <thread>
#include <string>

#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/transposition/transposition.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/corrections/stored_fixes.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/modal_router/results.hpp"
#include "platform/src/crdt/doc.hpp"
#include "score_reader/src/notation/page.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/bar_fixer/modals_bar_fixer.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/ui/musicxml_export_dialog.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/src/api/identity.hpp"
#include "shared/src/bar_fixer/labels.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "client/tests/chord_support.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/support/eventually.hpp"

namespace client::app::documents_test {
namespace {

namespace mr = modal_router;

using frame_testing::board_toasts;
using instrument_testing::current_tool;
using instrument_testing::set_current_tool;

bool drawn(const PdfViewerApp& app, mr::Step step) { return modal_drawn(app, step); }

// The score's reading with notes, no bar confirmed, the page at five times its size (its staves
// out of view until the board brings them in).
void read_every_bar_in_doubt_at_five_times(sh::Harness& h, PdfViewerApp& app) {
  put_reading_with_notes(app);
  app.history->config.audition_confirmed_bars.clear();
  app.document->zoom_factor = 5.0f;
  h.run_frames_until_idle(app, 3);
}

TEST_F(AppDocumentsTest, TheBarFixerCardTakesUpTheBarInDoubtConfirmsItAndGivesWayToTheBlankDialog) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  app->history->config.audition_confirmed_bars.clear();

  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(drawn(*app, mr::Step::BarFixerCard));
  const auto& s = bar_fixer(*app).session;
  ASSERT_TRUE(s.target.has_value());
  EXPECT_EQ(s.target->number, 2u);

  // The blank-page dialog takes the card's place; closed, the card is back on the same bar.
  defer_call(*app, commands::Command::InsertBlankPage);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(blank_dialog_open(*app));
  EXPECT_FALSE(drawn(*app, mr::Step::BarFixerCard));
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  h.click(middle(blank_cancel_button(*app)));
  h.run_frames_until_idle(*app, 3);
  ASSERT_FALSE(blank_dialog_open(*app));
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  EXPECT_TRUE(drawn(*app, mr::Step::BarFixerCard));
  EXPECT_EQ(s.target->number, 2u);

  // "Whole bar looks correct": the bar's key goes into the settings, as the score export reads
  // it, and the card offers to mark it in doubt again.
  h.click(middle(bar_fixer(*app).card_buttons.confirm));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->history->config.audition_confirmed_bars, (std::set<std::string>{"|f00d|0|0|2|0.1.0"}));
  const bar_fixer::Deps fixer = bar_fixer::deps(*app);
  bar_fixer::DeskView view(bar_fixer(*app), fixer);
  EXPECT_EQ(bar_fixer(*app).session.confirm_state(view), shared::bar_fixer::ConfirmState::Confirmed);

  // The close icon puts the tool down; the card goes with it.
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  h.click(middle(bar_fixer(*app).card_buttons.close));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(current_tool(*app), tools::ToolType::None);
  h.run_frame(*app);
  EXPECT_FALSE(drawn(*app, mr::Step::BarFixerCard));
}

// The fixer in hand over a reading of the open score, its card up.
class BarFixerCardTest : public AppDocumentsTest {
 protected:
  PdfViewerApp* start_with_the_card(sh::Harness& h) {
    PdfViewerApp* app = start(h);
    if (!app->open_file_path(score()) || !run_until_pages(h, *app)) return nullptr;
    put_reading_with_notes(*app);
    set_current_tool(*app, tools::ToolType::BarFixer);
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
    return drawn(*app, mr::Step::BarFixerCard) ? app : nullptr;
  }
};

// Each dialog step asks whether its dialog is open when its turn comes: the frame whose Escape
// closes the crop dialog (an earlier step than the card's) already draws the card again.
TEST_F(BarFixerCardTest, ComesBackInTheFrameAnEarlierDialogClosesIn) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start_with_the_card(h);
  ASSERT_NE(app, nullptr);

  defer_call(*app, commands::Command::OpenCrop);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(crop_open(*app));
  EXPECT_TRUE(drawn(*app, mr::Step::Crop));
  EXPECT_FALSE(drawn(*app, mr::Step::BarFixerCard));

  h.tap_key(sh::Key::Escape);
  h.run_frame(*app);
  EXPECT_FALSE(crop_open(*app));
  EXPECT_TRUE(drawn(*app, mr::Step::Crop)) << "the crop's step ran in the frame it closed";
  EXPECT_TRUE(drawn(*app, mr::Step::BarFixerCard)) << "the card's step came after it and saw it closed";
}

// The card gives way to the preferences window, which the dialogs' frame does not draw, and comes
// back on the same bar once it closes; the update window, not among the dialogs it gives way to,
// leaves it up.
TEST_F(BarFixerCardTest, GivesWayToThePreferencesWindowButNotToTheUpdateWindow) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start_with_the_card(h);
  ASSERT_NE(app, nullptr);
  const auto& s = bar_fixer(*app).session;
  ASSERT_TRUE(s.target.has_value());
  const auto bar = s.target->number;

  defer_call(*app, commands::Command::OpenPreferences);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->ticks->preferences_open);
  EXPECT_FALSE(drawn(*app, mr::Step::BarFixerCard)) << "the card stayed over the preferences window";

  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  ASSERT_FALSE(app->ticks->preferences_open);
  h.run_frame(*app);
  EXPECT_TRUE(drawn(*app, mr::Step::BarFixerCard));
  ASSERT_TRUE(s.target.has_value());
  EXPECT_EQ(s.target->number, bar) << "the card came back on another bar";

  app->modals->windows.show_update_window = true;
  h.run_frame(*app);
  EXPECT_TRUE(drawn(*app, mr::Step::UpdateWindow));
  EXPECT_TRUE(drawn(*app, mr::Step::BarFixerCard)) << "the card gave way to the update window";
  app->modals->windows.show_update_window = false;
}

// The card's frame holds a 300-point column 14 points in from its sides and 12 from its top; the
// header is a row of 22 points whose close icon, 22 points square, ends the column.
TEST_F(BarFixerCardTest, FramesItsColumnAndEndsTheHeaderWithTheCloseIcon) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start_with_the_card(h);
  ASSERT_NE(app, nullptr);
  const auto& card = bar_fixer(*app).card_buttons;
  EXPECT_FLOAT_EQ(card.window.max.x - card.window.min.x, 328.0f);
  EXPECT_FLOAT_EQ(card.close.max.x - card.close.min.x, 22.0f);
  EXPECT_FLOAT_EQ(card.close.max.y - card.close.min.y, 22.0f);
  EXPECT_FLOAT_EQ(card.close.max.x, card.window.min.x + 14 + 300);
  EXPECT_FLOAT_EQ(card.close.min.y, card.window.min.y + 12);
}

// A long touch or secondary click on a score not read yet finds no bar: nothing happens, and the
// press does not start the reading either, whatever the tool in hand.
TEST_F(AppDocumentsTest, TheFixerMenuPressOnAScoreWithNoReadingDoesNothing) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  // No frame yet: the page in view is not drawn, so its reading has not begun.
  ASSERT_FALSE(modals::score_reading(*app));
  ASSERT_FALSE(modals::score_reading_running(*app));
  for (const tools::ToolType tool : {tools::ToolType::None, tools::ToolType::BarFixer}) {
    SCOPED_TRACE(static_cast<int>(tool));
    modals::put_tool_in_hand(*app, tool);
    EXPECT_FALSE(instrument_audition::Ops(*app).bar_fixer_hit(0, {0.5f, 0.5f}));
    EXPECT_FALSE(modals::score_reading_running(*app)) << "the press started the reading";
    EXPECT_FALSE(bar_fixer(*app).menu.has_value());
  }
}

TEST_F(AppDocumentsTest, TheBarFixerMenuTakesTheFixerToTheBarUnderThePoint) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading(*app);
  set_current_tool(*app, tools::ToolType::None);

  // A click of any pointer button outside the menu closes it; one within 2 points of its edge
  // does not.
  for (const sh::MouseButton button : {sh::MouseButton::Primary, sh::MouseButton::Secondary, sh::MouseButton::Middle,
                                       sh::MouseButton::Extra1, sh::MouseButton::Extra2}) {
    SCOPED_TRACE(static_cast<int>(button));
    modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.8f, 0.3f);
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    ASSERT_TRUE(drawn(*app, mr::Step::BarFixerMenu));
    h.click({700, 550}, button);
    h.run_frames_until_idle(*app, 3);
    EXPECT_FALSE(bar_fixer(*app).menu.has_value());
  }
  modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.8f, 0.3f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  {
    const theme::Rect menu = bar_fixer(*app).menu_drawn.rect;
    h.click({menu.max.x + 1.5f, menu.min.y + 6});
    h.run_frames_until_idle(*app, 3);
    EXPECT_TRUE(bar_fixer(*app).menu.has_value()) << "a click within the 2 points around the menu";
  }
  bar_fixer(*app).menu.reset();
  h.run_frames_until_idle(*app, 3);

  // "Fix This Bar" at a point of the third bar (x 240 of 300 points, on the staff).
  modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.8f, 0.3f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_EQ(bar_fixer(*app).menu_drawn.items.size(), 4u);
  // Four items 140 points wide, 4 points inside the menu's edges, its corner at the point.
  const auto& menu = bar_fixer(*app).menu_drawn;
  EXPECT_FLOAT_EQ(menu.rect.min.x, 200.0f);
  EXPECT_FLOAT_EQ(menu.rect.min.y, 200.0f);
  for (const auto& item : menu.items) {
    EXPECT_FLOAT_EQ(item.max.x - item.min.x, 140.0f);
    EXPECT_FLOAT_EQ(item.min.x, menu.rect.min.x + 4);
  }
  EXPECT_FLOAT_EQ(menu.items.front().min.y, menu.rect.min.y + 4);
  EXPECT_FLOAT_EQ(menu.rect.max.x, menu.rect.min.x + 4 + 140 + 4);
  h.click(middle(bar_fixer(*app).menu_drawn.items[0]));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(bar_fixer(*app).menu.has_value());
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  ASSERT_TRUE(bar_fixer(*app).session.target.has_value());
  EXPECT_EQ(bar_fixer(*app).session.target->number, 3u);
  EXPECT_EQ(bar_fixer(*app).mode, 0);
  // The page's overlay marks the bar where the reading has it, and the bar in doubt.
  const auto overlay = modals::bar_fixer_page(*app, 0);
  ASSERT_TRUE(overlay.has_value());
  // The bar's band reaches 0.6 of the staff's height above and below it; the bar in doubt is
  // not played with it, so it is not marked.
  ASSERT_EQ(overlay->bands.size(), 1u);
  EXPECT_FALSE(overlay->bands[0].context);
  EXPECT_FLOAT_EQ(overlay->bands[0].box[0], 2.0f / 3);
  EXPECT_FLOAT_EQ(overlay->bands[0].box[1], 0.25f - 0.06f);
  EXPECT_FLOAT_EQ(overlay->bands[0].box[2], 1.0f);
  EXPECT_FLOAT_EQ(overlay->bands[0].box[3], 0.35f + 0.06f);
  EXPECT_TRUE(overlay->doubts.empty());
  // The card's "Prev Bar" and "Next Bar" turn the session's context bars, each click the other way
  // (in a window tall enough for the whole card).
  h.resize({800, 1000});
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    h.click(middle(bar_fixer(*app).card_buttons.context_before));
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(bar_fixer(*app).session.context_before, on);
    h.click(middle(bar_fixer(*app).card_buttons.context_after));
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(bar_fixer(*app).session.context_after, on);
  }
  h.resize({800, 600});
  for (int i = 0; i < 2; ++i) h.run_frame(*app);

  // "What is this?" takes the fixer to its second mode and "Lines" to its fourth, neither taking
  // up a bar (the last one went when the fixer was put down); entered from the passage audition,
  // finishing goes back to it.
  struct Case {
    std::size_t item;
    float x;
    std::uint8_t mode;
    std::optional<std::uint64_t> bar;
  };
  tools::AuditionInput& audition = app->board->tools->page.audition;
  const std::pair<std::uint16_t, tools::NormRect4> chosen{0, {0.05f, 0.2f, 0.95f, 0.4f}};
  for (const Case& c : {Case{2, 0.5f, 1, std::nullopt}, Case{3, 0.1f, 3, std::nullopt}}) {
    set_current_tool(*app, tools::ToolType::PassageAudition);
    // The audition has a passage selected, which the fixer's finish brings back.
    instrument_audition::Ops(*app).select_audition({0.05f, 0.2f}, {0.95f, 0.4f}, 0);
    audition.selection = chosen;
    h.run_frame(*app);
    modals::open_bar_fixer_menu(*app, {200, 200}, 0, c.x, 0.3f);
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    // What the fixer's two text fields held before goes with the menu's choice.
    bar_fixer(*app).text = "typed before";
    bar_fixer(*app).session.message = "said before";
    h.click(middle(bar_fixer(*app).menu_drawn.items[c.item]));
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
    EXPECT_EQ(bar_fixer(*app).mode, c.mode);
    EXPECT_EQ(bar_fixer(*app).text, "");
    EXPECT_FALSE(bar_fixer(*app).session.message.has_value());
    const auto& current = bar_fixer(*app).session.target;
    EXPECT_EQ(current ? std::optional<std::uint64_t>(current->number) : std::nullopt, c.bar);
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    EXPECT_FALSE(audition.selection.has_value()) << "the audition put down with its selection";
    h.click(middle(bar_fixer(*app).card_buttons.close));
    // The frames the finish asks for: the audition back in hand, then its selection with it.
    for (int i = 0; i < 4; ++i) h.run_frame(*app);
    EXPECT_EQ(current_tool(*app), tools::ToolType::PassageAudition);
    ASSERT_TRUE(audition.selection.has_value()) << "the selection comes back with the audition";
    EXPECT_EQ(*audition.selection, chosen);
    const instrument_frame::PassageAudition& passage = *app->board->tools->instruments->audition_passage;
    EXPECT_TRUE(passage.passage.has_value() || passage.waiting.has_value()) << "and is heard again";
  }
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

// The fixer's work lasts while it is the tool: put down for another tool, its bar and its player
// go; taken up again with "Fix This Bar", the bar it is taken up on stays past the frames after.
TEST_F(AppDocumentsTest, SwitchingToOrFromTheBarFixerForgetsItsSessionAndDropsItsPlayer) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  app->audio_output_mode = 1;
  app->history->config.audition_bpm = 40;
  const bar_fixer::BarFixerState& bf = bar_fixer(*app);

  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(bar_fixer::bar_fixer_click(*app, 0, 0.8f, 0.3f));
  bar_fixer::bar_fixer_toggle_audition(*app);
  ASSERT_TRUE(modals::bar_fixer_is_playing(*app));
  ASSERT_TRUE(bf.session.target.has_value());

  set_current_tool(*app, tools::ToolType::Pen);
  h.run_frame(*app);
  EXPECT_FALSE(bf.session.target.has_value());
  EXPECT_EQ(bf.player, nullptr);
  EXPECT_FALSE(bf.playing.has_value());

  // From the pen, the menu's "Fix This Bar" switches and takes up the third bar in one frame.
  modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.8f, 0.3f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_EQ(bf.menu_drawn.items.size(), 4u);
  h.click(middle(bf.menu_drawn.items[0]));
  h.run_frames_until_idle(*app, 3);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  ASSERT_TRUE(bf.session.target.has_value());
  EXPECT_EQ(bf.session.target->number, 3u);

  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
  EXPECT_FALSE(bf.session.target.has_value());
}

// On a zoomed page the bar in doubt taken up is brought to the middle of the view, not only its
// page: its staff is out of view at five times the size.
TEST_F(AppDocumentsTest, TheBarTakenUpIsCentredOnAZoomedPage) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  read_every_bar_in_doubt_at_five_times(h, *app);
  const auto pages = read_pages(*app);
  ASSERT_FALSE(pages.empty());
  ASSERT_FALSE(pages[0].staves.empty());
  const float middle_of_staff = (pages[0].staves[0].top + pages[0].staves[0].bottom) / 2;
  auto staff_y = [&] {
    const theme::Rect page = app->board->drawn.page_rects.at(0);
    return page.min.y + middle_of_staff * page.height();
  };
  const theme::Rect visible = *app->board->canvas.viewport;
  ASSERT_GT(staff_y(), visible.max.y) << "the staff starts out of view";
  ASSERT_TRUE(bar_fixer::open_on_first_problem(*app, std::set<std::size_t>{0}));
  ASSERT_EQ(bar_fixer(*app).session.target->staff, 0u);
  // The frames the window asks for, as it would draw them with no input.
  for (int i = 0; i < 6 && h.run_frame(*app).repaint_requested; ++i) {
  }
  // The view as it stands now: zoomed wider than the board, its scroll bar across takes its room.
  EXPECT_NEAR(staff_y(), app->board->canvas.viewport->center().y, 2.0f);
}

TEST_F(AppDocumentsTest, ABarTheExportLeftOutIsTakenUpInTheBarFixer) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading(*app);
  set_current_tool(*app, tools::ToolType::None);
  // The reading is there: the dialog opens at once. Its row of the refused bar names bar 2 on
  // page 1.
  modals::export_musicxml(*app);
  ASSERT_TRUE(modals::score_export_open(*app->modals));
  const std::vector<ui::musicxml_export_dialog::LeftOutBar> left_out = {{2, 1, "does not fill"}};

  EXPECT_FALSE(modals::fix_left_out_bar(*app, ui::musicxml_export_dialog::LeftOutBar{9, 1, ""}));
  EXPECT_TRUE(modals::score_export_open(*app->modals));
  ASSERT_TRUE(modals::fix_left_out_bar(*app, left_out[0]));
  EXPECT_FALSE(modals::score_export_open(*app->modals));
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  ASSERT_TRUE(bar_fixer(*app).session.target.has_value());
  EXPECT_EQ(bar_fixer(*app).session.target->number, 2u);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_TRUE(drawn(*app, mr::Step::BarFixerCard));
  EXPECT_EQ(bar_fixer(*app).session.target->number, 2u);
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

TEST_F(AppDocumentsTest, PlayBarFromTheMenuPlaysTheBarThroughTheScorePlaybackAndTheCardsPlayPausesWhereItWas) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  set_current_tool(*app, tools::ToolType::None);
  // The synthetic output, at a slow tempo: two quarters last 3 seconds.
  app->audio_output_mode = 1;
  app->history->config.audition_bpm = 40;
  app->history->config.audition_speed = 1.0f;
  const auto play_from_menu = [&](float x) {
    modals::open_bar_fixer_menu(*app, {200, 200}, 0, x, 0.3f);
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    ASSERT_EQ(bar_fixer(*app).menu_drawn.items.size(), 4u);
    h.click(middle(bar_fixer(*app).menu_drawn.items[1]));
    h.run_frames_until_idle(*app, 3);
    EXPECT_FALSE(bar_fixer(*app).menu.has_value());
  };

  // The first bar was read without notes: nothing runs, and the user is told so.
  play_from_menu(0.1f);
  EXPECT_FALSE(app->score_play->run.has_value());
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), "\u26A0\uFE0F Nothing here can play");

  // The third bar plays alone through the score's playback, at the audition's tempo, without the
  // fixer becoming the tool or starting its own player.
  play_from_menu(0.8f);
  ASSERT_TRUE(app->score_play->run.has_value());
  const auto& run = *app->score_play->run;
  EXPECT_EQ(run.playback.first_bar, 3u);
  EXPECT_EQ(run.playback.last_bar, 3u);
  EXPECT_EQ(run.playback.notes.size(), 2u);
  EXPECT_EQ(run.playback.bpm, 40);
  EXPECT_FALSE(::client::practice::score_playback::paused(*app->score_play));
  EXPECT_EQ(current_tool(*app), tools::ToolType::None);
  EXPECT_FALSE(bar_fixer(*app).player);
  EXPECT_FALSE(bar_fixer(*app).session.target.has_value());

  // A point off every bar plays nothing and leaves the running bar alone.
  play_from_menu(0.8f);
  const auto* before = app->score_play->run->player.get();
  modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.8f, 0.95f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  h.click(middle(bar_fixer(*app).menu_drawn.items[1]));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->score_play->run.has_value());
  EXPECT_EQ(app->score_play->run->player.get(), before);

  // The card's play button sounds the fixer's bar with its own player, which silences the score's
  // run; paused, the place is kept and the same passage resumes from it.
  ASSERT_TRUE(bar_fixer::bar_fixer_click(*app, 0, 0.8f, 0.3f));
  bar_fixer::bar_fixer_toggle_audition(*app);
  ASSERT_TRUE(modals::bar_fixer_is_playing(*app));
  const bar_fixer::BarFixerState& bf = bar_fixer(*app);
  ASSERT_TRUE(bf.playing.has_value());
  EXPECT_EQ(bf.playing->notes.size(), 2u);
  EXPECT_EQ(bf.tempo, 40);
  // The synthetic output's clock runs with the wall clock: frames until it has moved on.
  test_support::eventually([&] {
    if (bf.player->elapsed_secs() > 0) return true;
    h.run_frame(*app);
    return bf.player->elapsed_secs() > 0;
  });
  ASSERT_TRUE(modals::bar_fixer_is_playing(*app));
  bar_fixer::bar_fixer_toggle_audition(*app);
  EXPECT_FALSE(modals::bar_fixer_is_playing(*app));
  EXPECT_FLOAT_EQ(bf.length_secs, 3.0f);
  const float paused = bf.position_secs;
  EXPECT_GT(paused, 0.0f);
  EXPECT_LT(paused, 3.0f);
  const audio::ScorePlayer* player = bf.player.get();
  bar_fixer::bar_fixer_toggle_audition(*app);
  EXPECT_TRUE(modals::bar_fixer_is_playing(*app));
  EXPECT_EQ(bf.player.get(), player) << "the paused player resumes";
  // The menu's Play Bar in turn silences the fixer's player.
  play_from_menu(0.8f);
  EXPECT_FALSE(modals::bar_fixer_is_playing(*app));
  EXPECT_NE(bf.player, nullptr) << "paused, to be resumed";
  EXPECT_TRUE(app->score_play->run.has_value());
  // Stopping all playback (leaving the document) stops the fixer's player too.
  score_playback::stop_all_playback(*app);
  EXPECT_EQ(bf.player, nullptr);
  EXPECT_FALSE(app->score_play->run.has_value());
  h.run_frames_until_idle(*app, 2);
}

// A note being added is work of the fixer like any other: Ctrl+Z takes it back and Ctrl+Shift+Z
// puts it there again, on a score the reader read itself, also when it is the first thing done
// since the reading came.
TEST_F(AppDocumentsTest, CtrlZTakesBackANoteBeingAddedAndCtrlShiftZPutsItBack) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto engraved = test_support::engraved(
      "fixer-draft",
      "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\score { \\new Staff { \\clef treble \\time 4/4 "
      "c'4 e'4 g'4 c''4 | d'4 f'4 a'4 d''4 | e'2 r2 | c'1 \\bar \"|.\" }\n\\layout { } }\n");
  ASSERT_EQ(engraved.run.status, 0) << engraved.run.err;
  const fs::path score_file = docs.path() / "draft.pdf";
  fs::copy_file(engraved.prefix.string() + ".pdf", score_file);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score_file.string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 400 && read_pages(*app).empty(); ++i) {
    h.run_frame(*app);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_FALSE(read_pages(*app).empty()) << "the reader gave no reading";
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(bar_fixer::open_fixer_on(*app, 0, 0, 3));
  const auto& s = bar_fixer(*app).session;
  ASSERT_TRUE(s.target.has_value());
  const auto pages = read_pages(*app);
  const auto& bar = pages[0].measures[s.target->measure];
  const auto& staff = pages[0].staves[s.target->staff];

  bar_fixer::bar_fixer_pick_value(bar_fixer::state(*app), bar_fixer::deps(*app), 4);
  // The reading delivered again (as after a fix is applied) begins the history afresh; the
  // length picked stays.
  put_pages(*app, read_pages(*app));
  h.run_frames_until_idle(*app, 2);
  ASSERT_TRUE(bar_fixer::open_fixer_on(*app, 0, 0, 3));
  // A quarter on the middle line, in the rest's half of the bar.
  ASSERT_TRUE(bar_fixer::bar_fixer_click(*app, 0, bar.x0 + 0.7f * (bar.x1 - bar.x0), (staff.top + staff.bottom) / 2));
  h.run_frames_until_idle(*app, 3);
  ASSERT_EQ(s.drafts.size(), 1u) << s.message.value_or("");
  ASSERT_TRUE(s.in_hand.has_value());

  h.tap_key(sh::Key::Z, chord_testing::ctrl());
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(s.drafts.empty());
  EXPECT_FALSE(s.in_hand.has_value());
  h.tap_key(sh::Key::Z, chord_testing::ctrl(true));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(s.drafts.size(), 1u);
  EXPECT_TRUE(s.in_hand.has_value());
  // Delete with the note in hand is the card's erase: the note goes, and a mark selected on the
  // page stays.
  put_one_stroke(*app, 0);
  app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s"}};
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(s.drafts.empty()) << "the note in hand is erased";
  EXPECT_EQ(stroke_ids(*app).size(), 1u) << "the selected mark is not deleted";
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

// The fixes of the document: each write of the fixer one undo step, read back by id, values that
// are not fixes skipped and left where they are.
TEST_F(AppDocumentsTest, TheFixersWritesAreOneUndoStepEachAndReadBackByTheirIds) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_TRUE(bar_fixer::bar_fix_patches(*app)->empty()) << "no map yet";
  const auto patch = [](const std::string& id, std::uint64_t bar) {
    shared::score_patch::ScorePatch p;
    p.patch_id = id;
    p.bar_number = bar;
    p.operation = shared::score_patch::ReplaceAccidental{};
    p.glyph_type = shared::score_patch::Sharp{};
    return p;
  };
  const auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& p : *bar_fixer::bar_fix_patches(*app)) out.push_back(p.patch_id);
    return out;
  };
  const bar_fixer::Deps fixer = bar_fixer::deps(*app);
  bar_fixer::DeskHost host(bar_fixer::state(*app), fixer, true);
  host.write({}, {patch("patch-b", 2), patch("patch-a", 2)});
  host.write({}, {patch("patch-c", 3)});
  // A value that is no fix is skipped; a fix written again under its id replaces it.
  {
    auto& doc = *app->annotations->doc;
    auto map = doc.get_or_insert_map("score_patches_map");
    auto txn = doc.transact_mut();
    map.insert(*txn, "patch-0", platform::crdt::Value("not a fix"));
  }
  EXPECT_EQ(ids(), (std::vector<std::string>{"patch-a", "patch-b", "patch-c"}));
  host.write({"patch-c"}, {patch("patch-c", 4)});
  ASSERT_EQ(bar_fixer::bar_fix_patches(*app)->size(), 3u);
  EXPECT_EQ(bar_fixer::bar_fix_patches(*app)->back().bar_number, 4u);
  // A view writes nothing.
  bar_fixer::DeskView view(bar_fixer::state(*app), fixer);
  view.write({"patch-a"}, {patch("patch-d", 5)});
  EXPECT_EQ(ids(), (std::vector<std::string>{"patch-a", "patch-b", "patch-c"}));
  EXPECT_FALSE(view.document_step(true));
  // Undo: the replacement goes, then the third fix, then both fixes of the first write at once.
  ASSERT_TRUE(host.document_step(true));
  EXPECT_EQ(bar_fixer::bar_fix_patches(*app)->back().bar_number, 3u);
  ASSERT_TRUE(host.document_step(true));
  EXPECT_EQ(ids(), (std::vector<std::string>{"patch-a", "patch-b"}));
  ASSERT_TRUE(host.document_step(true));
  EXPECT_TRUE(ids().empty());
  ASSERT_TRUE(host.document_step(false));
  EXPECT_EQ(ids(), (std::vector<std::string>{"patch-a", "patch-b"}));

  // A write or a removal raises the fixer's one-shot word; the next page painted takes it and
  // marks the board's document changed in that frame, once.
  h.run_frame(*app);
  for (const bool remove : {false, true}) {
    if (remove)
      host.write({"patch-e"}, {});
    else
      host.write({}, {patch("patch-e", 6)});
    EXPECT_TRUE(bar_fixer::state(*app).patches_changed) << remove;
    h.run_frame(*app);
    EXPECT_FALSE(bar_fixer::state(*app).patches_changed) << remove;
    EXPECT_TRUE(app->board->drawn.document_changed) << remove;
    h.run_frame(*app);
    EXPECT_FALSE(app->board->drawn.document_changed) << remove;
  }
  EXPECT_EQ(ids(), (std::vector<std::string>{"patch-a", "patch-b"}));

  // Decoded once per change of the fixes: frames, painters and the card read the same decoded
  // list; an edit of another map leaves it alone; a peer's update is read at the next look.
  const auto list = bar_fixer::bar_fix_patches(*app);
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(bar_fixer::bar_fix_patches(*app), list);
  {
    auto& doc = *app->annotations->doc;
    auto other = doc.get_or_insert_map("some_other_map");
    auto txn = doc.transact_mut();
    other.insert(*txn, "k", platform::crdt::Value("v"));
  }
  EXPECT_EQ(bar_fixer::bar_fix_patches(*app), list);
  platform::crdt::Doc peer;
  ASSERT_TRUE(peer.apply_update_v1(app->annotations->doc->encode_state_as_update_v1()));
  corrections::store_fix(peer, patch("patch-p", 7));
  ASSERT_TRUE(app->annotations->doc->apply_update_v1(peer.encode_state_as_update_v1(app->annotations->doc->state_vector())));
  EXPECT_NE(bar_fixer::bar_fix_patches(*app), list);
  EXPECT_EQ(ids(), (std::vector<std::string>{"patch-a", "patch-b", "patch-p"}));
  h.run_frames_until_idle(*app, 2);
}

// The card drawn by a body that keeps what it was shown in `shown` and answers `next` once.
void answer_card(PdfViewerApp& app, corrections::CardView& shown, std::optional<corrections::CardActions>& next) {
  bar_fixer(app).card_body = [&shown, &next](const corrections::CardView& v, corrections::CardLayout*) {
    shown = v;
    corrections::CardActions r = next.value_or(corrections::CardActions{});
    next.reset();
    return r;
  };
}

// The score opened with a reading put in (with its notes or only its bars), the card answered
// through `answer_card` and the Bar Fixer in hand, three frames on: the fixer has taken up its bar.
bool take_up_a_bar(sh::Harness& h, PdfViewerApp& app, const fs::path& score, bool with_notes, corrections::CardView& shown,
                   std::optional<corrections::CardActions>& next) {
  if (!app.open_file_path(score) || !run_until_pages(h, app)) return false;
  if (with_notes) put_reading_with_notes(app);
  else put_reading(app);
  answer_card(app, shown, next);
  set_current_tool(app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  return bar_fixer(app).session.target.has_value();
}

// The card says a bar was padded only when it was refused for not filling its time and its notes,
// read in part, end short of the bar; every other partly read bar says nothing of padding.
TEST_F(AppDocumentsTest, TheCardSaysABarWasPaddedOnlyWhenItsPartialReadingEndsShort) {
  namespace nt = score_reader::notation;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  corrections::CardView shown;
  bar_fixer(*app).card_body = [&](const corrections::CardView& v, corrections::CardLayout*) {
    shown = v;
    return corrections::CardActions{};
  };
  put_reading(*app);
  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  const auto refused = bar_fixer(*app).session.target;
  ASSERT_TRUE(refused.has_value());
  struct Case {
    const char* name;
    nt::Unplayable reason;
    std::optional<score_reader::Frac> expected;
    std::vector<nt::NoteEvent> notes;
    bool padded;
  };
  const nt::NoteEvent quarter{60, {0, 1}, {1, 4}, 0};
  const nt::NoteEvent whole{60, {0, 1}, {1, 1}, 0};
  for (const Case& c : {Case{"a quarter of a 4/4 bar", nt::Unplayable::DoesNotFill, score_reader::Frac{1, 1}, {quarter}, true},
                        Case{"notes filling the bar", nt::Unplayable::DoesNotFill, score_reader::Frac{1, 1}, {whole}, false},
                        Case{"no length known", nt::Unplayable::DoesNotFill, std::nullopt, {quarter}, false},
                        Case{"no notes read", nt::Unplayable::DoesNotFill, score_reader::Frac{1, 1}, {}, false},
                        Case{"refused for a sign", nt::Unplayable::UnknownGlyph, score_reader::Frac{1, 1}, {quarter}, false}}) {
    SCOPED_TRACE(c.name);
    auto pages = read_pages(*app);
    nt::Measure& m = pages[0].measures[1];
    m.music = nt::Err{c.reason};
    m.expected = c.expected;
    m.partial = nt::MeasureMusic{};
    m.partial->notes = c.notes;
    put_pages(*app, pages);
    // A new reading lets go of the bar in hand: the same bar is taken up again in it.
    h.run_frame(*app);
    bar_fixer(*app).session.target = refused;
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    ASSERT_EQ(shown.bar_number, std::optional<std::uint64_t>(2));
    EXPECT_EQ(shown.padded.has_value(), c.padded);
  }
}

// The card is placed beside its bar only once the board has stopped moving towards it: while the
// place of the bar on its page is still to be centred, the card is handed no rectangle, so that it
// does not settle beside where the bar was before the board scrolled.
TEST_F(AppDocumentsTest, TheCardWaitsForTheBoardToCentreItsBarBeforeSettlingBesideIt) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  read_every_bar_in_doubt_at_five_times(h, *app);
  std::vector<std::optional<theme::Rect>> carried;
  bar_fixer(*app).card_body = [&carried](const corrections::CardView& v, corrections::CardLayout*) {
    carried.push_back(v.rect);
    return corrections::CardActions{};
  };
  auto settle = [&] {
    for (int i = 0; i < 10 && h.run_frame(*app).repaint_requested; ++i) {
    }
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
  };
  auto same = [](const theme::Rect& a, const mr::ScreenRect& b) {
    return a.min.x == b.x0 && a.min.y == b.y0 && a.max.x == b.x1 && a.max.y == b.y1;
  };
  ASSERT_TRUE(bar_fixer::open_on_first_problem(*app, std::set<std::size_t>{0}));
  settle();
  bar_fixer::BarFixerState& bf = bar_fixer(*app);
  ASSERT_FALSE(bf.placement.requested) << "the card settled beside the bar taken up";
  ASSERT_TRUE(bf.bar_rect.has_value());
  const mr::ScreenRect centred = *bf.bar_rect;
  // The board moved away from the bar by a board's height; the card stays where it was.
  app->board->canvas.pending_scroll = 1.0f;
  settle();
  ASSERT_TRUE(bf.bar_rect.has_value());
  ASSERT_GT(std::abs(bf.bar_rect->y0 - centred.y0), 50.0f) << "the bar moved with the board";
  const mr::ScreenRect away = *bf.bar_rect;
  // The bar brought into view again: in the frame the board has yet to centre it, no rectangle.
  carried.clear();
  bar_fixer::bring_bar_into_view(*app, *bf.session.target);
  h.run_frame(*app);
  ASSERT_FALSE(carried.empty());
  EXPECT_FALSE(carried.front().has_value()) << "a place still to be centred";
  EXPECT_TRUE(bf.placement.requested) << "the request waits for the scroll";
  settle();
  EXPECT_FALSE(bf.placement.requested);
  ASSERT_TRUE(bf.bar_rect.has_value());
  EXPECT_NEAR(bf.bar_rect->y0, centred.y0, 2.0f) << "the board centred the bar again";
  // The last rectangle the card was handed is the bar where the board now shows it.
  std::optional<theme::Rect> last;
  for (const auto& r : carried)
    if (r) last = r;
  ASSERT_TRUE(last.has_value());
  EXPECT_TRUE(same(*last, *bf.bar_rect));
  EXPECT_FALSE(same(*last, away));
}

// The bar as printed is shown only while the card has something to compare it with: a bar with
// doubts keeps it, the same bar once confirmed (no doubts, no changes) goes back to the reading.
TEST_F(AppDocumentsTest, TheBarAsPrintedEndsWhenTheCardHasNothingToCompareItWith) {
  sh::Harness& h = shared_harness();
  std::optional<corrections::CardActions> next;
  corrections::CardView shown;
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(take_up_a_bar(h, *app, score(), true, shown, next));
  ASSERT_EQ(shown.compare_label, std::optional<std::string>("With doubts"));
  // O flips the bar to the printed one while there is something to compare it with.
  ASSERT_FALSE(bar_fixer(*app).session.original);
  h.tap_key(sh::Key::O);
  h.run_frames_until_idle(*app, 3);
  ASSERT_EQ(shown.compare_label, std::optional<std::string>("With doubts"));
  EXPECT_TRUE(shown.original);
  EXPECT_TRUE(bar_fixer(*app).session.original);
  next = corrections::CardActions{};
  next->confirm = true;
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_EQ(shown.confirm_state, 3) << "every problem of the bar confirmed";
  EXPECT_FALSE(shown.compare_label);
  EXPECT_FALSE(shown.original);
  EXPECT_FALSE(bar_fixer(*app).session.original);
  // With nothing to compare the bar with, O leaves the session as it is (a length picked stays).
  bar_fixer(*app).session.picked_length = 4;
  h.tap_key(sh::Key::O);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(bar_fixer(*app).session.original);
  EXPECT_EQ(bar_fixer(*app).session.picked_length, std::optional<std::uint32_t>(4)) << "O did nothing";
}

// The page paints the document's fixes as its frame reads them: every fix of the page in black
// and a dot for each bar carrying fixes. While the fixer shows its bar as printed (O), that bar's
// fixes and its dot are left off the page so the printed bar shows through; the other bars keep
// theirs.
TEST_F(AppDocumentsTest, TheBarShownAsPrintedLeavesOutItsFixesAndItsDot) {
  sh::Harness& h = shared_harness();
  std::optional<corrections::CardActions> next;
  corrections::CardView shown;
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(take_up_a_bar(h, *app, score(), true, shown, next));
  ASSERT_EQ(bar_fixer(*app).session.target->number, 2u);
  platform::crdt::Doc& doc = *app->annotations->doc;
  // A white-out over a bar's staff: bar 2 (the fixer's) or bar 3, on the first page.
  const auto fix = [](const std::string& id, std::uint64_t bar, float x) {
    shared::score_patch::ScorePatch p;
    p.patch_id = id;
    p.page_index = 0;
    p.bar_number = bar;
    p.operation = shared::score_patch::WhiteoutErase{};
    p.staff_space = 0.025f;
    p.staff_top = 0.25f;
    p.bounding_box = {x, 0.25f, 0.05f, 0.1f};
    p.mask = shared::score_patch::RectF32{x, 0.25f, 0.05f, 0.1f};
    return p;
  };
  // What layers 2 and 3 of the first page paint with the application's fixer layers, run as the
  // board runs them (before the painting's read transaction opens): the white-outs (by their left
  // edge) and the dots.
  const auto fixer_layers = modals::bar_fix_layers(*app);
  const auto painted = [&] {
    canvas::paint::MarkupInput m;
    m.placement.page_rect = {{0, 0}, {300, 400}};
    m.placement.visible = m.placement.page_rect;
    m.placement.scale = 1;
    canvas::overlays::PageLayers layers;
    layers.bar_fixes = fixer_layers.get();
    canvas::overlays::install_page_layers(m, layers);
    const canvas::paint::PageFrame frame(m.placement);
    theme::Shapes shapes;
    canvas::paint::HighlighterLists lists;
    canvas::paint::LayerContext ctx{frame, {shapes, lists}, &doc, nullptr, m.turn, m.seams};
    for (int layer : {canvas::overlays::kBarFixPatchesLayer, canvas::overlays::kBarFixMarksLayer})
      if (m.hooks[std::size_t(layer)]) m.hooks[std::size_t(layer)](ctx);
    std::pair<std::vector<float>, std::size_t> out{};
    for (const auto& s : shapes) {
      if (const auto* r = std::get_if<theme::RectShape>(&s)) out.first.push_back(std::round(r->rect.min.x));
      if (std::holds_alternative<theme::CircleShape>(s)) ++out.second;
    }
    return out;
  };
  struct Case {
    const char* name;
    bool as_printed;
    std::vector<std::uint64_t> bars;  // the bars carrying a fix
    std::vector<float> whiteouts;     // their left edges on screen
    std::size_t dots;
  };
  for (const Case& c : {Case{"both bars' fixes", false, {2, 3}, {30, 150}, 2},
                        Case{"the fixer's bar alone", false, {2}, {30}, 1},
                        Case{"the fixer's bar alone, as printed", true, {2}, {}, 0},
                        Case{"both bars' fixes, the fixer's as printed", true, {2, 3}, {150}, 1}}) {
    SCOPED_TRACE(c.name);
    for (const char* id : {"patch-a", "patch-b"}) corrections::drop_fix(doc, id);
    for (const std::uint64_t bar : c.bars)
      corrections::store_fix(doc, fix(bar == 2 ? "patch-a" : "patch-b", bar, bar == 2 ? 0.1f : 0.5f));
    if (bar_fixer(*app).session.original != c.as_printed) h.tap_key(sh::Key::O);
    h.run_frames_until_idle(*app, 3);
    ASSERT_EQ(bar_fixer(*app).session.original, c.as_printed);
    const auto [whiteouts, dots] = painted();
    EXPECT_EQ(whiteouts, c.whiteouts);
    EXPECT_EQ(dots, c.dots);
  }
  for (const char* id : {"patch-a", "patch-b"}) corrections::drop_fix(doc, id);
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

// The card's actions reach the session: an edit in hand is applied into the document (and listed
// under the bar, where Remove takes it and its companion away); while the rehearsal timeline holds
// the document in the past nothing is written and closing drops the edit.
TEST_F(AppDocumentsTest, TheCardAppliesAndRemovesFixesAndChangesNothingWhileReadOnly) {
  sh::Harness& h = shared_harness();
  std::optional<corrections::CardActions> next;
  corrections::CardView shown;
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(take_up_a_bar(h, *app, score(), false, shown, next));
  EXPECT_EQ(shown.bar_number, std::optional<std::uint64_t>(2));
  // The failure is named by its code: 8 is a bar whose notes do not fill its time.
  EXPECT_EQ(shown.doubt_reason, std::optional<std::string>("does_not_fill"));
  EXPECT_FALSE(shown.padded) << "nothing of the bar was read: nothing was padded";
  const auto tried = [&](const std::string& id) {
    shared::score_patch::ScorePatch p;
    p.patch_id = id;
    p.bar_number = 2;
    p.operation = shared::score_patch::ReplaceAccidental{};
    p.glyph_type = shared::score_patch::Sharp{};
    shared::score_patch::ScorePatch dot = p;
    dot.patch_id = id + "+dot";
    bar_fixer(*app).session.in_hand = p;
    bar_fixer(*app).session.in_hand_others = {dot};
  };

  // Read only: Apply Fix writes nothing and says why; closing drops the edit and the tool goes.
  app->ticks->timeline.scrubber.cutoff = 1;
  tried("patch-1");
  next = corrections::CardActions{};
  next->apply = true;
  h.run_frame(*app);
  EXPECT_EQ(fixes_in(*app), 0u);
  EXPECT_EQ(bar_fixer(*app).session.message, std::optional<std::string>(shared::bar_fixer::kReadOnly));
  next = corrections::CardActions{};
  next->close = true;
  h.run_frame(*app);
  EXPECT_FALSE(bar_fixer(*app).session.in_hand.has_value());
  EXPECT_EQ(current_tool(*app), tools::ToolType::None);
  EXPECT_EQ(fixes_in(*app), 0u);
  app->ticks->timeline.scrubber.cutoff.reset();

  // Writable: applied, the fix and its companion are stored; the card lists the fix alone.
  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  tried("patch-2");
  next = corrections::CardActions{};
  next->apply = true;
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_EQ(fixes_in(*app), 2u);
  ASSERT_EQ(shown.fixes.size(), 1u);
  EXPECT_EQ(shown.fixes[0].patch_id, "patch-2");
  EXPECT_EQ(shown.compare_label, std::optional<std::string>("Your changes"));
  next = corrections::CardActions{};
  next->remove = "patch-2";
  h.run_frame(*app);
  EXPECT_EQ(fixes_in(*app), 0u);
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

// The page shows all the work on the bar until it is applied: the fix in hand with its companion,
// and the tries kept for the bar's other notes with theirs; a kept try of another page stays off
// this one.
TEST_F(AppDocumentsTest, TheBarsKeptTriesArePaintedWithTheFixInHand) {
  sh::Harness& h = shared_harness();
  std::optional<corrections::CardActions> next;
  corrections::CardView shown;
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(take_up_a_bar(h, *app, score(), false, shown, next));
  const auto patch = [](const std::string& id, std::uint16_t page) {
    shared::score_patch::ScorePatch p;
    p.patch_id = id;
    p.page_index = page;
    p.bar_number = 2;
    p.operation = shared::score_patch::ReplaceAccidental{};
    p.glyph_type = shared::score_patch::Sharp{};
    return p;
  };
  auto& s = bar_fixer(*app).session;
  s.in_hand = patch("in-hand", 0);
  s.in_hand_others = {patch("in-hand+dot", 0)};
  s.kept = {shared::bar_fixer::KeptTry{patch("kept", 0), {patch("kept+dot", 0)}, false},
            shared::bar_fixer::KeptTry{patch("elsewhere", 1), {}, false}};
  const auto overlay = modals::bar_fixer_page(*app, 0);
  ASSERT_TRUE(overlay.has_value());
  std::vector<std::string> painted;
  for (const auto& p : overlay->tried) painted.push_back(p.patch_id);
  EXPECT_EQ(painted, (std::vector<std::string>{"in-hand", "in-hand+dot", "kept", "kept+dot"}));
  s.in_hand.reset();
  s.in_hand_others.clear();
  s.kept.clear();
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

// The choice a card chip sends, packed into one number, read back; the card's time caption.
TEST(BarFixerCard, ChoicesPackIntoOneNumberAndTheClockReadsWholeSeconds) {
  namespace eng = shared::score_patch_engine;
  namespace sp = shared::score_patch;
  struct Case {
    const char* name;
    eng::FixEdit edit;
    std::uint32_t packed;
  };
  const Case cases[] = {
      {"sharp", eng::fix::Accidental{sp::Sharp{}}, 0x000},
      {"double flat", eng::fix::Accidental{sp::DoubleFlat{}}, 0x400},
      {"half head", eng::fix::NoteHead{sp::NoteHeadHalf{}}, 0x601},
      {"down an octave", eng::fix::MoveSteps{-7}, 0xF902},
      {"erase", eng::fix::Erase{}, 0x003},
      {"fingering 4", eng::fix::Fingering{4}, 0x404},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bar_fixer::unpack_choice(c.packed), std::optional<eng::FixEdit>(c.edit)) << c.name;
  EXPECT_FALSE(bar_fixer::unpack_choice(9).has_value());
  struct Clock {
    float elapsed, duration;
    const char* text;
  };
  for (const Clock& c : {Clock{65.4f, 125.5f, "1:05 / 2:06"}, Clock{3, 0, "0:00"}, Clock{-2, 10, "0:00 / 0:10"}})
    EXPECT_EQ(corrections::time_caption(c.elapsed, c.duration), c.text) << c.elapsed << " of " << c.duration;
}


// A signed-in user's confirmations are kept under the account's keys; the notes they confirmed
// were heard in a refused bar reach the playback and the export as well as the fixer.
TEST_F(AppDocumentsTest, NotesConfirmedHeardWhileSignedInArePlayedAndExported) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  api::Identity ann;
  ann.email = "ann@example.com";
  ann.username = "ann";
  rooms_start_support::sign_in_as(*app, ann);
  put_reading(*app);
  auto pages = read_pages(*app);
  score_reader::notation::LeftOutNote heard;
  heard.midi = 67;
  heard.head = {0.45f, 0.3f};
  heard.onset = {0, 1};
  heard.dur = {1, 4};
  pages[0].measures[1].left_out = {heard.head};
  pages[0].measures[1].left_out_notes = {heard};
  put_pages(*app, pages);
  const auto key = shared::bar_fixer::confirmed_key(pages, "ann@example.com", "f00d", 0, 1);
  ASSERT_TRUE(key);
  app->history->config.audition_confirmed_bars = {*key};

  EXPECT_EQ(bar_fixer::confirmed_word(*app).user, std::optional<std::string>("ann@example.com"));
  const auto played = score_playback::fixes_and_heard(*app);
  ASSERT_EQ(played.size(), 1u) << "the heard note of the confirmed bar";
  EXPECT_EQ(std::get<shared::score_patch::InsertNote>(played[0].operation).midi, 67);
}


// The transposition window's "Fix the first doubtful bar": the fixer is taken up on the first bar
// in doubt of the chosen pages; with none on them nothing changes.
TEST_F(AppDocumentsTest, TheFirstDoubtfulBarOfTheChosenPagesTakesUpTheFixer) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  app->history->config.audition_confirmed_bars.clear();
  h.run_frame(*app);

  EXPECT_FALSE(bar_fixer::open_on_first_problem(*app, std::set<std::size_t>{1}));
  EXPECT_NE(current_tool(*app), tools::ToolType::BarFixer) << "no bar in doubt on page 2";
  ASSERT_TRUE(bar_fixer::open_on_first_problem(*app, std::set<std::size_t>{0}));
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  const auto& s = bar_fixer(*app).session;
  ASSERT_TRUE(s.target.has_value());
  EXPECT_EQ(s.target->number, 2u);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_TRUE(drawn(*app, mr::Step::BarFixerCard));
  ASSERT_TRUE(bar_fixer(*app).session.target.has_value());
  EXPECT_EQ(bar_fixer(*app).session.target->number, 2u) << "the card stays on the bar it was opened on";
}

// The transposition window counts the bars in doubt as the bar fixer does, through the fixer's
// own session in the application: a refused bar in which something sounds, on the chosen pages,
// unless the user confirmed it.
TEST_F(AppDocumentsTest, TheTranspositionCountsTheBarsInDoubtThroughTheBarFixer) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  api::Identity ann;
  ann.email = "ann@example.com";
  ann.username = "ann";
  rooms_start_support::sign_in_as(*app, ann);
  put_reading_with_notes(*app);
  h.run_frame(*app);
  const auto key = shared::bar_fixer::confirmed_key(read_pages(*app), "ann@example.com", "f00d", 0, 1);
  ASSERT_TRUE(key);
  struct Row {
    const char* name;
    std::optional<std::set<std::size_t>> pages;
    bool confirmed;
    std::vector<std::uint32_t> bars;
    std::size_t total;
  };
  const Row rows[] = {
      {"all pages", std::nullopt, false, {2}, 3},
      {"the first page", std::set<std::size_t>{0}, false, {2}, 3},
      {"a page without bars", std::set<std::size_t>{1}, false, {}, 0},
      {"bar 2 confirmed", std::nullopt, true, {}, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    app->history->config.audition_confirmed_bars.clear();
    if (r.confirmed) app->history->config.audition_confirmed_bars = {*key};
    app->ticks->transposition.pages.pages = r.pages;
    const auto doubts = app->transposition_doubts();
    EXPECT_EQ(doubts.bars, r.bars);
    EXPECT_EQ(doubts.total, r.total);
    EXPECT_TRUE(bar_fixer(*app).session.read.pages) << "the count is the fixer's session's";
  }
}

// The transposition's page choice and export name through the application: a page text that
// cannot be read keeps the choice and leaves its message; the stem names the title, the key moved
// to (its semitones while no key is known) and the pages chosen; concert pitch draws no page.
TEST_F(AppDocumentsTest, TheTranspositionsPagesAndFileStemThroughTheApplication) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  h.run_frame(*app);
  app->refresh_transposition();
  auto& t = app->ticks->transposition;
  EXPECT_EQ(app->transposed_page(0), nullptr) << "concert pitch is the printed page";
  struct Row {
    const char* text;
    std::int8_t semitones;
    const char* title;
    std::optional<std::string> error;
    std::string stem;
  };
  const Row rows[] = {
      {"", 0, "Sonata", std::nullopt, "Sonata"},
      {"", 2, "  ", std::nullopt, "Score (+2)"},
      {"1", 0, "Sonata", std::nullopt, "Sonata (page 1)"},
      {"1", -3, "Sonata", std::nullopt, "Sonata (-3, page 1)"},
      {"0", -3, "Sonata", "Pages are numbered from 1.", "Sonata (-3, page 1)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    app->set_transposition_pages(r.text);
    t.interval.semitones = r.semitones;
    EXPECT_EQ(t.pages_text, r.text);
    EXPECT_EQ(t.pages_error, r.error);
    EXPECT_EQ(app->transposition_file_stem(r.title), r.stem);
  }
}

// With no score open the transposition's exports answer as they do for any score: the PDF is
// refused at concert pitch, and the MusicXML export leaves its refusal as the window's status.
TEST_F(AppDocumentsTest, TheTranspositionsExportsAnswerWithNoScoreOpen) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  for (int i = 0; i < 50 && !app->annotations->doc; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->annotations->doc) << "the board's empty document";
  ASSERT_FALSE(app->document->pdf_bytes.has_value());
  const fs::path out = fs::temp_directory_path() / "tessaline-no-score.pdf";
  EXPECT_EQ(app->export_transposed_pdf_to(out), std::optional<std::string>("Move the score to another key first."));
  app->ticks->transposition.interval.semitones = 2;
  EXPECT_EQ(app->export_transposed_pdf_to(out), std::optional<std::string>("The score is still being read."));
  EXPECT_FALSE(fs::exists(out));
  app->export_transposed_musicxml_action(score_reader::musicxml::ExportFormat::MusicXml);
  EXPECT_EQ(app->ticks->transposition.status, std::optional<std::string>("The score is still being read."));
}

// Opened from the transposition window, on its first doubtful bar or on a bar it left as printed,
// the fixer is marked as opened from there and forgets both bar bands its card was placed by; an
// opening from anywhere else clears the mark.
TEST_F(AppDocumentsTest, TheFixerOpenedFromTheTranspositionWindowIsMarkedAndForgetsItsBarBands) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  app->history->config.audition_confirmed_bars.clear();
  h.run_frame(*app);
  const auto d = ticks::transposition_deps(*app);
  auto& bf = bar_fixer(*app);
  const modal_router::ScreenRect band{10, 20, 110, 80};
  struct Row {
    const char* name;
    std::function<void()> open;
    std::uint64_t bar;
  };
  const Row rows[] = {
      {"the first doubtful bar", [&] { app->fix_first_doubtful_bar(); }, 2},
      {"a bar left as printed: the third on the staff", [&] { d->fix_bar(0, 0, 3); }, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    set_current_tool(*app, tools::ToolType::None);
    h.run_frame(*app);
    bf.bar_rect = band;
    bf.placement.previous = band;
    bf.from_transposition = false;
    app->board->canvas.reveal.reset();
    r.open();
    EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
    ASSERT_TRUE(bf.session.target.has_value());
    EXPECT_EQ(bf.session.target->number, r.bar);
    EXPECT_TRUE(bf.from_transposition);
    EXPECT_FALSE(bf.bar_rect.has_value());
    EXPECT_FALSE(bf.placement.previous.has_value());
    EXPECT_TRUE(app->board->canvas.reveal.has_value()) << "the bar is brought into view";
  }
  ASSERT_TRUE(bar_fixer::open_fixer_on(*app, 0, 0, 2));
  EXPECT_FALSE(bf.from_transposition) << "an opening from the page's menu or the audition";
}

// What the card reads of the others, gathered from the application: one row per field that the
// application's state decides, each set by that state and by nothing before it.
TEST_F(AppDocumentsTest, TheFixersCardReadsEachFieldFromTheApplication) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 4);
  const bar_fixer::Deps fixer = bar_fixer::deps(*app);
  bar_fixer::DeskView view(bar_fixer::state(*app), fixer);
  struct Row {
    const char* field;
    std::function<void()> set;
    std::function<bool(const bar_fixer::BarFixerCardInputs&)> reads;
  };
  const std::vector<Row> rows = {
      {"speed", [&] { history::set_audition_speed(*app->history, 0.5f); },
       [](const auto& in) { return in.speed == 0.5f; }},
      {"note_format",
       [&] { history::set_audition_note_format(*app->history, shared::note_name::NoteNameFormat::Solfege); },
       [](const auto& in) { return in.note_format == shared::note_name::NoteNameFormat::Solfege; }},
      {"scrolling", [&] { scroll_to_page(*app->board, 1); }, [](const auto& in) { return in.scrolling; }},
      {"patches",
       [&] {
         shared::score_patch::ScorePatch p;
         p.patch_id = "patch-a";
         p.bar_number = 2;
         p.operation = shared::score_patch::ReplaceAccidental{};
         p.glyph_type = shared::score_patch::Sharp{};
         bar_fixer::DeskHost(bar_fixer::state(*app), fixer, true).write({}, {p});
       },
       [](const auto& in) { return in.patches && in.patches->size() == 1; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_FALSE(row.reads(modals::card_inputs(*app, fixer, view))) << "before the state that sets it";
    row.set();
    const bar_fixer::BarFixerCardInputs in = modals::card_inputs(*app, fixer, view);
    EXPECT_TRUE(row.reads(in));
    EXPECT_EQ(in.view, &view);
  }
  // A scroll that has landed is no longer one on its way.
  for (int i = 0; i < 10; ++i) h.run_frame(*app);
  EXPECT_FALSE(modals::card_inputs(*app, fixer, view).scrolling);
}

// What the fixer is handed, bound to the application: one row per view, each reading the
// application's own state (set by that state where the fresh application has another), and the
// asks it makes landing in the application's states.
TEST_F(AppDocumentsTest, TheFixersViewsReadTheApplicationsOwnStates) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  const bar_fixer::Deps d = bar_fixer::deps(*app);
  struct Row {
    const char* view;
    // Puts the application in the state the view reads (nothing for the state it starts in).
    std::function<void()> set;
    std::function<bool()> holds;
  };
  const Row rows[] = {
      {"reading", [&] { put_reading(*app); },
       [&] { return d->reading() && d->reading() == modals::score_reading(*app); }},
      {"fingerprint", [&] { put_reading(*app); }, [&] { return d->fingerprint() && d->fingerprint()->hash == "f00d"; }},
      {"pdf: the document's own bytes", {},
       [&] { return d->pdf() && d->pdf().get() == app->document->pdf_bytes.shared().get(); }},
      {"document generation", {}, [&] { return d->document_generation() == documents::generation(*app); }},
      {"annotations", {}, [&] { return d->annotations() && d->annotations() == app->annotations->doc.get(); }},
      {"undo", {}, [&] { return d->undo() == app->annotations->undo.get(); }},
      {"settings", {}, [&] { return d->history() == app->history.get(); }},
      {"account: signed out", {}, [&] { return d->account().empty(); }},
      {"account: signed in",
       [&] {
         api::Identity ann;
         ann.email = "ann@example.com";
         ann.username = "ann";
         rooms_start_support::sign_in_as(*app, ann);
       },
       [&] { return d->account() == "ann@example.com"; }},
      {"timeline: closed", {}, [&] { return !d->timeline_locked(); }},
      {"timeline: open on a past edit", [&] { app->ticks->timeline.scrubber.cutoff = 1; },
       [&] { return d->timeline_locked() && bar_fixer::read_only(d); }},
      {"the score may be edited outside a room", {}, [&] { return d->may_edit_score(); }},
      {"the board's view", {}, [&] { return d.view == &app->board->canvas; }},
      {"audio", {}, [&] { return d->audio_output_mode() == app->audio_output_mode; }},
      {"the tool put in hand", [&] { d->put_tool_in_hand(tools::ToolType::BarFixer); },
       [&] { return current_tool(*app) == tools::ToolType::BarFixer; }},
      {"a message shown", [&] { d->toast("fixer says hello"); },
       [&] {
         const auto& t = board_toasts(*app);
         return std::find(t.begin(), t.end(), "fixer says hello") != t.end();
       }},
      {"the queue a page is asked through", {}, [&] { return d.queue == app->commands.get(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.view);
    if (row.set) row.set();
    EXPECT_TRUE(row.holds());
  }
  app->ticks->timeline.scrubber.cutoff.reset();
}

// The note being added is named by its sharp name, whatever the key; the picked note of the bar
// is the one spelled in the bar's key.
TEST_F(AppDocumentsTest, TheCardNamesTheNoteBeingAddedByItsSharpName) {
  namespace nt = score_reader::notation;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  corrections::CardView shown;
  std::optional<corrections::CardActions> next;
  answer_card(*app, shown, next);
  put_reading(*app);
  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  const auto target = bar_fixer(*app).session.target;
  ASSERT_TRUE(target.has_value());
  // F major: the key spells the B a semitone down as B flat.
  auto pages = read_pages(*app);
  for (nt::Measure& m : pages[target->page].measures) {
    if (nt::MeasureMusic* music = const_cast<nt::MeasureMusic*>(nt::reading_of(m.music)))
      music->written.key = nt::Key{0, 0, 0, 0, 0, 0, -1};
    else if (m.partial)
      m.partial->written.key = nt::Key{0, 0, 0, 0, 0, 0, -1};
  }
  put_pages(*app, pages);
  h.run_frame(*app);
  bar_fixer(*app).session.target = target;
  h.run_frame(*app);
  ASSERT_TRUE(bar_fixer(*app).session.key().has_value()) << "the bar's key is read";
  shared::score_patch::ScorePatch added;
  added.patch_id = "new-note";
  added.bar_number = target->number;
  added.operation = shared::score_patch::InsertNote{70, {0, 1}, {1, 4}};
  bar_fixer(*app).session.in_hand = added;
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  EXPECT_FALSE(shown.new_note_name.has_value()) << "no note is being added: the fix in hand is not named";
  // A note being placed in the bar: now the fix in hand is that note, named by its sharp name.
  decltype(bar_fixer(*app).session.drafts)::value_type placing;
  placing.id = "new-note";
  placing.page = target->page;
  placing.measure = target->measure;
  placing.staff = target->staff;
  placing.bar_number = target->number;
  bar_fixer(*app).session.drafts = {placing};
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  EXPECT_EQ(shown.new_note_name, std::optional<std::string>("A#4"));
  bar_fixer(*app).session.drafts.clear();
  bar_fixer(*app).session.in_hand.reset();
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

// The pitch typed into the card in a frame whose other answer picks the next note stays in the
// field: the field is written after the card's requests, and the pick empties it before.
TEST_F(AppDocumentsTest, TheCardsTypedPitchOutlivesANotePickedInTheSameFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  // The two quarters of bar 3 printed as heads on the staff's middle line.
  auto pages = read_pages(*app);
  auto* third = const_cast<score_reader::notation::MeasureMusic*>(score_reader::notation::reading_of(pages[0].measures[2].music));
  ASSERT_NE(third, nullptr);
  third->heads = {{0.75f, 0.3f}, {0.85f, 0.3f}};
  put_pages(*app, pages);
  app->audio_output_mode = 1;
  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(bar_fixer::bar_fixer_click(*app, 0, 0.75f, 0.3f));
  const auto first = bar_fixer(*app).session.pick.head;
  ASSERT_TRUE(bar_fixer(*app).session.pick.is_head) << "the first quarter is picked";
  corrections::CardView shown;
  std::optional<corrections::CardActions> next;
  answer_card(*app, shown, next);
  corrections::CardActions play;
  play.play_note = true;
  next = play;
  h.run_frame(*app);
  ASSERT_FALSE(next.has_value()) << "the card was drawn";
  // Played again, the note steps on to the next one, which is a pick.
  play.pitch_text = std::string("B5");
  next = play;
  h.run_frame(*app);
  ASSERT_FALSE(next.has_value());
  ASSERT_NE(bar_fixer(*app).session.pick.head, first) << "the second play picked the next note";
  EXPECT_EQ(bar_fixer(*app).text, "B5");
  EXPECT_EQ(shown.pitch_text, "");
  h.run_frame(*app);
  EXPECT_EQ(shown.pitch_text, "B5");
  bar_fixer(*app).card_body = nullptr;
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

}  // namespace
}  // namespace client::app::documents_test
