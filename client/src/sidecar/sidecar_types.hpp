#pragma once
// The names a file needs to pass the sidecar state around by reference, without the records of
// every kind of mark it holds: those come with sidecar_state.hpp, for the files that read or
// write its tables.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace client::sidecar {

// What a load does with the PDF a sidecar carries: reads it, or leaves it unread (the sidecar of
// a PDF being opened from its own file, whose bytes are read already), an empty PDF standing in
// its place so that the state still says that the file carries one.
enum class EmbeddedPdf { Read, LeftUnread };

template <class T>
using ById = std::map<std::string, T>;
using Bytes = std::vector<std::uint8_t>;

struct SidecarState;

}  // namespace client::sidecar
