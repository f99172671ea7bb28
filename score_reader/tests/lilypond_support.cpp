/*
 * Wraps each music expression in a minimal LilyPond source, has the shared cache engrave the whole
 * batch, and reads the resulting files into memory. The single-piece call goes through the batch
 * call too, so both build the same source text for the same music.
 */
#include "score_reader/tests/lilypond_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/lilypond_cache.hpp"

namespace lilypond_test {

namespace {

std::vector<uint8_t> bytes_of(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<Engraved> engrave_all(const std::vector<std::pair<std::string, std::string>>& named_music,
                                  bool with_midi) {
  std::vector<test_support::LilyPondSource> sources;
  for (const auto& [name, music] : named_music) {
    std::ostringstream ly;
    ly << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\score { " << music << " \\layout { } "
       << (with_midi ? "\\midi { } " : "") << "}\n";
    sources.push_back({name, ly.str()});
  }
  std::vector<Engraved> out;
  for (const auto& e : test_support::engraved_all(sources)) {
    // A failed run is recorded without stopping the loop, so the result still has one entry per
    // source and callers can match by index. A file that can't be opened reads as empty bytes.
    EXPECT_EQ(e.run.status, 0) << e.run.err;
    Engraved one{bytes_of(e.prefix.string() + ".pdf"), {}};
    if (with_midi) {
      std::filesystem::path midi = e.prefix.string() + ".midi";
      // The MIDI file may carry either extension, so the shorter one is tried when the first is
      // absent.
      if (!std::filesystem::exists(midi)) midi = e.prefix.string() + ".mid";
      one.midi = bytes_of(midi);
    }
    out.push_back(std::move(one));
  }
  return out;
}

Engraved engrave(const std::string& name, const std::string& music, bool with_midi) {
  return engrave_all({{name, music}}, with_midi)[0];
}

}  // namespace lilypond_test
