#pragma once
// Writing, finding, moving and opening hairpins (crescendo and decrescendo wedges, arrows).
#include <cstdint>
#include <optional>
#include <string_view>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"

namespace client::instrument_tools {

namespace hg = ::shared::hairpin_guide;

// Stores a hairpin unchanged under its id as an undo step of its own.
void write_hairpin_guide(StampTarget& t, const hg::HairpinGuideData& g);

// The hairpin part under a page-normalised point on a page shown w × h screen points at `zoom`:
// its start or end handle, its aperture handle, or its body; the first hairpin hit. Read in the
// hit test's write transaction; the read form serves the searches that hold only a read
// transaction (the hover and the clicks).
std::optional<tools::SelectedItem> hairpin_guide_at(const platform::crdt::TransactionMut& txn, uint16_t page, Vec2 pos,
                                                    float w, float h, float zoom);
std::optional<tools::SelectedItem> hairpin_guide_at(const platform::crdt::ReadTxn& txn, uint16_t page, Vec2 pos,
                                                    float w, float h, float zoom);

// Moves a part (start, end or the whole hairpin) by page fractions, kept on the page, in the
// caller's transaction; the hairpin map the caller hands in takes the moved copy.
namespace hairpin_guide {
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<hg::HairpinGuideData>& hairpins, std::string_view id,
             hg::HairpinPart part, float dx, float dy);
}  // namespace hairpin_guide
// Opens or closes the wedge so that its aperture handle comes under the pointer (page fractions;
// the page measured w × h at zoom 1): twice the pointer's distance from the line, 6 to 32.
namespace hairpin_guide {
void open_in(platform::crdt::TransactionMut& txn, sidecar::ById<hg::HairpinGuideData>& hairpins, std::string_view id,
             Vec2 pointer, float w, float h);
}  // namespace hairpin_guide

}  // namespace client::instrument_tools
