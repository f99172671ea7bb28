#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include "imgui_internal.h"

#include "client/src/markdown/render.hpp"
#include "client/src/theme/style.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::markdown {
namespace {

using theme::Color32;
using theme::testing::Harness;

// The box the last frame's vertices of one colour cover, if any.
std::optional<ImRect> drawn_in(Color32 c) {
  const ImU32 want = theme::to_toolkit(c);
  std::optional<ImRect> box;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      if (v.col != want) continue;
      if (!box) box = ImRect(v.pos, v.pos);
      box->Add(v.pos);
    }
  return box;
}

struct Drawn {
  ImVec2 start;
  float width = 0;
  std::optional<ImRect> accent, text;
};

Drawn draw(Harness& h, const std::string& comment, float region_body = 0) {
  Drawn d;
  h.frame([&] {
    d.start = ImGui::GetCursorScreenPos();
    d.width = ImGui::GetContentRegionAvail().x;
    if (region_body > 0) {
      const theme::BodyTextStyle body(region_body);
      render(comment);
    } else {
      render(comment);
    }
  });
  const theme::Tokens t = theme::tokens();
  d.accent = drawn_in(t.accent);
  d.text = drawn_in(t.text);
  return d;
}

// Markers and links in the accent colour, text in the text colour; a left-to-right line starts its
// marker 8 points in from the left, and a right-to-left line shows its number in Persian digits
// 8 points in from the right, the text to its left. (The glyph quads take a texel or two around
// their ink, hence the slack.)
TEST(MarkdownRender, MarkersLinksAndDirection) {
  Harness h;
  const float slack = 3;
  {
    SCOPED_TRACE("left to right");
    const Drawn d = draw(h, "1. **milk** [site](https://a.b)");
    ASSERT_TRUE(d.accent && d.text);
    EXPECT_NEAR(d.accent->Min.x, d.start.x + 8, slack) << "the marker after 8 points of space";
    EXPECT_GT(d.text->Min.x, d.accent->Min.x) << "the bold text after the marker";
    EXPECT_GT(d.accent->Max.x, d.text->Max.x) << "the link, in the accent colour, after the text";
  }
  {
    SCOPED_TRACE("right to left");
    const Drawn d = draw(h, "\u06F3. \u05E9\u05DC\u05D5\u05DD");
    ASSERT_TRUE(d.accent && d.text);
    const float right = d.start.x + d.width;
    EXPECT_NEAR(d.accent->Max.x, right - 8, slack) << "the marker 8 points in from the right";
    EXPECT_LT(d.text->Max.x, d.accent->Min.x) << "the text left of the marker";
  }
  {
    SCOPED_TRACE("a paragraph has no marker");
    const Drawn d = draw(h, "plain words");
    EXPECT_FALSE(d.accent.has_value());
    ASSERT_TRUE(d.text.has_value());
  }
}

// The comment is written in the body text size of the region it is drawn into: the program's body
// size, or what the panel or window around it sets.
TEST(MarkdownRender, TextInTheRegionsBodySize) {
  Harness h;
  const std::string word = "Hollow";
  const Drawn body = draw(h, word), small = draw(h, word, 13);
  ASSERT_TRUE(body.text && small.text);
  const float slack = 3;
  EXPECT_NEAR(body.text->GetWidth(), theme::measure_text(word, theme::text_styles().body).x, slack);
  EXPECT_NEAR(small.text->GetWidth(), theme::measure_text(word, 13).x, slack);
  EXPECT_LT(small.text->GetWidth(), body.text->GetWidth() - 5);
  EXPECT_EQ(theme::body_text_size(), theme::text_styles().body) << "the region's size ends with it";
}

// A safe link is the accent text that opens its URL when clicked; a refused one is plain text that
// opens nothing. The indentation of a paragraph line is drawn, the one before a list marker is not;
// an empty line leaves 6 points of space.
TEST(MarkdownRender, LinksOpenTheirUrlIndentationAndEmptyLines) {
  Harness h;
  const float slack = 3;
  {
    SCOPED_TRACE("links");
    std::vector<std::string> opened;
    set_link_opener([&opened](const std::string& url) { opened.push_back(url); });
    const std::string comment = "[site](https://a.b/x) and [bad](javascript:x)";
    auto body = [&] { render(comment); };
    const Drawn d = draw(h, comment);
    ASSERT_TRUE(d.accent && d.text);
    h.click(d.accent->GetCenter(), body);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://a.b/x"}));
    h.click({d.text->Max.x - 4, d.text->GetCenter().y}, body);  // on the refused link's text
    EXPECT_EQ(opened.size(), 1u);
    set_link_opener([](const std::string&) {});
  }
  {
    SCOPED_TRACE("indentation");
    const Drawn flush = draw(h, "word"), indented = draw(h, "    word");
    ASSERT_TRUE(flush.text && indented.text);
    EXPECT_GT(indented.text->Min.x, flush.text->Min.x + 5) << "a paragraph keeps its indentation";
    const Drawn bullet = draw(h, "- word"), indented_bullet = draw(h, "    - word");
    ASSERT_TRUE(bullet.accent && indented_bullet.accent);
    EXPECT_NEAR(indented_bullet.accent->Min.x, bullet.accent->Min.x, 0.5f) << "a marker's indentation is not drawn";
    EXPECT_NEAR(bullet.accent->Min.x, bullet.start.x + 8, slack);
  }
  {
    SCOPED_TRACE("an empty line");
    auto bottom = [&h](const std::string& comment) {
      float y = 0;
      h.frame([&] {
        render(comment);
        y = ImGui::GetCursorScreenPos().y;
      });
      return y;
    };
    EXPECT_FLOAT_EQ(bottom("a\n\nb") - bottom("a\nb"), 6);
    EXPECT_FLOAT_EQ(bottom("a\n \t\nb") - bottom("a\nb"), 6) << "whitespace only is empty too";
  }
}

}  // namespace
}  // namespace client::markdown
