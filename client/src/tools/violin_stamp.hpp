#pragma once
// The bowed-string stamps as the page's tools see them: the stamps under a pointer, filtered by
// family, and the Mover's step for one of them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/markup_metrics.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::tools::violin_stamp {

// The family filter that passes a stamp of every family.
inline constexpr uint8_t kAnyFamily = 255;

// The stamps (view frame) of the page under a page fraction, of one family (0 bowing, 1 position,
// 2 string, 3 technique; `kAnyFamily`: every family); the page shown `w` × `h` at `scale`. The
// first one hit, in the map's key order.
std::vector<::shared::violin_stamp::ViolinStampData> violin_stamps_at(const platform::crdt::ReadTxn& txn,
                                                                      uint16_t page, uint8_t family, Vec2 pos, float w,
                                                                      float h, float scale);
std::optional<::shared::violin_stamp::ViolinStampData> violin_stamp_at(const platform::crdt::ReadTxn& txn,
                                                                       uint16_t page, uint8_t family, Vec2 pos,
                                                                       float w, float h, float scale);

// The stamp moved by (dx, dy) page fractions, across pages where it leaves its page's top or
// bottom, written in the caller's transaction and copied into the sidecar's stamps.
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<::shared::violin_stamp::ViolinStampData>& stamps,
             std::string_view id, float dx, float dy, uint16_t page_count);

}  // namespace client::tools::violin_stamp
