#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/pdf/blank_pdf.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/document_geometry/geometry.hpp"
#include "client/src/export/annotated_export.hpp"
#include "client/src/export/page_content.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "pdf_test_support.hpp"

using namespace client;
using namespace client::export_;
using test_support::require_tool;
using test_support::run_tool;

namespace {

std::vector<uint8_t> white_pages(uint32_t n, float w, float h) {
  auto r = pdf::generate_blank_pdf(pdf::BlankPdfSpec{n, w, h, pdf::PageColor{255, 255, 255}});
  if (auto* e = std::get_if<pdf::BlankPdfError>(&r)) ADD_FAILURE() << e->text();
  return std::get<std::vector<uint8_t>>(r);
}

// Every mark kind this export draws, spread over page 0 of a 600 × 800 page.
sidecar::SidecarState marked() {
  sidecar::SidecarState s;
  s.strokes["s"] = model::StrokeData{"s", "", 0, {{0.1f, 0.1f}, {0.4f, 0.1f}}, {220, 0, 0, 255}, 8};
  s.voice_highlights["v"] = model::VoiceHighlightData{"v", "", 0, {{0.1f, 0.3f}, {0.4f, 0.3f}}, 1, 6, {0, 0, 220, 255}};
  s.texts["t"] = model::TextData{"t", "", 0, {0.1f, 0.5f}, "Dolce", {0, 0, 0, 255}, 20};
  s.barres["b"] = model::BarreData{"b", "", 0, {0.3f, 0.7f}, {0.6f, 0.7f}, "CV", {0, 140, 0, 255}, 4};
  s.ligados["l"] = model::LigadoData{"l", "", 0, {0.5f, 0.9f}, {0.8f, 0.9f}, 0.03f, "", {0, 0, 0, 255}, 3, 10};
  s.strokes["elsewhere"] = model::StrokeData{"e", "", 5, {{0, 0}, {1, 1}}, {0, 0, 0, 255}, 8};
  return s;
}

std::optional<pdf_test::Raster> render(const std::filesystem::path& pdf, int page, int dpi,
                                       const std::filesystem::path& out) {
  auto r = run_tool({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-c", "rgb", "-o", out.string(), pdf.string(),
                     std::to_string(page)});
  EXPECT_TRUE(r.ok()) << r.err;
  return pdf_test::read_pnm(out);
}

std::array<int, 3> pixel(const pdf_test::Raster& r, uint32_t x, uint32_t y) {
  const std::size_t at = (std::size_t{y} * r.width + x) * 3;
  return {r.rgb[at], r.rgb[at + 1], r.rgb[at + 2]};
}

// A page's box as pdfinfo -box prints it: left, bottom, right, top.
std::array<float, 4> box(const std::string& info, int page, const std::string& name) {
  const auto head = fmt::format("Page {:4} {}:", page, name);
  const auto at = info.find(head);
  std::array<float, 4> b{-1, -1, -1, -1};
  if (at == std::string::npos) return b;
  std::sscanf(info.c_str() + at + head.size(), "%f %f %f %f", &b[0], &b[1], &b[2], &b[3]);
  return b;
}

}  // namespace

TEST(AnnotatedExport, MarksBecomePageContent) {
  ASSERT_TRUE(require_tool("qpdf"));
  ASSERT_TRUE(require_tool("mutool"));
  ASSERT_TRUE(require_tool("pdftotext"));
  pdf_test::TempDir dir;
  const auto source = white_pages(2, 600, 800);
  const auto before = source;
  const auto out = dir / "marked.pdf";
  auto r = export_pdf_with_audio_qr(source, marked(), out, {}, default_qr_options(), 1);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(source, before);
  EXPECT_TRUE(run_tool({"qpdf", "--check", out.string()}).ok());
  EXPECT_EQ(run_tool({"qpdf", "--show-npages", out.string()}).out, "2\n");
  // No pins: the boxes stay as they were.
  auto info = run_tool({"pdfinfo", "-box", "-f", "1", "-l", "2", out.string()});
  EXPECT_EQ(box(info.out, 1, "MediaBox"), (std::array<float, 4>{0, 0, 600, 800})) << info.out;
  EXPECT_EQ(box(info.out, 2, "CropBox"), (std::array<float, 4>{0, 0, 600, 800})) << info.out;
  // The render at 72 dpi shows each mark where the record puts it.
  auto img = render(out, 1, 72, dir / "p1.ppm");
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width, 600u);
  struct Spot {
    uint32_t x, y;
    std::array<int, 3> rgb;
  };
  const Spot spots[] = {
      {150, 80, {220, 0, 0}},       // the stroke
      {150, 240, {0, 0, 220}},      // the voice highlight
      {62, 300, {255, 255, 255}},   // left of the stroke ends nothing is drawn
      {181, 560, {0, 140, 0}},      // the barre's first dash (from 180 to 185)
      {186, 560, {255, 255, 255}},  // its first gap
  };
  for (const auto& s : spots) {
    const auto got = pixel(*img, s.x, s.y);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[static_cast<std::size_t>(k)], s.rgb[static_cast<std::size_t>(k)], 40) << s.x << "," << s.y;
  }
  // The slur bows 24 points below its chord (at 720 from the top) in the middle: dark at 744,
  // white on the chord itself.
  EXPECT_LT(pixel(*img, 390, 744)[0], 128);
  EXPECT_GT(pixel(*img, 390, 720)[0], 200);
  EXPECT_LT(pixel(*img, 302, 721)[0], 160);  // and it starts on the chord
  // The text, by pdftotext's boxes: its origin at (60, 400) from the top, 20 points.
  auto words = run_tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", out.string(), "-"});
  ASSERT_TRUE(words.ok()) << words.err;
  const auto at = words.out.find(">Dolce<");
  ASSERT_NE(at, std::string::npos) << words.out;
  const auto tag = words.out.rfind("<word", at);
  float x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  ASSERT_EQ(std::sscanf(words.out.c_str() + tag, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\"", &x_min,
                        &y_min, &x_max, &y_max),
            4);
  EXPECT_NEAR(x_min, 60, 0.5);
  // Helvetica's advances of D, o, l, c and e: 722, 556, 222, 500 and 556 per 1000 em.
  EXPECT_NEAR(x_max - x_min, (722 + 556 + 222 + 500 + 556) * 20 / 1000.0f, 0.5);
  EXPECT_LT(y_min, 400);
  EXPECT_GT(y_max, 400);
  // Page 2 has no marks: it renders white.
  auto second = render(out, 2, 36, dir / "p2.ppm");
  ASSERT_TRUE(second);
  std::size_t dark = 0;
  for (uint8_t b : second->rgb) dark += b < 250 ? 1 : 0;
  EXPECT_EQ(dark, 0u);
}

TEST(AnnotatedExport, QrCodesInGrownMarginsReadBack) {
  ASSERT_TRUE(require_tool("qpdf"));
  ASSERT_TRUE(require_tool("zbarimg"));
  pdf_test::TempDir dir;
  const auto out = dir / "qr.pdf";
  const std::string url = "https://example.test/Listen/aB3xYz";
  std::vector<shared::qr_export::QrPin> pins{
      shared::qr_export::QrPin{"a1", url, 65.4f, 0.5f, 0.25f, 0},
      shared::qr_export::QrPin{"a2", "ftp://example.test/x", 3.0f, 0.5f, 0.75f, 0},
      shared::qr_export::QrPin{"a3", url + "/two", std::nullopt, 0.2f, 0.5f, 1},
  };
  auto r = export_pdf_with_audio_qr(white_pages(2, 600, 800), {}, out, pins, default_qr_options(), 1);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(run_tool({"qpdf", "--check", out.string()}).ok());
  auto info = run_tool({"pdfinfo", "-box", "-f", "1", "-l", "2", out.string()});
  // Page 1 grows to the right, page 2 to the left (its box starts 54 points left of the page).
  EXPECT_EQ(box(info.out, 1, "MediaBox"), (std::array<float, 4>{0, 0, 654, 800})) << info.out;
  EXPECT_EQ(box(info.out, 1, "CropBox"), (std::array<float, 4>{0, 0, 654, 800})) << info.out;
  EXPECT_EQ(box(info.out, 2, "MediaBox"), (std::array<float, 4>{-54, 0, 600, 800})) << info.out;
  EXPECT_EQ(box(info.out, 2, "CropBox"), (std::array<float, 4>{-54, 0, 600, 800})) << info.out;
  // Links carry the URL as given.
  auto json = run_tool({"qpdf", "--json", out.string()});
  EXPECT_NE(json.out.find(url), std::string::npos);
  EXPECT_NE(json.out.find(url + "/two"), std::string::npos);
  EXPECT_NE(json.out.find("ftp://example.test/x"), std::string::npos);
  // zbarimg reads each code from a 300 dpi render: the codes hold the URLs in upper case.
  const struct {
    int page;
    std::vector<std::string> codes;  // sorted
  } pages[] = {{1, {"FTP://EXAMPLE.TEST/X", "HTTPS://EXAMPLE.TEST/LISTEN/AB3XYZ"}},
               {2, {"HTTPS://EXAMPLE.TEST/LISTEN/AB3XYZ/TWO"}}};
  for (const auto& p : pages) {
    auto img = dir / ("qr" + std::to_string(p.page) + ".png");
    ASSERT_TRUE(
        run_tool({"mutool", "draw", "-q", "-r", "300", "-o", img.string(), out.string(), std::to_string(p.page)}).ok());
    auto z = run_tool({"zbarimg", "-q", "--raw", img.string()});
    std::vector<std::string> read;
    for (std::size_t at = 0, end; at < z.out.size(); at = end + 1) {
      end = z.out.find('\n', at);
      if (end == std::string::npos) end = z.out.size();
      if (end > at) read.push_back(z.out.substr(at, end - at));
    }
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, p.codes) << z.err;
  }
  // The caption sits under the code.
  auto words = run_tool({"pdftotext", "-raw", "-f", "1", "-l", "1", out.string(), "-"});
  EXPECT_NE(words.out.find("P. 1 \u00B7 1:05"), std::string::npos) << words.out;
  // It is set in the embedded text face, not in the standard Helvetica.
  auto fonts = run_tool({"pdffonts", "-f", "1", "-l", "1", out.string()});
  EXPECT_NE(fonts.out.find("Ubuntu"), std::string::npos) << fonts.out;
  EXPECT_EQ(fonts.out.find("Helvetica"), std::string::npos) << fonts.out;
}

// A one-page PDF whose page object holds `entries` (its boxes and turn), with a correct
// cross-reference table.
std::vector<uint8_t> one_page(const std::string& entries) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> at;
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R " + entries + " /Resources << >> /Contents 4 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream",
  };
  for (std::size_t i = 0; i < 4; ++i) {
    at.push_back(pdf.size());
    pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (std::size_t o : at) pdf += fmt::format("{:010} 00000 n \n", o);
  pdf += fmt::format("trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", xref);
  return {pdf.begin(), pdf.end()};
}

// A page turned by its /Rotate, one without a media box, or one whose shown box does not start at
// the page's origin shows the marks where they were drawn on the page as it is shown, in MuPDF's
// render and in poppler's.
TEST(AnnotatedExport, TurnedAndBoxlessPagesShowTheMarksWhereTheyWereDrawn) {
  ASSERT_TRUE(require_tool("mutool"));
  ASSERT_TRUE(require_tool("pdftoppm"));
  ASSERT_TRUE(require_tool("zbarimg"));
  sidecar::SidecarState s;
  s.strokes["red"] = model::StrokeData{"red", "", 0, {{0.1f, 0.1f}, {0.4f, 0.1f}}, {220, 0, 0, 255}, 8};
  s.strokes["blue"] = model::StrokeData{"blue", "", 0, {{0.8f, 0.7f}, {0.9f, 0.7f}}, {0, 0, 220, 255}, 8};
  const struct {
    const char* what;
    std::string entries;
    uint32_t width, height;  // as shown
  } cases[] = {
      {"unturned", "/MediaBox [0 0 600 800]", 600, 800},
      {"a quarter turn", "/MediaBox [0 0 600 800] /Rotate 90", 800, 600},
      {"a half turn", "/MediaBox [0 0 600 800] /Rotate 180", 600, 800},
      {"three quarters (as -90)", "/MediaBox [0 0 600 800] /Rotate -90", 800, 600},
      {"without a media box", "", 612, 792},
      {"a media box off the origin", "/MediaBox [100 50 700 850]", 600, 800},
      {"a crop box inside the media box", "/MediaBox [0 0 700 900] /CropBox [50 40 650 840]", 600, 800},
      {"turned, its box off the origin", "/MediaBox [-100 200 500 1000] /Rotate 90", 800, 600},
  };
  pdf_test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = dir / "turned.pdf";
    auto r = export_pdf_with_audio_qr(one_page(c.entries), s, out, {}, default_qr_options(), 1);
    ASSERT_TRUE(r) << r.error();
    auto mu = render(out, 1, 72, dir / "mu.ppm");
    ASSERT_TRUE(run_tool({"pdftoppm", "-r", "72", "-cropbox", "-f", "1", "-l", "1", "-singlefile", out.string(),
                          (dir / "pop").string()})
                    .ok());
    auto pop = pdf_test::read_pnm(dir / "pop.ppm");
    for (const auto* img : {&mu, &pop}) {
      ASSERT_TRUE(*img);
      ASSERT_EQ((*img)->width, c.width);
      ASSERT_EQ((*img)->height, c.height);
      const auto at = [&](float x, float y) {
        return pixel(**img, static_cast<uint32_t>(x * c.width), static_cast<uint32_t>(y * c.height));
      };
      EXPECT_EQ(at(0.25f, 0.1f), (std::array<int, 3>{220, 0, 0}));
      EXPECT_EQ(at(0.85f, 0.7f), (std::array<int, 3>{0, 0, 220}));
      EXPECT_EQ(at(0.25f, 0.7f), (std::array<int, 3>{255, 255, 255}));
      EXPECT_EQ(at(0.85f, 0.1f), (std::array<int, 3>{255, 255, 255}));
    }
  }
  // A code on a turned page, or on one whose box lies off the origin: the page grows on its
  // shown right, the marks stay where they were, the code reads back.
  const std::string url = "https://example.test/Listen/aB3xYz";
  const struct {
    const char* what;
    std::string entries;
    uint32_t width, height;  // as shown, grown
    uint32_t red_x, red_y;   // a point of the red mark
  } grown[] = {
      {"a quarter turn", "/MediaBox [0 0 600 800] /Rotate 90", 854, 600, 200, 60},
      {"a media box off the origin", "/MediaBox [100 50 700 850]", 654, 800, 150, 80},
  };
  for (const auto& g : grown) {
    SCOPED_TRACE(g.what);
    const auto out = dir / "grown-qr.pdf";
    auto r =
        export_pdf_with_audio_qr(one_page(g.entries), s, out,
                                 {shared::qr_export::QrPin{"a1", url, 5.0f, 0.5f, 0.25f, 0}}, default_qr_options(), 1);
    ASSERT_TRUE(r) << r.error();
    auto img = render(out, 1, 72, dir / "qr.ppm");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, g.width);
    EXPECT_EQ(img->height, g.height);
    EXPECT_EQ(pixel(*img, g.red_x, g.red_y), (std::array<int, 3>{220, 0, 0}));
    auto png = dir / "qr.png";
    ASSERT_TRUE(run_tool({"mutool", "draw", "-q", "-r", "300", "-o", png.string(), out.string(), "1"}).ok());
    EXPECT_EQ(run_tool({"zbarimg", "-q", "--raw", png.string()}).out, "HTTPS://EXAMPLE.TEST/LISTEN/AB3XYZ\n");
  }
  // A code asked for on a page without a media box: there is no box to grow.
  auto boxless =
      export_pdf_with_audio_qr(one_page(""), s, dir / "boxless-qr.pdf",
                               {shared::qr_export::QrPin{"a1", url, 5.0f, 0.5f, 0.25f, 0}}, default_qr_options(), 1);
  ASSERT_FALSE(boxless);
  EXPECT_EQ(boxless.error(), "page 1 has no media box");
}

// The export does all its work on the caller's thread: the processor time of the whole process
// during a long export is (all but) the calling thread's own.
TEST(AnnotatedExport, RunsOnTheCallersThreadAlone) {
  sidecar::SidecarState s;
  for (uint16_t page = 0; page < 20; ++page)
    for (int k = 0; k < 300; ++k) {
      std::vector<model::Point> points;
      for (int i = 0; i < 30; ++i) points.push_back({0.01f * static_cast<float>(i) + 0.001f * k, 0.003f * k});
      const std::string id = fmt::format("s{}-{}", page, k);
      s.strokes[id] = model::StrokeData{id, "", page, points, {220, 0, 0, 255}, 2};
    }
  const auto source = white_pages(20, 600, 800);
  pdf_test::TempDir dir;
  const auto cpu_ms = [](int who) {
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  };
  const double process_before = cpu_ms(RUSAGE_SELF), thread_before = cpu_ms(RUSAGE_THREAD);
  ASSERT_TRUE(export_pdf_with_audio_qr(source, s, dir / "long.pdf", {}, default_qr_options(), 1));
  const double process = cpu_ms(RUSAGE_SELF) - process_before, thread = cpu_ms(RUSAGE_THREAD) - thread_before;
  ASSERT_GT(process, 5.0) << "the export is long enough to tell";
  EXPECT_GE(thread, 0.8 * process) << "this thread " << thread << " ms of the process's " << process << " ms";
}

// A barre's label keeps its fraction in the embedded text face ("C½", not "C1/2 ").
TEST(AnnotatedExport, BarreLabelsKeepTheirFractions) {
  ASSERT_TRUE(require_tool("pdftotext"));
  pdf_test::TempDir dir;
  sidecar::SidecarState s;
  s.barres["b"] = model::BarreData{"b", "", 0, {0.3f, 0.7f}, {0.6f, 0.7f}, "C\u00BDII", {0, 140, 0, 255}, 4};
  const auto out = dir / "barre.pdf";
  ASSERT_TRUE(export_pdf_with_audio_qr(white_pages(1, 600, 800), s, out, {}, default_qr_options(), 1));
  auto words = run_tool({"pdftotext", "-raw", out.string(), "-"});
  ASSERT_TRUE(words.ok()) << words.err;
  EXPECT_NE(words.out.find("C\u00BDII"), std::string::npos) << words.out;
}

// A metric ruler is drawn into the exported page along its line: a mutool render shows its red
// ink between its two ends at its height and none beyond them.
TEST(AnnotatedExport, MetricRulersAreDrawn) {
  ASSERT_TRUE(require_tool("mutool"));
  pdf_test::TempDir dir;
  sidecar::SidecarState s;
  shared::metric_ruler::MetricRulerData r;
  r.id = "r";
  r.start = {0.1f, 0.5f};
  r.end = {0.9f, 0.5f};
  r.size = 24;
  r.color = {220, 0, 0, 255};
  s.metric_rulers["r"] = r;
  const auto out = dir / "ruler.pdf";
  ASSERT_TRUE(export_pdf_with_audio_qr(white_pages(1, 600, 800), s, out, {}, default_qr_options(), 1));
  auto img = render(out, 1, 72, dir / "r.ppm");
  ASSERT_TRUE(img);
  std::size_t inside = 0, outside = 0;
  for (uint32_t y = 360; y < 440; ++y)
    for (uint32_t x = 0; x < img->width; ++x) {
      const auto p = pixel(*img, x, y);
      if (!(p[0] > 150 && p[1] < 110 && p[2] < 110)) continue;
      (x >= 56 && x <= 544 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 100u);
  EXPECT_EQ(outside, 0u);
}

// A ruler on a page the document shows turned prints as the board shows it: the sheet, turned as
// the document turns it, shows the ruler as a page of that shown size shows it laid there level,
// with its ticks and counting labels turned along. One laid level on the unturned page before the
// turn prints along the unturned page's width as before.
TEST(AnnotatedExport, ARulerOnATurnedPagePrintsAsTheBoardShowsIt) {
  ASSERT_TRUE(require_tool("mutool"));
  namespace mr = shared::metric_ruler;
  namespace geo = shared::document_geometry;
  pdf_test::TempDir dir;
  mr::MetricRulerData level;
  level.id = "r";
  level.start = {0.15f, 0.35f};
  level.end = {0.8f, 0.35f};
  level.size = 24;
  level.color = {220, 0, 0, 255};
  const auto red = [](const std::array<int, 3>& p) { return p[0] > 150 && p[1] < 110 && p[2] < 110; };
  // The pixels of two rasters of one size that differ, and the ruler's red pixels of the first.
  const auto compare = [&](const pdf_test::Raster& a, const pdf_test::Raster& b) {
    std::pair<std::size_t, std::size_t> n{0, 0};
    for (uint32_t y = 0; y < a.height; ++y)
      for (uint32_t x = 0; x < a.width; ++x) {
        const auto p = pixel(a, x, y), q = pixel(b, x, y);
        n.second += red(p);
        n.first += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 96;
      }
    return n;
  };
  const struct {
    uint16_t degrees;
    bool laid_unturned;
  } cases[] = {{90, false}, {180, false}, {270, false}, {90, true}, {270, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}°{}", c.degrees, c.laid_unturned ? ", laid on the unturned page" : ""));
    const geo::Rotation turn = geo::Rotation::from_degrees(c.degrees);
    const bool across = c.degrees % 180 != 0;
    // The file's page is 600 × 800; the reference is the page as shown, level ruler and all.
    sidecar::SidecarState turned;
    mr::MetricRulerData stored = level;
    if (!c.laid_unturned) geo::to_canonical(stored, turn);
    turned.metric_rulers["r"] = stored;
    turned.document_crop = geo::DocumentCrop{0, 0, 1, 1, c.degrees};
    sidecar::SidecarState reference;
    reference.metric_rulers["r"] = c.laid_unturned ? stored : level;
    const auto out = dir / "turned-ruler.pdf", ref = dir / "reference-ruler.pdf";
    ASSERT_TRUE(export_pdf_with_audio_qr(white_pages(1, 600, 800), turned, out, {}, default_qr_options(), 1));
    if (c.laid_unturned) {
      // Laid before the turn: the reference is the unturned page itself, turned the same way.
      ASSERT_TRUE(export_pdf_with_audio_qr(white_pages(1, 600, 800), reference, ref, {}, default_qr_options(), 1));
    } else {
      ASSERT_TRUE(export_pdf_with_audio_qr(white_pages(1, across ? 800 : 600, across ? 600 : 800), reference, ref, {},
                                           default_qr_options(), 1));
    }
    const auto draw = [&](const std::filesystem::path& pdf, int rotate, const char* name) {
      auto r = run_tool({"mutool", "draw", "-q", "-r", "72", "-R", std::to_string(rotate), "-c", "rgb", "-o",
                         (dir / name).string(), pdf.string(), "1"});
      EXPECT_TRUE(r.ok()) << r.err;
      return pdf_test::read_pnm(dir / name);
    };
    const auto printed = draw(out, c.degrees, "printed.ppm");
    const auto shown = draw(ref, c.laid_unturned ? c.degrees : 0, "shown.ppm");
    ASSERT_TRUE(printed && shown);
    ASSERT_EQ(printed->width, shown->width);
    ASSERT_EQ(printed->height, shown->height);
    const auto [differ, ink] = compare(*printed, *shown);
    EXPECT_GT(ink, 300u) << "the ruler is printed at its length";
    EXPECT_LT(differ, ink / 20) << "and as the page shows it";
  }
}

// A ruler's own rhythm is kept beside the ruler, keyed by its id, not by a page: the exported page
// draws the ruler with it (its rails and note heads), so the page differs from the same ruler's
// page exported without one, on the second page of the score as on the first.
TEST(AnnotatedExport, MetricRulersKeepTheirOwnRhythm) {
  ASSERT_TRUE(require_tool("mutool"));
  namespace mr = shared::metric_ruler;
  pdf_test::TempDir dir;
  const mr::CustomRhythm rhythm{{{mr::NoteValue::Eighth, false, mr::Tuplet::None, false},
                                 {mr::NoteValue::Eighth, false, mr::Tuplet::None, false},
                                 {mr::NoteValue::Quarter, false, mr::Tuplet::None, false},
                                 {mr::NoteValue::Half, false, mr::Tuplet::None, false}},
                                std::nullopt};
  const auto score = white_pages(2, 600, 800);
  for (const uint16_t page : {uint16_t{0}, uint16_t{1}}) {
    SCOPED_TRACE(fmt::format("ruler on page {}", page + 1));
    std::optional<pdf_test::Raster> shown[2];
    for (const bool with_rhythm : {false, true}) {
      sidecar::SidecarState s;
      mr::MetricRulerData r;
      r.id = "r";
      r.page_index = page;
      r.start = {0.1f, 0.5f};
      r.end = {0.9f, 0.5f};
      r.size = 24;
      r.config.num_beats = 2;
      s.metric_rulers["r"] = r;
      if (with_rhythm) s.metric_ruler_rhythms["r"] = rhythm;
      const auto out = dir / fmt::format("ruler-{}-{}.pdf", page, with_rhythm);
      ASSERT_TRUE(export_pdf_with_audio_qr(score, s, out, {}, default_qr_options(), 1));
      shown[with_rhythm] = render(out, page + 1, 72, dir / fmt::format("r-{}-{}.ppm", page, with_rhythm));
      ASSERT_TRUE(shown[with_rhythm]);
    }
    ASSERT_EQ(shown[0]->rgb.size(), shown[1]->rgb.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < shown[0]->rgb.size(); i += 3)
      differ += !std::equal(&shown[0]->rgb[i], &shown[0]->rgb[i] + 3, &shown[1]->rgb[i]);
    EXPECT_GT(differ, 50u) << "the rhythm was not drawn";
  }
}

// A page whose contents are a list written into the page itself (not an object of its own, as
// some joined scores have them): the export keeps both of its streams under the marks, and the
// file reads back whole.
TEST(AnnotatedExport, APagesOwnListOfContentsIsKept) {
  ASSERT_TRUE(require_tool("mutool"));
  ASSERT_TRUE(require_tool("qpdf"));
  pdf_test::TempDir dir;
  const std::string blue = "0 0 1 rg 100 600 100 100 re f";  // its top-left corner at (100, 100)
  const std::string green = "0 0.6 0 rg 400 100 100 100 re f";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents [4 0 R 5 0 R] >>",
      fmt::format("<< /Length {} >>\nstream\n{}\nendstream", blue.size() + 1, blue),
      fmt::format("<< /Length {} >>\nstream\n{}\nendstream", green.size() + 1, green),
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    at.push_back(pdf.size());
    pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref = pdf.size();
  pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (const std::size_t o : at) pdf += fmt::format("{:010} 00000 n \n", o);
  pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
  const std::vector<uint8_t> source(pdf.begin(), pdf.end());

  sidecar::SidecarState s;
  s.strokes["s"] = model::StrokeData{"s", "", 0, {{0.5f, 0.9f}, {0.8f, 0.9f}}, {220, 0, 0, 255}, 8};
  const auto out = dir / "listed.pdf";
  auto r = export_pdf_with_audio_qr(source, s, out, {}, default_qr_options(), 1);
  ASSERT_TRUE(r) << r.error();
  auto check = run_tool({"qpdf", "--check", out.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  auto img = render(out, 1, 72, dir / "listed.ppm");
  ASSERT_TRUE(img);
  struct Spot {
    const char* what;
    uint32_t x, y;
    std::array<int, 3> rgb;
  } spots[] = {{"the first stream's square", 150, 150, {0, 0, 255}},
               {"the second stream's square", 450, 650, {0, 153, 0}},
               {"the stroke over them", 390, 720, {220, 0, 0}},
               {"nothing else", 300, 400, {255, 255, 255}}};
  for (const Spot& p : spots) {
    SCOPED_TRACE(p.what);
    const auto got = pixel(*img, p.x, p.y);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], p.rgb[k], 40);
  }
}

TEST(AnnotatedExport, TapeCoversMarksInCreationOrder) {
  ASSERT_TRUE(require_tool("mutool"));
  namespace tape = shared::masking_tape;
  pdf_test::TempDir dir;
  sidecar::SidecarState s;
  s.strokes["s"] = model::StrokeData{"s", "", 0, {{0.0f, 0.5f}, {1.0f, 0.5f}}, {220, 0, 0, 255}, 10};
  // Graphite made first, white made later, overlapping in the middle; listed against their order.
  s.masks["a"] = tape::MaskingTapeData{
      "a", "", 0, tape::MaskShape::Strip, {0.5f, 0.4f}, {0.3f, 0.6f}, tape::TapeStyle::White, std::nullopt, 2000};
  s.masks["b"] = tape::MaskingTapeData{
      "b", "", 0, tape::MaskShape::Strip, {0.1f, 0.4f}, {0.4f, 0.6f}, tape::TapeStyle::Graphite, std::nullopt, 1000};
  const auto out = dir / "tape.pdf";
  ASSERT_TRUE(export_pdf_with_audio_qr(white_pages(1, 600, 800), s, out, {}, default_qr_options(), 1));
  auto img = render(out, 1, 72, dir / "t.ppm");
  ASSERT_TRUE(img);
  const auto stroke = pixel(*img, 560, 400), graphite = pixel(*img, 120, 400), overlap = pixel(*img, 220, 400);
  EXPECT_GT(stroke[0], 180);
  EXPECT_LT(stroke[1], 60);                            // the stroke where no tape lies
  EXPECT_LT(std::abs(graphite[0] - graphite[1]), 30);  // grey, not red: the tape hides the stroke
  EXPECT_LT(graphite[0], 160);
  EXPECT_GT(overlap[0], 200);  // the newer white tape over the older graphite one
  EXPECT_GT(overlap[1], 200);
}

TEST(AnnotatedExport, TextHelveticaCannotShowIsEmbedded) {
  ASSERT_TRUE(require_tool("pdffonts"));
  ASSERT_TRUE(require_tool("pdftotext"));
  pdf_test::TempDir dir;
  sidecar::SidecarState s;
  s.texts["he"] = model::TextData{"he", "", 0, {0.1f, 0.2f}, "\u05E9\u05DC\u05D5\u05DD", {0, 0, 0, 255}, 20};
  s.texts["la"] = model::TextData{"la", "", 0, {0.1f, 0.4f}, "Andante", {0, 0, 0, 255}, 20};
  const auto out = dir / "fonts.pdf";
  ASSERT_TRUE(export_pdf_with_audio_qr(white_pages(1, 600, 800), s, out, {}, default_qr_options(), 1));
  EXPECT_TRUE(run_tool({"qpdf", "--check", out.string()}).ok());
  const auto fonts = run_tool({"pdffonts", out.string()});
  ASSERT_TRUE(fonts.ok()) << fonts.err;
  EXPECT_NE(fonts.out.find("Helvetica"), std::string::npos) << fonts.out;
  EXPECT_NE(fonts.out.find("CID TrueType"), std::string::npos) << fonts.out;
  const auto text = run_tool({"pdftotext", out.string(), "-"}).out;
  EXPECT_NE(text.find("Andante"), std::string::npos) << text;
  // The Hebrew letters come back (readers may give them in either direction), not as "?".
  for (const char* letter : {"\u05E9", "\u05DC", "\u05D5", "\u05DD"})
    EXPECT_NE(text.find(letter), std::string::npos) << text;
  EXPECT_EQ(text.find("????"), std::string::npos);
}

TEST(AnnotatedExport, FailuresLeaveNoFile) {
  pdf_test::TempDir dir;
  // Not a PDF.
  const std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'p', 'd', 'f'};
  EXPECT_FALSE(export_pdf_with_audio_qr(junk, {}, dir / "a.pdf", {}, default_qr_options(), 1));
  // A folder that does not exist.
  EXPECT_FALSE(
      export_pdf_with_audio_qr(white_pages(1, 612, 792), {}, dir / "missing" / "b.pdf", {}, default_qr_options(), 1));
  std::size_t left = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) left += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(left, 0u);
  // An earlier file at the target is replaced only by a whole export.
  const auto target = dir / "c.pdf";
  pdf_test::write_file(target, {'o', 'l', 'd'});
  ASSERT_TRUE(export_pdf_with_audio_qr(white_pages(1, 612, 792), marked(), target, {}, default_qr_options(), 1));
  EXPECT_TRUE(run_tool({"qpdf", "--check", target.string()}).ok());
}
