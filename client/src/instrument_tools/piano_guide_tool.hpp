#pragma once
// Piano guide lines: pedal lines with half-pedal notches (a click adds or removes one),
// finger substitutions and hand distributions, each written as an undo step of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"

namespace client::instrument_tools {

namespace pg = ::shared::piano_guide;

// A substitution or hand distribution drawn and waiting for its dial pick.
struct PendingPianoGuide {
  pg::PianoGuideKind kind = pg::PianoGuideKind::Substitution;
  uint16_t page = 0;
  Vec2 start{};
  Vec2 end{};
};

struct PianoGuideTool {
  pg::PianoGuideStyle style;  // the armed style
  std::array<uint8_t, 4> color = {0, 0, 0, 255};
  float width = 1.5f;
  std::optional<PendingPianoGuide> pending;
  std::optional<std::string> last_placed;
};

void write_piano_guide(StampTarget& t, const pg::PianoGuideData& g);
std::string write_new_piano_guide(StampTarget& t, PianoGuideTool& tool, pg::PianoGuideKind kind, uint16_t page,
                                  const pg::PianoGuideStyle& style, Vec2 start, Vec2 end);
// The end of a guide drag (page fractions; the page w × h at zoom 1): a pedal line is written at
// once; another kind waits for its dial. Returns the id written.
std::optional<std::string> finish_piano_guide_drag(StampTarget& t, PianoGuideTool& tool, pg::PianoGuideKind kind,
                                                   uint16_t page, std::optional<Vec2> end, Vec2 start, float w,
                                                   float h);
std::optional<std::string> resolve_piano_guide_dial(StampTarget& t, PianoGuideTool& tool);

// The guide hit with the part found (0 start handle, 1 end handle, 2 notch, 3 the line) and the
// notch's index.
struct PianoGuideHit {
  pg::PianoGuideData guide;  // view frame
  uint8_t part = 3;
  uint8_t notch = 0;
};
// A write transaction is passed as it is.
std::optional<PianoGuideHit> piano_guide_hit(const platform::crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w,
                                             float h, float zoom);
std::optional<tools::SelectedItem> piano_guide_at(const platform::crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w,
                                                  float h, float zoom);
// The guide id, part and notch index a selection names; none for other selections.
std::optional<std::tuple<std::string, uint8_t, uint8_t>> selected_piano_guide(const tools::SelectedItem& item);

// A click with the Pedal Line over a pedal line: a notch under the point goes, elsewhere on the
// line one is added; the handles do nothing. Only a line the user may change is rewritten. The
// selection becomes the line. Returns its id when the click was on a pedal line.
std::optional<std::string> pedal_line_click(StampTarget& t, uint16_t page, Vec2 pos, float w, float h, float zoom);

namespace piano_guide {
// Moves one end, one notch or the whole line by a page-fraction offset in the caller's
// transaction, and puts the moved copy in the guide map the caller hands in; a missing or
// unreadable entry changes nothing.
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<pg::PianoGuideData>& guides, std::string_view id,
             uint8_t part, uint8_t notch, float dx, float dy);
}  // namespace piano_guide

}  // namespace client::instrument_tools
