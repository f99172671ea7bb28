#pragma once
// Copying one table of the state over another: defined for every kind of record in
// sidecar_state.cpp, beside the state's copy, and declared by the JSON reader (sidecar_json.cpp,
// which copies a missing table from the empty state).
#include "base/src/json_reader.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sidecar/state_tables.hpp"

namespace client::sidecar {

template <class T>
void assign_table(ById<T>& to, const ById<T>& from) {
  to = from;
}

}  // namespace client::sidecar

// The copies of one table, made in this file or declared as made in another one.
#define CLIENT_SIDECAR_COPY_TABLE(...)                                                                 \
  template void client::sidecar::assign_table<__VA_ARGS__>(client::sidecar::ById<__VA_ARGS__>&,        \
                                                           const client::sidecar::ById<__VA_ARGS__>&); \
  template void base::json::detail::copy_erased<client::sidecar::ById<__VA_ARGS__>>(void*, const void*);
#define CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE(...)                                                              \
  extern template void client::sidecar::assign_table<__VA_ARGS__>(client::sidecar::ById<__VA_ARGS__>&,        \
                                                                  const client::sidecar::ById<__VA_ARGS__>&); \
  extern template void base::json::detail::copy_erased<client::sidecar::ById<__VA_ARGS__>>(void*, const void*);
