#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/pdf/blank_pdf.hpp"
#include "shared/src/pdf_writer/pdf_writer.hpp"
#include "client/src/export/annotated_export.hpp"
#include "client/src/export/stamps.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "pdf_test_support.hpp"

using namespace client;
using namespace client::export_;
using test_support::require_tool;
using test_support::run_tool;
namespace ns = shared::notation_stamp;
namespace ps = shared::piano_stamp;

namespace {

std::vector<uint8_t> white_page(float w, float h) {
  auto r = pdf::generate_blank_pdf(pdf::BlankPdfSpec{1, w, h, pdf::PageColor{255, 255, 255}});
  if (auto* e = std::get_if<pdf::BlankPdfError>(&r)) ADD_FAILURE() << e->text();
  return std::get<std::vector<uint8_t>>(r);
}

struct Word {
  std::string text;
  float x0, y0, x1, y1;
};

// The words pdftotext finds with their boxes (y from the top).
std::vector<Word> words(const std::filesystem::path& pdf) {
  auto r = run_tool({"pdftotext", "-bbox", pdf.string(), "-"});
  EXPECT_TRUE(r.ok()) << r.err;
  std::vector<Word> out;
  for (const auto& line : r.out_lines()) {
    Word w{};
    char text[256] = {0};
    if (std::sscanf(line.c_str(), " <word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\">%255[^<]", &w.x0, &w.y0, &w.x1,
                    &w.y1, text) == 5) {
      w.text = text;
      out.push_back(w);
    }
  }
  return out;
}

template <class T>
T at(float x, float y, T r) {
  r.pos = {x, y};
  return r;
}

}  // namespace

// A face with known ink: every Helvetica text inks 0.05 to 0.75 em across and 0 to 0.5 em up,
// every Times-Italic text 0 to 1.2 em across and -0.01 to 0.7 em up, a Bravura glyph 0.1 to 0.9
// em across and -0.2 to 0.6 em up.
class KnownInk final : public TextFallback {
 public:
  std::optional<FallbackText> shape(std::string_view) override { return std::nullopt; }
  std::optional<FaceText> shape_in(Face face, std::string_view) override {
    if (face != Face::Bravura) return std::nullopt;
    return FaceText{FallbackText{"TslF7", "0043"}, 1.0f, 0.9f, -0.3f, {0.1f, -0.2f, 0.9f, 0.6f}};
  }
  std::optional<std::array<float, 4>> helvetica_ink(std::string_view) override {
    return std::array<float, 4>{0.05f, 0, 0.75f, 0.5f};
  }
  std::optional<std::array<float, 4>> times_italic_ink(std::string_view) override {
    return std::array<float, 4>{0, -0.01f, 1.2f, 0.7f};
  }
};

std::string td(float x, float y) {
  std::string s;
  append_number(s, x);
  s += ' ';
  append_number(s, y);
  return s + " Td";
}

// A stamp's label is centred on its anchor by its ink, as its text object's bounds give it:
// width-centred (the fingering stamps) with half the ink's width and height taken off the anchor,
// box-centred (the notation stamps) with the ink box's centre on the anchor; without a measure,
// at the anchor itself.
TEST(StampExport, LabelsAreCentredByTheirInk) {
  sidecar::SidecarState s;
  s.zorv_stamps["a"] = at(0.5f, 0.5f, model::ZorvStampData{"a", "", 0, {}, model::ZorvFinger::M, {0, 0, 0, 255}, 20});
  s.notation_stamps["f"] = at(0.5f, 0.5f, ns::NotationStampData{"f", "", 0, {}, ns::NotationSymbol::Ritardando});
  s.notation_stamps["h"] = at(0.5f, 0.5f, ns::NotationStampData{"h", "", 0, {}, ns::NotationSymbol::DynamicMF});
  s.notation_stamps["f"].size = s.notation_stamps["h"].size = 20;
  const InkPage page = ink_page(s, 600, 800, 1, 0);  // every anchor at (300, 400)
  KnownInk ink;
  PageContent out;
  out.set_fallback(&ink);
  zorv_stamps(out, page);
  notation_stamps(out, page);
  const std::string& ops = out.operators();
  EXPECT_NE(ops.find(td(300 - 0.7f * 20 / 2, 400 - 0.5f * 20 / 2) + "\n(m) Tj"), std::string::npos) << ops;
  EXPECT_NE(ops.find(td(300 - 0.5f * 26, 400 - 0.2f * 26) + "\n<0043> Tj"), std::string::npos) << ops;  // mf at 26
  EXPECT_NE(ops.find(td(300 - 0.6f * 12, 400 - 0.345f * 12) + "\n(rit.) Tj"), std::string::npos) << ops;  // at 12
  PageContent bare;  // nothing to measure with
  zorv_stamps(bare, page);
  EXPECT_NE(bare.operators().find(td(300, 400) + "\n(m) Tj"), std::string::npos) << bare.operators();
}

// Each stamp kind's label on a 600 × 800 page, as pdftotext reads it back: its text and its
// box centred on the stamp's point (within a point and a half across).
TEST(StampExport, LabelsReadBackCentredOnTheirPoints) {
  ASSERT_TRUE(require_tool("pdftotext"));
  ASSERT_TRUE(require_tool("pdffonts"));
  ASSERT_TRUE(require_tool("qpdf"));
  pdf_test::TempDir dir;
  sidecar::SidecarState s;
  s.zorv_stamps["a"] = at(0.1f, 0.1f, model::ZorvStampData{"a", "", 0, {}, model::ZorvFinger::M, {0, 0, 0, 255}, 20});
  s.zorv_stamps["b"] = at(0.3f, 0.1f, model::ZorvStampData{"b", "", 0, {}, model::ZorvFinger::X, {0, 0, 0, 255}, 20});
  s.lh_stamps["c"] = at(0.5f, 0.1f, model::LhStampData{"c", "", 0, {}, model::LhFinger::F3, {0, 0, 0, 255}, 20});
  s.string_stamps["d"] =
      at(0.7f, 0.1f, model::StringStampData{"d", "", 0, {}, model::StringNumber::S5, {0, 0, 0, 255}, 20});
  s.accidental_stamps["e"] =
      at(0.1f, 0.3f, model::AccidentalStampData{"e", "", 0, {}, model::Accidental::Flat, {0, 0, 0, 255}, 20});
  s.notation_stamps["f"] = at(0.3f, 0.3f, ns::NotationStampData{"f", "", 0, {}, ns::NotationSymbol::Ritardando});
  s.piano_stamps["g"] =
      at(0.5f, 0.3f, ps::PianoStampData{"g", "", 0, {}, ps::PianoSymbol::Finger2, ps::HandPrefix::Right, false});
  s.notation_stamps["h"] = at(0.7f, 0.3f, ns::NotationStampData{"h", "", 0, {}, ns::NotationSymbol::DynamicMF});
  const auto out = dir / "stamps.pdf";
  auto r = export_pdf_with_audio_qr(white_page(600, 800), s, out, {}, default_qr_options(), 1);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(run_tool({"qpdf", "--check", out.string()}).ok());
  struct Want {
    std::string text;
    float x, y;  // the stamp's point in points from the top left
  } wants[] = {
      {"m", 60, 80}, {"X", 180, 80}, {"3", 300, 80}, {"5", 420, 80}, {"\u266D", 60, 240}, {"rit.", 180, 240},
      {"R2", 300, 240},
  };
  auto found = words(out);
  for (const auto& w : wants) {
    auto it = std::find_if(found.begin(), found.end(), [&](const Word& f) { return f.text == w.text; });
    ASSERT_NE(it, found.end()) << w.text;
    EXPECT_NEAR((it->x0 + it->x1) / 2, w.x, 1.5) << w.text;
    EXPECT_LT(it->y0, w.y + 1) << w.text;
    EXPECT_GT(it->y1, w.y - 1) << w.text;
  }
  // "rit." is set in Times-Italic at 0.6 of 20 points: its box is about 12 points high.
  auto rit = std::find_if(found.begin(), found.end(), [](const Word& f) { return f.text == "rit."; });
  EXPECT_NEAR(rit->y1 - rit->y0, 12, 2);
  const auto fonts = run_tool({"pdffonts", out.string()}).out;
  for (const char* face : {"Helvetica", "Times-Italic", "Noto Music", "Bravura", "Ubuntu"})
    EXPECT_NE(fonts.find(face), std::string::npos) << face << "\n" << fonts;
}

// A symbol whose glyph the loaded music face does not hold is printed as its plain text in
// Helvetica, never left out.
TEST(StampExport, SymbolsTheMusicFaceLacksPrintTheirPlainText) {
  ASSERT_TRUE(require_tool("pdftotext"));
  pdf_test::TempDir dir;
  sidecar::SidecarState s;
  const struct {
    ns::NotationSymbol symbol;
    const char* id;
    std::string text;
    float x;  // points from the left; every stamp 80 points from the top
  } cases[] = {{ns::NotationSymbol::Tenuto, "t", "-", 60},
               {ns::NotationSymbol::Staccato, "s", ".", 180},
               {ns::NotationSymbol::Harmonic, "h", "o", 300}};
  // A symbol the face holds is set in it, not in its plain text "U".
  s.notation_stamps["f"] = at(0.7f, 0.9f, ns::NotationStampData{"f", "", 0, {}, ns::NotationSymbol::Fermata});
  for (const auto& c : cases) {
    s.notation_stamps[c.id] = at(c.x / 600, 0.9f, ns::NotationStampData{c.id, "", 0, {}, c.symbol});
    s.notation_stamps[c.id].size = 30;
  }
  const auto out = dir / "lacking.pdf";
  auto r = export_pdf_with_audio_qr(white_page(600, 800), s, out, {}, default_qr_options(), 1);
  ASSERT_TRUE(r) << r.error();
  const auto found = words(out);
  for (const auto& c : cases) {
    auto it = std::find_if(found.begin(), found.end(), [&](const Word& f) { return f.text == c.text; });
    ASSERT_NE(it, found.end()) << c.text;
    EXPECT_NEAR((it->x0 + it->x1) / 2, c.x, 3) << c.text;
  }
  EXPECT_EQ(std::find_if(found.begin(), found.end(), [](const Word& f) { return f.text == "U"; }), found.end());
  EXPECT_EQ(found.size(), 4u);
}

// The page as poppler and as MuPDF draw it at 72 dpi (one pixel a point), and what poppler said
// on its error stream.
struct Drawn {
  pdf_test::Raster poppler, mupdf;
  std::string poppler_errors;
};
Drawn draw_both(const pdf_test::TempDir& dir, const std::filesystem::path& pdf) {
  Drawn d;
  auto p = run_tool({"pdftoppm", "-r", "72", "-singlefile", pdf.string(), (dir / "poppler").string()});
  EXPECT_TRUE(p.ok()) << p.err;
  d.poppler_errors = p.err;
  auto m =
      run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", (dir / "mupdf.ppm").string(), pdf.string()});
  EXPECT_TRUE(m.ok()) << m.err;
  d.poppler = pdf_test::read_pnm(dir / "poppler.ppm").value_or(pdf_test::Raster{});
  d.mupdf = pdf_test::read_pnm(dir / "mupdf.ppm").value_or(pdf_test::Raster{});
  return d;
}

// Pixels darker than mid-grey within `r` points of (x, y), from the top left.
int ink_near(const pdf_test::Raster& img, float x, float y, int r) {
  int n = 0;
  for (int py = static_cast<int>(y) - r; py <= static_cast<int>(y) + r; ++py)
    for (int px = static_cast<int>(x) - r; px <= static_cast<int>(x) + r; ++px) {
      if (px < 0 || py < 0 || px >= static_cast<int>(img.width) || py >= static_cast<int>(img.height)) continue;
      const std::size_t at = (static_cast<std::size_t>(py) * img.width + static_cast<std::size_t>(px)) * 3;
      n += img.rgb[at] + img.rgb[at + 1] + img.rgb[at + 2] < 3 * 128;
    }
  return n;
}

// Each label face the export embeds (the text face, the music faces) is a font file poppler takes
// as well as MuPDF: both draw ink at every stamp's point, poppler says nothing about the embedded
// files, and pdffonts lists each as embedded. The text face comes packed as WOFF, which poppler
// does not read inside a PDF.
TEST(StampExport, EveryLabelIsDrawnByPopplerAndByMupdf) {
  ASSERT_TRUE(require_tool("pdftoppm"));
  ASSERT_TRUE(require_tool("mutool"));
  ASSERT_TRUE(require_tool("pdffonts"));
  pdf_test::TempDir dir;
  sidecar::SidecarState s;
  s.zorv_stamps["m"] = at(0.1f, 0.1f, model::ZorvStampData{"m", "", 0, {}, model::ZorvFinger::M, {0, 0, 0, 255}, 30});
  s.lh_stamps["3"] = at(0.3f, 0.1f, model::LhStampData{"3", "", 0, {}, model::LhFinger::F3, {0, 0, 0, 255}, 30});
  s.string_stamps["5"] =
      at(0.5f, 0.1f, model::StringStampData{"5", "", 0, {}, model::StringNumber::S5, {0, 0, 0, 255}, 30});
  s.accidental_stamps["flat"] =
      at(0.7f, 0.1f, model::AccidentalStampData{"flat", "", 0, {}, model::Accidental::Flat, {0, 0, 0, 255}, 30});
  s.notation_stamps["mf"] = at(0.3f, 0.3f, ns::NotationStampData{"mf", "", 0, {}, ns::NotationSymbol::DynamicMF});
  s.piano_stamps["R2"] =
      at(0.5f, 0.3f, ps::PianoStampData{"R2", "", 0, {}, ps::PianoSymbol::Finger2, ps::HandPrefix::Right, false});
  const auto out = dir / "stamps.pdf";
  auto r = export_pdf_with_audio_qr(white_page(600, 800), s, out, {}, default_qr_options(), 1);
  ASSERT_TRUE(r) << r.error();
  const Drawn d = draw_both(dir, out);
  EXPECT_EQ(d.poppler_errors.find("Error"), std::string::npos) << d.poppler_errors;
  ASSERT_EQ(d.poppler.width, 600u);
  ASSERT_EQ(d.mupdf.width, 600u);
  const struct {
    const char* label;
    float x, y;
  } stamps[] = {{"m", 60, 80}, {"3", 180, 80}, {"5", 300, 80}, {"flat", 420, 95}, {"mf", 180, 240}, {"R2", 300, 240}};
  for (const auto& st : stamps) {
    SCOPED_TRACE(st.label);
    const int poppler = ink_near(d.poppler, st.x, st.y, 14), mupdf = ink_near(d.mupdf, st.x, st.y, 14);
    EXPECT_GT(mupdf, 8);

    EXPECT_GT(poppler, mupdf / 2) << "poppler draws the label as MuPDF does (" << mupdf << " pixels)";
  }
  const auto fonts = run_tool({"pdffonts", out.string()});
  EXPECT_EQ(fonts.err.find("Error"), std::string::npos) << fonts.err;
  for (const auto& line : fonts.out_lines()) {
    // name, type, encoding, then "yes" when embedded
    const std::size_t identity = line.find("Identity-H");
    if (identity == std::string::npos) continue;
    EXPECT_EQ(line.substr(line.find_first_not_of(' ', identity + 10), 3), "yes") << line;
  }
}

// Without the embedded faces every label falls back to Helvetica's own text, at the sizes the
// stamps ask for (the operators of one page, no PDF needed).
TEST(StampExport, HelveticaTextsWhenTheFacesAreMissing) {
  struct Case {
    std::function<void(sidecar::SidecarState&)> add;
    std::string shown;
    float size;
  } cases[] = {
      {[](auto& s) { s.accidental_stamps["a"] = model::AccidentalStampData{"a", "", 0, {}, model::Accidental::Sharp}; },
       "(#)", 20},
      {[](auto& s) { s.accidental_stamps["a"] = model::AccidentalStampData{"a", "", 0, {}, model::Accidental::Natural}; },
       "(n)", 20},
      {[](auto& s) { s.notation_stamps["n"] = ns::NotationStampData{"n", "", 0, {}, ns::NotationSymbol::DynamicMF}; },
       "(mf)", 26},
      {[](auto& s) { s.notation_stamps["n"] = ns::NotationStampData{"n", "", 0, {}, ns::NotationSymbol::Fermata}; },
       "(U)", 20},
      {[](auto& s) { s.piano_stamps["p"] = ps::PianoStampData{"p", "", 0, {}, ps::PianoSymbol::PedalDown}; }, "(Ped.)",
       32},
      {[](auto& s) { s.piano_stamps["p"] = ps::PianoStampData{"p", "", 0, {}, ps::PianoSymbol::UnaCorda}; }, "(U.C.)",
       11},
      {[](auto& s) {
         s.piano_stamps["p"] = ps::PianoStampData{"p", "", 0, {}, ps::PianoSymbol::Finger4, ps::HandPrefix::Left, true};
       },
       "(\\(L4\\))", 16},
      {[](auto& s) { s.string_stamps["x"] = model::StringStampData{"x", "", 0, {}, model::StringNumber::X}; }, "(X)", 24},
      {[](auto& s) { s.string_stamps["x"] = model::StringStampData{"x", "", 0, {}, model::StringNumber::S1}; }, "(1)", 19},
  };
  for (const auto& c : cases) {
    sidecar::SidecarState s;
    c.add(s);
    PageContent out;
    write_stamps(out, ink_page(s, 600, 800, 1, 0));
    const auto& ops = out.operators();
    EXPECT_NE(ops.find(fmt::format("/TslHelv {} Tf", c.size)), std::string::npos) << c.shown << "\n" << ops;
    EXPECT_NE(ops.find(c.shown + " Tj"), std::string::npos) << c.shown << "\n" << ops;
  }
  // A string stamp's circle: 33 points, the last on the first; the X has none.
  sidecar::SidecarState s;
  s.string_stamps["a"] = model::StringStampData{"a", "", 0, {0.5f, 0.5f}, model::StringNumber::S2};
  PageContent circle;
  string_stamps(circle, ink_page(s, 600, 800, 2, 0));
  const auto& ops = circle.operators();
  size_t lines = 0;
  for (size_t p = ops.find(" l\n"); p != std::string::npos; p = ops.find(" l\n", p + 1)) ++lines;
  EXPECT_EQ(lines, 32u);
  std::string width;
  append_number(width, 0.08f * 10.0f);
  EXPECT_NE(ops.find(width + " w"), std::string::npos) << ops;  // 0.08 × 20 ÷ 2
  EXPECT_NE(ops.find("307 400 m"), std::string::npos) << ops;  // 0.7 × 10 right of the centre
}

// Fretboard diagrams rendered by mutool: the nut, a dot, the barre and the labels where the
// geometry puts them; a dot beyond the shown frets is not drawn.
TEST(StampExport, FretboardDiagramsDrawGridDotsAndLabels) {
  ASSERT_TRUE(require_tool("mutool"));
  ASSERT_TRUE(require_tool("pdftotext"));
  pdf_test::TempDir dir;
  sidecar::SidecarState s;
  model::FretboardDiagramData d;
  d.id = "d";
  d.pos = {0.25f, 0.25f};  // (150, 600) in PDF space on 600 × 800
  d.starting_fret = 5;
  d.num_frets = 7;  // shows 5
  d.size = 200;
  d.dots = {{2, 1, 5}, {3, 5, 1}};  // the second lies past the fifth fret
  d.open_mute = {1, 0, 0, 0, 0, 2};
  d.tuning = {"E", "B", "G", "D", "A", "D"};
  d.color = {0, 0, 200, 255};
  s.fretboard_diagrams["d"] = d;
  const auto out = dir / "fret.pdf";
  ASSERT_TRUE(export_pdf_with_audio_qr(white_page(600, 800), s, out, {}, default_qr_options(), 1));
  auto found = words(out);
  std::vector<std::string> texts;
  for (const auto& w : found) texts.push_back(w.text);
  for (const char* want : {"V", "T", "O", "X", "D"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "1"), 0);  // the hidden dot's finger

  PageContent content;
  fretboard_diagrams(content, ink_page(s, 600, 800, 1, 0));
  // Starting at fret 5: no nut (no 0.07 × 200 = 14 wide line), six strings and six fret lines.
  EXPECT_EQ(content.operators().find("14 w"), std::string::npos);
  size_t moves = 0;
  for (size_t p = content.operators().find(" m\n"); p != std::string::npos; p = content.operators().find(" m\n", p + 1))
    ++moves;
  EXPECT_EQ(moves, 6u + 6u + 1u);  // and one dot drawn

  auto img = run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", (dir / "f.ppm").string(), out.string(), "1"});
  ASSERT_TRUE(img.ok()) << img.err;
  auto raster = pdf_test::read_pnm(dir / "f.ppm");
  ASSERT_TRUE(raster);
  // The drawn dot is blue where the label "T" is not; its centre lies on string 2 in fret space 2.
  size_t blue = 0;
  for (size_t i = 0; i + 2 < raster->rgb.size(); i += 3)
    blue += raster->rgb[i] < 80 && raster->rgb[i + 1] < 80 && raster->rgb[i + 2] > 150 ? 1 : 0;
  EXPECT_GT(blue, 200u);
}
