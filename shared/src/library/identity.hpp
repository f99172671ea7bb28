#pragma once
// The library's notions of identity: a file's content digest (lower-case hex SHA-256), the id a
// new score record receives, the key that names a user's library folder, the file kinds a folder
// scan looks at, and the library clock (whole unix seconds).
#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"

namespace shared::library {

struct UserLibraryManifest;

std::string hex(const std::array<uint8_t, 32>& digest);
std::string sha256_hex(std::span<const uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);
// A file's bytes, shared: those not read into memory yet are streamed from the file held open
// (a long score is not read whole to be hashed). A file that can no longer be read is hashed as
// far as it could be read, said on standard error.
std::string sha256_of(const base::SharedBytes& bytes);

// Streams the file through one 64 KiB buffer; the error names the path and the system's reason.
base::Result<std::string> sha256_file(const std::string& path);

// A digest taken piece by piece: the bytes given to `update`, in order; `hex_digest` ends it.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(std::span<const uint8_t> bytes);
  std::string hex_digest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The library key of a user: the digest of the trimmed, lower-cased e-mail; else "profile_"
// and the profile's ASCII letters, digits, "_" and "-"; else "local_default".
std::string user_key(const std::optional<std::string>& email, const std::optional<std::string>& profile);

bool is_score_file(std::string_view path);       // extension "pdf", any letter case
bool is_annotation_file(std::string_view path);  // extension "zorv"
bool is_library_file(std::string_view path);     // either

// "score_" and the digest's first 16 characters (or the number of records when there is no
// digest), with "_2", "_3", ... while a record has that id.
std::string unique_id(const UserLibraryManifest& manifest, std::string_view digest);

uint64_t unix_now();

// True for 64 lower-case hexadecimal digits: the only digest text allowed to name a file.
bool is_digest_text(std::string_view text);

}  // namespace shared::library
