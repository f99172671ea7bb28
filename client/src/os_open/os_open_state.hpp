#pragma once
// Documents from outside as the application keeps them: one handed over during a room waits for
// the user's confirmation.
#include <memory>
#include <optional>
#include <string>

namespace client::os_open {

// The library import: takes a file it imports (library archives and forScore files) and says so.
class LibraryImport {
 public:
  virtual ~LibraryImport() = default;
  virtual bool take(const std::string& path) const = 0;
};

struct OsOpenState {
  std::optional<std::string> pending_os_open;
  // The library import, once the library exists. None: every file is opened as a document.
  std::shared_ptr<const LibraryImport> library_import;
};

// Whether the file is for the library import (library archives and forScore files), which takes
// it instead of opening it. Files handed over by other starts and dropped on the window pass here.
inline bool route_library_file(const OsOpenState& state, const std::string& path) {
  return state.library_import && state.library_import->take(path);
}

}  // namespace client::os_open
