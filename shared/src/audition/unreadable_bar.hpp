#pragma once
// The bars of a page whose reading is in doubt, as the audition, its marks on the page, the
// verdict cards and the bar fixer see them: a bar the reader refused, or one it played without
// being able to verify it; with what the audition played there and how the doubt is worded.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/notation/page.hpp"
#include "shared/src/bar_verdict/report.hpp"

namespace shared::audition {

using score_reader::notation::PageNotation;
using Pages = std::vector<PageNotation>;

// One doubtful bar of one staff of one page; (staff, bar) names it within its page.
struct UnreadableBar {
  std::string reason;                                 // "does_not_fill"
  std::vector<shared::bar_verdict::DetectedNote> detected;  // what the audition played in the bar
  std::string detected_label;
  std::vector<score_reader::notation::Point> left_out;  // the measure's, kept for the verdict report
  std::optional<std::string> fill;   // "measured_rest" or "partial_notes"; none in a passage that cannot play
  std::optional<float> culprit_x;    // where the reader stopped understanding the bar
  std::uint32_t staff = 0;           // the staff's index in the page's reading
  std::uint32_t bar = 0;             // 1-based among the page's measures of its staff
  float x0 = 0, x1 = 0;
  float staff_top = 0, staff_bottom = 0;
  bool fixed = false;    // the user has a bar fix on it
  bool partial = false;  // partly read and padded with rests
  bool operator==(const UnreadableBar&) const = default;
};

// The reason of a refused bar by its snake-case name ("unknown_glyph", "does_not_fill"); shown
// to the user with its underscores as spaces.
std::string reason_word(score_reader::notation::Unplayable why);
std::string spaced(std::string word);

// A bar the hidden music played without verifying it, numbered among its staff's measures; none
// when the page, the staff or the measure at its left edge is not in the reading.
std::optional<UnreadableBar> unverified_bar(const Pages& reading, std::uint64_t page,
                                            const score_reader::hidden::UnverifiedBar& bar);
// The bar the reader refused at a measure of a page: none when the page or measure is missing,
// the measure was read, it was refused only for being empty, or its staff is unknown.
std::optional<UnreadableBar> refused_bar(const Pages& reading, std::uint64_t page, std::uint64_t measure);
// The refused bars under a selection (left, top, right, bottom): of each staff that, widened by
// half its height, meets the selection, the bars of which at least half lies across it; staff by
// staff, in reading order.
std::vector<UnreadableBar> unreadable_bars(const Pages& reading, std::uint64_t page, std::array<float, 4> rect);
// Whether at least half of [x0, x1) lies within [left, right]; a bar without width never does.
bool half_inside(float x0, float x1, float left, float right);

// The number the page prints for a bar (its staff's `bar`-th measure of the page, 1-based): a
// number printed at the start of a system counts on from there; without one, a first bar shorter
// than its meter is the pickup, bar 0, and the bars after it count from 1. None for a bar that is
// not in the reading.
std::optional<std::uint64_t> printed_bar_number(const Pages& reading, std::uint64_t page, std::uint32_t staff,
                                                std::uint32_t bar);

// The notes by onset: the names struck together joined by "+" (each once), the first 12 onsets
// two blanks apart and an ellipsis after them when there are more; a bar without notes rests.
std::string detected_label(const std::vector<shared::bar_verdict::DetectedNote>& notes);
// "Bar 3 · tab disagrees", or "Bar 3 · partly read, padded".
std::string unverified_tag(const UnreadableBar& bar);
// "2 unverified (tab disagrees, does not fill)" over the bars not fixed; bars less than 0.004
// apart count as one column.
std::string unverified_note(const std::vector<UnreadableBar>& bars);
// "staff 1 · bar 4 · unread note at x 0.412".
std::string unreadable_detail(const UnreadableBar& bar);

}  // namespace shared::audition
