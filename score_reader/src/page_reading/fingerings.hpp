#pragma once
// Fingerings of string and keyboard scores: left-hand finger digits, right-hand finger letters
// (p i m a c) and string numbers (circled digits, "(3)"), found among the page's text runs.
// Positions are page points; the fingerings' boxes are fractions of the page.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/notation/page_records.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::page_reading {

// Runs of two to four digits 0-6 (unless a tuplet beam or a line stands by them) and runs of
// finger letters other than "pp" and "mp" become one run per character, each with its share of
// the width; the pieces of one run share a group number.
struct Run {
  page::Token token;
  std::size_t group = 0;
  bool music_font = false;  // a digit set in LilyPond's music font (Emmentaler)
};
std::vector<Run> split_runs(const page::PageScene& scene);

// A string number written as characters: a circled or negative circled digit one to six, one of
// the text-font stand-ins "!#$%^@", or "(1)" to "(6)".
bool string_number_text(std::string_view text);
// One of the right-hand finger letters.
bool finger_letter(std::string_view text);

// The fingering digits LilyPond sets as music-font glyphs without characters, as runs.
std::vector<Run> music_font_digits(const page::PageScene& scene);

// The circle of the page's enclosures that holds (x, y) (points) strictly inside and is round
// and 0.8 to 4 spaces wide: a string number's ring. In points.
std::optional<Rect> ring_around(const page::PageScene& scene, float x, float y, float space);

// The page's fingerings: from the runs and the music-font digits, then the string-number glyphs.
notation::PageFingerings page_fingerings(const page::PageScene& scene, const std::vector<Run>& runs);

}  // namespace score_reader::page_reading
