#pragma once
// A staff bar record read from and written to the document, and written into the sidecar state's
// table of staff bars, for the staff tool, which so does not include the sidecar state itself.
#include <optional>
#include <string>
#include <string_view>

#include "client/src/sidecar/sidecar_types.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"

namespace client::tools::staff {

// The document map that holds the staff bars.
std::string_view staff_map_name();
// The bar stored under `id`, in the view frame; none when missing or unreadable.
std::optional<shared::staff_bar::StaffBarData> read_staff_record(const platform::crdt::Doc& doc,
                                                                 const platform::crdt::ReadTxn& txn,
                                                                 std::string_view id);
// Writes the bar into the document's map and into the sidecar state's table.
void write_staff_record(platform::crdt::TransactionMut& txn, sidecar::SidecarState& state, const std::string& id,
                        const shared::staff_bar::StaffBarData& bar);

}  // namespace client::tools::staff
