/*
 * Turns models and bars into MusicXML text through the writer and searches that text by plain
 * substring, so pieces must match it byte for byte, indentation included.
 */
#include "score_reader/tests/export_writer_support.hpp"

#include <optional>

#include <gtest/gtest.h>

namespace export_test {

std::string doc(const Model& m, const MusicXmlExportOptions& o, const std::vector<uint64_t>& withheld) {
  auto r = write(m, o, withheld);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return r ? *r : std::string();
}

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  // The search resumes one character on, so overlapping matches count too: "aa" is found twice in
  // "aaa".
  for (auto p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
  return n;
}

std::string one_measure(const std::vector<const PartBar*>& bars, const std::vector<const PartBar*>& prev,
                        uint32_t divisions) {
  std::string out;
  measure(out, bars, prev, divisions, std::nullopt, std::nullopt);
  return out;
}

}  // namespace export_test
