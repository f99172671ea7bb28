// The dialogs over the board in the running application: the search bar found with Ctrl+F, the
// question asked before a file opens over a room, and the order, keyboard and blocking of the
// windows drawn at once.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <span>
#include <thread>
#include <regex>
#include <fmt/format.h>

#include "client/src/adding_pages/pages.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/tools/pins.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_inputs.hpp"
#include "client/src/history/history.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/model/stamps.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/pdf/page_ops.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/rooms/claim_window.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "client/tests/held_dialog_launcher.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {
namespace {

namespace mr = modal_router;
using frame_testing::board_toasts;

const fs::path kEtude = fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/etude.pdf";

// How many times a word occurs in what poppler reads of the file, letter case ignored.
std::size_t poppler_count(const fs::path& pdf, std::string word) {
  const auto text = test_support::run_tool({"pdftotext", pdf.string(), "-"});
  std::string lower = text.out;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t n = 0;
  for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + word.size())) ++n;
  return n;
}

TEST_F(AppDocumentsTest, CtrlFOpensTheSearchBarTypedWordsLightUpAndEnterStepsThroughThem) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  const fs::path etude = docs / "etude.pdf";
  fs::copy_file(kEtude, etude);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {etude.string()});
  // The search runs where it is started, so that its answer is there for the next frame.
  app->modals->start_worker = [](std::function<void()> job) { job(); };
  ASSERT_TRUE(run_until_pages(h, *app));

  h.tap_key(sh::Key::F, ctrl());
  h.run_frames_until_idle(*app, 4);
  mr::SearchBar& bar = app->modals->windows.search;
  ASSERT_TRUE(bar.search_open);
  // The bar hangs 10 points below the toolbox strip, clear of the menu bar.
  {
    const ImGuiWindow* window = ImGui::FindWindowByName("Search PDF");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Pos.y, ui::toolbar::kStripHeight + 10);
  }
  // Ctrl is let go, then the word is typed into the bar's field, which has the keyboard.
  h.push(sh::ModifiersChanged{sh::Modifiers{}});
  h.run_frame(*app);
  h.text("score");
  h.run_frame(*app);
  EXPECT_EQ(bar.search_query, "score");
  // The edit's frame started the search: its answer is taken as the next frame begins, the clock
  // standing still, before the board draws, which paints the matches and brings the first into
  // view in that same frame.
  h.run_frame(*app);
  const std::size_t expected = poppler_count(etude, "score");
  ASSERT_GT(expected, 1u);
  ASSERT_EQ(bar.search_results.size(), expected);
  EXPECT_EQ(mr::search_status(bar).text, "1 of " + std::to_string(expected));
  EXPECT_FALSE(bar.search_jump) << "the board took the answer a frame late";

  h.tap_key(sh::Key::Enter);
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(mr::search_status(bar).text, "2 of " + std::to_string(expected));

  // Ctrl+F again closes the bar and forgets the matches, and the place among them goes back to
  // the first.
  h.tap_key(sh::Key::F, ctrl());
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(bar.search_open);
  EXPECT_TRUE(bar.search_results.empty());
  EXPECT_EQ(bar.search_current, 0u);
}

// Ctrl+F, the text typed into the bar once Ctrl is let go, and frames until the search's answer
// is painted.
void search_typed(sh::Harness& h, PdfViewerApp& app, const std::string& text) {
  h.tap_key(sh::Key::F, ctrl());
  h.run_frames_until_idle(app, 4);
  h.push(sh::ModifiersChanged{sh::Modifiers{}});
  h.run_frame(app);
  h.text(text);
  h.run_frame(app);
  for (int i = 0; i < 12; ++i) h.run_frame(app);
}

// The board's shortcuts run before any window is laid out and do not look at the keyboard focus:
// with the search field holding the keyboard, Ctrl+Z undoes the last change of the document and
// Ctrl+Shift+Z redoes it, and the field never sees either press.
TEST_F(AppDocumentsTest, UndoAndRedoActOnTheDocumentWhileTheSearchFieldHasTheKeyboard) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  app->modals->start_worker = [](std::function<void()> job) { job(); };
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frame(*app);
  draw_line(h, *app, 0.4f);
  ASSERT_EQ(strokes_in(*app), 1u);
  search_typed(h, *app, "abc");
  mr::SearchBar& bar = app->modals->windows.search;
  ASSERT_TRUE(bar.search_open);
  ASSERT_EQ(bar.search_query, "abc");
  ASSERT_TRUE(app->text_entry_active(ImGui::GetCurrentContext())) << "the field has the keyboard";
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(strokes_in(*app), 0u) << "undone";
  EXPECT_EQ(bar.search_query, "abc") << "the field did not take the press";
  h.tap_key(sh::Key::Z, ctrl(true));
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(strokes_in(*app), 1u) << "redone";
  EXPECT_EQ(bar.search_query, "abc");
}

// The commands the dialogs carry out themselves, queued as the keys and menus queue them and
// carried out by the application's commands step: each opens or switches its own window. On the
// start page, whose frame ends with the prologue, Ctrl+F is read by the prologue itself and opens
// the search bar there too, which the start page neither draws nor closes.
TEST_F(AppDocumentsTest, TheDialogsOwnCommandsSwitchTheirWindows) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  struct Row {
    const char* what;
    commands::Command command;
    bool dashboard;
    std::function<bool(const ModalsState&)> shown;
    bool expected;
  };
  const Row rows[] = {
      {"the comments panel", commands::Command::ToggleComments, false,
       [](const ModalsState& m) { return m.comments_panel_open; }, true},
      {"the search bar", commands::Command::ToggleSearch, false,
       [](const ModalsState& m) { return m.windows.search.search_open; }, true},
      {"Ctrl+F on the dashboard", commands::Command::ToggleSearch, true,
       [](const ModalsState& m) { return m.windows.search.search_open; }, true},
      {"Edit > Search", commands::Command::OpenSearch, false,
       [](const ModalsState& m) { return m.windows.search.search_open; }, true},
      {"the crop dialog", commands::Command::OpenCrop, false,
       [](const ModalsState& m) { return m.crop_modal.has_value(); }, true},
  };
  const AppMode document = app->mode;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModalsState& m = *app->modals;
    m.windows.show_about_window = false;
    m.comments_panel_open = false;
    m.windows.search.search_open = false;
    m.crop_modal.reset();
    app->mode = row.dashboard ? AppMode(mode::Dashboard{}) : document;
    ASSERT_FALSE(row.shown(m));
    if (row.dashboard)
      h.tap_key(sh::Key::F, ctrl(true));
    else
      app->commands->push(row.command);
    h.run_frame(*app);
    EXPECT_EQ(row.shown(m), row.expected);
    h.run_frame(*app);
    EXPECT_EQ(row.shown(m), row.expected) << "and so it stays";
  }
  app->mode = document;
  app->modals->windows.show_about_window = false;
  app->modals->comments_panel_open = false;
  app->modals->windows.search.search_open = false;
  app->modals->crop_modal.reset();
  h.run_frames_until_idle(*app, 4);
}

// The comments panel hangs 20 points in from the right and 50 down, in the theme's modal frame:
// its rounding, outline and margins, not the toolkit's plain window.
TEST_F(AppDocumentsTest, TheCommentsPanelIsFramedByTheThemesModalFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  app->commands->push(commands::Command::ToggleComments);
  // The toolkit sizes a window to its content in the frame it first appears in, and places it in
  // the next.
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->modals->comments_panel_open);
  {
    const ImGuiWindow* window = ImGui::FindWindowByName("Comments Panel");
    ASSERT_NE(window, nullptr);
    const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
    EXPECT_FLOAT_EQ(window->WindowRounding, frame.rounding);
    EXPECT_FLOAT_EQ(window->WindowBorderSize, frame.outline.width);
    EXPECT_FLOAT_EQ(window->WindowPadding.x, frame.margin_left);
    EXPECT_FLOAT_EQ(window->WindowPadding.y, frame.margin_top);
    EXPECT_FLOAT_EQ(window->Pos.x + window->Size.x, ImGui::GetIO().DisplaySize.x - 20);
    EXPECT_FLOAT_EQ(window->Pos.y, 50);
  }
  app->modals->comments_panel_open = false;
  h.run_frames_until_idle(*app, 4);
}

TEST_F(AppDocumentsTest, TheBoardTurnsToThePageOfTheMatchFound) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  // Bar number 51 is printed at the start of the third page's first system only.
  const fs::path score_file = docs / "ten.pdf";
  fs::copy_file(fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/lilypond-ten-pages.pdf", score_file);
  const auto page3 = test_support::run_tool({"pdftotext", "-f", "3", "-l", "3", score_file.string(), "-"});
  ASSERT_NE(page3.out.find("51"), std::string::npos);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score_file.string()});
  app->modals->start_worker = [](std::function<void()> job) { job(); };
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_EQ(current_page(*app), 0u);
  search_typed(h, *app, "51");
  const mr::SearchBar& bar = app->modals->windows.search;
  ASSERT_FALSE(bar.search_results.empty());
  EXPECT_EQ(bar.search_results.front().page, 2u);
  EXPECT_EQ(current_page(*app), 2u);
}

// The box poppler gives the first word `word` of page `page` (from 1), in fractions of the page.
std::optional<geometry::NormRect> poppler_box(const fs::path& pdf, int page, const std::string& word) {
  const auto out = test_support::run_tool(
      {"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), "-bbox", pdf.string(), "-"});
  const std::regex page_size(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
  const std::regex box("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" + word +
                       "</word>");
  std::smatch size, found;
  if (!std::regex_search(out.out, size, page_size) || !std::regex_search(out.out, found, box)) return std::nullopt;
  const float w = std::stof(size[1]), h = std::stof(size[2]);
  return geometry::NormRect{std::stof(found[1]) / w, std::stof(found[2]) / h, std::stof(found[3]) / w,
                          std::stof(found[4]) / h};
}

TEST_F(AppDocumentsTest, TheMatchFoundIsPaintedWherePopplerReadsTheWordAndCentredInTheView) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  const fs::path score_file = docs / "ten.pdf";
  fs::copy_file(fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/lilypond-ten-pages.pdf", score_file);
  const std::optional<geometry::NormRect> expected = poppler_box(score_file, 3, "51");
  ASSERT_TRUE(expected) << "bar number 51 stands on the third page";
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score_file.string()});
  app->modals->start_worker = [](std::function<void()> job) { job(); };
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_TRUE(app->board->drawn.match_rects.empty()) << "nothing is lit before a search";
  search_typed(h, *app, "51");
  const mr::SearchBar& bar = app->modals->windows.search;
  ASSERT_FALSE(bar.search_results.empty());
  ASSERT_EQ(bar.search_results.front().page, 2u);
  EXPECT_FALSE(bar.search_jump) << "the board took the request";

  const canvas::BoardDrawn& drawn = app->board->drawn;
  ASSERT_TRUE(drawn.current_match) << "the current match is painted";
  EXPECT_GE(drawn.match_rects.size(), 1u);
  ASSERT_GT(drawn.page_rects.size(), 2u);
  const theme::Rect page = drawn.page_rects[2];
  const theme::Rect lit = *drawn.current_match;
  // Where the page shows the word, within a hundredth of the page.
  EXPECT_NEAR((lit.min.x - page.min.x) / page.width(), expected->left, 0.01);
  EXPECT_NEAR((lit.max.x - page.min.x) / page.width(), expected->right, 0.01);
  EXPECT_NEAR((lit.min.y - page.min.y) / page.height(), expected->top, 0.01);
  EXPECT_NEAR((lit.max.y - page.min.y) / page.height(), expected->bottom, 0.01);
  ASSERT_TRUE(app->board->canvas.viewport);
  EXPECT_NEAR(lit.center().y, app->board->canvas.viewport->center().y, 2.0f) << "scrolled to the middle of the view";

  // Closing the bar takes the highlights off the pages.
  h.tap_key(sh::Key::F, ctrl());
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(app->board->drawn.match_rects.empty());
  EXPECT_FALSE(app->board->drawn.current_match);
}

// A search still on its way when Escape closes the bar is not abandoned: once it ends its matches
// fill the emptied list, the first one current, and are painted on the pages though the bar is
// closed.
TEST_F(AppDocumentsTest, ASearchRunningAsEscapeClosesTheBarStillLightsItsMatches) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  const fs::path etude = docs / "etude.pdf";
  fs::copy_file(kEtude, etude);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {etude.string()});
  auto held = std::make_shared<std::vector<std::function<void()>>>();
  app->modals->start_worker = [held](std::function<void()> job) { held->push_back(std::move(job)); };
  ASSERT_TRUE(run_until_pages(h, *app));
  search_typed(h, *app, "score");
  mr::SearchBar& bar = app->modals->windows.search;
  ASSERT_FALSE(held->empty()) << "the edit started a search";
  EXPECT_EQ(mr::search_status(bar).kind, mr::SearchStatusKind::Spinner);
  EXPECT_TRUE(app->board->drawn.match_rects.empty());
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 4);
  ASSERT_FALSE(bar.search_open);
  EXPECT_TRUE(bar.search_query.empty());
  // The answer awaited is the last edit's.
  held->back()();
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(bar.search_open);
  EXPECT_EQ(bar.search_results.size(), poppler_count(etude, "score"));
  EXPECT_EQ(bar.search_current, 0u);
  EXPECT_FALSE(app->board->drawn.match_rects.empty()) << "painted with the bar closed";
  EXPECT_TRUE(app->board->drawn.current_match);
}

// Closing the program does not wait for a search still running: the search is told to stop and
// ends at its next page, however long the whole document would take.
TEST_F(AppDocumentsTest, ClosingTheProgramStopsASearchStillRunning) {
  const fs::path etude = docs / "etude.pdf";
  fs::copy_file(kEtude, etude);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {etude.string()});
  auto told = std::make_shared<std::atomic<bool>>(false);
  // A search that only ends when it is told to (or after a minute, far beyond any test).
  app->modals->search_work = [told](std::span<const uint8_t>, std::string_view,
                                    const std::function<bool()>& stopped) -> mr::SearchOutcome {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!stopped() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    *told = stopped();
    return std::vector<pdf_search::SearchMatch>{};
  };
  ASSERT_TRUE(run_until_pages(h, *app));
  search_typed(h, *app, "score");
  ASSERT_EQ(mr::search_status(app->modals->windows.search).kind, mr::SearchStatusKind::Spinner)
      << "the search runs on its worker";
  holder.reset();  // the window closes
  EXPECT_TRUE(told->load()) << "the running search was told to stop";
}

// A letter typed while the search of the word before it still runs stops that search at its next
// page (the engine runs one search at a time: left to finish, it would hold back the answer to the
// last key), and the new word's search, never told to stop, brings the answer the bar shows.
TEST_F(AppDocumentsTest, ALetterTypedWhileASearchRunsStopsItAndTheNewWordsSearchAnswers) {
  ASSERT_TRUE(test_support::require_tool("pdftotext"));
  const fs::path etude = docs / "etude.pdf";
  fs::copy_file(kEtude, etude);
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {etude.string()});
  auto first_told = std::make_shared<std::atomic<bool>>(false);
  auto second_told = std::make_shared<std::atomic<bool>>(false);
  // The first word's search only ends when it is told to (or after a minute, far beyond any
  // test); every later one is the program's own search.
  app->modals->search_work = [first_told, second_told](std::span<const uint8_t> bytes, std::string_view query,
                                                       const std::function<bool()>& stopped) -> mr::SearchOutcome {
    if (query == "s") {
      const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (!stopped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      *first_told = stopped();
      return std::vector<pdf_search::SearchMatch>{};
    }
    auto found = mr::search_document(bytes, query, stopped);
    *second_told = stopped();
    return found;
  };
  ASSERT_TRUE(run_until_pages(h, *app));
  search_typed(h, *app, "s");
  mr::SearchBar& bar = app->modals->windows.search;
  ASSERT_EQ(mr::search_status(bar).kind, mr::SearchStatusKind::Spinner) << "the first search runs on its worker";
  EXPECT_FALSE(first_told->load());
  h.text("c");
  h.run_frame(*app);
  ASSERT_EQ(bar.search_query, "sc");
  EXPECT_TRUE(test_support::eventually([&] { return first_told->load(); })) << "the outdated search was told to stop";
  EXPECT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return mr::search_status(bar).kind != mr::SearchStatusKind::Spinner;
  }));
  EXPECT_FALSE(second_told->load()) << "the search of the word shown ran to its end";
  const std::size_t expected = poppler_count(etude, "sc");
  ASSERT_GT(expected, 1u);
  EXPECT_EQ(bar.search_results.size(), expected);
  EXPECT_EQ(mr::search_status(bar).text, "1 of " + std::to_string(expected));
}

// One piece of masking tape across the middle of the first page, 0.6 to 0.7 of its height.
void store_export_tape(PdfViewerApp& app) {
  shared::masking_tape::MaskingTapeData tape;
  tape.id = "t1";
  tape.author = app.local_participant_name();
  tape.start = {0.2f, 0.6f};
  tape.end = {0.8f, 0.7f};
  store_mask(app, tape);
}

// Closing the export dialog without an export still gives the tape flag the box's answer.
TEST_F(AppDocumentsTest, TheExportDialogsCancelStillSetsTheTapeFlag) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  store_export_tape(*app);
  for (const bool tick : {true, false}) {
    SCOPED_TRACE(tick ? "ticked" : "left off");
    app->documents->export_state.include_masking_tape = !tick;
    ui::chrome::MenuRow row;
    row.action = ui::chrome::MenuAction::ExportPdf;
    app->menus->picked = row;
    h.run_frame(*app);
    ASSERT_TRUE(app->modals->export_dialog.has_value());
    h.run_frame(*app);
    if (tick) {
      ASSERT_TRUE(click_in(h, "export_dialog", "Include masking tape"));
      h.run_frames_until_idle(*app, 4);
    }
    ASSERT_TRUE(click_in(h, "export_dialog", "Cancel"));
    h.run_frames_until_idle(*app, 4);
    EXPECT_FALSE(app->modals->export_dialog.has_value());
    EXPECT_EQ(app->documents->export_state.include_masking_tape, tick);
  }
}

// Asking for the codes while the last export is still being prepared only says so, but the
// dialog has closed on an answer and the tape box's answer is kept like any other.
TEST_F(AppDocumentsTest, AnExportRefusedAsStillPreparingKeepsTheTapeBoxsAnswer) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  store_export_tape(*app);
  sidecar::SidecarState with_audio;
  with_audio.audios["a1"] = model::AudioData{"a1", app->local_participant_name(), 0, {0.1f, 0.1f}, {}};
  sidecar::sync_to_doc(with_audio, *app->annotations->doc);
  app->documents->qr_export.pending_qr_export.emplace();
  // A window's session: the codes are asked for only where a save dialog could follow.
  static dialog_testing::HeldLauncher launcher;
  app->documents->dialogs = std::make_unique<document_actions::ZenityDialogs>(launcher);
  for (const bool tick : {true, false}) {
    SCOPED_TRACE(tick ? "ticked" : "left off");
    app->documents->export_state.include_masking_tape = !tick;
    ui::chrome::MenuRow row;
    row.action = ui::chrome::MenuAction::ExportPdf;
    app->menus->picked = row;
    h.run_frame(*app);
    ASSERT_TRUE(app->modals->export_dialog.has_value());
    EXPECT_EQ(app->modals->export_dialog->audio_section, 1);
    EXPECT_TRUE(app->modals->export_dialog->include_qr);
    h.run_frame(*app);
    if (tick) {
      ASSERT_TRUE(click_in(h, "export_dialog", "Include masking tape"));
      h.run_frames_until_idle(*app, 4);
    }
    const std::size_t told = board_toasts(*app).size();
    ASSERT_TRUE(click_in(h, "export_dialog", "Export"));
    h.run_frames_until_idle(*app, 4);
    EXPECT_FALSE(app->modals->export_dialog.has_value());
    ASSERT_EQ(board_toasts(*app).size(), told + 1);
    EXPECT_EQ(board_toasts(*app).back(), "Still preparing the last export.");
    EXPECT_EQ(app->documents->export_state.include_masking_tape, tick);
  }
  EXPECT_EQ(launcher.asked().size(), 0u) << "no save dialog opened";
  app->documents->dialogs.reset();
  app->documents->qr_export.pending_qr_export.reset();
}

// An export of a blank page waiting for its audio codes, to be written at `target` (nothing there
// yet); the sending side of the request's answer, dropped by the caller for a request that ended
// without one.
base::Sender<document_actions::MintResult> await_audio_codes(PdfViewerApp& app, const std::filesystem::path& target) {
  std::filesystem::remove(target);
  document_actions::PendingAudioQrExport pending;
  pending.target = target;
  pending.pdf = std::get<std::vector<std::uint8_t>>(pdf::generate_blank_pdf({}));
  auto& job = app.documents->qr_export;
  job.pending_qr_export = std::move(pending);
  auto [tx, rx] = base::channel<document_actions::MintResult>();
  job.channel = std::move(rx);
  return std::move(tx);
}

// The export waiting for its audio codes is written when the answer comes, whatever the window
// shows then: here the start page, with no score open, and a request whose thread ended without
// an answer (written without the codes, and told so).
TEST_F(AppDocumentsTest, TheAudioCodesAnswerIsWrittenWithNoScoreOpen) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  h.run_frame(*app);
  ASSERT_FALSE(app->document->pdf_bytes.has_value()) << "no score was opened";
  const std::filesystem::path target = docs.path() / "with codes.pdf";
  auto& job = app->documents->qr_export;
  (void)await_audio_codes(*app, target);
  const std::size_t told = board_toasts(*app).size();
  h.run_frame(*app);
  EXPECT_FALSE(job.channel.has_value());
  EXPECT_FALSE(job.pending_qr_export.has_value());
  EXPECT_TRUE(std::filesystem::exists(target));
  ASSERT_EQ(board_toasts(*app).size(), told + 1);
  EXPECT_EQ(board_toasts(*app).back(), "Exported without audio QR codes: the request stopped");
}

// While the audio codes are awaited the window sleeps: the worker asks for the frame that takes
// its answer, and nothing looks for the answer in between.
TEST_F(AppDocumentsTest, AnAwaitedAudioCodesAnswerLeavesTheWindowAsleepUntilItComes) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {});
  h.run_frames_until_idle(*app);
  const std::filesystem::path target = docs.path() / "awaited codes.pdf";
  auto& job = app->documents->qr_export;
  const base::Sender<document_actions::MintResult> tx = await_audio_codes(*app, target);
  // The start's own polls answer first: then the window rests.
  run_until_quiet(h, *app);
  ASSERT_FALSE(h.frame_due());
  EXPECT_GT(h.wait_time(), 100ms) << "the answer is not looked for while it is awaited";
  EXPECT_TRUE(job.pending_qr_export.has_value());
  ASSERT_TRUE(tx.send(document_actions::MintResult(std::string("the service refused them"))));
  h.repaint_handle().request_repaint();
  ASSERT_TRUE(h.frame_due());
  h.run_frame(*app);
  EXPECT_FALSE(job.pending_qr_export.has_value());
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(board_toasts(*app).back(), "Exported without audio QR codes: the service refused them");
}

// Signed out, the export with audio codes chosen in the dialog is written at once without them,
// and says why; nothing is left pending.
TEST_F(AppDocumentsTest, ASignedOutExportWithAudioCodesIsWrittenAtOnceWithoutThem) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  sidecar::SidecarState with_audio;
  with_audio.audios["a1"] = model::AudioData{"a1", app->local_participant_name(), 0, {0.1f, 0.1f}, {}};
  sidecar::sync_to_doc(with_audio, *app->annotations->doc);
  const std::filesystem::path target = docs.path() / "signed out.pdf";
  std::filesystem::remove(target);
  answer_save_dialog(*app, target);
  ui::chrome::MenuRow row;
  row.action = ui::chrome::MenuAction::ExportPdf;
  app->menus->picked = row;
  h.run_frame(*app);
  ASSERT_TRUE(app->modals->export_dialog.has_value());
  EXPECT_TRUE(app->modals->export_dialog->include_qr);
  h.run_frame(*app);
  const std::size_t told = board_toasts(*app).size();
  ASSERT_TRUE(click_in(h, "export_dialog", "Export"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_FALSE(app->documents->qr_export.pending_qr_export.has_value());
  ASSERT_EQ(board_toasts(*app).size(), told + 1);
  EXPECT_EQ(board_toasts(*app).back(), "Exported without audio QR codes: you are signed out");
  app->documents->dialogs.reset();
}

TEST_F(AppDocumentsTest, TheExportDialogsAnswerPrintsTheMaskingTapeOnlyWhenChosen) {
  struct Case {
    const char* what;
    bool tick_tape;
  };
  for (const Case c : {Case{"without the tape", false}, Case{"with the tape", true}}) {
    SCOPED_TRACE(c.what);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    store_export_tape(*app);
    const fs::path target = docs / (std::string(c.what) + ".pdf");
    answer_save_dialog(*app, target);

    const std::size_t toasts_before = board_toasts(*app).size();
    ui::chrome::MenuRow row;
    row.action = ui::chrome::MenuAction::ExportPdf;
    app->menus->picked = row;
    h.run_frame(*app);
    ASSERT_TRUE(app->modals->export_dialog.has_value()) << "a score with tape asks first";
    EXPECT_EQ(app->modals->export_dialog->tape_count, 1u);
    EXPECT_FALSE(fs::exists(target));
    h.run_frame(*app);
    if (c.tick_tape) {
      ASSERT_TRUE(click_in(h, "export_dialog", "Include masking tape"));
      h.run_frames_until_idle(*app, 4);
    }
    ASSERT_TRUE(click_in(h, "export_dialog", "Export"));
    h.run_frames_until_idle(*app, 4);
    EXPECT_FALSE(app->modals->export_dialog.has_value());
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(board_toasts(*app).size(), toasts_before) << "a plain export shows no toast";

    // The tape covers 0.6..0.7 of the page's height across its middle.
    const std::string exported = poppler_page(docs.path(), target, "exported");
    const std::string plain = poppler_page(docs.path(), score(), "plain");
    ASSERT_EQ(exported.size(), 300u * 400u);
    ASSERT_EQ(plain.size(), 300u * 400u);
    EXPECT_EQ(changed_near(exported, plain, 150, 260) > 0, c.tick_tape);
    EXPECT_EQ(changed_near(exported, plain, 150, 100), 0);
  }
}

TEST_F(AppDocumentsTest, AFileHandedOverInARoomWaitsForTheAnswer) {
  history::testing::spit(docs / "second.pdf", history::testing::slurp(score()));
  for (const auto& [button, opens] : {std::pair{"Stay in Room", false}, std::pair{"Leave Room & Open", true}}) {
    SCOPED_TRACE(button);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h);
    app->mode = mode::Room{"QRT-221", std::string("Quartet"), false};
    app->os_open->pending_os_open = (docs / "second.pdf").string();
    h.run_frame(*app);
    h.run_frame(*app);
    ASSERT_TRUE(app->os_open->pending_os_open.has_value()) << "the question stays until it is answered";
    EXPECT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), mr::Step::OpenFileQuestion),
              app->modals->drawn.end());
    ASSERT_TRUE(h.click_item(button));
    h.run_frames_until_idle(*app, 6);
    EXPECT_FALSE(app->os_open->pending_os_open.has_value());
    if (opens) {
      EXPECT_EQ(app->document_path(), docs / "second.pdf");
      EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    } else {
      EXPECT_FALSE(app->document_path().has_value());
      EXPECT_TRUE(std::holds_alternative<mode::Room>(app->mode));
    }
  }
}

// A file the desktop handed over while the question stood, and the room left without an answer
// (the toolbar's home key, the server ending the room, a room left over its score): the file opens
// at the next frame, no question asked, with nothing of the score left behind to undo. On the start
// page too, where no board and none of its dialogs are drawn.
TEST_F(AppDocumentsTest, AFileWaitingWhenTheRoomIsLeftOpensAtTheNextFrame) {
  history::testing::spit(docs / "second.pdf", history::testing::slurp(score()));
  struct Case {
    const char* how;
    bool over_a_score;
    void (*leave)(PdfViewerApp&);
  };
  const Case cases[] = {
      {"home key", false, [](PdfViewerApp& app) { app.close_to_dashboard(); }},
      {"room ended by the server", false, [](PdfViewerApp& app) { app.leave_room(); }},
      {"room left over its score", true, [](PdfViewerApp& app) { app.leave_room(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = c.over_a_score ? start(h, {score().string()}) : start(h);
    if (c.over_a_score) {
      h.run_frames_until_idle(*app, 6);
      ASSERT_EQ(app->document_path(), score());
    }
    app->mode = mode::Room{"QRT-221", std::string("Quartet"), false};
    app->os_open->pending_os_open = (docs / "second.pdf").string();
    h.run_frame(*app);
    h.run_frame(*app);
    ASSERT_NE(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), mr::Step::OpenFileQuestion),
              app->modals->drawn.end())
        << "the question is asked in the room";
    c.leave(*app);
    ASSERT_FALSE(std::holds_alternative<mode::Room>(app->mode));
    h.run_frame(*app);
    EXPECT_FALSE(app->os_open->pending_os_open.has_value()) << "taken at the next frame";
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(app->document_path(), docs / "second.pdf");
    EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
    EXPECT_FALSE(app->annotations->undo->can_undo());
    EXPECT_EQ(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), mr::Step::OpenFileQuestion),
              app->modals->drawn.end())
        << "no question once the room is left";
  }
}

// The file the user chooses with Ctrl+O (the File menu's Open) opens at once over a room, with no
// question: the opening itself leaves the room.
TEST_F(AppDocumentsTest, AFileChosenWithCtrlOInARoomOpensAndLeavesTheRoom) {
  history::testing::spit(docs / "second.pdf", history::testing::slurp(score()));
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  app->mode = mode::Room{"QRT-221", std::string("Quartet"), false};
  queue_import(*app, docs / "second.pdf");
  h.tap_key(sh::Key::O, ctrl());
  h.run_frame(*app);
  h.push(sh::ModifiersChanged{sh::Modifiers{}});
  h.run_frames_until_idle(*app, 6);
  EXPECT_FALSE(app->os_open->pending_os_open.has_value()) << "no question is asked";
  EXPECT_EQ(std::find(app->modals->drawn.begin(), app->modals->drawn.end(), mr::Step::OpenFileQuestion),
            app->modals->drawn.end());
  EXPECT_EQ(app->document_path(), docs / "second.pdf");
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
}

TEST_F(AppDocumentsTest, DialogsOpenTogetherDrawInOrderHoldTheBoardAndEscapeClosesAboutOnly) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  // The board's scroll lives in the toolkit context the tests share: start from the first page.
  request_scroll(*app, 0);
  h.run_frames_until_idle(*app, 6);
  h.run_frame(*app);
  ASSERT_EQ(current_page(*app), 0u);

  h.tap_key(sh::Key::M, ctrl(true));  // the crop dialog
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->modals->crop_modal.has_value());
  app->modals->windows.show_update_window = true;
  app->modals->windows.show_about_window = true;
  h.run_frame(*app);
  const std::vector<mr::Step> order = {mr::Step::Crop, mr::Step::UpdateWindow, mr::Step::AboutWindow};
  EXPECT_EQ(app->modals->drawn, order);

  // While they are open the board's keys do nothing: no page turns.
  h.tap_key(sh::Key::ArrowRight, ctrl());
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(current_page(*app), 0u);

  app->modals->crop_modal.reset();
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(app->modals->windows.show_about_window);
  EXPECT_TRUE(app->modals->windows.show_update_window);

  // With every window closed the same keys turn the page.
  app->modals->windows.show_update_window = false;
  h.run_frame(*app);
  h.tap_key(sh::Key::ArrowRight, ctrl());
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(current_page(*app), 1u);
}

// How much the shield of that name painted in the last frame (none when it was not drawn).
int shield_vertices(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w && w->LastFrameActive == ImGui::GetFrameCount() ? w->DrawList->VtxBuffer.Size : -1;
}

// The crop dialog dims the board once, as the About window does; and it goes, without a word,
// where the score is not this user's to crop: the start page, or a room someone else hosts.
TEST_F(AppDocumentsTest, TheCropDialogDimsTheBoardOnceAndGoesWhereTheScoreIsNotTheUsersToCrop) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ModalsState& m = *app->modals;
  m.windows.show_about_window = true;
  h.run_frame(*app);
  const int once = shield_vertices("about_modal_shield");
  ASSERT_GT(once, 0);
  m.windows.show_about_window = false;
  h.run_frame(*app);

  const AppMode document = app->mode;
  const struct {
    const char* where;
    AppMode mode;
    bool stays;
  } rows[] = {
      {"over the score", document, true},
      {"on the start page", mode::Dashboard{}, false},
      {"in a room someone else hosts", mode::Room{"ROOMCODE01", std::nullopt, false}, false},
      {"in a room this user hosts", mode::Room{"ROOMCODE01", std::nullopt, true}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.where);
    app->mode = document;
    h.tap_key(sh::Key::M, ctrl(true));
    h.run_frames_until_idle(*app, 4);
    ASSERT_TRUE(m.crop_modal.has_value());
    EXPECT_EQ(shield_vertices("crop_modal_shield"), once) << "one coat of black at alpha 160";
    const std::size_t told = board_toasts(*app).size();
    // The mode changes during the frame, before the dialogs draw (as a room closed by its host is
    // left in the network step): the start page's own frames never reach the dialogs.
    ::client::frame::Schedule& schedule = app->frame_schedule;
    const auto at = std::find(schedule.names.begin(), schedule.names.end(), "dialogs");
    ASSERT_NE(at, schedule.names.end());
    ::client::frame::Step& dialogs = schedule.steps[static_cast<std::size_t>(at - schedule.names.begin())];
    const ::client::frame::Step drawn = dialogs;
    dialogs = [&, to = row.mode](platform::shell::Frame& f) {
      app->mode = to;
      drawn(f);
    };
    h.run_frame(*app);
    dialogs = drawn;
    EXPECT_EQ(m.crop_modal.has_value(), row.stays);
    EXPECT_EQ(shield_vertices("crop_modal_shield") > 0, row.stays) << "nothing drawn once it went";
    EXPECT_EQ(board_toasts(*app).size(), told) << "without a word";
    m.crop_modal.reset();
  }
  app->mode = document;
  h.run_frames_until_idle(*app, 4);
}

// Where in the toolkit's order of windows (back to front) the window of that name lies.
std::ptrdiff_t display_place(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  const auto& windows = GImGui->Windows;
  return w ? std::find(windows.begin(), windows.end(), w) - windows.begin() : -1;
}

// Each dialog is drawn at its own step: the open-file question before the end-of-lesson question,
// and the update window after it, so that the update window lies over the question; the shields
// lie beneath every dialog, above the board.
TEST_F(AppDocumentsTest, TheUpdateWindowIsDrawnAtItsOwnStepAfterTheOpenFileQuestionsAndTheLessons) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const AppMode document = app->mode;
  app->mode = mode::Room{"ROOMCODE02", std::nullopt, true};
  app->os_open->pending_os_open = (docs / "other.pdf").string();
  app->rooms->students->recap_prompt = true;
  app->modals->windows.show_update_window = true;
  h.run_frame(*app);
  h.run_frame(*app);
  const std::vector<mr::Step> order = {mr::Step::OpenFileQuestion, mr::Step::EndOfLessonQuestion,
                                       mr::Step::UpdateWindow};
  EXPECT_EQ(app->modals->drawn, order);
  const auto question = display_place("Open Score?"), lesson = display_place("recap_close_prompt"),
             update = display_place("update_modal");
  ASSERT_GE(question, 0);
  ASSERT_GE(lesson, 0);
  ASSERT_GE(update, 0);
  EXPECT_LT(question, lesson);
  EXPECT_LT(lesson, update) << "the update window lies over the end-of-lesson question";
  for (const char* shield : {"recap_close_prompt_shield", "update_modal_shield"}) {
    ASSERT_GE(display_place(shield), 0) << shield;
    EXPECT_LT(display_place("##board"), display_place(shield)) << shield;
    EXPECT_LT(display_place(shield), question) << shield;
  }
  EXPECT_LT(display_place("recap_close_prompt_shield"), display_place("update_modal_shield"));
  app->os_open->pending_os_open.reset();
  app->modals->windows.pending_os_open.reset();
  app->rooms->students->recap_prompt = false;
  app->modals->windows.show_update_window = false;
  app->mode = document;
  h.run_frames_until_idle(*app, 4);
}

int begun_at(const char* name);

// The router's first two steps and its last are its own: with Add Pages, the blank-page dialog,
// the crop dialog, the comments panel and the room window open together, one frame of the
// dialogs draws them in that order. Add Pages stands over a blocking area of its own among the
// windows (no shield); the crop dialog's shield lies beneath it. Escape closes Add Pages in the
// frame it is pressed, its blocking area drawn once more and its window not.
TEST_F(AppDocumentsTest, TheDialogsFromAddPagesToTheRoomWindowDrawInTheRoutersOrder) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->open_crop_modal();
  app->commands->push(client::frame::commands::Command::InsertBlankPage);
  app->commands->push(client::frame::commands::Command::ShareRoom);
  h.run_frame(*app);
  app->adding_pages->merge.emplace();
  app->modals->comments_panel_open = true;
  h.run_frame(*app);
  h.run_frame(*app);
  ASSERT_TRUE(app->adding_pages->blank_dialog.has_value());
  ASSERT_TRUE(app->modals->crop_modal.has_value());
  ASSERT_TRUE(app->rooms->share->open);
  const std::vector<mr::Step> order = {mr::Step::Merge, mr::Step::BlankPage, mr::Step::Crop, mr::Step::CommentsPanel,
                                       mr::Step::RoomWindow};
  EXPECT_EQ(app->modals->drawn, order);
  const char* begun[] = {pdf::page_ops::kMergeBlockingArea, "Add Pages", "blank_modal", "crop_modal_shield",
                         "Comments Panel", "Room"};
  for (std::size_t i = 0; i < std::size(begun); ++i) {
    ASSERT_GE(begun_at(begun[i]), 0) << begun[i];
    if (i > 0) {
      EXPECT_LT(begun_at(begun[i - 1]), begun_at(begun[i])) << begun[i - 1] << " before " << begun[i];
    }
  }
  EXPECT_EQ(shield_vertices("Add Pages_shield"), -1) << "Add Pages lays no shield";
  EXPECT_LT(display_place("crop_modal_shield"), display_place(pdf::page_ops::kMergeBlockingArea));
  EXPECT_LT(display_place(pdf::page_ops::kMergeBlockingArea), display_place("Add Pages"));

  app->adding_pages->blank_dialog.reset();
  app->modals->crop_modal.reset();
  app->modals->comments_panel_open = false;
  app->rooms->share->open = false;
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->adding_pages->merge.has_value());
  h.key(sh::Key::Escape, true);
  h.run_frame(*app);
  h.key(sh::Key::Escape, false);
  EXPECT_FALSE(app->adding_pages->merge.has_value()) << "Escape closes Add Pages in its frame";
  EXPECT_EQ(begun_at(pdf::page_ops::kMergeBlockingArea), -1) << "nothing of it is drawn: not its blocking area";
  EXPECT_EQ(begun_at("Add Pages"), -1) << "nor its window";
  h.run_frames_until_idle(*app, 4);
  EXPECT_EQ(begun_at(pdf::page_ops::kMergeBlockingArea), -1);
}

// The crop dialog stands still once it has appeared, at the default window and at a larger one,
// upright and turned a quarter: a click aimed at one of its buttons lands on it.
TEST_F(AppDocumentsTest, TheCropDialogStandsStillFromFrameToFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ModalsState& m = *app->modals;
  const struct {
    sh::Vec2 screen;
    uint16_t turn;
  } rows[] = {{{800, 600}, 0}, {{800, 600}, 90}, {{1600, 1000}, 0}, {{1600, 1000}, 90}};
  for (const auto& row : rows) {
    SCOPED_TRACE(fmt::format("{} x {}, turned {}", row.screen.x, row.screen.y, row.turn));
    h.resize(row.screen);
    h.run_frames_until_idle(*app, 4);
    h.tap_key(sh::Key::M, ctrl(true));
    h.run_frame(*app);
    ASSERT_TRUE(m.crop_modal.has_value());
    if (row.turn == 90) ui::crop_modal::rotate_right(*m.crop_modal);
    for (int i = 0; i < 4; ++i) h.run_frame(*app);
    std::vector<theme::Rect> seen;
    for (int i = 0; i < 12; ++i) {
      h.run_frame(*app);
      const std::optional<theme::Rect> r = window_rect(h, "crop_modal");
      ASSERT_TRUE(r.has_value());
      seen.push_back(*r);
    }
    for (std::size_t i = 1; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].min.x, seen[0].min.x) << "frame " << i;
      EXPECT_EQ(seen[i].min.y, seen[0].min.y) << "frame " << i;
      EXPECT_EQ(seen[i].max.y, seen[0].max.y) << "frame " << i;
    }
    EXPECT_LE(seen[0].max.y, row.screen.y) << "the buttons stay on the screen";
    EXPECT_GE(seen[0].min.y, 0.0f);
    m.crop_modal.reset();
    h.run_frames_until_idle(*app, 4);
  }
  h.resize({800, 600});
  h.run_frames_until_idle(*app, 4);
}

// Every page given the same content rectangle as if the page loader had found it; what it had
// found is handed back, to be put back.
std::vector<std::optional<geometry::NormRect>> give_every_page_content(PdfViewerApp& app, geometry::NormRect content) {
  auto& bounds = app.board->pages.content_bounds;
  auto kept = bounds;
  bounds.assign(app.board->pages.sizes.size(), content);
  return kept;
}

// Ctrl+Shift+M opens the crop dialog on the detected content (corners in order, within the page,
// unturned) while no crop or the full page unturned is stored, and on the stored crop otherwise.
TEST_F(AppDocumentsTest, TheCropDialogStartsOnTheDetectedContentOrTheStoredCrop) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  // The content the page loader found: the same margins on every page.
  const auto kept_bounds = give_every_page_content(*app, geometry::NormRect{0.1f, 0.05f, 0.8f, 0.9f});
  const auto opened = [&] {
    app->modals->crop_modal.reset();
    h.tap_key(sh::Key::M, ctrl(true));
    h.run_frames_until_idle(*app, 4);
    EXPECT_TRUE(app->modals->crop_modal.has_value());
    const ui::crop_modal::CropModalState s =
        app->modals->crop_modal ? *app->modals->crop_modal : ui::crop_modal::CropModalState{};
    app->modals->crop_modal.reset();
    h.run_frames_until_idle(*app, 4);
    return s;
  };
  const ui::crop_modal::CropModalState fresh = opened();
  const geometry::NormRect detected = fresh.detected;
  EXPECT_LT(detected.left, detected.right);
  EXPECT_EQ(fresh.crop.rect(), detected.clamped());
  EXPECT_EQ(fresh.crop.rotation_degrees, 0);
  EXPECT_FALSE(fresh.crop.rect() == geometry::NormRect::full());

  sidecar::write_document_crop(*app->annotations->doc, geometry::DocumentCrop{});
  EXPECT_EQ(opened().crop.rect(), detected.clamped());

  const geometry::DocumentCrop stored{0.2f, 0.2f, 0.8f, 0.8f, 180};
  sidecar::write_document_crop(*app->annotations->doc, stored);
  const ui::crop_modal::CropModalState again = opened();
  EXPECT_EQ(again.crop, stored);
  EXPECT_EQ(again.detected, detected);
  sidecar::write_document_crop(*app->annotations->doc, geometry::DocumentCrop{});
  app->board->pages.content_bounds = kept_bounds;
  h.run_frames_until_idle(*app, 4);
}

// The crop on the application object: the dialog opened through it starts on the rectangle
// found over the loader's content (its corners put in order); a crop applied is stored sanitised
// as one undo step, the same crop again writes nothing, and undo gives the crop before it back.
TEST_F(AppDocumentsTest, TheApplicationsCropOpensOnTheDetectedRectangleAndAppliesEachChangeOnce) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const auto kept_bounds = give_every_page_content(*app, geometry::NormRect{0.8f, 0.9f, 0.1f, 0.05f});
  const geometry::NormRect detected = app->detected_crop_rect();
  EXPECT_EQ(detected, document_actions::detected_crop_rect(app->board->pages.content_bounds, app->board->pages.sizes));
  app->modals->crop_modal.reset();
  app->open_crop_modal();
  ASSERT_TRUE(app->modals->crop_modal.has_value());
  EXPECT_EQ(app->modals->crop_modal->detected, detected);
  const geometry::NormRect start = app->modals->crop_modal->crop.rect();
  EXPECT_LE(start.left, start.right);
  EXPECT_LE(start.top, start.bottom);
  app->modals->crop_modal.reset();

  struct Case {
    const char* what;
    geometry::DocumentCrop asked;
    bool changes;
  };
  const Case cases[] = {
      {"a crop turned a quarter", {0.1f, 0.1f, 0.9f, 0.9f, 90}, true},
      {"the same crop again", {0.1f, 0.1f, 0.9f, 0.9f, 90}, false},
      {"narrower than a fifth of the page", {0.5f, 0.1f, 0.55f, 0.9f, 0}, true},
  };
  geometry::DocumentCrop before = document_actions::stored_crop_or_full(*app->annotations->doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const geometry::DocumentCrop was = document_actions::stored_crop_or_full(*app->annotations->doc);
    EXPECT_EQ(app->apply_document_crop(c.asked), c.changes);
    const geometry::DocumentCrop now = document_actions::stored_crop_or_full(*app->annotations->doc);
    EXPECT_EQ(now, c.changes ? c.asked.sanitized() : was);
    EXPECT_GE(now.right - now.left, 0.2f - 1e-6f);
    if (c.changes) before = was;
  }
  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_EQ(document_actions::stored_crop_or_full(*app->annotations->doc), before) << "one undo step";

  sidecar::write_document_crop(*app->annotations->doc, geometry::DocumentCrop{});
  app->board->pages.content_bounds = kept_bounds;
  h.run_frames_until_idle(*app, 4);
}

// When in the last frame the window of that name was begun, counted among the windows begun.
int begun_at(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w && w->LastFrameActive == ImGui::GetFrameCount() ? w->BeginOrderWithinContext : -1;
}

// The student pass claim is drawn at its place among the dialogs: after the crop dialog, before
// the end-of-lesson question.
TEST_F(AppDocumentsTest, TheStudentPassClaimIsDrawnBetweenTheDocumentsDialogsAndTheLessonQuestion) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.tap_key(sh::Key::M, ctrl(true));  // the crop dialog
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->modals->crop_modal.has_value());
  app->rooms->students->claim = ::client::rooms::ClaimModal{};
  app->rooms->students->recap_prompt = true;
  h.run_frame(*app);
  const std::vector<mr::Step> order = {mr::Step::Crop, mr::Step::StudentPassClaim, mr::Step::EndOfLessonQuestion};
  EXPECT_EQ(app->modals->drawn, order);
  const int crop = begun_at("crop_modal_shield"), claim = begun_at(::client::rooms::kClaimTitle),
            lesson = begun_at("recap_close_prompt_shield");
  ASSERT_GE(crop, 0);
  ASSERT_GE(claim, 0);
  ASSERT_GE(lesson, 0);
  EXPECT_LT(crop, claim);
  EXPECT_LT(claim, lesson);
  app->rooms->students->claim.reset();
  app->rooms->students->recap_prompt = false;
  app->modals->crop_modal.reset();
  h.run_frames_until_idle(*app, 4);
}

// What the dialogs are handed decides which of them the router sees open, to draw them in order:
// the other modules' windows pass through as they are, and the open-file question is open while a
// file waits. (Which of them take the keyboard is each window's own word when it registers:
// app_keyboard_owner_test.cpp.)
TEST(ModalsRecords, TheWindowsTheDialogsAreHandedAndTheirOwnAreWhatTheRouterSeesOpen) {
  struct Row {
    const char* name;
    void (*set)(ModalsState&, modals::ModalsInputs&, std::optional<std::string>& pending);
    bool (*seen)(const mr::OpenDialogs&);
  };
  const Row rows[] = {
      {"nothing open", [](ModalsState&, modals::ModalsInputs&, std::optional<std::string>&) {},
       [](const mr::OpenDialogs& d) { return !d.crop && !d.merge_modal_open && !d.pending_os_open; }},
      {"a file waits for the question",
       [](ModalsState&, modals::ModalsInputs&, std::optional<std::string>& pending) { pending = "/tmp/next.pdf"; },
       [](const mr::OpenDialogs& d) { return d.pending_os_open; }},
      {"the end-of-lesson question",
       [](ModalsState&, modals::ModalsInputs& in, std::optional<std::string>&) { in.others.recap_close_prompt = true; },
       [](const mr::OpenDialogs& d) { return d.recap_close_prompt; }},
      {"the merge dialog",
       [](ModalsState&, modals::ModalsInputs& in, std::optional<std::string>&) { in.others.merge_modal_open = true; },
       [](const mr::OpenDialogs& d) { return d.merge_modal_open; }},
      {"the erase question asked",
       [](ModalsState&, modals::ModalsInputs& in, std::optional<std::string>&) {
         in.others.owner_erase = true;
       },
       [](const mr::OpenDialogs& d) { return d.owner_erase; }},
      {"the About window",
       [](ModalsState& m, modals::ModalsInputs&, std::optional<std::string>&) { m.windows.show_about_window = true; },
       [](const mr::OpenDialogs& d) { return d.about; }},
      {"the comments panel",
       [](ModalsState& m, modals::ModalsInputs&, std::optional<std::string>&) { m.comments_panel_open = true; },
       [](const mr::OpenDialogs& d) { return d.comments_panel; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModalsState m(hidden_bars::make_state());
    modals::ModalsInputs in;
    std::optional<std::string> pending;
    in.pending_os_open = &pending;
    row.set(m, in, pending);
    const mr::OpenDialogs d = modals::open_dialogs(m, in);
    EXPECT_TRUE(row.seen(d));
  }
}

// The epilogue carries out the comment requests its frame collected, in one order: the comment
// focus, a comment opened, a comment deleted. Opening and deleting each clear the pending focus,
// so a focus met by either in one frame is dropped; a comment opened and deleted in one frame is
// let go by its editor. Each request is taken out of the frame's context; a focus left pending
// takes the board to its comment in the next frame.
TEST_F(AppDocumentsTest, TheEpilogueCarriesOutTheFramesCommentRequestsInTheirOrder) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  request_scroll(*app, 0);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(current_page(*app), 0u);
  // The comments are the user's own, so that they may be deleted.
  app->history->config.username = "Ada";
  auto comment = [&](const std::string& id, std::uint16_t page, const std::string& text) {
    model::CommentData c;
    c.id = id;
    c.author = "Ada";
    c.page_index = page;
    c.pos = {0.5f, 0.25f};
    c.text = text;
    rooms::write_comment(*app, c, false);
  };
  comment("c2", 0, "Slower");
  struct Case {
    const char* name;
    std::function<void(board::FrameCtx&)> ask;
    std::optional<std::string> focus_after, editing_after;
    bool c1_kept, changed;
  };
  const Case cases[] = {
      {"an open alone", [](board::FrameCtx& c) { c.open_comment = frame::OpenCommentRequest{.id = "c2", .text = "Slower"}; },
       std::nullopt, "c2", true, false},
      {"a focus and an open", [](board::FrameCtx& c) {
         c.comment_focus = "c1";
         c.open_comment = frame::OpenCommentRequest{.id = "c2", .text = "Slower"};
       }, std::nullopt, "c2", true, false},
      {"a focus and a delete", [](board::FrameCtx& c) {
         c.comment_focus = "c2";
         c.comment_to_delete = "c1";
       }, std::nullopt, std::nullopt, false, true},
      {"one comment opened and deleted", [](board::FrameCtx& c) {
         c.open_comment = frame::OpenCommentRequest{.id = "c1", .text = "Breathe here"};
         c.comment_to_delete = "c1";
       }, std::nullopt, std::nullopt, false, true},
      {"a focus alone", [](board::FrameCtx& c) { c.comment_focus = "c1"; }, "c1", std::nullopt, true, false},
  };
  const board::Deps deps = board_calls::deps(*app);
  auto& pins = app->board->tools->page.pins;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (!comment_in_document(*app, "c1")) comment("c1", 1, "Breathe here");
    pins.comment_editing.reset();
    overlays::state(*app).comment_focus.reset();
    board::FrameCtx asked;
    k.ask(asked);
    app->board->frame = asked;
    client::frame::commands::Commands out;
    // Seen as in a room, a changed document is what the epilogue asks to send.
    auto in = deps->inputs();
    in.room_code = "ROOM42";
    h.run_ui([&](sh::Frame& f) { board::frame_epilogue(*app->board, in, *deps.host, out, f); });
    EXPECT_FALSE(app->board->frame) << "the epilogue drops the frame's context once its requests are carried out";
    const bool sent = std::any_of(out.queued.begin(), out.queued.end(), [](const client::frame::commands::Queued& q) {
      return q.command == client::frame::commands::Command::SendDocumentChanges;
    });
    EXPECT_EQ(sent, k.changed) << "the document changed";
    EXPECT_EQ(overlays::state(*app).comment_focus, k.focus_after);
    EXPECT_EQ(pins.comment_editing, k.editing_after);
    if (k.editing_after) {
      EXPECT_EQ(pins.comment_buffer, "Slower") << "the editor starts from the request's text";
    }
    EXPECT_EQ(comment_in_document(*app, "c1"), k.c1_kept);
  }
  // The focus left pending by the last case takes the board to its comment's page.
  h.run_frame(*app);
  h.run_frames_until_idle(*app, 12);
  EXPECT_EQ(current_page(*app), 1u);
  EXPECT_FALSE(overlays::state(*app).comment_focus);
}

}  // namespace
}  // namespace client::app::documents_test
