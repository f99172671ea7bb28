// Page readings assembled into parts and written out through the export session: the written
// score validated against the MusicXML schema, and left-out bars in every format.
#include "score_reader/tests/assembly_parts_support.hpp"

#include "score_reader/src/musicxml/session.hpp"

using namespace assembly_test;

// One two-staff page exercises a tuplet, a second voice and a tie across a bar line together,
// since each needs its own MusicXML elements and the schema also fixes the order in which they
// stand.
TEST(AssemblyExport, AssembledScoresAreValidMusicXml) {
  // The first bar holds three notes of 1/12, filling the first quarter, then 3/8 from 1/4 to 5/8.
  // The next note starts at 3/4, so a gap of 1/8 is left for a rest. In the second bar a voice
  // enters at 1/2 under a whole note. On the lower staff the tie out of 48 meets the held 48 of
  // the next bar.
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
  // The session shares ownership of a copy, so the local pages can still be handed to the
  // readiness check at the end.
  auto session =
      ExportSession(std::make_shared<const Pages>(pages),
                    std::make_shared<const ScoreFingerprint>(ScoreFingerprint{"ab", false}), {}, score_assembly());
  DialogRequest req;
  const DialogView& view = session.view(req);
  // Listing the left-out bars as failures makes a broken run name each bar and its reason, and the
  // test still goes on to the export.
  for (const auto& l : view.left_out) ADD_FAILURE() << "left out: " << l.text << " bar " << l.number;
  EXPECT_TRUE(view.can_export);
  auto file = session.export_file(req, "Duet.pdf");
  // The second alternative carries the refusal. The test has to stop here, because taking the text
  // from a refused export would throw.
  ASSERT_EQ(file.index(), 0u) << std::get<1>(file).text();
  const std::string& text = std::get<0>(file);
  // The triplet calls for the time modification, the held 48 for the tie start, and the second
  // voice for the backup to the bar's beginning.
  EXPECT_NE(text.find("<time-modification>"), std::string::npos);
  EXPECT_NE(text.find("<tie type=\"start\"/>"), std::string::npos);
  EXPECT_NE(text.find("<backup>"), std::string::npos);
  EXPECT_NE(text.find("<part-name>Flute</part-name>"), std::string::npos);
  EXPECT_TRUE(valid_against(text, "musicxml.xsd"));
  EXPECT_EQ(score_assembly().build_failure(pages), std::nullopt);
}

TEST(AssemblyExport, WholeBarRestsQualifyForTheStrictExport) {
  // A bar read as a whole-bar rest prints no time signature: it takes the meter in force, and a
  // page read without a fault is written whole by the strict export, wherever the rest stands.
  for (std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
    std::vector<Measure> bars{whole(0, 0.1f, 0.3f), whole(0, 0.3f, 0.5f, 62), whole(0, 0.5f, 0.7f, 64),
                              whole(0, 0.7f, 0.9f, 65)};
    // The rest takes over the horizontal extent of the bar it replaces, so the four bars still
    // adjoin without gap or overlap.
    bars[at] = B(0, bars[at].x0, bars[at].x1, F(1, 1), std::nullopt).m;
    // With the rest in front, the printed meter is put on the bar after it, so the rest cannot
    // take it from an earlier bar.
    if (at == 0) std::get<Ok>(bars[1].music).music.written.meter = WrittenMeter{F(1, 1), std::nullopt, false};
    Pages pages{systems_page({1}, bars)};
    auto session =
        ExportSession(std::make_shared<const Pages>(pages),
                      std::make_shared<const ScoreFingerprint>(ScoreFingerprint{"ab", false}), {}, score_assembly());
    DialogRequest req;
    req.mode = ExportMode::StrictReject;
    const DialogView& view = session.view(req);
    EXPECT_EQ(view.bars, 4u) << "rest in bar " << at;
    EXPECT_EQ(view.qualifying, 4u) << "rest in bar " << at;
    for (const auto& l : view.left_out) ADD_FAILURE() << "left out: " << l.text << " bar " << l.number;
    auto xml = session.export_file(req, "Rest.pdf");
    ASSERT_EQ(xml.index(), 0u) << std::get<1>(xml).text();
    const std::string& text = std::get<0>(xml);
    // A left-out bar is also written as a whole-bar rest, so this element alone does not show that
    // the bar was really read. The absence of the withheld marker below tells the two apart.
    EXPECT_NE(text.find("<rest measure=\"yes\"/>"), std::string::npos);
    EXPECT_EQ(text.find("tessaline-withheld-bars"), std::string::npos);
    EXPECT_TRUE(valid_against(text, "musicxml.xsd"));
  }
}

TEST(AssemblyExport, FlaggedScoresWriteLeftOutBarsAsRestsInEveryFormat) {
  Pages pages{systems_page({1}, {whole(0, 0.1f, 0.3f), whole(0, 0.3f, 0.5f, 62),
                                 refused_bar(0, 0.5f, 0.7f, Unplayable::Ottava), whole(0, 0.7f, 0.9f, 64)})};
  auto session =
      ExportSession(std::make_shared<const Pages>(pages),
                    std::make_shared<const ScoreFingerprint>(ScoreFingerprint{"ab", false}), {}, score_assembly());
  DialogRequest req;
  // The refused bar counts towards the total but not as qualifying, which gives 3 of 4.
  EXPECT_EQ(session.view(req).bars, 4u);
  EXPECT_EQ(session.view(req).qualifying, 3u);
  req.mode = ExportMode::FlagAndAnnotate;
  auto xml = session.export_file(req, "Tune.pdf");
  ASSERT_EQ(xml.index(), 0u) << std::get<1>(xml).text();
  const std::string& text = std::get<0>(xml);
  // The first and last match coincide, so the rest stands in place of the refused bar and measure
  // 3 is not written a second time.
  EXPECT_EQ(text.find("<measure number=\"3\""), text.rfind("<measure number=\"3\""));
  EXPECT_NE(text.find("<rest measure=\"yes\"/>"), std::string::npos);
  EXPECT_TRUE(valid_against(text, "musicxml.xsd"));
  // Only the format changes; the request keeps the flagging mode, so the same left-out bar goes
  // through the MIDI path.
  req.format = ExportFormat::Midi;
  auto mid = session.export_file(req, "Tune.pdf");
  ASSERT_EQ(mid.index(), 0u);
  // A standard MIDI file opens with these four bytes.
  EXPECT_EQ(std::get<0>(mid).substr(0, 4), "MThd");
  // Strict at 95 % refuses three bars of four.
  req.mode = ExportMode::StrictReject;
  // Three of four is 75 %, below the threshold, so the result is the refusal and not a file.
  auto strict = session.export_file(req, "Tune.pdf");
  ASSERT_EQ(strict.index(), 1u);
  EXPECT_EQ(std::get<1>(strict).text(), "3 of 4 bars qualify");
  // The readiness check names the refused bar.
  EXPECT_EQ(score_assembly().build_failure(pages),
            std::optional<std::string>("the score cannot be written (1 places)"));
}
