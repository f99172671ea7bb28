/*
 * Lists the library files under a watched folder, with their digests, for comparison with the
 * library's records. list_files walks the tree, takes over the digest of a file whose size and
 * time are unchanged and hashes the others. fold_annotations then drops each sidecar that has a
 * PDF beside it and marks that PDF annotated. Both steps pair files through sibling_key, so they
 * agree on which sidecars need no digest. The list comes back sorted by path component.
 */
#include "shared/src/library/sync.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/text_clean.hpp"

namespace shared::library {

namespace {

struct PairHash {
  size_t operator()(const std::pair<std::string, std::string>& p) const {
    return std::hash<std::string>()(p.first) * 31 + std::hash<std::string>()(p.second);
  }
};
using KeySet = std::unordered_set<std::pair<std::string, std::string>, PairHash>;

bool is_pdf(std::string_view path) { return is_score_file(path); }

// A time before 1970 is negative and would wrap to a huge unsigned number, so it becomes 0.
uint64_t mtime_of(const struct stat& st) { return st.st_mtim.tv_sec < 0 ? 0 : uint64_t(st.st_mtim.tv_sec); }

// Paths compared component by component, for a sort that matches the file system's view.
bool path_less(const std::string& a, const std::string& b) {
  auto split = [](const std::string& p) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i <= p.size(); ++i)
      if (i == p.size() || p[i] == '/') {
        if (i > start) out.emplace_back(std::string_view(p).substr(start, i - start));
        start = i + 1;
      }
    return out;
  };
  auto x = split(a), y = split(b);
  // Comparing whole components puts "a/b" before "a-b", because "a" sorts before "a-b"; a plain
  // string comparison would reverse them, as '-' is a lower byte than '/'.
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

}  // namespace

std::pair<std::string, std::string> sibling_key(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string parent = slash == std::string_view::npos ? "" : std::string(path.substr(0, slash));
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // A dot in first place starts a hidden name, not an extension, so ".zorv" is its own stem.
  // "x/Etude.pdf" and "x/etude.zorv" both give ("x", "etude"); the folder part keeps its case.
  std::string_view stem = (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
  return {parent, lower(base::utf8_lossy(stem))};
}

std::vector<ScannedFile> fold_annotations(std::vector<ScannedFile> files) {
  // The keys are gathered in full before any file is dropped, since a sidecar may stand before its
  // PDF in the list.
  KeySet pdfs, paired;
  for (const auto& f : files)
    if (is_pdf(f.relative_path)) pdfs.insert(sibling_key(f.relative_path));
  for (const auto& f : files)
    if (is_annotation_file(f.relative_path) && pdfs.count(sibling_key(f.relative_path)))
      paired.insert(sibling_key(f.relative_path));
  std::vector<ScannedFile> out;
  for (auto& f : files) {
    auto key = sibling_key(f.relative_path);
    // A sidecar with no PDF beside it stays in the list as an entry of its own.
    if (is_annotation_file(f.relative_path) && paired.count(key)) continue;
    // The flag is set here but never cleared, so folding a list a second time, as diff does with
    // the result of list_files, keeps the marks of the first pass.
    if (is_pdf(f.relative_path) && paired.count(key)) f.annotated = true;
    out.push_back(std::move(f));
  }
  return out;
}

base::Result<std::vector<ScannedFile>> DirectorySyncEngine::list_files(const std::vector<ScoreRecord>& records) const {
  struct stat st;
  if (::stat(root_.root_path.c_str(), &st) != 0)
    return base::err(fmt::format("{}: {}", root_.root_path, std::strerror(errno)));
  if (!S_ISDIR(st.st_mode)) return base::err(root_.root_path + " is not a folder");
  // A root that exists but cannot be listed fails the scan instead of looking empty, which
  // would mark every score of the folder missing.
  if (DIR* probe = ::opendir(root_.root_path.c_str())) {
    ::closedir(probe);
  } else {
    return base::err(fmt::format("{} cannot be listed: {}", root_.root_path, std::strerror(errno)));
  }
  std::unordered_map<std::string, const ScoreRecord*> by_path;
  // Only records of this root with a relative path take part; if two share a path, emplace keeps
  // the first.
  for (const auto& r : records)
    if (r.root_id == root_.id && r.relative_path) by_path.emplace(*r.relative_path, &r);

  struct Listed {
    std::string rel, abs;
    uint64_t size, mtime;
  };
  std::vector<Listed> listed;
  // Folders still to be read, relative to the root. The empty string is the root itself, which
  // join_path turns into root_path unchanged.
  std::vector<std::string> stack{""};
  while (!stack.empty()) {
    std::string rel_dir = stack.back();
    stack.pop_back();
    std::string abs_dir = join_path(root_.root_path, rel_dir);
    DIR* d = ::opendir(abs_dir.c_str());
    if (!d) continue;
    // The names are copied out and the folder closed before any entry is examined, so one folder
    // is open at a time however deep the tree is.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    for (const auto& raw : names) {
      std::string name = base::utf8_lossy(raw);
      if (name.starts_with('.')) continue;
      // The path is built from the raw bytes, because the cleaned name may have lost bytes that
      // are needed to open the file.
      std::string rel = join_path(rel_dir, raw), abs = join_path(abs_dir, raw);
      struct stat es;
      // lstat does not follow links, so a symbolic link is neither a regular file nor a folder
      // here and is passed over; a link back to a parent cannot make the walk endless.
      if (::lstat(abs.c_str(), &es) != 0) continue;
      if (S_ISREG(es.st_mode)) {
        if (is_library_file(rel)) listed.push_back({rel, abs, uint64_t(es.st_size), mtime_of(es)});
      } else if (S_ISDIR(es.st_mode)) {
        if (root_.is_recursive) stack.push_back(rel);
      }
    }
  }
  // The PDFs of the whole walk must be known before the next loop decides which sidecars to leave
  // unhashed.
  KeySet pdf_keys;
  for (const auto& l : listed)
    if (is_pdf(l.rel)) pdf_keys.insert(sibling_key(l.rel));
  std::vector<ScannedFile> files;
  for (const auto& l : listed) {
    ScannedFile f{l.rel, "", l.size, l.mtime, false};
    if (is_annotation_file(l.rel) && pdf_keys.count(sibling_key(l.rel))) {
      files.push_back(std::move(f));
      continue;
    }
    auto known = by_path.find(l.rel);
    // Size and time must both match, and the record must hold a digest, before it is reused;
    // otherwise the file is read and hashed.
    if (known != by_path.end() && known->second->file_size == l.size && known->second->file_mtime == l.mtime &&
        !known->second->sha256_hash.empty()) {
      f.sha256_hash = known->second->sha256_hash;
    } else {
      auto digest = sha256_file(l.abs);
      if (!digest) continue;  // unreadable: left out, like a vanished file
      f.sha256_hash = *digest;
    }
    files.push_back(std::move(f));
  }
  files = fold_annotations(std::move(files));
  std::stable_sort(files.begin(), files.end(), [](const ScannedFile& a, const ScannedFile& b) {
    return path_less(a.relative_path, b.relative_path);
  });
  return files;
}

std::string join_path(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a.back() == '/' ? a + b : a + "/" + b;
}

}  // namespace shared::library
