#include <gtest/gtest.h>

#include <array>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "client/src/export/qr_drawing.hpp"
#include "shared/src/qr_export/qr_layout.hpp"

using namespace client::export_;
using namespace shared::qr_export;

namespace {

QrPin pin(std::string id, float x, float y, uint16_t page = 0, std::optional<float> secs = std::nullopt) {
  return QrPin{std::move(id), "https://example.test/a/" + std::to_string(page), secs, x, y, page};
}

QrPagePlan only_plan(float w, float h, std::vector<QrPin> pins, QrMarginSide side, bool labels = true) {
  auto plans = layout_qr_pages({{w, h}}, pins, QrLayoutOptions{36, side, labels});
  EXPECT_EQ(plans.size(), 1u);
  return plans.empty() ? QrPagePlan{} : plans.front();
}

}  // namespace

TEST(QrLayout, OnePinOnEachSide) {
  struct Case {
    QrMarginSide side;
    QrMarginSide used;
    QrPoint new_size, offset, code, leader_from, leader_to;
  };
  const Case cases[] = {
      {QrMarginSide::Bottom, QrMarginSide::Bottom, {600, 854}, {0, 0}, {282, 805}, {300, 805}, {300, 200}},
      {QrMarginSide::Right, QrMarginSide::Right, {654, 800}, {0, 0}, {609, 182}, {609, 200}, {300, 200}},
      {QrMarginSide::Left, QrMarginSide::Left, {654, 800}, {54, 0}, {9, 182}, {45, 200}, {354, 200}},
      {QrMarginSide::Auto, QrMarginSide::Right, {654, 800}, {0, 0}, {609, 182}, {609, 200}, {300, 200}},
  };
  for (const auto& c : cases) {
    const QrPagePlan plan = only_plan(600, 800, {pin("a", 0.5f, 0.25f)}, c.side);
    SCOPED_TRACE(static_cast<int>(c.side));
    EXPECT_EQ(plan.side, c.used);
    EXPECT_EQ(plan.new_size, c.new_size);
    EXPECT_EQ(plan.content_offset, c.offset);
    ASSERT_EQ(plan.placements.size(), 1u);
    EXPECT_FLOAT_EQ(plan.placements[0].x * plan.new_size.first, c.code.first);
    EXPECT_FLOAT_EQ(plan.placements[0].y * plan.new_size.second, c.code.second);
    EXPECT_EQ(plan.placements[0].size, 36);
    EXPECT_EQ(plan.leaders[0].from, c.leader_from);
    EXPECT_EQ(plan.leaders[0].to, c.leader_to);
    EXPECT_EQ(plan.badges[0].center, c.leader_to);
    EXPECT_EQ(plan.badges[0].radius, 3.5f);
  }
  EXPECT_FLOAT_EQ(only_plan(600, 800, {pin("a", 0.5f, 0.25f)}, QrMarginSide::Bottom).placements[0].x, 0.47f);
}

TEST(QrLayout, AutoAlternatesAndPagesWithoutPinsGetNoPlan) {
  const std::vector<QrPin> pins{pin("b", 0.5f, 0.5f, 1), pin("a", 0.5f, 0.5f, 0), pin("z", 0.5f, 0.5f, 7)};
  auto plans = layout_qr_pages({{600, 800}, {600, 800}, {600, 800}}, pins, {});
  ASSERT_EQ(plans.size(), 2u);  // the pin of page 7 has no page
  EXPECT_EQ(plans[0].page, 0);
  EXPECT_EQ(plans[0].side, QrMarginSide::Right);
  EXPECT_EQ(plans[1].page, 1);
  EXPECT_EQ(plans[1].side, QrMarginSide::Left);
}

TEST(QrLayout, Spread) {
  EXPECT_EQ(spread({100, 100, 100}, 36, 54, 600), (std::vector<float>{100, 154, 208}));
  EXPECT_EQ(spread({550, 550}, 36, 54, 600), (std::vector<float>{506, 560}));
  EXPECT_EQ(spread({-50}, 36, 54, 600), (std::vector<float>{4}));
  EXPECT_EQ(spread({}, 36, 54, 600), (std::vector<float>{}));
  EXPECT_FALSE(spread({1}, 36, 54, 43));          // no room for even one block
  EXPECT_FALSE(spread({0, 0, 0}, 36, 300, 600));  // two steps longer than the range
}

TEST(QrLayout, BottomGridAndSideFallback) {
  // Twelve codes on a 600-point strip: 11 in a row, two rows, 108 points more.
  std::vector<QrPin> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(pin(std::string(1, static_cast<char>('a' + i)), 0.5f, 0.5f));
  const QrPagePlan grid = only_plan(600, 800, twelve, QrMarginSide::Bottom);
  EXPECT_EQ(grid.new_size, (QrPoint{600, 908}));
  EXPECT_FLOAT_EQ(grid.placements[10].x * 600, 4 + 54 * 10);
  EXPECT_FLOAT_EQ(grid.placements[11].x * 600, 4);
  EXPECT_FLOAT_EQ(grid.placements[11].y * 908, 800 + 5 + 54);
  // Without captions the pad is 9.
  EXPECT_FLOAT_EQ(only_plan(600, 800, {pin("a", 0.5f, 0.25f)}, QrMarginSide::Bottom, false).placements[0].y * 854, 809);
  // 19 codes of 48-point steps need 864 points of a 800-point side: the page goes to the bottom.
  std::vector<QrPin> many;
  for (int i = 0; i < 19; ++i)
    many.push_back(pin(std::string(1, static_cast<char>('a' + i)), 0.1f, 0.05f * static_cast<float>(i)));
  EXPECT_EQ(only_plan(600, 800, many, QrMarginSide::Right).side, QrMarginSide::Bottom);
  many.pop_back();
  many.pop_back();
  many.pop_back();  // 16 fit: 15 steps of 48 make 720, within 800 − 44 − 8
  EXPECT_EQ(only_plan(600, 800, many, QrMarginSide::Right).side, QrMarginSide::Right);
}

TEST(QrLayout, SideOrderIsByHeightThenXThenId) {
  const QrPagePlan plan =
      only_plan(600, 800, {pin("c", 0.9f, 0.5f), pin("b", 0.1f, 0.5f), pin("a", 0.5f, 0.1f), pin("d", 0.1f, 0.5f)},
                QrMarginSide::Right);
  std::vector<std::string> order;
  for (const auto& p : plan.placements) order.push_back(p.audio_id);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "d", "c"}));
}

TEST(QrLayout, Captions) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    uint16_t page;
    std::optional<float> secs;
    const char* text;
  };
  const Case cases[] = {
      {2, 65.4f, "P. 3 \u00B7 1:05"},
      {2, 0.3f, "P. 3 \u00B7 0:01"},
      {2, 3599.6f, "P. 3 \u00B7 60:00"},
      {2, std::nullopt, "P. 3"},
      {0, 0.0f, "P. 1"},
      {0, -4.0f, "P. 1"},
      {0, inf, "P. 1"},
      {65535, 59.5f, "P. 65536 \u00B7 1:00"},
      {0, 1e20f, "P. 1 \u00B7 1666666700068128904:32"},
      {0, std::numeric_limits<float>::max(), "P. 1 \u00B7 5671372443975480996861736391408615424:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(timestamp_label(c.page, c.secs), c.text);
}

TEST(QrCode, MatrixAndRuns) {
  auto m = qr_matrix("https://example.test/Audio/Ab12");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->width % 4, 1u);  // 17 + 4 × version
  EXPECT_GE(m->width, 21u);
  const auto rects = qr_dark_rects(*m);
  ASSERT_FALSE(rects.empty());
  EXPECT_EQ(rects.front(), (QrRect{0, 0, 7, 1}));  // the finder pattern's top edge
  // The runs cover exactly the dark modules.
  std::size_t dark = 0, covered = 0;
  for (bool b : m->modules) dark += b ? 1 : 0;
  for (const auto& r : rects) covered += r.w;
  EXPECT_EQ(dark, covered);
  // A short text takes the smallest version.
  auto small = qr_matrix("HI");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 21u);
  // The largest version holds 2,331 bytes at level M; one more is refused with the encoder's own
  // error, which it gives through errno alone: the text is the system's text of that error.
  auto largest = qr_matrix(std::string(2331, 'x'));
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(largest->width, 177u);
  for (std::size_t n : {std::size_t{2332}, std::size_t{5000}}) {
    auto too_long = qr_matrix(std::string(n, 'x'));
    ASSERT_FALSE(too_long) << n;
    EXPECT_EQ(too_long.error(), std::strerror(ERANGE)) << n;
  }
  // The modes are chosen by the text: 45 letters, digits and URL signs of the alphanumeric set
  // fit version 3 (29 modules) at level M, where as bytes they would need version 4.
  const std::string alnum = "HTTPS://EXAMPLE.TEST/AUDIO/AB12CD34EF56GH78IJ";
  ASSERT_EQ(alnum.size(), 45u);
  auto dense = qr_matrix(alnum);
  ASSERT_TRUE(dense);
  EXPECT_EQ(dense->width, 29u);
}

// The caption is centred under its code by its ink's width: Helvetica's as measured, 0 when it
// cannot be measured.
TEST(QrDrawing, TheCaptionIsCentredByItsInk) {
  class Known final : public TextFallback {
   public:
    std::optional<FallbackText> shape(std::string_view) override { return std::nullopt; }
    std::optional<std::array<float, 4>> helvetica_ink(std::string_view) override {
      return std::array<float, 4>{0.1f, 0, 4.1f, 0.7f};  // 4 em wide
    }
  } known;
  QrPagePlan plan = only_plan(600, 800, {pin("a", 0.5f, 0.2f)}, QrMarginSide::Right);
  plan.placements[0].url = "https://example.test/a";
  ASSERT_FALSE(plan.placements[0].label.empty());
  const float left = 600 * 0 + plan.new_size.first * plan.placements[0].x, s = plan.placements[0].size;
  auto origin_x = [&](TextFallback* faces) {
    PageContent out;
    if (faces) out.set_fallback(faces);
    (void)draw_qr_plan(out, plan, 0, 800);
    const std::string& ops = out.operators();
    const auto tf = ops.find("5.5 Tf\n");
    EXPECT_NE(tf, std::string::npos) << ops;
    return tf == std::string::npos ? -1.0f : std::stof(ops.substr(tf + 7));
  };
  EXPECT_NEAR(origin_x(&known), left + (s - 4 * 5.5f) / 2, 1e-3);
  EXPECT_NEAR(origin_x(nullptr), left + s / 2, 1e-3);
}

// The code holds the URL in ASCII upper case (the same modules as a plan whose URL is already
// upper case), the link keeps it as given; only a URL that cannot be encoded is left out.
TEST(QrDrawing, CodesHoldTheUpperCasedUrlAndLinksTheUrlAsGiven) {
  const auto three = [](const std::string& a, const std::string& b, const std::string& c) {
    QrPagePlan plan =
        only_plan(600, 800, {pin("a", 0.5f, 0.2f), pin("b", 0.5f, 0.6f), pin("c", 0.5f, 0.9f)}, QrMarginSide::Right);
    plan.placements[0].url = a;
    plan.placements[1].url = b;
    plan.placements[2].url = c;
    return plan;
  };
  const QrPagePlan plan = three("https://example.test/Case/Matters", "tessaline://join/ab12", "mailto:a@b");
  PageContent out;
  auto links = draw_qr_plan(out, plan, 0, 800);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].url, "https://example.test/Case/Matters");
  EXPECT_EQ(links[1].url, "tessaline://join/ab12");
  EXPECT_EQ(links[2].url, "mailto:a@b");
  PageContent upper;
  (void)draw_qr_plan(upper, three("HTTPS://EXAMPLE.TEST/CASE/MATTERS", "TESSALINE://JOIN/AB12", "MAILTO:A@B"), 0, 800);
  EXPECT_EQ(out.operators(), upper.operators());
  EXPECT_FLOAT_EQ(links[0].right - links[0].left, 36);
  EXPECT_FLOAT_EQ(links[0].left, 609);
  // A URL too long for the largest code: that placement alone is skipped.
  PageContent skipped;
  auto kept = draw_qr_plan(skipped, three("https://a.test/1", "https://a.test/" + std::string(8000, 'x'), "https://a.test/3"), 0, 800);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].url, "https://a.test/1");
  EXPECT_EQ(kept[1].url, "https://a.test/3");
  // Fewer leaders than placements: only as many codes as the shortest list.
  QrPagePlan short_plan = plan;
  short_plan.leaders.resize(1);
  PageContent again;
  EXPECT_EQ(draw_qr_plan(again, short_plan, 0, 800).size(), 1u);
}
