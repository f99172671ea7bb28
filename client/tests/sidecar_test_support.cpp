/*
 * Builds the state a sidecar layout is expected to hold, by walking an empty state and the full
 * fixture state in step, and counts the filled fields of a state. The walk pairs fields by
 * visiting position, so both sides must be the same type.
 */
#include "client/tests/sidecar_test_support.hpp"

#include <string_view>
#include <type_traits>

#include "client/src/sidecar/copy_tables.hpp"

CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)
CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)
CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE)

namespace sidecar_test {

namespace sc = client::sidecar;

namespace {

template <class T>
void copy_field(T& to, const T& from) {
  to = from;
}
// More specialised than the plain overload, so tables are copied through assign_table instead of
// operator=.
template <class T>
void copy_field(sc::ById<T>& to, const sc::ById<T>& from) {
  sc::assign_table(to, from);
}

}  // namespace

// The held fields copied into an empty state (the same as emptying the others in a copy of the
// full state).
sc::SidecarState expected_for_layout(unsigned n, const sc::SidecarLayout& layout) {
  const void* from[base::field_count<sc::SidecarState>()];
  base::field_addresses(full_state(), from);
  sc::SidecarState out;
  std::size_t k = 0;
  base::for_each_field(out, [&](std::string_view, auto& field) {
    const std::size_t K = k++;
    // Layout 0 holds fields 0 and 2 to 6 but not 1; any other holds a prefix, so layout.fields = 9
    // copies fields 0 to 8.
    const bool held = n == 0 ? (K == 0 || (K >= 2 && K <= 6)) : K < layout.fields;
    if (held) copy_field(field, *static_cast<const std::remove_cvref_t<decltype(field)>*>(from[K]));
  });
  if (layout.fingerboards_v1)
    for (auto& [id, fb] : out.violin_fingerboards) fb.instrument = shared::violin_fingerboard::BowedInstrument::Violin;
  return out;
}

int filled_fields(const sc::SidecarState& s) {
  int filled = 0;
  base::for_each_field(s, [&](std::string_view, const auto& v) {
    if constexpr (requires { v.has_value(); })
      filled += v.has_value();
    else
      filled += !v.empty();
  });
  return filled;
}

}  // namespace sidecar_test
