#pragma once
// Harmonic markings of the bowed strings (natural or artificial, with the touched interval and
// the sounding pitch), placed by a click on free paper.
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "shared/src/violin_harmonic/harmonic_layout.hpp"
#include "shared/src/violin_harmonic/harmonic_style.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"

namespace client::instrument_tools {

namespace vh = ::shared::violin_harmonic;

struct HarmonicTool {
  vh::HarmonicStyle style;  // the armed style
  std::array<uint8_t, 4> color = {0, 0, 0, 255};
  std::optional<std::string> last_placed;
};

void write_violin_harmonic(StampTarget& t, const vh::ViolinHarmonicData& d);
std::optional<vh::ViolinHarmonicData> stored_violin_harmonic(const StampTarget& t, std::string_view id);
// Places a marking of the armed style at the point unless one is already under it.
std::optional<std::string> violin_harmonic_click(StampTarget& t, HarmonicTool& tool, uint16_t page, Vec2 pos, float w,
                                                 float h, float zoom);
// The first marking of the page under the point, inside the caller's read or write transaction.
std::optional<tools::SelectedItem> violin_harmonic_at(const platform::crdt::ReadTxn& txn, uint16_t page, Vec2 pos,
                                                      float w, float h, float zoom);
namespace violin_harmonic {
// A marking from a document value: a byte buffer in the view-frame record encoding; any other
// value, or bytes that do not decode, give none.
std::optional<vh::ViolinHarmonicData> decode(const platform::crdt::Value& value);
// Moves the marking by a page-normalised offset, each coordinate kept within 0..1, in the caller's
// transaction; the marking map of the sidecar state gets the moved copy in the page's own frame.
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<vh::ViolinHarmonicData>& markings, std::string_view id,
             float dx, float dy);
}  // namespace violin_harmonic

}  // namespace client::instrument_tools
