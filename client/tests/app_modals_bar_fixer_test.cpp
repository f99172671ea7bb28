// The bar fixer's card and menu in the running application, over a reading put in place of the
// open score's: the card takes up the first bar in doubt, its buttons confirm (into the settings)
// and step, it gives way to the blank-page dialog and comes back unchanged, and the menu on the
// page takes the fixer to the bar under the point.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/src/app/bar_fixer_state.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/chrome/export_dialog.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/frame_ticks_support.hpp"

namespace client::app::documents_test {
namespace {

namespace mr = modal_router;

using frame_testing::board_toasts;
using instrument_testing::current_tool;
using instrument_testing::set_current_tool;

bool drawn(const PdfViewerApp& app, mr::Step step) { return modal_drawn(app, step); }

TEST_F(AppDocumentsTest, TheBarFixerCardTakesUpTheBarInDoubtConfirmsItAndGivesWayToTheBlankDialog) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading(*app);
  app->history->config.audition_confirmed_bars.clear();

  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(drawn(*app, mr::Step::BarFixerCard));
  const auto& s = bar_fixer(*app).session;
  ASSERT_TRUE(s.current.has_value());
  EXPECT_EQ(s.current->bar_number, 2u);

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
  EXPECT_EQ(s.current->bar_number, 2u);

  // "Confirm as printed": the bar's key goes into the settings, as the score export reads it.
  h.click(middle(bar_fixer(*app).card_buttons.confirm));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->history->config.audition_confirmed_bars, (std::set<std::string>{"|f00d|0|0|2|0.1.0"}));
  EXPECT_EQ(s.confirm_state(modals::testing_fixer_host(*app)), corrections::kConfirmed);

  // "Done" puts the tool down; the card goes with it.
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  h.click(middle(bar_fixer(*app).card_buttons.finish));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(current_tool(*app), tools::ToolType::None);
  h.run_frame(*app);
  EXPECT_FALSE(drawn(*app, mr::Step::BarFixerCard));
}

TEST_F(AppDocumentsTest, TheBarFixerMenuTakesTheFixerToTheBarUnderThePoint) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading(*app);
  set_current_tool(*app, tools::ToolType::None);

  // A click outside the menu closes it.
  modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.8f, 0.3f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_TRUE(drawn(*app, mr::Step::BarFixerMenu));
  h.click({700, 550});
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(bar_fixer(*app).menu.has_value());

  // "Fix This Bar" at a point of the third bar (x 240 of 300 points, on the staff).
  modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.8f, 0.3f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_EQ(bar_fixer(*app).menu_drawn.items.size(), 4u);
  h.click(middle(bar_fixer(*app).menu_drawn.items[0]));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(bar_fixer(*app).menu.has_value());
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  ASSERT_TRUE(bar_fixer(*app).session.current.has_value());
  EXPECT_EQ(bar_fixer(*app).session.current->bar_number, 3u);
  EXPECT_EQ(bar_fixer(*app).mode, 0);
  // The page's overlay marks the bar where the reading has it, and the bar in doubt.
  const auto overlay = modals::bar_fixer_page(*app, 0);
  ASSERT_TRUE(overlay.has_value());
  ASSERT_EQ(overlay->session_bands.size(), 1u);
  EXPECT_FLOAT_EQ(overlay->session_bands[0][0], 2.0f / 3);
  EXPECT_FLOAT_EQ(overlay->session_bands[0][1], 0.25f);
  EXPECT_FLOAT_EQ(overlay->session_bands[0][2], 1.0f);
  EXPECT_FLOAT_EQ(overlay->session_bands[0][3], 0.35f);
  ASSERT_EQ(overlay->doubts.size(), 1u);
  EXPECT_FLOAT_EQ(overlay->doubts[0].band[0], 1.0f / 3);

  // "What is this?" takes the fixer to the bar in its second mode; "Lines" to its fourth without
  // taking up a bar; entered from the passage audition, finishing goes back to it.
  struct Case {
    std::size_t item;
    float x;
    std::uint8_t mode;
    std::optional<std::uint64_t> bar;
  };
  for (const Case& c : {Case{2, 0.5f, 1, 2}, Case{3, 0.1f, 3, std::nullopt}}) {
    set_current_tool(*app, tools::ToolType::PassageAudition);
    modals::open_bar_fixer_menu(*app, {200, 200}, 0, c.x, 0.3f);
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    h.click(middle(bar_fixer(*app).menu_drawn.items[c.item]));
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
    EXPECT_EQ(bar_fixer(*app).mode, c.mode);
    const auto& current = bar_fixer(*app).session.current;
    EXPECT_EQ(current ? std::optional<std::uint64_t>(current->bar_number) : std::nullopt, c.bar);
    for (int i = 0; i < 2; ++i) h.run_frame(*app);
    h.click(middle(bar_fixer(*app).card_buttons.finish));
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(current_tool(*app), tools::ToolType::PassageAudition);
  }
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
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
  ASSERT_TRUE(modals::open_dialogs(*app).musicxml_export);
  const std::vector<chrome::LeftOutBar> left_out = {{2, 1, "does not fill"}};

  EXPECT_FALSE(modals::fix_left_out_bar(*app, chrome::LeftOutBar{9, 1, ""}));
  EXPECT_TRUE(modals::open_dialogs(*app).musicxml_export);
  ASSERT_TRUE(modals::fix_left_out_bar(*app, left_out[0]));
  EXPECT_FALSE(modals::open_dialogs(*app).musicxml_export);
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  ASSERT_TRUE(bar_fixer(*app).session.current.has_value());
  EXPECT_EQ(bar_fixer(*app).session.current->bar_number, 2u);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_TRUE(drawn(*app, mr::Step::BarFixerCard));
  EXPECT_EQ(bar_fixer(*app).session.current->bar_number, 2u);
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

TEST_F(AppDocumentsTest, PlayBarFromTheMenuPlaysTheBarUnderThePoint) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  set_current_tool(*app, tools::ToolType::None);
  // The synthetic output, at a slow tempo: the bar lasts 6 seconds.
  app->headless_audio = true;
  app->history->config.audition_bpm = 20;
  app->history->config.audition_speed = 1.0f;

  // The first bar was read without notes: nothing to hear, and the user is told so.
  modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.1f, 0.3f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  ASSERT_EQ(bar_fixer(*app).menu_drawn.items.size(), 4u);
  h.click(middle(bar_fixer(*app).menu_drawn.items[1]));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(modals::bar_fixer_is_playing(*app));
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), corrections::kNothingToHear);

  // The third bar plays, without the fixer becoming the tool.
  modals::open_bar_fixer_menu(*app, {200, 200}, 0, 0.8f, 0.3f);
  for (int i = 0; i < 2; ++i) h.run_frame(*app);
  h.click(middle(bar_fixer(*app).menu_drawn.items[1]));
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(modals::bar_fixer_is_playing(*app));
  EXPECT_EQ(bar_fixer(*app).playing_bar, std::optional<std::uint64_t>(3));
  // Two quarters at the audition tempo.
  EXPECT_FLOAT_EQ(bar_fixer(*app).started_bpm, 20.0f);
  EXPECT_DOUBLE_EQ(bar_fixer(*app).passage_whole, 0.5);
  EXPECT_EQ(current_tool(*app), tools::ToolType::None);
  modals::bar_fixer_toggle_audition(*app);
  EXPECT_FALSE(modals::bar_fixer_is_playing(*app));
  h.run_frames_until_idle(*app, 2);
}

TEST_F(AppDocumentsTest, TheBarFixerCardPlaysTheBarChangesItsSpeedAndNamesAndRemovesAFix) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading_with_notes(*app);
  put_fix(*app, "fx1", 2);
  put_fix(*app, "fx1+dot", 2);
  put_fix(*app, "fx9", 3);
  auto& config = app->history->config;
  app->headless_audio = true;
  config.audition_bpm = 20;
  config.audition_speed = 1.0f;
  config.audition_note_format = shared::note_name::NoteNameFormat::Scientific;
  config.audition_confirmed_bars.clear();

  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(drawn(*app, mr::Step::BarFixerCard));
  const BarFixerState& bf = bar_fixer(*app);
  ASSERT_TRUE(bf.session.current.has_value());
  ASSERT_EQ(bf.session.current->bar_number, 2u);
  auto buttons = [&] { return bar_fixer(*app).card_buttons; };

  // Play, then stop: where the audition was stays for the card.
  h.click(middle(buttons().play));
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_TRUE(modals::bar_fixer_is_playing(*app));
  EXPECT_EQ(bf.playing_bar, std::optional<std::uint64_t>(2));
  h.click(middle(buttons().play));
  h.run_frame(*app);
  h.run_frame(*app);
  EXPECT_FALSE(modals::bar_fixer_is_playing(*app));
  EXPECT_GT(bf.length_secs, 0.0f);
  EXPECT_LE(bf.position_secs, bf.length_secs);

  // Faster: the speed goes up a step and is saved; the note names switch to solfège.
  h.click(middle(buttons().faster));
  h.run_frames_until_idle(*app, 2);
  EXPECT_FLOAT_EQ(config.audition_speed, 1.25f);
  h.click(middle(buttons().note_names));
  h.run_frames_until_idle(*app, 2);
  EXPECT_EQ(config.audition_note_format, shared::note_name::NoteNameFormat::Solfege);
  {
    const auto stored = history::HistoryManager::at(app->history->path).config;
    EXPECT_FLOAT_EQ(stored.audition_speed, 1.25f);
    EXPECT_EQ(stored.audition_note_format, shared::note_name::NoteNameFormat::Solfege);
  }

  // The bar's one fix (its dot rides with it) is listed; removing it takes both, not bar 3's.
  h.run_frame(*app);
  ASSERT_EQ(buttons().removes.size(), 1u);
  h.click(middle(buttons().removes[0]));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(fixes_in(*app), 1u);
  h.run_frame(*app);
  EXPECT_TRUE(buttons().removes.empty());

  // The Lines mode offers undoing a change of the page's systems; there is none to undo.
  ASSERT_EQ(buttons().modes.size(), 4u);
  h.click(middle(buttons().modes[3]));
  h.run_frames_until_idle(*app, 2);
  EXPECT_EQ(bf.mode, 3);
  h.run_frame(*app);
  h.click(middle(buttons().undo_system));
  h.run_frames_until_idle(*app, 2);
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), "No system change on this page to undo.");
  // Comparing switched off again puts the fixer back to fixing the bar.
  h.click(middle(buttons().compare));
  h.run_frames_until_idle(*app, 2);
  EXPECT_TRUE(bf.compare);
  h.run_frame(*app);
  h.click(middle(buttons().compare));
  h.run_frames_until_idle(*app, 2);
  EXPECT_FALSE(bf.compare);
  EXPECT_EQ(bf.mode, 0);
  set_current_tool(*app, tools::ToolType::None);
  h.run_frames_until_idle(*app, 2);
}

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

// The card's note-editing requests reach the editing in the order the card's answers are carried
// out; finishing applies a waiting draft, and a refusal keeps the fixer in hand on it.
TEST_F(AppDocumentsTest, TheBarFixerCardsEditingRequestsReachTheEditingInOrder) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_reading(*app);

  std::vector<std::string> calls;
  bool draft = true, refuse = true;
  corrections::FixerEditing& e = bar_fixer(*app).editing;
  e.choose = [&](int i) { calls.push_back("choose " + std::to_string(i)); };
  e.step = [&](int d) { calls.push_back("step " + std::to_string(d)); };
  e.set_length = [&] { calls.push_back("length"); };
  e.set_pitch = [&](const std::string& p) { calls.push_back("pitch " + p); };
  e.apply = [&] {
    calls.push_back("apply");
    if (!refuse) draft = false;
    return !refuse;
  };
  e.pick_value = [&] { calls.push_back("value"); };
  e.pick_rest = [&] { calls.push_back("rest"); };
  e.pick_slur = [&] { calls.push_back("slur"); };
  e.flip_slur = [&] { calls.push_back("flip"); };
  e.toggle_dotted = [&] { calls.push_back("dot"); };
  e.play_note = [&] { calls.push_back("play note"); };
  e.confirm_note = [&] { calls.push_back("confirm note"); };
  e.unconfirm_note = [&] { calls.push_back("unconfirm note"); };
  e.name_asked = [&](std::uint8_t a) { calls.push_back("named " + std::to_string(a)); };
  e.mark_font = [&](const std::string& font, bool text) {
    calls.push_back("font " + font + (text ? " text" : " music"));
    return font + " is read as music now.";
  };
  e.has_draft = [&] { return draft; };
  e.drop_draft = [&] {
    calls.push_back("drop");
    draft = false;
  };
  std::optional<corrections::CardRequests> next;
  bar_fixer(*app).card_body = [&](const corrections::CardView&, corrections::CardLayout*) {
    corrections::CardRequests r = next.value_or(corrections::CardRequests{});
    next.reset();
    return r;
  };

  set_current_tool(*app, tools::ToolType::BarFixer);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(drawn(*app, mr::Step::BarFixerCard));

  corrections::CardRequests all;
  all.choose = 3;
  all.step = 1;
  all.set_length = true;
  all.set_pitch = "F#4";
  all.pick_value = all.pick_rest = all.pick_slur = all.flip_slur = all.toggle_dotted = all.play_note = true;
  all.confirm_note = all.unconfirm_note = true;
  all.name_asked = 2;
  all.text = "typed";
  all.second_card = true;
  all.mark_font = std::make_pair(std::string("Emmentaler"), false);
  next = all;
  h.run_frame(*app);
  const std::vector<std::string> want = {"choose 3", "step 1",     "length",      "pitch F#4",        "value",
                                         "rest",     "slur",       "flip",        "dot",              "play note",
                                         "confirm note", "unconfirm note", "named 2", "font Emmentaler music"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(bar_fixer(*app).text, "typed");
  EXPECT_TRUE(bar_fixer(*app).second_card);
  ASSERT_FALSE(board_toasts(*app).empty());
  EXPECT_EQ(board_toasts(*app).back(), "Emmentaler is read as music now.");

  // Finish with a draft the editing refuses: the fixer stays the tool; accepted, it goes.
  calls.clear();
  corrections::CardRequests finish;
  finish.finish = true;
  next = finish;
  h.run_frame(*app);
  EXPECT_EQ(calls, std::vector<std::string>{"apply"});
  EXPECT_EQ(current_tool(*app), tools::ToolType::BarFixer);
  refuse = false;
  next = finish;
  h.run_frame(*app);
  EXPECT_EQ(calls, (std::vector<std::string>{"apply", "apply"}));
  EXPECT_FALSE(draft);
  EXPECT_EQ(current_tool(*app), tools::ToolType::None);
}

}  // namespace
}  // namespace client::app::documents_test
