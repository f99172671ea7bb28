#pragma once
// LilyPond's engraving of a source, made once per build tree. Each test runs in a process of its
// own, and the tests that hold our reading to LilyPond's layout engrave the same few sources in
// many of them, seconds each time. The engraver's output folder is kept under the build tree,
// named by a hash of the file name, the options, the source and the engraver's own file (its
// size and time), so a changed source or an upgraded LilyPond engraves afresh. Test processes
// running side by side each engrave into a folder of their own and rename it into place; the
// first rename wins and the others drop theirs, so a reader never sees a half-written folder.
//
//   auto e = test_support::engraved("written", source);
//   EXPECT_EQ(e.run.status, 0) << e.run.err;
//   read(e.prefix.string() + ".pdf");
//
// `engraved_all` takes several sources and engraves the ones not made yet in one run of LilyPond.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/tool_process.hpp"

namespace test_support {

struct Engraving {
  // The engraver's output files are `prefix` with ".pdf", ".midi" and so on after it.
  std::filesystem::path prefix;
  // LilyPond's run when this call engraved; status 0 and nothing else when the engraving was
  // found made already.
  ToolResult run;
  // Whether this call ran LilyPond for it.
  bool made = false;
};

namespace detail {

inline void hash_bytes(uint64_t& h, const std::string& s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;  // FNV-1a, 64 bits
  }
  h ^= 0xff;  // a separator, so that "ab","c" and "a","bc" differ
  h *= 0x100000001b3ull;
}

inline std::filesystem::path engravings_root() {
#ifdef TESSALINE_BINARY_DIR
  return std::filesystem::path(TESSALINE_BINARY_DIR) / "test-cache" / "lilypond";
#else
  return std::filesystem::temp_directory_path() / "tessaline-test-cache" / "lilypond";
#endif
}

}  // namespace detail

struct LilyPondSource {
  std::string name;  // the output files' name
  std::string text;  // the .ly file's text
};

// Engraves each source with LilyPond's `options`, or finds it engraved already by an earlier call,
// in this process or another; the ones still to make are engraved by one run of LilyPond, which
// starts in seconds and then takes about one more a file.
inline std::vector<Engraving> engraved_all(const std::vector<LilyPondSource>& sources,
                                           const std::vector<std::string>& options = {"-s"}) {
  namespace fs = std::filesystem;
  std::string tool_stamp;
  if (auto tool = find_tool("lilypond")) {
    struct stat st {};
    std::error_code ec;
    if (::stat(fs::canonical(*tool, ec).c_str(), &st) == 0)
      tool_stamp = std::to_string(st.st_size) + ":" + std::to_string(st.st_mtime);
  }
  const fs::path root = detail::engravings_root();
  std::error_code ec;
  fs::create_directories(root, ec);
  static std::atomic<int> made{0};
  const std::string part = ".part-" + std::to_string(::getpid()) + "-";
  std::vector<Engraving> out(sources.size());
  std::vector<std::string> keys(sources.size());
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    uint64_t h = 0xcbf29ce484222325ull;
    detail::hash_bytes(h, sources[i].name);
    for (const auto& o : options) detail::hash_bytes(h, o);
    detail::hash_bytes(h, sources[i].text);
    detail::hash_bytes(h, tool_stamp);
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(h));
    keys[i] = key;
    out[i].prefix = root / key / sources[i].name;
    if (fs::exists(root / key / ".complete", ec)) {
      out[i].run.status = 0;
      out[i].run.started = true;
    } else if (std::find(keys.begin(), keys.begin() + long(i), keys[i]) == keys.begin() + long(i)) {
      missing.push_back(i);
    }
  }
  // The files to make are named by their keys in one working folder (keys never prefix one
  // another), and each key's outputs then move to a folder of their own under their names.
  if (missing.empty()) return out;
  const fs::path work = root / ("batch" + part + std::to_string(made++));
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  std::vector<std::string> argv = {"lilypond"};
  argv.insert(argv.end(), options.begin(), options.end());
  for (std::size_t i : missing) {
    std::ofstream(work / (keys[i] + ".ly"), std::ios::binary) << sources[i].text;
    argv.push_back(keys[i] + ".ly");
  }
  const ToolResult run = run_tool(argv, ToolOptions{{}, {}, work, std::chrono::minutes(5)});
  for (std::size_t i : missing) {
    out[i].run = run;
    out[i].made = true;
    if (run.status != 0) {
      // Left where it is for a look, and never taken for a finished engraving.
      out[i].prefix = work / keys[i];
      continue;
    }
    const fs::path one = root / (keys[i] + part + std::to_string(made++));
    fs::remove_all(one, ec);
    fs::create_directories(one, ec);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(work, ec)) files.push_back(e.path().filename().string());
    for (const std::string& file : files)
      if (file.size() > 16 && file.compare(0, 16, keys[i]) == 0 && (file[16] == '.' || file[16] == '-'))
        fs::rename(work / file, one / (sources[i].name + file.substr(16)), ec);
    std::ofstream(one / ".complete") << keys[i] << "\n";
    std::error_code moved;
    fs::rename(one, root / keys[i], moved);
    if (moved && fs::exists(root / keys[i] / ".complete", ec)) {
      fs::remove_all(one, ec);  // another process's engraving is in place already
    } else if (moved) {
      out[i].prefix = one / sources[i].name;
    }
  }
  if (run.status == 0) fs::remove_all(work, ec);
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (!out[i].run.started && out[i].run.status != 0) {
      const std::size_t first = std::size_t(std::find(keys.begin(), keys.end(), keys[i]) - keys.begin());
      out[i] = out[first];
    }
  return out;
}

// The same for one source.
inline Engraving engraved(const std::string& name, const std::string& text,
                          const std::vector<std::string>& options = {"-s"}) {
  return engraved_all({{name, text}}, options)[0];
}

}  // namespace test_support
