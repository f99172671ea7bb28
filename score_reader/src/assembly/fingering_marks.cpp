/*
 * Gives each detected fingering to the nearest note head on its staff, and reads string numbers
 * from text. Heads are first gathered by page and staff from the bars that have a reading, leaving
 * out dropped and blocked bars. A fingering too far from its nearest head, or almost as near to a
 * second one, is left out.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "score_reader/src/assembly/mark_placing.hpp"
#include "score_reader/src/assembly/parts.hpp"

namespace score_reader::assembly {

using notation::MeasureMusic;

// Parentheses are stripped from both ends whichever way they face, so "(3)" gives 3. One digit
// from 1 to 9, plain or circled, is accepted; "0", "12" and empty text give nothing.
std::optional<uint8_t> string_number(std::string_view t) {
  while (!t.empty() && (t.front() == '(' || t.front() == ')')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == '(' || t.back() == ')')) t.remove_suffix(1);
  if (t.size() == 1 && t[0] >= '1' && t[0] <= '9') return uint8_t(t[0] - '0');
  // ① .. ⑨ are U+2460 .. U+2468: E2 91 A0 .. E2 91 A8.
  if (t.size() == 3 && uint8_t(t[0]) == 0xE2 && uint8_t(t[1]) == 0x91 && uint8_t(t[2]) >= 0xA0 && uint8_t(t[2]) <= 0xA8)
    return uint8_t(uint8_t(t[2]) - 0xA0 + 1);
  return std::nullopt;
}

void placing::place_fingerings(PagesView pages, const std::vector<std::vector<At>>& bars,
                               const std::set<Position>& dropped, const std::set<Position>& blocked, PlacedMarks& out) {
  struct Head {
    std::size_t part, bar, note;
    float x, y;
  };
  std::map<std::pair<std::size_t, std::size_t>, std::vector<Head>> heads;
  for (std::size_t k = 0; k < bars.size(); ++k)
    for (std::size_t j = 0; j < bars[k].size(); ++j) {
      if (dropped.count({k, j}) || blocked.count({k, j})) continue;
      const At& a = bars[k][j];
      const MeasureMusic* r = notation::reading_of(a.measure->music);
      if (!r) continue;
      // Stops at the shorter list, because a head's index also serves as the index of its note.
      for (std::size_t i = 0; i < r->heads.size() && i < r->notes.size(); ++i)
        heads[{a.page, a.staff}].push_back({k, j, i, r->heads[i].first, r->heads[i].second});
    }
  std::set<std::tuple<std::size_t, std::size_t, std::size_t, notation::FingeringCategory>> refused;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const notation::DetectedFingering& f : pages[p].fingerings.fingerings) {
      if (f.staff_index >= pages[p].staves.size()) continue;
      auto it = heads.find({p, std::size_t(f.staff_index)});
      if (it == heads.end() || it->second.empty()) continue;
      const notation::Staff& st = pages[p].staves[f.staff_index];
      float space = (st.bottom - st.top) * 0.25f;
      if (!(space > 0)) continue;
      float cx = (f.rect.left + f.rect.right) * 0.5f, cy = (f.rect.top + f.rect.bottom) * 0.5f;
      std::vector<std::pair<float, const Head*>> d;
      // Distances are in staff spaces, with the horizontal part divided by 1.35, so 1.35 spaces
      // sideways count as much as one space up or down.
      for (const Head& h : it->second) d.push_back({std::hypot((cx - h.x) / 1.35f / space, (cy - h.y) / space), &h});
      std::stable_sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      if (!(d[0].first <= 2.5f)) continue;
      // With the nearest head at 1.0 the second must be at 1.5 or more; at 1.4 the choice is
      // unclear and the fingering is left out.
      if (d.size() > 1 && !(d[1].first >= 1.5f * d[0].first)) continue;
      const Head& h = *d[0].second;
      if (refused.count({h.part, h.bar, h.note, f.category})) continue;
      musicxml::FingeringKind kind =
          f.category == notation::FingeringCategory::LeftHand    ? musicxml::FingeringKind::LeftHand
          : f.category == notation::FingeringCategory::RightHand ? musicxml::FingeringKind::RightHand
                                                                 : musicxml::FingeringKind::StringNumber;
      auto& list = out.bars[{h.part, h.bar}].fingerings[h.note];
      // A second fingering of the same kind on a note removes the first too, and the entry in
      // refused keeps a third from being taken as the only one.
      if (std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == kind; })) {
        std::erase_if(list, [&](const auto& e) { return e.first == kind; });
        refused.insert({h.part, h.bar, h.note, f.category});
        continue;
      }
      list.push_back({kind, f.text});
    }
}

}  // namespace score_reader::assembly
