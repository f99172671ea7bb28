// What the audio takes' and the magic pen's ink tests read and set of the running application
// (app_audio_takes_support.hpp).
#include "client/tests/app_audio_takes_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/history/history.hpp"

namespace client::app::audio_takes_testing {

// The board and its tools are dereferenced unchecked here and in the readers below, so the
// application must still hold both.
bool audio_pin_pending(const PdfViewerApp& app) { return app.board->tools->page.pins.pending_audio_note.has_value(); }
// Returned by value: an id a test keeps does not change when later frames play another pin.
std::optional<std::string> playing_pin(const PdfViewerApp& app) { return app.board->tools->page.pins.playing_pin; }
std::optional<std::string> pin_popup(const PdfViewerApp& app) { return app.board->tools->page.pins.popup; }
std::optional<std::size_t> live_stroke_points(const PdfViewerApp& app) {
  const auto& live = app.board->tools->page.ink.stroke;
  // No stroke gives an empty optional, not 0; a held line previewed as its recognised shape gives
  // 2.
  if (!live) return std::nullopt;
  return live->points.size();
}
std::optional<std::string> last_placed_stroke(const PdfViewerApp& app) {
  return app.board->tools->page.ink.last_placed;
}
void set_magic_pen_ink(PdfViewerApp& app, bool smoothing, bool snapping, std::uint32_t hold_ms) {
  // Bound by reference so the writes reach the application's own settings; a copy would lose them.
  // Nothing here saves them to a file.
  auto& config = app.history->config;
  config.magic_pen_smart_smoothing_enabled = smoothing;
  config.magic_pen_shape_snapping_enabled = snapping;
  config.magic_pen_hold_duration_ms = hold_ms;
}

}  // namespace client::app::audio_takes_testing
