// The patch engine: the geometry of patches, patches as the fixes the reading takes, and patches
// burnt into a PDF engraved by LilyPond and read back by the score reader.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace eng = shared::score_patch_engine;
namespace sp = shared::score_patch;
namespace fl = score_reader::patch_engine::flatten;
using score_reader::notation::PageNotation;

TEST(ScorePatchGlyphs, FingeringDigitsSixToNineAreTheFontsDigitsNotItsLetters) {
  struct Row {
    uint8_t digit;
    std::optional<char32_t> code;
  };
  const Row rows[] = {{0, 0xED10}, {5, 0xED15}, {6, 0xED24}, {7, 0xED25}, {9, 0xED27}, {10, std::nullopt}};
  for (const Row& r : rows) EXPECT_EQ(sp::smufl(sp::FingeringDigit{r.digit}), r.code) << int(r.digit);
  EXPECT_EQ(sp::smufl(sp::Rest{4}), char32_t(0xE4E5));
  EXPECT_FALSE(sp::smufl(sp::Rest{3}));
  EXPECT_FALSE(sp::smufl(sp::Slur{}));
}

TEST(PatchGeometry, MovedHeadsChangePitchByTheirNewLetterInTheKey) {
  const std::array<int8_t, 7> none{}, g_major{0, 0, 0, 1, 0, 0, 0};
  struct Row {
    const char* what;
    int32_t step, delta;
    std::array<int8_t, 7> key;
    int32_t alteration, semitones;
  };
  const Row rows[] = {
      {"E up 2 to G", 2, 2, none, 0, 3},
      {"B up 1 to C in G major", 6, 1, g_major, 0, 1},
      {"C down 7", 0, -7, none, 0, -12},
      {"E up 1 to F sharp in G major", 2, 1, g_major, 0, 2},
      {"a sharp C up 1 drops its sign", 0, 1, none, 1, 1},
      {"below C: B", 0, -1, none, 0, -1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(eng::moved_semitones(true, r.step, r.delta, r.key, r.alteration), r.semitones) << r.what;
  EXPECT_EQ(eng::moved_semitones(false, 2, 2, none, 0), 0);
}

TEST(PatchGeometry, LedgerLinesAboveAndBelowTheStaff) {
  const float top = 0.2f, ss = 0.01f, ssx = 0.0125f;
  auto above = eng::ledgers(top - 1.5f * ss, top, ss, 0.5f, 0.015f, ssx);
  ASSERT_EQ(above.size(), 1u);
  EXPECT_FLOAT_EQ(above[0][1], top - ss);
  EXPECT_FLOAT_EQ(above[0][0], 0.5f - 0.3f * ssx);
  EXPECT_FLOAT_EQ(above[0][2], 0.515f + 0.3f * ssx);
  EXPECT_TRUE(eng::ledgers(top, top, ss, 0.5f, 0.015f, ssx).empty());
  EXPECT_EQ(eng::ledgers(top + 6 * ss, top, ss, 0.5f, 0.015f, ssx).size(), 2u);
  EXPECT_TRUE(eng::ledgers(std::nanf(""), top, ss, 0.5f, 0.015f, ssx).empty());
}

TEST(PatchGeometry, LinesUnderAWhiteoutComeBackCutAndMerged) {
  sp::ScorePatch p;
  p.mask = sp::RectF32{0.4f, 0.1f, 0.1f, 0.1f};
  const std::vector<eng::Segment> lines = {{0.0f, 0.15f, 1.0f, 0.15f}, {0.0f, 0.5f, 1.0f, 0.5f}};
  auto cut = eng::redrawn_lines(p, lines);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], (eng::Segment{0.4f, 0.15f, 0.5f, 0.15f}));
  // Two strokes 0.1 staff space apart across are one stem at their mean x.
  auto merged = eng::one_line_per_stroke({{0.5f, 0.1f, 0.5f, 0.2f}, {0.501f, 0.12f, 0.501f, 0.25f}}, 0.01f, 0.01f);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_FLOAT_EQ(merged[0][0], 0.5005f);
  EXPECT_FLOAT_EQ(merged[0][1], 0.1f);
  EXPECT_FLOAT_EQ(merged[0][3], 0.25f);
}

sp::ScorePatch moved(eng::Point head, int steps, float ss) {
  sp::ScorePatch p;
  p.patch_id = "m";
  p.operation = sp::ReplaceNotehead{};
  p.head_center = head;
  p.staff_space = ss;
  p.glyph_origin = {head[0] - 0.007f, head[1] - float(steps) * ss / 2};
  p.bounding_box = {head[0] - 0.007f, head[1] - ss / 2, 0.014f, ss};
  return p;
}

TEST(PatchGeometry, HeadsMayStandFewerThanFifteenStepsFromTheirPrintedPlace) {
  const eng::Point head{0.5f, 0.3f};
  const std::vector<sp::ScorePatch> stored = {moved(head, 10, 0.01f)};
  EXPECT_EQ(eng::next_steps(stored, nullptr, 4, head), (std::pair<bool, int32_t>{true, 14}));
  EXPECT_EQ(eng::next_steps(stored, nullptr, 5, head), (std::pair<bool, int32_t>{false, 15}));
  const sp::ScorePatch tried = moved(head, -3, 0.01f);
  EXPECT_EQ(eng::next_steps(stored, &tried, 1, head).second, -2);
  EXPECT_EQ(eng::next_steps({}, nullptr, 3, head).second, 3);
  ASSERT_TRUE(eng::applied_move(stored, head));
  // A click on the moved head finds the printed place of its note.
  EXPECT_EQ(eng::moved_head_at(stored, 0, {0.5f, 0.25f}), head);
  EXPECT_FALSE(eng::moved_head_at(stored, 0, {0.5f, 0.3f}));
  EXPECT_FALSE(eng::moved_head_at(stored, 1, {0.5f, 0.25f}));
}

TEST(PatchGeometry, ALeftOutNoteComesBackAsAnAddedNote) {
  score_reader::notation::LeftOutNote n{62, {0.51234f, 0.3f}, score_reader::Frac::make(1, 4),
                                        score_reader::Frac::make(1, 8)};
  auto p = eng::left_out_patch(2, 3, 17, n, 0.25f);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->patch_id, "left-out-2-3-0.5123-0.3000");
  EXPECT_EQ(p->operation, (sp::PatchOperation{sp::InsertNote{62, {1, 4}, {1, 8}}}));
  EXPECT_EQ(p->head_center, (std::array<float, 2>{0.51234f, 0.3f}));
  EXPECT_EQ(p->staff_space, 0);
  EXPECT_EQ(p->staff_top, 0.25f);
  EXPECT_FALSE(p->mask);
  EXPECT_EQ(p->bar_number, 17u);
  EXPECT_FALSE(eng::left_out_patch(65536, 0, 0, n, 0.25f));
  // It reads back as the note it adds.
  PageNotation page = PageNotation::empty(1, 1);
  page.staves.push_back({0.25f, 0.29f, 0, 1, 0, std::nullopt});
  page.measures.resize(4);
  auto added = eng::added_notes({{}, {}, page}, {*p});
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].midi, 62);
  EXPECT_EQ(added[0].onset, score_reader::Frac::make(1, 4));
}

TEST(PatchGeometry, CompanionsRideWithTheirNote) {
  sp::ScorePatch base = moved({0.5f, 0.3f}, 0, 0.01f);
  base.patch_id = "n1";
  base.measure_index = 2;
  base.pitch_offset_semitones = 2;
  base.mask = sp::RectF32{0.49f, 0.29f, 0.02f, 0.02f};
  base.redraw = {{0, 0, 1, 1}};
  auto dot = eng::rider_on(base, "dot", sp::InsertFingering{}, sp::AugmentationDot{}, {0.52f, 0.295f}, 0.008f);
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->patch_id, "n1+dot");
  EXPECT_TRUE(dot->is_companion());
  EXPECT_FALSE(dot->head_center);
  EXPECT_TRUE(dot->redraw.empty());
  EXPECT_EQ(dot->mask, base.mask);
  EXPECT_EQ(dot->measure_index, 2u);
  EXPECT_EQ(dot->pitch_offset_semitones, 2);
  // The dot's box: 0.4 staff space across (0.008 a space), 0.4 down, centred on its origin's line.
  EXPECT_NEAR(dot->bounding_box.width, 0.0032f, 1e-6f);
  EXPECT_NEAR(dot->bounding_box.y, 0.293f, 1e-6f);
  EXPECT_NEAR(dot->bounding_box.height, 0.004f, 1e-6f);
  // A glyph without a code point (a slur) or without an outline rides with nothing.
  EXPECT_FALSE(eng::rider_on(base, "x", sp::InsertSlur{}, sp::Slur{}, {0, 0}, 0.008f));
  EXPECT_FALSE(eng::rider_on(base, "x", sp::InsertFingering{}, sp::Rest{128}, {0, 0}, 0.008f));
}

// One staff, top line at 0.2, staff space 0.01, on a page of aspect 1 (so ssx = ss).
PageNotation one_staff() {
  PageNotation page = PageNotation::empty(1, 1);
  page.staves.push_back({0.2f, 0.24f, 0.1f, 0.9f, 0, std::nullopt});
  score_reader::notation::Measure m;
  m.staff = 0;
  m.x0 = 0.1f;
  m.x1 = 0.9f;
  page.measures.push_back(m);
  return page;
}

float slur_height(const sp::ScorePatch& p) {
  // The outer arc's middle sample against the chord of its ends.
  const float mid = p.redraw[7][3], ends = (p.redraw[0][1] + p.redraw[15][3]) / 2;
  return std::fabs(mid - ends);
}

TEST(SlurPatches, HeightFollowsTheSpanAndClearsTheHeadsBetween) {
  const PageNotation page = one_staff();
  const eng::slur::SlurBar bar{0, 0, 0, 7};
  const float ss = 0.01f;
  struct Row {
    float span_ss, height_ss;
  };
  for (const Row& r : {Row{8, 2}, Row{2, 0.6f}, Row{1.2f, 0.6f}, Row{1.001f, 0.6f}, Row{40, 2}}) {
    auto s = eng::slur::build_slur(page, bar, false, "s", 1, {0.3f, 0.22f}, {0.3f + r.span_ss * ss, 0.22f});
    ASSERT_TRUE(s) << r.span_ss;
    EXPECT_NEAR(slur_height(*s), r.height_ss * ss, 1e-5f) << r.span_ss;
    EXPECT_EQ(s->redraw.size(), 32u);
  }
  EXPECT_FALSE(eng::slur::build_slur(page, bar, false, "s", 1, {0.3f, 0.22f}, {0.3f + 0.9f * ss, 0.22f}));
  EXPECT_FALSE(eng::slur::build_slur(page, {0, 0, 1, 7}, false, "s", 1, {0.3f, 0.22f}, {0.4f, 0.22f}));
  // Right to left gives the same patch.
  EXPECT_EQ(eng::slur::build_slur(page, bar, true, "s", 1, {0.38f, 0.22f}, {0.3f, 0.22f}),
            eng::slur::build_slur(page, bar, true, "s", 1, {0.3f, 0.22f}, {0.38f, 0.22f}));
  // Above: the ends sit 0.7 staff space over the heads and the arc bulges upwards.
  auto up = *eng::slur::build_slur(page, bar, true, "s", 1, {0.3f, 0.22f}, {0.38f, 0.22f});
  EXPECT_NEAR(up.redraw[0][1], 0.22f - 0.7f * ss, 1e-6f);
  EXPECT_LT(up.redraw[7][3], up.redraw[0][1]);
  EXPECT_NEAR(up.redraw[23][3] - up.redraw[7][3], 0.1f * ss, 1e-6f);

  // A head between the ends that reaches towards the slur raises it to pass the head.
  PageNotation with_head = page;
  score_reader::notation::MeasureMusic music;
  music.heads = {{0.31f, 0.235f}};
  with_head.measures[0].music = score_reader::notation::Ok{music};
  auto raised = *eng::slur::build_slur(with_head, bar, false, "s", 1, {0.3f, 0.22f}, {0.32f, 0.22f});
  EXPECT_NEAR(slur_height(raised), 0.015f + 0.001f, 1e-5f);
}

TEST(SlurPatches, HeardSlursMoveTheEndsBackToTheHeads) {
  const PageNotation page = one_staff();
  auto below = *eng::slur::build_slur(page, {0, 0, 0, 7}, false, "s", 1, {0.3f, 0.22f}, {0.38f, 0.22f});
  auto heard = eng::slur::page_slurs({page}, {below});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard[0].from.second, 0.22f, 1e-6f);
  EXPECT_NEAR(heard[0].to.first, 0.38f, 1e-6f);
  below.redraw.resize(15);
  EXPECT_TRUE(eng::slur::page_slurs({page}, {below}).empty());
}

sp::ScorePatch on_head(sp::PatchOperation op, sp::GlyphType g, int8_t semitones = 0) {
  sp::ScorePatch p;
  p.patch_id = "p";
  p.measure_index = 0;
  p.operation = std::move(op);
  p.glyph_type = std::move(g);
  p.pitch_offset_semitones = semitones;
  p.staff_space = 0.01f;
  p.staff_top = 0.2f;
  p.head_center = std::array<float, 2>{0.5f, 0.22f};
  p.glyph_origin = {0.5f, 0.22f};
  return p;
}

TEST(PatchFixes, EachPatchKindBecomesTheFixItMeans) {
  PageNotation page = one_staff();
  page.size_pts = {600, 800};
  const std::vector<sp::ScorePatch> patches = {
      on_head(sp::WhiteoutErase{}, sp::NoteHeadBlack{}),
      on_head(sp::SetLength{{3, 8}}, sp::NoteHeadBlack{}),
      on_head(sp::ReplaceAccidental{}, sp::Sharp{}, 1),
      on_head(sp::ReplaceNotehead{}, sp::NoteHeadBlack{}, 3),
      on_head(sp::InsertNote{61, {1, 4}, {2, 8}}, sp::NoteHeadBlack{}),
      on_head(sp::InsertRest{{0, 1}, {1, 4}}, sp::Rest{4}),
  };
  auto edits = eng::pitch_edits({page}, patches);
  ASSERT_EQ(edits.size(), 4u);
  EXPECT_TRUE(edits[0].remove);
  EXPECT_FLOAT_EQ(edits[0].x, 0.5f);
  EXPECT_FLOAT_EQ(edits[0].y, 0.22f);
  // The changed sign holds to the bar's end.
  EXPECT_EQ(edits[2].end_x, 0.9f);
  EXPECT_EQ(edits[1].length, score_reader::Frac::make(3, 8));
  EXPECT_EQ(edits[2].semitones, 1);
  EXPECT_EQ(edits[3].semitones, 3);
  EXPECT_FALSE(edits[3].remove);
  // A head redrawn where it was printed (another glyph) has moved nowhere.
  EXPECT_FALSE(edits[3].moved_to.has_value());
  EXPECT_FALSE(edits[0].moved_to.has_value());
  auto added = eng::added_notes({page}, patches);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].midi, 61);
  EXPECT_EQ(added[0].length, score_reader::Frac::make(1, 4));
  EXPECT_FLOAT_EQ(added[0].x, 0.5f);
  EXPECT_FLOAT_EQ(added[0].bar_x, 0.1f);

  // No head, a page past the end, a bar past the page's: nothing.
  sp::ScorePatch no_head = patches[4];
  no_head.head_center.reset();
  sp::ScorePatch far_page = patches[4];
  far_page.page_index = 1;
  sp::ScorePatch far_bar = patches[4];
  far_bar.measure_index = 3;
  EXPECT_TRUE(eng::added_notes({page}, {no_head, far_page, far_bar}).empty());
  sp::ScorePatch companion = patches[0];
  companion.patch_id = "p+dot";
  companion.head_center.reset();
  EXPECT_TRUE(eng::pitch_edits({page}, {companion}).empty());
}

// A head moved three staff steps up stands at its new height: the edit that playback, the dial
// and the re-read take carries it.
TEST(PatchFixes, AMovedHeadStandsAtItsNewHeight) {
  PageNotation page = one_staff();
  page.size_pts = {600, 800};
  sp::ScorePatch moved = on_head(sp::ReplaceNotehead{}, sp::NoteHeadBlack{}, 5);
  moved.glyph_origin = {0.5f, 0.22f - 1.5f * moved.staff_space};
  const auto edits = eng::pitch_edits({page}, {moved});
  ASSERT_EQ(edits.size(), 1u);
  ASSERT_TRUE(edits[0].moved_to.has_value());
  EXPECT_FLOAT_EQ(*edits[0].moved_to, 0.205f);
  EXPECT_EQ(edits[0].semitones, 5);
  EXPECT_FLOAT_EQ(edits[0].y, 0.22f) << "found by the head as printed";
}

TEST(PdfPatchOrders, EachPatchIsDrawnAsItSays) {
  sp::ScorePatch erase = on_head(sp::WhiteoutErase{}, sp::NoteHeadBlack{});
  erase.mask = sp::RectF32{0.1f, 0.2f, 0.05f, 0.02f};
  auto d = eng::pdf_patch(erase);
  EXPECT_EQ(d.glyph, fl::kNoGlyph);
  ASSERT_TRUE(d.whiteout);
  EXPECT_FLOAT_EQ(d.whiteout->right, 0.15f);
  EXPECT_FLOAT_EQ(d.whiteout->bottom, 0.22f);
  ASSERT_EQ(d.staff_lines.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(d.staff_lines[std::size_t(k)], 0.2f + 0.01f * float(k));
  EXPECT_EQ(eng::pdf_patch(on_head(sp::ReplaceNotehead{}, sp::NoteHeadHalf{})).glyph, 0xE0A3u);
  auto slur = *eng::slur::build_slur(one_staff(), {0, 0, 0, 1}, false, "s", 1, {0.3f, 0.22f}, {0.4f, 0.22f});
  auto ds = eng::pdf_patch(slur);
  EXPECT_EQ(ds.glyph, fl::kNoGlyph);
  EXPECT_EQ(ds.strokes.size(), 32u);
  EXPECT_EQ(eng::pdf_patch(on_head(sp::InsertFingering{}, sp::FingeringDigit{7})).glyph, 0xED25u);
}

// ---- Against LilyPond's engraving ---------------------------------------------------------------

std::filesystem::path scratch() {
  auto dir = std::filesystem::temp_directory_path() / ("tessaline-patch-engine-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<uint8_t> engraved(const std::string& music) {
  const auto e = test_support::engraved(
      "score", "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\score { " + music + " \\layout { } \\midi { } }\n");
  EXPECT_EQ(e.run.status, 0) << e.run.err;
  std::ifstream f(e.prefix.string() + ".pdf", std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<PageNotation> read_each_page(const std::vector<uint8_t>& bytes) {
  auto score = score_reader::pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(score) << score.error();
  return score_reader::page_reading::read_pages(score->page_count(), [&](std::size_t i) { return score->page(i); });
}

// The heads and notes of the first bar of the first staff.
const score_reader::notation::MeasureMusic* first_bar(const std::vector<PageNotation>& pages) {
  for (const auto& m : pages.at(0).measures)
    if (m.staff == 0) return score_reader::notation::reading_of(m.music);
  return nullptr;
}

// A patch on a read head; the white-out covers the head and `reach` staff spaces above and below
// it. Readings and patches both hold page fractions.
sp::ScorePatch patch_on(const PageNotation& page, std::pair<float, float> head, sp::PatchOperation op, int steps,
                        float reach) {
  const auto& staff = page.staves[0];
  const float ss = (staff.bottom - staff.top) / 4;
  const float ssx = ss * page.size_pts.second / page.size_pts.first;
  sp::ScorePatch p;
  p.patch_id = "fix";
  p.measure_index = 0;
  p.operation = std::move(op);
  p.glyph_type = sp::NoteHeadBlack{};
  p.staff_space = ss;
  p.staff_top = staff.top;
  p.head_center = std::array<float, 2>{head.first, head.second};
  p.glyph_origin = {head.first - 0.59f * ssx, head.second - float(steps) * ss / 2};
  p.bounding_box = {head.first - 0.59f * ssx, head.second - ss / 2, 1.18f * ssx, ss};
  p.mask = sp::RectF32{head.first - 0.8f * ssx, head.second - reach * ss, 1.6f * ssx, 2 * reach * ss};
  return p;
}

TEST(PatchedScores, TheReaderReadsThePatchedPagesAsCorrected) {
  for (const char* tool : {"lilypond", "qpdf"}) ASSERT_TRUE(test_support::require_tool(tool));
  const auto pdf = engraved("{ \\clef treble \\time 4/4 c'4 e'4 g'4 c''4 | d'4 f'4 a'4 d''4 }");
  const auto pages = read_each_page(pdf);
  const auto* bar = first_bar(pages);
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->notes.size(), 4u);
  ASSERT_EQ(bar->notes[1].midi, 64);

  // The E moved up two steps (to G, +3), its old place whited out with the staff lines drawn
  // again; and a patch on a page the file does not have, which is left out.
  sp::ScorePatch move = patch_on(pages[0], bar->heads[1], sp::ReplaceNotehead{}, 2, 0.7f);
  move.pitch_offset_semitones = 3;
  sp::ScorePatch elsewhere = move;
  elsewhere.page_index = 9;
  elsewhere.patch_id = "elsewhere";
  auto carried = score_reader::pdf::carry_reading(pdf, pages);
  ASSERT_TRUE(carried) << carried.error();
  auto out = eng::flatten_patches(*carried, {move, elsewhere});
  ASSERT_TRUE(out) << out.error();

  const auto file = scratch() / "moved.pdf";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out->data()), std::streamsize(out->size()));
  auto check = test_support::run_tool({"qpdf", "--check", file.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  // Read again page by page: the E is gone from its printed place, and the head drawn at the G,
  // a filled outline among the font's glyphs, reads there.
  const auto again = read_each_page(*out);
  const auto* read = first_bar(again);
  ASSERT_TRUE(read);
  std::vector<uint8_t> midis;
  for (const auto& n : read->notes) midis.push_back(n.midi);
  EXPECT_EQ(midis, (std::vector<uint8_t>{60, 67, 67, 72}));

  // The reading carried inside is the fixed reading.
  auto score = score_reader::pdf::ScorePdf::load(*out);
  ASSERT_TRUE(score);
  auto inside = score_reader::pdf::embedded_reading(*score);
  ASSERT_TRUE(inside);
  EXPECT_EQ(*inside, eng::fixed_reading(pages, {move}));
  const auto* fixed = score_reader::notation::reading_of(inside->at(0).measures.at(0).music);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->notes[1].midi, 67);
}

TEST(PatchedScores, AnErasedNoteIsGoneFromThePage) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto pdf = engraved("{ \\clef treble \\time 4/4 c'4 e'4 g'4 c''4 }");
  const auto pages = read_each_page(pdf);
  const auto* bar = first_bar(pages);
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->notes.size(), 4u);
  // The G's head and its stem (up to four staff spaces either way) whited out.
  auto out = eng::flatten_patches(pdf, {patch_on(pages[0], bar->heads[2], sp::WhiteoutErase{}, 0, 4)});
  ASSERT_TRUE(out) << out.error();
  const auto again = read_each_page(*out);
  std::size_t heads = 0;
  bool g_left = false;
  for (const auto& m : again.at(0).measures) {
    const auto* r = score_reader::notation::reading_of(m.music);
    const auto* music = r ? r : (m.partial ? &*m.partial : nullptr);
    if (!music) continue;
    heads += music->heads.size();
    for (const auto& n : music->notes) g_left = g_left || n.midi == 67;
  }
  EXPECT_EQ(heads, 3u);
  EXPECT_FALSE(g_left);
  // No carried reading in the source: none in the result.
  auto score = score_reader::pdf::ScorePdf::load(*out);
  ASSERT_TRUE(score);
  EXPECT_FALSE(score_reader::pdf::embedded_reading(*score));
}

TEST(PatchedScores, OnlyLengthChangesLeaveTheFileAsItWas) {
  const auto pdf = engraved("{ c'1 }");
  sp::ScorePatch length;
  length.operation = sp::SetLength{{1, 2}};
  length.head_center = std::array<float, 2>{0.5f, 0.5f};
  auto out = eng::flatten_patches(pdf, {length});
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, pdf);
  // A patch only on a page past the end draws nothing either.
  sp::ScorePatch far = on_head(sp::WhiteoutErase{}, sp::NoteHeadBlack{});
  far.page_index = 4;
  out = eng::flatten_patches(pdf, {far});
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, pdf);
}

}  // namespace
