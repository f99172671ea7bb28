#pragma once
// Bars cut by a line break. Read apart, the piece that ends one staff line and the piece that
// opens the staff's next line (perhaps on the next page) are each shorter than the bar and would
// be refused; here they are put back together. Positions are page fractions, lengths whole-note
// fractions, steps diatonic step numbers (middle C is 28).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::page_reading {

// What a staff line keeps of one of its bars for line breaks.
struct Edge {
  notation::MeasureMusic music;                        // the bar as far as it reads
  std::vector<std::pair<int32_t, float>> accidentals;  // (step altered, x) of the accidentals written in it
  std::map<int32_t, int32_t> in_force;                 // step -> alteration its accidentals leave at its end
  notation::Key key{};                                // the key's alteration per letter, C first
  friend bool operator==(const Edge&, const Edge&) = default;
};

struct ShortBar {
  Edge edge;
  Frac expected;
};

// The first piece of a bar cut at the end of a staff line, kept for the staff's next line.
struct Tail {
  Edge edge;
  std::size_t bar = 0;  // the piece's bar in its page's measures
  Frac expected;
  bool over_page = false;  // carried over a page turn
  std::size_t page = 0;    // the page the piece stands on
  friend bool operator==(const Tail&, const Tail&) = default;
};

using Edges = std::vector<std::pair<std::size_t, Edge>>;

// What travels over a page turn: the open tails of the last system, staff by staff, and the
// complete readings made for bars of the page before.
struct PageTurn {
  std::vector<std::pair<std::optional<std::string>, std::optional<Tail>>> tails;
  std::vector<std::pair<std::size_t, notation::MeasureMusic>> fixes;
};

// Bar k of the line when it is cut short: its reading is not empty and shorter than its
// expected length.
std::optional<ShortBar> short_bar(std::span<const notation::Measure> line,
                                  std::span<const std::pair<std::size_t, Edge>> edges, std::size_t k);

// The bar takes the complete reading: no partial reading, culprit or left-out notes remain.
void settle(notation::Measure& bar, const notation::MeasureMusic& music);

// Joins the tail carried to a staff with the first bar of its new line when the two add up to
// the bar. The second piece is settled at once; the first is settled in `page` when it lies on
// this page, or returned as (bar index, music) for the page before when the tail came over a
// page turn. Nothing changes when the pieces do not belong together.
std::optional<std::pair<std::size_t, notation::MeasureMusic>> make_up(
    std::vector<notation::Measure>& page, const std::optional<Tail>& tail, std::span<notation::Measure> line,
    std::span<const std::pair<std::size_t, Edge>> edges);

// The edges of a line: each bar's complete or partial reading, its key, and the accidentals the
// staff reading found in it (`accidentals` one per bar; none taken when the counts differ).
Edges edges_of(std::span<const notation::Measure> line,
               std::span<const staff_reading::BarAccidentals> accidentals = {});

}  // namespace score_reader::page_reading
