#pragma once
// The piano's interactive marks (touch and harmony marks) as the page's tools see them: one map
// value as a record, the marks under a pointer, and the Mover's step for one of them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/markup_metrics.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"

namespace client::tools::piano_interactive {

// One value of the piano marks' map as a record in the view frame: a byte buffer the record
// codec reads; nothing for any other value or for bytes that do not decode.
std::optional<::shared::piano_keyboard::PianoMarkData> decode(const platform::crdt::Value& value);
// Every mark of the page under the pointer (a page fraction), the page being w × h at `scale`.
// A write transaction serves as well as a read.
std::vector<::shared::piano_keyboard::PianoMarkData> piano_marks_at(const platform::crdt::ReadTxn& txn, uint16_t page,
                                                                  Vec2 pos, float w, float h, float scale);
// Moves a mark by page fractions, carried to the next or previous page past an edge.
// The record is written back inside `txn` and, in the canonical frame, into `marks` (the sidecar
// state's table of the piano marks).
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<::shared::piano_keyboard::PianoMarkData>& marks,
             std::string_view id, float dx, float dy, uint16_t page_count);

}  // namespace client::tools::piano_interactive
