/*
 * Shared tables and helpers for building MusicXML text by appending whole lines to one string.
 * Indentation is part of the text passed in, and the line feed is added here. No escaping happens
 * on the way, so free text must be escaped before it is handed over.
 */
#pragma once
// What the writer's files share: the tables of note values, the line writers, and the voice
// writer with the context of the bar it writes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <fmt/format.h>

#include "score_reader/src/musicxml/model.hpp"

namespace score_reader::musicxml::xml {

// Semitones above C for each letter, in the same index order as kLetter: index 4 is G, 7 semitones
// up.
inline constexpr std::array<int, 7> kNatural{0, 2, 4, 5, 7, 9, 11};
inline constexpr std::array<char, 7> kLetter{'C', 'D', 'E', 'F', 'G', 'A', 'B'};
inline constexpr std::array<std::string_view, 9> kTypeText{"breve", "whole", "half", "quarter", "eighth",
                                                           "16th",  "32nd",  "64th", "128th"};
// Parallel to kTypeText: index 5, a 16th, takes 2 beams.
inline constexpr std::array<int, 9> kBeamCount{0, 0, 0, 0, 1, 2, 3, 4, 5};

template <std::size_t N>
bool in_table(const std::array<std::string_view, N>& table, std::string_view name) {
  return std::find(table.begin(), table.end(), name) != table.end();
}

// Adding 7 keeps negative input in 0..6, where % alone would give a negative index: -1 becomes 6.
inline int mod7(int32_t v) { return static_cast<int>(((v % 7) + 7) % 7); }

inline void put(std::string& out, std::string_view text) {
  out.append(text);
  out.push_back('\n');
}

// Formatted by the formatting library's own compiled function.
template <class... Args>
void putf(std::string& out, fmt::format_string<Args...> f, Args&&... args) {
  // The arguments are passed on as lvalues, because make_format_args does not bind to temporaries
  // in recent fmt releases.
  out += fmt::vformat(f, fmt::make_format_args(args...));
  out.push_back('\n');
}

std::string staff_line(bool several, std::size_t staff, std::string_view indent);
void write_wedge(std::string& out, const WedgeMark& w, bool several, std::size_t staff);

// Holds the bar by reference, so the bar must outlive the context.
struct VoiceContext {
  const PartBar& bar;
  uint32_t divisions;
  std::size_t voice_number;
  std::size_t staff;  // 1-based
  bool several;
  std::size_t voice_index;
};

void write_voice(std::string& out, const Voice& voice, const VoiceContext& vc,
                 const std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int>& marks,
                 std::size_t& clefs_done);

}  // namespace score_reader::musicxml::xml
