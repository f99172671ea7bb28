#include "shared/src/library/staged_files.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "shared/src/library/identity.hpp"

namespace shared::library {

namespace fs = std::filesystem;

namespace {

// The longest start of `text` that leaves `taken` bytes of a file name for what follows it and
// ends at a whole UTF-8 character.
std::string_view cut_at_character(std::string_view text, std::size_t taken) {
  const std::size_t room = taken < kMaxFileNameBytes ? kMaxFileNameBytes - taken : 0;
  if (text.size() <= room) return text;
  std::size_t cut = room;
  // Back to the first byte of a character: continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::string capped_file_name(std::string_view stem, std::string_view extension) {
  std::string out(cut_at_character(stem, extension.size()));
  out += extension;
  return out;
}

std::string numbered_file_name(const std::string& first, std::string_view stem, std::string_view extension,
                               uint64_t n) {
  if (n <= 1) return first;
  const std::string number = fmt::format(" ({})", n);
  std::string out(cut_at_character(stem, number.size() + extension.size()));
  out += number;
  out += extension;
  return out;
}

NameIndex::Slot NameIndex::place(const fs::path& folder, const std::string& first, std::string_view stem,
                                 std::string_view extension, const std::string& sha256) {
  Name& name = names_[folder / first];
  if (!sha256.empty())
    if (auto known = name.digest.find(sha256); known != name.digest.end())
      return {folder / numbered_file_name(first, stem, extension, known->second), true};
  for (;;) {
    const uint64_t n = name.taken + 1;
    fs::path candidate = folder / numbered_file_name(first, stem, extension, n);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return {std::move(candidate), false};
    name.taken = n;
    if (sha256.empty()) continue;
    if (auto held = sha256_file(candidate.string()); held) {
      name.digest.emplace(*held, n);
      if (*held == sha256) return {std::move(candidate), true};
    }
  }
}

void NameIndex::taken(const fs::path& folder, const std::string& first, const std::string& sha256) {
  Name& name = names_[folder / first];
  ++name.taken;
  if (!sha256.empty()) name.digest.emplace(sha256, name.taken);
}

bool WrittenFiles::create_folders(const fs::path& folder, std::error_code& ec) {
  std::vector<fs::path> missing;
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    if (fs::exists(fs::symlink_status(p, ec))) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  ec.clear();
  fs::create_directories(folder, ec);
  if (ec) return false;
  folders_.insert(folders_.end(), missing.rbegin(), missing.rend());
  return true;
}

bool WrittenFiles::keep_original(const fs::path& file, std::error_code& ec) {
  // A link stays a link when its file is replaced, so the file it leads to is the one kept.
  fs::path real = fs::is_symlink(fs::symlink_status(file, ec)) ? fs::canonical(file, ec) : file;
  if (ec) return false;
  if (std::any_of(originals_.begin(), originals_.end(), [&](const Original& o) { return o.file == real; }))
    return true;  // the first copy is what was there before the import
  const std::string name = real.filename().string();
  fs::path copy;
  for (uint64_t n = 1;; ++n) {
    copy = real.parent_path() / capped_file_name(fmt::format(".{}", name), fmt::format(".before-import-{}", n));
    if (!fs::exists(fs::symlink_status(copy, ec))) break;
  }
  // A second name for the same file costs nothing, and the replacing rename leaves it holding the
  // old content; where the file system has no such names, the bytes are copied.
  ec.clear();
  fs::create_hard_link(real, copy, ec);
  if (ec) {
    ec.clear();
    if (!fs::copy_file(real, copy, ec)) {
      std::error_code ignored;
      fs::remove(copy, ignored);
      return false;
    }
  }
  originals_.push_back(Original{real, copy});
  return true;
}

void WrittenFiles::keep() {
  std::error_code ec;
  for (const auto& o : originals_) fs::remove(o.copy, ec);
  files_.clear();
  folders_.clear();
  originals_.clear();
}

void WrittenFiles::remove() {
  std::error_code ec;
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) fs::remove(*it, ec);
  for (auto it = originals_.rbegin(); it != originals_.rend(); ++it) fs::rename(it->copy, it->file, ec);
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) fs::remove(*it, ec);  // only when empty
  files_.clear();
  folders_.clear();
  originals_.clear();
}

}  // namespace shared::library
