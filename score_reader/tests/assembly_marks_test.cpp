// Page readings assembled into parts: slivers, and the marks placed on notes (slurs,
// articulations, dynamics, fingerings) following the bars the assembly keeps.
#include "score_reader/tests/assembly_parts_support.hpp"

#include "score_reader/src/musicxml/quality.hpp"

using namespace assembly_test;

// Each staff gets a wide bar, a narrow unreadable one and another wide bar, so staff s owns
// measures 3s to 3s+2 and the narrow ones are 1, 4 and 7. The cases then change one condition at a
// time.
TEST(AssemblyParts, Slivers) {
  auto page = [](float width, bool repeat, bool music_in_middle) {
    std::vector<Measure> ms;
    for (std::size_t s = 0; s < 3; ++s) {
      ms.push_back(whole(s, 0.1f, 0.5f));
      Measure sliver = refused_bar(s, 0.5f, 0.5f + width, Unplayable::Empty);
      // Music on the middle staff alone is enough to keep the narrow bars of all three staves,
      // since they stand in one system at the same place.
      if (s == 1 && music_in_middle) sliver = whole(s, 0.5f, 0.5f + width);
      ms.push_back(sliver);
      ms.push_back(whole(s, 0.5f + width, 0.9f));
    }
    PageNotation p = systems_page({3}, ms);
    // The end repeat sits at 0.5, exactly where the narrow bars begin. Without it the same empty
    // bars are not slivers.
    if (repeat) p.form.repeats.push_back({0, 0.5f, false, true});
    // One end names measure 2, which survives, and the other measure 1, which is a sliver, so a
    // single slur shows both outcomes.
    p.slurs.push_back({0, notation::NoteRef{2, 0}, notation::NoteRef{1, 0}, false, std::nullopt});
    return p;
  };
  EXPECT_EQ(sa::slivers(page(0.05f, true, false)), (std::set<std::size_t>{1, 4, 7}));
  EXPECT_TRUE(sa::slivers(page(0.05f, false, false)).empty());
  EXPECT_TRUE(sa::slivers(page(0.05f, true, true)).empty());
  // Width has a limit as well: 0.05 of the page passes and 0.07 is too wide, even with the repeat
  // and no music.
  EXPECT_TRUE(sa::slivers(page(0.07f, true, false)).empty());
  auto w = sa::without_slivers({page(0.05f, true, false)});
  ASSERT_TRUE(w);
  // Nine measures less the three slivers leave six. Measure 2 loses one predecessor on its staff
  // and becomes measure 1.
  EXPECT_EQ((*w)[0].measures.size(), 6u);
  // References follow their bars; one into a removed bar is dropped.
  EXPECT_EQ((*w)[0].slurs[0].from->measure, 1u);
  EXPECT_FALSE((*w)[0].slurs[0].to);
  // An empty result means there was nothing to remove, so a caller has to go on with its own pages
  // in that case.
  EXPECT_FALSE(sa::without_slivers({page(0.05f, false, false)}));
}

// Four quarter notes in one bar carry overlapping slurs and repeated or conflicting marks. Every
// later case reuses this page and changes just its engraver, because that decides which marks are
// believed.
TEST(AssemblyParts, MarksOnNotes) {
  auto p = systems_page({1}, {B(0, 0.1f, 0.9f, F(1, 1))
                                  .note(60, F(0, 1), F(1, 4))
                                  .note(62, F(1, 4), F(1, 4))
                                  .note(64, F(1, 2), F(1, 4))
                                  .note(65, F(3, 4), F(1, 4))});
  p.slur_engraver = notation::SlurEngraver::MuseScore;
  using notation::NoteRef;
  // A chain of slurs 0-1, 1-2 and 2-3: each inner note ends one slur and begins the next, so a
  // number must be freed before it is taken again on the same note.
  for (std::size_t i : {0, 1, 2}) p.slurs.push_back({0, NoteRef{0, i}, NoteRef{0, i + 1}, true, std::nullopt});
  p.slurs.push_back({0, NoteRef{0, 0}, NoteRef{0, 3}, false, std::nullopt});
  // With 0-1 holding number 1 and 0-3 holding number 2, this slur is the third to start on note 0.
  // Note 2 therefore shows no stop for it either.
  p.slurs.push_back({0, NoteRef{0, 0}, NoteRef{0, 2}, false, std::nullopt});
  static_names::Name staccato, accent;
  ASSERT_TRUE(static_names::intern("staccato", staccato));
  ASSERT_TRUE(static_names::intern("accent", accent));
  p.articulations.push_back({0, {staccato}, 0, 0, NoteRef{0, 1}});
  // Staccato now reaches note 1 from two records. It must come out once, beside the accent,
  // whatever order the records arrive in here.
  p.articulations.push_back({0, {accent, staccato}, 0, 0, NoteRef{0, 1}});
  p.dynamics.push_back({0, "p", 0, 0, NoteRef{0, 0}});
  // An equal dynamic read twice on one note is harmless and gives one "p". The "p" and "f" on note
  // 2 contradict each other, so that note gets none.
  p.dynamics.push_back({0, "p", 0, 0, NoteRef{0, 0}});
  p.dynamics.push_back({0, "p", 0, 0, NoteRef{0, 2}});
  p.dynamics.push_back({0, "f", 0, 0, NoteRef{0, 2}});
  // The second flag of Marks asks for slurs, articulations and dynamics; the first, left off here,
  // asks for fingerings.
  auto r = sa::assemble({p}, {}, nullptr, sa::Marks{false, true});
  ASSERT_EQ(r.index(), 0u);
  // This refers into r, so r has to stay alive and unchanged for as long as v and the slurs lambda
  // are used.
  const auto& v = std::get<0>(r).model.parts[0].bars[0].voices[0];
  auto slurs = [&](std::size_t i) {
    std::string s;
    for (const auto& e : v[i].notes[0].slurs)
      s += std::string(e.start ? "start" : "stop") + std::to_string(e.number) + " ";
    return s;
  };
  // Three slurs open at once at the first note: the third gets no number and is written nowhere.
  EXPECT_EQ(slurs(0), "start1 start2 ");
  // The stop is listed before the start, so the chain can keep reusing number 1 while the long
  // slur holds number 2 until note 3.
  EXPECT_EQ(slurs(1), "stop1 start1 ");
  EXPECT_EQ(slurs(2), "stop1 start1 ");
  EXPECT_EQ(slurs(3), "stop1 stop2 ");
  EXPECT_EQ(v[1].notes[0].articulations, (std::vector<std::string>{"accent", "staccato"}));
  EXPECT_EQ(v[0].notes[0].dynamic, std::optional<std::string>("p"));
  EXPECT_FALSE(v[2].notes[0].dynamic);
  // Each program keeps the articulations it writes reliably: Sibelius pages neither of the two,
  // LilyPond pages the staccato alone.
  for (const auto& [engraver, kept] :
       {std::pair{notation::SlurEngraver::Sibelius, std::vector<std::string>{}},
        std::pair{notation::SlurEngraver::LilyPond, std::vector<std::string>{"staccato"}}}) {
    p.slur_engraver = engraver;
    auto by = sa::assemble({p}, {}, nullptr, sa::Marks{false, true});
    ASSERT_EQ(by.index(), 0u);
    EXPECT_EQ(std::get<0>(by).model.parts[0].bars[0].voices[0][1].notes[0].articulations, kept)
        << static_cast<int>(engraver);
  }
  // A page of unknown origin gives no slurs, and no marks are placed unless asked for.
  p.slur_engraver = notation::SlurEngraver::Other;
  EXPECT_TRUE(sa::anchored({p}).slurs.empty());
  auto plain = sa::assemble({p}, {}, nullptr, {});
  EXPECT_TRUE(std::get<0>(plain).model.parts[0].bars[0].voices[0][0].notes[0].slurs.empty());
}

// The builder puts the two heads at x 0.11 and 0.21, both at y 0.12, so each fingering can be set
// at a known distance from a chosen head.
TEST(AssemblyParts, FingeringsGoToTheNearestHead) {
  auto p = systems_page({1}, {B(0, 0.1f, 0.9f, F(1, 1)).note(60, F(0, 1), F(1, 2)).note(64, F(1, 2), F(1, 2))});
  // The heads are read in place from p's first measure, so p.measures must not be altered while
  // the lambda below still uses them.
  const auto& heads = reading_of(p.measures[0].music)->heads;
  // A staff has five lines and so four spaces: 0.02 of height gives a space of 0.005, the unit for
  // the distances below.
  float space = (p.staves[0].bottom - p.staves[0].top) * 0.25f;
  auto at = [&](std::size_t h, float dy, std::string text, notation::FingeringCategory c) {
    // The box is 0.002 wide and high and centred on the head's x, so only dy separates the text
    // from the head. A positive dy lies below it, as y grows down the page.
    notation::DetectedFingering f;
    f.category = c;
    f.rect = {heads[h].first - 0.001f, heads[h].second + dy - 0.001f, heads[h].first + 0.001f,
              heads[h].second + dy + 0.001f};
    f.text = std::move(text);
    f.staff_index = 0;
    return f;
  };
  using C = notation::FingeringCategory;
  // "1" lies two spaces below its head and is kept. "2" lies three spaces below the second head
  // and does not reach that note, which ends up with the "3" one space above it.
  p.fingerings.fingerings = {at(0, 2.0f * space, "1", C::LeftHand), at(1, 3.0f * space, "2", C::LeftHand),
                             at(1, -1.0f * space, "3", C::StringNumber)};
  auto r = sa::assemble({p}, {}, nullptr, sa::Marks{true, false});
  ASSERT_EQ(r.index(), 0u);
  const auto& v = std::get<0>(r).model.parts[0].bars[0].voices[0];
  EXPECT_EQ(v[0].notes[0].fingerings.size(), 1u);
  ASSERT_EQ(v[1].notes[0].fingerings.size(), 1u);
  EXPECT_EQ(v[1].notes[0].fingerings[0].second, "3");
  // Brackets around the digit are ignored, even when doubled. Zero, a two-digit number and
  // brackets with nothing inside give no string number rather than a guess.
  EXPECT_EQ(sa::string_number("((2))"), std::optional<uint8_t>(2));
  EXPECT_EQ(sa::string_number("\xE2\x91\xA1"), std::optional<uint8_t>(2));
  EXPECT_EQ(sa::string_number("0"), std::nullopt);
  EXPECT_EQ(sa::string_number("12"), std::nullopt);
  EXPECT_EQ(sa::string_number("()"), std::nullopt);
}

// Aligning changes the list of measures but leaves the marks to be moved separately.
// follow_measures does that by comparing the page as it was with the page as it became.
TEST(AssemblyParts, MarksFollowBarsTheAlignmentKeeps) {
  // Staff A has barlines 0.1 0.3 0.5 0.7, staff B 0.1 0.5 0.7: B's first bar is replaced by two
  // bars, so B's second bar moves one place on in the page's list.
  Measure a0 = whole(0, 0.1f, 0.3f), a1 = whole(0, 0.3f, 0.5f), a2 = whole(0, 0.5f, 0.7f);
  Measure b0 = whole(1, 0.1f, 0.5f, 48), b1 = whole(1, 0.5f, 0.7f, 50);
  PageNotation p = systems_page({2}, {a0, a1, a2, b0, b1});
  // Measure 4 is b1, which survives but moves to index 5 once b0, at index 3, becomes two bars.
  p.slurs.push_back({1, notation::NoteRef{4, 0}, notation::NoteRef{4, 0}, false, std::nullopt});
  p.articulations.push_back({1, {}, 0, 0, notation::NoteRef{3, 0}});
  auto aligned = musicxml::aligned({p});
  ASSERT_TRUE(aligned);
  PageNotation after = (*aligned)[0];
  // Three bars on each staff: staff B's 0.1 to 0.5 has been split at staff A's barline 0.3.
  ASSERT_EQ(after.measures.size(), 6u);
  // The untouched p goes first, since the old indices only make sense against its measures.
  // Without this call index 4 would name the second half of the split bar.
  sa::follow_measures(p, after);
  ASSERT_TRUE(after.slurs[0].from);
  // The bar is checked by its staff and left edge rather than its index, which shows that the slur
  // still means the same printed bar.
  const Measure& m = after.measures[after.slurs[0].from->measure];
  EXPECT_EQ(m.staff, 1u);
  EXPECT_EQ(m.x0, 0.5f);
  // The bar the alignment removed takes its marks with it.
  EXPECT_FALSE(after.articulations[0].note);
  // Nothing moves when nothing changed.
  PageNotation same = p;
  sa::follow_measures(p, same);
  EXPECT_EQ(same, p);
}
