// Prints the drawing primitives of a score PDF's pages: every list of the page record with its
// entries, or with --counts only how many each list holds; with --scene, the page scene built
// from them (staves with their lines, systems, beams, marks on staves, tuplets, voltas, ottavas).
//   tessaline_score_dump [--counts | --scene] file.pdf [page-number ...]
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "score_reader/src/pdf/fonts/code_maps.hpp"
#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/fonts/to_unicode.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/layout.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/prints.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "score_reader/src/symbols/drawn.hpp"
#include "score_reader/src/symbols/templates.hpp"
#include "score_reader/src/symbols/classify.hpp"

using score_reader::primitives::PagePrimitives;

namespace {

std::string quad(const score_reader::primitives::Quad& q) {
  return fmt::format("({:.4f},{:.4f}) ({:.4f},{:.4f}) ({:.4f},{:.4f}) ({:.4f},{:.4f})", q[0].first, q[0].second,
                     q[1].first, q[1].second, q[2].first, q[2].second, q[3].first, q[3].second);
}

std::string rect(const score_reader::Rect& r) {
  return fmt::format("{:.4f} {:.4f} {:.4f} {:.4f}", r.left, r.top, r.right, r.bottom);
}

void counts(const PagePrimitives& p) {
  fmt::print(
      "  hlines {}\n  vlines {}\n  thick_vlines {}\n  h_thickness {}\n  v_thickness {}\n  circles {}\n"
      "  tall_curves {}\n  arcs {}\n  small_boxes {}\n  text_runs {}\n  named_boxes {}\n  beams {}\n"
      "  painted_out {}\n  glyphs {}\n  shapes {}\n  hooks {}\n  wedge_triangles {}\n  wedge_pairs {}\n"
      "  images {}\n",
      p.hlines.size(), p.vlines.size(), p.vline_widths.size(), p.hline_sizes.size(), p.vline_sizes.size(),
      p.round_shapes.size(), p.tall_curves.size(), p.arcs.size(), p.enclosures.size(), p.texts.size(),
      p.string_boxes.size(), p.beams.size(), p.painted_out.size(), p.glyphs.size(), p.blobs.size(), p.hooks.size(),
      p.filled_wedges.size(), p.wedges.size(), p.image_count);
}

// The codes of a page's two-byte fonts whose characters came from their glyph measures alone
// (neither ToUnicode nor glyph names gave one): font name, code, character.
using Measured = std::set<std::tuple<std::string, uint32_t, uint32_t>>;

void measured_fonts(QPDFObjectHandle resources, Measured& out, int depth) {
  namespace fonts = score_reader::pdf::fonts;
  if (depth > 8 || !resources.isDictionary()) return;
  QPDFObjectHandle font_dict = resources.getKey("/Font");
  if (font_dict.isDictionary())
    for (const std::string& key : font_dict.getKeys()) {
      QPDFObjectHandle font = font_dict.getKey(key);
      if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) continue;
      fonts::FontInfo f = fonts::font_info(font);
      fonts::FontInfo bare = f;
      bare.unicode.clear();
      fonts::type0_outline_unicode(bare, [](std::string_view name, const score_reader::symbols::OutlineSummary& m) {
        return score_reader::symbols::std_outline_glyph(name, m);
      });
      const auto given = fonts::cid_unicode(font);
      for (const auto& [code, c] : bare.unicode)
        if (!given.count(code) && f.unicode.count(code) && f.unicode.at(code) == c)
          out.insert({f.name, code, uint32_t(c)});
    }
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (xobjects.isDictionary())
    for (const std::string& key : xobjects.getKeys()) {
      QPDFObjectHandle x = xobjects.getKey(key);
      if (x.isStream() && x.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
        measured_fonts(x.getDict().getKey("/Resources"), out, depth + 1);
    }
}

Measured measured_codes(const std::vector<uint8_t>& bytes, std::size_t page) {
  Measured out;
  try {
    QPDF doc;
    doc.processMemoryFile("dump", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto pages = QPDFPageDocumentHelper(doc).getAllPages();
    if (page < pages.size()) measured_fonts(pages[page].getObjectHandle().getKey("/Resources"), out, 0);
  } catch (...) {}
  return out;
}

// Which rule gave a glyph its symbol: the user's override, the prints table (the glyph carries
// the key of the table's row for its outline), or its font's own tables by name, character or
// code, the character coming from the glyph's measures where the font gave none.
std::string identified_by(const score_reader::primitives::MusicGlyph& g, std::optional<uint64_t> print,
                          const Measured& measured) {
  using namespace score_reader::symbols;
  if (classify_glyph(g).is(SymbolKind::Unknown)) return "nothing";
  if (g.name && g.name->starts_with(kOverridePrefix)) return "user override";
  if (print)
    if (const KnownGlyph* k = glyph_prints().find(g.font, *print);
        k && k->code == g.code && k->unicode.value_or(0xFFFFFFFFu) == g.unicode && k->name == g.name)
      return "glyph print";
  switch (family(g.font)) {
    case FontFamily::Capella: return "capella byte and width";
    case FontFamily::MusixTex:
    case FontFamily::Mup: return "code";
    default: break;
  }
  if (g.font.starts_with("tef")) return "code and width";
  if (g.name && (family(g.font) == FontFamily::Feta || g.unicode == 0xFFFFFFFFu)) return "glyph name";
  if (measured.count({g.font, g.code, g.unicode})) return "character from glyph measures";
  if (g.unicode != 0xFFFFFFFFu) return "character";
  return "code";
}

void entries(const PagePrimitives& p, const Measured& measured) {
  for (const auto& l : p.hlines) fmt::print("  hline y {:.4f} x {:.4f} {:.4f}\n", l.y, l.x0, l.x1);
  for (const auto& l : p.vlines) fmt::print("  vline x {:.4f} y {:.4f} {:.4f}\n", l.x, l.y0, l.y1);
  for (const auto& [l, w] : p.vline_widths)
    fmt::print("  thick_vline x {:.4f} y {:.4f} {:.4f} width {:.3f}\n", l.x, l.y0, l.y1, w);
  for (const auto& r : p.round_shapes) fmt::print("  circle {}\n", rect(r));
  for (const auto& r : p.tall_curves) fmt::print("  tall_curve {}\n", rect(r));
  for (std::size_t i = 0; i < p.arcs.size(); ++i) {
    const auto& a = p.arcs[i];
    fmt::print("  arc {:.4f} {:.4f} {:.4f} {:.4f} tips {:.4f} {:.4f} start {:.4f} band {}\n", a.left, a.top, a.right,
               a.bottom, a.left_tip_y, a.right_tip_y, a.start_y, i < p.arc_bands.size() ? p.arc_bands[i].size() : 0);
  }
  for (const auto& r : p.enclosures) fmt::print("  small_box {}\n", rect(r));
  for (std::size_t i = 0; i < p.texts.size(); ++i) {
    const auto& t = p.texts[i];
    fmt::print("  text \"{}\" {:.4f} {:.4f} {:.4f} {:.4f} size {:.4f}{}{} words {}\n", t.text, t.left, t.top, t.right,
               t.bottom, t.size, p.text_italic[i] ? " italic" : "", p.text_unmapped[i] ? " no-unicode" : "",
               p.word_spans[i].size());
  }
  for (const auto& [font, r] : p.string_boxes) fmt::print("  named_box \"{}\" {}\n", font, rect(r));
  for (const auto& q : p.beams) fmt::print("  beam {}\n", quad(q));
  for (const auto& q : p.painted_out) fmt::print("  painted_out {}\n", quad(q));
  for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
    const auto& g = p.glyphs[i];
    std::string print;
    if (i < p.glyph_prints.size() && p.glyph_prints[i]) print = fmt::format(" print {:016x}", *p.glyph_prints[i]);
    if (i < p.glyph_blobs.size() && p.glyph_blobs[i])
      print += fmt::format(" shape ink {} contours {}", p.glyph_blobs[i]->ink.count(), p.glyph_blobs[i]->subpaths);
    std::optional<uint64_t> glyph_print;
    if (i < p.glyph_prints.size()) glyph_print = p.glyph_prints[i];
    fmt::print("  glyph \"{}\" {} U+{:04X} code {} x {:.4f} y {:.4f} size {:.4f} width {:.4f} {} by {}{}\n", g.font,
               g.name ? *g.name : std::string("-"), g.unicode, g.code, g.x, g.y, g.size, g.width,
               score_reader::symbols::classify_glyph(g).text(), identified_by(g, glyph_print, measured), print);
  }
  for (const auto& b : p.blobs)
    fmt::print("  shape {:.4f} {:.4f} {:.4f} {:.4f} ink {} contours {}{}\n", b.left, b.top, b.right, b.bottom,
               b.ink.count(), b.subpaths, b.curved ? " curved" : "");
  for (const auto& h : p.hooks)
    fmt::print("  hook y {:.4f} x {:.4f} {:.4f} tip {:.4f} {:.4f}\n", h.y, h.x0, h.x1, h.tip_x, h.tip_y);
  for (const auto& t : p.filled_wedges)
    fmt::print("  wedge_triangle ({:.4f},{:.4f}) ({:.4f},{:.4f}) ({:.4f},{:.4f})\n", t[0].first, t[0].second,
               t[1].first, t[1].second, t[2].first, t[2].second);
  for (const auto& q : p.wedges) fmt::print("  wedge_pair {}\n", quad(q));
}

// On a page that draws its music as shapes: the font its shapes' vote names, and each shape by its
// staff with the symbol and the rule that named it (a template of a font, the size rules of the
// templates, the size of heads and dots, or the outline of rests, flags and parentheses).
void drawn_shapes(const PagePrimitives& p, const score_reader::page::PageScene& sc) {
  using namespace score_reader;
  if (!p.glyphs.empty() || p.blobs.empty()) return;
  const std::optional<std::string> font = staff_reading::page_outline_font(sc);
  fmt::print("  outline_font {}\n", font ? *font : "none");
  const float w = sc.page_size.first, h = sc.page_size.second;
  for (const auto& b : symbols::drawn::distinct(p.blobs)) {
    const float x0 = b.left * w, cy = (b.top + b.bottom) / 2 * h;
    auto k = sc.staff_near(x0, cy, 6, 3, 2);
    if (!k) continue;
    const auto& s = sc.staves[*k];
    std::string by;
    symbols::Symbol sym;
    if (auto m = font ? symbols::outline::classify(b, *font, w, h, s.space, s.top) : std::nullopt) {
      sym = m->symbol;
      by = m->font.empty() ? "template size rule" : "template " + m->font;
    } else if (sym = symbols::drawn::classify_blob(b, w, h, s.space, 1.2f, 0.95f);
               sym.is_note_head() || sym.is(symbols::SymbolKind::Dot)) {
      by = "size";
    } else {
      const symbols::drawn::StaffFrame frame{s.top, s.bottom, s.left, s.space};
      sym = symbols::drawn::classify_outlined(b, frame, p.producer, w, h);
      by = sym.is(symbols::SymbolKind::Unknown) ? "nothing" : "outline";
    }
    fmt::print("  drawn staff {} x {:.2f} y {:.2f} {} by {}\n", *k, x0, cy, sym.text(), by);
  }
}

void scene(const PagePrimitives& p) {
  using namespace score_reader;
  auto sc = page::PageScene::build(p);
  auto systems = sc.systems();
  std::size_t system_count = systems.empty() ? 0 : systems.back() + 1;
  fmt::print(
      "  staves {}\n  systems {}\n  tab_sets {}\n  beams {}\n  tokens {}\n  tuplets {}\n  voltas {}\n"
      "  ottavas {}\n",
      sc.staves.size(), system_count, sc.tab_sets.size(), sc.beams.size(), sc.tokens.size(), sc.tuplets.size(),
      sc.voltas.size(), sc.ottavas.size());
  for (std::size_t k = 0; k < sc.staves.size(); ++k) {
    const auto& s = sc.staves[k];
    std::size_t marks = 0;
    for (const auto& m : sc.marks) marks += m.staff == k;
    auto name = staff_groups::staff_name(p, s, sc.page_size.first, sc.page_size.second);
    fmt::print(
        "  staff {} system {} lines {} top {:.2f} bottom {:.2f} left {:.2f} right {:.2f} space {:.3f} marks {}{}\n", k,
        systems[k], s.lines, s.top, s.bottom, s.left, s.right, s.space, marks,
        name ? fmt::format(" name \"{}\"", *name) : "");
  }
  // Brace groups from LilyPond's brace glyphs, whose origin is the brace's middle; spans and
  // centres in points, with the first staff's space.
  std::vector<std::pair<float, float>> spans;
  for (const auto& s : sc.staves) spans.push_back({s.top, s.bottom});
  std::vector<float> centres;
  for (const auto& g : p.glyphs)
    if (g.font.find("Brace") != std::string::npos) centres.push_back(g.y * sc.page_size.second);
  if (!sc.staves.empty())
    for (auto [first, end] : staff_groups::brace_groups(spans, {}, sc.staves[0].space, centres))
      if (end - first > 1) fmt::print("  group staves {}..{}\n", first, end - 1);
  for (const auto& s : sc.tab_sets)
    fmt::print("  tab_set top {:.2f} bottom {:.2f} left {:.2f} right {:.2f} space {:.3f}\n", s.top, s.bottom, s.left,
               s.right, s.space);
  for (const auto& b : sc.beams)
    fmt::print("  beam {:.2f},{:.2f} {:.2f},{:.2f} thickness {:.2f}\n", b.x0, b.y0, b.x1, b.y1, b.thickness);
  for (const auto& t : sc.tuplets)
    fmt::print("  tuplet {}{} at {:.2f},{:.2f} staff {} over {:.2f}..{:.2f}{}{}\n", t.actual,
               t.known ? fmt::format(":{}", t.normal) : "", t.at.first, t.at.second, t.staff, t.from, t.to,
               t.beam ? " beam" : " bracket", t.above ? " above" : " below");
  for (const auto& v : sc.voltas)
    fmt::print("  volta {} {:.2f}..{:.2f} top {:.2f} staff {}{}\n", fmt::join(v.passes, ","), v.x0, v.x1, v.top,
               v.staff, v.closed ? " closed" : "");
  for (const auto& o : sc.ottavas)
    fmt::print("  ottava {} {:.2f}..{:.2f} staff {}\n", o.shift ? fmt::format("{:+}", *o.shift) : "?", o.x0, o.x1,
               o.staff);
  for (const auto& t : sc.tokens)
    fmt::print("  token \"{}\" {:.2f} {:.2f} {:.2f} {:.2f} size {:.2f}{}\n", t.text, t.x0, t.top, t.x1, t.bottom,
               t.size, t.glyph ? " glyph" : "");
  drawn_shapes(p, sc);
}

}  // namespace

int main(int argc, char** argv) {
  bool only_counts = false, show_scene = false;
  std::string file;
  std::vector<std::size_t> pages;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--counts")
      only_counts = true;
    else if (a == "--scene")
      show_scene = true;
    else if (file.empty())
      file = a;
    else
      pages.push_back(std::strtoul(a.c_str(), nullptr, 10));
  }
  if (file.empty()) {
    std::fprintf(stderr, "Usage: tessaline_score_dump [--counts | --scene] file.pdf [page-number ...]\n");
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Could not open %s.\n", file.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) {
    std::fprintf(stderr, "%s\n", pdf.error().c_str());
    return 1;
  }
  if (pages.empty())
    for (std::size_t i = 1; i <= pdf->page_count(); ++i) pages.push_back(i);
  for (std::size_t n : pages) {
    if (n == 0 || n > pdf->page_count()) {
      std::fprintf(stderr, "There is no page %zu; the file has %zu.\n", n, pdf->page_count());
      return 1;
    }
    PagePrimitives p = pdf->page(n - 1);
    fmt::print("page {} size {:.2f} x {:.2f} producer \"{}\"\n", n, p.page_size.first, p.page_size.second, p.producer);
    if (show_scene) {
      scene(p);
      continue;
    }
    counts(p);
    if (!only_counts) entries(p, measured_codes(bytes, n - 1));
  }
  return 0;
}
