// Outline templates: the shifted ink distance, the acceptance rule of a match, the size rules
// around it, font names mapped to template fonts, producers, the page's vote for its font, the
// abcm2ps look, and the two neighbourhood tests.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/ink_hex.hpp"
#include "score_reader/src/symbols/templates.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::symbols;
using namespace score_reader::symbols::outline;
using score_reader::primitives::Blob;
using score_reader::primitives::Ink;

namespace {

// An ink with the first n cells set (in an order no shift can line up with the empty ink).
Ink cells(int n) {
  Ink i;
  for (int k = 0; k < n; ++k) i.set(k / 8, k % 8);
  return i;
}

// A blob of w × h staff spaces (X = Y = 1, S = 10) with its top at y.
Blob blob(float w, float h, int32_t contours, Ink ink = {}, bool curved = true, float top = 100, float left = 50) {
  return Blob{left, top, left + w * 10, top + h * 10, ink, contours, curved};
}

OutlineTemplate tpl(Symbol s, float w, float h, uint32_t contours, Ink bitmap, std::string_view font,
                    float offset = 0) {
  return OutlineTemplate{s, w, h, contours, bitmap, offset, font};
}

// The symbols the templates stand for.
bool templated(Symbol s) {
  switch (s.kind()) {
    case SymbolKind::Head:
      return s.head_kind() == Head::Black || s.head_kind() == Head::Half || s.head_kind() == Head::Whole;
    case SymbolKind::Rest:
    case SymbolKind::Flag:
    case SymbolKind::Accidental:
    case SymbolKind::Digit:
    case SymbolKind::Dot: return true;
    case SymbolKind::Clef: return s.clef_kind() == Clef::G || s.clef_kind() == Clef::F || s.clef_kind() == Clef::C;
    default: return false;
  }
}

const TemplateTest kAll = [](const OutlineTemplate&, bool) { return true; };

// The distance written over the grid itself: each of the nine placements of the ink, one cell
// up, down, left or right, compared cell by cell.
uint32_t grid_distance(const Ink& ink, const Ink& bitmap) {
  uint32_t best = 1000;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      uint32_t d = 0;
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
          const int sr = r - dr, sc = c - dc;
          const bool placed = sr >= 0 && sr < 16 && sc >= 0 && sc < 8 && ink.bit(sr, sc);
          d += placed != bitmap.bit(r, c);
        }
      best = std::min(best, d);
    }
  return best;
}

}  // namespace

TEST(OutlineTemplates, DistanceAllowsOneCellOfShift) {
  std::mt19937_64 rng(7);
  for (int k = 0; k < 200; ++k) {
    Ink a{rng(), rng()}, b{rng(), rng()};
    if (k % 2) b = Ink{a.lo << 8, (a.hi << 8) | (a.lo >> 56)};  // a moved one row
    if (k % 3 == 0) b = Ink{(b.lo & 0x7f7f7f7f7f7f7f7full) << 1, (b.hi & 0x7f7f7f7f7f7f7f7full) << 1};
    ASSERT_EQ(distance(a, b), grid_distance(a, b)) << k;
  }
  const Ink head = ink_hex("0e1e3f3f7f7f7ffffffffefefefc7830");
  Ink two_rows_up{head.lo << 16, (head.hi << 16) | (head.lo >> 48)};
  EXPECT_EQ(distance(head, head), 0u);
  EXPECT_GT(distance(head, two_rows_up), 0u);
}

TEST(OutlineTemplates, AMatchNeedsAClearLeadOverOtherSymbols) {
  // An empty-ink blob lies at exactly the number of a template's set cells from it.
  struct Case {
    const char* what;
    int best, other;
    Symbol other_symbol;
    float other_height;  // the blob is 1.0 high; the best template too
    bool accepted;
  };
  const Symbol black = Symbol::head(Head::Black), rest = Symbol::rest(Value::Quarter);
  const Case cases[] = {
      {"16 against 19", 16, 19, rest, 1.0f, true},
      {"16 against 18", 16, 18, rest, 1.0f, false},
      {"17 against anything", 17, 40, rest, 1.0f, false},
      {"the same symbol never blocks", 10, 10, black, 1.0f, true},
      {"a competitor of another size does not block", 10, 11, rest, 1.0f / 1.12f, true},
      {"a competitor of nearly the same size blocks", 10, 11, rest, 1.0f / 1.08f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib = {{"TEMPLATES",
                    false,
                    {tpl(black, 1.2f, 1.0f, 1, cells(c.best), "A"),
                     tpl(c.other_symbol, 1.2f * c.other_height, c.other_height, 1, cells(c.other), "B")}}};
    auto m = matched(blob(1.2f, 1.0f, 1), kAll, nullptr, 1, 1, 10, lib);
    EXPECT_EQ(m.has_value(), c.accepted);
    if (m && c.accepted) {
      EXPECT_EQ(m->symbol, black);
      EXPECT_EQ(m->font, "A");
    }
  }
  // Proportions: a blob whose width does not follow its height's ratio is no candidate.
  Library lib = {{"TEMPLATES", false, {tpl(black, 1.2f, 1.0f, 1, cells(3), "A", 0.5f)}}};
  EXPECT_FALSE(matched(blob(1.5f, 1.0f, 1), kAll, nullptr, 1, 1, 10, lib));
  EXPECT_FALSE(matched(blob(1.2f, 1.0f, 2), kAll, nullptr, 1, 1, 10, lib));  // contours differ
  EXPECT_FALSE(matched(blob(0, 0, 1), kAll, nullptr, 1, 1, 10, lib));        // no size
  auto half = matched(blob(0.6f, 0.5f, 1), kAll, nullptr, 1, 1, 10, lib);
  ASSERT_TRUE(half);
  EXPECT_FLOAT_EQ(half->ratio, 0.5f);
  EXPECT_FLOAT_EQ(half->offset, 10 * 0.5f * 0.5f);
}

TEST(OutlineTemplates, PreferenceThenRatioOrderEqualDistances) {
  const Symbol black = Symbol::head(Head::Black);
  Library lib = {{"P", true, {tpl(black, 1.2f, 1.0f, 1, cells(5), "plain")}},
                 {"TEMPLATES",
                  false,
                  {tpl(black, 1.2f * 1.05f, 1.05f, 1, cells(5), "far"), tpl(black, 1.2f, 1.0f, 1, cells(5), "liked")}}};
  const TemplateTest likes = [](const OutlineTemplate& t, bool) { return t.font == "liked"; };
  EXPECT_EQ(matched(blob(1.2f, 1.0f, 1), kAll, nullptr, 1, 1, 10, lib)->font, "plain");  // table order
  EXPECT_EQ(matched(blob(1.2f, 1.0f, 1), kAll, &likes, 1, 1, 10, lib)->font, "liked");
  const TemplateTest none = [](const OutlineTemplate&, bool) { return false; };
  // Equal preference: the ratio nearest 1 first ("far" has 0.95, "plain" 1 and comes first anyway).
  Library two = {{"TEMPLATES",
                  false,
                  {tpl(black, 1.2f * 1.05f, 1.05f, 1, cells(5), "far"), tpl(black, 1.2f, 1.0f, 1, cells(5), "near")}}};
  EXPECT_EQ(matched(blob(1.2f, 1.0f, 1), kAll, &none, 1, 1, 10, two)->font, "near");
  EXPECT_EQ(matched(blob(1.2f, 1.0f, 1), kAll, nullptr, 1, 1, 10, two)->font, "far");
}

TEST(OutlineTemplates, ClassifyKeepsToOneTemplateFontAndItsSizeRules) {
  const Symbol black = Symbol::head(Head::Black);
  Library lib = {{"TEMPLATES",
                  false,
                  {tpl(black, 1.2f, 1.0f, 1, cells(2), "Emmentaler-20"),
                   tpl(Symbol::head(Head::Half), 1.2f, 1.0f, 2, cells(2), "Emmentaler-")}}};
  auto sym = [&](const Blob& b, std::string_view font) -> std::string {
    auto m = classify(b, font, 1, 1, 10, 100, lib);
    return m ? m->symbol.text() : "none";
  };
  EXPECT_EQ(sym(blob(1.2f, 1.0f, 1), "Emmentaler-16"), "Head(Black)");
  EXPECT_EQ(sym(blob(1.2f, 1.0f, 1), "Emmentaler-"), "none");
  EXPECT_EQ(sym(blob(1.2f, 1.0f, 2), "Emmentaler-"), "Head(Half)");
  EXPECT_EQ(sym(blob(1.2f, 1.0f, 2), "Emmentaler"), "none");
  struct Case {
    const char* what;
    Blob b;
    const char* want;
  };
  const Case cases[] = {
      {"a solid block of 112 cells", blob(1.2f, 0.5f, 1, cells(112), false), "Rest(Whole)"},
      {"a block of 111 cells", blob(1.2f, 0.5f, 1, cells(111), false), "none"},
      {"an eight above the staff", blob(1.0f, 1.2f, 3, {}, true, 80), "Digit(8)"},
      {"an eight in the staff", blob(1.0f, 1.2f, 3, {}, true, 105), "none"},
      {"a curved flat", blob(0.7f, 2.2f, 1, {}, true), "Accidental(Flat)"},
      {"a straight sharp", blob(1.0f, 2.8f, 2, {}, false), "Accidental(Sharp)"},
      {"a straight natural", blob(0.6f, 2.8f, 2, {}, false), "Accidental(Natural)"},
      {"too wide for either", blob(0.82f, 2.8f, 2, {}, false), "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sym(c.b, "Other"), c.want);
  }
  auto flat = classify(blob(0.7f, 2.2f, 1), "Other", 1, 1, 10, 100, lib);
  ASSERT_TRUE(flat);
  EXPECT_FLOAT_EQ(flat->offset, 4.7f);
  EXPECT_EQ(flat->font, "");
}

TEST(OutlineTemplates, FontNamesMapToTemplateFonts) {
  struct Case {
    const char* name;
    const char* font;  // "" for none
  };
  const Case cases[] = {
      {"Bravura", "Bravura"},
      {"BravuraText", "Bravura"},
      {"LELAND", "Leland"},
      {"Petaluma", "Petaluma"},
      {"feta20", "Emmentaler-20"},
      {"PfaEmmentaler", "Emmentaler-20"},
      {"emmentaler-16", "Emmentaler-20"},
      {"Finale Maestro", "FinaleMaestro"},
      {"FinaleBroadway", "FinaleBroadway"},
      {"Sonata", "Maestro"},
      {"Type3 Sonata", "Maestro"},
      {"Sonatax", ""},
      {"OpusMaestro", "Maestro"},
      {"BravuraMaestro", "Bravura"},
      {"OpusSpecialStd", "OpusSpecialStd"},
      {"HelsinkiSpecialStd", "OpusSpecialStd"},
      {"OpusFiguredBassStd", "OpusFiguredBassStd"},
      {"OpusChordsSansStd", "OpusChordsStd"},
      {"Opus capella3", "OpusStd"},
      {"HelsinkiStd", "HelsinkiStd"},
      {"MScore capella3", "capella3"},
      {"capella3Regular", "capella3"},
      {"MScore", "MScore"},
      {"Gootville", "Gootville"},
      {"MuseJazz", "MuseJazz"},
      {"Leipzig", "Leipzig"},
      {"Arial", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(template_font_for(c.name).value_or(""), c.font) << c.name;
}

TEST(OutlineTemplates, AWholeRestOnALineBelowIsAHalfRest) {
  Library empty = {{"TEMPLATES", false, {}}};
  struct Case {
    const char* what;
    float top, h;  // top in staff spaces below the top line at 100
    const char* want;
  };
  const Case cases[] = {
      {"hangs from the second line", 1.0f, 0.5f, "Rest(Whole)"},
      {"sits on the third line", 1.4f, 0.6f, "Rest(Half)"},
      {"halfway both ways", 1.25f, 0.5f, "Rest(Whole)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Blob b = blob(1.2f, c.h, 1, cells(128), false, 100 + c.top * 10);
    auto s = shape_of_unknown(b, "Arial", 1, 1, 10, 100, empty);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text(), c.want);
  }
}

TEST(OutlineTemplates, ProducersOfTemplateFonts) {
  struct Case {
    const char* font;
    const char* producer;
    bool want;
  };
  const Case cases[] = {
      {"Leland", "cairo 1.16", true},
      {"Leipzig", "Cairo", false},
      {"Leipzig", "cairo", true},
      {"Gonville-11", "x Skia/PDF", true},
      {"Bravura", "LilyPond", false},
      {"Bravura", "MuseScore 4", true},
      {"Emmentaler-20", "LilyPond 2.24", true},
      {"Emmentaler-", "LilyPond", false},
      {"abcm2ps", "abcm2ps-8.14", true},
      {"score", "SCORE 4", true},
      {"score", "x SCORE", false},
      {"tuxguitar", "iText 2", true},
      {"guitarpro", "Guitar Pro 7", true},
      {"guitarpro", "GuitarPro", true},
      {"guitarpro", "guitar pro", false},
  };
  for (const auto& c : cases) EXPECT_EQ(made_by(c.font, c.producer), c.want) << c.font << " / " << c.producer;
}

TEST(OutlineTemplates, ThePageVotesForItsFont) {
  const Symbol black = Symbol::head(Head::Black);
  // Each template font is reached by its own contour count; four contours match nothing.
  Library lib = {
      {"LEIPZIG",
       true,
       {tpl(black, 1.2f, 1.0f, 1, cells(2), "Emmentaler-20"), tpl(black, 1.2f, 1.0f, 2, cells(2), "Emmentaler-16")}},
      {"TEMPLATES", false, {tpl(black, 1.2f, 1.0f, 3, cells(2), "MScore")}}};
  std::vector<PageCandidate> page;
  for (int32_t contours : {1, 2, 1, 2, 3, 3, 3, 4, 4}) page.push_back({blob(1.2f, 1.0f, contours), 10});
  // The Emmentaler group has 4 votes, the later of its two equal entries leads it; twice 4 is
  // not more than the 9 candidates.
  EXPECT_EQ(page_font_in(page, "", true, 1, 1, lib), std::nullopt);
  // By LilyPond, a producer-table font counts three times.
  EXPECT_EQ(page_font_in(page, "LilyPond 2.24", false, 1, 1, lib), "Emmentaler-16");
  // Not by LilyPond and not any font: the producer rows are refused, MScore's 3 votes are too few.
  EXPECT_EQ(page_font_in(page, "Other", false, 1, 1, lib), std::nullopt);
  std::vector<PageCandidate> three(3, PageCandidate{blob(1.2f, 1.0f, 3), 10});
  EXPECT_EQ(page_font_in(three, "Other", false, 1, 1, lib), "MScore");
  EXPECT_EQ(page_font_in({}, "Other", false, 1, 1, lib), std::nullopt);
}

TEST(OutlineTemplates, AbcPagesAreKnownByHeadsAndAClef) {
  const Ink head = ink_hex("000000081c3e7e7e7e7e7c3810000000");
  const Ink clef = ink_hex("183c66666c38306070d8cccc7c0c0c78");
  Library lib = {{"ABCM2PS",
                  true,
                  {tpl(Symbol::clef(Clef::G), 2.4f, 6.6f, 3, clef, "abcm2ps"),
                   tpl(Symbol::head(Head::Black), 1.77f, 1.77f, 1, head, "abcm2ps")}}};
  // Page 1000 × 1000, staff space 6 page units: heads 10.62 high.
  auto head_at = [&](int k) {
    const float l = 0.1f + 0.02f * float(k), s = 1.77f * 6 / 1000;
    return Blob{l, 0.2f, l + s, 0.2f + s, head, 1, true};
  };
  const Blob g{0.05f, 0.18f, 0.05f + 2.4f * 6 / 1000, 0.18f + 6.6f * 6 / 1000, clef, 3, true};
  std::vector<Blob> seven, eight;
  for (int k = 0; k < 7; ++k) seven.push_back(head_at(k));
  eight = seven;
  eight.push_back(head_at(7));
  seven.push_back(g);
  EXPECT_FALSE(drawn_by_abcm2ps(seven, 1000, 1000, lib));
  EXPECT_FALSE(drawn_by_abcm2ps(eight, 1000, 1000, lib));
  eight.push_back(g);
  EXPECT_TRUE(drawn_by_abcm2ps(eight, 1000, 1000, lib));
  EXPECT_FALSE(drawn_by_abcm2ps(eight, 1000, 1000, Library{}));
}

TEST(OutlineTemplates, ChordRootsAndWholeNumbers) {
  const Symbol black = Symbol::head(Head::Black), two = Symbol::digit(2);
  Library lib = {
      {"TEMPLATES", false, {tpl(black, 1.2f, 1.0f, 1, cells(2), "F"), tpl(two, 1.0f, 1.6f, 2, cells(2), "F")}}};
  // A sharp-like candidate 1 × 2 spaces at x 100..110, y 100..120.
  const Blob sharp = blob(1.0f, 2.0f, 5, {}, false, 100, 100);
  const Blob letter = blob(1.5f, 2.0f, 6, {}, false, 100, 86);  // unrecognised, just left of it
  const Blob head = blob(1.2f, 1.0f, 1, {}, true, 105, 115);    // a head just right of it
  EXPECT_TRUE(after_a_root(sharp, {letter, sharp}, "F", 1, 1, 10, 100, lib));
  EXPECT_FALSE(after_a_root(sharp, {letter, sharp, head}, "F", 1, 1, 10, 100, lib));
  EXPECT_FALSE(after_a_root(sharp, {sharp}, "F", 1, 1, 10, 100, lib));
  EXPECT_FALSE(after_a_root(sharp, {}, "F", 1, 1, 10, 100, lib));
  // A digit with a recognised digit beside it is a whole number; with an unrecognised shape not.
  const Blob digit = blob(1.0f, 1.6f, 2, {}, true, 100, 100);
  const Blob next = blob(1.0f, 1.6f, 2, {}, true, 100, 112);
  const Blob odd = blob(1.0f, 1.6f, 7, {}, true, 100, 112);
  EXPECT_TRUE(whole_number(digit, {digit, next}, "F", 1, 1, 10, 100, lib));
  EXPECT_FALSE(whole_number(digit, {digit, odd}, "F", 1, 1, 10, 100, lib));
  EXPECT_TRUE(whole_number(digit, {}, "F", 1, 1, 10, 100, lib));
}

TEST(OutlineTemplates, TheProgramTablesHoldTheKnownRows) {
  const Library& lib = library();
  std::vector<std::string_view> names;
  for (const auto& t : lib) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"WIKIFONIA", "WIKIFONIA_MAESTRO", "LEIPZIG", "GONVILLE", "ABCM2PS",
                                                  "ABCM2PS_OLD", "TUXGUITAR", "GUITARPRO", "SCORE", "TEMPLATES"}));
  for (const auto& t : lib) EXPECT_EQ(t.producer, t.name != "TEMPLATES") << t.name;
  // Bravura's black head as its own template reads back through the font's name.
  const Ink bravura_head = ink_hex("0e1e3f3f7f7f7ffffffffefefefc7830");
  auto s = shape_of_unknown(blob(1.32f, 1.12f, 1, bravura_head), "Bravura", 1, 1, 10, 100);
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, Symbol::head(Head::Black));
  const Ink g_clef = ink_hex("240c0c2062a18d7b161e383040407020");
  auto m = classify(blob(2.67f, 7.04f, 4, g_clef), "Bravura", 1, 1, 10, 100);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->symbol, Symbol::clef(Clef::G));
  EXPECT_NEAR(m->offset, 7.8f, 1e-4);
  // The rows drawn from the Bravura font we have, without the quoted rows, name the quoted
  // shapes alike.
  Library drawn = lib;
  for (auto& t : drawn)
    std::erase_if(t.rows, [&](const OutlineTemplate& r) { return r.bitmap == bravura_head || r.bitmap == g_clef; });
  struct Quoted {
    Blob b;
    Symbol want;
  };
  const Quoted quoted[] = {{blob(1.32f, 1.12f, 1, bravura_head), Symbol::head(Head::Black)},
                           {blob(2.67f, 7.04f, 4, g_clef), Symbol::clef(Clef::G)}};
  for (const auto& q : quoted) {
    auto got = classify(q.b, "Bravura", 1, 1, 10, 100, drawn);
    ASSERT_TRUE(got) << q.want.text();
    EXPECT_EQ(got->symbol, q.want);
  }
}

// LilyPond's pages draw their music with the Emmentaler fonts it embeds; the templates drawn from
// Debian's Emmentaler files name each such glyph's shape as its glyph name does. MuseScore's font
// is known only from the upright fixtures' own glyphs, at a staff space of a quarter of the text
// size: its glyphs on a page drawn sideways and turned upright read back through that page's
// staves.
TEST(OutlineTemplates, EngravedGlyphShapesMatchTheTemplatesOfTheirFonts) {
  for (const char* fixture :
       {"lilypond-tune.pdf", "lilypond-ten-pages.pdf", "lilypond-keys.pdf", "musescore-tune-turned.pdf"}) {
    auto pdf = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture(fixture)));
    ASSERT_TRUE(pdf.has_value()) << fixture;
    auto prims = pdf->page_made_by(0, pdf->producer(), true);
    auto scene = score_reader::page::PageScene::build(prims);
    ASSERT_FALSE(scene.staves.empty()) << fixture;
    const float w = prims.page_size.first, h = prims.page_size.second;
    std::size_t shapes = 0, named = 0;
    for (std::size_t k = 0; k < prims.glyphs.size() && k < prims.glyph_blobs.size(); ++k) {
      const auto& g = prims.glyphs[k];
      const auto& blob = prims.glyph_blobs[k];
      const Symbol want = classify_glyph(g);
      if (!blob || !templated(want)) continue;
      // The staff whose middle lies nearest the glyph.
      const float gy = h * (blob->top + blob->bottom) / 2;
      const auto* s = &scene.staves[0];
      for (const auto& t : scene.staves)
        if (std::fabs((t.top + t.bottom) / 2 - gy) < std::fabs((s->top + s->bottom) / 2 - gy)) s = &t;
      ++shapes;
      auto got = shape_of_unknown(*blob, g.font, w, h, s->space, s->top);
      if (got && *got == want)
        ++named;
      else
        ADD_FAILURE() << fixture << ": " << g.name.value_or("?") << " " << want.text() << " read as "
                      << (got ? got->text() : "nothing");
    }
    EXPECT_GT(shapes, 15u) << fixture;
    EXPECT_EQ(named, shapes) << fixture;
  }
}

// A page drawn by abcm2ps whose producer words were taken out is read as abcm2ps's again, known
// by its round heads and its clef; a page with glyphs keeps what it says.
TEST(OutlineTemplates, UnlabelledAbcPagesAreReadAsAbcm2ps) {
  struct Case {
    const char* fixture;
    bool keep_producer;  // the Creator goes either way
    const char* want;
  };
  const Case cases[] = {
      {"abcm2ps-staff-bars.pdf", false, "abcm2ps (unlabelled)"},
      {"abcm2ps-staff-bars.pdf", true, "abcm2ps (unlabelled) · GPL Ghostscript 10.00.0"},
      {"abcm2ps-marks.pdf", false, "abcm2ps (unlabelled)"},
      {"lilypond-tune.pdf", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    auto bytes = test_pdf::read_file(test_pdf::fixture(c.fixture));
    QPDF q;
    q.processMemoryFile(c.fixture, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto info = q.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
      if (!c.keep_producer) info.removeKey("/Producer");
      info.removeKey("/Creator");
    }
    q.getRoot().removeKey("/Metadata");
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    auto buffer = w.getBufferSharedPointer();
    auto pdf = score_reader::pdf::ScorePdf::load(std::span(buffer->getBuffer(), buffer->getSize()));
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(pdf->page(0).producer, c.want);
  }
}

// abcm2ps paints its clefs, heads, accidentals, flags and rests as filled shapes; the rows our
// generator drew from its own pages name them through the "abcm2ps" template font, and the vote
// over a page's head-like shapes names that font.
TEST(OutlineTemplates, Abcm2psShapesReadThroughItsTables) {
  struct Case {
    const char* pdf;
    std::vector<Symbol> want;
  };
  const Case cases[] = {
      {"abcm2ps-bass.pdf", {Symbol::clef(Clef::F), Symbol::head(Head::Black)}},
      {"abcm2ps-keys.pdf",
       {Symbol::clef(Clef::G), Symbol::accidental(Accidental::Sharp), Symbol::accidental(Accidental::Flat),
        Symbol::accidental(Accidental::Natural), Symbol::head(Head::Half)}},
      {"abcm2ps-tune.pdf", {Symbol::clef(Clef::G), Symbol::head(Head::Black)}},
      {"abcm2ps-ties.pdf", {Symbol::head(Head::Whole)}},
      {"abcm2ps-meters.pdf", {Symbol::flag(true, 1), Symbol::flag(false, 1)}},
      {"abcm2ps-upbeat.pdf", {Symbol::flag(true, 1)}},
      {"../fixtures/abcm2ps-staff-bars.pdf", {Symbol::rest(Value::Quarter), Symbol::rest(Value::Eighth)}},
      // Both pieces of a flag of two (abcm2ps fills each flag on its own) name the flag of two.
      {"../fixtures/abcm2ps-signs.pdf",
       {Symbol::clef(Clef::C), Symbol::unit(SymbolKind::CommonTime), Symbol::flag(true, 2), Symbol::flag(false, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf);
    auto pdf = score_reader::pdf::ScorePdf::load(
        test_pdf::read_file(std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/corpus/" + c.pdf));
    ASSERT_TRUE(pdf.has_value());
    auto prims = pdf->page(0);
    auto scene = score_reader::page::PageScene::build(prims);
    ASSERT_FALSE(scene.staves.empty());
    const float w = prims.page_size.first, h = prims.page_size.second;
    std::vector<Symbol> seen;
    std::vector<PageCandidate> heads;
    for (const Blob& b : prims.blobs) {
      auto k = scene.staff_near(b.left * w, (b.top + b.bottom) / 2 * h, 6, 3, 2);
      if (!k) continue;
      const auto& s = scene.staves[*k];
      if (auto m = classify(b, "abcm2ps", w, h, s.space, s.top)) {
        EXPECT_EQ(m->font, "abcm2ps");
        seen.push_back(m->symbol);
        if (m->symbol.is(SymbolKind::Head)) heads.push_back({b, s.space});
      }
    }
    for (const Symbol& s : c.want) EXPECT_NE(std::find(seen.begin(), seen.end(), s), seen.end()) << s.text();
    EXPECT_EQ(page_font_in(heads, prims.producer, false, w, h).value_or("none"), "abcm2ps");
  }
  // The generated rows keep to the symbols each abcm2ps table may hold.
  for (const auto& t : library()) {
    if (t.name != "ABCM2PS" && t.name != "ABCM2PS_OLD") continue;
    for (const auto& r : t.rows) {
      const Symbol s = r.symbol;
      const bool kept = t.name == "ABCM2PS" ? s.is(SymbolKind::Accidental) || s == Symbol::clef(Clef::G) ||
                                                  s.is(SymbolKind::Flag) || s.is(SymbolKind::Head) ||
                                                  s == Symbol::rest(Value::Eighth) || s == Symbol::rest(Value::Quarter)
                                            : s.is(SymbolKind::Accidental) || s.is(SymbolKind::Clef) ||
                                                  s.is(SymbolKind::CommonTime) || s == Symbol::head(Head::Whole);
      EXPECT_TRUE(kept) << t.name << " " << s.text();
      EXPECT_EQ(r.font, "abcm2ps");
    }
  }
}
