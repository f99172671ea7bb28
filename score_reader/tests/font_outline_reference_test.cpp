// Our CFF, Type 1 and TrueType readers against fontTools and FreeType drawing the same Debian
// fonts: every glyph must have the same contours, segment by segment, with the same control
// points.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_tool.hpp"
#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/truetype.hpp"
#include "score_reader/src/pdf/fonts/type1.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

using namespace score_reader::pdf::fonts;

namespace {

// One drawn piece with its start made explicit: 'L' (2 points) or 'C' (4 points).
struct Piece {
  char kind;
  std::vector<double> v;
};
using Contour = std::vector<Piece>;

struct Builder {
  std::vector<Contour> contours;
  Contour cur;
  double sx = 0, sy = 0, x = 0, y = 0;
  bool open = false;
  void move(double a, double b) {
    close();
    sx = x = a, sy = y = b;
    open = true;
  }
  void line(double a, double b) {
    if (a != x || b != y) cur.push_back({'L', {x, y, a, b}});
    x = a, y = b;
  }
  void cubic(double a, double b, double c, double d, double e, double f) {
    cur.push_back({'C', {x, y, a, b, c, d, e, f}});
    x = e, y = f;
  }
  void close() {
    if (!open) return;
    line(sx, sy);
    // A cyclic contour starts, for comparison, at its least piece.
    if (!cur.empty()) {
      size_t best = 0;
      for (size_t i = 1; i < cur.size(); ++i)
        if (cur[i].v < cur[best].v) best = i;
      std::rotate(cur.begin(), cur.begin() + long(best), cur.end());
      contours.push_back(cur);
    }
    cur.clear();
    open = false;
  }
};

std::vector<Contour> ours(const std::vector<Seg>& segs) {
  Builder b;
  for (const Seg& s : segs) {
    switch (s.kind) {
      case SegKind::Move: b.move(s.v[0], s.v[1]); break;
      case SegKind::Line: b.line(s.v[0], s.v[1]); break;
      case SegKind::Curve: b.cubic(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); break;
      case SegKind::Close: b.close(); break;
    }
  }
  b.close();
  return b.contours;
}

struct RefGlyph {
  std::string name;
  bool error = false;
  std::vector<Contour> contours;
};

std::vector<RefGlyph> reference(const std::string& kind, const std::string& path, int first, int count) {
  const auto r =
      test_support::run_tool({"/usr/bin/python3", TESSALINE_SOURCE_DIR "/score_reader/tests/tools/outline_reference.py",
                              kind, path, std::to_string(first), std::to_string(count)});
  std::vector<RefGlyph> out;
  if (!r.ok()) return out;
  std::istringstream in(r.out);
  std::string line;
  Builder b;
  auto flush = [&] {
    if (!out.empty()) {
      b.close();
      out.back().contours = b.contours;
    }
    b = Builder{};
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream l(line);
    char k;
    l >> k;
    std::vector<double> v;
    double d;
    while (l >> d) v.push_back(d);
    if (k == 'G') {
      flush();
      std::istringstream g(line.substr(2));
      int idx;
      std::string name;
      g >> idx >> name;
      out.push_back({name, false, {}});
    } else if (k == 'E') {
      out.back().error = true;
    } else if (k == 'M') {
      b.move(v[0], v[1]);
    } else if (k == 'L') {
      b.line(v[0], v[1]);
    } else if (k == 'Q') {
      double x0 = b.x, y0 = b.y;
      b.cubic(x0 + (v[0] - x0) * 2 / 3, y0 + (v[1] - y0) * 2 / 3, v[2] + (v[0] - v[2]) * 2 / 3,
              v[3] + (v[1] - v[3]) * 2 / 3, v[2], v[3]);
    } else if (k == 'C') {
      b.cubic(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (k == 'Z') {
      b.close();
    }
  }
  flush();
  return out;
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Compares one glyph; returns "" when equal, else a description of the first difference.
std::string compare(const std::vector<Contour>& a, const std::vector<Contour>& b) {
  if (a.size() != b.size()) return "contours " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
  for (size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size())
      return "contour " + std::to_string(c) + " pieces " + std::to_string(a[c].size()) + " vs " +
             std::to_string(b[c].size());
    for (size_t i = 0; i < a[c].size(); ++i) {
      if (a[c][i].kind != b[c][i].kind) return "kind differs at contour " + std::to_string(c);
      for (size_t k = 0; k < a[c][i].v.size(); ++k)
        if (std::fabs(a[c][i].v[k] - b[c][i].v[k]) > 0.01)
          return "point differs at contour " + std::to_string(c) + " piece " + std::to_string(i);
    }
  }
  return "";
}

// FreeType's unhinted outline of one glyph (by glyph id, or by name where one is given), in font
// units: at one pixel per font unit its 26.6 coordinates are the font's own with six bits of
// fraction. Quadratic pieces become cubic ones with controls at two thirds, as our TrueType reader
// makes them. None when FreeType cannot load the glyph.
class FreeTypeFont {
 public:
  explicit FreeTypeFont(const std::string& path) {
    if (FT_Init_FreeType(&lib_) != 0) return;
    if (FT_New_Face(lib_, path.c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    const FT_UShort upem = face_->units_per_EM ? face_->units_per_EM : 1000;
    if (FT_Set_Char_Size(face_, 0, FT_F26Dot6(upem) * 64, 72, 72) != 0) {
      FT_Done_Face(face_);
      face_ = nullptr;
    }
  }
  ~FreeTypeFont() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  bool ok() const { return face_ != nullptr; }
  long glyphs() const { return face_ ? face_->num_glyphs : 0; }

  std::optional<std::vector<Contour>> outline(FT_UInt gid) const {
    if (!face_ || FT_Load_Glyph(face_, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
    Builder b;
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* u) {
      static_cast<Builder*>(u)->move(to->x / 64.0, to->y / 64.0);
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
      static_cast<Builder*>(u)->line(to->x / 64.0, to->y / 64.0);
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
      Builder& b = *static_cast<Builder*>(u);
      const double x0 = b.x, y0 = b.y, cx = c->x / 64.0, cy = c->y / 64.0, x = to->x / 64.0, y = to->y / 64.0;
      b.cubic(x0 + (cx - x0) * 2 / 3, y0 + (cy - y0) * 2 / 3, x + (cx - x) * 2 / 3, y + (cy - y) * 2 / 3, x, y);
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
      static_cast<Builder*>(u)->cubic(c1->x / 64.0, c1->y / 64.0, c2->x / 64.0, c2->y / 64.0, to->x / 64.0,
                                      to->y / 64.0);
      return 0;
    };
    if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &b) != 0) return std::nullopt;
    b.close();
    return b.contours;
  }

  std::optional<std::vector<Contour>> outline(const std::string& name) const {
    if (!face_) return std::nullopt;
    FT_UInt gid = FT_Get_Name_Index(face_, name.c_str());
    if (gid == 0 && name != ".notdef") return std::nullopt;
    return outline(gid);
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

void skip_unless(const std::string& path) {
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (run scripts/install-deps)";
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kEmmentaler = "/usr/share/lilypond/2.24.1/fonts/otf/emmentaler-20.otf";
const std::string kUrwOtf = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf";
const std::string kUrwT1 = "/usr/share/fonts/type1/urw-base35/C059-Roman.t1";
const std::string kMusix = "/usr/share/texlive/texmf-dist/fonts/type1/public/musixtex-fonts/musix20.pfb";

}  // namespace

TEST(FontOutlineReference, TrueTypeGlyphsMatchFontTools) {
  skip_unless(kDejaVu);
  auto tt = TrueType::parse(read_file(kDejaVu));
  ASSERT_TRUE(tt);
  auto ref = reference("ttf", kDejaVu, 0, 1200);
  ASSERT_EQ(ref.size(), 1200u) << "fontTools did not run (/usr/bin/python3 with fontTools)";
  int composites = 0;
  for (size_t g = 0; g < ref.size(); ++g) {
    std::vector<Seg> segs;
    ASSERT_TRUE(tt->draw(uint16_t(g), {1, 0, 0, 1, 0, 0}, 0, segs)) << ref[g].name;
    EXPECT_EQ(compare(ours(segs), ref[g].contours), "") << ref[g].name;
    composites += ref[g].name == "Aacute";
  }
  EXPECT_EQ(composites, 1);
}

TEST(FontOutlineReference, CffGlyphsMatchFontTools) {
  for (const std::string& path : {kEmmentaler, kUrwOtf}) {
    if (!std::filesystem::exists(path)) continue;
    auto cff = Cff::parse(read_file(path));
    ASSERT_TRUE(cff) << path;
    auto ref = reference("cff", path, 0, 1 << 20);
    ASSERT_EQ(ref.size(), cff->glyph_count()) << path;
    for (size_t g = 0; g < ref.size(); ++g) {
      auto segs = cff->outline(uint16_t(g));
      ASSERT_EQ(segs.has_value(), !ref[g].error) << path << " " << ref[g].name;
      if (segs) {
        EXPECT_EQ(compare(ours(*segs), ref[g].contours), "") << path << " " << ref[g].name;
      }
      // Names among the expert standard strings (SIDs 229 to 390) are not looked up by name.
      uint16_t sid = cff->charset(uint16_t(g));
      if (ref[g].name != ".notdef" && !cff->cid_keyed() && (sid < 229 || sid >= 391)) {
        EXPECT_EQ(cff->gid_for(0, ref[g].name), g) << ref[g].name;
      }
    }
  }
}

TEST(FontOutlineReference, Type1GlyphsMatchFontToolsInBinaryAndHex) {
  skip_unless(kUrwT1);
  std::vector<uint8_t> binary = read_file(kUrwT1);
  // The same font with its encrypted part written in hexadecimal, in lines of 64 digits.
  std::string text(binary.begin(), binary.end());
  size_t ee = text.find("eexec") + 5;
  while (ee < text.size() && (text[ee] == '\r' || text[ee] == '\n')) ++ee;
  std::string hex = text.substr(0, ee);
  static const char* digits = "0123456789abcdef";
  for (size_t i = ee; i < text.size(); ++i) {
    hex += digits[uint8_t(text[i]) >> 4];
    hex += digits[uint8_t(text[i]) & 15];
    if ((i - ee) % 32 == 31) hex += '\n';
  }
  auto t1 = Type1::parse(binary);
  auto t1hex = Type1::parse(std::vector<uint8_t>(hex.begin(), hex.end()));
  ASSERT_TRUE(t1 && t1hex);
  EXPECT_EQ(t1->charstrings(), t1hex->charstrings());
  EXPECT_EQ(t1->subrs(), t1hex->subrs());
  auto ref = reference("t1", kUrwT1, 0, 1 << 20);
  ASSERT_EQ(ref.size(), t1->charstrings().size());
  int drawn = 0;
  for (const RefGlyph& r : ref) {
    auto g = t1->glyph(r.name);
    if (r.error) continue;  // fontTools cannot draw it either
    if (!g) {
      // Accented characters composed with seac are not drawn by design.
      continue;
    }
    ++drawn;
    EXPECT_EQ(compare(ours(g->segs), r.contours), "") << r.name;
  }
  EXPECT_GT(drawn, int(ref.size()) * 3 / 4);
  EXPECT_FLOAT_EQ(t1->matrix()[0], 0.001f);
}

// A MusiXTeX music font as TeX Live ships it: a segmented PFB whose encoding FontForge wrote
// with no space between a code and its name.
TEST(FontOutlineReference, MusixTexType1GlyphsMatchFontTools) {
  skip_unless(kMusix);
  auto t1 = Type1::parse(read_file(kMusix));
  ASSERT_TRUE(t1);
  auto ref = reference("t1", kMusix, 0, 1 << 20);
  ASSERT_EQ(ref.size(), t1->charstrings().size());
  int drawn = 0;
  for (const RefGlyph& r : ref) {
    auto g = t1->glyph(r.name);
    if (r.error) continue;
    ASSERT_TRUE(g) << r.name;
    ++drawn;
    EXPECT_EQ(compare(ours(g->segs), r.contours), "") << r.name;
  }
  EXPECT_GT(drawn, 150);
  // t1utils' hexadecimal (PFA) form of the same program holds the same charstrings.
  if (!std::filesystem::exists("/usr/bin/t1ascii")) GTEST_SKIP() << "t1utils is not installed";
  const auto pfa = test_support::run_tool({"/usr/bin/t1ascii", kMusix});
  ASSERT_TRUE(pfa.ok()) << pfa.err;
  auto hex = Type1::parse(std::vector<uint8_t>(pfa.out.begin(), pfa.out.end()));
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->charstrings(), t1->charstrings());
  EXPECT_EQ(hex->subrs(), t1->subrs());
  EXPECT_EQ(hex->name_for(7), t1->name_for(7));
  // The codes MusiXTeX's tables name: the black head (7), the treble clef (71) and the sharp (52).
  EXPECT_EQ(t1->name_for(7), "caron");
  EXPECT_EQ(t1->name_for(71), "G");
  EXPECT_EQ(t1->name_for(52), "four");
}

// The Emmentaler glyphs LilyPond embeds in its PDFs print as the same glyphs of the font
// Debian ships: the subset keeps every outline point, and the page's glyph matrix does not
// enter the print.
TEST(FontOutlineReference, LilyPondPagePrintsEqualTheInstalledEmmentaler) {
  skip_unless(kEmmentaler);
  auto font = Cff::parse(read_file(kEmmentaler));
  ASSERT_TRUE(font);
  auto bytes = read_file(std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-tune.pdf");
  auto pdf = score_reader::pdf::ScorePdf::load(std::span<const uint8_t>(bytes.data(), bytes.size()));
  ASSERT_TRUE(pdf);
  auto prims = pdf->page_made_by(0, pdf->producer(), true);  // blind: every glyph is printed
  int compared = 0;
  for (size_t i = 0; i < prims.glyphs.size(); ++i) {
    const auto& g = prims.glyphs[i];
    if (g.font != "Emmentaler-20" || !g.name) continue;
    ASSERT_TRUE(i < prims.glyph_prints.size() && prims.glyph_prints[i]) << *g.name;
    auto gid = font->gid_for(0, *g.name);
    ASSERT_TRUE(gid) << *g.name;
    auto outline = font->glyph(*gid);
    ASSERT_TRUE(outline);
    EXPECT_EQ(*prims.glyph_prints[i], glyph_print(*outline)) << *g.name;
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

// The same fonts drawn by FreeType, unhinted: TrueType (composites included), CFF in OpenType,
// and Type 1 in PFB with its flex and subroutines.
TEST(FontOutlineReference, GlyphsMatchFreeType) {
  skip_unless(kDejaVu);
  {
    FreeTypeFont ft(kDejaVu);
    ASSERT_TRUE(ft.ok());
    auto tt = TrueType::parse(read_file(kDejaVu));
    ASSERT_TRUE(tt);
    for (FT_UInt g = 0; g < 1200; ++g) {
      auto ref = ft.outline(g);
      ASSERT_TRUE(ref) << g;
      std::vector<Seg> segs;
      ASSERT_TRUE(tt->draw(uint16_t(g), {1, 0, 0, 1, 0, 0}, 0, segs)) << g;
      EXPECT_EQ(compare(ours(segs), *ref), "") << "DejaVu glyph " << g;
    }
  }
  for (const std::string& path : {kEmmentaler, kUrwOtf}) {
    if (!std::filesystem::exists(path)) continue;
    FreeTypeFont ft(path);
    ASSERT_TRUE(ft.ok()) << path;
    auto cff = Cff::parse(read_file(path));
    ASSERT_TRUE(cff) << path;
    ASSERT_EQ(size_t(ft.glyphs()), cff->glyph_count()) << path;
    for (FT_UInt g = 0; g < cff->glyph_count(); ++g) {
      auto ref = ft.outline(g);
      auto segs = cff->outline(uint16_t(g));
      ASSERT_EQ(segs.has_value(), ref.has_value()) << path << " " << g;
      if (segs) {
        EXPECT_EQ(compare(ours(*segs), *ref), "") << path << " glyph " << g;
      }
    }
  }
  for (const std::string& path : {kUrwT1, kMusix}) {
    if (!std::filesystem::exists(path)) continue;
    FreeTypeFont ft(path);
    ASSERT_TRUE(ft.ok()) << path;
    auto t1 = Type1::parse(read_file(path));
    ASSERT_TRUE(t1) << path;
    int drawn = 0;
    for (const auto& [name, charstring] : t1->charstrings()) {
      auto g = t1->glyph(name);
      if (!g) continue;  // accented characters composed with seac are not drawn
      auto ref = ft.outline(name);
      ASSERT_TRUE(ref) << path << " " << name;
      // FreeType draws in the font's units; our outline is in the program's, which are the same
      // under a matrix of a thousandth.
      EXPECT_EQ(compare(ours(g->segs), *ref), "") << path << " " << name;
      ++drawn;
    }
    EXPECT_GT(drawn, 150) << path;
  }
}
