// Choosing the reading written for each staff bar, its tier, and the user's edits applied to it.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "score_reader/src/musicxml/choose_edits.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/musicxml/xml_lines.hpp"

namespace score_reader::musicxml {

using notation::Measure;
using notation::MeasureMusic;
using notation::NoteEvent;
using notation::PageNotation;
using notation::Unplayable;

using edits::apply_edits;
using edits::sort_notes;

namespace {

// Notes with the same onset and length form a chord and may share a voice, so they do not count as
// overlapping. Nor do notes that only touch: a quarter at 0 and another at 1/4.
bool overlaps(const NoteEvent& a, Frac onset, Frac dur) {
  if (a.onset == onset && a.dur == dur) return false;
  return a.onset < onset + dur && onset < a.onset + a.dur;
}

std::optional<uint64_t> system_of(const PageNotation& p, std::size_t staff) {
  if (staff >= p.staves.size()) return std::nullopt;
  return p.staves[staff].system;
}

// The bars on other staves of the same system that share more than half the wider bar's width.
std::vector<const Measure*> beside(const PageNotation& page, const Measure& m, bool half_of_larger) {
  std::vector<const Measure*> out;
  auto sys = system_of(page, m.staff);
  if (!sys) return out;
  for (const Measure& o : page.measures) {
    if (o.staff == m.staff || system_of(page, o.staff) != sys) continue;
    float overlap = std::min(o.x1, m.x1) - std::max(o.x0, m.x0);
    // Measuring against the wider bar asks for bars of similar extent; measuring against this bar
    // alone also accepts a much wider one. A bar 0.1 wide under one 0.3 wide overlaps by 0.1,
    // which fails against 0.15 but passes against 0.05.
    float w = half_of_larger ? std::max(o.x1 - o.x0, m.x1 - m.x0) : (m.x1 - m.x0);
    if (overlap > w / 2) out.push_back(&o);
  }
  return out;
}

bool full_written(const Measure& m) {
  const MeasureMusic* r = notation::reading_of(m.music);
  return r && r->written.key && r->written.meter && r->written.clef;
}

// A bar read with its key and clef, which the reader gives every bar it reads; it names a meter
// only where a reading carries one.
bool keyed_written(const Measure& m) {
  const MeasureMusic* r = notation::reading_of(m.music);
  return r && r->written.key && r->written.clef;
}

// The Written a bar may borrow its key, meter and clef from: the nearest bar by `lends`, on the
// bar's own staff of the page first, then along its part line.
const notation::Written* borrowed_by(const Pages& pages, std::size_t page, const Measure& m,
                                     bool (*lends)(const Measure&)) {
  const PageNotation& here = pages[page];
  std::vector<const Measure*> same;
  for (const Measure& o : here.measures)
    if (o.staff == m.staff && lends(o)) same.push_back(&o);
  // Nearness is the distance between left edges, on either side of the bar.
  std::stable_sort(same.begin(), same.end(), [&](const Measure* a, const Measure* b) {
    return std::fabs(a->x0 - m.x0) < std::fabs(b->x0 - m.x0);
  });
  if (!same.empty()) return &notation::reading_of(same.front()->music)->written;
  // The part line: the staff of the same rank in its system, on every system of every page.
  auto sys = system_of(here, m.staff);
  if (!sys) return nullptr;
  // The rank is the number of staves above this one in the list that belong to the same system; it
  // picks the matching staff in the other systems.
  std::size_t rank = 0;
  for (std::size_t s = 0; s < m.staff && s < here.staves.size(); ++s)
    if (here.staves[s].system == *sys) ++rank;
  struct Line {
    std::size_t page;
    uint64_t system;
    std::vector<const Measure*> bars;
  };
  std::vector<Line> lines;
  std::size_t mine = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    std::vector<uint64_t> systems;
    for (const auto& st : pages[p].staves)
      if (std::find(systems.begin(), systems.end(), st.system) == systems.end()) systems.push_back(st.system);
    std::sort(systems.begin(), systems.end());
    for (uint64_t y : systems) {
      // In a system with too few staves the index stays at SIZE_MAX, which matches no bar, so the
      // line is left empty and the search passes over it.
      std::size_t r = 0, staff = SIZE_MAX;
      for (std::size_t s = 0; s < pages[p].staves.size(); ++s)
        if (pages[p].staves[s].system == y && r++ == rank) {
          staff = s;
          break;
        }
      Line line{p, y, {}};
      for (const Measure& o : pages[p].measures)
        if (o.staff == staff) line.bars.push_back(&o);
      std::stable_sort(line.bars.begin(), line.bars.end(), [](auto* a, auto* b) { return a->x0 < b->x0; });
      if (p == page && y == *sys) mine = lines.size();
      lines.push_back(std::move(line));
    }
  }
  // Earlier systems come first, read backwards from the end of the one just before, so the latest
  // earlier bar wins. Only when none lends does the search go forward.
  for (std::size_t l = mine; l-- > 0;)
    for (auto it = lines[l].bars.rbegin(); it != lines[l].bars.rend(); ++it)
      if (lends(**it)) return &notation::reading_of((*it)->music)->written;
  for (std::size_t l = mine; l < lines.size(); ++l)
    for (const Measure* o : lines[l].bars)
      if (lends(*o)) return &notation::reading_of(o->music)->written;
  return nullptr;
}


// A bar that names key, meter and clef lends them; when no bar of the score names all three (the
// reader names the meter of few bars, if any), the nearest bar with a key and a clef lends those, so
// that a bar written from its partial reading or its notes placed by eye is not left keyless.
const notation::Written* borrowed(const Pages& pages, std::size_t page, const Measure& m) {
  // The whole part line is searched for a bar naming all three before a nearer bar with only key
  // and clef is considered.
  if (const notation::Written* w = borrowed_by(pages, page, m, full_written)) return w;
  return borrowed_by(pages, page, m, keyed_written);
}

}  // namespace

// The result is 7 * octave + letter, the step number that spell later reduces to its letter. A
// letter the key already gives this pitch comes first: with F sharp in the key, MIDI 66 finds
// letter 3, alteration 1 and octave 4, so 31.
int32_t step_of(uint8_t midi, const notation::Key& key) {
  int c = midi % 12;
  int letter = -1;
  for (int l = 0; l < 7; ++l)
    if (((xml::kNatural[l] + key[l]) % 12 + 12) % 12 == c) {
      letter = l;
      break;
    }
  if (letter < 0) {
    auto nat = std::find(xml::kNatural.begin(), xml::kNatural.end(), c);
    if (nat != xml::kNatural.end()) {
      letter = int(nat - xml::kNatural.begin());
    } else {
      // A black key outside the key signature is spelled as a sharp when the key's alterations add
      // up to zero or more, otherwise as a flat: MIDI 61 becomes C sharp or D flat.
      int sum = std::accumulate(key.begin(), key.end(), 0);
      // Black keys 1, 3, 6, 8, 10: the letter below (sharp) or above (flat).
      static constexpr int below[12] = {0, 0, 0, 1, 0, 0, 3, 0, 4, 0, 5, 0};
      static constexpr int above[12] = {0, 1, 0, 2, 0, 0, 4, 0, 5, 0, 6, 0};
      letter = sum >= 0 ? below[c] : above[c];
    }
  }
  int alter = ((c - xml::kNatural[letter]) % 12 + 12) % 12;
  // Folding the difference into -5 to 6 keeps spellings that cross the octave right. B sharp at
  // MIDI 60 has alteration 1, so 60 - 11 - 1 = 48 gives octave 3, not 4.
  if (alter > 6) alter -= 12;
  int v = int(midi) - xml::kNatural[letter] - alter;
  // The division rounds down for negative values too, where plain integer division would round
  // towards zero.
  int octave = (v >= 0 ? v / 12 : -((-v + 11) / 12)) - 1;
  return 7 * octave + letter;
}

// Gives the lowest voice in which the span overlaps nothing, so a note may join a chord of the
// same onset and length. If all 256 voices are taken it falls back to 0.
uint8_t free_voice(std::span<const NoteEvent> notes, Frac onset, Frac dur) {
  for (int v = 0; v <= 255; ++v) {
    bool taken = std::any_of(notes.begin(), notes.end(),
                             [&](const NoteEvent& n) { return n.voice == v && overlaps(n, onset, dur); });
    if (!taken) return uint8_t(v);
  }
  return 0;
}

void revoiced_beside(base::SlimList<NoteEvent>& notes, std::span<const NoteEvent> beside) {
  std::vector<std::size_t> order(notes.size());
  std::iota(order.begin(), order.end(), 0);
  // Indices are sorted rather than the notes, because the lists of steps and heads match the notes
  // by position. At equal onsets the longer note is placed first and so has the first claim to its
  // voice.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (auto c = Frac::compare(notes[a].onset, notes[b].onset); c != 0) return c < 0;
    return notes[a].dur > notes[b].dur;
  });
  std::vector<NoteEvent> seen(beside.begin(), beside.end());
  for (std::size_t i : order) {
    NoteEvent& n = notes[i];
    bool clash = std::any_of(seen.begin(), seen.end(),
                             [&](const NoteEvent& o) { return o.voice == n.voice && overlaps(o, n.onset, n.dur); });
    if (clash) n.voice = free_voice(seen, n.onset, n.dur);
    // The note is recorded after any change of voice, so later notes are checked against the voice
    // it really has. With a half note at 0 and a quarter at 1/4, both in voice 0, the quarter
    // moves to voice 1.
    seen.push_back(n);
  }
}

// Decides how long a bar with nothing read in it should be, or that it should not be written as a
// blank. The evidence is tried from strongest to weakest: a reading beside it, a partial reading
// beside it, then the look of its own staff.
std::optional<Frac> blank_beside(const Pages& pages, std::size_t page, const Measure& m) {
  if (page >= pages.size()) return std::nullopt;
  const PageNotation& p = pages[page];
  if (m.staff >= p.staves.size()) return std::nullopt;
  auto near = beside(p, m, true);
  for (const Measure* b : near)
    if (auto r = notation::reading_of(b->music)) return r->length;
  if (!m.expected) return std::nullopt;
  if (std::any_of(near.begin(), near.end(), [](const Measure* b) { return b->partial.has_value(); })) return m.expected;
  std::vector<const Measure*> line;
  for (const Measure& o : p.measures)
    if (o.staff == m.staff) line.push_back(&o);
  std::vector<float> widths;
  for (const Measure* o : line)
    if (notation::reading_of(o->music)) widths.push_back(o->x1 - o->x0);
  std::sort(widths.begin(), widths.end());
  // Narrow means less than half the median width of the staff's read bars: for widths 0.1, 0.2 and
  // 0.3 the limit is 0.1. With no read bar to compare with, the bar counts as narrow and is
  // refused.
  bool narrow = widths.empty() || (m.x1 - m.x0) < widths[widths.size() / 2] / 2;
  bool before = std::any_of(line.begin(), line.end(), [&](const Measure* o) { return o->x1 <= m.x0 + 1e-4f; });
  bool after = std::any_of(line.begin(), line.end(), [&](const Measure* o) { return o->x0 >= m.x1 - 1e-4f; });
  // This also holds when there are no bars beside it, so a system of one staff can still pass.
  bool all_empty = std::all_of(near.begin(), near.end(),
                               [](const Measure* b) { return notation::is_refusal(b->music, Unplayable::Empty); });
  bool notes = std::any_of(line.begin(), line.end(), [](const Measure* o) {
    auto r = notation::reading_of(o->music);
    return r && !r->notes.empty();
  });
  // A blank is accepted on looks only between other bars of a staff that has notes somewhere,
  // which keeps out slivers at either end of the line.
  if (all_empty && notes && !narrow && before && after) return m.expected;
  return std::nullopt;
}

// Fills in whatever key, meter and clef the reading lacks, then derives every step from the
// pitches. What the reading already names is kept.
MeasureMusic respelled(const Pages& pages, std::size_t page, const Measure& m, MeasureMusic r) {
  const notation::Written* lent = page < pages.size() ? borrowed(pages, page, m) : nullptr;
  if (!r.written.key && lent) r.written.key = lent->key;
  if (!r.written.meter) {
    // For the meter, bars standing beside this one in the system are asked before the lender,
    // which may sit in another system or page.
    if (page < pages.size())
      for (const Measure* b : beside(pages[page], m, false))
        if (auto br = notation::reading_of(b->music); br && br->written.meter) {
          r.written.meter = br->written.meter;
          break;
        }
    if (!r.written.meter && lent) r.written.meter = lent->meter;
  }
  if (!r.written.clef && lent) r.written.clef = lent->clef;
  // The key must be settled before this point, since it decides the letter of each step computed
  // below.
  notation::Key key = r.written.key.value_or(notation::Key{});
  auto steps = [&](const base::SlimList<NoteEvent>& notes) {
    base::SlimList<int32_t> s;
    for (const NoteEvent& n : notes) s.push_back(step_of(n.midi, key));
    return s;
  };
  r.written.steps = steps(r.notes);
  r.written.held_steps = steps(r.held);
  r.written.tied_steps = steps(r.tied);
  r.written.unbarred = false;
  r.written.complete = true;
  // Revoicing changes only voice numbers and leaves the order alone, so the steps just computed
  // still match their notes.
  revoiced_beside(r.notes, {});
  return r;
}

// Returns the music to write with a tier: 100 for a full reading or one the user touched or
// confirmed, 90 for a partial reading or a blank, 80 for notes placed by eye or a rounded reading.
// It returns nothing when no source gives the bar any music.
std::optional<Chosen> choose(const Pages& pages, std::size_t page, const Measure& m, ExportSourceLayer layer,
                             const ManualEdits& edits, bool lucky, const Assembly& assembly) {
  bool manual = layer == ExportSourceLayer::WithManualEdits;
  bool confirmed = manual && std::any_of(edits.confirmed.begin(), edits.confirmed.end(),
                                         [&](const BarKey& k) { return k.near(page, m.staff, m.x0); });
  std::optional<Chosen> c;
  if (auto r = notation::reading_of(m.music)) {
    c = Chosen{*r, 100};
  } else {
    Unplayable why = std::get<1>(m.music).reason;
    if (why == Unplayable::Empty) {
      if (auto len = blank_beside(pages, page, m)) {
        MeasureMusic empty;
        empty.length = *len;
        c = Chosen{respelled(pages, page, m, std::move(empty)), 90};
      }
    } else {
      std::optional<MeasureMusic> partial;
      bool known = m.expected.has_value();
      bool fits = why == Unplayable::UnknownGlyph || why == Unplayable::GraceOrCue || why == Unplayable::UnreadNote ||
                  why == Unplayable::DoesNotFill || why == Unplayable::TabDisagrees;
      // A partial reading is used if the caller is lucky, or if the bar's expected length is known
      // and the refusal is of a listed kind. A harmonic needs the user's confirmation as well.
      if (m.partial && (lucky || (known && fits) || (confirmed && known && why == Unplayable::Harmonic)))
        partial = *m.partial;
      // In a confirmed bar the notes placed by eye take the place of the partial reading;
      // otherwise the partial reading goes first.
      if (confirmed && !m.by_eye.empty()) partial.reset();
      std::optional<MeasureMusic> eye;
      if (known && !m.by_eye.empty()) eye = assembly.from_eye(m.by_eye, *m.expected);
      auto rounding = [&](MeasureMusic r, uint8_t tier, uint8_t rounded_tier) {
        // Rounding is tried only for these two tags. If it yields nothing, the reading goes on
        // unrounded with its ordinary tier.
        if (auto w = assembly.unwritable_alone(r); w && (w->tag == 9 || w->tag == 12))
          if (auto rr = assembly.rounded(r)) return Chosen{std::move(*rr), rounded_tier};
        return Chosen{std::move(r), tier};
      };
      if (partial)
        c = rounding(respelled(pages, page, m, std::move(*partial)), 90, 80);
      else if (eye)
        c = rounding(respelled(pages, page, m, std::move(*eye)), 80, 80);
    }
  }
  // Without the manual layer the user's edits have no effect beyond this point.
  if (!manual) return c;
  std::vector<const AddedNote*> added;
  for (const AddedNote& a : edits.added_notes)
    if (a.page == page && a.staff == m.staff && std::fabs(a.bar_x - m.x0) < 1e-4f) added.push_back(&a);
  if (!c) {
    // Added notes can bring a bar into being, but only one whose expected length is known. The
    // tier of 0 set here is temporary: notes were added, so it ends at 100.
    if (!m.expected || added.empty()) return std::nullopt;
    MeasureMusic empty;
    empty.length = *m.expected;
    c = Chosen{respelled(pages, page, m, std::move(empty)), 0};
  }
  std::vector<const PitchEdit*> page_edits;
  for (const PitchEdit& e : edits.pitch_edits)
    if (e.page == page) page_edits.push_back(&e);
  notation::Key key = c->music.written.key.value_or(notation::Key{});
  // Edits find notes by the position of their heads, so they run before the added notes join and
  // cannot hit those.
  bool edited = apply_edits(c->music, page_edits, key);
  for (const AddedNote* a : added) {
    // Each added note sees the edited notes and those added before it, so two that overlap get
    // different voices.
    NoteEvent n{a->midi, a->onset, a->length, free_voice(c->music.notes, a->onset, a->length)};
    c->music.notes.push_back(n);
    c->music.heads.emplace_back(a->x, a->y);
    c->music.written.steps.push_back(step_of(a->midi, key));
  }
  bool lengths = std::any_of(page_edits.begin(), page_edits.end(), [](auto* e) { return e->length.has_value(); });
  // Added notes sit at the end of the lists and a new length moves later onsets, so the order must
  // be restored. The length test covers the edits of the whole page, so an untouched bar may be
  // sorted too.
  if (!added.empty() || lengths) sort_notes(c->music);
  if (edited || !added.empty() || confirmed) c->tier = 100;
  return c;
}

}  // namespace score_reader::musicxml
