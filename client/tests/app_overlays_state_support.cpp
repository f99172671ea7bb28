/*
 * Copies pieces of the overlays' state into plain structs, so a test can check them without
 * handling the overlays' own types. The readers return values, so a result kept across a frame
 * goes stale and must be read again. One setter writes straight into the live state.
 */
#include "client/tests/app_overlays_state_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"

namespace client::app::overlays_testing {

std::optional<ShownWindow> comment_window(PdfViewerApp& app) {
  const auto& w = overlays::state(app).window;
  if (!w) return std::nullopt;
  return ShownWindow{w->id, w->text, w->at.x, w->at.y};
}

Composer comment_composer(PdfViewerApp& app) {
  const auto& c = overlays::state(app).composer;
  return Composer{c.editing_id, c.buffer};
}

TextInput text_input(PdfViewerApp& app) {
  const auto& t = overlays::state(app).text;
  return TextInput{t.open, t.editing_id, t.buffer};
}

std::vector<LiveFlash> live_flashes(PdfViewerApp& app) {
  std::vector<LiveFlash> out;
  for (const auto& f : overlays::state(app).flashes.live)
    out.push_back(LiveFlash{f.comment_jump, f.page, f.pos.x, f.pos.y, f.author});
  return out;
}

std::optional<std::uint32_t> tape_flash_length(PdfViewerApp& app, const std::string& id) {
  const overlays::OverlaysState& o = overlays::state(app);
  // Judged at the stored now_ms, not at a fresh clock reading.
  const auto running = o.tapes.flash(id, o.now_ms);
  if (!running) return std::nullopt;
  // The whole length, not the time left: a 1000 ms flash reads 1000 on each frame while it runs.
  return running->second;
}

void set_part_lines_shown(PdfViewerApp& app, bool shown) { overlays::state(app).show_part_lines = shown; }
std::size_t part_lines_read(PdfViewerApp& app, std::uint16_t page) {
  const auto& lines = overlays::state(app).layers.part_lines;
  // The source may be unset, so 0 means either no source or a page without lines.
  return lines ? lines(page).size() : 0u;
}

}  // namespace client::app::overlays_testing
