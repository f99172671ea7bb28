#include "score_reader/tests/export_support.hpp"

#include <algorithm>
#include <utility>

namespace export_test {

// Notes are quarters laid end to end from the bar's start, so four fill the bar and fewer leave it
// short, although length and expected stay at a whole note. Pass steps to choose the spelling;
// otherwise they are worked out from the pitches.
Measure read_bar(std::size_t staff, float x0, float x1, std::vector<uint8_t> midi, std::vector<int32_t> steps) {
  Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x1;
  m.expected = F(1, 1);
  MeasureMusic r;
  r.length = F(1, 1);
  for (std::size_t i = 0; i < midi.size(); ++i) {
    r.notes.push_back({midi[i], F(uint32_t(i), 4), F(1, 4), 0});
    r.heads.emplace_back(x0 + 0.01f * float(i + 1), 0.2f);
  }
  // Seven steps are spread over twelve semitones from MIDI 60 at step 28, and the integer division
  // drops the remainder: 62 gives 28 + 14 / 12 = 29, and 67 gives 28 + 49 / 12 = 32.
  if (steps.empty())
    for (uint8_t p : midi) steps.push_back(28 + (p - 60) * 7 / 12);
  r.written.steps = steps;
  r.written.key = Key{};
  r.written.meter = WrittenMeter{F(1, 1), std::nullopt, false};
  r.written.clef = ClefOnLine{Clef::G, 2};
  m.music = Ok{r};
  return m;
}

Measure refused_bar(std::size_t staff, float x0, float x1, Unplayable why) {
  Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x1;
  m.expected = F(1, 1);
  m.music = Err{why};
  return m;
}

// The bar stays refused, since only partial is set and music is left alone. With 3 quarters the
// notes end at 3/4 of a bar whose length is 1/1, which is the case for padding.
Measure with_partial(Measure m, uint32_t quarters) {
  MeasureMusic r;
  r.length = F(1, 1);
  for (uint32_t i = 0; i < quarters; ++i) {
    r.notes.push_back({uint8_t(60 + i), F(i, 4), F(1, 4), 0});
    r.heads.emplace_back(m.x0 + 0.01f * float(i + 1), 0.2f);
  }
  m.partial = r;
  return m;
}

PageNotation page_of(std::size_t staves, std::vector<Measure> measures) {
  PageNotation p;
  for (std::size_t s = 0; s < staves; ++s)
    p.staves.push_back({0.1f + 0.1f * float(s), 0.14f + 0.1f * float(s), 0.1f, 0.9f, 0, {}});
  p.measures = std::move(measures);
  return p;
}

// Page one lists its bars out of left-to-right order and starts with a narrow empty one. Page two
// has two pairs of staves: the first pair agree on 4 bars, the second have 5 and 3.
std::vector<PageNotation> pages_to_number() {
  PageNotation one = page_of(1, {refused_bar(0, 0.05f, 0.1f, Unplayable::Empty), read_bar(0, 0.5f, 0.9f, {62}),
                                 read_bar(0, 0.1f, 0.5f, {60})});
  PageNotation two;
  for (std::uint64_t s = 0; s < 2; ++s)
    for (int t = 0; t < 2; ++t) two.staves.push_back({0.1f * float(2 * s + t + 1), 0.1f, 0.1f, 0.9f, s, {}});
  for (int b = 0; b < 4; ++b)
    for (std::size_t staff : {0u, 1u}) two.measures.push_back(read_bar(staff, 0.1f + 0.2f * b, 0.3f + 0.2f * b, {60}));
  for (int b = 0; b < 5; ++b) two.measures.push_back(read_bar(2, 0.1f + 0.16f * b, 0.26f + 0.16f * b, {60}));
  for (int b = 0; b < 3; ++b) two.measures.push_back(read_bar(3, 0.1f + 0.26f * b, 0.36f + 0.26f * b, {60}));
  return {one, two};
}

// Keeps no bar while assembling, then empties the bar lists, so the parts and staff places remain.
// A failure is passed on as it is.
std::variant<Assembled, AssemblyFailure> TestAssembly::parts_only(const Pages& pages) const {
  auto a = assemble(pages, false, [](const BarKey&) { return false; }, {});
  if (auto* done = std::get_if<Assembled>(&a))
    for (Part& p : done->model.parts) p.bars.clear();
  return a;
}

std::variant<Assembled, AssemblyFailure> TestAssembly::assemble(const Pages& pages, bool, const KeepFilter& keep,
                                                                const AnchoredMarks&) const {
  if (failure) return *failure;
  Assembled a;
  std::size_t staves = 0;
  for (const auto& p : pages) staves = std::max(staves, p.staves.size());
  a.model.parts.resize(staves);
  a.model.divisions = 1;
  a.staff_places.resize(staves);
  for (std::size_t pi = 0; pi < pages.size(); ++pi) {
    const auto& page = pages[pi];
    // Bars keep the order of page.measures and are not sorted by x0, so a test must list them in
    // the order it wants them written.
    std::vector<std::vector<const Measure*>> by_staff(staves);
    for (const auto& m : page.measures)
      if (m.staff < staves) by_staff[m.staff].push_back(&m);
    for (std::size_t s = 0; s < page.staves.size(); ++s) a.staff_places[s].emplace_back(pi, s);
    // The longest staff sets how many bars the page gets; shorter staves are filled with rests.
    std::size_t count = 0;
    for (auto& b : by_staff) count = std::max(count, b.size());
    for (std::size_t i = 0; i < count; ++i) {
      // The index is taken before the new entry is added. It runs on across pages, so 4 bars on
      // page one make the first bar of page two number 5.
      std::size_t w = a.written.size();
      a.written.emplace_back();
      bool any_withheld = false;
      for (std::size_t s = 0; s < staves; ++s) {
        PartBar bar;
        bar.number = w + 1;
        bar.key = 0;
        bar.clef = Clef::G;
        bar.length = F(1, 1);
        const Measure* m = i < by_staff[s].size() ? by_staff[s][i] : nullptr;
        const MeasureMusic* r = m ? reading_of(m->music) : nullptr;
        BarKey key{pi, s, m ? m->x0 : 0.0f};
        if (m) a.written[w].push_back(key);
        // A bar that was read but turned down by the filter is handled just like a refused one.
        if (m && r && keep(key)) {
          Voice v;
          for (std::size_t n = 0; n < r->notes.size(); ++n) {
            Sounding snd = pitch(n < r->written.steps.size() ? r->written.steps[n] : 28, r->notes[n].midi);
            v.push_back(note_event({snd}, r->notes[n].onset, r->notes[n].dur, NoteValue::Quarter));
          }
          // The rest of the bar is filled from the end of the last note: three quarters end at 3/4
          // and get a rest of 1/4.
          Frac filled = v.empty() ? F(0, 1) : v.back().onset + v.back().duration;
          if (filled < F(1, 1)) v.push_back(rest_event(filled, F(1, 1) - filled, NoteValue::Quarter));
          bar.voices.push_back(v);
        } else {
          // A staff with no bar here gets the rest too, but nothing was withheld from it, so it is
          // not recorded.
          if (m) {
            any_withheld = true;
            a.withheld.insert({s, w});
          }
          Event e = rest_event(F(0, 1), F(1, 1), NoteValue::Whole);
          e.measure_rest = true;
          bar.voices.push_back({e});
        }
        a.model.parts[s].bars.push_back(std::move(bar));
      }
      // Each written bar is added once, however many staves withhold it.
      if (any_withheld) a.with_withheld.push_back(w);
    }
  }
  return a;
}

std::optional<std::string> TestAssembly::build_failure(const Pages&) const { return std::nullopt; }

// The dropped lines count as bars not written: one with 2 bars turns a score of 20 into 22 in the
// tally.
StaffLayout TestAssembly::layout(const Pages&) const { return {main_staves, dropped}; }

AnchoredMarks TestAssembly::anchored(const Pages&) const { return {}; }

// This and the three rewrites after it offer no replacement pages.
std::optional<Pages> TestAssembly::without_slivers(const Pages&) const { return std::nullopt; }

std::optional<Pages> TestAssembly::with_multirests_expanded(const Pages&) const { return std::nullopt; }

std::optional<Pages> TestAssembly::with_cut_bars_joined(const Pages&) const { return std::nullopt; }

std::optional<Pages> TestAssembly::with_hidden_staves(const Pages&) const { return std::nullopt; }

std::optional<Why> TestAssembly::unwritable_alone(const MeasureMusic&) const { return std::nullopt; }

std::optional<MeasureMusic> TestAssembly::rounded(const MeasureMusic&) const { return std::nullopt; }

// Each note's length is the distance from its start to its end. The written part is left at its
// default, so no steps, key or clef come from here.
std::optional<MeasureMusic> TestAssembly::from_eye(const base::SlimList<EyeNote>& notes, Frac expected) const {
  MeasureMusic r;
  r.length = expected;
  for (const auto& n : notes) {
    r.notes.push_back({n.midi, n.at, n.until - n.at, 0});
    r.heads.push_back(n.head);
  }
  return r;
}

std::vector<MovementStart> TestAssembly::movement_starts(const Pages&) const { return starts; }

std::optional<std::string> TestAssembly::first_heading(const Pages&) const { return std::string("First"); }

std::optional<std::string> TestAssembly::first_title(const Pages&) const { return title; }

// The left edge belongs to the bar and the right edge does not, so an x on a shared edge falls in
// the bar to its right. The result is an index into page.measures, not a count within the staff.
std::optional<std::size_t> TestAssembly::bar_under(const PageNotation& page, std::size_t staff, float x) const {
  for (std::size_t i = 0; i < page.measures.size(); ++i)
    if (page.measures[i].staff == staff && page.measures[i].x0 <= x && x < page.measures[i].x1) return i;
  return std::nullopt;
}

// Page index 1 and measure index 1 give 201. Numbers stay distinct across pages while a page has
// at most 100 measures, counted over all its staves.
std::optional<uint64_t> TestAssembly::printed_number(const Pages&, std::size_t page, std::size_t measure) const {
  return 100 * (page + 1) + measure;
}

}  // namespace export_test
