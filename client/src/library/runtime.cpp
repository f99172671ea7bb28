// The library runtime's life: its library and thumbnails end with it.
#include "client/src/library/runtime.hpp"

#include "client/src/library/manager.hpp"
#include "client/src/library/thumbnails.hpp"

namespace client::library {

LibraryRuntime::LibraryRuntime() = default;
LibraryRuntime::~LibraryRuntime() = default;

}  // namespace client::library
