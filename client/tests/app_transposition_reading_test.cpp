// The transposition works from the score's whole reading: nothing is offered, drawn or exported
// before it is delivered; the PDF export measures the pages it draws from the PDF itself.
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include <imgui.h>
#include "imgui_internal.h"

#include "client/src/app/app.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/reading/reading_state.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {
namespace {

namespace da = document_actions;

// Frames, a few milliseconds apart so that the reading gets the processor, until `done` or a
// minute has gone.
template <class Done>
bool frames_until(sh::Harness& h, PdfViewerApp& app, Done&& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    h.run_frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

fs::path twenty_pages() { return fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/score-20.pdf"; }

// The twenty pages without the reading the fixture carries, at `to`: the score is read page by page.
bool write_unread_pages(const fs::path& to) {
  return test_support::run_tool({"qpdf", "--empty", "--pages", twenty_pages().string(), "--", to.string()}).status == 0;
}

// Frames until the score is read to its end and the transposition's fixed score is worked out.
bool fixed_score_worked_out(sh::Harness& h, PdfViewerApp& app) {
  return frames_until(h, app, [&] {
    const auto reading = app.ticks->reading;
    return modals::score_reading(app) && reading && app.ticks->transposition.fixed;
  });
}

// Until the whole score is read the transposition has no reading: the View menu's entry and Ctrl+T
// are not offered, no page is drawn in another key, and the PDF export says the score is still
// being read; the frame that holds the whole reading offers it, and the page is drawn from it.
TEST_F(AppDocumentsTest, NothingIsTransposedBeforeTheWholeScoreIsRead) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  const fs::path unread = docs.path() / "unread.pdf";
  ASSERT_TRUE(write_unread_pages(unread));
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {unread.string()});
  da::Transposition& t = app->ticks->transposition;
  const da::TranspositionInterval up{2, false};
  const fs::path out = docs.path() / "early.pdf";
  int frames_before = 0;
  ASSERT_TRUE(frames_until(h, *app, [&] {
    if (modals::score_reading(*app)) return true;
    ++frames_before;
    // As the window would leave it: the interval moved before the reading came (once the state
    // belongs to the PDF shown).
    app->refresh_transposition();
    t.interval = up;
    EXPECT_FALSE(ticks::notation_read(*app)) << "offered before the whole reading";
    EXPECT_FALSE(app->ticks->reading);
    EXPECT_FALSE(app->transposed_page(0)) << "a page drawn before the whole reading";
    EXPECT_EQ(app->export_transposed_pdf_to(out), std::optional<std::string>("The score is still being read."));
    return false;
  }));
  EXPECT_GT(frames_before, 0);
  EXPECT_FALSE(fs::exists(out));
  h.run_frame(*app);
  EXPECT_TRUE(ticks::notation_read(*app));
  ASSERT_TRUE(app->ticks->reading);
  EXPECT_EQ(app->ticks->reading->pages, modals::score_reading(*app)) << "the whole reading's own list";
  t.interval = up;
  const auto page = app->transposed_page(0);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->drawn_notes.empty()) << "the page's notes are moved";
}

// The score's reading works behind the window without frames run to look for it (each would
// repaint the whole board only to find the reading still at work): its end asks for the frame
// that takes it, with the window at rest and its clock standing still.
TEST_F(AppDocumentsTest, TheReadingAsksForNoFrameWhileItWorksAndWakesTheOneThatTakesIt) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  const fs::path unread = docs.path() / "unread.pdf";
  ASSERT_TRUE(write_unread_pages(unread));
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {unread.string()});
  const reading::HiddenBars& bars = *app->modals->hidden_bars;
  ASSERT_TRUE(frames_until(h, *app, [&] { return bars.reading_channel || modals::score_reading(*app); }));
  // The frames already asked for (those that settle the last one), then the window at rest: no
  // frame runs and the clock stands still while the reading works. A reading whose key changed as
  // the score settled starts again once the page in view is drawn, in a frame its wait asks for.
  // While the pages still arrive (slowly on a loaded machine) the key may change again inside a
  // frame, and the frame that starts the new reading has asked for the one its wait for the page
  // set; so the window is judged after a whole frame in which one reading was at work throughout.
  // The score map's probe of the same file, looked at every tenth of a second while it runs, is
  // let answer first: its look is not the reading's.
  const auto at_work = [&] { return bars.reading_channel && !bars.start_pending; };
  const auto& score_map = app->ticks->score_map;
  const auto probing = [&] { return score_map.probe.has_value(); };
  const auto probe_answered = [&] {
    return !probing() || score_map.probe->queued_matching([](const auto&) { return true; }) == 1;
  };
  bool worked_through = false;
  for (int i = 0; i < 256 && (h.frame_due() || !worked_through); ++i) {
    if (probing()) {
      ASSERT_TRUE(test_support::eventually(probe_answered)) << "the score map's probe answered";
    }
    if (!h.frame_due()) {
      if (h.wait_time() > std::chrono::seconds(1)) break;
      h.advance(h.wait_time());
    }
    const bool before = at_work();
    const auto serial = bars.serial;
    h.run_frame(*app);
    worked_through = before && at_work() && bars.serial == serial && !probing();
  }
  ASSERT_TRUE(worked_through) << "the reading seen at work through a frame (at work " << at_work() << ", probing " << probing() << ", reading taken " << bool(modals::score_reading(*app)) << ")";
  // No frame is asked for only to look at the reading at work: such a look, to answer within a
  // tenth of a second, would be due by then.
  EXPECT_GT(h.wait_time(), std::chrono::milliseconds(100)) << "a frame asked for to look at the reading";
  const auto reading_handed_over = [&] {
    return bars.reading_channel->queued_matching([](const reading::HiddenBarsDelivery&) { return true; }) == 1;
  };
  ASSERT_TRUE(test_support::eventually(reading_handed_over, std::chrono::seconds(60)));
  // Nothing but the reading's own end can have made a frame due.
  EXPECT_TRUE(test_support::eventually([&] { return h.frame_due(); }, std::chrono::seconds(5)))
      << "the reading's end asked for the frame that takes it";
  h.run_frame(*app);
  EXPECT_FALSE(bars.reading_channel) << "that frame took it";
  EXPECT_TRUE(modals::score_reading(*app)) << "and that frame took the whole reading";
}

// The PDF export draws each chosen page over the print measured from the PDF it writes, not over
// the print the window measured for its own drawing.
TEST_F(AppDocumentsTest, TheTransposedPdfMeasuresThePagesItDraws) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {twenty_pages().string()});
  da::Transposition& t = app->ticks->transposition;
  ASSERT_TRUE(fixed_score_worked_out(h, *app));
  ticks::toggle_transposition(*app);
  t.interval = {2, false};
  app->set_transposition_pages("1");
  const auto shown = app->transposed_page(0);
  ASSERT_TRUE(shown);
  ASSERT_EQ(t.prints.count(0), 1u);
  t.prints[0] = std::make_shared<const da::PagePrint>();  // a print of nothing
  EXPECT_FALSE(*shown == app->ticks->transpose_engine->transpose_page_with((*t.fixed->pages)[0], *t.prints[0], false,
                                                                            2, t.fixed->fixes.at(0)))
      << "a print of nothing draws the page otherwise";
  const fs::path out = docs.path() / "up.pdf";
  ASSERT_EQ(app->export_transposed_pdf_to(out), std::nullopt);
  std::ifstream written(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  const auto expected = shared::score_transpose::exported_pages(*app->document->pdf_bytes, *t.fixed, false, 2,
                                                                da::PageSelection{std::set<std::size_t>{0}});
  ASSERT_TRUE(expected);
  // The file identifier the writer mints each time aside, the same file.
  const std::regex id(R"(/ID\s*\[[^\]]*\])");
  EXPECT_TRUE(std::regex_replace(bytes, id, "") ==
              std::regex_replace(std::string(expected->begin(), expected->end()), id, ""))
      << "the export drew over another print";
}

// The frame keeps the transposition in step with the score every frame: a score read to its end
// has its fixed score worked out with the window never opened, once, not again at each frame in
// which nothing changed; with no bar fixed it holds the reading's own pages, not a copy. Opening
// the window, moving the pages and closing it again keep that fixed score.
TEST_F(AppDocumentsTest, TheFrameKeepsTheFixedScoreInStepWithTheReading) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {twenty_pages().string()});
  da::Transposition& t = app->ticks->transposition;
  ASSERT_TRUE(fixed_score_worked_out(h, *app));
  EXPECT_FALSE(t.open) << "worked out with the window never opened";
  const auto fixed = t.fixed;
  for (int i = 0; i < 5; ++i) h.run_frame(*app);
  EXPECT_EQ(t.fixed, fixed) << "not built again at a frame in which nothing changed";
  EXPECT_EQ(t.reading, app->ticks->reading->pages) << "the state holds the reading's own list";
  EXPECT_EQ(t.fixed->pages, app->ticks->reading->pages) << "the reading's pages, shared";

  ticks::toggle_transposition(*app);
  ASSERT_TRUE(t.open);
  const da::TranspositionInterval up{2, false};
  t.interval = up;
  ASSERT_TRUE(frames_until(h, *app, [&] { return t.page_cache.count({0, up}) > 0; }));
  EXPECT_EQ(t.fixed, fixed);
  EXPECT_FALSE(t.page_cache.at({0, up})->drawn_notes.empty()) << "the page's notes are moved";

  ticks::toggle_transposition(*app);
  t.interval = {};
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  EXPECT_FALSE(t.open);
  EXPECT_EQ(t.fixed, fixed) << "closing the window only closes it";
  EXPECT_EQ(t.page_cache.count({0, up}), 1u) << "the drawn pages stay until the fixed score changes";
}

// A fixed score whose page readings are not the reading's: each bar starts 0.05 of the page to the
// left of the bar read there; and a page drawn in the new key that leaves as printed the bar that
// starts at 0.6, across the staff.
struct ShiftedBarsEngine : da::TransposeEngine {
  std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> pages;
  da::FixedScore fixed_score(std::shared_ptr<const da::Pages>, const da::TranspositionFixes&) override {
    return da::FixedScore{pages, std::vector<shared::score_transpose::PageFixes>(pages ? pages->size() : 0)};
  }
  da::TransposedPage transpose_page_with(const score_reader::notation::PageNotation& reading, const da::PagePrint&,
                                         bool, std::int8_t, const shared::score_transpose::PageFixes&) override {
    da::TransposedPage p;
    if (pages && &reading == &(*pages)[0]) p.tints = {{0.6f, 0.2f, 0.9f, 0.4f}, {0.6f, 0.3f, 0.9f, 0.4f}};
    return p;
  }
};

// "Fix the first bar left as printed" looks for the bar among the fixed score's page readings, and
// opens the bar fixer on it from the transposition window.
TEST_F(AppDocumentsTest, TheFirstBarLeftAsPrintedIsFoundAmongTheFixedScoresBars) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  // The score's own reading first, then the reading of the tests in its place.
  ASSERT_TRUE(frames_until(h, *app, [&] { return app->ticks->reading != nullptr; }));
  put_reading_with_notes(*app);
  app->history->config.audition_confirmed_bars.clear();
  h.run_frame(*app);
  ASSERT_TRUE(app->ticks->reading && app->ticks->reading->any_bar_read);
  auto engine = std::make_shared<ShiftedBarsEngine>();
  auto fixed = read_pages(*app);
  ASSERT_EQ(fixed.size(), 1u);
  ASSERT_EQ(fixed[0].measures.size(), 3u);
  for (auto& bar : fixed[0].measures) bar.x0 -= 0.05f;  // bar 3 now starts at 0.6166…
  fixed[0].measures[2].x0 = 0.6f;
  engine->pages = std::make_shared<const std::vector<score_reader::notation::PageNotation>>(std::move(fixed));
  app->ticks->transpose_engine = engine;
  da::Transposition& t = app->ticks->transposition;
  t.fixed.reset();  // built again, by the engine of the test
  const auto d = ticks::transposition_deps(*app);
  ticks::toggle_transposition(*app);
  ASSERT_TRUE(t.open);
  t.interval = {2, false};
  h.run_frame(*app);
  ASSERT_TRUE(t.fixed);
  instrument_testing::set_current_tool(*app, tools::ToolType::None);

  ::client::transposition::fix_first_bar_left_as_printed(*app->ticks, d);
  EXPECT_EQ(instrument_testing::current_tool(*app), tools::ToolType::BarFixer);
  const auto& bf = bar_fixer(*app);
  ASSERT_TRUE(bf.session.target.has_value()) << "bar 3 of the fixed score, whose left edge starts the tint";
  EXPECT_EQ(bf.session.target->number, 3u);
  EXPECT_EQ(bf.session.target->measure, 2u);
  EXPECT_TRUE(bf.from_transposition);
}

// The engine's export: the printed PDF's size, written as text.
struct ExportingEngine final : ShiftedBarsEngine {
  base::Result<da::Bytes> exported_pages(std::span<const std::uint8_t> pdf, const da::FixedScore&,
                                         da::TranspositionInterval, const da::PageSelection&) override {
    const std::string text = "moved " + std::to_string(pdf.size());
    return da::Bytes(text.begin(), text.end());
  }
};

// The application's PDF export to a path writes what the engine made of the open PDF, or says why
// it could not.
TEST_F(AppDocumentsTest, TheTransposedPdfIsWrittenToThePathTheApplicationIsGiven) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_TRUE(frames_until(h, *app, [&] { return app->ticks->reading != nullptr; }));
  put_reading_with_notes(*app);
  h.run_frame(*app);
  app->ticks->transpose_engine = std::make_shared<ExportingEngine>();
  da::Transposition& t = app->ticks->transposition;
  ticks::toggle_transposition(*app);
  ASSERT_TRUE(t.open);
  const fs::path out = docs.path() / "moved.pdf";
  EXPECT_EQ(app->export_transposed_pdf_to(out), std::optional<std::string>("Move the score to another key first."));
  EXPECT_FALSE(fs::exists(out));
  t.interval = {2, false};
  h.run_frame(*app);
  ASSERT_TRUE(t.fixed);
  ASSERT_TRUE(app->ticks->reading);
  EXPECT_EQ(app->export_transposed_pdf_to(out), std::nullopt);
  std::ifstream written(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("moved ", 0), 0u) << text;
  EXPECT_NE(text, "moved 0") << "the open PDF's bytes are what the engine moves";
  const fs::path nowhere = docs.path() / "no such folder" / "moved.pdf";
  const auto error = app->export_transposed_pdf_to(nowhere);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->rfind("Could not save " + nowhere.string() + ": ", 0), 0u) << *error;
}

// The application's MusicXML export of the score in its new key, by the format asked for: plain
// MusicXML is an XML file, compressed MusicXML a zip archive; each named, and counted, in the
// window's status line.
TEST_F(AppDocumentsTest, TheTransposedMusicXmlIsWrittenInTheFormatAskedFor) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {twenty_pages().string()});
  da::Transposition& t = app->ticks->transposition;
  ASSERT_TRUE(fixed_score_worked_out(h, *app));
  ASSERT_TRUE(hidden_bars::fingerprint(*app));
  EXPECT_EQ(app->ticks->reading->fingerprint, hidden_bars::fingerprint(*app)) << "the score's own fingerprint";
  ticks::toggle_transposition(*app);
  ASSERT_TRUE(t.open);
  t.interval = {2, false};
  h.run_frame(*app);
  struct Case {
    score_reader::musicxml::ExportFormat format;
    const char* file;
    std::string starts;
  } cases[] = {
      {score_reader::musicxml::ExportFormat::MusicXml, "up.musicxml", "<?xml"},
      {score_reader::musicxml::ExportFormat::Mxl, "up.mxl", "PK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path out = docs.path() / c.file;
    app->library->runtime.preset_save_path = out;
    app->export_transposed_musicxml_action(c.format);
    ASSERT_TRUE(t.status);
    EXPECT_EQ(t.status->rfind(std::string("Saved ") + c.file + " (", 0), 0u) << *t.status;
    EXPECT_FALSE(app->library->runtime.preset_save_path) << "the preset save path was taken";
    std::ifstream written(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text.substr(0, 16);
  }
}

// In a window lower than the transposition card the card stops 16 points above the bottom and
// scrolls, so that its last row can be reached.
TEST_F(AppDocumentsTest, TheTranspositionCardStaysInsideALowWindow) {
  const fs::path twenty = fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf/score-20.pdf";
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {twenty.string()});
  ASSERT_TRUE(frames_until(h, *app, [&] {
    const auto reading = app->ticks->reading;
    return modals::score_reading(*app) && reading;
  }));
  ticks::toggle_transposition(*app);
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  const ImGuiWindow* card = ImGui::FindWindowByName("Transpose");
  const float screen = ImGui::GetIO().DisplaySize.y;
  ImGui::SetCurrentContext(before);
  ASSERT_NE(card, nullptr);
  ASSERT_GT(card->ContentSize.y + 32, screen - 88) << "the card's content is taller than the room below its top";
  EXPECT_LE(card->Pos.y + card->Size.y, screen - 16 + 0.5f) << "it ends 16 points above the window's bottom";
  EXPECT_FLOAT_EQ(card->Pos.y, 72);
  // Scrolled to its end, the bottom row's "Close" ends at the content's right edge, 300 points
  // from its left.
  ImGui::SetCurrentContext(h.imgui());
  ImGui::SetScrollY(const_cast<ImGuiWindow*>(card), card->ScrollMax.y);
  ImGui::SetCurrentContext(before);
  h.run_frame(*app);
  const sh::FrameResult frame = h.run_frame(*app);
  // The chips carry no label of their own: "Close" is the right one of the bottom row's two,
  // among the items within the content's 300 points.
  const float left = card->ContentRegionRect.Min.x;
  const sh::DrawnItem* close = nullptr;
  for (const sh::DrawnItem& it : frame.items) {
    if (it.rect.min_x < left - 0.5f || it.rect.max_x > left + 320 || it.rect.max_y > card->Pos.y + card->Size.y) continue;
    if (!close || it.rect.max_y > close->rect.max_y + 0.5f ||
        (std::abs(it.rect.max_y - close->rect.max_y) <= 0.5f && it.rect.max_x > close->rect.max_x))
      close = &it;
  }
  ASSERT_NE(close, nullptr);
  EXPECT_NEAR(close->rect.max_x, left + 300, 0.5f) << "it ends where the 300-point chips end";
  EXPECT_NEAR(close->rect.max_y - close->rect.min_y, 34, 0.5f);
  EXPECT_GT(close->rect.min_x, left + 150) << "at the row's right end";
}

}  // namespace
}  // namespace client::app::documents_test
