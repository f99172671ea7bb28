/*
 * Turns places on a staff into MIDI pitches and rewrites a page's playable notes according to the
 * user's edits. For pitches, pitch_frame derives the bar's mapping from music already read nearby,
 * and printed_midi then combines it with the accidental that alter_in_bar finds. For edits,
 * carried_edit builds a change whose reach ends at a bar line, and apply_fixes matches such
 * changes to notes by position through hits. Nothing is kept between calls: the notes in the
 * HiddenMusic passed to apply_fixes are the one thing changed.
 */
#include "score_reader/src/patch_engine/bar_fixes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace score_reader::patch_engine {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;

namespace {

// Wide enough to absorb rounding of stored page fractions, so heads nearer to each other than this
// on both axes count as one point.
constexpr float kSame = 1e-4f;
constexpr int32_t kNatural[7] = {0, 2, 4, 5, 7, 9, 11};

// Rounds towards minus infinity where C++ division rounds towards zero, so steps below C0 land in
// the right octave: -1 gives -1, and letter(-1) is then 6, a B.
int32_t floor_div7(int32_t s) { return s >= 0 ? s / 7 : -((-s + 6) / 7); }
int32_t letter(int32_t s) { return s - 7 * floor_div7(s); }
int32_t natural(int32_t s) { return kNatural[letter(s)]; }
bool same(float a, float b) { return std::fabs(a - b) < kSame; }

// A bar's music as far as it was read: its reading, else its partial reading.
const MeasureMusic* reading(const Measure& m) {
  if (const auto* r = notation::reading_of(m.music)) return r;
  return m.partial ? &*m.partial : nullptr;
}

float space_of(const notation::Staff& s) { return (s.bottom - s.top) / 4; }

// The steps a height lies below the top line, to the nearest step.
std::optional<int32_t> steps_below_top(const notation::Staff& staff, float y) {
  // The negated comparison also turns away NaN, and the bound on steps below keeps the conversion
  // to int32_t in range.
  const double space = space_of(staff);
  if (!(space > 0)) return std::nullopt;
  const double steps = std::round((double(y) - staff.top) / (space / 2));
  if (!(std::fabs(steps) < 1e6)) return std::nullopt;
  return static_cast<int32_t>(steps);
}

// The measure of the staff (with a clef) whose left edge is nearest x, the first in page order
// on ties.
const Measure* nearest_clef(const PageNotation& page, uint64_t staff, float x) {
  const Measure* best = nullptr;
  for (const Measure& m : page.measures)
    if (m.staff == staff && m.clef && (!best || std::fabs(m.x0 - x) < std::fabs(best->x0 - x))) best = &m;
  return best;
}

// An edit reaches its own head and, when it has end_x, the heads at the same height strictly
// between x and end_x. A head on the bar line itself is outside.
bool hits(const musicxml::PitchEdit& e, float x, float y) {
  if (!same(e.y, y)) return false;
  return same(e.x, x) || (e.end_x && e.x < x && x < *e.end_x);
}

}  // namespace

// The closing 12 is there because C0 is MIDI 12. Step 28 gives 12 * 4 + 0 + 12 = 60 with no shift.
int32_t PitchFrame::plain(int32_t step) const { return 12 * floor_div7(step) + natural(step) + shift + 12; }

int32_t current_alter(int32_t step, int32_t midi) {
  // Adding 12 before the second remainder keeps the result in 0 to 11 when midi is below the
  // natural. MIDI 59 on a C gives 11, which folds to -1, a C flat.
  const int32_t a = ((midi - natural(step)) % 12 + 12) % 12;
  return a > 6 ? a - 12 : a;
}

std::optional<PitchFrame> pitch_frame(const PageNotation& page, std::size_t measure) {
  if (measure >= page.measures.size()) return std::nullopt;
  const Measure& m = page.measures[measure];
  if (m.staff >= page.staves.size()) return std::nullopt;
  const notation::Staff& staff = page.staves[m.staff];
  std::vector<const Measure*> near;
  for (const Measure& o : page.measures)
    if (o.staff == m.staff) near.push_back(&o);
  // Nearest bars come first, normally the measure itself at distance 0. The stable sort leaves
  // bars at equal distance in page order.
  std::stable_sort(near.begin(), near.end(), [&](const Measure* a, const Measure* b) {
    return std::fabs(a->x0 - m.x0) < std::fabs(b->x0 - m.x0);
  });
  PitchFrame frame;
  // The key is looked up apart from the pitch calibration below, since the nearest bar with a
  // written key need not be the nearest one with notes.
  for (const Measure* o : near)
    if (const auto* r = reading(*o); r && r->written.key) {
      frame.key = *r->written.key;
      break;
    }
  for (const Measure* o : near) {
    const auto* r = reading(*o);
    if (!r || r->written.steps.empty() || r->notes.empty() || r->heads.empty()) continue;
    // A bar under another clef would give a wrong top line. The test applies only when the measure
    // has a clef of its own to compare.
    if (m.clef && o->clef != m.clef) continue;
    const auto below = steps_below_top(staff, r->heads.front().second);
    if (!below) return std::nullopt;
    const int32_t s = r->written.steps.front(), p = r->notes.front().midi;
    // The first head fixes the top line: a D5 (step 36) printed 2 steps below it makes top 38, an
    // F5. Steps, notes and heads must therefore list the same note first.
    frame.top = s + *below;
    // What is left of the sounding pitch after the written step and its alteration are taken away
    // is the octave shift. Step 36 sounding as MIDI 62 leaves 62 - 60 - 2 - 0 - 12 = -12, so shift
    // is -12.
    const double octaves = double(p - 12 * floor_div7(s) - natural(s) - current_alter(s, p) - 12) / 12;
    frame.shift = static_cast<int32_t>(std::round(octaves)) * 12;
    return frame;
  }
  // Without a usable note, the clef alone gives the top line and the shift. The key found above,
  // or the default one, is kept.
  const Measure* clef = nearest_clef(page, m.staff, m.x0);
  if (!clef) return std::nullopt;
  frame.top = notation::top_line_step(*clef->clef);
  frame.shift = notation::clef_shift(*clef->clef);
  return frame;
}

int32_t alter_in_bar(const Measure& measure, const PitchFrame& frame, int32_t step, float x) {
  if (const auto* r = reading(measure)) {
    // Index i must mean the same note in the three lists, so the scan stops at the shortest.
    const std::size_t n = std::min({r->notes.size(), r->written.steps.size(), r->heads.size()});
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < n; ++i)
      if (r->written.steps[i] == step && r->heads[i].first <= x &&
          (!last || r->heads[i].first >= r->heads[*last].first))
        last = i;
    if (last) return current_alter(step, r->notes[*last].midi);
  }
  return frame.key[static_cast<std::size_t>(letter(step))];
}

std::optional<uint8_t> printed_midi(const PageNotation& page, std::size_t measure, float x, float y) {
  const auto frame = pitch_frame(page, measure);
  if (!frame) return std::nullopt;
  const Measure& m = page.measures[measure];
  const auto below = steps_below_top(page.staves[m.staff], y);
  if (!below) return std::nullopt;
  const int32_t step = frame->top - *below;
  // With top 38, a head 3 steps down is step 35, plain pitch 72. A sharp in force on C makes it
  // 73.
  const int32_t midi = frame->plain(step) + alter_in_bar(m, *frame, step, x);
  if (midi < 0 || midi > 127) return std::nullopt;
  return static_cast<uint8_t>(midi);
}

musicxml::PitchEdit carried_edit(const PageNotation& page, std::size_t page_index, int8_t semitones, float x, float y) {
  musicxml::PitchEdit e;
  e.page = page_index;
  e.x = x;
  e.y = y;
  e.semitones = semitones;
  // Distance is 0 inside a staff and otherwise measured from its nearer edge. On equal distances
  // the first staff stays, and a staff whose height is not a number fails the test.
  std::optional<std::size_t> best;
  float best_distance = 0;
  for (std::size_t s = 0; s < page.staves.size(); ++s) {
    const notation::Staff& st = page.staves[s];
    const float distance = y < st.top ? st.top - y : (y > st.bottom ? y - st.bottom : 0);
    if (!(distance <= 6 * space_of(st))) continue;
    if (!best || distance < best_distance) {
      best = s;
      best_distance = distance;
    }
  }
  if (!best) return e;
  for (const Measure& m : page.measures)
    if (m.staff == *best && m.x0 <= x && x < m.x1) {
      e.end_x = m.x1;
      break;
    }
  return e;
}

// The order matters. Added notes go in first so that the edits reach them too, removals come
// before lengths, and pitch moves come last because they change y, by which the earlier steps find
// their notes. Sorting ends it, as each step can disturb the order.
void apply_fixes(std::size_t page_index, const PageNotation& page, hidden::HiddenMusic& music,
                 const std::vector<musicxml::PitchEdit>& edits, const std::vector<musicxml::AddedNote>& added) {
  auto& notes = music.notes;
  if (!music.bar_starts.empty())
    for (const musicxml::AddedNote& a : added) {
      if (a.page != page_index) continue;
      const auto start = std::find_if(music.bar_starts.begin(), music.bar_starts.end(), [&](const hidden::BarStart& b) {
        return b.staff == a.staff && same(b.x0, a.bar_x);
      });
      if (start == music.bar_starts.end()) continue;
      hidden::HiddenNote n;
      n.staff = a.staff;
      n.page = page_index;
      // An added note's onset counts from the start of its bar, so it needs that bar's entry in
      // bar_starts. Without a match on staff and left edge the note is skipped.
      n.onset = start->onset + a.onset;
      n.dur = a.length;
      n.midi = a.midi;
      n.x = a.x;
      n.y = a.y;
      if (const Measure* c = nearest_clef(page, a.staff, a.bar_x)) n.clef = c->clef;
      notes.push_back(n);
    }

  std::vector<const musicxml::PitchEdit*> mine;
  for (const auto& e : edits)
    if (e.page == page_index) mine.push_back(&e);

  std::erase_if(notes, [&](const hidden::HiddenNote& n) {
    return std::any_of(mine.begin(), mine.end(), [&](const auto* e) { return e->remove && hits(*e, n.x, n.y); });
  });

  for (const auto* e : mine) {
    if (!e->length) continue;
    const auto ref = std::find_if(notes.begin(), notes.end(),
                                  [&](const hidden::HiddenNote& n) { return same(n.x, e->x) && same(n.y, e->y); });
    if (ref == notes.end()) continue;
    // Copied out before the loop, which rewrites the note ref points to along with the others.
    const Frac old = ref->dur, now = *e->length, onset = ref->onset;
    const uint64_t staff = ref->staff;
    const uint8_t voice = ref->voice;
    // The next bar start on this staff limits the shift, so later bars keep their timing. In the
    // last bar there is no limit.
    std::optional<Frac> bar_end;
    for (const auto& b : music.bar_starts)
      if (b.staff == staff && b.onset > onset && (!bar_end || b.onset < *bar_end)) bar_end = b.onset;
    for (auto& n : notes) {
      if (n.staff != staff || n.voice != voice) continue;
      // Notes of the same voice with the same onset and old length form the chord and change
      // together. Lengthening from 1/4 to 1/2 also moves a following onset from 1/4 to 1/2.
      if (n.onset == onset && n.dur == old) {
        n.dur = now;
      } else if (n.onset > onset && (!bar_end || n.onset < *bar_end)) {
        // Two branches keep both differences from being negative, and a shortening stops at zero
        // instead of giving a negative onset.
        if (now >= old)
          n.onset = n.onset + (now - old);
        else
          n.onset = n.onset >= old - now ? n.onset - (old - now) : Frac{};
      }
    }
  }

  if (!mine.empty())
    for (auto& n : notes) {
      int sum = 0;
      const musicxml::PitchEdit* move = nullptr;
      // Every edit is tested against the note's old y before that y is replaced, so several
      // changes to one head add up. Only an edit placed on the head itself moves it; heads reached
      // by carrying change pitch and stay where they are.
      for (const auto* e : mine) {
        if (!hits(*e, n.x, n.y)) continue;
        sum += e->semitones;
        if (!move && e->moved_to && same(e->x, n.x)) move = e;
      }
      if (move) n.y = *move->moved_to;
      // Summed as int and clamped once at the end, so opposite changes cancel even when one alone
      // would leave the MIDI range.
      n.midi = static_cast<uint8_t>(std::clamp(int(n.midi) + sum, 0, 127));
    }

  std::stable_sort(notes.begin(), notes.end(), [](const hidden::HiddenNote& a, const hidden::HiddenNote& b) {
    if (a.onset != b.onset) return a.onset < b.onset;
    if (a.midi != b.midi) return a.midi < b.midi;
    return a.staff < b.staff;
  });
}

}  // namespace score_reader::patch_engine
