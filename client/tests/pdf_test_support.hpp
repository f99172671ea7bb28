/*
 * Supplies tests with input bytes, a scratch folder and decoded pictures. Pictures are loaded
 * whole through read_file and parsed from memory by read_pnm. The resulting Raster owns its
 * pixels, so it stays usable after the TempDir that held the file is gone.
 */
#pragma once
// Helpers of the PDF and canvas tests: fixtures, temporary folders, pictures the outside tools
// write (they are run through tests/support/run_tool.hpp).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_tool.hpp"

namespace pdf_test {

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/pdf" / name;
}

// A file that can't be opened gives an empty vector, not an error; read_pnm then finds no magic
// and returns nullopt.
inline std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "tessaline-pdf-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    path = ::mkdtemp(t.data());
  }
  ~TempDir() {
    // The error_code overload reports a failed removal without throwing a filesystem error out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// A binary PPM (P6) or PGM (P5) file as RGB bytes.
struct Raster {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;
};

inline std::optional<Raster> read_pnm(const std::filesystem::path& p) {
  std::vector<uint8_t> b = read_file(p);
  std::size_t i = 0;
  // Skips blanks and # comments, then stops on the blank after the token without consuming it.
  auto token = [&]() -> std::string {
    while (i < b.size()) {
      if (b[i] == '#') {
        while (i < b.size() && b[i] != '\n') ++i;
      } else if (std::isspace(b[i])) {
        ++i;
      } else {
        break;
      }
    }
    std::string t;
    while (i < b.size() && !std::isspace(b[i])) t += static_cast<char>(b[i++]);
    return t;
  };
  std::string magic = token();
  if (magic != "P6" && magic != "P5") return std::nullopt;
  Raster r;
  r.width = static_cast<uint32_t>(std::stoul(token()));
  r.height = static_cast<uint32_t>(std::stoul(token()));
  token();  // maxval 255
  // Steps over exactly one blank: a pixel byte may itself be 10 or 32, and skipping further would
  // eat it.
  ++i;
  // Widened before multiplying, so the product isn't computed in 32 bits.
  const std::size_t n = std::size_t{r.width} * r.height;
  if (magic == "P6") {
    if (b.size() < i + n * 3) return std::nullopt;
    r.rgb.assign(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i + n * 3));
  } else {
    if (b.size() < i + n) return std::nullopt;
    // Each grey byte becomes three equal ones: 10, 200 turns into 10, 10, 10, 200, 200, 200.
    for (std::size_t k = 0; k < n; ++k) r.rgb.insert(r.rgb.end(), 3, b[i + k]);
  }
  return r;
}

}  // namespace pdf_test
