/*
 * Checks the markup layer as plain values, without drawing: how a line splits into spans, how its
 * marker is recognised, how a text becomes one block per line, and how an editing action rewrites
 * a text and its selection. Spans and blocks are compared whole, so a wrongly split or merged
 * plain run fails too. The editing tests give positions in characters and expect the new selection
 * along with the text.
 */
#include <gtest/gtest.h>

#include "client/src/markdown/markup.hpp"

namespace client::markdown {
namespace {

std::vector<Span> spans(std::string_view line) { return parse_spans(line); }

TEST(MarkdownSpans, BoldTable) {
  // A lone pair with nothing to close it stays in the text as typed, in a single plain span.
  EXPECT_EQ(spans("a ** b"), (std::vector<Span>{Plain{"a ** b"}}));
  EXPECT_EQ(spans("**word**"), (std::vector<Span>{Bold{"word"}}));
  EXPECT_EQ(spans("x **y** z"), (std::vector<Span>{Plain{"x "}, Bold{"y"}, Plain{" z"}}));
  // four asterisks open a bold whose closing pair is searched from the next character
  EXPECT_EQ(spans("****word**"), (std::vector<Span>{Bold{"**word"}}));
}

TEST(MarkdownSpans, LinksAndSafety) {
  EXPECT_EQ(spans("see [site](https://a.b) now"),
            (std::vector<Span>{Plain{"see "}, Link{"site", "https://a.b"}, Plain{" now"}}));
  EXPECT_EQ(spans("[m](MAILTO:x@y)"), (std::vector<Span>{Link{"m", "MAILTO:x@y"}}));
  // The span keeps the URL with its leading space; trimming belongs to the scheme check, which
  // also accepts surrounding spaces and any letter case below.
  EXPECT_EQ(spans("[x]( https://a)"), (std::vector<Span>{Link{"x", " https://a"}}));  // trimmed
  EXPECT_EQ(spans("[x](javascript:alert(1))"), (std::vector<Span>{Plain{"[x](javascript:alert(1))"}}));
  // A refused link joins the plain text around it, so one span runs up to the bold word.
  EXPECT_EQ(spans("[x](ftp://a) **b**"), (std::vector<Span>{Plain{"[x](ftp://a) "}, Bold{"b"}}));
  EXPECT_EQ(spans("[a[b]](https://x)"), (std::vector<Span>{Plain{"[a[b]](https://x)"}}));
  // bold markers never reach into a link text
  EXPECT_EQ(spans("**a [b](http://c) d**"), (std::vector<Span>{Plain{"**a "}, Link{"b", "http://c"}, Plain{" d**"}}));
  EXPECT_FALSE(is_safe_url(""));
  EXPECT_FALSE(is_safe_url("/relative"));
  EXPECT_TRUE(is_safe_url("  HTTP://x  "));
}

TEST(MarkdownLines, MarkersTable) {
  struct Case {
    const char* line;
    LineMarker marker;
    const char* indent;
    const char* rest;
  };
  // A number needs "." or ")" and then a space. Its digits may come from other scripts but not be
  // mixed within one number, and the value must fit 32 bits: 4294967295 is the largest accepted,
  // and one more leaves the line without a marker.
  const Case cases[] = {
      {"- item", BulletMarker{}, "", "item"},
      {"  *   item", BulletMarker{}, "  ", "item"},
      {"1) milk", NumberMarker{1}, "", "milk"},
      {"12. eggs", NumberMarker{12}, "", "eggs"},
      {"1.milk", NoMarker{}, "", "1.milk"},
      {"\u06F3. x", NumberMarker{3}, "", "x"},
      {"\u0662) x", NumberMarker{2}, "", "x"},
      {"1\u06F2. x", NoMarker{}, "", "1\u06F2. x"},
      {"4294967295. x", NumberMarker{4294967295u}, "", "x"},
      {"4294967296. x", NoMarker{}, "", "4294967296. x"},
      {"123", NoMarker{}, "", "123"},
      {"-item", NoMarker{}, "", "-item"},
  };
  for (const auto& c : cases) {
    SplitLine s = split_marker(c.line);
    EXPECT_EQ(s.marker, c.marker) << c.line;
    EXPECT_EQ(s.indent, c.indent) << c.line;
    EXPECT_EQ(s.rest, c.rest) << c.line;
  }
}

TEST(MarkdownParse, BlocksPerLine) {
  auto b = parse("  para\r\n- bullet\n   \n7. seven\n");
  // The carriage return goes with its line break, the line of spaces becomes a blank block, and
  // the final newline does not open a fifth one.
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0], Block(Paragraph{{Plain{"  para"}}}));  // a paragraph keeps its indentation
  EXPECT_EQ(b[1], Block(Bullet{{Plain{"bullet"}}}));
  EXPECT_EQ(b[2], Block(Blank{}));
  // The number is the one typed, not the item's position in the text.
  EXPECT_EQ(b[3], Block(Numbered{{Plain{"seven"}}, 7}));
  EXPECT_TRUE(parse("").empty());
}

TEST(MarkdownParse, DirectionAndMarkerText) {
  Block heb = Numbered{{Plain{"abc "}, Bold{"שלום"}}, 12};
  EXPECT_TRUE(block_direction(heb));  // any right-to-left letter decides
  EXPECT_EQ(marker_text(heb, true), std::optional<std::string>("\u06F1\u06F2."));
  EXPECT_EQ(marker_text(heb, false), std::optional<std::string>("12."));
  EXPECT_FALSE(block_direction(Block(Paragraph{{Link{"abc", "https://ש"}}})));  // URL is not visible
  EXPECT_FALSE(block_direction(Block(Blank{})));
  EXPECT_EQ(marker_text(Block(Bullet{}), false), std::optional<std::string>("\u2022"));
  EXPECT_EQ(marker_text(Block(Paragraph{}), false), std::nullopt);
}

TEST(MarkdownActions, BoldAndLink) {
  // The caret lands between the two pairs: 1 plus the 2 characters of the opening pair is 3.
  EXPECT_EQ(apply_markup("ab", 1, 1, MarkupAction::Bold), (MarkupResult{"a****b", 3, 3}));
  EXPECT_EQ(apply_markup("hello world", 6, 11, MarkupAction::Bold), (MarkupResult{"hello **world**", 15, 15}));
  // With nothing selected the placeholder label is selected for typing: it starts after "go[" at 3
  // and its 4 letters end at 7.
  EXPECT_EQ(apply_markup("go", 2, 2, MarkupAction::Link), (MarkupResult{"go[text](url)", 3, 7}));
  // a selected word becomes the label and "url" is selected for typing
  auto r = apply_markup("see site now", 8, 4, MarkupAction::Link);
  EXPECT_EQ(r.text, "see [site](url) now");
  EXPECT_EQ(r.text.substr(r.start, r.end - r.start), "url");
  // indices past the end are clamped; multi-byte characters are counted as characters
  EXPECT_EQ(apply_markup("שָׁ", 99, 99, MarkupAction::Bold).text, "שָׁ****");
}

TEST(MarkdownActions, ListMarkers) {
  // Every selected line already has a bullet, "-" or "*", so the action removes them. One numbered
  // line among them, as in the next call, makes it turn all lines into bullets instead, replacing
  // the number.
  EXPECT_EQ(apply_markup("- a\n* b\n- c", 0, 11, MarkupAction::BulletList), (MarkupResult{"a\nb\nc", 5, 5}));
  EXPECT_EQ(apply_markup("- a\n1. b\n- c", 0, 12, MarkupAction::BulletList).text, "- a\n- b\n- c");
  EXPECT_EQ(apply_markup("- a\nb", 0, 5, MarkupAction::NumberedList), (MarkupResult{"1. a\n2. b", 9, 9}));
  // an empty line inside a multi-line selection gets no marker
  EXPECT_EQ(apply_markup("a\n\nb", 0, 4, MarkupAction::NumberedList).text, "1. a\n\n2. b");
  // a caret at the end of a line selects that line only
  EXPECT_EQ(apply_markup("one\ntwo", 3, 3, MarkupAction::BulletList), (MarkupResult{"- one\ntwo", 5, 5}));
  // The marker goes after the indentation, not before it.
  EXPECT_EQ(apply_markup("  x", 0, 0, MarkupAction::BulletList).text, "  - x");
}

}  // namespace
}  // namespace client::markdown
