#pragma once
// The names a file needs to pass the sidecar state around by reference, without the records of
// every kind of mark it holds: those come with sidecar_state.hpp, for the files that read or
// write its tables.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace client::sidecar {

template <class T>
using ById = std::map<std::string, T>;
using Bytes = std::vector<std::uint8_t>;

struct SidecarState;

}  // namespace client::sidecar
