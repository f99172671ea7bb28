/*
 * Checks what a point on a score page lands on: a read head, an accidental, a grace head, blank
 * paper or no bar at all. A hand-made page of two bars gives known answers, and an engraved page
 * checks that its heads and signs are hit at their own centres. Both build a BarIndex and a
 * PageMarks from the page and hand the two to hit_test. Other cases check the size of a head's box
 * and how whole PDFs are told apart as read, without music or scanned.
 */
#include "tests/support/pdf_builder.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/export_support.hpp"
#include "score_reader/tests/lilypond_support.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace export_test;
namespace pe = score_reader::patch_engine;
using score_reader::symbols::Accidental;

// One staff from 0.1 to 0.14 (a space of 0.01), two bars meeting at x 0.3. The first bar has a
// chord of two heads at x 0.19 (1/128 apart, so that a point halfway is exactly as near to both) after a sharp, a head
// at 0.12 and a grace head; the second a head at 0.35 and a sharp at 0.45 with no head after it.
struct Fixture {
  // marks points at this member and index is built from it. A copied Fixture would keep a
  // marks.page that points into the original, so the test constructs it in place.
  PageNotation page;
  pe::PageMarks marks;
  pe::BarIndex index;
  Fixture() {
    Measure first = read_bar(0, 0.1f, 0.3f, {64, 67, 71});
    auto& r = std::get<Ok>(first.music).music;
    // The position in this list is the target a hit reports: 0 for the lone head, 1 and 2 for the
    // chord. The chord's heights are 16/128 and 15/128, which a float holds exactly, as it does
    // their midpoint 0.12109375.
    r.heads = {{0.12f, 0.12f}, {0.19f, 0.125f}, {0.19f, 0.1171875f}};
    r.graces.push_back({0, 62, false, {0.16f, 0.135f}});
    Measure second = read_bar(0, 0.3f, 0.5f, {65});
    std::get<Ok>(second.music).music.heads = {{0.35f, 0.13f}};
    page = page_of(1, {first, second});
    marks.page = &page;
    marks.accidentals = {{0, {0.17f, 0.115f, 0.178f, 0.135f}, {0.17f, 0.125f}, Accidental::Sharp},
                         {0, {0.45f, 0.12f, 0.458f, 0.14f}, {0.45f, 0.13f}, Accidental::Flat}};
    // This lies 0.002, a fifth of a space, right of the read head at 0.35. That head is still
    // expected to be hollow, so the two are matched by nearness, not by equal positions.
    marks.hollow_heads = {{0.352f, 0.13f}};
    index = pe::BarIndex::of({page});
  }
};

TEST(PatchHitTest, WhatLiesUnderAPoint) {
  const Fixture f;
  struct Row {
    const char* what;
    float x, y;
    pe::HitTarget target;
    std::size_t measure;
    std::optional<std::pair<float, float>> head;
    std::optional<Accidental> accidental;
    bool hollow;
  };
  // A grace head gives a head position but the target NoNote, since it is not among the bar's
  // heads. Blank paper near the staff still gives a hit, with its bar and the target Empty.
  const Row rows[] = {
      {"a read head", 0.121f, 0.121f, std::size_t(0), 0, std::pair(0.12f, 0.12f), std::nullopt, false},
      {"the sharp before the chord, with the head at its height", 0.174f, 0.125f, std::size_t(1), 0,
       std::pair(0.19f, 0.125f), Accidental::Sharp, false},
      {"a flat with no head after it", 0.454f, 0.13f, pe::NoNote{}, 1, std::nullopt, Accidental::Flat, false},
      {"a grace head", 0.16f, 0.134f, pe::NoNote{}, 0, std::pair(0.16f, 0.135f), std::nullopt, false},
      {"halfway between the chord's heads: the first in reading order", 0.19f, 0.12109375f, std::size_t(1), 0,
       std::pair(0.19f, 0.125f), std::nullopt, false},
      {"a hollow head", 0.35f, 0.13f, std::size_t(0), 1, std::pair(0.35f, 0.13f), std::nullopt, true},
      {"more than a space from every head", 0.25f, 0.12f, pe::Empty{}, 0, std::nullopt, std::nullopt, false},
      {"on the line between two bars: the first listed", 0.3f, 0.12f, pe::Empty{}, 0, std::nullopt, std::nullopt,
       false},
      {"five spaces above the staff", 0.25f, 0.05f, pe::Empty{}, 0, std::nullopt, std::nullopt, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto hit = pe::hit_test(f.index, f.marks, 0, r.x, r.y);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->target, r.target);
    EXPECT_EQ(hit->measure, r.measure);
    EXPECT_EQ(hit->number, r.measure + 1);
    EXPECT_EQ(hit->staff, 0u);
    EXPECT_EQ(hit->head, r.head);
    EXPECT_EQ(hit->accidental, r.accidental);
    EXPECT_EQ(hit->hollow, r.hollow);
    if (r.accidental) {
      // Each bar has one sign, listed in bar order, so the bar's index picks it. The box is the
      // sign's own even when a head was found too.
      EXPECT_EQ(hit->rect, (r.measure ? f.marks.accidentals[1] : f.marks.accidentals[0]).rect);
    }
  }
  // The box between two heads the rows above found is the head's own.
  const auto chord = pe::hit_test(f.index, f.marks, 0, 0.19f, 0.12109375f);
  EXPECT_EQ(chord->rect, pe::head_rect(0.19f, 0.125f, 0.01f, 1));
  // Seven spaces above the staff, or outside every bar: nothing.
  EXPECT_EQ(pe::hit_test(f.index, f.marks, 0, 0.25f, 0.03f), std::nullopt);
  EXPECT_EQ(pe::hit_test(f.index, f.marks, 0, 0.6f, 0.12f), std::nullopt);
}

// Positions are fractions of the page's width and height, and the last argument of head_rect is
// width over height. A head 1.18 spaces wide at a space of 0.01 takes 0.0118 of a square page. On
// a page half as wide as it is high, it takes 0.0236.
TEST(PatchHitTest, TheBoxOfABlackHead) {
  const auto b = score_reader::patch_engine::glyph::glyph_bounds(0xE0A4);
  ASSERT_TRUE(b.has_value());
  EXPECT_NEAR(b->max.first - b->min.first, 1.18f, 1e-3f);
  const pe::Box one = pe::head_rect(0.5f, 0.2f, 0.01f, 1);
  EXPECT_NEAR(one[2] - one[0], 0.0118f, 1e-5f);
  EXPECT_NEAR(one[3] - one[1], 0.01f, 1e-4f);
  EXPECT_NEAR((one[0] + one[2]) / 2, 0.5f, 1e-6f);
  const pe::Box half = pe::head_rect(0.5f, 0.2f, 0.01f, 0.5f);
  EXPECT_NEAR(half[2] - half[0], 2 * (one[2] - one[0]), 1e-6f);
}

// A one-page PDF whose page draws `content`, with a Helvetica font and an 8-by-8 grey image in
// its resources.
std::vector<uint8_t> one_page(const std::string& content) {
  const std::string pixels(64, '\x80');
  // The references count on this order: the catalog is object 1, the page tree 2, the page 3, then
  // its contents, font and image 4, 5 and 6. Inserting an object renumbers those after it.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
      "/XObject << /Im1 6 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 64 "
      ">>\nstream\n" +
          pixels + "\nendstream",
  };
  return test_pdf::build(objects);
}

// gtest's ASSERT macros cannot be used in a function that returns a value, hence EXPECT and a
// return by hand. After a failed load the test has already failed, whatever status is returned.
pe::ScanStatus status_of(const std::vector<uint8_t>& bytes) {
  auto score = score_reader::pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(score) << score.error();
  if (!score) return pe::ScanStatus::NoMusic;
  const auto pages =
      score_reader::page_reading::read_pages(score->page_count(), [&](std::size_t i) { return score->page(i); });
  return pe::scan_status(*score, pages);
}

TEST(PatchHitTest, ScanStatusOfEngravedTextAndPicturePages) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto tune = lilypond_test::engrave("tune", "{ c'4 d' e' f' }").pdf;
  EXPECT_EQ(status_of(tune), pe::ScanStatus::Read);
  // Neither page has a staff, and the picture makes the difference. It covers 200 by 300 points of
  // a 300 by 400 page, half the area.
  EXPECT_EQ(status_of(one_page("BT /F1 14 Tf 40 300 Td (Only words) Tj ET")), pe::ScanStatus::NoMusic);
  EXPECT_EQ(status_of(one_page("q 200 0 0 300 50 50 cm /Im1 Do Q")), pe::ScanStatus::Scanned);
}

}  // namespace

namespace {

TEST(PatchHitTest, TheMarksOfAnEngravedPage) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto bytes = lilypond_test::engrave("signs",
                                            "{ \\clef treble \\time 4/4 <cis' e' a'>4 fis'4 bes'2 | "
                                            "<c' ees' g'>2 d''2 | gis'1 }")
                         .pdf;
  auto score = score_reader::pdf::ScorePdf::load(bytes);
  ASSERT_TRUE(score) << score.error();
  const auto prims = score->page(0);
  const auto pages = score_reader::page_reading::read_pages(1, [&](std::size_t) { return score->page(0); });

  // Five accidentals, left to right: two sharps, two flats, a sharp.
  auto signs = pe::page_accidentals(prims);
  // Sorting by x alone gives the order of the music only while the three bars stand on one line.
  std::sort(signs.begin(), signs.end(), [](const auto& a, const auto& b) { return a.anchor.first < b.anchor.first; });
  std::vector<Accidental> kinds;
  for (const auto& s : signs) kinds.push_back(s.kind);
  EXPECT_EQ(kinds, (std::vector<Accidental>{Accidental::Sharp, Accidental::Sharp, Accidental::Flat, Accidental::Flat,
                                            Accidental::Sharp}));
  // Six hollow heads: the half notes, the half-note chord's three and the whole note.
  const auto hollow = pe::page_hollow_heads(prims);
  EXPECT_EQ(hollow.size(), 6u);

  // Every read head is hit at its centre; every accidental names itself and the head after it.
  pe::PageMarks marks{&pages[0], signs, hollow, pages[0].size_pts.first / pages[0].size_pts.second};
  const pe::BarIndex index = pe::BarIndex::of(pages);
  std::size_t heads = 0, hollow_hits = 0;
  for (std::size_t mi = 0; mi < pages[0].measures.size(); ++mi) {
    const auto* read = score_reader::notation::reading_of(pages[0].measures[mi].music);
    // A bar without a reading is passed over here, but its heads would then be missing from the
    // count of 10 below.
    if (!read) continue;
    for (std::size_t i = 0; i < read->heads.size(); ++i) {
      const auto [x, y] = read->heads[i];
      const auto hit = pe::hit_test(index, marks, 0, x, y);
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(hit->measure, mi);
      EXPECT_EQ(hit->target, pe::HitTarget(i)) << "bar " << mi << " head " << i;
      hollow_hits += hit->hollow;
      ++heads;
    }
  }
  EXPECT_EQ(heads, 10u);
  EXPECT_EQ(hollow_hits, 6u);
  for (const auto& s : signs) {
    const auto hit = pe::hit_test(index, marks, 0, (s.rect[0] + s.rect[2]) / 2, (s.rect[1] + s.rect[3]) / 2);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->accidental, s.kind);
    ASSERT_TRUE(hit->head.has_value());
    EXPECT_GT(hit->head->first, s.rect[2]);
    // The side alone would not do for the flat in the second bar's chord: it must name the middle
    // head of three, so the height is compared too.
    EXPECT_NEAR(hit->head->second, s.anchor.second, 0.005f);
  }
}

}  // namespace
