// How the score on the stand reads: whether its pages carry notation, how many numbered bars it
// has, and the first of them on the page shown: read from the bar tally kept with the reading,
// counted once for each reading rather than each frame.
#include <cstddef>

#include "client/src/app/app.hpp"
#include "client/src/app/app_chrome_parts.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/hidden_bars.hpp"
#include "client/src/chrome/chrome_state.hpp"

namespace client::chrome {

StandReading stand_reading(const app::PdfViewerApp& app) {
  StandReading r;
  if (!app.modals || !app.documents || !app.board) return r;
  const auto tally = app::hidden_bars::bar_tally(app);
  if (!tally) return r;
  if (tally->bars == 0) {
    r.state = ReadingState::NoNotation;
    return r;
  }
  r.state = ReadingState::Readable;
  r.bars = tally->bars;
  const std::size_t page = app.board->canvas.current_page;
  if (page < tally->first_on_page.size()) r.first_on_stand = tally->first_on_page[page];
  return r;
}

}  // namespace client::chrome
