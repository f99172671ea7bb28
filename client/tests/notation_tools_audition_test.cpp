// The audition marks as shapes: the dial's extent and glow, the preview's fade, the suspect
// rings' merging, the unverified tags and tooltips, the play badge.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

#include "client/src/tools/audition_painters.hpp"

namespace au = client::tools::audition;

namespace {

// Every text 6 points wide a character and as tall as its font size.
const au::Measure kMeasure = [](const std::string& t, float size) {
  return au::Vec2{6.0f * static_cast<float>(t.size()), size};
};
const au::Rect kPage{100, 50, 600, 1050};  // 500 × 1000
const au::Rgba kBlue{20, 40, 200, 255};

const au::Shape* find(const au::Shapes& s, au::ShapeKind k, std::size_t nth = 0) {
  for (const auto& x : s)
    if (x.kind == k && nth-- == 0) return &x;
  return nullptr;
}

TEST(AuditionPainters, DialExtentAndGlow) {
  struct Case {
    float band_top, band_bottom, pulse;
    float top, bottom;  // screen
    std::uint8_t glow_alpha;
  };
  const Case cases[] = {
      {0.5f, 0.5f, 0.0f, 50 + 200, 50 + 300 + 6, 41},   // an empty band: the staff alone; 255 × 0.16
      {0.1f, 0.4f, 1.0f, 50 + 100, 50 + 400 + 6, 61},   // the band reaches beyond the staff; 255 × 0.24
      {0.25f, 0.28f, 0.5f, 50 + 200, 50 + 300 + 6, 51}, // a band inside the staff
  };
  for (const auto& k : cases) {
    au::Shapes out;
    au::paint_dial({out, kMeasure}, {"C4 E4", 0.5f, 0.25f, 0.2f, 0.3f, k.band_top, k.band_bottom}, kPage, kBlue,
                   k.pulse);
    const auto* glow = find(out, au::ShapeKind::Fill, 0);
    const auto* bar = find(out, au::ShapeKind::Fill, 1);
    ASSERT_TRUE(glow && bar);
    EXPECT_EQ(glow->rect, (au::Rect{345, k.top - 6, 355, k.bottom}));
    EXPECT_EQ(bar->rect, (au::Rect{348, k.top - 6, 352, k.bottom}));
    EXPECT_EQ(glow->color[3], k.glow_alpha);
    const auto* label = find(out, au::ShapeKind::Text);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "C4 E4");
    EXPECT_EQ(label->color, au::kLight);
  }
  au::Shapes out;
  const auto hit = au::paint_score_playhead({out, kMeasure}, {{"C4", "G4"}, 0.5f, 0.25f, 0.2f, 0.3f, 0, 0}, kPage, kBlue);
  EXPECT_EQ(hit, (au::Rect{348, 244, 352, 356}));
  EXPECT_EQ(find(out, au::ShapeKind::Text)->text, "C4 G4");
}

TEST(AuditionPainters, PreviewFadesOverItsLastMoment) {
  const au::NotePreview p{"A4", 10.0, 0.5, 0.5f, 0.5f};
  au::Shapes full, half, gone;
  const au::Rect anywhere{-au::Painter::kFar, -au::Painter::kFar, au::Painter::kFar, au::Painter::kFar};
  au::paint_note_preview({full, kMeasure, anywhere, 10.1}, p, kPage, kBlue);
  au::paint_note_preview({half, kMeasure, anywhere, 10.35}, p, kPage, kBlue);
  au::paint_note_preview({gone, kMeasure, anywhere, 10.6}, p, kPage, kBlue);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(find(full, au::ShapeKind::Fill)->color, kBlue);
  EXPECT_EQ(find(half, au::ShapeKind::Fill)->color, (au::Rgba{10, 20, 100, 128}));
  EXPECT_TRUE(gone.empty());
}

TEST(AuditionPainters, SuspectRingsMerge) {
  // A bar a tenth of the page tall: c = 0.1 × 0.25 × 1000 = 25 points.
  // The culprit sits on the staff's middle line, the left-out heads where they are printed.
  au::UnreadableBar b;
  b.staff_top = 0.2f;
  b.staff_bottom = 0.3f;
  const float c = 25.0f;
  b.culprit_x = 0.2f;
  b.left_out = {{0.2f + 0.4f * c / 500.0f, 0.25f}};
  EXPECT_EQ(au::suspect_marks(b, kPage).size(), 1u);
  b.left_out[0].first = 0.2f + 0.6f * c / 500.0f;
  const auto two = au::suspect_marks(b, kPage);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FLOAT_EQ(two[0][2], 0.6f * c);
  EXPECT_FLOAT_EQ(two[0][0], 200.0f);
}

TEST(AuditionPainters, UnverifiedTagsAndTips) {
  au::UnreadableBar fixed;
  fixed.bar = 12;
  fixed.fixed = true;
  fixed.left_out = {{0.5f, 0.5f}};
  fixed.x0 = 0.1f, fixed.x1 = 0.3f, fixed.staff_top = 0.2f, fixed.staff_bottom = 0.3f;
  au::UnreadableBar open = fixed;
  open.fixed = false;
  open.bar = 13;
  open.reason = "does_not_fill";
  au::UnreadableBar partly = open;
  partly.bar = 14;
  partly.partial = true;
  partly.fill = "partial_notes";
  au::Shapes out;
  const auto marks = au::paint_unverified_marks({out, kMeasure}, {fixed, open, partly}, kPage);
  ASSERT_EQ(marks.size(), 3u);
  std::vector<std::string> tags;
  for (const auto& s : out)
    if (s.kind == au::ShapeKind::Text) tags.push_back(s.text);
  EXPECT_EQ(tags, (std::vector<std::string>{"Bar 12 · fixed", "Bar 13 · does not fill", "Bar 14 · partly read, padded"}));
  // Rings only on bars that are not fixed: one each, amber on the partly read bar.
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const auto& s) { return s.kind == au::ShapeKind::Ring; }), 2);
  EXPECT_EQ(find(out, au::ShapeKind::Ring, 1)->color, (au::Rgba{0x78, 0x35, 0x0F, 255}));
  EXPECT_EQ(marks[0].box, (au::Rect{150, 244, 250, 356}));
  EXPECT_EQ(marks[0].tag, (au::Rect{152, 359, 152 + 6 * 15 + 10, 359 + 14}));

  // Tooltips: none over the fixed bar; the tag counts as the bar.
  EXPECT_FALSE(au::unverified_tooltip({marks[0]}, au::Vec2{200, 300}));
  const auto tip = au::unverified_tooltip({marks[1]}, au::Vec2{marks[1].tag.x1, marks[1].tag.y1});
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->id, "audition_unverified13");
  EXPECT_EQ(tip->title, "Bar 13 · unverified");
  EXPECT_EQ(tip->body, "We couldn't fully read this bar (does not fill), so it rests for the bar's length.");
  EXPECT_EQ(au::unverified_tip(partly).second,
            "We couldn't fully read this bar (does not fill), so it plays what we could read of it. Did it sound "
            "right? Tell us with the thumbs above the bar.");
  EXPECT_FALSE(au::unverified_tooltip(marks, std::nullopt));

  // Painted with the window's pointer: the same marks, and the tooltip of the bar under it shown
  // once (the open bar's, where it lies over the fixed one); none off the bars or with the pointer
  // off the page.
  struct Point {
    const char* where;
    std::optional<au::Vec2> pointer;
    std::vector<std::string> shown;
  };
  const Point points[] = {{"over the open bar's tag", au::Vec2{marks[1].tag.x0 + 1, marks[1].tag.y0 + 1}, {"audition_unverified13"}},
                          {"over the fixed and the open bar", au::Vec2{200, 300}, {"audition_unverified13"}},
                          {"off the bars", au::Vec2{10, 10}, {}},
                          {"off the page", std::nullopt, {}}};
  for (const Point& pt : points) {
    SCOPED_TRACE(pt.where);
    std::vector<std::string> shown;
    au::Shapes again;
    const auto painted = au::paint_unverified({pt.pointer, [&](const au::Tooltip& t) { shown.push_back(t.id); }},
                                              {again, kMeasure}, {fixed, open, partly}, kPage);
    EXPECT_EQ(painted.size(), 3u);
    EXPECT_EQ(again, out);
    EXPECT_EQ(shown, pt.shown);
  }
}

TEST(AuditionPainters, PlayBadgeAndSelectionLabel) {
  au::Shapes playing, stopped;
  au::paint_play_badge({playing}, {0, 0, 20, 20}, true, kBlue);
  au::paint_play_badge({stopped}, {0, 0, 20, 20}, false, kBlue);
  ASSERT_EQ(playing.size(), 3u);
  EXPECT_EQ(playing[1].rect, (au::Rect{10 - 2.2f - 1.2f, 6, 10 - 2.2f + 1.2f, 14}));
  ASSERT_EQ(stopped.size(), 2u);
  EXPECT_EQ(stopped[1].points[1], (au::Vec2{15, 10}));
  au::Shapes sel;
  au::paint_selection_label_at({sel, kMeasure}, {100, 100, 200, 150}, 1, false, "bars 3–4", kBlue, 96);
  const auto* badge = find(sel, au::ShapeKind::Circle);
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->points[0], (au::Vec2{189, 85}));
  const auto* label = find(sel, au::ShapeKind::Text);
  EXPECT_EQ(label->color, kBlue);
  au::Shapes neutral;
  au::paint_selection_label_at({neutral, kMeasure}, {100, 100, 200, 150}, 0, false, "x", kBlue, 96);
  EXPECT_EQ(neutral[0].kind, au::ShapeKind::DashedOutline);
  EXPECT_EQ(find(neutral, au::ShapeKind::Text)->color, (au::Rgba{0x8A, 0x84, 0x7A, 255}));
  EXPECT_FALSE(find(neutral, au::ShapeKind::Circle));
}

}  // namespace

#include "client/src/tools/verdict_rows.hpp"
#include "client/tests/theme_harness.hpp"

namespace av = client::tools::audition_verdict;

namespace {

au::UnreadableBar row_bar(std::uint32_t bar, float x0, bool fallback = true, bool fixed = false) {
  au::UnreadableBar b;
  b.bar = bar;
  b.x0 = x0;
  b.x1 = x0 + 0.05f;
  b.staff_top = 0.5f;
  b.staff_bottom = 0.6f;
  b.reason = "does_not_fill";
  b.detected_label = "C4 D4";
  if (fallback) b.fill = "partial_notes";
  b.fixed = fixed;
  return b;
}

// A passage over the bars; one that plays restricts its rows to after it has been heard.
shared::audition::AuditionPassage passage_of(std::vector<au::UnreadableBar> bars, bool playable = false,
                                             bool heard = false) {
  shared::audition::AuditionPassage p;
  p.unreadable = std::move(bars);
  p.playable = playable;
  p.heard = heard;
  return p;
}

const au::Rect kSel{100, 500, 600, 600};
const au::Rect kWhole{0, 0, 1000, 1000};

TEST(VerdictRows, RowsStackAboveTheSelection) {
  const std::vector bars = {row_bar(4, 0.58f), row_bar(3, 0.4f), row_bar(1, 0.2f), row_bar(2, 0.25f)};
  const auto rows = av::thumb_rows(passage_of(bars), kSel, kWhole);
  ASSERT_EQ(rows.size(), 4u);
  struct Expect {
    std::uint32_t bar;
    float left, top;
  };
  const Expect expected[] = {{1, 202, 478}, {2, 252, 456}, {3, 402, 478}, {4, 512, 478}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].bar.bar, expected[i].bar);
    EXPECT_FLOAT_EQ(rows[i].left, expected[i].left) << i;
    EXPECT_FLOAT_EQ(rows[i].top, expected[i].top) << i;
  }
}

// A refused passage's rows are not restricted: every doubtful bar has its row at once. One that
// plays restricts them: none until it has been heard, then only the bars with a fallback.
TEST(VerdictRows, APassageThatPlaysShowsItsRowsOnceHeard) {
  const std::vector mixed = {row_bar(1, 0.2f), row_bar(2, 0.5f, false)};
  struct Case {
    bool playable, heard;
    std::vector<std::uint32_t> bars;
  };
  for (const Case& c : {Case{false, false, {1, 2}}, Case{false, true, {1, 2}}, Case{true, false, {}},
                        Case{true, true, {1}}}) {
    SCOPED_TRACE(fmt::format("playable {} heard {}", c.playable, c.heard));
    const auto p = passage_of(mixed, c.playable, c.heard);
    EXPECT_EQ(p.verdict_rows_restricted(), c.playable);
    EXPECT_EQ(p.verdict_rows_allowed(), c.heard);
    std::vector<std::uint32_t> got;
    for (const auto& b : av::row_bars(p)) got.push_back(b.bar);
    EXPECT_EQ(got, c.bars);
    EXPECT_EQ(av::thumb_rows(p, kSel, kWhole).size(), c.bars.size());
  }
}

TEST(VerdictRows, ThumbsFixButtonsCardAndNote) {
  const std::vector bars = {row_bar(1, 0.2f), row_bar(7, 0.45f, false, true)};
  const av::VerdictLookup lookup = [](std::uint32_t, std::uint32_t, std::uint32_t bar) {
    return bar == 1 ? std::optional(av::Verdict::Up) : std::nullopt;
  };
  const av::RowsNote note{1, 1, "Thanks — noted"};
  const auto p = av::paint_verdict_rows(nullptr, kMeasure, 1, passage_of(bars), kSel, kWhole, lookup, note, true,
                                        av::InspectedBar{1, 1}, au::Vec2{211, 487});
  // The fixed bar has a fix button and no thumbs.
  ASSERT_EQ(p.thumbs.size(), 2u);
  EXPECT_EQ(p.thumbs[0], (av::ShownThumb{av::Verdict::Up, 1, 1, {202, 478, 220, 496}, 0, "audition_thumb_up:1:1"}));
  EXPECT_EQ(p.thumbs[1].id, "audition_thumb_down:1:1");
  ASSERT_EQ(p.fixes.size(), 2u);
  EXPECT_EQ(p.fixes[0].rect, (au::Rect{246, 478, 264, 496}));
  EXPECT_EQ(p.fixes[0].id, "audition_fix:1:1");
  EXPECT_EQ(p.fixes[1].bar, 7u);
  EXPECT_EQ(p.fixes[1].id, "audition_fix:1:7");
  // The remembered thumb is red with a white glyph; the other is pale.
  std::vector<const au::Shape*> circles, glyphs;
  for (const auto& s : p.shapes) {
    if (s.kind == au::ShapeKind::Circle) circles.push_back(&s);
    if (s.kind == au::ShapeKind::Text && (s.text == "👍" || s.text == "👎")) glyphs.push_back(&s);
  }
  ASSERT_GE(circles.size(), 2u);
  EXPECT_EQ(circles[0]->color, (au::Rgba{0xD6, 0x40, 0x40, 255}));
  EXPECT_EQ(circles[1]->color, (au::Rgba{0xFD, 0xE6, 0xE4, 255}));
  EXPECT_EQ(glyphs[0]->color, (au::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(glyphs[1]->color, (au::Rgba{0x8C, 0x1C, 0x1C, 255}));
  // The pointer over the up thumb: its tooltip mentions the picture.
  ASSERT_TRUE(p.tooltip);
  EXPECT_EQ(p.tooltip->id, "audition_thumb_up:1:1");
  EXPECT_EQ(p.tooltip->body, "Tell us we played this bar right. Sends the notes we heard and a picture of this bar.");
  // The inspector card and the note.
  const auto has_text = [&](const std::string& t) {
    return std::any_of(p.shapes.begin(), p.shapes.end(), [&](const auto& s) { return s.text == t; });
  };
  EXPECT_TRUE(has_text("Bar 1: does not fill"));
  EXPECT_TRUE(has_text("Detected: C4 D4"));
  EXPECT_TRUE(has_text("Thanks — noted"));
  // Over the fixed bar's fix button: its help, and the pointing hand.
  const auto fix = av::paint_verdict_rows(nullptr, kMeasure, 1, passage_of(bars), kSel, kWhole, lookup, std::nullopt, false,
                                          std::nullopt, au::Vec2{p.fixes[1].rect.x0 + 1, p.fixes[1].rect.y0 + 1});
  ASSERT_TRUE(fix.tooltip);
  EXPECT_EQ(fix.tooltip->title, "Fix it");
  EXPECT_EQ(fix.tooltip->id, "audition_fix_tip:7");
  EXPECT_EQ(fix.tooltip->body.rfind("We couldn't fully read bar 7 (does not fill), so this passage won't play. ", 0),
            0u);
  EXPECT_TRUE(fix.pointing_hand);
  EXPECT_EQ(av::fix_it_help(bars[0]),
            "Open the Bar Fixer on this bar to correct or add notes. Passage Audition then plays what you wrote.");
}

// The rows' paint keeps the buttons it shows in the memory of the toolkit context it is handed,
// the last paint's in place of those before; the clearing empties both lists.
TEST(VerdictRows, ThePaintKeepsItsButtonsInTheToolkitsMemory) {
  client::theme::testing::Harness gui;
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  const std::vector two = {row_bar(1, 0.2f), row_bar(7, 0.45f, false, true)};
  const auto first = av::paint_verdict_rows(ctx, kMeasure, 1, passage_of(two), kSel, kWhole, {}, std::nullopt,
                                            false, std::nullopt, std::nullopt);
  ASSERT_EQ(first.thumbs.size(), 2u);
  ASSERT_EQ(first.fixes.size(), 2u);
  EXPECT_EQ(av::shown_thumbs(ctx), first.thumbs);
  EXPECT_EQ(av::shown_fixes(ctx), first.fixes);
  const auto second = av::paint_verdict_rows(ctx, kMeasure, 2, passage_of({row_bar(3, 0.6f, false)}), kSel, kWhole,
                                             {}, std::nullopt, false, std::nullopt, std::nullopt);
  EXPECT_TRUE(av::shown_thumbs(ctx).empty()) << "the bar without a fallback has no thumbs";
  ASSERT_EQ(av::shown_fixes(ctx).size(), 1u) << "the second paint's buttons replace the first's";
  EXPECT_EQ(av::shown_fixes(ctx), second.fixes);
  EXPECT_EQ(av::fix_at(ctx, 2, {second.fixes[0].rect.x0, second.fixes[0].rect.y0}), &av::shown_fixes(ctx)[0]);
  EXPECT_EQ(av::fix_at(ctx, 1, {first.fixes[0].rect.x0 + 1, first.fixes[0].rect.y0 + 1}), nullptr);
  av::clear_thumbs(ctx);
  EXPECT_TRUE(av::shown_thumbs(ctx).empty());
  EXPECT_TRUE(av::shown_fixes(ctx).empty());
  EXPECT_EQ(av::fix_at(ctx, 2, {second.fixes[0].rect.x0, second.fixes[0].rect.y0}), nullptr);
}

// What the rows showed is read back by kind and page, each button widened by 2.
TEST(VerdictRows, ShownButtonsReadBackByKindAndPage) {
  client::theme::testing::Harness gui;
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  av::store_shown(ctx, {{av::Verdict::Down, 0, 3, {120, 60, 138, 78}}},
                  {{0, 3, {142, 60, 160, 78}}, {1, 5, {120, 60, 138, 78}}});
  struct Case {
    std::uint16_t page;
    au::Vec2 at;
    int thumb, fix;  // the index of the button found among the thumbs or the fixes, -1 for none
  };
  const Case cases[] = {{0, {129, 69}, 0, -1},   {0, {118, 58}, 0, -1},  {0, {117.9f, 69}, -1, -1},
                        {0, {161.5f, 79}, -1, 0}, {0, {162.1f, 69}, -1, -1}, {1, {129, 69}, -1, 1}};
  const auto& thumbs = av::shown_thumbs(ctx);
  const auto& fixes = av::shown_fixes(ctx);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " " << c.at[0] << "," << c.at[1]);
    const av::ShownThumb* t = av::thumb_at(ctx, c.page, c.at);
    const av::ShownFix* f = av::fix_at(ctx, c.page, c.at);
    EXPECT_EQ(t ? static_cast<int>(t - thumbs.data()) : -1, c.thumb);
    EXPECT_EQ(f ? static_cast<int>(f - fixes.data()) : -1, c.fix);
  }
}

}  // namespace

namespace {

TEST(AuditionPainters, DoubtfulBarsInTheToolkitsShapes) {
  au::Shapes out;
  au::paint_score_doubtful({out}, {{1, {0.1f, 0.2f, 0.3f, 0.25f}}, {2, {0, 0, 1, 1}}}, 1, kPage);
  const auto shapes = au::to_theme(out);
  ASSERT_FALSE(shapes.empty());
  const auto* wash = std::get_if<client::theme::RectShape>(&shapes[0]);
  ASSERT_TRUE(wash);
  // 100 × 50 points of bar, 6 more above and below.
  EXPECT_EQ(wash->rect, (client::theme::Rect{{150, 244}, {250, 306}}));
  EXPECT_EQ(wash->fill, client::theme::rgba(72, 17, 17, 20));
  EXPECT_FLOAT_EQ(wash->rounding, 3);
  float drawn = 0;
  for (std::size_t i = 1; i < shapes.size(); ++i) {
    const auto* dash = std::get_if<client::theme::LineShape>(&shapes[i]);
    ASSERT_TRUE(dash) << i;
    EXPECT_EQ(dash->stroke, (client::theme::Stroke{1.25f, client::theme::rgb(0xD6, 0x40, 0x40)}));
    drawn += std::hypot(dash->b.x - dash->a.x, dash->b.y - dash->a.y);
  }
  // Dashes of 6 and gaps of 4 cover about six tenths of the 324-point outline.
  EXPECT_NEAR(drawn, 324 * 0.6f, 12);
}

}  // namespace

// The painters are restricted to the page as far as the board shows it: a shape wholly outside
// that part is clipped away, and a painter of a page the board does not show paints nothing while
// still laying out what it would have painted.
TEST(AuditionPainters, PaintOnlyWithinThePageShown) {
  EXPECT_EQ(au::page_clip(kPage, {0, 0, 400, 2000}), (au::Rect{100, 50, 400, 1050}));
  const au::Rect scrolled_away = au::page_clip(kPage, {0, 1200, 800, 1800});
  au::Shapes none;
  EXPECT_FALSE((au::Painter{none, kMeasure, scrolled_away}.visible()));
  EXPECT_TRUE((au::Painter{none, kMeasure}.visible())) << "unbounded unless given";

  // A bar at the page's foot: its box overhangs the bottom edge and its tag hangs wholly below it.
  au::UnreadableBar foot;
  foot.bar = 7;
  foot.reason = "does_not_fill";
  foot.x0 = 0.1f, foot.x1 = 0.3f, foot.staff_top = 0.95f, foot.staff_bottom = 1.0f;
  const au::Playhead head{{"C4"}, 0.5f, 0.25f, 0.2f, 0.3f, 0, 0};
  struct Case {
    au::Rect clip;
    std::size_t kept;  // of the mark's 2 box shapes and 3 tag shapes
    const char* where;
  };
  au::Shapes whole;
  const auto full = au::paint_unverified_marks({whole, kMeasure}, {foot}, kPage);
  const auto hit = au::paint_score_playhead({whole, kMeasure}, head, kPage, kBlue);
  // The bar's wash and dashed outline, its tag's pill, border and text; the dial's glow, bar, dot,
  // pill, text and pointer.
  ASSERT_EQ(whole.size(), 2u + 3u + 6u);
  for (const Case& c : {Case{au::page_clip(kPage, {0, 0, 2000, 2000}), 2, "the page shown whole"},
                        Case{scrolled_away, 0, "the page scrolled out of the board"}}) {
    au::Shapes out;
    const au::Painter painter{out, kMeasure, c.clip};
    const auto marks = au::paint_unverified_marks(painter, {foot}, kPage);
    ASSERT_EQ(marks.size(), 1u) << c.where;
    EXPECT_EQ(marks[0].box, full[0].box) << c.where;
    EXPECT_EQ(marks[0].tag, full[0].tag) << c.where;
    // The tag's pill, border and text lie below the page: never kept.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const au::Shape& s) { return s.kind == au::ShapeKind::Text; }),
              0)
        << c.where;
    EXPECT_EQ(out.size(), c.kept) << c.where;
    out.clear();
    EXPECT_EQ(au::paint_score_playhead(painter, head, kPage, kBlue), hit) << c.where;
    EXPECT_EQ(out.empty(), !painter.visible()) << c.where;
  }
}
