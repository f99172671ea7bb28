/*
 * Drives the whole application inside a test harness, opened on a generated PDF, and hands tests
 * gestures, prepared readings and views of its state. Input helpers post pointer or key events and
 * then run frames, since the effects are looked up in what those frames drew. A test constructs
 * OpenScore and calls wait_for_pages before anything that measures a page, because those helpers
 * index the drawn rectangles unchecked. The reading helpers write straight into the app's
 * hidden-bars state instead of going through recognition.
 */
#include "client/tests/chrome_app_support.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>
#include <variant>
#include <vector>

#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/reading/reading_state.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "score_reader/src/notation/page.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "tests/support/eventually.hpp"

namespace client::ui::chrome::app_testing {

// The process id keeps test processes running at the same time out of each other's folder. Within
// one process the name must be unique, since two scores sharing it would share the folder and the
// first destroyed would delete it.
BlankScore::BlankScore(const std::string& name)
    : dir(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))), pdf(dir / "score.pdf") {
  std::filesystem::create_directories(dir);
  // Throws std::bad_variant_access if generation yields anything but bytes, so the test fails here
  // rather than on a missing file.
  const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the file
  // is complete before it is opened.
  std::ofstream(pdf, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
BlankScore::~BlankScore() { std::filesystem::remove_all(dir); }

// Members are destroyed in reverse order: the application goes first, then the harness, and the
// score's folder last.
OpenScore::OpenScore(const std::string& name) : score(name) {
  holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  // Non-owning view of what holder owns; the cast holds because the lambda above creates exactly
  // this type.
  app = static_cast<app::PdfViewerApp*>(holder.get());
  // No camera device is opened from a test: hands-free page turning runs on a camera that never
  // delivers a frame.
  app::hands_free::of(*app).set_camera_factory(
      [](::client::hands_free::GestureHub) { return ::client::hands_free::CameraHandle{}; });
  // The chrome's cases lay their controls beside pages at 100%: the history remembers the score
  // at that zoom, which wins over the window's width.
  history::track_item_with_name(*app->history, score.pdf.string(), history::ItemType::LocalPdf, 1.0f, std::nullopt,
                                std::nullopt);
  // A failed expectation does not stop the constructor, so a test still has to check
  // wait_for_pages.
  EXPECT_TRUE(app->open_file_path(score.pdf));
}

void OpenScore::frames(int n) {
  for (int i = 0; i < n; ++i) h.run_frame(*app);
}

// Reads whichever ImGui context is current, so it reflects the last frames run there; empty when
// the name is not found.
std::optional<Rect> OpenScore::rect(std::string_view name) const { return rect_of(ImGui::GetCurrentContext(), name); }

bool OpenScore::wait_for_pages() {
  // The result is ignored because the return below checks again after the settling frames.
  test_support::eventually([&] {
    if (!app->board->drawn.page_rects.empty()) return true;
    frames(1);
    return !app->board->drawn.page_rects.empty();
  });
  // The frames after the pages arrive place the toolbars beside them (the notation toolbar moves
  // about 11 points): a test reads a control's place only once it has settled.
  frames(2);
  return !app->board->drawn.page_rects.empty();
}

// x and y are fractions of the first page: on a page starting at 50 and 600 wide, x = 0.2 gives
// 170.
sh::Vec2 OpenScore::on_page(float x, float y) const {
  const Rect p = app->board->drawn.page_rects[0];
  return {p.min.x + x * p.width(), p.min.y + y * p.height()};
}

void OpenScore::stroke(float y) {
  h.move_pointer(on_page(0.2f, y));
  h.press();
  frames(1);
  // Goes from 0.2 to 0.6 of the page's width in four steps, with a frame after each so that the
  // app sees separate moves rather than one jump.
  for (int i = 1; i <= 4; ++i) {
    h.move_pointer(on_page(0.2f + 0.1f * i, y));
    frames(1);
  }
  h.release();
  frames(6);
}

// Needs the pages drawn already, since stroke places its points on the first one.
void OpenScore::mark_then_step_back() {
  h.tap_key(sh::Key::P);
  frames(4);
  stroke(0.3f);
  h.tap_key(sh::Key::Escape);
  h.tap_key(sh::Key::T, ctrl(true));
  frames(3);
  click("timeline_back");
}

void OpenScore::stroke_from(Vec2 from) {
  h.move_pointer({from.x, from.y});
  h.press();
  frames(1);
  // Ends 60 to the right of and 150 below the start.
  for (int i = 1; i <= 5; ++i) {
    h.move_pointer({from.x + 12.0f * i, from.y + 30.0f * i});
    frames(1);
  }
  h.release();
  frames(6);
}

void OpenScore::page_under_the_bars() {
  sh::Modifiers zoom;
  zoom.ctrl = true;
  zoom.command = true;
  for (int i = 0; i < 4; ++i) {
    h.tap_key(sh::Key::Equals, zoom);
    frames(2);
  }
  // Measured after zooming, so the pointer is over the page's new centre when the scrolling
  // starts.
  const Rect page = page_rect(0);
  h.move_pointer({page.center().x, 400});
  // The rectangle is read again on each pass. Thirty steps bound the loop, and running out of them
  // is not reported.
  for (int i = 0; i < 30 && page_rect(0).min.y > 40; ++i) {
    h.scroll({0, -1});
    frames(2);
  }
  frames(3);
}

bool OpenScore::store_two_part_map() {
  const std::string map =
      R"({"version":1,"page_count":1,"instruments":[{"id":0,"name":"Violin","abbrev":"","staves":1},)"
      R"({"id":1,"name":"Cello","abbrev":"","staves":1}],"pages":[{"index":0,"systems":[{"bounds":)"
      R"({"left":0.1,"top":0.2,"right":0.9,"bottom":0.4},"bands":[{"instrument_id":0,"top":0.2,"bottom":0.3},)"
      R"({"instrument_id":1,"top":0.3,"bottom":0.4}]}]}]})";
  auto& doc = *app->annotations->doc;
  auto m = doc.get_or_insert_map("score_map_map");
  auto txn = doc.transact_mut();
  if (!txn.has_value()) return false;
  // The whole map is stored as one JSON string under a single key, not as nested shared values.
  m.insert(*txn, "map", platform::crdt::Value(map));
  txn->commit();
  return true;
}

void OpenScore::click(std::string_view name) {
  const auto r = rect(name);
  // ASSERT_TRUE returns from this function only: after a missing control the test is marked failed
  // but the caller carries on.
  ASSERT_TRUE(r) << name;
  h.click({r->center().x, r->center().y});
  frames(4);
}

// Bar i spans 100i to 100i + 100, so three bars end at 300. Each is read as Ok with no notes; zero
// bars gives a page with a staff and no measures.
score_reader::notation::PageNotation read_page(std::size_t bars) {
  namespace nt = score_reader::notation;
  nt::PageNotation page;
  page.size_pts = {612, 792};
  page.staves.push_back(nt::Staff{100, 140, 0, 500, 0, std::nullopt});
  for (std::size_t i = 0; i < bars; ++i) {
    nt::Measure m;
    m.x0 = 100.0f * static_cast<float>(i);
    m.x1 = m.x0 + 100;
    m.music = nt::Ok{};
    page.measures.push_back(std::move(m));
  }
  return page;
}

void give_reading(app::PdfViewerApp& app, std::vector<score_reader::notation::PageNotation> pages) {
  using Pages = std::vector<score_reader::notation::PageNotation>;
  // A reading the worker is still making for the blank score is dropped, so that it does not
  // replace this one when it is done.
  client::app::hidden_bars::ensure_reading(app);
  app.modals->hidden_bars->reading_channel.reset();
  // A new shared object replaces the old one, so any holder of the previous pages keeps them
  // unchanged.
  app.modals->hidden_bars->pages = std::make_shared<const Pages>(std::move(pages));
  ++app.modals->hidden_bars->serial;  // as a delivered reading does
}

void give_reading(app::PdfViewerApp& app, std::size_t bars) { give_reading(app, {read_page(bars)}); }

score_reader::notation::PageNotation played_page(std::size_t bars) {
  namespace nt = score_reader::notation;
  nt::PageNotation page = read_page(bars);
  for (nt::Measure& m : page.measures) {
    nt::Ok ok;
    // Pitch 60 is middle C in MIDI numbering; it starts at 0 and lasts 1/4.
    ok.music.notes.push_back(nt::NoteEvent{60, score_reader::Frac{0, 1}, score_reader::Frac{1, 4}, 0});
    m.music = std::move(ok);
  }
  return page;
}

void give_played_reading(app::PdfViewerApp& app, std::size_t bars) { give_reading(app, {played_page(bars)}); }

void show_board_toast(app::PdfViewerApp& app, std::string text) { app::show_toast(*app.board, std::move(text)); }
// Returns a copy, so a test can keep it and compare it with the rectangles after later frames.
std::vector<Rect> drawn_page_rects(const app::PdfViewerApp& app) { return app.board->drawn.page_rects; }

// Only queues the command; no frame is run here, so the caller runs one for it to take effect.
void OpenScore::defer_call(app::commands::Command command) { app->commands->push(command); }
Rect OpenScore::page_rect(std::size_t page) const { return app->board->drawn.page_rects[page]; }
bool OpenScore::hands_free_enabled() const { return app->history->config.hands_free.enabled; }
bool OpenScore::hands_free_paused() const { return app->bars->toolbox.hands_free.paused(); }
std::optional<std::string> OpenScore::hands_free_notice() const {
  const auto& notice = app->bars->toolbox.hands_free.notice();
  if (!notice) return std::nullopt;
  return notice->text;
}
bool OpenScore::listener_paused() const { return app->bars->toolbox.hub.paused(); }

}  // namespace client::ui::chrome::app_testing
