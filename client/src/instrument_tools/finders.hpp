#pragma once
// What the instrument tools give the Mover: the moves of the marks whose geometry they own.
#include <cstdint>
#include <functional>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::instrument_tools {

// The Mover's move of a piano stamp or mark, a bowed-string stamp or a hairpin (its aperture handle
// follows the pointer); other marks are left to their own tools.
using MoveOther = std::function<void(platform::crdt::TransactionMut&, const tools::SelectedItem&, float, float,
                                     const tools::PageToolInput&)>;
MoveOther instrument_move_other(platform::crdt::Doc& doc, sidecar::SidecarState& state, uint16_t page_count,
                                MoveOther others = {});

}  // namespace client::instrument_tools
