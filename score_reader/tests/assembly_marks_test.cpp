// Page readings assembled into parts: slivers, hidden staves, transpositions, marks, form, and
// the written score validated against the MusicXML schema.
#include "score_reader/tests/assembly_parts_support.hpp"

using namespace assembly_test;

TEST(AssemblyParts, Slivers) {
  auto page = [](float width, bool repeat, bool music_in_middle) {
    std::vector<Measure> ms;
    for (std::size_t s = 0; s < 3; ++s) {
      ms.push_back(whole(s, 0.1f, 0.5f));
      Measure sliver = refused_bar(s, 0.5f, 0.5f + width, Unplayable::Empty);
      if (s == 1 && music_in_middle) sliver = whole(s, 0.5f, 0.5f + width);
      ms.push_back(sliver);
      ms.push_back(whole(s, 0.5f + width, 0.9f));
    }
    PageNotation p = systems_page({3}, ms);
    if (repeat) p.form.repeats.push_back({0, 0.5f, false, true});
    p.slurs.push_back({0, notation::NoteRef{2, 0}, notation::NoteRef{1, 0}, false, std::nullopt});
    return p;
  };
  EXPECT_EQ(sa::slivers(page(0.05f, true, false)), (std::set<std::size_t>{1, 4, 7}));
  EXPECT_TRUE(sa::slivers(page(0.05f, false, false)).empty());
  EXPECT_TRUE(sa::slivers(page(0.05f, true, true)).empty());
  EXPECT_TRUE(sa::slivers(page(0.07f, true, false)).empty());
  auto w = sa::without_slivers({page(0.05f, true, false)});
  ASSERT_TRUE(w);
  EXPECT_EQ((*w)[0].measures.size(), 6u);
  // References follow their bars; one into a removed bar is dropped.
  EXPECT_EQ((*w)[0].slurs[0].from->measure, 1u);
  EXPECT_FALSE((*w)[0].slurs[0].to);
  EXPECT_FALSE(sa::without_slivers({page(0.05f, false, false)}));
}

TEST(AssemblyParts, HiddenStavesAreWrittenIn) {
  // Page 1: flute, oboe, cello; page 2 leaves the oboe out.
  auto three = systems_page({3}, {whole(0, 0.1f, 0.9f, 72), whole(1, 0.1f, 0.9f, 69), whole(2, 0.1f, 0.9f, 48)});
  three.staves[0].name = "Flute";
  three.staves[1].name = "Oboe";
  three.staves[2].name = "Cello";
  B low(2 - 1, 0.1f, 0.9f, F(1, 1));
  low.note(50, F(0, 1), F(1, 1));
  low.r().written.clef = ClefOnLine{Clef::F, 4};
  std::get<Ok>(three.measures[2].music).music.written.clef = ClefOnLine{Clef::F, 4};
  auto two = systems_page({2}, {whole(0, 0.1f, 0.9f, 74), low});
  two.staves[0].name = "Fl.";
  two.staves[1].name = "Vc.";
  Pages pages{three, three, two};
  EXPECT_EQ(sa::main_layout(pages), std::optional<std::size_t>(3));
  auto h = sa::with_hidden_staves(pages);
  ASSERT_TRUE(h);
  ASSERT_EQ((*h)[2].staves.size(), 3u);
  EXPECT_GT((*h)[2].staves[2].top, (*h)[2].staves[0].bottom);
  EXPECT_LT((*h)[2].staves[2].top, (*h)[2].staves[1].top);
  const Measure& added = (*h)[2].measures.back();
  EXPECT_EQ(added.staff, 2u);
  ASSERT_TRUE(reading_of(added.music));
  EXPECT_TRUE(reading_of(added.music)->notes.empty());
  EXPECT_EQ(reading_of(added.music)->written.clef->first, Clef::G);
  auto b = std::get<0>(sa::assemble(*h, {3, 3, 2}, nullptr, {}));
  ASSERT_EQ(b.model.parts.size(), 3u);
  EXPECT_EQ(b.hidden, (std::vector<sa::Position>{{1, 2}}));
  EXPECT_TRUE(b.model.parts[1].bars[2].voices[0][0].measure_rest);
  EXPECT_EQ(b.model.parts[2].bars[2].voices[0][0].notes[0].midi, 50);
  EXPECT_EQ(sa::key_first("Clarinet in Bb 2"), "Bb Clarinet 2");
  EXPECT_EQ(sa::key_first("Horn in the wings"), "Horn in the wings");
}

TEST(AssemblyParts, HiddenBarsTakeTheKeyOfTheirOwnInstrument) {
  // The clarinet's own staff is in D (two sharps) while the flute plays in C: the hidden
  // clarinet bar keeps the clarinet's key, not the flute's.
  auto full = systems_page({2}, {whole(0, 0.1f, 0.9f, 72),
                                 B(1, 0.1f, 0.9f, F(1, 1)).note(62, F(0, 1), F(1, 1)).key(Key{1, 0, 0, 1, 0, 0, 0})});
  full.staves[0].name = "Flute";
  full.staves[1].name = "Clarinet in Bb";
  auto shortened = systems_page({1}, {whole(0, 0.1f, 0.9f, 74)});
  shortened.staves[0].name = "Flute";
  auto h = sa::with_hidden_staves({full, full, shortened});
  ASSERT_TRUE(h);
  const Measure& added = (*h)[2].measures.back();
  ASSERT_TRUE(reading_of(added.music));
  EXPECT_EQ(reading_of(added.music)->written.key, (Key{1, 0, 0, 1, 0, 0, 0}));
}

TEST(AssemblyParts, TranspositionsFollowTheEngraver) {
  auto page = [](notation::SlurEngraver e) {
    auto p = systems_page({2}, {B(0, 0.1f, 0.9f, F(1, 1)).note(70, F(0, 1), F(1, 1)).key(Key{0, 0, 0, 0, 0, 0, -1}),
                                B(1, 0.1f, 0.9f, F(1, 1)).note(72, F(0, 1), F(1, 1)).key(Key{0, 0, 0, 1, 0, 0, 0})});
    p.staves[0].name = "Flute";
    p.staves[1].name = "Clarinet in Bb";
    p.slur_engraver = e;
    return p;
  };
  auto b = built({page(notation::SlurEngraver::MuseScore)});
  ASSERT_EQ(b.model.parts.size(), 2u);
  EXPECT_FALSE(b.model.parts[0].transposition);
  ASSERT_TRUE(b.model.parts[1].transposition);
  EXPECT_EQ(b.model.parts[1].transposition->chromatic, -2);
  EXPECT_FALSE(b.model.parts[1].transposition_unknown);
  auto l = built({page(notation::SlurEngraver::LilyPond)});
  EXPECT_FALSE(l.model.parts[1].transposition);
  EXPECT_TRUE(l.model.parts[1].transposition_unknown);
}

TEST(AssemblyParts, MarksOnNotes) {
  auto p = systems_page({1}, {B(0, 0.1f, 0.9f, F(1, 1))
                                  .note(60, F(0, 1), F(1, 4))
                                  .note(62, F(1, 4), F(1, 4))
                                  .note(64, F(1, 2), F(1, 4))
                                  .note(65, F(3, 4), F(1, 4))});
  p.slur_engraver = notation::SlurEngraver::MuseScore;
  using notation::NoteRef;
  for (std::size_t i : {0, 1, 2}) p.slurs.push_back({0, NoteRef{0, i}, NoteRef{0, i + 1}, true, std::nullopt});
  p.slurs.push_back({0, NoteRef{0, 0}, NoteRef{0, 3}, false, std::nullopt});
  p.slurs.push_back({0, NoteRef{0, 0}, NoteRef{0, 2}, false, std::nullopt});
  static_names::Name staccato, accent;
  ASSERT_TRUE(static_names::intern("staccato", staccato));
  ASSERT_TRUE(static_names::intern("accent", accent));
  p.articulations.push_back({0, {staccato}, 0, 0, NoteRef{0, 1}});
  p.articulations.push_back({0, {accent, staccato}, 0, 0, NoteRef{0, 1}});
  p.dynamics.push_back({0, "p", 0, 0, NoteRef{0, 0}});
  p.dynamics.push_back({0, "p", 0, 0, NoteRef{0, 0}});
  p.dynamics.push_back({0, "p", 0, 0, NoteRef{0, 2}});
  p.dynamics.push_back({0, "f", 0, 0, NoteRef{0, 2}});
  auto r = sa::assemble({p}, {}, nullptr, sa::Marks{false, true});
  ASSERT_EQ(r.index(), 0u);
  const auto& v = std::get<0>(r).model.parts[0].bars[0].voices[0];
  auto slurs = [&](std::size_t i) {
    std::string s;
    for (const auto& e : v[i].notes[0].slurs)
      s += std::string(e.start ? "start" : "stop") + std::to_string(e.number) + " ";
    return s;
  };
  // Three slurs open at once at the first note: the third gets no number and is written nowhere.
  EXPECT_EQ(slurs(0), "start1 start2 ");
  EXPECT_EQ(slurs(1), "stop1 start1 ");
  EXPECT_EQ(slurs(2), "stop1 start1 ");
  EXPECT_EQ(slurs(3), "stop1 stop2 ");
  EXPECT_EQ(v[1].notes[0].articulations, (std::vector<std::string>{"accent", "staccato"}));
  EXPECT_EQ(v[0].notes[0].dynamic, std::optional<std::string>("p"));
  EXPECT_FALSE(v[2].notes[0].dynamic);
  // A page of unknown origin gives no slurs, and no marks are placed unless asked for.
  p.slur_engraver = notation::SlurEngraver::Other;
  EXPECT_TRUE(sa::anchored({p}).slurs.empty());
  auto plain = sa::assemble({p}, {}, nullptr, {});
  EXPECT_TRUE(std::get<0>(plain).model.parts[0].bars[0].voices[0][0].notes[0].slurs.empty());
}

TEST(AssemblyParts, FingeringsGoToTheNearestHead) {
  auto p = systems_page({1}, {B(0, 0.1f, 0.9f, F(1, 1)).note(60, F(0, 1), F(1, 2)).note(64, F(1, 2), F(1, 2))});
  const auto& heads = reading_of(p.measures[0].music)->heads;
  float space = (p.staves[0].bottom - p.staves[0].top) * 0.25f;
  auto at = [&](std::size_t h, float dy, std::string text, notation::FingeringCategory c) {
    notation::DetectedFingering f;
    f.category = c;
    f.rect = {heads[h].first - 0.001f, heads[h].second + dy - 0.001f, heads[h].first + 0.001f,
              heads[h].second + dy + 0.001f};
    f.text = std::move(text);
    f.staff_index = 0;
    return f;
  };
  using C = notation::FingeringCategory;
  p.fingerings.fingerings = {at(0, 2.0f * space, "1", C::LeftHand), at(1, 3.0f * space, "2", C::LeftHand),
                             at(1, -1.0f * space, "3", C::StringNumber)};
  auto r = sa::assemble({p}, {}, nullptr, sa::Marks{true, false});
  ASSERT_EQ(r.index(), 0u);
  const auto& v = std::get<0>(r).model.parts[0].bars[0].voices[0];
  EXPECT_EQ(v[0].notes[0].fingerings.size(), 1u);
  ASSERT_EQ(v[1].notes[0].fingerings.size(), 1u);
  EXPECT_EQ(v[1].notes[0].fingerings[0].second, "3");
  EXPECT_EQ(sa::string_number("((2))"), std::optional<uint8_t>(2));
  EXPECT_EQ(sa::string_number("\xE2\x91\xA1"), std::optional<uint8_t>(2));
  EXPECT_EQ(sa::string_number("0"), std::nullopt);
  EXPECT_EQ(sa::string_number("12"), std::nullopt);
  EXPECT_EQ(sa::string_number("()"), std::nullopt);
}

TEST(AssemblyExport, AssembledScoresAreValidMusicXml) {
  auto page = systems_page({2}, {B(0, 0.1f, 0.5f, F(1, 1))
                                     .note(60, F(0, 1), F(1, 12))
                                     .note(62, F(1, 12), F(1, 12))
                                     .note(64, F(1, 6), F(1, 12))
                                     .note(65, F(1, 4), F(3, 8))
                                     .note(67, F(3, 4), F(1, 4)),
                                 B(0, 0.5f, 0.9f, F(1, 1)).note(72, F(0, 1), F(1, 1), 0).note(60, F(1, 2), F(1, 2), 1),
                                 B(1, 0.1f, 0.5f, F(1, 1)).note(48, F(0, 1), F(1, 1)).tie_out(48),
                                 B(1, 0.5f, 0.9f, F(1, 1)).held(48, F(0, 1), F(1, 4)).note(43, F(1, 2), F(1, 4))});
  page.staves[0].name = "Flute";
  page.staves[1].name = "Clarinet in Bb";
  page.slur_engraver = notation::SlurEngraver::MuseScore;
  Pages pages{page};
  auto session =
      ExportSession(std::make_shared<const Pages>(pages),
                    std::make_shared<const ScoreFingerprint>(ScoreFingerprint{"ab", false}), {}, score_assembly());
  DialogRequest req;
  const DialogView& view = session.view(req);
  for (const auto& l : view.left_out) ADD_FAILURE() << "left out: " << l.text << " bar " << l.number;
  EXPECT_TRUE(view.can_export);
  auto file = session.export_file(req, "Duet.pdf");
  ASSERT_EQ(file.index(), 0u) << std::get<1>(file).text();
  const std::string& text = std::get<0>(file);
  EXPECT_NE(text.find("<time-modification>"), std::string::npos);
  EXPECT_NE(text.find("<tie type=\"start\"/>"), std::string::npos);
  EXPECT_NE(text.find("<backup>"), std::string::npos);
  EXPECT_NE(text.find("<part-name>Flute</part-name>"), std::string::npos);
  EXPECT_TRUE(valid_against(text, "musicxml.xsd"));
  EXPECT_EQ(score_assembly().build_failure(pages), std::nullopt);
}

TEST(AssemblyParts, RepeatsEndingsAndJumps) {
  auto p = systems_page({1}, {whole(0, 0.1f, 0.3f), whole(0, 0.3f, 0.5f), whole(0, 0.5f, 0.7f), whole(0, 0.7f, 0.9f)});
  p.form.repeats = {{0, 0.3f, true, false}, {0, 0.5f, false, true}};
  p.form.voltas = {{0, 0.32f, 0.5f, {1}, true}};
  p.form.jumps = {{0, 0.75f, 0.8f, notation::Jump{notation::DaCapo{notation::Until::Fine}}},
                  {0, 0.12f, 0.2f, notation::Jump{notation::Fine{}}}};
  p.slur_engraver = notation::SlurEngraver::MuseScore;
  auto b = built({p});
  ASSERT_EQ(b.model.parts.size(), 1u);
  const auto& bars = b.model.parts[0].bars;
  EXPECT_TRUE(bars[1].repeat_start);
  EXPECT_TRUE(bars[1].repeat_end);
  EXPECT_FALSE(bars[0].repeat_end);
  EXPECT_EQ(bars[1].endings_read, std::vector<std::string>{"1"});
  EXPECT_TRUE(bars[2].endings_read.empty());
  EXPECT_EQ(bars[3].jumps, (std::vector<std::pair<musicxml::Jump, musicxml::JumpUntil>>{
                               {musicxml::Jump::DaCapo, musicxml::JumpUntil::Fine}}));
  EXPECT_EQ(bars[0].jumps.size(), 1u);
  // The played order: the repeat of bar 2 under its first ending, then on to D.C. al Fine.
  EXPECT_EQ(musicxml::played_order(b.model.parts[0]), (std::vector<std::size_t>{0, 1, 2, 3, 0}));
  // No ending is started or stopped on a MuseScore page; on a Finale page the volta over bars 2
  // to 3 starts on bar 2 and stops, open, on bar 3.
  EXPECT_FALSE(bars[1].ending_start);
  p.form.voltas = {{0, 0.31f, 0.69f, {2}, false}};
  p.form.repeats.clear();
  p.slur_engraver = notation::SlurEngraver::Finale;
  auto f = built({p});
  const auto& fb = f.model.parts[0].bars;
  EXPECT_EQ(fb[1].ending_start, std::optional<std::string>("2"));
  EXPECT_FALSE(fb[1].ending_stop);
  EXPECT_FALSE(fb[2].ending_start);
  ASSERT_TRUE(fb[2].ending_stop);
  EXPECT_TRUE(fb[2].ending_stop->discontinue);
  EXPECT_EQ(fb[2].endings_read, std::vector<std::string>{"2"});
  EXPECT_TRUE(fb[3].endings_read.empty());
  // LilyPond pages give no repeat signs.
  p.slur_engraver = notation::SlurEngraver::LilyPond;
  auto l = built({p});
  EXPECT_FALSE(l.model.parts[0].bars[1].repeat_start);
}

TEST(AssemblyParts, LayoutListsSystemsNoPartMatches) {
  auto page = systems_page({2, 1}, {whole(0, 0.1f, 0.5f), whole(0, 0.5f, 0.9f), whole(1, 0.1f, 0.5f),
                                    whole(1, 0.5f, 0.9f), whole(2, 0.2f, 0.9f)});
  auto l = sa::layout({page});
  EXPECT_EQ(l.staves, std::optional<std::size_t>(2));
  ASSERT_EQ(l.dropped.size(), 1u);
  EXPECT_EQ(l.dropped[0], (musicxml::DroppedSystem{0, 2, 1, 1, 0.2f}));
  EXPECT_TRUE(sa::layout({systems_page({1}, {})}).dropped.empty());
  EXPECT_FALSE(sa::layout({systems_page({1}, {})}).staves);
  // Without a main layout the readiness check names the system with another staff count.
  EXPECT_EQ(blocker_kinds({page}), std::vector<uint8_t>{tag(sa::WhyKind::Staves)});
  // With one, the system is passed over.
  EXPECT_TRUE(blocker_kinds({page}, true).empty());
}

TEST(AssemblyParts, MarksFollowBarsTheAlignmentKeeps) {
  // Staff A has barlines 0.1 0.3 0.5 0.7, staff B 0.1 0.5 0.7: B's first bar is replaced by two
  // bars, so B's second bar moves one place on in the page's list.
  Measure a0 = whole(0, 0.1f, 0.3f), a1 = whole(0, 0.3f, 0.5f), a2 = whole(0, 0.5f, 0.7f);
  Measure b0 = whole(1, 0.1f, 0.5f, 48), b1 = whole(1, 0.5f, 0.7f, 50);
  PageNotation p = systems_page({2}, {a0, a1, a2, b0, b1});
  p.slurs.push_back({1, notation::NoteRef{4, 0}, notation::NoteRef{4, 0}, false, std::nullopt});
  p.articulations.push_back({1, {}, 0, 0, notation::NoteRef{3, 0}});
  auto aligned = musicxml::aligned({p});
  ASSERT_TRUE(aligned);
  PageNotation after = (*aligned)[0];
  ASSERT_EQ(after.measures.size(), 6u);
  sa::follow_measures(p, after);
  ASSERT_TRUE(after.slurs[0].from);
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

TEST(AssemblyExport, FlaggedScoresWriteLeftOutBarsAsRestsInEveryFormat) {
  Pages pages{systems_page({1}, {whole(0, 0.1f, 0.3f), whole(0, 0.3f, 0.5f, 62),
                                 refused_bar(0, 0.5f, 0.7f, Unplayable::Ottava), whole(0, 0.7f, 0.9f, 64)})};
  auto session =
      ExportSession(std::make_shared<const Pages>(pages),
                    std::make_shared<const ScoreFingerprint>(ScoreFingerprint{"ab", false}), {}, score_assembly());
  DialogRequest req;
  EXPECT_EQ(session.view(req).bars, 4u);
  EXPECT_EQ(session.view(req).qualifying, 3u);
  req.mode = ExportMode::FlagAndAnnotate;
  auto xml = session.export_file(req, "Tune.pdf");
  ASSERT_EQ(xml.index(), 0u) << std::get<1>(xml).text();
  const std::string& text = std::get<0>(xml);
  EXPECT_EQ(text.find("<measure number=\"3\""), text.rfind("<measure number=\"3\""));
  EXPECT_NE(text.find("<rest measure=\"yes\"/>"), std::string::npos);
  EXPECT_TRUE(valid_against(text, "musicxml.xsd"));
  req.format = ExportFormat::Midi;
  auto mid = session.export_file(req, "Tune.pdf");
  ASSERT_EQ(mid.index(), 0u);
  EXPECT_EQ(std::get<0>(mid).substr(0, 4), "MThd");
  // Strict at 95 % refuses three bars of four.
  req.mode = ExportMode::StrictReject;
  auto strict = session.export_file(req, "Tune.pdf");
  ASSERT_EQ(strict.index(), 1u);
  EXPECT_EQ(std::get<1>(strict).text(), "3 of 4 bars qualify");
  // The readiness check names the refused bar.
  EXPECT_EQ(score_assembly().build_failure(pages),
            std::optional<std::string>("the score cannot be written (1 places)"));
}
