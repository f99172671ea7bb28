/*
 * Binds the staff bar type to the shared record reading and writing through a single kind, so the
 * map name, the reads and the writes cannot drift apart.
 */
#include "client/src/tools/staff_records.hpp"

#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::tools::staff {

std::string_view staff_map_name() { return tools::kinds::staff.map; }

std::optional<shared::staff_bar::StaffBarData> read_staff_record(const platform::crdt::Doc& doc,
                                                                 const platform::crdt::ReadTxn& txn,
                                                                 std::string_view id) {
  return tools::read_record<shared::staff_bar::StaffBarData>(doc, txn, tools::kinds::staff.map, id);
}

void write_staff_record(platform::crdt::TransactionMut& txn, sidecar::SidecarState& state, const std::string& id,
                        const shared::staff_bar::StaffBarData& bar) {
  // Takes the whole kind, where reading needs only its map name.
  tools::write_record(txn, state, tools::kinds::staff, id, bar);
}

}  // namespace client::tools::staff
