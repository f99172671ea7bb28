/*
 * Writes one bar's notes as voices of chords and rests. Each note is first cut at the tied heads
 * inside it, then, where the bar allows, into writable values, and the resulting pieces are
 * grouped into voices together. The first piece that cannot be written ends the work with a reason
 * instead of a partial bar. Cue notes are built separately as a voice of their own and are left
 * out if they cannot be written, without failing the bar.
 */
#include "score_reader/src/assembly/bar.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/assembly/bar_voice.hpp"
#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::assembly {

namespace {

using musicxml::Event;
using musicxml::Sounding;
using musicxml::Voice;
using notation::MeasureMusic;
using notation::NoteEvent;
using voice_writing::Piece;

}  // namespace

std::variant<std::vector<Voice>, Why> voices(const MeasureMusic& music, const TiesOut& ties_out, const BarMarks& marks,
                                             bool alone) {
  const auto& w = music.written;
  notation::Key key{};
  if (w.key) key = *w.key;
  // Each tied head must be claimed by exactly one note. A second claim fails in visit, and a head
  // nobody claimed fails after both loops.
  std::vector<bool> used(music.tied.size(), false);
  std::vector<Piece> pieces;
  auto visit = [&](const NoteEvent& n, std::size_t i, bool held) -> std::optional<Why> {
    const auto& tie_list = held ? ties_out.held : ties_out.notes;
    bool tie_out = i < tie_list.size() && tie_list[i] != 0;
    const auto& head_list = held ? music.held_heads : music.heads;
    notation::Point head = i < head_list.size() ? head_list[i] : notation::Point{-1.0f, -1.0f};
    std::optional<symbols::Notehead> drum;
    if (w.drums) {
      drum = symbols::Notehead{};
      for (const auto& [x, y, h] : *w.drums)
        if (std::fabs(x - head.first) < 1e-5f && std::fabs(y - head.second) < 1e-5f) {
          drum = h;
          break;
        }
    }
    Frac end = n.onset + n.dur;
    struct Entry {
      Frac onset;
      std::optional<Frac> own;
      int32_t step;
    };
    // A note's duration covers its tied continuations, so the chain lists each written head within
    // it. A note at 0 lasting 3/4 with a tied head of 1/4 at 1/2 is written as 1/2 tied to 1/4.
    std::vector<Entry> chain{{n.onset, std::nullopt, held ? w.held_steps[i] : w.steps[i]}};
    for (std::size_t k = 0; k < music.tied.size(); ++k) {
      const NoteEvent& t = music.tied[k];
      if (t.midi != n.midi || !(n.onset < t.onset) || !(t.onset < end)) continue;
      if (used[k] || k >= w.tied_steps.size()) return why(WhyKind::Tie);
      used[k] = true;
      chain.push_back({t.onset, t.dur, w.tied_steps[k]});
    }
    if (chain.size() >= 2)
      std::stable_sort(chain.begin(), chain.end(), [](const Entry& a, const Entry& b) { return a.onset < b.onset; });
    for (std::size_t p = 0; p < chain.size(); ++p) {
      Frac next = p + 1 < chain.size() ? chain[p + 1].onset : end;
      Frac len = next - chain[p].onset;
      // A tied head's own duration must reach exactly to the next head or the note's end, or the
      // tie does not add up.
      if (chain[p].own && *chain[p].own != len) return why(WhyKind::Tie);
      Sounding s;
      s.midi = n.midi;
      s.step_number = chain[p].step;
      s.notehead = drum;
      s.tie_start = p + 1 < chain.size() || tie_out;
      // A held note comes in from the bar before, so its first piece ends a tie, unless the bar is
      // taken alone.
      s.tie_stop = p > 0 || (held && !alone);
      // Marks go on the first head of a note that starts here, so tied continuations do not repeat
      // them.
      if (p == 0 && !held) voice_writing::mark(s, music, marks, i, key);
      if (auto v = value_of(len)) {
        pieces.push_back({std::move(s), *v, chain[p].onset, len, n.voice});
        continue;
      }
      if (!w.unbarred) return why(WhyKind::Length, len);
      auto parts = split(len);
      if (!parts) return why(WhyKind::Length, len);
      Frac at = chain[p].onset;
      for (std::size_t q = 0; q < parts->size(); ++q) {
        // Only the first part keeps the marks. Later parts copy just pitch, step and notehead and
        // are tied to the part before; the last one passes on the tie of the whole.
        Sounding piece = q == 0 ? s : Sounding{};
        if (q > 0) {
          piece.midi = s.midi;
          piece.step_number = s.step_number;
          piece.notehead = s.notehead;
          piece.tie_stop = true;
        }
        if (q + 1 < parts->size())
          piece.tie_start = true;
        else
          piece.tie_start = s.tie_start;
        Frac l = (*parts)[q].sounding();
        pieces.push_back({std::move(piece), (*parts)[q], at, l, n.voice});
        at = at + l;
      }
    }
    return std::nullopt;
  };
  // visit indexes the steps without a check, so the shorter list sets the limit, here and for the
  // held notes.
  std::size_t notes = std::min(music.notes.size(), w.steps.size());
  for (std::size_t i = 0; i < notes; ++i)
    if (auto f = visit(music.notes[i], i, false)) return *f;
  std::size_t held = std::min(music.held.size(), w.held_steps.size());
  for (std::size_t i = 0; i < held; ++i)
    if (auto f = visit(music.held[i], i, true)) return *f;
  if (std::find(used.begin(), used.end(), false) != used.end()) return why(WhyKind::Tie);
  if (pieces.empty()) {
    // A cue over a bar the player rests through is written beside the bar's rest.
    std::vector<Voice> rest{Voice{whole_bar_rest(music.length)}};
    if (!music.cues.empty())
      if (auto cue = cue_voice(music, key)) rest.push_back(std::move(*cue));
    return rest;
  }
  auto written = voice_writing::voices_of(std::move(pieces), music.length);
  if (written.index() == 0 && !music.cues.empty()) {
    // A staff writes at most four voices; the cue line takes the next one free, if any.
    auto& list = std::get<0>(written);
    if (list.size() < 4)
      if (auto cue = cue_voice(music, key)) list.push_back(std::move(*cue));
  }
  return written;
}

// Expects cues in onset order, with at as the end of what is written so far. In a bar of length 1,
// a cue at 1/4 lasting 1/4 gives a gap to 1/4, the cue, then a gap from 1/2 to 1. Without cues the
// result would be one long gap, so callers check for that first.
std::optional<Voice> cue_voice(const MeasureMusic& music, const notation::Key& key) {
  Voice out;
  Frac at;
  auto gap_to = [&](Frac to) {
    if (!(at < to)) return;
    musicxml::Event gap;
    gap.cue = true;
    gap.written = musicxml::WrittenKind::None;
    gap.onset = at;
    gap.duration = to - at;
    out.push_back(gap);
  };
  for (std::size_t i = 0; i < music.cues.size();) {
    const notation::Cue& first = music.cues[i];
    // A cue starting before the previous one has ended cannot share this single voice.
    if (first.onset < at) return std::nullopt;
    auto value = value_of(first.dur);
    if (!value) return std::nullopt;
    gap_to(first.onset);
    musicxml::Event e;
    e.cue = true;
    e.onset = first.onset;
    e.duration = first.dur;
    set_value(e, value);
    // Cues with the same onset form one chord; i moves past them here, which is why the outer loop
    // has no step.
    for (; i < music.cues.size() && music.cues[i].onset == first.onset; ++i) {
      if (!(music.cues[i].dur == first.dur)) return std::nullopt;
      musicxml::Sounding s;
      s.step_number = musicxml::step_of(music.cues[i].midi, key);
      s.midi = music.cues[i].midi;
      e.notes.push_back(s);
    }
    at = first.onset + first.dur;
    out.push_back(std::move(e));
  }
  // Cues running past the end of the bar void the whole voice; otherwise the remaining time is
  // filled.
  if (music.length < at) return std::nullopt;
  gap_to(music.length);
  return out;
}

}  // namespace score_reader::assembly
