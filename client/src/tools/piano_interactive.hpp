#pragma once
// The piano's interactive marks (touch and harmony marks) as the page's tools see them: one map
// value as a record, the marks under a pointer, and the Mover's step for one of them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/src/tools/markup_metrics.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"

namespace client::sidecar {
struct SidecarState;
}

namespace client::tools::piano_interactive {

// One value of the piano marks' map as a record in the view frame: a byte buffer the record
// codec reads; nothing for any other value or for bytes that do not decode.
std::optional<::shared::piano_keyboard::PianoMarkData> decode(const platform::crdt::Value& value);
// Every mark of the page under the pointer (a page fraction), the page being w × h at `scale`.
std::vector<::shared::piano_keyboard::PianoMarkData> piano_marks_at(const platform::crdt::Doc& doc,
                                                                  const platform::crdt::ReadTxn& txn, uint16_t page,
                                                                  Vec2 pos, float w, float h, float scale);
// Moves a mark by page fractions, carried to the next or previous page past an edge.
void move_in(platform::crdt::Doc& doc, platform::crdt::TransactionMut& txn, sidecar::SidecarState& state,
             std::string_view id, float dx, float dy, uint16_t page_count);

}  // namespace client::tools::piano_interactive
