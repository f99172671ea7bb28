#pragma once
// ZIP archives written by Python's zipfile, so that the archive readers are tried on files that
// another writer made. The archives are handed to Python as lines of hex text (no quoting to get
// wrong): "A <path>" opens an archive, "E <name> <content> <1 deflated | 0 stored>" adds an entry
// to the one opened last.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_tool.hpp"

namespace archives_test {

struct ZipEntry {
  std::string name;
  std::string content;
  bool deflate = true;
};

struct ZipArchive {
  std::filesystem::path path;
  std::vector<ZipEntry> entries;
};

inline std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// Writes every archive in one run of Python; a failure of the run fails the calling test.
inline void python_zips(const std::vector<ZipArchive>& archives) {
  std::string input;
  for (const auto& a : archives) {
    input += "A " + hex(a.path.string()) + "\n";
    for (const auto& e : a.entries) input += "E " + hex(e.name) + " " + hex(e.content) + (e.deflate ? " 1\n" : " 0\n");
  }
  static constexpr const char* kScript =
      "import sys, zipfile\n"
      "z = None\n"
      "for line in sys.stdin.read().splitlines():\n"
      "    f = line.split(' ')\n"
      "    if f[0] == 'A':\n"
      "        if z: z.close()\n"
      "        z = zipfile.ZipFile(bytes.fromhex(f[1]).decode(), 'w')\n"
      "    else:\n"
      "        z.writestr(bytes.fromhex(f[1]).decode(), bytes.fromhex(f[2]),\n"
      "                   zipfile.ZIP_DEFLATED if f[3] == '1' else zipfile.ZIP_STORED)\n"
      "if z: z.close()\n";
  test_support::ToolOptions options;
  options.input = std::move(input);
  auto r = test_support::run_tool({"python3", "-c", kScript}, options);
  EXPECT_TRUE(r.ok()) << r.err;
}

// What zipinfo -v says of an archive: its entries in order with their methods, how many are
// dated 1 January 1980 and how many carry no extra field, and whether it mentions ZIP64 or a
// comment.
struct ZipinfoFacts {
  std::vector<std::string> names, methods;
  std::size_t dated_1980 = 0, without_extra = 0;
  bool zip64 = false, comment = true;
};
inline ZipinfoFacts zipinfo_facts(const std::filesystem::path& archive) {
  ZipinfoFacts f;
  const auto listing = test_support::run_tool({"zipinfo", "-1", archive.string()});
  EXPECT_TRUE(listing.ok()) << "zipinfo is needed (run scripts/install-deps): " << listing.err;
  f.names = listing.out_lines();
  const auto info = test_support::run_tool({"zipinfo", "-v", archive.string()});
  EXPECT_TRUE(info.ok()) << info.err;
  f.zip64 = info.out.find("Zip64") != std::string::npos || info.out.find("64-bit") != std::string::npos;
  f.comment = info.out.find("There is no zipfile comment.") == std::string::npos;
  for (const auto& line : info.out_lines()) {
    if (line.find("compression method:") != std::string::npos)
      f.methods.push_back(line.substr(line.find_first_not_of(' ', line.find(':') + 1)));
    if (line.find("file last modified on (DOS date/time):") != std::string::npos &&
        line.find("1980 Jan 1 00:00:00") != std::string::npos)
      ++f.dated_1980;
    if (line.find("length of extra field:") != std::string::npos && line.find(" 0 bytes") != std::string::npos)
      ++f.without_extra;
  }
  return f;
}

// The bytes this process has read through read() and its kin so far (the kernel's count in
// /proc/self/io): a measure of the work a staging does that does not hang on the machine's speed.
inline uint64_t bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "/proc/self/io has no rchar line";
  return 0;
}

}  // namespace archives_test
