#pragma once
// What the tests that drive the chrome inside the whole application share: the Command chord, a
// blank one-page score in a folder of its own, and the application opened on it in a harness.
// The helpers' bodies are in chrome_app_support.cpp.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "score_reader/src/notation/page.hpp"
#include "client/tests/chord_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "client/src/frame/commands.hpp"

namespace client::ui::chrome::app_testing {

namespace sh = platform::shell;
using ::client::chord_testing::ctrl;

// A blank one-page score in a folder of its own, removed with it.
struct BlankScore {
  std::filesystem::path dir, pdf;
  explicit BlankScore(const std::string& name);
  ~BlankScore();
};

// A toast posted by the board's steps, and the pages' rectangles as the last frame drew them.
void show_board_toast(app::PdfViewerApp& app, std::string text);
// A page of a reading: one staff of `bars` bars read right, each 100 points wide.
score_reader::notation::PageNotation read_page(std::size_t bars);
// A reading of the open score, as the reading worker leaves it: `pages`, or one page of `bars` bars.
void give_reading(app::PdfViewerApp& app, std::vector<score_reader::notation::PageNotation> pages);
void give_reading(app::PdfViewerApp& app, std::size_t bars);
// The same bars, each holding one quarter-note middle C: a reading the listener can follow.
score_reader::notation::PageNotation played_page(std::size_t bars);
void give_played_reading(app::PdfViewerApp& app, std::size_t bars);
std::vector<Rect> drawn_page_rects(const app::PdfViewerApp& app);

struct OpenScore {
  BlankScore score;
  sh::Harness h;
  std::unique_ptr<sh::App> holder;
  app::PdfViewerApp* app = nullptr;
  explicit OpenScore(const std::string& name);
  void frames(int n);
  std::optional<Rect> rect(std::string_view name) const;
  // The pages come from the loader's worker.
  bool wait_for_pages();
  sh::Vec2 on_page(float x, float y) const;
  // A pen line across the first page at height y, drawn frame by frame.
  void stroke(float y);
  // A pen line from a point of the screen, drawn frame by frame down and to the right.
  void stroke_from(Vec2 from);
  // Zoomed in until the first page fills the board, and scrolled a little so that its top lies
  // under the bars over the board.
  void page_under_the_bars();
  void click(std::string_view name);
  // A part map of two instruments, Violin and Cello, each one staff band of the first page's one
  // system, stored with the document as the score map editor stores it; false when the document
  // refused the write.
  bool store_two_part_map();
  // A pen mark, then the rehearsal timeline opened with its chord and one step back: the score as
  // it stood before the mark.
  void mark_then_step_back();

  // A command for the frame's commands step, and a page's rectangle as the last frame drew it.
  void defer_call(app::commands::Command command);
  Rect page_rect(std::size_t page) const;
  // The hands-free strip: whether it is on, paused, and its notice; and the page-turn listener the
  // strip reads, paused or not.
  bool hands_free_enabled() const;
  bool hands_free_paused() const;
  std::optional<std::string> hands_free_notice() const;
  bool listener_paused() const;
};

}  // namespace client::ui::chrome::app_testing
