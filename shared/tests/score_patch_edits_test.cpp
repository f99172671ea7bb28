// Edits of printed notes as patches, the erasure of a whole note, and added notes and rests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_patch_engine/passage.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"
#include "tests/support/midi_notes.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace eng = shared::score_patch_engine;
namespace sp = shared::score_patch;
namespace nt = score_reader::notation;
using score_reader::Frac;

constexpr float kTop = 0.2f, kSs = 0.01f;  // aspect 1: ssx = ss

// One treble staff (top line F5), one 4/4 bar from 0.1 to 0.5 with an E4 quarter at x 0.2 on the
// bottom line, then a G4 at 0.3; the key of the bar is `key`.
nt::PageNotation treble_bar(nt::Key key = {}) {
  nt::PageNotation page = nt::PageNotation::empty(1, 1);
  page.staves.push_back({kTop, kTop + 4 * kSs, 0.1f, 0.9f, 0, std::nullopt});
  nt::Measure m;
  m.staff = 0;
  m.x0 = 0.1f;
  m.x1 = 0.5f;
  m.clef = score_reader::symbols::Clef::G;
  m.expected = Frac{1, 1};
  nt::MeasureMusic music;
  music.length = {1, 1};
  music.notes = {{64, {0, 1}, {1, 4}, 0}, {67, {1, 4}, {1, 2}, 0}};
  music.heads = {{0.2f, kTop + 4 * kSs}, {0.3f, kTop + 3 * kSs}};
  music.written.steps = {30, 32};
  music.written.key = key;
  m.music = nt::Ok{music};
  page.measures.push_back(m);
  return page;
}

eng::Pick head_pick(std::size_t note, std::pair<float, float> head) {
  eng::Pick p;
  p.kind = 1;
  p.note = note;
  p.is_head = true;
  p.head = {head.first, head.second};
  p.rect = score_reader::patch_engine::head_rect(head.first, head.second, kSs, 1);
  p.bar_number = 3;
  return p;
}

TEST(PatchFor, EditsOfAReadHeadGiveTheirGlyphPlaceAndPitchChange) {
  const auto page = treble_bar();
  const auto e = head_pick(0, {0.2f, 0.24f});
  struct Row {
    const char* what;
    eng::FixEdit edit;
    std::size_t operation, glyph;
    int8_t semitones;
    float origin_y;
  };
  const Row rows[] = {
      {"sharp on the E", eng::fix::Accidental{sp::Sharp{}}, 0, 0, 1, 0.24f},
      {"double flat on the E", eng::fix::Accidental{sp::DoubleFlat{}}, 0, 4, -2, 0.24f},
      {"E up two steps to G: +3", eng::fix::MoveSteps{2}, 1, 5, 3, 0.24f - kSs},
      {"E down one step to D: -2", eng::fix::MoveSteps{-1}, 1, 5, -2, 0.24f + kSs / 2},
      {"E up seven steps: +12", eng::fix::MoveSteps{7}, 1, 5, 12, 0.24f - 3.5f * kSs},
      {"half head", eng::fix::NoteHead{sp::NoteHeadHalf{}}, 1, 6, 0, 0.24f},
      {"erased", eng::fix::Erase{}, 2, 5, 0, e.rect[1]},
  };
  for (const Row& r : rows) {
    auto p = eng::patch_for(page, e, r.edit, "id", 1);
    ASSERT_TRUE(p) << r.what;
    EXPECT_EQ(p->operation.index(), r.operation) << r.what;
    EXPECT_EQ(p->glyph_type.index(), r.glyph) << r.what;
    EXPECT_EQ(p->pitch_offset_semitones, r.semitones) << r.what;
    EXPECT_NEAR(p->glyph_origin[1], r.origin_y, 1e-6f) << r.what;
    EXPECT_EQ(p->bar_number, 3u);
    EXPECT_EQ(p->head_center, (std::array<float, 2>{0.2f, 0.24f})) << r.what;
  }
  // A moved head keeps its moved steps in the patch itself.
  EXPECT_EQ(eng::moved_steps(*eng::patch_for(page, e, eng::fix::MoveSteps{-3}, "id", 1)), -3);
  // The white-out of a moved or erased head is its box grown by 0.2 staff space.
  auto erased = *eng::patch_for(page, e, eng::fix::Erase{}, "id", 1);
  EXPECT_NEAR(erased.mask->width, e.rect[2] - e.rect[0] + 0.4f * kSs, 1e-6f);
  // The half note at 0.3 moves as a half head.
  EXPECT_TRUE(std::holds_alternative<sp::NoteHeadHalf>(
      eng::patch_for(page, head_pick(1, {0.3f, 0.23f}), eng::fix::MoveSteps{1}, "id", 1)->glyph_type));
}

TEST(PatchFor, AFingeringSitsAboveThePickAndASignLeftOfTheHead) {
  const auto page = treble_bar();
  const auto e = head_pick(0, {0.2f, 0.24f});
  auto f = *eng::patch_for(page, e, eng::fix::Fingering{3}, "f", 1);
  EXPECT_TRUE(std::holds_alternative<sp::InsertFingering>(f.operation));
  EXPECT_NEAR(f.bounding_box.y + f.bounding_box.height, e.rect[1] - 0.3f * kSs, 1e-5f);
  EXPECT_NEAR(f.bounding_box.x + f.bounding_box.width / 2, 0.2f, 1e-5f);
  auto s = *eng::patch_for(page, e, eng::fix::Accidental{sp::Sharp{}}, "s", 1);
  EXPECT_NEAR(s.bounding_box.x + s.bounding_box.width, e.rect[0] - 0.2f * kSs, 1e-5f);
  EXPECT_FALSE(s.mask);
}

TEST(PatchFor, APrintedSignIsReplacedOrErasedInItsOwnBox) {
  // In G major a printed natural on F: replacing it by a sharp is +1; erasing it falls back to the
  // key's sharp, also +1. A printed sharp on that F erased changes nothing: the key gives it.
  const nt::Key g_major{0, 0, 0, 1, 0, 0, 0};
  auto page = treble_bar(g_major);
  auto& music = std::get<nt::Ok>(page.measures[0].music).music;
  music.notes[0].midi = 65;  // F4 natural, on the first space
  music.written.steps[0] = 31;
  eng::Pick sign = head_pick(0, {0.2f, 0.235f});
  sign.accidental = score_reader::symbols::Accidental::Natural;
  sign.rect = {0.18f, 0.23f, 0.186f, 0.24f};
  auto to_sharp = *eng::patch_for(page, sign, eng::fix::Accidental{sp::Sharp{}}, "a", 1);
  EXPECT_EQ(to_sharp.pitch_offset_semitones, 1);
  EXPECT_EQ(to_sharp.mask, (sp::RectF32{0.18f, 0.23f, 0.186f - 0.18f, 0.24f - 0.23f}));
  EXPECT_EQ(to_sharp.bounding_box, *to_sharp.mask);
  auto gone = *eng::patch_for(page, sign, eng::fix::Erase{}, "a", 1);
  EXPECT_EQ(gone.pitch_offset_semitones, 1);
  EXPECT_TRUE(std::holds_alternative<sp::Natural>(gone.glyph_type));
  sign.accidental = score_reader::symbols::Accidental::Sharp;
  music.notes[0].midi = 66;
  EXPECT_EQ(eng::patch_for(page, sign, eng::fix::Erase{}, "a", 1)->pitch_offset_semitones, 0);
}

TEST(PatchFor, EditsThatDoNotFitThePickAreRefused) {
  const auto page = treble_bar();
  const auto e = head_pick(0, {0.2f, 0.24f});
  auto bar_only = e;
  bar_only.kind = 2;
  auto off_staff = e;
  off_staff.staff = 1;
  auto off_bar = e;
  off_bar.measure = 1;
  auto far_page = e;
  far_page.page = 65536;
  auto sign = e;
  sign.accidental = score_reader::symbols::Accidental::Sharp;
  auto not_head = e;
  not_head.is_head = false;
  struct Row {
    const char* what;
    eng::Pick pick;
    eng::FixEdit edit;
  };
  const Row rows[] = {
      {"the bar alone", bar_only, eng::fix::Erase{}},
      {"a staff the page lacks", off_staff, eng::fix::Erase{}},
      {"a bar the page lacks", off_bar, eng::fix::Erase{}},
      {"a page past the stored range", far_page, eng::fix::Erase{}},
      {"a digit above 9", e, eng::fix::Fingering{10}},
      {"a new head on a sign", sign, eng::fix::NoteHead{sp::NoteHeadBlack{}}},
      {"a head glyph that is no head", e, eng::fix::NoteHead{sp::Sharp{}}},
      {"a move of a sign", sign, eng::fix::MoveSteps{1}},
      {"a sign on what is no head", not_head, eng::fix::Accidental{sp::Flat{}}},
      {"a move above two octaves", e, eng::fix::MoveSteps{15}},
  };
  for (const Row& r : rows) EXPECT_FALSE(eng::patch_for(page, r.pick, r.edit, "x", 1)) << r.what;
}

TEST(BuildPatchOn, TheCoveredLinesComeBackAsOneAndAMovedHeadGetsItsLedgers) {
  const auto page = treble_bar();
  const auto e = head_pick(0, {0.2f, 0.24f});
  // The bottom staff line drawn as two overlapping strokes, and a line far away.
  const std::vector<eng::Segment> lines = {{0.1f, 0.24f, 0.9f, 0.24f}, {0.1f, 0.2401f, 0.9f, 0.2401f},
                                           {0.1f, 0.5f, 0.9f, 0.5f}};
  auto erased = *eng::build_patch_on(page, lines, e, eng::fix::Erase{}, "x", 1);
  ASSERT_EQ(erased.redraw.size(), 1u);
  EXPECT_NEAR(erased.redraw[0][0], erased.mask->x, 1e-6f);
  EXPECT_NEAR(erased.redraw[0][2], erased.mask->x + erased.mask->width, 1e-6f);
  // Down three steps from the bottom line: one ledger line a staff space below it.
  auto down = *eng::build_patch_on(page, {}, e, eng::fix::MoveSteps{-3}, "x", 1);
  ASSERT_EQ(down.redraw.size(), 1u);
  EXPECT_NEAR(down.redraw[0][1], 0.25f, 1e-6f);
  EXPECT_TRUE(eng::build_patch_on(page, {}, e, eng::fix::MoveSteps{2}, "x", 1)->redraw.empty());
}

TEST(WrittenPitch, AHeadGivenAPitchMovesAndTakesTheSignTheBarLacks) {
  const auto page = treble_bar();
  const auto e = head_pick(0, {0.2f, 0.24f});
  struct Row {
    const char* what;
    int32_t step;
    uint8_t target;
    int32_t steps;
    std::optional<std::size_t> sign;
  };
  const Row rows[] = {
      {"E4 to F#4: one step, a sharp", 31, 66, 1, 0},
      {"E4 to G4: two steps, no sign", 32, 67, 2, std::nullopt},
      {"E4 to Eb4: no move, a flat", 30, 63, -0, 1},
      {"E4 to C4: down two steps", 28, 60, -2, std::nullopt},
  };
  for (const Row& r : rows) {
    auto got = eng::written_pitch_patches(page, {}, e, r.step, r.target, 64, "w", 1);
    ASSERT_TRUE(got) << r.what;
    EXPECT_EQ(eng::moved_steps((*got)[0]), r.steps) << r.what;
    EXPECT_EQ((*got)[0].pitch_offset_semitones, int(r.target) - 64) << r.what;
    ASSERT_EQ(got->size(), r.sign ? 2u : 1u) << r.what;
    if (r.sign) {
      EXPECT_EQ((*got)[1].patch_id, "w+sign");
      EXPECT_EQ((*got)[1].glyph_type.index(), *r.sign) << r.what;
      EXPECT_FLOAT_EQ((*got)[1].glyph_origin[1], (*got)[0].glyph_origin[1]);
    }
  }
  EXPECT_FALSE(eng::written_pitch_patches(page, {}, e, 45, 89, 64, "w", 1)) << "more than two octaves";
  auto clefless = page;
  clefless.measures[0].clef.reset();
  std::get<nt::Ok>(clefless.measures[0].music).music.notes.clear();
  EXPECT_FALSE(eng::written_pitch_patches(clefless, {}, e, 31, 66, 64, "w", 1)) << "no pitch frame";
}

TEST(NoteErasure, TheHeadItsOwnSignAndItsFingeringsGoTogether) {
  auto page = treble_bar();
  const auto e = head_pick(0, {0.2f, 0.24f});
  eng::PageMarks marks;
  using score_reader::patch_engine::AccidentalMark;
  using score_reader::symbols::Accidental;
  // A sharp 1.5 spaces left of the E; one 0.7 space lower (a neighbour's); one far to the left.
  marks.accidentals = {AccidentalMark{0, {0.182f, 0.235f, 0.188f, 0.245f}, {0.182f, 0.24f}, Accidental::Sharp},
                       AccidentalMark{0, {0.182f, 0.242f, 0.188f, 0.252f}, {0.182f, 0.247f}, Accidental::Sharp},
                       AccidentalMark{0, {0.14f, 0.235f, 0.146f, 0.245f}, {0.14f, 0.24f}, Accidental::Sharp}};
  auto fingering = [](float cx, float cy, std::string text) {
    nt::DetectedFingering f;
    f.rect = {cx - 0.002f, cy - 0.003f, cx + 0.002f, cy + 0.003f};
    f.text = std::move(text);
    return f;
  };
  page.fingerings.fingerings = {fingering(0.2f, 0.27f, "+3"), fingering(0.2f, 0.21f, "12"),
                                fingering(0.2f, 0.26f, "x"), fingering(0.2f, 0.285f, "4"),
                                fingering(0.3f, 0.21f, "2")};
  auto got = eng::build_note_erasure(page, marks, e, "er", 1);
  std::vector<std::string> ids;
  for (const auto& p : got) ids.push_back(p.patch_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"er", "er+sign0", "er+fing0", "er+fing1", "er+fing2"}));
  ASSERT_EQ(got.size(), 5u);
  for (const auto& p : got) EXPECT_TRUE(std::holds_alternative<sp::WhiteoutErase>(p.operation)) << p.patch_id;
  EXPECT_EQ(got[1].pitch_offset_semitones, -1);
  EXPECT_NEAR(got[1].mask->x, 0.182f - 0.2f * kSs, 1e-6f);
  EXPECT_EQ(got[2].glyph_type, sp::GlyphType{sp::FingeringDigit{3}});
  EXPECT_EQ(got[3].glyph_type, sp::GlyphType{sp::FingeringDigit{9}});
  EXPECT_EQ(got[4].glyph_type, sp::GlyphType{sp::FingeringDigit{0}});
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_TRUE(got[i].is_companion());

  auto sign_pick = e;
  sign_pick.accidental = Accidental::Sharp;
  auto off = e;
  off.staff = 4;
  EXPECT_TRUE(eng::build_note_erasure(page, marks, sign_pick, "er", 1).empty());
  EXPECT_TRUE(eng::build_note_erasure(page, marks, off, "er", 1).empty());
}

TEST(OnsetAt, AClickSnapsToANoteOrFallsOnTheGridBetweenNeighbours) {
  // A 4/4 bar from 50 to 450 on a staff of space 8, notes at 100 (onset 0) and 200 (onset 1/2).
  nt::PageNotation page = nt::PageNotation::empty(1, 1);
  page.staves.push_back({0, 32, 0, 500, 0, std::nullopt});
  nt::Measure m;
  m.x0 = 50;
  m.x1 = 450;
  m.expected = Frac{1, 1};
  nt::MeasureMusic music;
  music.notes = {{60, {0, 1}, {1, 2}, 0}, {62, {1, 2}, {1, 2}, 0}};
  music.heads = {{100, 16}, {200, 16}};
  m.music = nt::Ok{music};
  page.measures.push_back(m);
  const Frac eighth{1, 8};
  struct Row {
    float x;
    Frac onset;
    float drawn_x;
  };
  for (const Row& r : {Row{150, {1, 4}, 150}, Row{104, {0, 1}, 100}, Row{440, {7, 8}, 440}, Row{60, {0, 1}, 100}}) {
    auto got = score_reader::patch_engine::onset_at(page, 0, eighth, eighth, {}, r.x, 1);
    ASSERT_TRUE(got) << r.x;
    EXPECT_EQ(got->first, r.onset) << r.x;
    EXPECT_FLOAT_EQ(got->second, r.drawn_x) << r.x;
  }
  // An added note is an anchor too.
  auto snapped = score_reader::patch_engine::onset_at(page, 0, eighth, eighth, {{300, Frac{3, 4}}}, 302, 1);
  EXPECT_EQ(snapped->first, (Frac{3, 4}));
  page.measures[0].expected.reset();
  page.measures[0].music = nt::Err{nt::Unplayable::Empty};
  EXPECT_FALSE(score_reader::patch_engine::onset_at(page, 0, eighth, eighth, {}, 150, 1));
}

eng::NoteDraft draft(int32_t step, uint32_t value, bool dotted = false) {
  eng::NoteDraft d;
  d.id = "n";
  d.measure = 0;
  d.bar_number = 3;
  d.onset = {1, 2};
  d.x = 0.4f;
  d.step = step;
  d.value = value;
  d.dotted = dotted;
  return d;
}

TEST(AddedNotes, StemsFlagsDotsAndSignsFollowThePlaceAndValue) {
  const auto page = treble_bar();
  struct Row {
    const char* what;
    int32_t step;
    uint32_t value;
    bool dotted;
    std::optional<bool> stem_up;  // none: no stem
    float stem_ss;
    std::vector<std::string> ids;
    std::optional<std::size_t> flag;
  };
  const Row rows[] = {
      {"quarter on the middle line: stem down", 4, 4, false, false, 3.5f, {"n"}, std::nullopt},
      {"quarter below it: stem up", 5, 4, false, true, 3.5f, {"n"}, std::nullopt},
      {"eighth on the middle line", 4, 8, false, false, 3.5f, {"n", "n+flag"}, 10},
      {"eighth on step 6", 6, 8, false, true, 3.5f, {"n", "n+flag"}, 9},
      {"sixteenth", 6, 16, false, true, 3.5f, {"n", "n+flag"}, 11},
      {"thirty-second", 6, 32, false, true, 4.25f, {"n", "n+flag"}, 14},
      {"sixty-fourth", 6, 64, false, true, 5.0f, {"n", "n+flag"}, 16},
      {"whole: no stem", 6, 1, false, std::nullopt, 0, {"n"}, std::nullopt},
      {"half: a stem, no flag", 6, 2, false, true, 3.5f, {"n"}, std::nullopt},
      {"dotted quarter", 3, 4, true, false, 3.5f, {"n", "n+dot"}, std::nullopt},
  };
  for (const Row& r : rows) {
    auto got = eng::build_added_note(page, draft(r.step, r.value, r.dotted), 1);
    ASSERT_TRUE(got) << r.what;
    std::vector<std::string> ids;
    for (const auto& p : *got) ids.push_back(p.patch_id);
    EXPECT_EQ(ids, r.ids) << r.what;
    const auto& base = got->front();
    const float y = kTop + kSs * float(r.step) / 2;
    if (!r.stem_up) {
      EXPECT_TRUE(base.redraw.empty()) << r.what;
    } else {
      ASSERT_FALSE(base.redraw.empty()) << r.what;
      const auto& stem = base.redraw[0];
      const float edge = *r.stem_up ? base.bounding_box.x + base.bounding_box.width : base.bounding_box.x;
      EXPECT_NEAR(stem[0], edge, 1e-6f) << r.what;
      EXPECT_NEAR(stem[3] - stem[1], r.stem_ss * kSs, 1e-6f) << r.what;
      EXPECT_NEAR(*r.stem_up ? stem[3] : stem[1], y, 1e-6f) << r.what;
    }
    if (r.flag) {
      EXPECT_EQ((*got)[1].glyph_type.index(), *r.flag) << r.what;
    }
    EXPECT_EQ(std::get<sp::InsertNote>(base.operation).onset, (sp::Fraction{1, 2})) << r.what;
  }
  // The dot of a head on a line (step 2) sits half a space higher; in a space (step 3) level.
  auto on_line = *eng::build_added_note(page, draft(2, 4, true), 1);
  auto in_space = *eng::build_added_note(page, draft(3, 4, true), 1);
  EXPECT_NEAR(on_line.back().glyph_origin[1], kTop + kSs - kSs / 2, 1e-6f);
  EXPECT_NEAR(in_space.back().glyph_origin[1], kTop + 1.5f * kSs, 1e-6f);
  EXPECT_EQ(std::get<sp::InsertNote>(in_space[0].operation).dur, (sp::Fraction{3, 8}));
}

TEST(AddedNotes, PitchesComeFromTheFrameTheKeyAndTheChosenSign) {
  const nt::Key g_major{0, 0, 0, 1, 0, 0, 0};
  const auto page = treble_bar(g_major);
  auto midi_of = [](const std::vector<sp::ScorePatch>& p) { return std::get<sp::InsertNote>(p[0].operation).midi; };
  // F5 on the top line is F# in G major, no sign; a chosen natural needs one.
  auto f = *eng::build_added_note(page, draft(0, 4), 1);
  EXPECT_EQ(midi_of(f), 78);
  EXPECT_EQ(f.size(), 1u);
  auto natural = draft(0, 4);
  natural.accidental = 0;
  auto n = *eng::build_added_note(page, natural, 1);
  EXPECT_EQ(midi_of(n), 77);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[1].patch_id, "n+sign");
  EXPECT_TRUE(std::holds_alternative<sp::Natural>(n[1].glyph_type));
  EXPECT_NEAR(n[1].bounding_box.x + n[1].bounding_box.width, n[0].bounding_box.x - 0.2f * kSs, 1e-5f);
  auto same = draft(0, 4);
  same.accidental = 1;
  EXPECT_EQ(eng::build_added_note(page, same, 1)->size(), 1u);
  auto wild = draft(-12, 4);
  wild.measure = 5;
  EXPECT_FALSE(eng::build_added_note(page, wild, 1));
}

TEST(AddedNotes, RestsSitOnLinesAndOnlyWholePowersOfTwoUpTo64) {
  const auto page = treble_bar();
  for (uint32_t v : {1u, 2u, 4u, 8u, 16u, 32u, 64u}) {
    auto r = draft(4, v);
    r.rest = true;
    auto got = eng::build_added_note(page, r, 1);
    ASSERT_TRUE(got) << v;
    EXPECT_EQ(got->front().glyph_type, sp::GlyphType{sp::Rest{static_cast<uint8_t>(v)}});
    EXPECT_TRUE(got->front().redraw.empty());
  }
  for (uint32_t v : {0u, 3u, 128u}) {
    auto r = draft(4, v);
    r.rest = true;
    EXPECT_FALSE(eng::build_added_note(page, r, 1)) << v;
  }
}

TEST(PlaceNote, AClickBecomesADraftAndAStoredNoteADraftAgain) {
  const auto page = treble_bar();
  const eng::DraftBar bar{0, 0, 0, 3};
  // Seven spaces above the top line clamps to step -12; the click falls on the grid after the G.
  auto high = *eng::place_note(page, bar, 4, false, {}, "a", 1, 0.42f, kTop - 7 * kSs);
  EXPECT_EQ(high.step, -12);
  EXPECT_EQ(high.onset, (Frac{3, 4}));
  // A rest clicked at step 3 lands on step 4; step -3 on -4 (halves away from zero).
  EXPECT_EQ(eng::place_rest(page, bar, 4, false, {}, "r", 1, 0.42f, kTop + 1.5f * kSs)->step, 4);
  EXPECT_EQ(eng::place_rest(page, bar, 4, false, {}, "r", 1, 0.42f, kTop - 1.5f * kSs)->step, -4);
  EXPECT_FALSE(eng::place_note(page, {0, 0, 2, 3}, 4, false, {}, "a", 1, 0.42f, kTop));

  // A dotted eighth with a sign, stored and taken up again.
  auto d = *eng::place_note(page, bar, 8, true, {}, "a", 1, 0.42f, kTop + 3.5f * kSs);
  d.accidental = -1;
  auto stored = *eng::build_added_note(page, d, 1);
  auto again = eng::draft_of(page, stored, stored[0], "b");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->value, 8u);
  EXPECT_TRUE(again->dotted);
  EXPECT_EQ(again->accidental, std::optional<int8_t>(-1));
  EXPECT_EQ(again->replaces, std::optional<std::string>("a"));
  EXPECT_EQ(again->step, d.step);
  EXPECT_EQ(again->onset, d.onset);
  // The added note is an anchor for the next one placed at it.
  auto next = *eng::place_note(page, bar, 8, false, stored, "c", 1, d.x + 0.001f, kTop);
  EXPECT_EQ(next.onset, d.onset);
  EXPECT_FALSE(eng::draft_of(page, stored, stored[1], "b")) << "a companion is no note";
}

}  // namespace

namespace {

// Two systems of one staff each: bar 1 (a C-E chord, then a C5 tied over the line break) and
// bar 2 (the C5 held into it for a quarter, then a D5).
nt::PageNotation two_systems() {
  nt::PageNotation page = nt::PageNotation::empty(1, 1);
  page.staves.push_back({0.2f, 0.24f, 0.1f, 0.9f, 0, std::nullopt});
  page.staves.push_back({0.5f, 0.54f, 0.1f, 0.9f, 1, std::nullopt});
  auto bar = [](std::uint64_t staff, std::vector<nt::NoteEvent> notes, std::vector<std::pair<float, float>> heads,
                std::vector<nt::NoteEvent> held) {
    nt::Measure m;
    m.staff = staff;
    m.x0 = 0.1f;
    m.x1 = 0.9f;
    m.clef = score_reader::symbols::Clef::G;
    m.expected = Frac{1, 1};
    nt::MeasureMusic music;
    music.length = {1, 1};
    music.notes = std::move(notes);
    music.heads = std::move(heads);
    music.held = std::move(held);
    m.music = nt::Ok{music};
    return m;
  };
  page.measures.push_back(bar(0, {{60, {0, 1}, {1, 4}, 0}, {64, {0, 1}, {1, 4}, 0}, {72, {1, 2}, {1, 2}, 0}},
                              {{0.2f, 0.25f}, {0.2f, 0.24f}, {0.6f, 0.205f}}, {}));
  page.measures.push_back(bar(1, {{74, {1, 4}, {3, 4}, 0}}, {{0.4f, 0.5f}}, {{72, {0, 1}, {1, 4}, 0}}));
  return page;
}

TEST(SpanMusic, ALongPassageMakesItsListOfNotesOnceAtTheMostItsBarsHold) {
  // 300 pages of the two systems: 1,200 notes once the held C5s are joined, from bars holding
  // 1,500 notes and held notes. Grown one note at a time the list would have doubled to 2,048.
  const eng::Pages pages(300, two_systems());
  const auto bars = score_reader::patch_engine::BarIndex::of(pages);
  ASSERT_EQ(bars.count, 600u);
  eng::SpanRequest r;
  r.first = 1;
  r.last = 600;
  const auto got = eng::span_music(pages, bars, r);
  const auto& m = std::get<eng::SpanMusic>(got);
  ASSERT_EQ(m.notes.size(), 1200u);
  EXPECT_LE(m.notes.capacity(), 1500u);
  ASSERT_EQ(m.trail.size(), 900u);
  EXPECT_EQ(m.trail.back().at, 299 * 2.0 + 1.25);
  EXPECT_EQ(m.notes.back().dur, (Frac{3, 4}));
}

TEST(SpanMusic, ATieOverALineBreakIsOneNoteAndAChordOneTrailPoint) {
  const eng::Pages pages{two_systems()};
  const auto bars = score_reader::patch_engine::BarIndex::of(pages);
  ASSERT_EQ(bars.count, 2u);
  eng::SpanRequest r;
  r.first = 1;
  r.last = 2;
  auto got = eng::span_music(pages, bars, r);
  ASSERT_TRUE(std::holds_alternative<eng::SpanMusic>(got));
  const auto& m = std::get<eng::SpanMusic>(got);
  struct Want {
    uint8_t midi;
    Frac onset, dur;
  };
  const std::vector<Want> want = {{60, {0, 1}, {1, 4}}, {64, {0, 1}, {1, 4}}, {72, {1, 2}, {3, 4}}, {74, {5, 4}, {3, 4}}};
  ASSERT_EQ(m.notes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(m.notes[i].midi, want[i].midi) << i;
    EXPECT_EQ(m.notes[i].onset, want[i].onset) << i;
    EXPECT_EQ(m.notes[i].dur, want[i].dur) << i;
  }
  EXPECT_EQ(m.length, (Frac{2, 1}));
  ASSERT_EQ(m.trail.size(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(m.midis(m.trail[0]).begin(), m.midis(m.trail[0]).end()),
            (std::vector<uint8_t>{60, 64}));
  EXPECT_FLOAT_EQ(m.trail[0].head.second, 0.245f);
  EXPECT_EQ(m.trail[0].y_range, (std::pair<float, float>{0.24f, 0.25f}));
  EXPECT_DOUBLE_EQ(m.trail[2].at, 1.25);

  // The second staff shifted down two semitones: its notes sound lower, its trail stays written,
  // and its held C5 (sounding B flat) no longer continues the C5 of the first staff.
  auto shifted = eng::span_music_sounding(pages, bars, r, {{{0, 1}, -2}});
  const auto& s = std::get<eng::SpanMusic>(shifted);
  ASSERT_EQ(s.notes.size(), 5u);
  EXPECT_EQ(s.notes[3].midi, 70);
  EXPECT_EQ(s.notes[4].midi, 72);
  EXPECT_EQ(std::vector<uint8_t>(s.midis(s.trail.back()).begin(), s.midis(s.trail.back()).end()),
            (std::vector<uint8_t>{74}));

  // A bar range past the score refuses as empty.
  r.first = 3;
  r.last = 4;
  EXPECT_TRUE(std::holds_alternative<score_reader::notation::Unplayable>(eng::span_music(pages, bars, r)));
}

}  // namespace

namespace {

std::vector<uint8_t> bytes_at(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Scores engraved and played by MuseScore 3: the music in played order has MuseScore's own MIDI
// pitches and onsets. Four bars with a repeat over bars 1-2 and first and second endings on bars 2
// and 3; and a repeated bar of one note before three bars of four, whose last run of bars holds
// more notes than the runs before it.
struct PlayedCase {
  const char* fixture;
  std::size_t notes, once;
  std::uint64_t bars;
  Frac length;
};

class PlayedMusic : public ::testing::TestWithParam<PlayedCase> {};

TEST_P(PlayedMusic, RepeatsAndEndingsSoundAsMuseScorePlaysThem) {
  const PlayedCase c = GetParam();
  ASSERT_TRUE(test_support::require_tool("mscore3"));
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tessaline-played-" + std::to_string(::getpid()) + "-" + c.fixture);
  std::filesystem::create_directories(dir);
  const std::string source = std::string(TESSALINE_SOURCE_DIR) + "/shared/tests/fixtures/" + c.fixture + ".musicxml";
  test_support::ToolOptions options;
  options.env = {"QT_QPA_PLATFORM=offscreen"};
  for (const char* out : {"rep.pdf", "rep.mid"}) {
    auto r = test_support::run_tool({"mscore3", "-o", (dir / out).string(), source}, options);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const auto midi = test_support::read_midi_notes(bytes_at(dir / "rep.mid"));
  ASSERT_GT(midi.per_quarter, 0u);
  std::vector<std::pair<double, int>> truth;
  for (const auto& n : midi.ons) truth.emplace_back(double(n.tick) / (4.0 * midi.per_quarter), n.pitch);
  std::sort(truth.begin(), truth.end());
  ASSERT_EQ(truth.size(), c.notes);

  const auto pdf = bytes_at(dir / "rep.pdf");
  auto score = score_reader::pdf::ScorePdf::load(pdf);
  ASSERT_TRUE(score) << score.error();
  const auto pages = score_reader::page_reading::read_score(*score);
  const auto bars = score_reader::patch_engine::BarIndex::of(pages);
  ASSERT_EQ(bars.count, c.bars);
  eng::SpanRequest r;
  r.first = 1;
  r.last = c.bars;
  auto got = eng::played_music_sounding(pages, bars, r, {});
  ASSERT_TRUE(std::holds_alternative<eng::SpanMusic>(got));
  const auto& m = std::get<eng::SpanMusic>(got);
  std::vector<std::pair<double, int>> ours;
  for (const auto& n : m.notes) ours.emplace_back(n.onset.to_double(), n.midi);
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, truth);
  EXPECT_EQ(m.length, c.length);
  // The runs are joined in played order, and every moment names the pitches that start there.
  EXPECT_TRUE(std::is_sorted(m.notes.begin(), m.notes.end(), [](const auto& a, const auto& b) {
    return Frac::compare(a.onset, b.onset) < 0;
  }));
  ASSERT_FALSE(m.trail.empty());
  for (std::size_t i = 0; i < m.trail.size(); ++i) {
    const auto& t = m.trail[i];
    if (i > 0) {
      EXPECT_LT(m.trail[i - 1].at, t.at);
    }
    std::vector<uint8_t> named(m.midis(t).begin(), m.midis(t).end()), started;
    for (const auto& n : m.notes)
      if (n.onset.to_double() == t.at) started.push_back(n.midi);
    std::sort(named.begin(), named.end());
    std::sort(started.begin(), started.end());
    EXPECT_EQ(named, started) << "at " << t.at;
  }
  // In page order the bars sound once each.
  auto once = eng::span_music(pages, bars, r);
  ASSERT_TRUE(std::holds_alternative<eng::SpanMusic>(once));
  EXPECT_EQ(std::get<eng::SpanMusic>(once).notes.size(), c.once);
}

INSTANTIATE_TEST_SUITE_P(Scores, PlayedMusic,
                         ::testing::Values(PlayedCase{"repeat-volta", 7, 5, 4, Frac{5, 1}},
                                           PlayedCase{"repeat-then-run", 14, 13, 4, Frac{5, 1}}));

}  // namespace
