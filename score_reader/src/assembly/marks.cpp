/*
 * Turns the pages' marks into marks on the assembled bars. A sorted index of bar addresses is
 * built once, and each placing step for anchored marks looks its notes up in it through the
 * locator. Fingerings are placed first and without the index, as they carry no note key. The
 * locator keeps references to the bars and to the dropped and blocked sets, so it must not outlive
 * them.
 */
#include "score_reader/src/assembly/marks.hpp"

#include <algorithm>
#include <bit>

#include "score_reader/src/assembly/mark_placing.hpp"
#include "score_reader/src/assembly/parts.hpp"

namespace score_reader::assembly {

using notation::MeasureMusic;

std::optional<placing::Located> placing::Locator::operator()(const NoteKey& k) const {
  const Address address{k.page, k.staff, k.bar_x0};
  auto it = std::lower_bound(where.begin(), where.end(), address,
                             [](const auto& e, const Address& a) { return e.first < a; });
  // The search gives the first address not below the one sought, which may belong to another bar,
  // hence the equality test.
  if (it == where.end() || it->first != address) return std::nullopt;
  auto [part, bar] = it->second;
  if (dropped.count({part, bar}) || blocked.count({part, bar})) return std::nullopt;
  const MeasureMusic* r = notation::reading_of(bars[part][bar].measure->music);
  if (!r) return std::nullopt;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < r->notes.size(); ++i)
    if (r->notes[i].onset == k.onset && r->notes[i].midi == k.midi) {
      if (found) return std::nullopt;  // two notes answer: neither takes the mark
      found = i;
    }
  if (!found) return std::nullopt;
  return Located{part, bar, *found, k.onset};
}

PlacedMarks place_marks(PagesView pages, const std::vector<std::vector<At>>& bars, const std::set<Position>& dropped,
                        const std::set<Position>& blocked, const Marks& marks) {
  PlacedMarks out;
  if (marks.fingerings) placing::place_fingerings(pages, bars, dropped, blocked, out);
  if (!marks.anchored) return out;
  Anchored a = anchored(pages);
  placing::Locator locate{{}, bars, dropped, blocked};
  std::size_t count = 0;
  for (const auto& part : bars) count += part.size();
  locate.where.reserve(count);
  for (std::size_t k = 0; k < bars.size(); ++k)
    for (std::size_t j = 0; j < bars[k].size(); ++j) {
      const At& at = bars[k][j];
      // The left edge goes in as its bit pattern, as in a note key, so only the identical float
      // matches. The order this gives need not run left to right; the lookup needs only a
      // consistent one.
      locate.where.push_back({{at.page, at.staff, std::bit_cast<uint32_t>(at.measure->x0)}, Position{k, j}});
    }
  // Of the bars at one address, the first in part and bar order answers for it.
  std::stable_sort(locate.where.begin(), locate.where.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Lookups are valid only from here on, since the binary search needs the list sorted.
  locate.where.erase(std::unique(locate.where.begin(), locate.where.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     locate.where.end());
  placing::place_slurs(a, locate, out);
  placing::place_lyrics(a, locate, out);
  placing::place_articulations(a, locate, out);
  placing::place_dynamics_and_chords(a, locate, out);
  placing::place_hairpins(a, locate, out);
  return out;
}

}  // namespace score_reader::assembly
