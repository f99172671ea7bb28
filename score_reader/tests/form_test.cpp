/*
 * Builds small synthetic pages and checks what the form reader finds on them: jump words and
 * signs, repeat barlines and volta brackets. The Page fixture takes positions in points, stores
 * glyphs and blobs as fractions of the page, and hands scene and barlines to read_form, whose
 * marks come back as page fractions. That is why expected values are written as quotients such as
 * 304.0f / 600. Other tests call the helpers directly with words, glyphs, lyrics, a finished page
 * notation or JSON text.
 */
#include "score_reader/src/form/form.hpp"

#include <gtest/gtest.h>

#include "score_reader/src/notation/json.hpp"

namespace score_reader::form {
namespace {

using notation::Until;

// The match is on the whole phrase: "D.S. al Segno" gives nothing rather than falling back to a
// plain D.S. Upper case and a closing full stop are accepted, but "DC" without its stops and an
// accented "Fìne" are not. A D.C. or D.S. with no "al" part reaches to Until::End.
TEST(FormWords, JumpWordsAndTheirReach) {
  struct Case {
    const char* words;
    std::optional<Jump> jump;
  } cases[] = {
      {"D.C. al Fine", notation::DaCapo{Until::Fine}},
      {"Da Capo", notation::DaCapo{Until::End}},
      {"DC", std::nullopt},
      {"D.S. al Coda", notation::DalSegno{Until::Coda}},
      {"Dal Segno al Fine", notation::DalSegno{Until::Fine}},
      {"D.S. al Segno", std::nullopt},
      {"To Coda", notation::ToCoda{}},
      {"CODA", notation::Coda{}},
      {"Fine.", notation::Fine{}},
      {"Fìne", std::nullopt},
      {"dolce", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(jump_word(c.words), c.jump) << c.words;
}

// A sign can be recognised by glyph name alone, by code point alone, or by font and character code
// when it has neither, so each case leaves the other keys empty or zero.
TEST(FormGlyphs, SignsByNameCodeAndFont) {
  auto glyph = [](std::optional<std::string> name, uint32_t unicode, std::string font = "Bravura", uint32_t code = 0) {
    primitives::MusicGlyph g;
    g.name = std::move(name);
    g.unicode = unicode;
    g.font = std::move(font);
    g.code = code;
    return g;
  };
  EXPECT_EQ(jump_glyph(glyph("segno", 0)), Jump{notation::Segno{}});
  EXPECT_EQ(jump_glyph(glyph(std::nullopt, 0xE047)), Jump{notation::Segno{}});
  EXPECT_EQ(jump_glyph(glyph("codaSquare", 0xE049)), Jump{notation::Coda{}});
  // The D.S. sign's glyph is no segno, though its name holds the word.
  EXPECT_EQ(jump_glyph(glyph("dalSegno", 0xE045)), Jump{notation::DalSegno{Until::End}});
  EXPECT_EQ(jump_glyph(glyph(std::nullopt, 0xE045)), Jump{notation::DalSegno{Until::End}});
  EXPECT_EQ(jump_glyph(glyph(std::nullopt, 0, "TefMusic", ';')), Jump{notation::Segno{}});
  EXPECT_EQ(jump_glyph(glyph(std::nullopt, 0, "TefMusic", ':')), Jump{notation::Coda{}});
  // A glyph that is known but is no jump sign must give an empty result, not a default jump.
  EXPECT_EQ(jump_glyph(glyph("noteheadBlack", 0xE0A4)), std::nullopt);
}

// A page of 600 × 800 points with one staff from y 100 to 140 (space 10) between x 50 and 550.
struct Page {
  primitives::PagePrimitives prims;
  page::PageScene scene;
  std::vector<layout::Plumb> plumbs;
  Page() {
    scene.page_size = {600, 800};
    // With a space of 10 points, the lines lie at y 100, 110, 120, 130 and 140, so 120 is the
    // middle line and distances in the tests can be read as tenths of a space.
    scene.staves.push_back(layout::StaffPt{100, 140, 50, 550, 10, 5});
  }
  // The line runs the full height of the staff, from 100 to 140.
  void line(float x) { plumbs.push_back({x, 100, 140}); }
  // The glyph and the mark are added together because the mark refers to its glyph by index.
  void dot(float x, float y) {  // a dot glyph centred at (x, y) points on the staff
    primitives::MusicGlyph g;
    g.width = 2.0f / 600;
    // A glyph's x is its left edge, so half the width is taken off: a dot 2 points wide centred at
    // 310 starts at 309.
    g.x = x / 600 - g.width / 2;
    g.y = y / 800;
    g.unicode = 0xE044;
    prims.glyphs.push_back(g);
    page::Mark m;
    m.staff = 0;
    // This index is right only after the push above; taken earlier it would be one too high.
    m.glyph = prims.glyphs.size() - 1;
    m.symbol = symbols::Symbol::unit(symbols::SymbolKind::Dot);
    scene.marks.push_back(m);
  }
  void glyph(uint32_t unicode, float left, float y, float width = 8) {
    primitives::MusicGlyph g;
    g.unicode = unicode;
    g.x = left / 600;
    g.width = width / 600;
    g.y = y / 800;
    prims.glyphs.push_back(g);
  }
  void word(std::string text, float x0, float x1, float baseline) {
    page::Token t;
    t.text = std::move(text);
    t.x0 = x0;
    t.x1 = x1;
    // Top and bottom are derived from the baseline and a size of 12: a baseline of 160 gives a box
    // from 150 to 162.
    t.top = baseline - 10;
    t.bottom = baseline + 2;
    t.baseline = baseline;
    t.size = 12;
    scene.tokens.push_back(t);
  }
  void shape(float left, float top, float width, float height, int32_t parts, bool curved = true) {
    primitives::Blob b;
    b.left = left / 600;
    b.right = (left + width) / 600;
    b.top = top / 800;
    b.bottom = (top + height) / 800;
    b.subpaths = parts;
    b.curved = curved;
    prims.blobs.push_back(b);
  }
  PageForm form() {
    // The pointer is set on each call, so it refers to this object's own primitives even if the
    // Page was copied after an earlier call.
    scene.prims = &prims;
    return read_form(scene, plumbs);
  }
};

using Bars = std::vector<notation::RepeatBar>;

TEST(FormRepeats, DotsBesideABarLineMakeARepeat) {
  {
    Page p;  // thin-thick with a dot pair to the right: a start at the last line
    p.line(300);
    p.line(304);
    // The dots sit at 115 and 125, one space apart and on either side of the middle line, 6 points
    // right of the last barline.
    p.dot(310, 115);
    p.dot(310, 125);
    EXPECT_EQ(p.form().repeats, (Bars{{0, 304.0f / 600, true, false}}));
  }
  {
    Page p;  // dots on both sides of one cluster
    p.line(300);
    p.line(304);
    p.dot(294, 115);
    p.dot(294, 125);
    p.dot(310, 115);
    p.dot(310, 125);
    // The reported x is that of the last line, 304, even though the left pair lies beside the
    // first line at 300.
    EXPECT_EQ(p.form().repeats, (Bars{{0, 304.0f / 600, true, true}}));
  }
  {
    Page p;  // a pair too far away, and a single dot
    p.line(300);
    // This pair is 30 points, or three spaces, from the line. The single dot below is near enough
    // at 5 points but has no partner.
    p.dot(330, 115);
    p.dot(330, 125);
    p.dot(305, 120);
    EXPECT_TRUE(p.form().repeats.empty());
  }
  {
    Page p;  // a start-repeat glyph at a cluster where dots were found: one barline, flags joined
    p.line(300);
    p.line(304);
    p.dot(294, 115);
    p.dot(294, 125);
    // The dots on the left supply the end flag and this glyph the start flag. Two entries at the
    // same x would mean the two sources were not merged.
    p.glyph(0xE040, 306, 140);
    EXPECT_EQ(p.form().repeats, (Bars{{0, 304.0f / 600, true, true}}));
  }
  {
    Page p;  // a repeat-dots glyph just right of a line starts, just left of it ends
    p.line(200);
    p.line(400);
    p.glyph(0xE043, 203, 140, 4);
    p.glyph(0xE043, 390, 140, 4);
    EXPECT_EQ(p.form().repeats, (Bars{{0, 200.0f / 600, true, false}, {0, 400.0f / 600, false, true}}));
  }
}

// The first shape is 14 points high with parts 4 points across, so the dot centres fall at 113 + 2
// = 115 and 127 - 2 = 125, one space apart. Each rejected case changes one property of it: the
// parts, the curves, the height (centres 20 apart) or the width.
TEST(FormRepeats, DotPairsDrawnAsOneShape) {
  struct Case {
    const char* what;
    float left, top, width, height;
    int32_t parts;
    bool curved;
    Bars repeats;
  } cases[] = {
      {"two round dots a space apart, right of the lines", 307, 113, 4, 14, 2, true, {{0, 304.0f / 600, true, false}}},
      {"left of the lines", 293, 113, 4, 14, 2, true, {{0, 304.0f / 600, false, true}}},
      {"one part only", 307, 113, 4, 14, 1, true, {}},
      {"straight edges", 307, 113, 4, 14, 2, false, {}},
      {"two spaces apart", 307, 108, 4, 24, 2, true, {}},
      {"as wide as a head", 307, 113, 12, 14, 2, true, {}},
  };
  for (const Case& c : cases) {
    Page p;
    p.line(300);
    p.line(304);
    p.shape(c.left, c.top, c.width, c.height, c.parts, c.curved);
    EXPECT_EQ(p.form().repeats, c.repeats) << c.what;
    // The page holds a single blob, so index 0 is the shape just added. repeat_dots has to agree
    // with form() on it, so that a shape counts as repeat dots exactly when it produced a repeat.
    EXPECT_EQ(repeat_dots(p.scene, p.prims.blobs[0], 0), !c.repeats.empty()) << c.what;
  }
}

TEST(FormWords, SignsInsideWordsAndJumpsOverTwoLines) {
  {
    Page p;  // "D.S. <segno> al <coda>": one jump, and its glyphs are no signs of their own
    p.word("D.S.", 300, 322, 160);
    p.glyph(0xE047, 327, 157, 4);
    p.word("al", 334, 344, 160);
    p.glyph(0xE048, 350, 157, 5);
    p.glyph(0xE048, 200, 95, 8);  // the coda sign over the staff stays one
    const PageForm form = p.form();
    // Marks are expected from left to right, not in the order they were added. The D.S. mark runs
    // to 355, the right edge of the coda glyph (350 + 5), since that glyph is part of the phrase.
    EXPECT_EQ(form.jumps, (std::vector<JumpMark>{{0, 200.0f / 600, 208.0f / 600, notation::Coda{}},
                                                 {0, 300.0f / 600, 355.0f / 600, notation::DalSegno{Until::Coda}}}));
  }
  {
    Page p;  // "To Coda <coda>" names the coda once
    p.word("To", 300, 310, 90);
    p.word("Coda", 314, 340, 90);
    p.glyph(0xE048, 344, 88, 8);
    // ASSERT stops the test here on a wrong count, so the next line never indexes an empty list.
    ASSERT_EQ(p.form().jumps.size(), 1u);
    EXPECT_EQ(p.form().jumps[0].jump, Jump{notation::ToCoda{}});
  }
  {
    Page p;  // a glyph beside words that name no jump stays a sign
    p.word("dolce", 300, 330, 160);
    p.glyph(0xE047, 334, 157, 8);
    EXPECT_EQ(p.form().jumps, (std::vector<JumpMark>{{0, 334.0f / 600, 342.0f / 600, notation::Segno{}}}));
  }
  {
    Page p;  // a segno just after "Fine" is a sign of its own, and the Fine stays one
    p.word("Fine", 300, 325, 160);
    p.glyph(0xE047, 330, 157, 8);
    EXPECT_EQ(p.form().jumps, (std::vector<JumpMark>{{0, 300.0f / 600, 325.0f / 600, notation::Fine{}},
                                                     {0, 330.0f / 600, 338.0f / 600, notation::Segno{}}}));
  }
  {
    Page p;  // "D.C." over "al Fine", set flush right under the last bar
    p.word("D.C.", 510, 532, 160);
    p.word("al", 500, 510, 172);
    p.word("Fine", 513, 532, 172);
    p.word("al", 100, 110, 172);  // under no open jump
    // The second line's baseline is 12 points, one font size, below the first and overlaps it in
    // x. The joined mark covers both lines, from the left of "al" at 500 to 532.
    EXPECT_EQ(p.form().jumps, (std::vector<JumpMark>{{0, 500.0f / 600, 532.0f / 600, notation::DaCapo{Until::Fine}}}));
  }
  {
    Page p;  // a line two lines down, or beside rather than under, does not finish it
    p.word("D.C.", 510, 532, 160);
    // This baseline is 30 points below the D.C., too far to continue it. "al Coda" further down is
    // at the right depth, 12 points, but starts at 330, past the end of "D.S." at 322. Both jumps
    // therefore keep Until::End.
    p.word("al Fine", 505, 532, 190);
    p.word("D.S.", 300, 322, 160);
    p.word("al Coda", 330, 360, 172);
    const PageForm form = p.form();
    EXPECT_EQ(form.jumps, (std::vector<JumpMark>{{0, 300.0f / 600, 322.0f / 600, notation::DalSegno{Until::End}},
                                                 {0, 510.0f / 600, 532.0f / 600, notation::DaCapo{Until::End}}}));
  }
}

TEST(FormWords, PhrasesOnTheirStaff) {
  Page p;
  p.word("D.C.", 400, 425, 160);
  p.word("al", 430, 440, 160);
  p.word("Fine", 445, 470, 160);
  p.word("Fine", 100, 125, 260);  // 12 spaces under the staff: on none
  const PageForm form = p.form();
  ASSERT_EQ(form.jumps.size(), 1u);
  // The gaps between these words are 5 points against a font size of 12, so they join into one
  // phrase from 400 to 470.
  EXPECT_EQ(form.jumps[0], (JumpMark{0, 400.0f / 600, 470.0f / 600, notation::DaCapo{Until::Fine}}));
  Page q;  // two words more than a font size apart stay two phrases
  q.word("To", 100, 110, 90);
  q.word("Coda", 140, 165, 90);
  const PageForm two = q.form();
  ASSERT_EQ(two.jumps.size(), 1u);
  EXPECT_EQ(two.jumps[0].jump, Jump{notation::Coda{}}) << "\"Coda\" alone; \"To\" names nothing";
}

TEST(FormWords, SungWordsAreNoJumps) {
  auto syllable = [](std::string text, float left, float base, bool noted) {
    notation::Syllable s;
    s.text = std::move(text);
    s.left = left;
    s.right = left + 0.05f;
    s.base = base;
    if (noted) s.note = notation::NoteRef{0, 0};
    return s;
  };
  // Both marks share one place, so position alone cannot decide which goes: only the one whose
  // word is sung is dropped.
  const std::vector<JumpMark> marks = {{0, 0.5f, 0.56f, notation::Fine{}}, {0, 0.5f, 0.56f, notation::ToCoda{}}};
  std::vector<JumpMark> jumps = marks;
  // The syllable "fine" spans 0.52 to 0.57 and overlaps the mark at 0.5 to 0.56. The last base of
  // 0.402 against 0.4 shows that a lyric line need not be perfectly level.
  drop_sung_words(jumps, {syllable("so", 0.3f, 0.4f, true), syllable("fine", 0.52f, 0.4f, true),
                          syllable("ly", 0.6f, 0.402f, true)});
  EXPECT_EQ(jumps, (std::vector<JumpMark>{marks[1]})) << "a line of three syllables sings it";
  // The first list is one syllable short of the line above. The second has three, but "fine"
  // itself is tied to no note.
  for (auto lyrics :
       {std::vector<notation::Syllable>{syllable("so", 0.3f, 0.4f, true), syllable("fine", 0.52f, 0.4f, true)},
        std::vector<notation::Syllable>{syllable("so", 0.3f, 0.4f, true), syllable("fine", 0.52f, 0.4f, false),
                                        syllable("ly", 0.6f, 0.4f, true)}}) {
    // drop_sung_words edits the list in place, so each round starts from a fresh copy.
    jumps = marks;
    drop_sung_words(jumps, lyrics);
    EXPECT_EQ(jumps, marks) << "two syllables, or no note: the Fine stays";
  }
}

TEST(FormBars, VoltaLabelAndRepeatsAtAMeasure) {
  notation::PageNotation page;
  page.staves.resize(2);
  page.staves[1].system = 1;
  for (float x : {0.1f, 0.3f, 0.5f}) {
    notation::Measure m;
    m.x0 = x;
    m.x1 = x + 0.2f;
    page.measures.push_back(m);
  }
  // The measures meet at 0.3 and 0.5 and the last ends at 0.7. The first volta lies on staff 1,
  // which was put in system 1, and must not reach these measures. The second ends at 0.705 and a
  // repeat stands at 0.302, so edges have to match with some tolerance.
  page.form.voltas = {{1, 0.1f, 0.7f, {1}, false}, {0, 0.3f, 0.705f, {1, 2}, true}};
  page.form.repeats = {{0, 0.302f, true, false}, {0, 0.7f, false, true}};
  EXPECT_EQ(bar_form(page, 0), BarForm{});
  // The volta covers two measures: both carry the label "1, 2", but only the first has the begin
  // flag and only the second the end flag.
  EXPECT_EQ(bar_form(page, 1), (BarForm{BarVolta{"1, 2", true, false, true}, true, false}));
  EXPECT_EQ(bar_form(page, 2), (BarForm{BarVolta{"1, 2", false, true, true}, false, true}));
  // An index past the three measures gives an empty form instead of reading out of range.
  EXPECT_EQ(bar_form(page, 9), BarForm{});
}

// A jump that carries a reach is an object with one key, such as {"DaCapo":"Fine"}, so the bare
// name "DaCapo" is refused. One without a reach may be a bare name or an object holding null. A
// repeated field is an error, not a case of the last one winning.
TEST(FormJson, JumpsReadOnlyInTheirForms) {
  auto read = [](const char* text) { return notation::read_json<notation::JumpMark>(text); };
  auto ok = read(R"({"staff":0,"x0":0.1,"x1":0.2,"jump":{"DaCapo":"Fine"}})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->jump, Jump{notation::DaCapo{Until::Fine}});
  EXPECT_TRUE(read(R"({"staff":0,"x0":0.1,"x1":0.2,"jump":{"Segno":null}})").has_value());
  EXPECT_TRUE(read(R"([0,0.1,0.2,"Coda"])").has_value()) << "a record as the array of its fields";
  EXPECT_FALSE(read(R"({"staff":0,"x0":0.1,"x1":0.2,"jump":"DaCapo"})").has_value());
  EXPECT_FALSE(read(R"({"staff":0,"x0":0.1,"x1":0.2,"jump":"coda"})").has_value()) << "names keep their case";
  EXPECT_FALSE(read(R"({"staff":0,"staff":1,"x0":0.1,"x1":0.2,"jump":"Fine"})").has_value());
}

}  // namespace
}  // namespace score_reader::form
