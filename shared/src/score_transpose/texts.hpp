#pragma once
// The plain texts of the transposition window, the View menu and the export commands: the name of
// an interval, its count of semitones, the file-name stem of a transposed export, and the two
// notices about bars that cannot follow the new key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/src/score_transpose/pages.hpp"

namespace shared::transposition_session {

// "Concert pitch", or "Up" / "Down" and the interval ("Up a major second"); 12 semitones or more
// is "an octave". Magnitudes are taken in int, so -128 is "Down an octave".
std::string interval_name(int8_t semitones);
// "0", "+3", "-5".
std::string semitones_label(int8_t semitones);
// The stem of the file name offered for a transposed export: the trimmed title (or "Score"), the
// key part and the pages. The title becomes one path component: path separators and control
// characters are replaced.
std::string export_stem(std::string_view title, const std::optional<std::string>& key,
                        const score_transpose::PageSelection& selection);
// "1 of 12 bars is doubtful: …" / "3 of 12 bars are doubtful: …".
std::string doubtful_bars_notice(uint64_t doubtful, uint64_t total);
// "1 bar could not be read, …" / "4 bars could not be read, …".
std::string left_as_printed_notice(uint64_t count);

}  // namespace shared::transposition_session
