// The notation tools bench's board (see notation_tools_bench.cpp).
#include <vector>

#include <fmt/format.h>

#include "bench/notation_tools/notation_tools_board.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/tools/placement.hpp"

namespace notation_tools_bench {

namespace mr = shared::metric_ruler;

Board::Board() {
  // These closures hold the board's address, so a board must stay where it was built.
  tapes.clock_ms = [this] { return clock; };
  // Each copy counts on the board's one counter, so ids differ across tapes, rulers and staffs:
  // "0001", "0002" and so on.
  const auto id = [this] { return fmt::format("{:04}", ++ids); };
  tapes.new_id = id;
  rulers.new_id = id;
  staves.new_id = id;
  for (int i = 0; i < 50; ++i) {
    // Rows run from 0 to 0.88 and then start over: tape 45 lies on tape 0's row, but reaches 0.33
    // across instead of 0.3.
    const float y = 0.02f * static_cast<float>(i % 45);
    nt::place_masking_tape(tapes, 0, nt::Vec2{0.3f + 0.01f * (i % 7), y + 0.015f}, {0.1f, y}, 600, 800);
  }
  tapes.armed.flash_ms = 2000;
  std::vector<mt::MaskingTapeData> all;
  {
    // The inner scope ends the transaction before the calls below use the document themselves.
    auto txn = doc.transact();
    all = client::tools::tapes_on_page(*txn, 0);
  }
  // Seen once, as the painter does.
  client::canvas::overlays::tapes_on_page(doc, 0, tracker, 0, client::canvas::paint::MarkupSeams::stand_in());
  nt::flash_masking_tape(tapes, all.front().id, 2000);
  armed.custom = true;
  armed.config.num_beats = 4;
  armed.config.subdivision = mr::RulerSubdivision::Sixteenth;
  for (int i = 0; i < 20; ++i) {
    nt::place_metric_ruler(rulers, 0, mr::RulerPoint{0.9f, 0.0f}, {0.1f, 0.04f * static_cast<float>(i + 1)}, 600);
    // Three eighths, two sixteenths and two quarters add up to four quarters. The edit names no
    // ruler and finds it through the context, so it follows its own placement directly.
    for (auto v : {mr::NoteValue::Eighth, mr::NoteValue::Eighth, mr::NoteValue::Sixteenth, mr::NoteValue::Sixteenth,
                   mr::NoteValue::Eighth, mr::NoteValue::Quarter, mr::NoteValue::Quarter})
      nt::edit_metric_ruler_rhythm(rulers, mr::Rail::Top, nt::rhythm_edit::Place{{v, false, {}, false}});
  }
  for (int i = 0; i < 30; ++i) {
    const auto sid = tst::place_staff(staves, 0, std::nullopt, 60, 20.0f + 25.0f * static_cast<float>(i), 600, 800);
    // A copy: the six notes reach the document only through write_staff.
    auto bar = *tst::stored_staff(staves, sid);
    for (std::int8_t s = 0; s < 6; ++s) bar.events.push_back(staff.armed.event(static_cast<std::int8_t>(s * 2)));
    tst::write_staff(staves, bar);
  }
}

}  // namespace notation_tools_bench
