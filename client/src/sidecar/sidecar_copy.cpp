// Copying a state, field by field (its own file, as the comparison: the copies of every record
// are a large part of the state's code). The tables of records are copied by the copy files of
// their groups; the other fields here.
#include "client/src/sidecar/copy_tables.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)

namespace client::sidecar {

namespace {

template <class T>
void assign_field(T& to, const T& from) {
  to = from;
}
template <class T>
void assign_field(ById<T>& to, const ById<T>& from) {
  assign_table(to, from);
}

}  // namespace

// Made empty, then assigned: the same state as a member-by-member copy.
SidecarState::SidecarState(const SidecarState& other) : SidecarState() { *this = other; }

// Each field over its counterpart, in declaration order.
SidecarState& SidecarState::operator=(const SidecarState& other) {
  const void* from[base::field_count<SidecarState>()];
  base::field_addresses(other, from);
  std::size_t i = 0;
  base::for_each_field(*this, [&](std::string_view, auto& field) {
    assign_field(field, *static_cast<const std::remove_cvref_t<decltype(field)>*>(from[i++]));
  });
  return *this;
}

}  // namespace client::sidecar
