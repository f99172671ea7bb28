#pragma once
// The files an import writes into a folder: their names ("Same.pdf", "Same (2).pdf", ...), kept
// within the length a file system takes, and the record of what was written, so that an import
// that fails takes its files away again.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace shared::library {

// The longest file name (one path component) the common file systems take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// `stem` followed by `extension` (with its dot, or empty), the stem cut at a whole UTF-8
// character so that the name is at most kMaxFileNameBytes long.
std::string capped_file_name(std::string_view stem, std::string_view extension);

// The name of the n-th file of one name: `first` for 1, else "<stem> (<n>)<extension>", capped.
std::string numbered_file_name(const std::string& first, std::string_view stem, std::string_view extension, uint64_t n);

// Where the next file of a name goes in a folder: the first of its numbered names that nothing
// on disk holds, or, when a digest is given, the first that already holds that content (which
// is then reused). Each name remembers how many of its numbers are known to be taken and the
// digests of those files, so n files of one name cost n look-ups and n hashes in all, not n².
class NameIndex {
 public:
  struct Slot {
    std::filesystem::path path;
    bool same_content = false;  // the file there already holds the content
  };
  // `sha256` empty: no content is matched, the first free name is given.
  Slot place(const std::filesystem::path& folder, const std::string& first, std::string_view stem,
             std::string_view extension, const std::string& sha256);
  // The file of `sha256` was written at the free slot `place` gave last for this name.
  void taken(const std::filesystem::path& folder, const std::string& first, const std::string& sha256);

 private:
  struct Name {
    uint64_t taken = 0;                      // numbers 1..taken are known to be on disk
    std::map<std::string, uint64_t> digest;  // content → its lowest number among them
  };
  std::map<std::filesystem::path, Name> names_;
};

// The files and folders one import created, removed when it fails (unless `keep` was called),
// and the files it replaced, put back as they were.
class WrittenFiles {
 public:
  WrittenFiles() = default;
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;
  ~WrittenFiles() { remove(); }

  // Creates `folder` and its missing parents, noting the ones made; false with `ec` set on failure.
  bool create_folders(const std::filesystem::path& folder, std::error_code& ec);
  void wrote(const std::filesystem::path& file) { files_.push_back(file); }
  // `file` is about to be replaced (by a rename onto it): what it holds now is kept aside, under
  // a hidden name beside the file it is (a link's target), until the import succeeds. False with
  // `ec` set when no copy could be kept; then the file must be left as it is.
  bool keep_original(const std::filesystem::path& file, std::error_code& ec);
  // The import succeeded: what it wrote stays, and the copies of what it replaced go.
  void keep();
  // Removes the files written, puts back the files replaced, then removes the folders made when
  // they are empty, newest first.
  void remove();

 private:
  struct Original {
    std::filesystem::path file;
    std::filesystem::path copy;
  };
  std::vector<std::filesystem::path> files_;
  std::vector<std::filesystem::path> folders_;
  std::vector<Original> originals_;
};

}  // namespace shared::library
