/*
 * Words the interval, the file name and the notices of a transposition, as pure functions of their
 * arguments. export_stem() does the most: it cleans the title and the key through
 * file_name_title() and takes the page part from PageSelection::label(), lowered at its first
 * letter to sit inside brackets. The others choose between fixed wordings by sign or count.
 */
#include "shared/src/score_transpose/texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "base/src/utf8.hpp"
#include "shared/src/unicode/properties.hpp"

namespace shared::transposition_session {

namespace {

// The title as one file-name component: a path separator becomes "-", a control character a
// blank, and white space at both ends goes.
std::string file_name_title(std::string_view title) {
  // Works on whole code points, so that C1 controls and the line and paragraph separators are
  // recognised and no multi-byte character is cut.
  const std::u32string points = shared::unicode::code_points(title);
  std::u32string clean;
  for (char32_t c : points) {
    if (c == U'/' || c == U'\\')
      clean.push_back(U'-');
    else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
      clean.push_back(U' ');
    else
      clean.push_back(c);
  }
  // Trimming comes after the replacement, so control characters at the ends, by now blanks, go as
  // well: a tab, "Song/1" and a newline become "Song-1".
  std::size_t a = 0, b = clean.size();
  while (a < b && shared::unicode::is_white_space(clean[a])) ++a;
  while (b > a && shared::unicode::is_white_space(clean[b - 1])) --b;
  std::string out;
  for (std::size_t i = a; i < b; ++i) base::append_utf8(out, clean[i]);
  return out;
}

// The label with its first character in lower case (the full mapping of that one character).
std::string lower_first(const std::string& label) {
  if (label.empty()) return label;
  // A sequence length of 0 is taken as one byte, so the split point always lies past the first
  // byte. Only the first character changes: "Pages 1, 3–5" becomes "pages 1, 3–5".
  std::size_t n = base::utf8_sequence_at(label, 0);
  if (n == 0) n = 1;
  return shared::unicode::lower(std::string_view(label).substr(0, n)) + label.substr(n);
}

}  // namespace

std::string interval_name(int8_t semitones) {
  static const char* const kNames[] = {"a minor second", "a major second", "a minor third", "a major third",
                                       "a perfect fourth", "a tritone",     "a perfect fifth", "a minor sixth",
                                       "a major sixth",   "a minor seventh", "a major seventh", "an octave"};
  if (semitones == 0) return "Concert pitch";
  // Zero has already returned, so n runs from 1 to 12 and n - 1 stays inside the twelve names. 7
  // gives "Up a perfect fifth", and -14 is capped at 12 and gives "Down an octave".
  const int n = std::min(std::abs(int(semitones)), 12);
  return fmt::format("{} {}", semitones > 0 ? "Up" : "Down", kNames[n - 1]);
}

std::string semitones_label(int8_t semitones) {
  if (semitones == 0) return "0";
  // The sign is written apart from the magnitude because a positive number would otherwise print
  // without its plus.
  return fmt::format("{}{}", semitones > 0 ? "+" : "-", std::abs(int(semitones)));
}

std::string export_stem(std::string_view title, const std::optional<std::string>& key,
                        const score_transpose::PageSelection& selection) {
  std::string name = file_name_title(title);
  // A title of nothing but blanks or control characters is empty after cleaning, and the file
  // still needs a name.
  if (name.empty()) name = "Score";
  // No brackets appear when neither key nor page set is given. The key goes through the same
  // cleaning as the title, because a slash in it would split the path too. Title "Song", key "D"
  // and pages 1, 3–5 give "Song (D, pages 1, 3–5)".
  if (!selection.pages) return key ? fmt::format("{} ({})", name, file_name_title(*key)) : name;
  const std::string label = lower_first(selection.label());
  if (!key) return fmt::format("{} ({})", name, label);
  return fmt::format("{} ({}, {})", name, file_name_title(*key), label);
}

std::string doubtful_bars_notice(uint64_t doubtful, uint64_t total) {
  // Singular and plural are whole sentences because verb and pronouns change along with the noun.
  // A count of 0 takes the plural, so this function does not decide whether a notice is due.
  if (doubtful == 1)
    return fmt::format(
        "1 of {} bars is doubtful: the reader was not sure of it, so it would stay as printed, tinted, in the new key "
        "and in the exported PDF. Fix it by hand in the Bar Fixer and it moves with the rest.",
        total);
  return fmt::format(
      "{} of {} bars are doubtful: the reader was not sure of them, so they would stay as printed, tinted, in the new "
      "key and in the exported PDF. Fix them by hand in the Bar Fixer, starting from the first, and they move with "
      "the rest.",
      doubtful, total);
}

std::string left_as_printed_notice(uint64_t count) {
  if (count == 1) return "1 bar could not be read, so it is shown as printed, tinted in the exported PDF too.";
  return fmt::format("{} bars could not be read, so they are shown as printed, tinted in the exported PDF too.", count);
}

}  // namespace shared::transposition_session
