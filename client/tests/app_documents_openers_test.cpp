// Every way a score reaches the window opens it alike: the file dialog, a drop, a file handed
// over by the desktop or a second start, the library, the recent scores. A large file, which a
// drop or a hand-over reads on a worker, is no exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/services.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "tests/support/eventually.hpp"

namespace client::app::documents_test {
namespace {

// The score padded with blanks after its end to `size` bytes, closed by a second pointer to its
// cross-reference table, so that it still opens.
std::string padded_to(std::string pdf, std::size_t size) {
  const std::size_t xref_at = pdf.rfind("startxref");
  if (xref_at == std::string::npos) return pdf;
  const std::string tail = pdf.substr(xref_at);
  pdf += std::string(size - pdf.size() - tail.size() - 1, ' ') + "\n" + tail;
  return pdf;
}

// Bytes handed to the application's page loader become the open document's and their pages
// replace the score's on the board; the marks, their undo history, the mode and the path stay,
// and the blank-page colour of the score before goes.
TEST_F(AppDocumentsTest, PdfBytesHandedToTheLoaderReplaceThePagesOfTheOpenScore) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  ASSERT_EQ(board_page_count(*app), 3u);
  draw_line(h, *app, 0.5f);
  ASSERT_EQ(strokes_in(*app), 1u);
  app->documents->session.blank_color = std::array<std::uint8_t, 3>{250, 240, 220};

  const std::string one_page =
      history::testing::slurp(fs::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus/lilypond-keys.pdf");
  const sidecar::Bytes bytes(one_page.begin(), one_page.end());
  app->load_pdf(nullptr, bytes);
  EXPECT_TRUE(app->document->pdf_bytes && *app->document->pdf_bytes == bytes);
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return board_page_count(*app) == 1u && all_pages_arrived(*app);
  })) << "the loader's pages never arrived";
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  EXPECT_EQ(app->document_path(), score());
  EXPECT_FALSE(app->documents->session.blank_color);
  EXPECT_EQ(strokes_in(*app), 1u);
  h.tap_key(sh::Key::Z, ctrl());
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(strokes_in(*app), 0u) << "the stroke drawn before the load is still undoable";
}

using Opener = std::function<void(sh::Harness&, PdfViewerApp&, AppServices&, const fs::path&)>;

// A sidecar that carries its PDF, opened with the PDF beside it (whose copy inside is left
// unread): its marks are there, the file is left as it was, and the next save carries the PDF.
TEST_F(AppDocumentsTest, TheMarksOfASelfContainedSidecarAreReadAndItsPdfIsKept) {
  const fs::path side = docs.path() / "score.zorv";
  const std::string pdf = history::testing::slurp(score());
  write_older_sidecar(side);
  auto state = sidecar::load_sidecar(side);
  ASSERT_TRUE(state);
  state->embedded_pdf = sidecar::Bytes(pdf.begin(), pdf.end());
  const auto encoded = sidecar::encode_sidecar(*state);
  const std::string stored(encoded.begin(), encoded.end());
  history::testing::spit(side, stored);

  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(strokes_in(*app), 1u) << "the marks beside it are read";
  EXPECT_TRUE(history::testing::slurp(side) == stored) << "the sidecar is left as it was";
  EXPECT_TRUE(*app->document->pdf_bytes == sidecar::Bytes(pdf.begin(), pdf.end()));

  draw_line(h, *app, 0.5f);
  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);
  const auto saved = sidecar::load_sidecar(side);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->strokes.size(), 2u);
  EXPECT_EQ(saved->strokes.count("kept"), 1u);
  ASSERT_TRUE(saved->embedded_pdf.has_value()) << "the saved sidecar still carries its PDF";
  EXPECT_TRUE(std::string(saved->embedded_pdf->begin(), saved->embedded_pdf->end()) == pdf);
}


// A sidecar that is a JSON text opens with its marks when the text is one value with only white
// space around it; a byte order mark before it or a zero byte after it makes it unreadable, so it
// is set aside and the toast says so.
TEST_F(AppDocumentsTest, AJsonSidecarOpensOnlyWhenItHoldsOneValueAndWhiteSpace) {
  const std::string value =
      R"({"strokes":{"j1":{"id":"j1","author":"ada","page_index":0,"points":[[0.1,0.1],[0.9,0.3]],)"
      R"("color":[255,0,0,255],"thickness":4.0}},"texts":{},"barres":{},"comments":{},"audios":{},)"
      R"("zorv_stamps":{}})";
  const struct {
    const char* name;
    std::string text;
    bool reads;
  } cases[] = {
      {"the value alone", value, true},
      {"white space around it", " \n\t" + value + "\r\n ", true},
      {"a zero byte and words after it", value + std::string("\0 and then anything", 20), false},
      {"a zero byte closing it", value + std::string(1, '\0'), false},
      {"a byte order mark before it", "\xEF\xBB\xBF" + value, false},
      {"a second value after it", value + " {}", false},
  };
  const fs::path side = docs.path() / "score.zorv";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    holder.reset();  // the last row's application saves as it closes, before this row's files
    for (const auto& e : fs::directory_iterator(docs.path()))
      if (e.path().filename().string().starts_with("score.zorv")) fs::remove(e.path());
    history::testing::spit(side, c.text);
    sh::Harness& h = shared_harness();
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    EXPECT_EQ(strokes_in(*app), c.reads ? 1u : 0u);
    bool set_aside = false;
    for (const auto& e : fs::directory_iterator(docs.path()))
      set_aside = set_aside || e.path().filename().string().starts_with("score.zorv.unreadable-");
    EXPECT_EQ(set_aside, !c.reads);
    const auto& toasts = frame_testing::board_toasts(*app);
    const bool told = std::any_of(toasts.begin(), toasts.end(), [](const std::string& t) {
      return t.find("The marks in score.zorv could not be read") != std::string::npos;
    });
    EXPECT_EQ(told, !c.reads);
  }
}

TEST_F(AppDocumentsTest, EveryOpenerMakesTheOlderSidecarOfASmallOrLargeScoreSelfContained) {
  const std::string small = history::testing::slurp(score());
  const std::string large = padded_to(small, std::size_t{16} << 20);
  ASSERT_EQ(large.size(), std::size_t{16} << 20);
  struct Way {
    const char* name;
    Opener open;
  };
  const std::vector<Way> ways = {
      {"the file dialog",
       [](sh::Harness& h, PdfViewerApp& app, AppServices&, const fs::path& p) {
         queue_import(app, p);
         h.tap_key(sh::Key::O, ctrl());
       }},
      {"a drop", [](sh::Harness& h, PdfViewerApp&, AppServices&, const fs::path& p) { h.drop_file(p); }},
      {"a hand-over",
       [](sh::Harness&, PdfViewerApp&, AppServices&, const fs::path& p) {
         os_open::push(p.string());
       }},
      {"the library",
       [](sh::Harness&, PdfViewerApp& app, AppServices&, const fs::path& p) {
         // Asked as the library's window asks it: queued, then carried out at once.
         command_step::asking(app, *app.commands, [&](commands::Commands& out) {
           out.push(commands::Command::OpenLibraryScore, commands::LibraryOpen{p});
         });
       }},
      {"the recent scores",
       [](sh::Harness& h, PdfViewerApp& app, AppServices&, const fs::path& p) {
         history::HistoryItem item;
         item.id = p.string();
         history_items(app).push_back(item);
         h.run_frames_until_idle(app, 8);
         ASSERT_EQ(recent_file_tiles(app).size(), 1u);
         const theme::Rect tile = recent_file_tiles(app)[0];
         h.click({tile.center().x, tile.center().y});
       }},
  };
  const fs::path pdf = docs / "etude.pdf";
  const fs::path side = docs / "etude.zorv";
  for (const std::string* bytes : {&small, &large}) {
    history::testing::spit(pdf, *bytes);
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (bytes == &large ? ", 16 MiB" : ", small"));
      sh::Harness& h = shared_harness();
      PdfViewerApp* app = start(h);
      // The row before left the score in the history, which reopens it at the start.
      app->close_to_dashboard();
      history_items(*app).clear();
      h.run_frame(*app);
      ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
      write_older_sidecar(side);
      way.open(h, *app, services, pdf);
      ASSERT_TRUE(test_support::eventually(
          [&] {
            h.run_frame(*app);
            return std::holds_alternative<mode::LocalDocument>(app->mode);
          },
          std::chrono::seconds(10)))
          << (frame_testing::board_toasts(*app).empty() ? std::string() : frame_testing::board_toasts(*app).back());
      ASSERT_TRUE(run_until_pages(h, *app));
      EXPECT_EQ(app->document_path(), pdf);
      EXPECT_EQ(strokes_in(*app), 1u) << "the marks beside it are read";
      const auto written = sidecar::load_sidecar(side);
      ASSERT_TRUE(written) << written.error();
      ASSERT_TRUE(written->embedded_pdf.has_value()) << "the sidecar now holds its PDF";
      EXPECT_EQ(written->embedded_pdf->size(), bytes->size());
      EXPECT_TRUE(std::string(written->embedded_pdf->begin(), written->embedded_pdf->end()) == *bytes);
      EXPECT_EQ(written->strokes.count("kept"), 1u);
    }
  }
}

}  // namespace
}  // namespace client::app::documents_test
