/*
 * Offers special ways to read a bar, for use where a plain split into voices may not do. The first
 * group runs two_voices in a given mode and answers only when exactly one reading comes out;
 * silent_layer does the same after taking out one rest at a time. The last function, timeline,
 * ignores voices at first: it gives each column the next moment at which something ends, checks
 * that the bar closes at L, and only then deals the items out to voices.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "score_reader/src/staff_reading/separation.hpp"
#include "score_reader/src/staff_reading/separation_steps.hpp"

namespace score_reader::staff_reading {

namespace {

Accept exact_test(std::optional<Frac> expected) {
  return [expected](Frac t) { return !expected || t == *expected; };
}

std::optional<Reading> only(std::vector<Reading> found) {
  // Two or more readings count as no answer, just like none, so no caller has to choose between
  // them.
  if (found.size() != 1) return std::nullopt;
  return std::move(found[0]);
}

std::optional<Reading> narrow(Items items, std::optional<Frac> expected, const PitchMap& pitch, float sp,
                              std::size_t most, uint8_t mode, const HeadAt* heads) {
  auto unstemmed = unstemmed_of(items);
  if (unstemmed.size() > most) return std::nullopt;
  bool up = false, down = false;
  for (const Item* it : items)
    if (it->is_chord() && it->up) (*it->up ? up : down) = true;
  // Two voices are looked for only where both stem directions occur; a chord without a stem
  // direction proves neither.
  if (!up || !down) return std::nullopt;
  return only(two_voices(items, unstemmed, expected, exact_test(expected), sp * 0.5f, pitch, mode, heads));
}

}  // namespace

std::optional<Reading> early_stop(Items items, std::optional<Frac> expected, const PitchMap& pitch, const HeadAt& heads,
                                  float sp) {
  return narrow(items, expected, pitch, sp, 10, 5, &heads);
}
std::optional<Reading> late_entry(Items items, std::optional<Frac> expected, const PitchMap& pitch, const HeadAt& heads,
                                  float sp) {
  return narrow(items, expected, pitch, sp, 10, 4, &heads);
}
std::optional<Reading> sharing_rests(Items items, std::optional<Frac> expected, const PitchMap& pitch, float sp) {
  return narrow(items, expected, pitch, sp, 6, 3, nullptr);
}

std::optional<Reading> silent_layer(Items items, std::optional<Frac> expected, const PitchMap& pitch, float sp) {
  float tol = sp * 0.5f;
  std::vector<Reading> common;
  for (std::size_t r = 0; r < items.size(); ++r) {
    const Item* rest = items[r];
    if (rest->is_chord() || rest->whole_rest()) continue;
    bool up = false, down = false;
    for (const Item* it : items)
      if (it->is_chord() && it->up && std::fabs(it->x - rest->x) < tol) (*it->up ? up : down) = true;
    if (!up || !down) continue;
    std::vector<const Item*> rest_of;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (i != r) rest_of.push_back(items[i]);
    auto unstemmed = unstemmed_of(rest_of);
    // Every free item doubles the assignments: beyond the cap there is no reading.
    if (unstemmed.size() > silent_layer_most) return std::nullopt;
    for (Reading& c : two_voices(rest_of, unstemmed, expected, exact_test(expected), tol, pitch, 0))
      add_unique(common, std::move(c));
  }
  // Uniqueness is judged over all the rests tried: if leaving out one rest gives a different
  // reading from leaving out another, there is no answer.
  return only(std::move(common));
}

std::vector<Reading> timeline(Items items, Frac L, const PitchMap& pitch, float tol, Items between_beamed) {
  std::vector<Reading> out;
  if (items.empty() || items.size() > 48) return out;
  auto sorted = sorted_copy(items);
  std::vector<std::vector<const Item*>> columns;
  for (const Item* it : sorted) {
    // The distance is taken from the column's first item, so a column cannot creep along. With tol
    // 1, items at 0, 0.8 and 1.6 make two columns, the last item starting its own.
    if (!columns.empty() && it->x - columns.back()[0]->x < tol)
      columns.back().push_back(it);
    else
      columns.push_back({it});
  }
  for (std::size_t c = 1; c < columns.size(); ++c)
    for (const Item* it : columns[c])
      if (it->whole_rest()) return out;
  auto twins = [](const Item* a, const Item* b) {
    return a->is_chord() == b->is_chord() && a->dur == b->dur && a->up == b->up;
  };
  std::vector<std::size_t> gaps;
  for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
    float right = columns[c][0]->x;
    for (const Item* it : columns[c]) right = std::max(right, it->x);
    bool twin = false;
    for (const Item* a : columns[c])
      for (const Item* b : columns[c + 1]) twin |= twins(a, b);
    auto apart = [&](const std::vector<const Item*>& col) {
      return col.size() == 1 &&
             std::find(between_beamed.begin(), between_beamed.end(), col[0]) != between_beamed.end();
    };
    // Close columns may be one moment printed with an offset. They stay apart if they hold items
    // of equal kind, value and stem, or if either is a lone item from between_beamed.
    if (columns[c + 1][0]->x - right < 3.2f * tol && !twin && !apart(columns[c]) && !apart(columns[c + 1]))
      gaps.push_back(c);
  }
  if (gaps.size() > 8) return out;
  // Each bit decides whether one close pair is joined, so 8 gaps give at most 256 groupings; mask
  // 0 keeps every column separate.
  for (uint32_t mask = 0; mask < (1u << gaps.size()); ++mask) {
    std::vector<std::vector<const Item*>> groups;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // For c of 0 the subtraction wraps to a huge value that gaps cannot contain, and the test
      // for c > 0 rules out a join as well.
      auto g = std::find(gaps.begin(), gaps.end(), c - 1);
      bool join = c > 0 && g != gaps.end() && ((mask >> (g - gaps.begin())) & 1);
      if (join)
        groups.back().insert(groups.back().end(), columns[c].begin(), columns[c].end());
      else
        groups.push_back(columns[c]);
    }
    std::vector<Frac> ends, onsets;
    bool ok = true;
    for (std::size_t g = 0; g < groups.size() && ok; ++g) {
      Frac on;
      if (g > 0) {
        // A group starts at the earliest end after the previous onset. If the first group has
        // items ending at 1/4 and 1/2, the second starts at 1/4; if that one ends at 1/2, the
        // third starts there.
        std::optional<Frac> next;
        for (Frac e : ends)
          if (e > onsets.back() && (!next || e < *next)) next = e;
        if (!next) {
          ok = false;
          break;
        }
        on = *next;
      }
      onsets.push_back(on);
      for (const Item* it : groups[g]) {
        auto e = it->whole_rest() ? std::optional<Frac>(L) : Frac::checked_add(on, it->dur);
        if (!e)
          ok = false;
        else
          ends.push_back(*e);
      }
    }
    if (!ok) continue;
    Frac latest;
    for (Frac e : ends) latest = std::max(latest, e, FracLess{});
    if (!(latest == L)) continue;
    // An end inside the bar where nothing starts would leave a voice hanging, so the grouping is
    // refused.
    for (Frac e : ends)
      if (!(e == L) && std::find(onsets.begin(), onsets.end(), e) == onsets.end()) ok = false;
    if (!ok) continue;
    struct Slot {
      Frac dur;
      std::optional<bool> up;
      std::vector<const Item*> items;
    };
    std::vector<std::pair<Frac, std::optional<bool>>> voices;
    Reading r{L, {}};
    for (std::size_t g = 0; g < groups.size() && ok; ++g) {
      std::vector<Slot> slots;
      for (const Item* it : groups[g]) {
        Slot* joined = nullptr;
        // Chords of one group with the same stem direction and value merge into one slot. Rests
        // and stemless chords each keep their own.
        if (it->is_chord() && it->up)
          for (Slot& s : slots)
            if (s.up == it->up && s.dur == it->dur && !s.items.empty() && s.items[0]->is_chord()) joined = &s;
        if (joined)
          joined->items.push_back(it);
        else
          slots.push_back({it->whole_rest() ? L : it->dur, it->is_chord() ? it->up : std::nullopt, {it}});
      }
      std::vector<bool> used(voices.size(), false);
      for (const Slot& s : slots) {
        std::optional<std::size_t> pick;
        // Only a voice that ends exactly at this onset can continue. The first pass skips voices
        // of the opposite stem direction; the second takes any that is free, before a new voice is
        // opened.
        for (int pass = 0; pass < 2 && !pick; ++pass)
          for (std::size_t v = 0; v < voices.size() && !pick; ++v) {
            if (used[v] || !(voices[v].first == onsets[g])) continue;
            if (pass == 0 && voices[v].second && s.up && *voices[v].second != *s.up) continue;
            pick = v;
          }
        if (!pick) {
          voices.push_back({onsets[g], std::nullopt});
          used.push_back(false);
          pick = voices.size() - 1;
        }
        if (*pick > 255) {
          ok = false;
          break;
        }
        used[*pick] = true;
        auto e = Frac::checked_add(onsets[g], s.dur);
        if (!e) {
          ok = false;
          break;
        }
        voices[*pick].first = *e;
        if (!voices[*pick].second) voices[*pick].second = s.up;
        for (const Item* it : s.items)
          for (std::size_t h : it->heads()) {
            auto p = pitch.find(h);
            if (p == pitch.end()) {
              ok = false;
              break;
            }
            r.notes.push_back(Timed{NoteEvent{p->second, onsets[g], s.dur, uint8_t(*pick)}, h, it->twin(h)});
          }
      }
    }
    if (!ok) continue;
    sort_notes(r.notes);
    // Different groupings can produce the same notes; keeping both would make the bar look
    // ambiguous.
    if (std::none_of(out.begin(), out.end(), [&](const Reading& o) { return same_events(o.notes, r.notes); }))
      out.push_back(std::move(r));
  }
  return out;
}

}  // namespace score_reader::staff_reading
