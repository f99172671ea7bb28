#pragma once
// What reading a library archive and staging its files share of the ZIP reader: the open archive,
// an open entry, finding an entry by name, and a system error's text. Defined in tspak.cpp.
#include <optional>
#include <string>

#include <zip.h>

#include "client/src/archives/tspak.hpp"

namespace client::archives {

struct ZipHandle {
  zip_t* z = nullptr;
  ~ZipHandle() {
    if (z) zip_discard(z);
  }
};

struct EntryFile {
  zip_file_t* f = nullptr;
  ~EntryFile() {
    if (f) zip_fclose(f);
  }
};

// The index of an entry by its exact name; none when absent; an error for any other failure.
TspakResult<std::optional<zip_uint64_t>> locate(zip_t* z, const std::string& name);

// The sentence of a system error number.
std::string system_text(int code);

}  // namespace client::archives
