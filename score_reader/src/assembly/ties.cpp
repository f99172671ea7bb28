/*
 * Rewrites a bar whose tied heads were read as separate notes into one where each chain is a
 * single long note. ties_joined first marks on working items which heads arrive from the bar
 * before and which join an earlier note, then rebuilds the bar's lists from those items. join_ties
 * applies this to every reading of the pages.
 */
#include "score_reader/src/assembly/ties.hpp"

#include <algorithm>
#include <numeric>

namespace score_reader::assembly {

namespace {

using notation::NoteEvent;

struct Item {
  NoteEvent now;   // the note as it is written: a chain of tied heads joined into one
  NoteEvent read;  // the head as the reading gave it
  bool held = false;
  bool removed = false;    // joined to the note before it
  bool arrives = false;    // tied from the bar before: becomes a held note
  bool tie_ends = false;   // its tie ended within the bar
  std::size_t last = 0;    // the chain's last head (for a chain's first)
  std::size_t source = 0;  // index in `notes` or `held`
};

}  // namespace

std::optional<notation::MeasureMusic> ties_joined(const notation::MeasureMusic& music) {
  if (music.tied.empty()) return std::nullopt;
  const notation::Written& w = music.written;
  std::vector<Item> items;
  for (std::size_t i = 0; i < music.notes.size(); ++i) items.push_back({music.notes[i], music.notes[i], false});
  for (std::size_t i = 0; i < music.held.size(); ++i) items.push_back({music.held[i], music.held[i], true});
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Items hold the notes first and the held notes after them, so an item index below
    // notes.size() is also the note's index in the bar.
    items[i].last = i;
    items[i].source = items[i].held ? i - music.notes.size() : i;
  }
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Heads are joined from left to right, because a chain grows as it goes. For quarters at 0, 1/4
  // and 1/2, joining the second stretches the first to 1/2, which is where the third then finds
  // its end.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return items[a].read.onset < items[b].read.onset; });
  // Each entry of `tied` accounts for one head only, so two equal notes need two entries.
  std::vector<bool> claimed(music.tied.size(), false);
  std::vector<std::optional<int32_t>> tied_step(music.tied.size());
  bool changed = false;
  for (std::size_t x : order) {
    if (items[x].held) continue;
    std::optional<std::size_t> k;
    for (std::size_t t = 0; t < music.tied.size() && !k; ++t)
      if (!claimed[t] && music.tied[t] == items[x].read) k = t;
    if (!k) continue;
    const NoteEvent& n = items[x].read;
    // A tied head at the start of the bar has no earlier note here to join, so its tie must come
    // from the bar before.
    if (n.onset.num == 0) {
      items[x].arrives = true;
      claimed[*k] = true;
      changed = true;
      continue;
    }
    std::optional<std::size_t> head;
    // The grown span `now` is compared, not the head as read, and held notes and arrivals can be
    // extended too. With no note ending at this onset the head stays a note of its own.
    for (std::size_t e = 0; e < items.size() && !head; ++e)
      if (e != x && !items[e].removed && items[e].now.midi == n.midi &&
          items[e].now.onset + items[e].now.dur == n.onset)
        head = e;
    if (!head) continue;
    items[*head].now.dur = items[*head].now.dur + n.dur;
    // The chain's previous last head now ties to this one inside the bar, so its entry in
    // `tied_out` has to go later.
    items[items[*head].last].tie_ends = true;
    items[*head].last = x;
    items[x].removed = true;
    claimed[*k] = true;
    if (x < w.steps.size()) tied_step[*k] = w.steps[x];
    changed = true;
  }
  if (!changed) return std::nullopt;
  // The copy keeps the held lists, to which arrivals are appended; the lists cleared below are
  // refilled with the surviving notes.
  notation::MeasureMusic out = music;
  out.notes.clear();
  out.heads.clear();
  out.written.steps.clear();
  out.ornaments.clear();
  out.graces.clear();
  out.tied.clear();
  out.written.tied_steps.clear();
  out.tied_out.clear();
  // Stays empty for joined and arriving notes, so ornaments and graces on them are left out below.
  std::vector<std::optional<std::size_t>> new_index(music.notes.size());
  std::vector<std::size_t> head_of(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) head_of[i] = i;
  // A joined head belongs to the note whose span now covers it.
  for (std::size_t x : order)
    if (items[x].removed)
      for (std::size_t e = 0; e < items.size(); ++e)
        if (!items[e].removed && items[e].now.midi == items[x].read.midi && items[e].now.onset < items[x].read.onset &&
            items[x].read.onset < items[e].now.onset + items[e].now.dur)
          head_of[x] = e;
  for (std::size_t i = 0; i < music.notes.size(); ++i) {
    const Item& it = items[i];
    if (it.removed) continue;
    // An arrival takes its head and step along to the held lists. Its `now` includes any heads
    // joined to it.
    if (it.arrives) {
      out.held.push_back(it.now);
      if (i < music.heads.size()) out.held_heads.push_back(music.heads[i]);
      if (i < w.steps.size()) out.written.held_steps.push_back(w.steps[i]);
      continue;
    }
    new_index[i] = out.notes.size();
    out.notes.push_back(it.now);
    if (i < music.heads.size()) out.heads.push_back(music.heads[i]);
    if (i < w.steps.size()) out.written.steps.push_back(w.steps[i]);
  }
  // Appending left the original held notes at their old indexes, so their lengthened forms can be
  // written back in place.
  for (std::size_t i = music.notes.size(); i < items.size(); ++i) out.held[items[i].source] = items[i].now;
  for (const auto& [i, o] : music.ornaments)
    if (i < new_index.size() && new_index[i]) out.ornaments.push_back({*new_index[i], o});
  for (const notation::Grace& g : music.graces)
    if (g.note < new_index.size() && new_index[g.note]) {
      notation::Grace h = g;
      h.note = *new_index[g.note];
      out.graces.push_back(h);
    }
  for (std::size_t t = 0; t < music.tied.size(); ++t) {
    if (claimed[t] && !tied_step[t]) continue;  // an arrival, now held
    // Joined heads stay listed in `tied`, with the step of the note they were read from where
    // there is one, as that note is gone from the bar.
    out.tied.push_back(music.tied[t]);
    if (tied_step[t])
      out.written.tied_steps.push_back(*tied_step[t]);
    else if (t < w.tied_steps.size())
      out.written.tied_steps.push_back(w.tied_steps[t]);
  }
  // A tie over the bar line must name the whole joined note. For heads at 1/2 and 3/4 of a quarter
  // each, both in `tied_out`, the first entry is dropped and the second becomes the note at 1/2
  // lasting 1/2.
  for (const NoteEvent& o : music.tied_out) {
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < items.size() && !at; ++i)
      if (items[i].read == o) at = i;
    // An entry that equals no note read is passed on unchanged.
    if (!at) {
      out.tied_out.push_back(o);
      continue;
    }
    if (items[*at].tie_ends) continue;  // the tie ended within the bar
    const NoteEvent& whole = items[head_of[*at]].now;
    // Several entries can lead to the same joined note, which is listed once.
    if (std::find(out.tied_out.begin(), out.tied_out.end(), whole) == out.tied_out.end()) out.tied_out.push_back(whole);
  }
  return out;
}

bool join_ties(notation::EditedPages& pages) {
  bool any = false;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (std::size_t i = 0; i < pages[p].measures.size(); ++i) {
      const notation::MeasureMusic* r = notation::reading_of(pages[p].measures[i].music);
      if (!r) continue;
      auto joined = ties_joined(*r);
      if (!joined) continue;
      pages.edit(p).measures[i].music = notation::Ok{std::move(*joined)};
      any = true;
    }
  return any;
}

}  // namespace score_reader::assembly
