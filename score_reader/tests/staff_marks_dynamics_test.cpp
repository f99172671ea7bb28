/*
 * Checks how dynamics are spelled from music glyphs or text runs, how articulation glyphs are
 * recognised by font, name and code, and how both find their staff and note. Single glyphs are
 * tested through glyph_letters and glyph_kinds, whole pages through page_dynamics and
 * page_articulations. Where a mark lies between two staves, the tests fix which staff wins and
 * show that a mark may keep its staff while having no note.
 */
#include <gtest/gtest.h>

#include "score_reader/src/staff_marks/articulations.hpp"
#include "score_reader/src/staff_marks/dynamics.hpp"
#include "score_reader/tests/staff_marks_builder.hpp"

namespace {

using namespace marks_build;
namespace dyn = score_reader::dynamics;
namespace art = score_reader::articulations;
using score_reader::notation::NoteRef;

std::vector<std::string> texts(const std::vector<score_reader::notation::Dynamic>& ds) {
  std::vector<std::string> out;
  for (const auto& d : ds) out.push_back(d.text);
  return out;
}

// One staff from 0.2 to 0.24 (space 0.01), one bar with heads at x 0.3 and 0.5.
PageNotation one_staff() {
  return page({staff(0.2f)}, {bar(0, 0.1f, 0.9f, {{0.3f, 0.22f, Frac::make(0, 1)}, {0.5f, 0.22f, Frac::make(1, 4)}})});
}

TEST(Dynamics, SmuflGlyphsJoinIntoWords) {
  auto p = prims();
  // width 0.01, size 0.02, aspect 4/3: the tolerance is 0.3 * 0.02 / (4/3) = 0.0045.
  for (float x : {0.3f, 0.31f, 0.32f}) p.glyphs.push_back(glyph("Bravura", std::nullopt, 0xE520, x, 0.28f));
  auto ds = dyn::page_dynamics(p, one_staff());
  EXPECT_EQ(texts(ds), std::vector<std::string>{"ppp"});
  ASSERT_EQ(ds.size(), 1u);
  EXPECT_EQ(ds[0].staff, 0u);
  EXPECT_FLOAT_EQ(ds[0].x, 0.3f);
  // Centre 0.315: the head at 0.3 is 0.015 away, within 2 * r * space = 0.0267.
  EXPECT_EQ(ds[0].note, (NoteRef{0, 0}));

  auto spread = prims();
  // Steps of 0.02 with a width of 0.01 leave gaps of 0.01, more than the 0.0045 allowed, so the
  // letters stay three dynamics. Above, the steps equalled the width and left no gap.
  for (float x : {0.3f, 0.32f, 0.34f}) spread.glyphs.push_back(glyph("Bravura", std::nullopt, 0xE520, x, 0.28f));
  EXPECT_EQ(texts(dyn::page_dynamics(spread, one_staff())), (std::vector<std::string>{"p", "p", "p"}));
}

TEST(Dynamics, GlyphLetters) {
  EXPECT_EQ(dyn::glyph_letters(glyph("Bravura", std::nullopt, 0xE533, 0, 0)), "");
  EXPECT_EQ(dyn::glyph_letters(glyph("Bravura", std::nullopt, 0xE539, 0, 0)), "sfz");
  // The code point in the glyph's name goes before its character, here 0x66. A name "uni" without
  // digits, as on the next line, gives no letters at all.
  EXPECT_EQ(dyn::glyph_letters(glyph("Bravura", std::string("uniE52D"), 0x66, 0, 0)), "mf");
  EXPECT_EQ(dyn::glyph_letters(glyph("Bravura", std::string("uni"), 0x66, 0, 0)), "");
  EXPECT_EQ(dyn::glyph_letters(glyph("Maestro", std::nullopt, 'S', 0, 0)), "sf");
  // No character: the code through Mac Roman (0xC4 is the florin sign).
  EXPECT_EQ(dyn::glyph_letters(glyph("Maestro", std::nullopt, 0xFFFFFFFFu, 0, 0, 0xC4)), "ff");
  EXPECT_EQ(dyn::glyph_letters(glyph("Maestro", std::nullopt, 'q', 0, 0)), "");
}

TEST(Dynamics, MaestroAndNonWords) {
  auto p = prims();
  // Letters are joined after decoding: "S" is already "sf" in this font, and the "z" right behind
  // it completes "sfz". The two lone glyphs at 0.5 and 0.7 spell no dynamic and are dropped.
  p.glyphs.push_back(glyph("Maestro", std::nullopt, 'S', 0.3f, 0.28f));
  p.glyphs.push_back(glyph("Maestro", std::nullopt, 'z', 0.31f, 0.28f));
  p.glyphs.push_back(glyph("Bravura", std::nullopt, 0xE521, 0.5f, 0.28f));
  p.glyphs.push_back(glyph("Bravura", std::nullopt, 0xE527, 0.7f, 0.28f));
  EXPECT_EQ(texts(dyn::page_dynamics(p, one_staff())), std::vector<std::string>{"sfz"});
}

TEST(Dynamics, TextRunsUnlessDorico) {
  auto p = prims();
  // "s" alone is no dynamic, but "fz" starts 0.001 after it and the two runs join. The capital "F"
  // is not taken for a forte.
  p.texts = {text("f", 0.3f, 0.305f, 0.28f), text("F", 0.5f, 0.505f, 0.28f), text("s", 0.7f, 0.705f, 0.28f),
             text("fz", 0.706f, 0.715f, 0.28f)};
  auto page = one_staff();
  EXPECT_EQ(texts(dyn::page_dynamics(p, page)), (std::vector<std::string>{"f", "sfz"}));
  // For this engraver text runs are not read as dynamics, so the same page gives nothing.
  page.slur_engraver = score_reader::notation::SlurEngraver::Dorico;
  EXPECT_TRUE(dyn::page_dynamics(p, page).empty());
  page.slur_engraver = score_reader::notation::SlurEngraver::Other;
  // The flags run along p.texts. This list is shorter than the texts: the first run, "f", is
  // marked and dropped, and runs past its end count as mapped.
  p.text_unmapped = {true};
  EXPECT_EQ(texts(dyn::page_dynamics(p, page)), (std::vector<std::string>{"sfz"}));
}

TEST(Dynamics, BetweenPianoStavesTheNearerHeadWins) {
  // Upper staff 0.2..0.24, lower 0.3..0.34, one system; the mark at y 0.26 is nearer the upper.
  auto page = marks_build::page({staff(0.2f), staff(0.3f)}, {bar(0, 0.1f, 0.9f, {{0.40f, 0.22f, Frac::make(0, 1)}}),
                                                             bar(1, 0.1f, 0.9f, {{0.305f, 0.32f, Frac::make(0, 1)}})});
  auto p = prims();
  p.texts = {text("p", 0.3f, 0.31f, 0.26f)};
  auto ds = dyn::page_dynamics(p, page);
  ASSERT_EQ(ds.size(), 1u);
  // The mark's centre is 0.305. The upper head at 0.40 is 0.095 away and out of reach, the lower
  // one straight below, so reach to a head outweighs the nearer staff.
  EXPECT_EQ(ds[0].staff, 1u);
  EXPECT_EQ(ds[0].note, (NoteRef{1, 0}));
  // With an upper head in reach and nearer across, the upper staff keeps it.
  page.measures[0] = bar(0, 0.1f, 0.9f, {{0.306f, 0.22f, Frac::make(0, 1)}});
  page.measures[1] = bar(1, 0.1f, 0.9f, {{0.32f, 0.32f, Frac::make(0, 1)}});
  ds = dyn::page_dynamics(p, page);
  ASSERT_EQ(ds.size(), 1u);
  EXPECT_EQ(ds[0].staff, 0u);
  EXPECT_EQ(ds[0].note, (NoteRef{0, 0}));
}

TEST(Dynamics, AboveTheFirstStaffWithoutANoteInReach) {
  auto p = prims();
  p.texts = {text("mf", 0.7f, 0.72f, 0.17f)};
  auto ds = dyn::page_dynamics(p, one_staff());
  ASSERT_EQ(ds.size(), 1u);
  EXPECT_EQ(ds[0].staff, 0u);
  // The centre, 0.71, is 0.21 from the nearest head. The dynamic is kept with its staff and
  // without a note.
  EXPECT_FALSE(ds[0].note);
  EXPECT_TRUE(dyn::page_dynamics(p, page({})).empty());
}

std::vector<std::string> kinds_of(const score_reader::primitives::MusicGlyph& g) {
  std::vector<std::string> out;
  // The order of the kinds is kept, so the comparisons below also fix that tenuto comes before
  // staccato.
  for (auto k : art::glyph_kinds(g).kinds) out.emplace_back(k);
  return out;
}

TEST(Articulations, FontFamilies) {
  using V = std::vector<std::string>;
  EXPECT_EQ(kinds_of(glyph("Emmentaler-20", std::string("scripts.ufermata"), 0, 0, 0)), V{"fermata"});
  EXPECT_EQ(kinds_of(glyph("emmentaler-11", std::string("scripts.dshortfermata"), 0, 0, 0)), V{"fermata"});
  EXPECT_EQ(kinds_of(glyph("Emmentaler-20", std::string("scripts.trill"), 0, 0, 0)), V{});
  // The name counts with its "scripts." prefix; the bare word gives nothing.
  EXPECT_EQ(kinds_of(glyph("Emmentaler-20", std::string("staccato"), 0, 0, 0)), V{});
  EXPECT_EQ(kinds_of(glyph("Emmentaler-20", std::string("scripts.uportato"), 0, 0, 0)), (V{"tenuto", "staccato"}));
  EXPECT_EQ(kinds_of(glyph("feta20", std::string("scripts.sforzato"), 0, 0, 0)), V{"accent"});
  EXPECT_EQ(kinds_of(glyph("Opus Special Std", std::nullopt, 0xE4A0, 0, 0)), V{});
  // The font name decides which table is used: the same character is an accent in
  // "OpusStd-Regular" on the next line, but nothing in the special font.
  EXPECT_EQ(kinds_of(glyph("Opus Special Std", std::nullopt, '>', 0, 0)), V{});
  EXPECT_EQ(kinds_of(glyph("OpusStd-Regular", std::nullopt, '>', 0, 0)), V{"accent"});
  EXPECT_EQ(kinds_of(glyph("Helsinki", std::nullopt, 0xF055, 0, 0)), V{"fermata"});
  EXPECT_EQ(kinds_of(glyph("Maestro", std::nullopt, 0xFFFFFFFFu, 0, 0, 0xA8)), V{"staccatissimo"});
  EXPECT_EQ(kinds_of(glyph("Bravura", std::nullopt, 0xE4B2, 0, 0)), (V{"tenuto", "staccato"}));
  EXPECT_EQ(kinds_of(glyph("Bravura", std::nullopt, 0xE4C4, 0, 0)), V{"fermata"});
  EXPECT_EQ(kinds_of(glyph("Bravura", std::nullopt, 0xE4B6, 0, 0)), V{});
  // In a font of no known family the code point in the glyph's name is enough, even though its
  // character is a plain letter.
  EXPECT_EQ(kinds_of(glyph("SomeFont", std::string("uniE4A0"), 0x41, 0, 0)), V{"accent"});
  EXPECT_TRUE(art::glyph_kinds(glyph("Opus", std::nullopt, '.', 0, 0)).needs_head);
}

TEST(Articulations, DotsNeedAHeadAboveOrBelow) {
  // Space 0.01; the head at (0.3, 0.22); a dot 1.5 spaces above it is staccato.
  auto page = one_staff();
  // The glyph carries both a script name and the character ".", so changing the font alone
  // switches between the two ways of recognising it.
  auto read = [&](std::string font, float x, float y) {
    auto p = prims();
    p.glyphs.push_back(glyph(std::move(font), std::string("scripts.staccato"), '.', x, y, 0, 0.004f));
    return art::page_articulations(p, page);
  };
  // The centre is 0.298 + 0.002 = 0.3, straight above the head.
  EXPECT_EQ(read("Opus", 0.298f, 0.205f).size(), 1u);
  EXPECT_TRUE(read("Opus", 0.7f, 0.205f).empty());
  EXPECT_TRUE(read("Opus", 0.308f, 0.221f).empty());  // beside the head, like an augmentation dot
  // A named script is certain without a head, so it is reported far from any note, where the "."
  // of Opus was dropped.
  auto far = read("Emmentaler-20", 0.7f, 0.15f);
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(far[0].kinds[0].view(), "staccato");
  EXPECT_FALSE(far[0].note);
  auto near = read("Emmentaler-20", 0.298f, 0.205f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0].note, (NoteRef{0, 0}));
}

TEST(Articulations, StavesAndBars) {
  // The qualified name is needed: inside its own initializer `page` already means the new variable
  // and hides the builder.
  auto page = marks_build::page({staff(0.2f), staff(0.3f)},
                                {unread(0, 0.1f, 0.9f), bar(1, 0.1f, 0.9f, {{0.5f, 0.31f, Frac::make(0, 1)}})});
  auto at = [&](float x, float y) {
    auto p = prims();
    p.glyphs.push_back(glyph("Bravura", std::nullopt, 0xE4A0, x, y, 0, 0.01f));
    return art::page_articulations(p, page);
  };
  // At 0.25 the accent is 0.01 below the upper staff and 0.05 above the lower one; at 0.29 it is
  // the other way round.
  auto upper = at(0.495f, 0.25f);  // nearer the upper staff
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(upper[0].staff, 0u);
  EXPECT_FALSE(upper[0].note);  // its bar did not read
  auto lower = at(0.495f, 0.29f);
  ASSERT_EQ(lower.size(), 1u);
  EXPECT_EQ(lower[0].staff, 1u);
  EXPECT_EQ(lower[0].note, (NoteRef{1, 0}));
  EXPECT_EQ(at(0.9f, 0.29f).size(), 1u);  // centre 0.905, within 0.01 of the end
  // The centre, 0.925, is 0.025 past the end of the staves at 0.9, so the accent belongs to none
  // of them.
  EXPECT_TRUE(at(0.92f, 0.29f).empty());
  EXPECT_TRUE(art::page_articulations(prims(), marks_build::page({})).empty());
}

}  // namespace
