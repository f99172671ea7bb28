/*
 * Tries each name with dlopen until one loads; RTLD_NOW makes a library with unresolvable symbols
 * fail here, not at a later call.
 */
#include "base/src/shared_library.hpp"

#include <dlfcn.h>

namespace base {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if ((handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace base
