// A score of two movements with repeats, read into pages and exported through the session with
// the score reader's own assembly: the MusicXML breaks the page and heads the second movement,
// writes its repeat signs and splits by movement; the MIDI file, read back by mido, plays each
// movement's repeat from that movement's start.
#include <gtest/gtest.h>

#include <memory>

#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/tests/export_support.hpp"
#include "tests/support/mido_notes.hpp"
#include "tests/support/run_tool.hpp"

using namespace export_test;
using score_reader::notation::SlurEngraver;
using score_reader::notation::SystemCues;

namespace {

Pages suite() {
  PageNotation p;
  for (std::uint64_t s = 0; s < 2; ++s) p.staves.push_back({0.1f + 0.3f * s, 0.14f + 0.3f * s, 0.1f, 0.9f, s, {}});
  const uint8_t pitch[4] = {60, 62, 64, 65};
  for (std::size_t b = 0; b < 4; ++b) {
    // Bars 0 and 1 lie on the first staff, 2 and 3 on the second, each filling half the width. A
    // bar repeats one pitch four times, so the notes read back later tell which bar was played.
    Measure m = read_bar(b / 2, b % 2 ? 0.5f : 0.1f, b % 2 ? 0.9f : 0.5f, {pitch[b], pitch[b], pitch[b], pitch[b]});
    std::get<Ok>(m.music).music.written.complete = true;
    p.measures.push_back(m);
  }
  // Both repeats have only an end sign, at the right edge of their staff. With no start sign, the
  // second one has to find its way back to the start of its own movement and not to the start of
  // the piece.
  p.form.repeats = {{0, 0.9f, false, true}, {1, 0.9f, false, true}};
  SystemCues first, second;
  first.heading = "I. Prelude";
  first.x0 = 0.1f;
  first.ends_final = true;
  second.heading = "II. Air";
  // Places the second heading at the second staff, which makes bar 3 the first bar of the second
  // movement.
  second.top_staff = 1;
  second.x0 = 0.1f;
  p.systems = {first, second};
  p.slur_engraver = SlurEngraver::MuseScore;
  return {p};
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search moves on by one character, so overlapping matches would be counted too.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ExportPlayed, MovementsAndRepeatsReachTheFiles) {
  ExportSession session(std::make_shared<const Pages>(suite()),
                        std::make_shared<const ScoreFingerprint>(ScoreFingerprint{"ab", false}), {});
  DialogRequest req;
  const DialogView& view = session.view(req);
  EXPECT_EQ(view.movements, (std::vector<std::string>{"I. Prelude", "II. Air"}));
  EXPECT_TRUE(view.can_split_movements);
  EXPECT_TRUE(view.left_out.empty());

  auto whole = session.export_file(req, "Suite.pdf");
  // Index 0 holds the file's text and index 1 the error. The message is evaluated only when the
  // check fails, which matters because std::get<1> would throw on a good export.
  ASSERT_EQ(whole.index(), 0u) << std::get<1>(whole).text();
  const std::string& text = std::get<0>(whole);
  EXPECT_TRUE(valid_against(text, "musicxml.xsd"));
  EXPECT_EQ(count(text, "<repeat direction=\"backward\"/>"), 2u);
  const auto third = text.find("<measure number=\"3\">");
  ASSERT_NE(third, std::string::npos);
  // The first page break in the whole text must be the first print element from bar 3 on, so an
  // earlier break would fail here too.
  EXPECT_EQ(text.find("<print new-page=\"yes\"/>"), text.find("<print", third));
  EXPECT_NE(text.find("II. Air", third), std::string::npos);
  EXPECT_NE(text.find("<movement-title>I. Prelude</movement-title>"), std::string::npos);

  req.split_movements = true;
  // Movements are counted from 0, so this asks for the second one.
  req.movement = 1;
  auto air = session.export_file(req, "Suite.pdf");
  ASSERT_EQ(air.index(), 0u);
  const std::string& second = std::get<0>(air);
  EXPECT_NE(second.find("<movement-title>II. Air</movement-title>"), std::string::npos);
  EXPECT_EQ(count(second, "<measure "), 2u);
  EXPECT_EQ(count(second, "<repeat direction=\"backward\"/>"), 1u);

  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  // Starts from a fresh request, so the split and the movement chosen above do not carry over.
  req = DialogRequest{};
  req.format = ExportFormat::Midi;
  auto midi = session.export_file(req, "Suite.pdf");
  ASSERT_EQ(midi.index(), 0u);
  auto path = temp_file("suite.mid", std::get<0>(midi));
  // A note on with velocity 0 means a note off in MIDI, so the script leaves those out.
  auto r = test_support::run_tool({"/usr/bin/python3", "-c",
                                   "import sys, mido\n"
                                   "print(' '.join(str(e.note) for t in mido.MidiFile(sys.argv[1]).tracks for e in t "
                                   "if e.type == 'note_on' and e.velocity > 0))",
                                   path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want;
  for (int bar : {0, 1, 0, 1, 2, 3, 2, 3})
    for (int beat = 0; beat < 4; ++beat) want += (want.empty() ? "" : " ") + std::to_string(60 + bar * 2 - (bar == 3));
  ASSERT_EQ(r.out_lines().size(), 1u);
  EXPECT_EQ(r.out_lines()[0], want);

  // MIDI offers no split, and a MIDI request that asks for a movement still holds every bar,
  // under the score's own name.
  EXPECT_FALSE(session.view(req).can_split_movements);
  // The movements are still listed for MIDI; only the choice to split by them is gone.
  EXPECT_EQ(session.view(req).movements.size(), 2u);
  req.split_movements = true;
  req.movement = 1;
  req.movement_name = "II. Air";
  EXPECT_EQ(file_name(req, "Suite.pdf"), "Suite.mid");
  auto asked_midi = session.export_file(req, "Suite.pdf");
  ASSERT_EQ(asked_midi.index(), 0u);
  // The same bytes as the export that asked for no movement, so the three fields set above change
  // nothing in the file.
  EXPECT_EQ(std::get<0>(asked_midi), std::get<0>(midi));
  const auto asked_notes = test_support::mido_note_ons(temp_file("suite-asked.mid", std::get<0>(asked_midi)).string());
  ASSERT_EQ(asked_notes.run.status, 0) << asked_notes.run.err;
  // Four bars of four notes, each played twice: 32.
  EXPECT_EQ(asked_notes.notes.size(), 32u);
}

}  // namespace

namespace {

// A bar the reader refused but whose heads it placed by eye is written at the by-eye tier from
// those heads, timed as the fractions of the bar they were placed at.
TEST(ExportPlayed, HeadsPlacedByEyeAreWrittenAtTheirTier) {
  Measure eye = refused_bar(0, 0.5f, 0.9f, Unplayable::UnreadNote);
  // The first head covers the first half of the bar and the second starts at 1/2, which in a
  // whole-note bar makes the first note 1/2 long.
  eye.by_eye = {{67, {0.55f, 0.2f}, F(0, 1), F(1, 2)}, {65, {0.7f, 0.2f}, F(1, 2), F(1, 1)}};
  Measure read = read_bar(0, 0.1f, 0.5f, {60, 62, 64, 65});
  std::get<Ok>(read.music).music.written.complete = true;
  PageNotation p = page_of(1, {read, eye});
  p.slur_engraver = SlurEngraver::MuseScore;
  Pages pages{p};
  auto report = qualities(pages, ExportSourceLayer::RawEngine, {}, false, score_assembly());
  // The bar that was read grades 100 and the one with heads placed by eye 80, so a precision of 80
  // just lets it in and 90 keeps it out.
  EXPECT_EQ(report.tiers, (std::vector<uint8_t>{100, 80}));
  MusicXmlExportOptions o;
  o.mode = ExportMode::FlagAndAnnotate;
  o.precision = PrecisionSetting::from_percent(80);
  auto sel = selected_model(report, o);
  ASSERT_EQ(sel.index(), 0u);
  const PartBar& b = std::get<0>(sel).model.parts.at(0).bars.at(1);
  ASSERT_EQ(b.voices.size(), 1u);
  ASSERT_EQ(b.voices[0].size(), 2u);
  EXPECT_EQ(b.voices[0][0].notes.at(0).midi, 67);
  EXPECT_EQ(b.voices[0][0].duration, F(1, 2));
  EXPECT_EQ(b.voices[0][1].notes.at(0).midi, 65);
  // In this mode a bar let in below full confidence carries a text that names its tier.
  EXPECT_EQ(b.words, std::optional<std::string>("Tessaline: unverified reading (80% tier)"));
  // The same report serves both precisions: the grading is done once and only the selection is run
  // again.
  o.precision = PrecisionSetting::from_percent(90);
  auto strict = selected_model(report, o);
  ASSERT_EQ(strict.index(), 0u);
  // The bar keeps its place in the part even when its reading is held back, so the bars after it
  // would not shift.
  const PartBar& held = std::get<0>(strict).model.parts.at(0).bars.at(1);
  EXPECT_TRUE(held.voices.at(0).at(0).notes.empty()) << "under the precision: a rest";
}

}  // namespace
