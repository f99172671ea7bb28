// The MusicXML text of written scores: escaped text, parts of staff groups, and the document
// frame, checked line by line and validated against the MusicXML 4.0 schema.
#include "score_reader/src/musicxml/writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/tests/export_writer_support.hpp"

using namespace export_test;

TEST(ExportEscape, TableOfCharacters) {
  // The five reserved characters become entities, a control character XML does not allow is
  // dropped, and tab, line breaks and UTF-8 bytes pass unchanged. That literal is split in two
  // because the b after the hex escape would be read as one more digit of it.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Tom & \"Jerry\" <3> it's", "Tom &amp; &quot;Jerry&quot; &lt;3&gt; it&apos;s"},
      {"a\x07"
       "b",
       "ab"},
      {"tab\there\nline\rcr", "tab\there\nline\rcr"},
      {"Fran\xC3\xA7ois \xE2\x99\xAF", "Fran\xC3\xA7ois \xE2\x99\xAF"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape(c.in), c.out) << c.in;
}

// A range runs from its first staff up to but not including its end, so 0 to 2 covers staves 0 and
// 1. Staves outside a group become parts of their own, in staff order, and the empty group 1 to 1
// changes nothing.
TEST(ExportWrittenParts, GroupsMakeParts) {
  struct Case {
    std::size_t staves;
    std::vector<StaffRange> groups;
    std::vector<StaffRange> parts;
  } cases[] = {
      {3, {}, {{0, 1}, {1, 2}, {2, 3}}},
      {3, {{0, 2}}, {{0, 2}, {2, 3}}},
      {3, {{1, 3}}, {{0, 1}, {1, 3}}},
      {2, {{1, 1}}, {{0, 1}, {1, 2}}},
  };
  for (const auto& c : cases) {
    Model m;
    m.parts.resize(c.staves);
    m.groups = c.groups;
    EXPECT_EQ(written_parts(m), c.parts);
  }
}

TEST(ExportDocument, HeaderTitleComposerAndWithheldBars) {
  Model m = one_staff({bar_of(scale_voice())});
  m.movement_title = "  Allegro & Presto ";
  MusicXmlExportOptions o;
  o.title = "  Sonata  ";
  o.composer = "A <B>";
  std::string t = doc(m, o, {4, 9, 12});
  // The whole opening is compared, which fixes the order of work, movement title and
  // identification and shows the outer blanks trimmed from both titles.
  EXPECT_TRUE(
      t.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!DOCTYPE score-partwise PUBLIC "
                    "\"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                    "<score-partwise version=\"4.0\">\n  <work>\n    <work-title>Sonata</work-title>\n  </work>\n"
                    "  <movement-title>Allegro &amp; Presto</movement-title>\n"
                    "  <identification>\n    <creator type=\"composer\">A &lt;B&gt;</creator>\n"))
      << t;
  EXPECT_TRUE(has(t, "      <miscellaneous-field name=\"tessaline-withheld-bars\">4 9 12</miscellaneous-field>\n"));
  EXPECT_TRUE(has(t, "      <software>Tessaline score_reader</software>\n"));
  EXPECT_TRUE(t.ends_with("  </part>\n</score-partwise>\n"));
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));

  MusicXmlExportOptions blank;
  // A title of nothing but blanks counts as none, like one never set, and without withheld bars
  // the miscellaneous block is left out as well.
  blank.title = "   ";
  std::string b = doc(one_staff({bar_of(scale_voice())}), blank);
  EXPECT_FALSE(has(b, "<work>"));
  EXPECT_FALSE(has(b, "<miscellaneous>"));
  EXPECT_FALSE(has(doc(one_staff({bar_of(scale_voice())})), "<work>"));
}

TEST(ExportDocument, PartNamesEscapedOrNumbered) {
  Model m;
  m.divisions = 1;
  for (int i = 0; i < 3; ++i) {
    Part p;
    p.bars.push_back(bar_of(scale_voice()));
    m.parts.push_back(p);
  }
  m.parts[0].name = "Violin & \"Viola\"\x07\t";
  // Joins the second and third staves, so three staves give two parts. The unnamed one is called
  // Part 2, no P3 exists, and it alone declares two staves.
  m.groups = {{1, 3}};
  std::string t = doc(m);
  EXPECT_TRUE(has(t, "      <part-name>Violin &amp; &quot;Viola&quot;\t</part-name>\n"));
  EXPECT_TRUE(has(t, "    <score-part id=\"P2\">\n      <part-name>Part 2</part-name>\n"));
  EXPECT_FALSE(has(t, "P3"));
  EXPECT_EQ(count_of(t, "<staves>2</staves>"), 1u);
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));
}

TEST(ExportDocument, LuckyFootnoteGroupsDoubts) {
  auto with_doubts = [](const std::vector<std::pair<uint64_t, std::vector<std::string>>>& spec) {
    std::vector<PartBar> bars;
    for (uint64_t n = 1; n <= 100; ++n) {
      PartBar b = bar_of(scale_voice(), n);
      for (auto& [num, d] : spec)
        if (num == n) b.doubts = d;
      bars.push_back(b);
    }
    Model m = one_staff(bars);
    m.lucky = true;
    return m;
  };
  // Neighbouring bars with the same doubts merge into one range. Different doubts keep neighbours
  // apart, and equal doubts do not join bars 3 and 5 across a bar without any.
  EXPECT_EQ(lucky_note(with_doubts({{3, {"r"}}, {4, {"r"}}, {5, {"r"}}, {7, {"s"}}})),
            "Tessaline, I Feel Lucky. In doubt: bars 3\u20135 (r); bar 7 (s)");
  EXPECT_EQ(lucky_note(with_doubts({{3, {"r"}}, {4, {"s"}}})),
            "Tessaline, I Feel Lucky. In doubt: bar 3 (r); bar 4 (s)");
  EXPECT_EQ(lucky_note(with_doubts({{3, {"r", "q"}}, {5, {"r", "q"}}})),
            "Tessaline, I Feel Lucky. In doubt: bar 3 (r; q); bar 5 (r; q)");
  EXPECT_EQ(lucky_note(with_doubts({})), "Tessaline, I Feel Lucky. Nothing in doubt");
  std::vector<std::pair<uint64_t, std::vector<std::string>>> many;
  // Every other bar from 1 to 89 gives 45 entries that cannot merge. The note lists 40, the last
  // being bar 2 * 40 - 1 = 79, and counts the other 5.
  for (uint64_t n = 1; n <= 90; n += 2) many.push_back({n, {"x"}});
  std::string note = lucky_note(with_doubts(many));
  EXPECT_TRUE(note.ends_with("; bar 79 (x); and 5 more")) << note;

  Model m = with_doubts({{2, {"r"}}});
  std::string t = doc(m);
  EXPECT_EQ(count_of(t, "<words font-size=\"8\">Tessaline, I Feel Lucky. In doubt: bar 2 (r)</words>"), 1u);
  // The footnote stands ahead of the second measure, even though the doubt is about bar 2.
  EXPECT_LT(t.find("font-size=\"8\""), t.find("<measure number=\"2\""));
  m.lucky = false;
  EXPECT_FALSE(has(doc(m), "I Feel Lucky"));
}

TEST(ExportDocument, BrokenModelGivesASentence) {
  Model m;
  m.divisions = 4;
  Part a, b;
  a.bars = {bar_of(scale_voice()), bar_of(scale_voice(), 2)};
  b.bars = {bar_of(scale_voice())};
  m.parts = {a, b};
  // One part over both staves demands equal bar counts, here 2 against 1. The message counts
  // staves from 1, so index 1 is staff 2.
  m.groups = {{0, 2}};
  auto r = write(m, {}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "The score cannot be written: staff 2 has 1 bars where its part has 2.");
  // The group now ends beyond the two staves the model has.
  m.groups = {{0, 5}};
  r = write(m, {}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("The score cannot be written: a group of staves"));
  m.groups = {};
  // A duration is a whole number of divisions, so zero divisions leave no length that can be
  // written.
  m.divisions = 0;
  EXPECT_FALSE(write(m, {}, {}).has_value());
}
