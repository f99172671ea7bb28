#include "score_reader/tests/lilypond_support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_tool.hpp"

namespace lilypond_test {

namespace {

std::vector<uint8_t> bytes_of(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

Engraved engrave(const std::string& name, const std::string& music, bool with_midi) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessaline-lilypond-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / (name + ".ly")) << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\score { " << music
                                      << " \\layout { } " << (with_midi ? "\\midi { } " : "") << "}\n";
  const auto r =
      test_support::run_tool({"lilypond", "-s", "-o", (dir / name).string(), (dir / (name + ".ly")).string()});
  EXPECT_EQ(r.status, 0) << r.err;
  Engraved out{bytes_of(dir / (name + ".pdf")), {}};
  if (with_midi) {
    auto midi = dir / (name + ".midi");
    if (!std::filesystem::exists(midi)) midi = dir / (name + ".mid");
    out.midi = bytes_of(midi);
  }
  return out;
}

}  // namespace lilypond_test
