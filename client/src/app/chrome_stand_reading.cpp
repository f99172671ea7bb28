// How the score on the stand reads: whether its pages carry notation, how many numbered bars it
// has, and the first of them on the page shown. Kept apart from the rest of the chrome because it
// alone reads the bars that the score reader numbered.
#include <cstdint>
#include <set>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/chrome_state.hpp"
#include "client/src/corrections/bar_fixer.hpp"

namespace client::chrome {

StandReading stand_reading(const app::PdfViewerApp& app) {
  StandReading r;
  if (!app.modals || !app.documents || !app.board) return r;
  const auto pages = app::modals::score_reading(app);
  if (!pages) return r;
  const std::vector<corrections::BarRef> bars = corrections::numbered_bars(*pages);
  if (bars.empty()) {
    r.state = ReadingState::NoNotation;
    return r;
  }
  r.state = ReadingState::Readable;
  std::set<uint64_t> numbers;
  const std::size_t page = app.board->canvas.current_page;
  for (const corrections::BarRef& b : bars) {
    numbers.insert(b.bar_number);
    if (b.page == page && (!r.first_on_stand || b.bar_number < *r.first_on_stand))
      r.first_on_stand = static_cast<uint32_t>(b.bar_number);
  }
  r.bars = static_cast<uint32_t>(numbers.size());
  return r;
}

}  // namespace client::chrome
