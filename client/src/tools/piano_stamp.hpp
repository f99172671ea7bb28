#pragma once
// The piano stamps (finger numbers and pedal marks) as the page's tools see them: the stamps under
// a pointer, filtered by kind, and the Mover's step for one of them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/markup_metrics.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"

namespace client::tools::piano_stamp {

// Which stamps a hit test looks at: fingers, pedal-type marks, or both.
enum class PianoKindFilter : uint8_t { Fingers = 0, Pedals = 1, Any = 2 };

// Every stamp (view frame) of the page under the normalised position, the page being w × h at
// `scale`; the first of them.
std::vector<::shared::piano_stamp::PianoStampData> piano_stamps_at(const platform::crdt::ReadTxn& txn, uint16_t page,
                                                                   PianoKindFilter filter, Vec2 pos, float w, float h,
                                                                   float scale);
std::optional<::shared::piano_stamp::PianoStampData> piano_stamp_at(const platform::crdt::ReadTxn& txn, uint16_t page,
                                                                    PianoKindFilter filter, Vec2 pos, float w,
                                                                    float h, float scale);

// Moves a stamp of the piano stamps' map by (dx, dy) page fractions, carried on to the
// neighbouring pages; x is not clamped.
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<::shared::piano_stamp::PianoStampData>& stamps,
             std::string_view id, float dx, float dy, uint16_t page_count);

}  // namespace client::tools::piano_stamp
