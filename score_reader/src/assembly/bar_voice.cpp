// The voices of a bar written from their pieces: in each, rests fill the gaps, chords gather the
// pieces of one onset, and tuplet brackets open and close (bar_voice.hpp).
#include "score_reader/src/assembly/bar_voice.hpp"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace score_reader::assembly {

using musicxml::Event;
using musicxml::Voice;
using voice_writing::Piece;

namespace {

// One event and the value it is written with (none for an unwritable whole-bar rest).
struct Step {
  Event event;
  std::optional<Value> value;
};

Step rest_step(Frac onset, const Value& v) {
  Step s;
  s.event.onset = onset;
  s.event.duration = v.sounding();
  s.value = v;
  return s;
}

// Fills the gap with rests, or reports the gap's length when rests cannot write it.
std::optional<Why> pad(std::vector<Step>& out, Frac from, Frac to) {
  auto r = rests(from, to);
  if (!r) return why(WhyKind::Length, to - from);
  for (const auto& [at, v] : *r) out.push_back(rest_step(at, v));
  return std::nullopt;
}

// Runs in two passes: the first lays chords and rests end to end, the second brackets tuplets. The
// second needs the rests in place, since a rest can belong to a tuplet.
std::variant<Voice, Why> one_voice(std::vector<Piece> pieces, Frac bar) {
  // Sorting by onset puts the notes of a chord side by side, lowest pitch first.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    if (a.onset != b.onset) return a.onset < b.onset;
    return a.sounding.midi < b.sounding.midi;
  });
  std::vector<Step> steps;
  // The end of what is written so far. In a bar of 1, pieces at 0 (length 1/4) and 1/2 (length
  // 1/2) leave the cursor at 1/4, so a rest fills up to 1/2.
  Frac cursor{0, 1};
  for (std::size_t i = 0; i < pieces.size();) {
    std::size_t j = i + 1;
    while (j < pieces.size() && pieces[j].onset == pieces[i].onset) ++j;
    // A chord is one event with one value, so notes that start together but differ in length or
    // value cannot share the voice.
    for (std::size_t k = i + 1; k < j; ++k)
      if (pieces[k].length != pieces[i].length || !(pieces[k].value == pieces[i].value)) return why(WhyKind::Overlap);
    if (pieces[i].onset < cursor) return why(WhyKind::Overlap);
    if (pieces[i].onset > cursor)
      if (auto w = pad(steps, cursor, pieces[i].onset)) return *w;
    Step s;
    // A written note is large and a long score writes hundreds of thousands: each chord's list is
    // sized once to its notes.
    s.event.notes.reserve(j - i);
    // Only the soundings are moved out; onset, length and value of the pieces are still read
    // below.
    for (std::size_t k = i; k < j; ++k) s.event.notes.push_back(std::move(pieces[k].sounding));
    s.event.onset = pieces[i].onset;
    s.event.duration = pieces[i].length;
    s.value = pieces[i].value;
    steps.push_back(std::move(s));
    cursor = pieces[i].onset + pieces[i].length;
    i = j;
  }
  if (cursor > bar) return why(WhyKind::Overlap);
  if (cursor < bar)
    if (auto w = pad(steps, cursor, bar)) return *w;
  // Tuplet brackets.
  std::optional<Ratio> open;
  std::size_t first = 0;
  Frac sum{0, 1};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Step& s = steps[i];
    if (!s.value) {
      if (open) return why(WhyKind::Tuplet);
      continue;
    }
    // A plain value inside an open bracket, such as a filling rest, is rewritten in the bracket's
    // ratio; outside one it needs nothing.
    if (!s.value->tuplet) {
      if (!open) continue;
      auto t = in_tuplet(*open, s.event.duration);
      if (!t) return why(WhyKind::Tuplet);
      s.value = t;
    } else if (open && s.value->tuplet != open) {
      return why(WhyKind::Tuplet);
    }
    if (!open) {
      open = s.value->tuplet;
      first = i;
      sum = Frac{0, 1};
    }
    sum = sum + s.value->dotted();
    // The bracket closes once the written sum divided by the ratio's first number is a power of
    // two or one over it. In 3:2 with values of 1/8, one gives 1/24 and two give 1/12, while three
    // give 1/8 and close it. A quarter and an eighth also sum to 3/8 and close.
    Frac q = frac_div(sum, Frac::make(open->first, 1));
    if ((q.num == 1 && std::has_single_bit(q.den)) || (q.den == 1 && std::has_single_bit(q.num))) {
      // A single value can complete a tuplet by itself, and then carries both ends of the bracket.
      if (first == i) {
        s.event.tuplet_bracket = musicxml::TupletBracket::StartStop;
      } else {
        steps[first].event.tuplet_bracket = musicxml::TupletBracket::Start;
        s.event.tuplet_bracket = musicxml::TupletBracket::Stop;
      }
      open.reset();
    }
  }
  // A tuplet must finish within its bar and voice.
  if (open) return why(WhyKind::Tuplet);
  Voice v;
  v.reserve(steps.size());
  for (Step& s : steps) {
    set_value(s.event, s.value);
    v.push_back(std::move(s.event));
  }
  return v;
}

}  // namespace

// The map keeps voice numbers ascending. The first voice that fails decides the result, and no
// pieces at all give an empty list rather than a bar of rests.
std::variant<std::vector<Voice>, Why> voice_writing::voices_of(std::vector<Piece>&& pieces, Frac bar) {
  std::map<uint8_t, std::vector<Piece>> by_voice;
  for (Piece& p : pieces) by_voice[p.voice].push_back(std::move(p));
  std::vector<Voice> out;
  for (auto& [n, list] : by_voice) {
    auto v = one_voice(std::move(list), bar);
    if (v.index() == 1) return std::get<1>(v);
    out.push_back(std::move(std::get<0>(v)));
  }
  return out;
}

// Without a value just the written kind is set; value and dots stay as they were.
void set_value(Event& e, const std::optional<Value>& v) {
  if (!v) {
    e.written = musicxml::WrittenKind::None;
    return;
  }
  // The cast relies on base and NoteValue numbering the note values alike.
  e.value = static_cast<musicxml::NoteValue>(v->base);
  e.dots = v->dots;
  if (v->tuplet) {
    e.written = musicxml::WrittenKind::Tuplet;
    e.actual_notes = v->tuplet->first;
    e.normal_notes = v->tuplet->second;
  } else {
    e.written = musicxml::WrittenKind::Plain;
    e.actual_notes = e.normal_notes = 0;
  }
}

// The rest keeps its full duration even when no single value can write that length; it is then
// marked as having no written value.
Event whole_bar_rest(Frac length) {
  Event e;
  e.onset = Frac{0, 1};
  e.duration = length;
  e.measure_rest = true;
  set_value(e, value_of(length));
  return e;
}

}  // namespace score_reader::assembly
