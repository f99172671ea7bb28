#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/pdf/blank_pdf.hpp"
#include "shared/src/pdf_writer/pdf_writer.hpp"
#include "client/src/export/annotated_export.hpp"
#include "client/src/export/guides.hpp"
#include "client/src/export/staff.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "pdf_test_support.hpp"

using namespace client;
using namespace client::export_;
using shared::violin_guide::GuideLayout;
using test_support::require_tool;
using test_support::run_tool;
namespace vs = shared::violin_stamp;
namespace sb = shared::staff_bar;

namespace {

size_t count(const std::string& ops, const std::string& what) {
  size_t n = 0;
  for (size_t p = ops.find(what); p != std::string::npos; p = ops.find(what, p + 1)) ++n;
  return n;
}

std::string xy(float x, float y) {
  std::string s;
  append_number(s, x);
  s += ' ';
  append_number(s, y);
  return s;
}

// A music face whose every text advances 0.5 em and inks from 0 to 0.4 em across and from -0.1
// to 0.7 em up, with a Helvetica whose every character inks 0.05 to 0.55 em across and 0 to 0.7
// em up, one character beside the other at 0.6 em.
class FakeMusicFace : public TextFallback {
 public:
  explicit FakeMusicFace(bool text_face = false) : text_face_(text_face) {}
  std::optional<FallbackText> shape(std::string_view) override { return std::nullopt; }
  std::optional<FaceText> shape_in(Face face, std::string_view) override {
    if (face == Face::Text && text_face_)
      return FaceText{FallbackText{"TslF8", "0042"}, 0.9f, 0.9f, -0.3f, {0.1f, 0, 0.8f, 0.6f}};
    if (face != Face::Music) return std::nullopt;
    return FaceText{FallbackText{"TslF9", "0041"}, 0.5f, 0.9f, -0.3f, {0, -0.1f, 0.4f, 0.7f}};
  }
  std::optional<std::array<float, 4>> helvetica_ink(std::string_view text) override {
    if (text.empty()) return std::nullopt;
    return std::array<float, 4>{0.05f, 0, 0.6f * static_cast<float>(text.size()) - 0.05f, 0.7f};
  }

 private:
  bool text_face_;
};

}  // namespace

TEST(GuideExport, SignRuns) {
  struct Case {
    std::string text;
    std::vector<std::string> runs;
  } cases[] = {
      {"B\u266D7", {"B", "\u266D", "7"}},
      {"C", {"C"}},
      {"\u266F\u266Fx", {"\u266F\u266F", "x"}},
      {"F\u266E/A\u266D", {"F", "\u266E", "/A", "\u266D"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sign_runs(c.text), c.runs) << c.text;
}

// "B♭7" centred on its point: the letter and the digit in Helvetica, the sign in the music face,
// each run as wide and as high as its ink, placed left to right from the centre less half their
// total width, each baseline half its run's height below the centre.
// A face the page says did not load is never asked for, though the document could set the text
// in it: its labels fall back to their Helvetica texts.
TEST(GuideExport, APageSetsTextOnlyInTheFacesItSaysLoaded) {
  FakeMusicFace faces(true);  // the music face writes "TslF9", the text face "TslF8"
  struct Case {
    const char* what;
    bool music_ok, text_ok;
    void (*write)(PageContent&, const InkPage&);
    const char* expected;
    const char* absent;
  };
  const auto violin = +[](PageContent& out, const InkPage& page) { violin_stamps(out, page); };
  const auto guide_text = +[](PageContent& out, const InkPage& page) {
    GuideLayout layout;
    layout.texts.push_back({"B\u266D7", {300, 100}, 20});
    guide_layout(out, page, layout, {0, 0, 0, 255});
  };
  const Case cases[] = {
      {"bowed-string stamps, music face loaded", true, true, violin, "/TslF9 ", "(,) Tj"},
      {"bowed-string stamps, music face missing", false, true, violin, "(,) Tj", "/TslF9 "},
      {"bowed-string stamps, text face missing", true, false, violin, "(Fr.) Tj", "/TslF8 "},
      {"barre label, text face loaded", true, true, barres, "/TslF8 ", "(1/2 ) Tj"},
      {"barre label, text face missing", true, false, barres, "(1/2 ) Tj", "/TslF8 "},
      {"guide text, music face loaded", true, true, guide_text, "<0041> Tj", "(?) Tj"},
      {"guide text, music face missing", false, true, guide_text, "(?) Tj", "/TslF9 "},
  };
  for (const Case& c : cases) {
    sidecar::SidecarState s;
    vs::ViolinStampData retake, frog;
    retake.symbol = vs::ViolinSymbol::Retake;
    frog.symbol = vs::ViolinSymbol::Frog;
    frog.pos = {0.5f, 0.5f};
    s.violin_stamps["r"] = retake;
    s.violin_stamps["f"] = frog;
    s.barres["b"] = model::BarreData{"b", "", 0, {0.2f, 0.5f}, {0.4f, 0.5f}, "\u00BD", {0, 0, 0, 255}, 2};
    PageContent out;
    out.set_fallback(&faces);
    c.write(out, ink_page(s, 600, 800, 1, 0, c.music_ok, true, c.text_ok));
    const std::string& ops = out.operators();
    EXPECT_NE(ops.find(c.expected), std::string::npos) << c.what << "\n" << ops;
    EXPECT_EQ(ops.find(c.absent), std::string::npos) << c.what << "\n" << ops;
  }
}

TEST(GuideExport, GuideTextRunsAreCentredTogether) {
  sidecar::SidecarState s;
  GuideLayout layout;
  layout.texts.push_back({"B\u266D7", {300, 100}, 20});
  FakeMusicFace face;
  PageContent out;
  out.set_fallback(&face);
  guide_layout(out, ink_page(s, 600, 800, 1, 0), layout, {0, 0, 0, 255});
  const float letter = 0.5f * 20, sign = 0.4f * 20;  // the ink widths
  const float total = letter + sign + letter;
  const float x0 = 300 - total / 2, y = 700;
  const auto& ops = out.operators();
  EXPECT_NE(ops.find(xy(x0, y - 0.7f * 20 / 2) + " Td\n(B) Tj"), std::string::npos) << ops;
  EXPECT_NE(ops.find(xy(x0 + letter, y - 0.8f * 20 / 2) + " Td\n<0041> Tj"), std::string::npos) << ops;
  EXPECT_NE(ops.find(xy(x0 + letter + sign, y - 0.7f * 20 / 2) + " Td\n(7) Tj"), std::string::npos) << ops;
}

// A run Helvetica cannot show (the triangle of a major seventh) is set in a fallback face and
// measured by that face's ink, not Helvetica's.
TEST(GuideExport, AFallbackRunIsMeasuredInItsOwnFace) {
  struct TriangleFace final : public FakeMusicFace {
    std::optional<FallbackText> shape(std::string_view) override {
      return FallbackText{"TslF3", "00440045", std::array<float, 4>{0.1f, -0.2f, 1.5f, 0.5f}};
    }
  } face;
  sidecar::SidecarState s;
  GuideLayout layout;
  layout.texts.push_back({"C\u03947", {300, 100}, 20});
  PageContent out;
  out.set_fallback(&face);
  guide_layout(out, ink_page(s, 600, 800, 1, 0), layout, {0, 0, 0, 255});
  const float w = 1.4f * 20, h = 0.7f * 20;
  EXPECT_NE(out.operators().find(xy(300 - w / 2, 700 - h / 2) + " Td\n<00440045> Tj"), std::string::npos)
      << out.operators();
}

// A violin stamp's label is centred on its anchor by its ink: the origin lies half the ink's
// width left of A and half its height below, in its face or, without it, in Helvetica.
TEST(GuideExport, ViolinLabelsAreCentredByTheirInk) {
  sidecar::SidecarState s;
  s.violin_stamps["v"] = vs::ViolinStampData{};
  s.violin_stamps["v"].symbol = vs::ViolinSymbol::Frog;  // "Fr." at 0.6 s
  s.violin_stamps["v"].size = 20;
  s.violin_stamps["v"].pos = {0.5f, 0.25f};
  const float size = 0.6f * 20;
  const float ax = 300, ay = 600;  // A: (600 × 0.5, 800 × (1 − 0.25))
  {
    FakeMusicFace face(true);
    PageContent out;
    out.set_fallback(&face);
    violin_stamps(out, ink_page(s, 600, 800, 1, 0));
    EXPECT_NE(out.operators().find(xy(ax - 0.7f * size / 2, ay - 0.6f * size / 2) + " Td\n<0042> Tj"),
              std::string::npos)
        << out.operators();
  }
  {
    FakeMusicFace helvetica_only;
    PageContent out;
    out.set_fallback(&helvetica_only);
    violin_stamps(out, ink_page(s, 600, 800, 1, 0));
    const float w = (0.6f * 3 - 0.1f) * size, h = 0.7f * size;
    EXPECT_NE(out.operators().find(xy(ax - w / 2, ay - h / 2) + " Td\n(Fr.) Tj"), std::string::npos)
        << out.operators();
  }
}

// A dashed stroke of width 0.5: dashes of 4 and gaps of 3 points (the width raised to 1 for
// the pattern only), carried across the polyline's corner; bands and dots drawn filled.
TEST(GuideExport, DashesBandsAndDots) {
  sidecar::SidecarState s;
  GuideLayout layout;
  layout.strokes.push_back({{{0, 0}, {20, 0}}, 0.5f, true});
  layout.strokes.push_back({{{100, 0}, {105, 0}, {105, 5}}, 0.5f, true});
  PageContent out;
  guide_layout(out, ink_page(s, 600, 800, 1, 0), layout, {0, 0, 0, 255});
  const auto& ops = out.operators();
  EXPECT_EQ(count(ops, " m\n"), 3u + 2u) << ops;
  for (float x : {0.f, 7.f, 14.f}) EXPECT_NE(ops.find(xy(x, 800) + " m"), std::string::npos) << x << "\n" << ops;
  EXPECT_NE(ops.find(xy(18, 800) + " l"), std::string::npos) << ops;
  // Across the corner: 100–104, then from 107 along the path, which is 2 points down the second leg.
  EXPECT_NE(ops.find(xy(105, 798) + " m\n" + xy(105, 795) + " l"), std::string::npos) << ops;
  EXPECT_EQ(count(ops, "0.5 w"), 5u);

  // With ink scale 2 every length is halved.
  GuideLayout dot;
  dot.dots.push_back({{200, 100}, 10});
  dot.bands.push_back({0, 0, 40, 20, {255, 0, 0, 128}});
  PageContent half;
  guide_layout(half, ink_page(s, 600, 800, 2, 0), dot, {0, 0, 255, 255});
  EXPECT_EQ(count(half.operators(), " l\n"), 24u + 3u);
  EXPECT_NE(half.operators().find(xy(105, 750) + " m"), std::string::npos) << half.operators();
  EXPECT_NE(half.operators().find(xy(20, 790) + " l"), std::string::npos) << half.operators();
  EXPECT_NE(half.operators().find("/TslA128 gs"), std::string::npos);
  EXPECT_EQ(count(half.operators(), "h\nf\n"), 2u) << "the band and the dot are closed polygons\n" << half.operators();
}

// Every plain stroke is a path of its own, a one-point stroke too; one without points is none.
TEST(GuideExport, PlainStrokesAreOnePathEach) {
  sidecar::SidecarState s;
  GuideLayout layout;
  layout.strokes.push_back({{{10, 10}, {30, 10}, {30, 40}}, 2.0f, false});
  layout.strokes.push_back({{{50, 50}}, 1.0f, false});
  layout.strokes.push_back({{}, 1.0f, false});
  PageContent out;
  guide_layout(out, ink_page(s, 600, 800, 1, 0), layout, {0, 0, 0, 255});
  const auto& ops = out.operators();
  EXPECT_EQ(count(ops, "S\n"), 2u) << ops;
  EXPECT_NE(ops.find(xy(10, 790) + " m\n" + xy(30, 790) + " l\n" + xy(30, 760) + " l\nS"), std::string::npos) << ops;
  EXPECT_NE(ops.find(xy(50, 750) + " m\nS"), std::string::npos) << ops;
}

// A string number's circle is worked out in the stamp's units with the second coordinate down the
// page: from its rightmost point it passes the top (a quarter round) before the bottom.
TEST(GuideExport, ViolinCirclesAreTracedInShapeUnits) {
  sidecar::SidecarState s;
  s.violin_stamps["v"] = vs::ViolinStampData{};
  s.violin_stamps["v"].symbol = vs::ViolinSymbol::StringII;
  s.violin_stamps["v"].size = 20;
  s.violin_stamps["v"].pos = {0.5f, 0.5f};  // A = (300, 400); radius 0.5 s = 10
  PageContent out;
  violin_stamps(out, ink_page(s, 600, 800, 1, 0));
  const auto& ops = out.operators();
  const auto first = ops.find(xy(310, 400) + " m"), top = ops.find(xy(300, 390) + " l"),
             bottom = ops.find(xy(300, 410) + " l");
  ASSERT_NE(first, std::string::npos) << ops;
  ASSERT_NE(top, std::string::npos) << ops;
  ASSERT_NE(bottom, std::string::npos) << ops;
  EXPECT_LT(first, top);
  EXPECT_LT(top, bottom) << ops;
}

TEST(GuideExport, ViolinStampShapesAndHelveticaLabels) {
  struct Case {
    vs::ViolinSymbol symbol;
    std::string shown;  // empty: no text at all
    float size;
    size_t paths;
  } cases[] = {
      {vs::ViolinSymbol::StringII, "(II)", 10, 1},  {vs::ViolinSymbol::Pos3, "(III)", 14, 0},
      {vs::ViolinSymbol::HalfPosition, "(1/2 Pos.)", 11, 0}, {vs::ViolinSymbol::Retake, "(,)", 20, 0},
      {vs::ViolinSymbol::DownBow, "", 0, 3},        {vs::ViolinSymbol::UpBow, "", 0, 2},
      {vs::ViolinSymbol::SnapPizz, "", 0, 2},
  };
  for (const auto& c : cases) {
    sidecar::SidecarState s;
    s.violin_stamps["v"] = vs::ViolinStampData{};
    s.violin_stamps["v"].symbol = c.symbol;
    s.violin_stamps["v"].size = 20;
    PageContent out;
    violin_stamps(out, ink_page(s, 600, 800, 1, 0));
    const auto& ops = out.operators();
    EXPECT_EQ(count(ops, " m\n"), c.paths) << c.shown << "\n" << ops;
    if (c.shown.empty()) {
      EXPECT_EQ(count(ops, "Tj"), 0u) << ops;
    } else {
      EXPECT_NE(ops.find(fmt::format("/TslHelv {} Tf", c.size)), std::string::npos) << c.shown << "\n" << ops;
      EXPECT_NE(ops.find(c.shown + " Tj"), std::string::npos) << ops;
    }
  }
}

// Bars are drawn in the order of their ids ("a1" before "b"), with the layout's own widths
// whatever the ink scale; in a real export the clef and notes come out in Bravura.
TEST(GuideExport, StaffBarsInIdOrderAtTheirOwnSize) {
  ASSERT_TRUE(require_tool("pdffonts"));
  ASSERT_TRUE(require_tool("mutool"));
  sidecar::SidecarState s;
  sb::StaffBarData b;
  b.id = "b";
  b.pos = {0.1f, 0.5f};
  b.color = {0, 0, 255, 255};
  sb::StaffBarData a1 = b;
  a1.id = "a1";
  a1.pos = {0.1f, 0.2f};
  a1.color = {255, 0, 0, 255};
  s.staff_bars["b"] = b;
  s.staff_bars["a1"] = a1;
  PageContent one, two;
  staff_bars(one, ink_page(s, 600, 800, 1, 0));
  staff_bars(two, ink_page(s, 600, 800, 2, 0));
  EXPECT_EQ(one.operators(), two.operators());
  const auto& ops = one.operators();
  EXPECT_LT(ops.find("1 0 0 RG"), ops.find("0 0 1 RG")) << ops;
  EXPECT_GE(count(ops, " m\n"), 10u);  // five staff lines each

  pdf_test::TempDir dir;
  auto blank = pdf::generate_blank_pdf(pdf::BlankPdfSpec{1, 600, 800, pdf::PageColor{255, 255, 255}});
  const auto out = dir / "bars.pdf";
  ASSERT_TRUE(export_pdf_with_audio_qr(std::get<std::vector<uint8_t>>(blank), s, out, {}, default_qr_options(), 1));
  EXPECT_NE(run_tool({"pdffonts", out.string()}).out.find("Bravura"), std::string::npos);
  auto img = run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", (dir / "b.ppm").string(), out.string(), "1"});
  ASSERT_TRUE(img.ok()) << img.err;
  auto raster = pdf_test::read_pnm(dir / "b.ppm");
  ASSERT_TRUE(raster);
  // Red ink in the upper bar's band (around 160 from the top), blue in the lower (around 400).
  auto inked = [&](uint32_t y0, uint32_t y1, int channel) {
    size_t n = 0;
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = 0; x < raster->width; ++x) {
        const auto* p = &raster->rgb[(size_t{y} * raster->width + x) * 3];
        n += p[channel] > 150 && p[(channel + 1) % 3] < 100 && p[(channel + 2) % 3] < 100 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(inked(130, 190, 0), 100u);
  EXPECT_GT(inked(370, 430, 2), 100u);
  EXPECT_EQ(inked(370, 430, 0), 0u);
  // The clef stands on its staff, which begins at x = 60: none of its ink lies left of it (placed by
  // the whole font's box instead of its own, it stood above the staff and left of its start).
  std::size_t left_of_staff = 0;
  for (uint32_t y = 80; y < 240; ++y)
    for (uint32_t x = 0; x < 58; ++x) {
      const auto* p = &raster->rgb[(size_t{y} * raster->width + x) * 3];
      left_of_staff += p[0] > 150 && p[1] < 100 && p[2] < 100 ? 1 : 0;
    }
  EXPECT_EQ(left_of_staff, 0u);
}
