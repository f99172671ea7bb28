#pragma once
// What the tests of the inputs in place and the layers over the pages read and set of the
// overlays' state, through functions defined in a file of their own (app_overlays_state_support.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace client::app {
class PdfViewerApp;
}

namespace client::app::overlays_testing {

// The open comment's window as the last frame showed it: its comment and the badge's point.
struct ShownWindow {
  std::string id;
  std::string text;
  float x = 0, y = 0;
};
std::optional<ShownWindow> comment_window(PdfViewerApp& app);

// The comment composer: the comment it edits, and its words.
struct Composer {
  std::optional<std::string> editing_id;
  std::string buffer;
};
Composer comment_composer(PdfViewerApp& app);

// The Text tool's input in place: whether it is open, the text it edits, and its words.
struct TextInput {
  bool open = false;
  std::optional<std::string> editing_id;
  std::string buffer;
};
TextInput text_input(PdfViewerApp& app);

// The flashes live over the pages (page-normalised, view frame).
struct LiveFlash {
  bool comment_jump = false;
  std::uint64_t page = 0;
  float x = 0, y = 0;
  std::string author;
};
std::vector<LiveFlash> live_flashes(PdfViewerApp& app);

// The length of a masking tape's flash drawn at the overlays' clock, when one is running.
std::optional<std::uint32_t> tape_flash_length(PdfViewerApp& app, const std::string& id);

// The View menu's "Show Part Lines" set as the user would leave it, and the number of part lines
// the last frame handed the page painting for a page (0 when it handed none).
void set_part_lines_shown(PdfViewerApp& app, bool shown);
std::size_t part_lines_read(PdfViewerApp& app, std::uint16_t page);

}  // namespace client::app::overlays_testing
