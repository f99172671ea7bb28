// A passage of the page's reading under a dragged rectangle: its notes and places, its seconds
// at the audition's tempo, the dial's keyframes and glide, the summary line, refused, doubtful,
// fixed and confirmed bars, one voice alone, and the note under a tap.
#include "shared/src/audition/passage.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

#include "shared/src/audition/tempo.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace shared::audition {
namespace {

namespace nt = score_reader::notation;
using hidden_bars::ScorePages;
using Names = std::vector<std::string>;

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

// A bar refused for not filling its length, of which a half note F4 was read.
nt::Measure short_bar(std::uint64_t staff, float x0, float x1, float head_x) {
  nt::MeasureMusic partial;
  partial.length = F(1, 2);
  partial.notes = {{65, F(0, 1), F(1, 2), 0}};
  partial.heads = {{head_x, 0.12f}};
  nt::Measure out;
  out.staff = staff;
  out.x0 = x0;
  out.x1 = x1;
  out.clef = score_reader::symbols::Clef::G;
  out.music = nt::refusal(nt::Unplayable::DoesNotFill);
  out.expected = F(1, 1);
  out.partial = std::move(partial);
  out.culprit_x = head_x + 0.1f;
  return out;
}

nt::Staff staff(float top, std::uint64_t system) { return nt::Staff{top, top + 0.04f, 0.1f, 0.9f, system, {}}; }

// One system of two staves (a piano's), each of two 4/4 bars; the top staff's first bar holds
// a three-note chord then a half note, the other bars one whole note each.
nt::PageNotation piano_page() {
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
  return p;
}

ScorePages reading_of(nt::PageNotation page) {
  return ScorePages::from_pages(std::make_shared<const Pages>(Pages{std::move(page)}));
}

constexpr std::array<float, 4> kUpper{0.05f, 0.08f, 0.95f, 0.16f};

// The builder with the settings a test does not care about at their defaults.
struct Ask {
  std::uint64_t page = 0;
  std::array<float, 4> rect = kUpper;
  std::uint16_t bpm = 120;
  std::uint8_t instrument = 1;
  std::uint8_t format = 0;
  std::uint8_t tolerance = 1;
  std::vector<score_patch::ScorePatch> patches;
  float speed = 1.0f;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> confirmed;
  std::optional<voice_playback::VoiceSolo> solo;
  AuditionPassage of(const ScorePages& r) const {
    return build_audition_passage_voiced(r, page, rect, bpm, instrument, format, tolerance, patches, speed, confirmed,
                                         solo);
  }
};

TEST(AuditionPassage, TheMusicUnderTheRectangleWithItsPlacesTimesAndSummary) {
  const ScorePages r = reading_of(piano_page());
  // The upper staff's two bars, dragged from bottom right to top left, at 120 a minute.
  Ask ask;
  ask.rect = {0.95f, 0.16f, 0.05f, 0.08f};
  const AuditionPassage p = ask.of(r);
  ASSERT_TRUE(p.playable);
  EXPECT_FALSE(p.refusal.has_value());
  EXPECT_EQ(p.rect, kUpper);
  EXPECT_EQ(p.bar_count, 2u);
  ASSERT_EQ(p.waypoints.size(), 5u);
  EXPECT_EQ(p.notes.size(), 5u);
  // No doubtful bar: the tolerance asked for is not kept.
  EXPECT_EQ(p.tolerance, 0);
  // Two bars of 4/4 at 120 last four seconds; the label says so.
  EXPECT_FLOAT_EQ(p.total_secs, 4.0f);
  EXPECT_EQ(p.label, "2 bars \u00B7 4.0 s");
  // The same rectangle dragged the other way is the same passage.
  ask.rect = kUpper;
  EXPECT_EQ(ask.of(r), p);

  // The chord is one keyframe naming its top note first; the bars follow at 1 s and 2 s.
  ASSERT_EQ(p.keyframes.size(), 3u);
  EXPECT_EQ(p.keyframes[0].names, (Names{"G4", "E4", "C4"}));
  EXPECT_FLOAT_EQ(p.keyframes[0].t_secs, 0.0f);
  EXPECT_FLOAT_EQ(p.keyframes[0].end_secs, 1.0f);
  EXPECT_FLOAT_EQ(p.keyframes[0].y_top, 0.11f);
  EXPECT_FLOAT_EQ(p.keyframes[0].y_bottom, 0.13f);
  // The band is the whole system's, both staves.
  EXPECT_FLOAT_EQ(p.keyframes[0].band_top, 0.10f);
  EXPECT_FLOAT_EQ(p.keyframes[0].band_bottom, 0.24f);
  EXPECT_EQ(p.keyframes[1].names, Names{"D4"});
  EXPECT_FLOAT_EQ(p.keyframes[2].t_secs, 2.0f);
  EXPECT_FLOAT_EQ(p.keyframes[2].end_secs, 4.0f);

  // In solfège at half the tempo the names and seconds change, not the music; the copies
  // re-derive them without reading again.
  const AuditionPassage s = p.with_note_format(1).with_base_bpm(60);
  EXPECT_EQ(s.keyframes[0].names, (Names{"Sol4", "Mi4", "Do4"}));
  EXPECT_EQ(s.waypoints[3].name, "Re4");
  EXPECT_FLOAT_EQ(s.total_secs, 8.0f);
  EXPECT_EQ(s.notes, p.notes);
  ask.format = 1;
  ask.bpm = 60;
  EXPECT_EQ(ask.of(r), s);
}

// What the audition row says beside its controls. A bar the user mended leaves the note's count
// and the tooltip's lines alike: listed, it would stand under a note that no longer counts it;
// with every doubtful bar mended the row says nothing more ("0 unverified ()" otherwise).
TEST(AuditionPassage, TheRowsNoteCountsAndListsTheBarsNotYetMended) {
  const auto bar = [](std::uint32_t staff, std::uint32_t number, float x0, bool fixed) {
    UnreadableBar b;
    b.reason = "does_not_fill";
    b.staff = staff;
    b.bar = number;
    b.x0 = x0;
    b.fixed = fixed;
    return b;
  };
  const UnreadableBar open_a = bar(0, 2, 0.2f, false), open_b = bar(1, 5, 0.6f, false), mended = bar(0, 4, 0.4f, true);
  struct Case {
    const char* name;
    bool playable;
    std::string label;
    std::vector<UnreadableBar> bars;
    std::optional<PassageNote> want;
  };
  const Case cases[] = {
      {"nothing doubtful", true, "", {}, std::nullopt},
      {"every doubtful bar mended", true, "", {mended}, std::nullopt},
      {"two open, one mended", true, "", {open_a, mended, open_b},
       PassageNote{"2 unverified (does not fill)",
                   {"staff 1 \u00B7 bar 2 \u00B7 does not fill", "staff 2 \u00B7 bar 5 \u00B7 does not fill"}}},
      {"cannot play", false, kUnreadableLabel, {open_a, mended},
       PassageNote{kUnreadableLabel, {"staff 1 \u00B7 bar 2 \u00B7 does not fill"}}},
      {"cannot play, no label", false, "", {open_a}, std::nullopt},
  };
  for (const Case& c : cases) {
    AuditionPassage p;
    p.playable = c.playable;
    p.label = c.label;
    p.unreadable = c.bars;
    EXPECT_EQ(passage_note(p), c.want) << c.name;
  }
}

TEST(AuditionPassage, TempoAndSpeedAreClampedAsTheyAreAsked) {
  const ScorePages r = reading_of(piano_page());
  struct Row {
    const char* what;
    std::uint16_t base;
    float speed;
    std::uint16_t base_bpm, bpm;
    float kept_speed;
  };
  const Row rows[] = {
      {"a base too slow", 10, 1.0f, 30, 30, 1.0f},      {"a base too fast", 500, 1.0f, 240, 240, 1.0f},
      {"a speed too low", 100, 0.1f, 100, 30, 0.25f},   {"a speed too high", 100, 7.0f, 100, 300, 3.0f},
      {"a speed not a number", 100, NAN, 100, 100, 1.0f}, {"the fastest", 240, 3.0f, 240, 360, 3.0f},
      {"half of an odd base", 201, 0.5f, 201, 101, 0.5f},
  };
  for (const Row& row : rows) {
    Ask ask;
    ask.bpm = row.base;
    ask.speed = row.speed;
    const AuditionPassage p = ask.of(r);
    EXPECT_EQ(p.base_bpm, row.base_bpm) << row.what;
    EXPECT_EQ(p.bpm, row.bpm) << row.what;
    EXPECT_EQ(p.speed, row.kept_speed) << row.what;
    // The copies at another speed apply the same rules.
    EXPECT_EQ(p.with_speed_multiplier(1.0f).with_speed_multiplier(row.speed).bpm, row.bpm) << row.what;
  }
}

TEST(AuditionPassage, AGuitarSoundsItsTrebleStaffAnOctaveLowAndATapFindsTheWrittenNote) {
  const ScorePages r = reading_of(piano_page());
  Ask ask;
  const AuditionPassage piano = ask.of(r);
  ask.instrument = 0;
  const AuditionPassage guitar = ask.of(r);
  ASSERT_EQ(guitar.notes.size(), piano.notes.size());
  for (std::size_t i = 0; i < guitar.notes.size(); ++i) EXPECT_EQ(guitar.notes[i].midi + 12, piano.notes[i].midi);
  // The dial still names the written notes; a tapped note sounds as the instrument sounds it.
  EXPECT_EQ(guitar.keyframes[0].names, (Names{"G4", "E4", "C4"}));
  const AuditionWaypoint* d = find_waypoint_at(guitar, 0, 0.30f, 0.125f, 0.01f);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->midi, 62);
  EXPECT_EQ(sounding_midi(guitar, *d), 50);
  EXPECT_EQ(sounding_midi(piano, *find_waypoint_at(piano, 0, 0.30f, 0.125f, 0.01f)), 62);
}

TEST(AuditionPassage, RefusedSilencedAndPlayedDoubtfulBars) {
  nt::PageNotation page = piano_page();
  page.measures[1] = short_bar(0, 0.5f, 0.9f, 0.6f);
  const ScorePages r = reading_of(page);

  // Refusing doubtful bars: the bar refuses the passage and is named (the second bar of its
  // staff) with its place on the page; nothing of it plays, so it has no fill to judge.
  Ask ask;
  ask.tolerance = 0;
  const AuditionPassage no = ask.of(r);
  EXPECT_FALSE(no.playable);
  EXPECT_FALSE(no.has_unreadable);
  EXPECT_EQ(no.refusal, "does_not_fill");
  EXPECT_EQ(no.label, kUnreadableLabel);
  EXPECT_TRUE(no.keyframes.empty());
  ASSERT_EQ(no.unreadable.size(), 1u);
  const UnreadableBar& b = no.unreadable[0];
  EXPECT_EQ(std::tie(b.staff, b.bar, b.reason), std::make_tuple(0u, 2u, std::string("does_not_fill")));
  EXPECT_FALSE(b.fill);
  ASSERT_TRUE(b.culprit_x);
  EXPECT_FLOAT_EQ(*b.culprit_x, 0.7f);
  EXPECT_FLOAT_EQ(b.x0, 0.5f);
  EXPECT_FLOAT_EQ(b.staff_top, 0.10f);
  EXPECT_EQ(unreadable_detail(b), "staff 1 \u00B7 bar 2 \u00B7 does not fill at x 0.700");

  // Played from what was read of it (half a bar), the passage plays; its summary counts the
  // bar read and the doubt, and what it played there is told by name.
  ask.tolerance = 1;
  const AuditionPassage yes = ask.of(r);
  ASSERT_TRUE(yes.playable);
  EXPECT_TRUE(yes.has_unreadable);
  EXPECT_EQ(yes.tolerance, 1);
  ASSERT_EQ(yes.unreadable.size(), 1u);
  EXPECT_EQ(yes.unreadable[0].bar, 2u);
  EXPECT_EQ(yes.label, "1 bar verified \u00B7 1 unverified (does not fill) \u00B7 3.0 s");
  EXPECT_EQ(yes.unreadable[0].fill, "partial_notes");
  ASSERT_EQ(yes.unreadable[0].detected.size(), 1u);
  EXPECT_EQ(yes.unreadable[0].detected[0],
            (bar_verdict::DetectedNote{65, "F4", "1/1", "1/2", 0, 0.6f, 0.12f}));
  EXPECT_EQ(yes.unreadable[0].detected_label, "F4");
  // Renamed in solfège, the bar's label follows.
  EXPECT_EQ(yes.with_note_format(1).unreadable[0].detected_label, "Fa4");

  // Silenced, the bar keeps time without a note of it.
  ask.tolerance = 2;
  const AuditionPassage quiet = ask.of(r);
  ASSERT_TRUE(quiet.playable);
  EXPECT_EQ(quiet.tolerance, 2);
  EXPECT_TRUE(std::none_of(quiet.notes.begin(), quiet.notes.end(), [](const auto& n) { return n.midi == 65; }));
  ASSERT_EQ(quiet.unreadable.size(), 1u);
  EXPECT_EQ(quiet.unreadable[0].detected_label, "No notes heard (rest)");

  // A rectangle over no music, a page beyond the reading and a corner that is not a number.
  struct Row {
    const char* what;
    std::uint64_t page;
    std::array<float, 4> rect;
  };
  const Row rows[] = {{"no music", 0, {0.1f, 0.6f, 0.9f, 0.7f}},
                      {"no such page", 3, kUpper},
                      {"a corner not a number", 0, {NAN, 0.08f, 0.95f, 0.16f}}};
  for (const Row& row : rows) {
    Ask bad;
    bad.page = row.page;
    bad.rect = row.rect;
    const AuditionPassage p = bad.of(r);
    EXPECT_FALSE(p.playable) << row.what;
    EXPECT_EQ(p.refusal, "empty") << row.what;
    EXPECT_EQ(p.label, kUnreadableLabel) << row.what;
    EXPECT_TRUE(p.unreadable.empty()) << row.what;
  }
}

TEST(AuditionPassage, AFixOnARefusedBarHalfAcrossTheSelectionTrustsTheFixes) {
  nt::PageNotation page = piano_page();
  page.measures[1] = short_bar(0, 0.5f, 0.9f, 0.6f);
  const ScorePages r = reading_of(page);
  score_patch::ScorePatch fix;
  fix.page_index = 0;
  fix.measure_index = 1;
  struct Row {
    const char* what;
    float right;
    bool switched;
  };
  // The bar runs from 0.5 to 0.9: exactly half of it is 0.7.
  const Row rows[] = {{"all of the bar", 0.95f, true}, {"exactly half", 0.7f, true}, {"less than half", 0.69f, false}};
  for (const Row& row : rows) {
    Ask ask;
    ask.tolerance = 2;
    ask.rect[2] = row.right;
    ask.patches = {fix};
    const AuditionPassage p = ask.of(r);
    EXPECT_EQ(p.tolerance == 1, row.switched) << row.what;
    // A fix on another page is not this page's.
    ask.patches[0].page_index = 1;
    EXPECT_NE(ask.of(r).tolerance, 1) << row.what;
  }
  // The fixed bar is marked so, and the summary leaves it out.
  Ask ask;
  ask.patches = {fix};
  const AuditionPassage p = ask.of(r);
  ASSERT_EQ(p.unreadable.size(), 1u);
  EXPECT_TRUE(p.unreadable[0].fixed);
  EXPECT_EQ(p.label, "1 bar \u00B7 3.0 s");
}

TEST(AuditionPassage, ABarWithoutWidthIsNeverHalfInside) {
  struct Row {
    const char* what;
    float x0, x1, left, right;
    bool inside;
  };
  const Row rows[] = {
      {"wholly inside", 0.25f, 0.75f, 0.1f, 0.9f, true},     {"exactly half", 0.25f, 0.75f, 0.5f, 0.9f, true},
      {"less than half", 0.25f, 0.75f, 0.51f, 0.9f, false}, {"elsewhere", 0.25f, 0.75f, 0.8f, 0.9f, false},
      {"no width, inside", 0.3f, 0.3f, 0.1f, 0.5f, false}, {"no width, elsewhere", 0.3f, 0.3f, 0.6f, 0.9f, false},
      {"reversed edges", 0.4f, 0.2f, 0.1f, 0.5f, false},
  };
  for (const Row& row : rows) EXPECT_EQ(half_inside(row.x0, row.x1, row.left, row.right), row.inside) << row.what;
  // So a refused bar without width is never listed under a selection far from it.
  nt::PageNotation page = piano_page();
  nt::Measure thin = short_bar(0, 0.93f, 0.93f, 0.93f);
  page.measures.push_back(thin);
  EXPECT_TRUE(unreadable_bars({page}, 0, {0.05f, 0.08f, 0.5f, 0.16f}).empty());
}

TEST(AuditionPassage, ConfirmedBarsKeepTheTrustingReadingAndNeverShowAsDoubtful) {
  nt::PageNotation page = piano_page();
  page.measures[0] = short_bar(0, 0.1f, 0.5f, 0.2f);
  page.measures[1] = short_bar(0, 0.5f, 0.9f, 0.6f);
  const ScorePages r = reading_of(page);
  struct Row {
    const char* what;
    std::uint8_t tolerance;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> confirmed;
    bool kept;
    std::vector<std::uint32_t> doubtful;
  };
  const Row rows[] = {
      {"some confirmed, doubtful bars play", 1, {{0, 1}}, true, {2}},
      {"some confirmed, doubtful bars silent", 2, {{0, 1}}, false, {2}},
      {"all confirmed, doubtful bars silent", 2, {{0, 1}, {0, 2}}, true, {}},
      {"a bar of another staff confirmed", 2, {{1, 1}}, false, {1, 2}},
  };
  for (const Row& row : rows) {
    // Both staves, so that something sounds even with the doubtful bars silent.
    Ask ask;
    ask.rect = {0.05f, 0.08f, 0.95f, 0.26f};
    ask.tolerance = row.tolerance;
    ask.confirmed = row.confirmed;
    const AuditionPassage p = ask.of(r);
    ASSERT_TRUE(p.playable) << row.what;
    EXPECT_EQ(p.confirmed, row.kept) << row.what;
    std::vector<std::uint32_t> bars;
    for (const auto& b : p.unreadable) bars.push_back(b.bar);
    EXPECT_EQ(bars, row.doubtful) << row.what;
    // A confirmed reading keeps its tolerance even without doubtful bars left.
    if (row.kept && row.doubtful.empty()) {
      EXPECT_EQ(p.tolerance, row.tolerance) << row.what;
    }
  }
  // Refused, a confirmed bar is not named either, and the first bar left names the refusal.
  Ask refuse;
  refuse.tolerance = 0;
  refuse.confirmed = {{0, 1}};
  const AuditionPassage refused = refuse.of(r);
  ASSERT_FALSE(refused.playable);
  ASSERT_EQ(refused.unreadable.size(), 1u);
  EXPECT_EQ(refused.unreadable[0].bar, 2u);
  EXPECT_EQ(refused.refusal, "does_not_fill");
}

TEST(AuditionPassage, OneVoiceAloneOrEveryNoteWhenItsMarksMissTheSelection) {
  const ScorePages r = reading_of(piano_page());
  voice_playback::VoiceSolo solo;
  voice_playback::VoiceMark mark;
  // A stroke through the chord's top note and the half note after it.
  mark.points = {{0.15f, 0.11f}, {0.30f, 0.125f}};
  mark.size_pts = 2;
  solo.marks = {mark};
  Ask ask;
  ask.solo = solo;
  const AuditionPassage p = ask.of(r);
  std::vector<std::uint8_t> heard;
  for (const auto& n : p.notes) heard.push_back(n.midi);
  EXPECT_EQ(heard, (std::vector<std::uint8_t>{67, 62}));
  EXPECT_EQ(p.keyframes[0].names, Names{"G4"});
  // Marks on another page keep nothing here: every note plays.
  ask.solo->marks[0].page = 4;
  EXPECT_EQ(ask.of(r).notes.size(), 5u);
}

TEST(AuditionPassage, TheLabelOfTheNotesPlayedInADoubtfulBar) {
  using shared::bar_verdict::DetectedNote;
  const auto n = [](std::uint8_t midi, const char* name, const char* onset) {
    return DetectedNote{midi, name, onset, "1/4", 0, 0, 0};
  };
  struct Row {
    const char* what;
    std::vector<DetectedNote> notes;
    std::string label;
  };
  std::vector<DetectedNote> thirteen;
  for (std::uint32_t i = 0; i < 13; ++i) thirteen.push_back(DetectedNote{60, "C4", fmt::format("{}/1", i), "1/1", 0, 0, 0});
  const Row rows[] = {
      {"a rest", {}, "No notes heard (rest)"},
      {"a chord then a note", {n(64, "E4", "0/1"), n(60, "C4", "0/1"), n(67, "G4", "1/4")}, "C4+E4  G4"},
      {"onsets read back as fractions", {n(62, "D4", "2/8"), n(60, "C4", "x/3"), n(64, "E4", "1/4")}, "C4  D4+E4"},
      {"a zero denominator and no slash", {n(62, "D4", "1/0"), n(60, "C4", "1")}, "C4  D4"},
      {"one name twice in a chord", {n(60, "C4", "0/1"), n(60, "C4", "0/1")}, "C4"},
      {"thirteen onsets", thirteen, fmt::format("{}", fmt::join(Names(12, "C4"), "  ")) + " \u2026"},
  };
  for (const Row& row : rows) EXPECT_EQ(detected_label(row.notes), row.label) << row.what;
}

TEST(AuditionPassage, TheDialHoldsThenGlidesToTheNextNotes) {
  const ScorePages r = reading_of(piano_page());
  // At 60 a minute the chord sounds 2 s, the half note from 2 s; the glide is the last 0.12 s.
  Ask ask;
  ask.bpm = 60;
  const AuditionPassage p = ask.of(r);
  const auto at = [&](float t) { return dial_at(p.keyframes, t); };
  ASSERT_TRUE(at(0.0f));
  EXPECT_EQ(at(0.0f)->index, 0u);
  EXPECT_FLOAT_EQ(at(1.87f)->geometry[0], 0.15f);
  EXPECT_FLOAT_EQ(at(2.0f)->geometry[0], 0.30f);
  EXPECT_EQ(at(2.0f)->index, 1u);
  // Half way through the glide the smooth step is half way, still on the chord.
  EXPECT_NEAR(at(1.94f)->geometry[0], 0.225f, 1e-4);
  EXPECT_EQ(at(1.94f)->index, 0u);
  // The passage's end still shows the last notes; past it, nothing.
  ASSERT_TRUE(at(8.0f));
  EXPECT_EQ(at(8.0f)->index, 2u);
  EXPECT_FALSE(at(8.01f));
  EXPECT_FALSE(at(-0.1f));
  EXPECT_FALSE(at(NAN));
  // What to keep in view: around the sounding notes, the first before they start.
  const auto near = [](std::optional<std::array<float, 4>> got, std::array<float, 4> want) {
    if (!got) return false;
    for (int i = 0; i < 4; ++i)
      if (std::fabs((*got)[i] - want[i]) > 1e-6f) return false;
    return true;
  };
  EXPECT_TRUE(near(active_playback_bounds(p, 2.5f), {0.26f, 0.095f, 0.34f, 0.155f}));
  EXPECT_EQ(active_playback_bounds(p, 99.0f), active_playback_bounds(p, 5.0f));
}

TEST(AuditionPassage, TheNoteUnderATap) {
  const ScorePages r = reading_of(piano_page());
  const AuditionPassage p = Ask{}.of(r);
  // Exactly on the radius of the half note's head.
  const float radius = 0.135f - 0.125f;
  EXPECT_EQ(waypoint_index_at(p, 0, 0.30f, 0.135f, radius).value_or(99), 3u);
  EXPECT_FALSE(waypoint_index_at(p, 0, 0.30f, 0.14f, radius));
  // Two notes at the same distance: the earlier one.
  AuditionPassage twin = p;
  twin.waypoints[2].x = twin.waypoints[1].x;
  twin.waypoints[2].y = twin.waypoints[1].y;
  EXPECT_EQ(waypoint_index_at(twin, 0, 0.15f, twin.waypoints[1].y - 0.005f, 0.008f).value_or(99), 1u);
  Ask none;
  none.rect = {0.1f, 0.6f, 0.9f, 0.7f};
  EXPECT_FALSE(waypoint_index_at(none.of(r), 0, 0.30f, 0.125f, 0.01f));
}

// Outside reference: a page engraved by LilyPond, read by the score reader, played as one passage
// over the whole page, sounds the pitches LilyPond wrote, bar after bar (the truth file lists
// page, bar, MIDI pitch, onset and length of every note).
TEST(AuditionPassage, AWholeEngravedPageSoundsThePitchesItsEngraverWrote) {
  const std::filesystem::path dir = std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus";
  std::ifstream pdf(dir / "lilypond-accidentals.pdf", std::ios::binary);
  ASSERT_TRUE(pdf.good());
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(pdf)), std::istreambuf_iterator<char>());
  const ScorePages read = ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(bytes), {}, {});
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

  Ask ask;
  ask.rect = {0.0f, 0.0f, 1.0f, 1.0f};
  ask.tolerance = 0;
  const AuditionPassage p = ask.of(read);
  ASSERT_TRUE(p.playable) << p.refusal.value_or("");
  std::vector<std::uint8_t> sounded;
  for (const auto& n : p.notes) sounded.push_back(n.midi);
  EXPECT_EQ(sounded, expected);
  // Every note is printed on the page, and the dial names each note as it sounds.
  for (const AuditionWaypoint& w : p.waypoints) {
    EXPECT_GT(w.x, 0.0f);
    EXPECT_LT(w.x, 1.0f);
    EXPECT_GT(w.band_bottom, w.band_top);
  }
  EXPECT_EQ(p.keyframes.size(), expected.size());
}

// Notes are named as the bar's key spells them: B flat in F major, not A sharp; F sharp in G.
TEST(AuditionPassage, NotesAreSpelledByTheKeyOfTheirBar) {
  nt::PageNotation p;
  p.staves = {staff(0.10f, 0)};
  p.measures = {read(0, 0.1f, 0.5f, {{58, F(0, 1), F(1, 2), 0.15f, 0.12f}, {70, F(1, 2), F(1, 2), 0.3f, 0.12f}}),
                read(0, 0.5f, 0.9f, {{66, F(0, 1), F(1, 1), 0.55f, 0.12f}})};
  auto key = [&](std::size_t m, nt::Key k) { std::get<nt::Ok>(p.measures[m].music).music.written.key = k; };
  key(0, nt::Key{0, 0, 0, 0, 0, 0, -1});  // F major
  key(1, nt::Key{0, 0, 0, 1, 0, 0, 0});   // G major
  Ask ask;
  ask.rect = {0.05f, 0.08f, 0.95f, 0.16f};
  const AuditionPassage a = ask.of(reading_of(p));
  ASSERT_TRUE(a.playable);
  Names names;
  for (const auto& w : a.waypoints) names.push_back(w.name);
  EXPECT_EQ(names, (Names{"Bb3", "Bb4", "F#4"}));
  Names solfege;
  for (const auto& w : a.with_note_format(1).waypoints) solfege.push_back(w.name);
  EXPECT_EQ(solfege, (Names{"Sib3", "Sib4", "Fa#4"}));
}

// A bar is called by the number the page prints: a short first bar is the pickup, bar 0; a number
// printed at a system's start counts on from there.
TEST(AuditionPassage, BarsAreNumberedAsThePagePrintsThem) {
  nt::PageNotation p;
  p.staves = {staff(0.10f, 0), staff(0.30f, 1)};
  p.measures = {read(0, 0.1f, 0.3f, {{60, F(0, 1), F(1, 4), 0.15f, 0.12f}}, F(1, 4)),
                read(0, 0.3f, 0.6f, {{62, F(0, 1), F(1, 1), 0.35f, 0.12f}}),
                read(0, 0.6f, 0.9f, {{64, F(0, 1), F(1, 1), 0.65f, 0.12f}}),
                read(1, 0.1f, 0.5f, {{65, F(0, 1), F(1, 1), 0.15f, 0.32f}}),
                read(1, 0.5f, 0.9f, {{67, F(0, 1), F(1, 1), 0.55f, 0.32f}})};
  for (auto& m : p.measures) m.expected = F(1, 1);
  p.systems = {nt::SystemCues{}, nt::SystemCues{}};
  p.systems[1].top_staff = 1;
  const Pages pickup{p};
  struct Case {
    std::uint32_t staff, bar;
    std::optional<std::uint64_t> printed;
  } pickup_cases[] = {{0, 1, 0}, {0, 2, 1}, {0, 3, 2}, {1, 1, 3}, {1, 2, 4}, {1, 3, std::nullopt}};
  for (const Case& c : pickup_cases)
    EXPECT_EQ(printed_bar_number(pickup, 0, c.staff, c.bar), c.printed) << c.staff << " " << c.bar;
  // The second system prints 7 at its start (a score that starts later on).
  p.systems[1].bar_number = 7;
  const Pages numbered{p};
  EXPECT_EQ(printed_bar_number(numbered, 0, 1, 1), 7u);
  EXPECT_EQ(printed_bar_number(numbered, 0, 1, 2), 8u);
  EXPECT_EQ(printed_bar_number(numbered, 0, 0, 2), 1u);
  // A full first bar is bar 1.
  std::get<nt::Ok>(p.measures[0].music).music.length = F(1, 1);
  p.systems[1].bar_number.reset();
  EXPECT_EQ(printed_bar_number(Pages{p}, 0, 0, 1), 1u);
  EXPECT_EQ(printed_bar_number(Pages{p}, 0, 1, 2), 5u);
}


// A line dragged along a staff plays what a box over the same bars plays: through the staff's
// middle, along its top line, and just above it.
TEST(AuditionPassage, ALineAlongTheStaffPlaysAsTheBoxOverItsBars) {
  const std::filesystem::path dir = std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus";
  std::ifstream pdf(dir / "lilypond-accidentals.pdf", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(pdf)), std::istreambuf_iterator<char>());
  const ScorePages read = ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(bytes), {}, {});
  ASSERT_FALSE(read.pages->empty());
  const nt::Staff& st = (*read.pages)[0].staves[0];
  Ask box;
  box.tolerance = 0;
  box.rect = {st.x0, st.top - 0.01f, st.x0 + 0.5f * (st.x1 - st.x0), st.bottom + 0.01f};
  const AuditionPassage boxed = box.of(read);
  ASSERT_TRUE(boxed.playable) << boxed.refusal.value_or("");
  std::vector<std::uint8_t> want;
  for (const auto& n : boxed.notes) want.push_back(n.midi);
  ASSERT_FALSE(want.empty());
  for (const float y : {(st.top + st.bottom) / 2, st.top, st.top - 0.002f}) {
    SCOPED_TRACE(y);
    Ask line = box;
    line.rect = {box.rect[0], y, box.rect[2], y};
    const AuditionPassage p = line.of(read);
    EXPECT_TRUE(p.playable) << p.label << " " << p.refusal.value_or("");
    std::vector<std::uint8_t> got;
    for (const auto& n : p.notes) got.push_back(n.midi);
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace shared::audition
