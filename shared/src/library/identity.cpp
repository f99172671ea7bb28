/*
 * Computes SHA-256 digests of memory, shared bytes and files, and derives the ids and keys the
 * library files things under. Every digest ends in `hex`, so its text form is the same whichever
 * way the bytes arrived. Input read in pieces goes through the incremental `Sha256`, which is
 * initialised on construction, fed in order and finished once. The file kind tests share one
 * extension rule, and `unique_id` consults the manifest's records but leaves adding the new one to
 * its caller.
 */
#include "shared/src/library/identity.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "base/src/file_bytes.hpp"
#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/text_clean.hpp"
#include "base/src/ascii.hpp"

namespace shared::library {

namespace {

struct MdFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Only the last path component counts, so "a.b/score" has no extension, nor has a dot file such as
// ".pdf"; "a.tar.gz" gives "gz".
std::string_view extension_of(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

bool has_extension(std::string_view path, std::string_view ext) {
  std::string_view e = extension_of(path);
  return base::utf8_valid(e) && base::equal_ignoring_ascii_case(e, ext);
}

}  // namespace

std::string hex(const std::array<uint8_t, 32>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(64, '0');
  for (size_t i = 0; i < 32; ++i) {
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return out;
}

std::string sha256_hex(std::span<const uint8_t> bytes) {
  std::array<uint8_t, 32> d{};
  unsigned len = 0;
  EVP_Digest(bytes.data(), bytes.size(), d.data(), &len, EVP_sha256(), nullptr);
  return hex(d);
}

std::string sha256_hex(std::string_view bytes) {
  return sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string sha256_of(const base::SharedBytes& bytes) {
  const base::LateFileBytes* late = bytes.late_file();
  // A null handle is hashed as empty input rather than dereferenced.
  if (!late) return bytes ? sha256_hex(std::span<const uint8_t>(*bytes)) : sha256_hex(std::span<const uint8_t>());
  Sha256 digest;
  constexpr std::size_t kPiece = 1 << 20;
  std::vector<uint8_t> piece;
  // The offset advances by what was really read, so a short read leaves no gap; an empty piece
  // marks the end.
  for (std::uint64_t at = 0;; at += piece.size()) {
    if (!late->read_at(at, kPiece, piece)) {
      base::diag_err("file", std::string("a file opened could not be read: ") + std::strerror(errno));
      break;
    }
    if (piece.empty()) break;
    digest.update(piece);
  }
  return digest.hex_digest();
}

struct Sha256::State {
  std::unique_ptr<EVP_MD_CTX, MdFree> ctx{EVP_MD_CTX_new()};
};

Sha256::Sha256() : state_(std::make_unique<State>()) { EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr); }
// Defined here, where `State` is complete, because unique_ptr needs the full type to delete it.
Sha256::~Sha256() = default;

void Sha256::update(std::span<const uint8_t> bytes) { EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size()); }

// Finalising ends the context: no `update` or second `hex_digest` may follow on this object.
std::string Sha256::hex_digest() {
  std::array<uint8_t, 32> d{};
  unsigned len = 0;
  EVP_DigestFinal_ex(state_->ctx.get(), d.data(), &len);
  return hex(d);
}

base::Result<std::string> sha256_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return base::err(fmt::format("Could not open {}: {}", path, std::strerror(errno)));
  Sha256 digest;
  std::vector<uint8_t> buf(65536);
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      // Saved first, since close may overwrite errno before the message is built.
      int e = errno;
      ::close(fd);
      return base::err(fmt::format("Could not read {}: {}", path, std::strerror(e)));
    }
    if (n == 0) break;
    digest.update(std::span<const uint8_t>(buf.data(), size_t(n)));
  }
  ::close(fd);
  return digest.hex_digest();
}

std::string user_key(const std::optional<std::string>& email, const std::optional<std::string>& profile) {
  if (email) {
    std::string_view t = base::trim_unicode_space(*email);
    // A blank e-mail falls through to the profile instead of giving every such user the digest of
    // nothing.
    if (!t.empty()) return sha256_hex(lower(t));
  }
  std::string kept;
  if (profile) {
    for (char c : base::trim_unicode_space(*profile)) {
      // Tested byte by byte, so a non-ASCII letter drops out with all its bytes; "Trio & Duo 2"
      // gives "profile_TrioDuo2".
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
      if (ok) kept.push_back(c);
    }
  }
  if (!kept.empty()) return "profile_" + kept;
  return "local_default";
}

bool is_score_file(std::string_view path) { return has_extension(path, "pdf"); }
bool is_annotation_file(std::string_view path) { return has_extension(path, "zorv"); }
bool is_library_file(std::string_view path) { return is_score_file(path) || is_annotation_file(path); }

std::string unique_id(const UserLibraryManifest& manifest, std::string_view digest) {
  std::string base_id =
      digest.empty() ? fmt::format("score_{}", manifest.scores.size()) : "score_" + std::string(digest.substr(0, 16));
  auto taken = [&](const std::string& id) {
    for (const auto& s : manifest.scores)
      if (s.id == id) return true;
    return false;
  };
  // The plain id is tried first and the count starts at 2: with "score_3" and "score_3_2" taken,
  // the result is "score_3_3".
  std::string candidate = base_id;
  for (uint64_t counter = 2; taken(candidate); ++counter) candidate = fmt::format("{}_{}", base_id, counter);
  return candidate;
}

uint64_t unix_now() {
  auto s =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned number.
  return s < 0 ? 0 : uint64_t(s);
}

// Upper-case digits fail although they are hexadecimal, so a digest has one spelling, the one
// `hex` writes. Slashes and dots fail too, which keeps the text a single path component.
bool is_digest_text(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace shared::library
