#pragma once
// The engraver's MIDI truth of a fixture as our tests read it: one line a note, "bar pitch onset
// duration", the onset and duration in whole notes as "n" or "n/d"; each bar's notes sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "tests/support/pdf_builder.hpp"

namespace midi_truth {

using score_reader::Frac;
using Note = std::tuple<int, Frac, Frac>;

inline Frac parse_frac(const std::string& s) {
  auto slash = s.find('/');
  if (slash == std::string::npos) return Frac::make(uint32_t(std::stoul(s)), 1);
  return Frac::make(uint32_t(std::stoul(s.substr(0, slash))), uint32_t(std::stoul(s.substr(slash + 1))));
}

inline bool note_less(const Note& a, const Note& b) {
  if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
  if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
  return std::get<2>(a) < std::get<2>(b);
}

// Bar index -> the notes of the truth file.
inline std::map<std::size_t, std::vector<Note>> truth(const std::string& name) {
  std::ifstream in(test_pdf::fixture(name));
  EXPECT_TRUE(in.good()) << name;
  std::map<std::size_t, std::vector<Note>> bars;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::size_t bar;
    int pitch;
    std::string on, dur;
    if (!(ls >> bar >> pitch >> on >> dur)) continue;
    bars[bar].emplace_back(pitch, parse_frac(on), parse_frac(dur));
  }
  for (auto& [b, v] : bars) std::sort(v.begin(), v.end(), note_less);
  return bars;
}

inline std::string describe(const std::vector<Note>& v) {
  std::string s;
  for (const auto& [p, o, d] : v) s += std::to_string(p) + "@" + o.text() + "+" + d.text() + " ";
  return s;
}

}  // namespace midi_truth
