// The state's special members: making, copying, moving, freeing and comparing it, table by table.
// The copies of every table are defined here for the module; the JSON reader, which copies a
// table missing from its text from the empty state, declares them (copy_tables.hpp).
#include "client/src/sidecar/sidecar_state.hpp"

#include "client/src/sidecar/copy_tables.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_COPY_TABLE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_COPY_TABLE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_COPY_TABLE)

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

template <class T>
void add_missing(std::optional<T>& to, const std::optional<T>& from) {
  if (!to) to = from;
}
void add_missing(std::string& to, const std::string& from) {
  if (to.empty()) to = from;
}
void add_missing(std::set<std::string>& to, const std::set<std::string>& from) { to.insert(from.begin(), from.end()); }
template <class T>
void add_missing(ById<T>& to, const ById<T>& from) {
  for (const auto& [id, record] : from) to.try_emplace(id, record);
}

}  // namespace

SidecarState with_marks_of(SidecarState own, const SidecarState& other) {
  const void* from[base::field_count<SidecarState>()];
  base::field_addresses(other, from);
  std::size_t i = 0;
  base::for_each_field(own, [&](std::string_view, auto& field) {
    add_missing(field, *static_cast<const std::remove_cvref_t<decltype(field)>*>(from[i++]));
  });
  return own;
}

SidecarState::SidecarState() = default;
SidecarState::SidecarState(SidecarState&&) noexcept = default;
SidecarState& SidecarState::operator=(SidecarState&&) noexcept = default;
SidecarState::~SidecarState() = default;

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

bool SidecarState::operator==(const SidecarState&) const = default;

std::filesystem::path sidecar_path(const std::filesystem::path& pdf) {
  std::filesystem::path out = pdf;
  out.replace_extension("zorv");
  return out;
}

}  // namespace client::sidecar
