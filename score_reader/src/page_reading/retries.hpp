#pragma once
// Staves read again when their first reading refused bars that another reading can fill.
#include <optional>

#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::page_reading {

// A bare tuplet number of 7 or more that is not a power of two says nothing of the notes it
// replaces: when a bar of the staff was refused for its tuplet, the staff is read as n in the
// time of 2^k and of 2^(k+1) (2^k the largest power of two not above n), and a refused bar that
// fills in exactly one of the two readings takes it.
void bare_tuplets(const staff_reading::StaffInput& in, std::optional<Frac> upbeat, staff_reading::StaffRead& read);

// A bare 4 over eighths stands for four in the time of three, or, over a beat of a compound
// meter, of six: a bar holding one that does not fill with the first is read with the second,
// and takes that reading when it fills.
void bare_fours(const staff_reading::StaffInput& in, std::optional<Frac> upbeat, staff_reading::StaffRead& read);

}  // namespace score_reader::page_reading
