/*
 * Stores a score's marks in a sidecar named by a digest of the score's path, reads them back and
 * removes them. The normalized path text ties these steps together: it gives the file its name and
 * is also recorded inside, where kept() checks it.
 */
#include "client/src/document_actions/recovery.hpp"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "base/src/atomic_file.hpp"
#include "base/src/hash.hpp"
#include "base/src/utf8.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"

namespace client::document_actions::recovery {

namespace fs = std::filesystem;

namespace {

// Spellings of one path agree, "/a/b/../x.pdf" giving "/a/x.pdf", but symbolic links are not
// resolved, so a score reached through a link has a recovery file of its own.
std::string path_text(const fs::path& pdf) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(pdf, ec);
  return base::utf8_lossy((ec ? pdf : absolute).lexically_normal().string());
}

}  // namespace

fs::path folder_of(const fs::path& settings_file) { return settings_file.parent_path() / "recovered"; }

fs::path file_for(const fs::path& folder, const fs::path& pdf) {
  const std::string text = path_text(pdf);
  base::SipHasher13 h(0, 0);
  h.write(std::string_view(text));
  return folder / fmt::format("{:016x}.zorv", h.finish());
}

base::Result<void> keep(const fs::path& folder, const fs::path& pdf, sidecar::SidecarState marks) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return base::err(fmt::format("the folder {} could not be made: {}", folder.string(), ec.message()));
  // Must be the same text that kept() compares, or the marks would never be offered back.
  marks.pdf_path = path_text(pdf);
  marks.embedded_pdf.reset();
  const std::vector<std::uint8_t> bytes = sidecar::encode_sidecar(marks);
  return base::write_file_atomic(file_for(folder, pdf), std::span<const std::uint8_t>(bytes));
}

std::optional<sidecar::SidecarState> kept(const fs::path& folder, const fs::path& pdf) {
  std::ifstream in(file_for(folder, pdf), std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto state = sidecar::decode_sidecar(bytes);
  // Two paths with one digest are told apart by the path the file records.
  if (!state || state->pdf_path != path_text(pdf)) return std::nullopt;
  return std::move(*state);
}

void drop(const fs::path& folder, const fs::path& pdf) {
  std::error_code ec;
  // The error is dropped: a file that cannot be removed stays, and the caller is not told.
  fs::remove(file_for(folder, pdf), ec);
}

}  // namespace client::document_actions::recovery
