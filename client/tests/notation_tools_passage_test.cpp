// A passage of the page's reading under a dragged rectangle: its notes and places, its seconds
// at the audition's tempo, the dial's keyframes and glide, the summary line, refused and
// doubtful bars, and the note under a tap.
#include "client/src/notation_tools/passage.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

#include "client/src/corrections/score_pages.hpp"

namespace client::notation_tools::passage {
namespace {

namespace nt = score_reader::notation;

Frac F(std::uint32_t n, std::uint32_t d) { return Frac::make(n, d); }

struct Note {
  std::uint8_t midi;
  Frac onset, dur;
  float x, y;
};

nt::Measure read(std::uint64_t staff, float x0, float x1, const std::vector<Note>& notes, Frac length = F(1, 1)) {
  nt::MeasureMusic m;
  m.length = length;
  for (const Note& n : notes) {
    m.notes.push_back({n.midi, n.onset, n.dur, 0});
    m.heads.push_back({n.x, n.y});
  }
  nt::Measure out;
  out.staff = staff;
  out.x0 = x0;
  out.x1 = x1;
  out.clef = score_reader::symbols::Clef::G;
  out.music = nt::Ok{std::move(m)};
  return out;
}

nt::Measure refused(std::uint64_t staff, float x0, float x1, nt::Unplayable why, std::optional<Frac> expected,
                    std::optional<nt::MeasureMusic> partial) {
  nt::Measure out;
  out.staff = staff;
  out.x0 = x0;
  out.x1 = x1;
  out.clef = score_reader::symbols::Clef::G;
  out.music = nt::refusal(why);
  out.expected = expected;
  out.partial = std::move(partial);
  return out;
}

nt::Staff staff(float top, std::uint64_t system) { return nt::Staff{top, top + 0.04f, 0.1f, 0.9f, system, {}}; }

// One system of two staves (a piano's), each of two 4/4 bars; the top staff's first bar holds
// a three-note chord then a half note, the other bars one whole note each.
Pages piano() {
  nt::PageNotation p;
  p.staves = {staff(0.10f, 0), staff(0.20f, 0)};
  p.measures = {read(0, 0.1f, 0.5f,
                     {{60, F(0, 1), F(1, 2), 0.15f, 0.13f},
                      {67, F(0, 1), F(1, 2), 0.15f, 0.11f},
                      {64, F(0, 1), F(1, 2), 0.15f, 0.12f},
                      {62, F(1, 2), F(1, 2), 0.30f, 0.125f}}),
                read(0, 0.5f, 0.9f, {{64, F(0, 1), F(1, 1), 0.55f, 0.12f}}),
                read(1, 0.1f, 0.5f, {{48, F(0, 1), F(1, 1), 0.15f, 0.22f}}),
                read(1, 0.5f, 0.9f, {{43, F(0, 1), F(1, 1), 0.55f, 0.23f}})};
  return {p};
}

TEST(NotationToolsPassage, TheMusicUnderTheRectangleWithItsPlacesTimesAndSummary) {
  const Pages pages = piano();
  // The upper staff's two bars, dragged from bottom right to top left, at 120 a minute.
  const Passage p = build_passage(pages, 0, {0.95f, 0.16f, 0.05f, 0.08f}, 120, 1, false, true);
  ASSERT_TRUE(p.playable);
  EXPECT_FALSE(p.refusal.has_value());
  EXPECT_EQ(p.rect, (std::array<float, 4>{0.05f, 0.08f, 0.95f, 0.16f}));
  EXPECT_EQ(p.bar_count, 2u);
  ASSERT_EQ(p.waypoints.size(), 5u);
  EXPECT_EQ(p.notes.size(), 5u);
  // Two bars of 4/4 at 120 last four seconds; the label says so.
  EXPECT_FLOAT_EQ(p.total_secs, 4.0f);
  EXPECT_EQ(p.label, "2 bars \u00B7 4.0 s");
  // The same rectangle dragged the other way is the same passage.
  const Passage q = build_passage(pages, 0, {0.05f, 0.08f, 0.95f, 0.16f}, 120, 1, false, true);
  EXPECT_EQ(q.label, p.label);
  EXPECT_EQ(q.notes, p.notes);

  // The chord is one keyframe naming its top note first; the bars follow at 1 s and 2 s.
  ASSERT_EQ(p.keyframes.size(), 3u);
  EXPECT_EQ(p.keyframes[0].names, "G4 E4 C4");
  EXPECT_FLOAT_EQ(p.keyframes[0].t_secs, 0.0f);
  EXPECT_FLOAT_EQ(p.keyframes[0].end_secs, 1.0f);
  EXPECT_FLOAT_EQ(p.keyframes[0].y_top, 0.11f);
  EXPECT_FLOAT_EQ(p.keyframes[0].y_bottom, 0.13f);
  // The band is the whole system's, both staves.
  EXPECT_FLOAT_EQ(p.keyframes[0].band_top, 0.10f);
  EXPECT_FLOAT_EQ(p.keyframes[0].band_bottom, 0.24f);
  EXPECT_EQ(p.keyframes[1].names, "D4");
  EXPECT_FLOAT_EQ(p.keyframes[2].t_secs, 2.0f);
  EXPECT_FLOAT_EQ(p.keyframes[2].end_secs, 4.0f);

  // In solfège at another tempo the names and seconds change, not the music.
  const Passage s = build_passage(pages, 0, {0.05f, 0.08f, 0.95f, 0.16f}, 60, 1, true, true);
  EXPECT_EQ(s.keyframes[0].names, "Sol4 Mi4 Do4");
  EXPECT_FLOAT_EQ(s.total_secs, 8.0f);
  EXPECT_EQ(s.notes, p.notes);
}

TEST(NotationToolsPassage, AGuitarSoundsItsTrebleStaffAnOctaveLow) {
  const Pages pages = piano();
  const Passage piano_p = build_passage(pages, 0, {0.05f, 0.08f, 0.95f, 0.16f}, 120, 1, false, true);
  const Passage guitar = build_passage(pages, 0, {0.05f, 0.08f, 0.95f, 0.16f}, 120, 0, false, true);
  ASSERT_EQ(guitar.notes.size(), piano_p.notes.size());
  for (std::size_t i = 0; i < guitar.notes.size(); ++i) EXPECT_EQ(guitar.notes[i].midi + 12, piano_p.notes[i].midi);
  // The dial still names the written notes.
  EXPECT_EQ(guitar.keyframes[0].names, "G4 E4 C4");
}

TEST(NotationToolsPassage, RefusedAndDoubtfulBars) {
  nt::PageNotation page = piano()[0];
  nt::MeasureMusic partial;
  partial.length = F(1, 2);
  partial.notes = {{65, F(0, 1), F(1, 2), 0}};
  partial.heads = {{0.6f, 0.12f}};
  page.measures[1] = refused(0, 0.5f, 0.9f, nt::Unplayable::DoesNotFill, F(1, 1), partial);
  page.measures[1].culprit_x = 0.7f;
  const Pages pages{page};

  // Without doubtful bars played, the bar refuses the passage and is named (the second bar of
  // its staff) with its place on the page.
  const Passage no = build_passage(pages, 0, {0.05f, 0.08f, 0.95f, 0.16f}, 120, 1, false, false);
  EXPECT_FALSE(no.playable);
  EXPECT_EQ(no.refusal, "does_not_fill");
  EXPECT_EQ(no.label, kUnreadableLabel);
  EXPECT_TRUE(no.keyframes.empty());
  ASSERT_EQ(no.unreadable.size(), 1u);
  EXPECT_EQ(no.unreadable[0].bar, 2u);
  EXPECT_EQ(no.unreadable[0].reason, "does_not_fill");
  // Nothing of a refused passage plays, so the bar has no stand-in to judge by ear.
  EXPECT_FALSE(no.unreadable[0].fallback);
  EXPECT_EQ(no.unreadable[0].staff, 0u);
  EXPECT_EQ(no.unreadable[0].culprit_x, 0.7f);
  EXPECT_FLOAT_EQ(no.unreadable[0].x0, 0.5f);
  EXPECT_FLOAT_EQ(no.unreadable[0].top, 0.10f);
  ASSERT_EQ(no.unreadable[0].suspects.size(), 1u);
  EXPECT_FLOAT_EQ(no.unreadable[0].suspects[0][0], 0.7f);

  // Played from what was read of it (half a bar), the passage plays; its summary counts the
  // bar read and the doubt.
  const Passage yes = build_passage(pages, 0, {0.05f, 0.08f, 0.95f, 0.16f}, 120, 1, false, true);
  ASSERT_TRUE(yes.playable);
  ASSERT_EQ(yes.unreadable.size(), 1u);
  EXPECT_EQ(yes.unreadable[0].bar, 2u);
  EXPECT_EQ(yes.label, "1 bar verified \u00B7 1 unverified (does not fill) \u00B7 3.0 s");
  // What it played there: the half note read of it (a whole note into the passage), by staff and edges.
  EXPECT_EQ(yes.unreadable[0].fallback, "partial_notes");
  ASSERT_EQ(yes.unreadable[0].notes.size(), 1u);
  EXPECT_EQ(yes.unreadable[0].notes[0].name, "F4");
  EXPECT_EQ(yes.unreadable[0].notes[0].onset, "1/1");
  EXPECT_EQ(yes.unreadable[0].notes[0].dur, "1/2");
  EXPECT_EQ(yes.unreadable[0].detected, "F4");

  // A rectangle over no music, a page beyond the reading and a corner that is not a number.
  for (const auto& [page_index, rect] :
       std::vector<std::pair<std::uint16_t, std::array<float, 4>>>{{0, {0.1f, 0.6f, 0.9f, 0.7f}},
                                                                   {3, {0.05f, 0.08f, 0.95f, 0.16f}},
                                                                   {0, {NAN, 0.08f, 0.95f, 0.16f}}}) {
    const Passage p = build_passage(pages, page_index, rect, 120, 1, false, true);
    EXPECT_FALSE(p.playable);
    EXPECT_EQ(p.label, kUnreadableLabel);
  }
}

TEST(NotationToolsPassage, TheLabelOfTheNotesPlayedInADoubtfulBar) {
  using shared::bar_verdict::DetectedNote;
  const auto n = [](std::uint8_t midi, const char* name, const char* onset) {
    return DetectedNote{midi, name, onset, "1/4", 0, 0, 0};
  };
  EXPECT_EQ(detected_label({}), "No notes heard (rest)");
  EXPECT_EQ(detected_label({n(64, "E4", "0/1"), n(60, "C4", "0/1"), n(67, "G4", "1/4")}), "C4+E4  G4");
  // Onsets read back as fractions (2/8 is 1/4; a bad numerator is 0, a bad denominator 1).
  EXPECT_EQ(detected_label({n(62, "D4", "2/8"), n(60, "C4", "x/3"), n(64, "E4", "1/4")}), "C4  D4+E4");
  EXPECT_EQ(detected_label({n(62, "D4", "1/0"), n(60, "C4", "1")}), "C4  D4");
  // The same name twice in a chord is named once.
  EXPECT_EQ(detected_label({n(60, "C4", "0/1"), n(60, "C4", "0/1")}), "C4");
  std::vector<DetectedNote> thirteen;
  for (std::uint32_t i = 0; i < 13; ++i)
    thirteen.push_back(DetectedNote{60, "C4", fmt::format("{}/1", i), "1/1", 0, 0, 0});
  const std::string label = detected_label(thirteen);
  EXPECT_EQ(label, fmt::format("{}", fmt::join(std::vector<std::string>(12, "C4"), "  ")) + " \u2026");
}

TEST(NotationToolsPassage, TheDialHoldsThenGlidesToTheNextNotes) {
  const Pages pages = piano();
  // At 60 a minute the chord sounds 2 s, the half note from 2 s; the glide is the last 0.12 s.
  const Passage p = build_passage(pages, 0, {0.05f, 0.08f, 0.95f, 0.16f}, 60, 1, false, true);
  const auto at = [&](float t) { return dial_at(p, t); };
  ASSERT_TRUE(at(0.0f));
  EXPECT_EQ(at(0.0f)->names, "G4 E4 C4");
  EXPECT_FLOAT_EQ(at(1.87f)->x, 0.15f);
  EXPECT_FLOAT_EQ(at(2.0f)->x, 0.30f);
  EXPECT_EQ(at(2.0f)->names, "D4");
  // Half way through the glide the smooth step is half way.
  EXPECT_NEAR(at(1.94f)->x, 0.225f, 1e-4);
  EXPECT_EQ(at(1.94f)->names, "G4 E4 C4");
  // The passage's end still shows the last notes; past it, nothing.
  ASSERT_TRUE(at(8.0f));
  EXPECT_EQ(at(8.0f)->names, "E4");
  EXPECT_FALSE(at(8.01f));
  EXPECT_FALSE(at(-0.1f));
  EXPECT_FALSE(at(NAN));
}

TEST(NotationToolsPassage, TheNoteUnderATap) {
  const Pages pages = piano();
  const Passage p = build_passage(pages, 0, {0.05f, 0.08f, 0.95f, 0.16f}, 120, 1, false, true);
  // Exactly on the radius of the half note's head.
  const float r = 0.135f - 0.125f;
  EXPECT_EQ(waypoint_at(p, 0.30f, 0.135f, r).value_or(99), 3u);
  EXPECT_FALSE(waypoint_at(p, 0.30f, 0.14f, r));
  // Two notes at the same distance: the earlier one.
  const Passage twin = [&] {
    Passage t = p;
    t.waypoints[2].x = t.waypoints[1].x;
    t.waypoints[2].y = t.waypoints[1].y;
    return t;
  }();
  const auto tie = waypoint_at(twin, 0.15f, twin.waypoints[1].y - 0.005f, 0.008f);
  ASSERT_TRUE(tie);
  EXPECT_EQ(*tie, 1u);
  const Passage refused = build_passage(pages, 0, {0.1f, 0.6f, 0.9f, 0.7f}, 120, 1, false, true);
  EXPECT_FALSE(waypoint_at(refused, 0.30f, 0.125f, 0.01f));
}

// Outside reference: a page engraved by LilyPond, read by the score reader, played as one passage
// over the whole page, sounds the pitches LilyPond wrote, bar after bar (the truth file lists
// page, bar, MIDI pitch, onset and length of every note).
TEST(NotationToolsPassage, AWholeEngravedPageSoundsThePitchesItsEngraverWrote) {
  const std::filesystem::path dir = std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus";
  std::ifstream pdf(dir / "lilypond-accidentals.pdf", std::ios::binary);
  ASSERT_TRUE(pdf.good());
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(pdf)), std::istreambuf_iterator<char>());
  const auto read = corrections::read_score(bytes, corrections::KeptOverrides{});
  ASSERT_FALSE(read.pages->empty());

  std::ifstream truth_file(dir / "lilypond-accidentals.truth");
  std::vector<std::tuple<int, double, int>> truth;  // bar, onset, pitch of page 0
  std::string line;
  while (std::getline(truth_file, line)) {
    std::istringstream in(line);
    int page = 0, bar = 0, midi = 0;
    std::string onset;
    if (!(in >> page >> bar >> midi >> onset) || page != 0) continue;
    const auto slash = onset.find('/');
    const double on = slash == std::string::npos ? std::stod(onset)
                                                 : std::stod(onset.substr(0, slash)) / std::stod(onset.substr(slash + 1));
    truth.emplace_back(bar, on, midi);
  }
  std::sort(truth.begin(), truth.end());
  ASSERT_FALSE(truth.empty());
  std::vector<std::uint8_t> expected;
  for (const auto& t : truth) expected.push_back(static_cast<std::uint8_t>(std::get<2>(t)));

  const Passage p = build_passage(*read.pages, 0, {0.0f, 0.0f, 1.0f, 1.0f}, 120, 1, false, false);
  ASSERT_TRUE(p.playable) << p.refusal.value_or("");
  std::vector<std::uint8_t> sounded;
  for (const auto& n : p.notes) sounded.push_back(n.midi);
  EXPECT_EQ(sounded, expected);
  // Every note is printed on the page, and the dial names each note as it sounds.
  for (const Waypoint& w : p.waypoints) {
    EXPECT_GT(w.x, 0.0f);
    EXPECT_LT(w.x, 1.0f);
    EXPECT_GT(w.band_bottom, w.band_top);
  }
  EXPECT_EQ(p.keyframes.size(), expected.size());
}

}  // namespace
}  // namespace client::notation_tools::passage
