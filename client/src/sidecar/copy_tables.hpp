#pragma once
// Copying one table of the state over another: the copy of each kind of record is made once, in
// the copy file of its group (sidecar_copy_model.cpp, sidecar_copy_instruments.cpp,
// sidecar_copy_notation.cpp), and the state's copy (sidecar_copy.cpp) calls those.
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sidecar/state_tables.hpp"

namespace client::sidecar {

template <class T>
void assign_table(ById<T>& to, const ById<T>& from) {
  to = from;
}

}  // namespace client::sidecar

// The copy of one table, made in this file or declared as made in another one.
#define CLIENT_SIDECAR_COPY_TABLE(...)                                                          \
  template void client::sidecar::assign_table<__VA_ARGS__>(client::sidecar::ById<__VA_ARGS__>&, \
                                                           const client::sidecar::ById<__VA_ARGS__>&);
#define CLIENT_SIDECAR_COPY_TABLE_ELSEWHERE(...) extern CLIENT_SIDECAR_COPY_TABLE(__VA_ARGS__)
