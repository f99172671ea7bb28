#include "score_reader/src/page_reading/ties.hpp"

#include <algorithm>

namespace score_reader::page_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::NoteEvent;
using notation::NoteRef;

namespace {

MeasureMusic* music_of(std::vector<Measure>& measures, std::size_t b) {
  return b < measures.size() && measures[b].music.index() == 0 ? &std::get<0>(measures[b].music).music : nullptr;
}

void add_once(std::vector<NoteEvent>& list, const NoteEvent& n) {
  if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}

// The staff's next bar after bar b, in page order.
std::optional<std::size_t> next_bar(const std::vector<Measure>& measures, std::size_t b) {
  for (std::size_t k = b + 1; k < measures.size(); ++k)
    if (measures[k].staff == measures[b].staff) return k;
  return std::nullopt;
}

}  // namespace

void mark_ties(std::vector<Measure>& measures, const std::vector<std::vector<StaffArc>>& arcs_by_staff) {
  for (std::size_t staff = 0; staff < arcs_by_staff.size(); ++staff)
    for (const StaffArc& a : arcs_by_staff[staff]) {
      if (!a.tie) continue;
      EndNote from = note_of(measures, staff, a.start), to = note_of(measures, staff, a.end);
      const NoteRef* f = std::get_if<NoteRef>(&from);
      const NoteRef* t = std::get_if<NoteRef>(&to);
      MeasureMusic* fm = f ? music_of(measures, f->measure) : nullptr;
      MeasureMusic* tm = t ? music_of(measures, t->measure) : nullptr;
      if (fm && tm) {
        const NoteEvent &x = fm->notes[f->note], &y = tm->notes[t->note];
        bool later = f->measure == t->measure ? Frac::compare(x.onset, y.onset) < 0
                                              : next_bar(measures, f->measure) == t->measure;
        if (x.midi != y.midi || !later) continue;
        add_once(fm->tied_out, x);
        add_once(tm->tied, y);
      } else if (fm && std::holds_alternative<std::monostate>(to)) {
        add_once(fm->tied_out, fm->notes[f->note]);
      } else if (tm && std::holds_alternative<std::monostate>(from)) {
        add_once(tm->tied, tm->notes[t->note]);
      }
    }
}

}  // namespace score_reader::page_reading
