/*
 * Finds the order in which the given columns of bars are played. Signs are read per written bar,
 * gathered onto the column that holds one of the bar's measures, and then unrolled, so the bar
 * indices that come back are column indices.
 */
#include "score_reader/src/assembly/played.hpp"

#include <map>

#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/play_order/play_order.hpp"

namespace score_reader::assembly {

namespace {

// Two readings of one bar (a written bar seen through two of its staves, say) keep every sign.
void merge(play_order::Signs& into, const play_order::Signs& s) {
  if (!into.volta) into.volta = s.volta;
  if (!into.jump) {
    // The jump and its end are taken together, so they never come from two different readings.
    into.jump = s.jump;
    into.until = s.until;
  }
  into.repeat_start |= s.repeat_start;
  into.repeat_end |= s.repeat_end;
  into.fine |= s.fine;
  into.segno |= s.segno;
  into.coda |= s.coda;
  into.coda_at_start |= s.coda_at_start;
  into.to_coda |= s.to_coda;
  into.section_start |= s.section_start;
}

}  // namespace

std::vector<std::size_t> played_columns(notation::PagesView pages,
                                        const std::vector<Column>& columns) {
  std::vector<std::size_t> out;
  if (columns.empty()) return out;
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> column_of;
  // A place listed in two columns belongs to the first of them.
  for (std::size_t j = 0; j < columns.size(); ++j)
    for (const auto& place : columns[j]) column_of.try_emplace(place, j);
  const auto bars = play_order::written_bars(pages);
  const auto signs = play_order::signs_of(pages, bars, movements::section_starts(pages));
  // A column without signs keeps an empty entry, so that positions here match those in the
  // columns.
  std::vector<play_order::Signs> per_column(columns.size());
  for (std::size_t i = 0; i < bars.size() && i < signs.size(); ++i)
    for (std::uint64_t m : bars[i].measures)
      if (auto it = column_of.find({std::size_t(bars[i].page), std::size_t(m)}); it != column_of.end()) {
        merge(per_column[it->second], signs[i]);
        // The first measure found in a column settles it; going on could put one bar's signs on
        // several columns.
        break;
      }
  auto played = play_order::unroll(per_column);
  out.reserve(played.bars.size());
  for (std::uint64_t b : played.bars) out.push_back(std::size_t(b));
  return out;
}

}  // namespace score_reader::assembly
