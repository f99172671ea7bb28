#pragma once
// The worst-case bars of the staff reading bench (staff_reading_bench_bars.cpp), each timed over
// `runs` runs and printed.
namespace staff_reading_bench {

// The middle-voice search of the bar with the most items its bounds allow.
void bench_worst_bar(int runs);

// The voice separation of 40 thirty-seconds more than two voices can fill.
void bench_worst_separation(int runs);

}  // namespace staff_reading_bench
