// Prints the drawing primitives of a score PDF's pages: every list of the page record with its
// entries, or with --counts only how many each list holds; with --scene, the page scene built
// from them (staves with their lines, systems, beams, marks on staves, tuplets, voltas, ottavas).
//   tessaline_score_dump [--counts | --scene] file.pdf [page-number ...]
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/symbols/prints.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/tools/score_dump.hpp"

using score_dump::Measured;
using score_reader::primitives::PagePrimitives;

namespace {

// Corners print in their stored order, unsorted, so the output also shows which corner the record
// puts first.
std::string quad(const score_reader::primitives::Quad& q) {
  return fmt::format("({:.4f},{:.4f}) ({:.4f},{:.4f}) ({:.4f},{:.4f}) ({:.4f},{:.4f})", q[0].first, q[0].second,
                     q[1].first, q[1].second, q[2].first, q[2].second, q[3].first, q[3].second);
}

std::string rect(const score_reader::Rect& r) {
  return fmt::format("{:.4f} {:.4f} {:.4f} {:.4f}", r.left, r.top, r.right, r.bottom);
}

// The labels differ from the field names in places: thick_vlines counts vline_widths, circles
// round_shapes, small_boxes enclosures, named_boxes string_boxes and shapes blobs. The
// h_thickness, v_thickness and images numbers appear only here, as entries prints no lines for
// them.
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

// Which rule gave a glyph its symbol: the user's override, the prints table (the glyph carries
// the key of the table's row for its outline), or its font's own tables by name, character or
// code, the character coming from the glyph's measures where the font gave none.
std::string identified_by(const score_reader::primitives::MusicGlyph& g, std::optional<uint64_t> print,
                          const Measured& measured) {
  using namespace score_reader::symbols;
  // A glyph without a symbol has to leave first, because the last return would otherwise credit it
  // to its code. From here on the first test that matches gives the answer, so the order of the
  // tests matters.
  if (classify_glyph(g).is(SymbolKind::Unknown)) return "nothing";
  if (g.name && g.name->starts_with(kOverridePrefix)) return "user override";
  // Having a print is not enough. The row found for it counts only if the glyph also carries the
  // row's code, character and name. A row without a character is compared as 0xFFFFFFFF, the value
  // a glyph holds when it has none.
  if (print)
    if (const KnownGlyph* k = glyph_prints().find(g.font, *print);
        k && k->code == g.code && k->unicode.value_or(0xFFFFFFFFu) == g.unicode && k->name == g.name)
      return "glyph print";
  // These families return before the name and character tests below, so a name or character on
  // their glyphs does not change the answer. Other families go on.
  switch (family(g.font)) {
    case FontFamily::Capella: return "capella byte and width";
    case FontFamily::MusixTex:
    case FontFamily::Mup: return "code";
    default: break;
  }
  if (g.font.starts_with("tef")) return "code and width";
  // A Feta glyph with a name is put down to that name even when it has a character. In other fonts
  // the name is reported only when there is no character.
  if (g.name && (family(g.font) == FontFamily::Feta || g.unicode == 0xFFFFFFFFu)) return "glyph name";
  // This lookup must come before the plain character test: a measured glyph has a character too
  // and would be reported as "character". Font, code and character must all match the set's entry.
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
  // arc_bands runs parallel to arcs but may be shorter; an arc without an entry prints band 0.
  for (std::size_t i = 0; i < p.arcs.size(); ++i) {
    const auto& a = p.arcs[i];
    fmt::print("  arc {:.4f} {:.4f} {:.4f} {:.4f} tips {:.4f} {:.4f} start {:.4f} band {}\n", a.left, a.top, a.right,
               a.bottom, a.left_tip_y, a.right_tip_y, a.start_y, i < p.arc_bands.size() ? p.arc_bands[i].size() : 0);
  }
  for (const auto& r : p.enclosures) fmt::print("  small_box {}\n", rect(r));
  // text_italic, text_unmapped and word_spans are indexed with the text's own index and no length
  // test, so each must hold at least as many entries as texts. Code that adds a text has to add to
  // all of them.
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
    // Two conditions guard each print: the list may end before the glyphs do, and an entry within
    // it may be empty. The same holds for glyph_blobs below.
    if (i < p.glyph_prints.size() && p.glyph_prints[i]) print = fmt::format(" print {:016x}", *p.glyph_prints[i]);
    if (i < p.glyph_blobs.size() && p.glyph_blobs[i])
      print += fmt::format(" shape ink {} contours {}", p.glyph_blobs[i]->ink.count(), p.glyph_blobs[i]->subpaths);
    std::optional<uint64_t> glyph_print;
    if (i < p.glyph_prints.size()) glyph_print = p.glyph_prints[i];
    // The code point is padded to at least four hex digits, so a glyph without a character shows
    // as U+FFFFFFFF.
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

}  // namespace

// Exit codes: 2 when no file is named, 1 when the file cannot be opened or loaded or a page does
// not exist, 0 otherwise.
int main(int argc, char** argv) {
  bool only_counts = false, show_scene = false;
  std::string file;
  std::vector<std::size_t> pages;
  // Options may stand anywhere. The first argument that is not one of the two options is the file,
  // and the later ones are page numbers. Text that is no number becomes 0 through strtoul and is
  // refused in the page loop, while "3x" reads as 3.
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
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. The bytes stay in memory because measured_codes parses them again for each page
  // listed in full.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) {
    std::fprintf(stderr, "%s\n", pdf.error().c_str());
    return 1;
  }
  if (pages.empty())
    for (std::size_t i = 1; i <= pdf->page_count(); ++i) pages.push_back(i);
  // Pages print in the order given, and a repeated number prints again. A bad number ends the run
  // only when its turn comes, after the pages before it are printed.
  for (std::size_t n : pages) {
    // Page numbers count from 1 here but from 0 in the calls below; 0 must be refused, since n - 1
    // would wrap around to a huge index.
    if (n == 0 || n > pdf->page_count()) {
      std::fprintf(stderr, "There is no page %zu; the file has %zu.\n", n, pdf->page_count());
      return 1;
    }
    PagePrimitives p = pdf->page(n - 1);
    fmt::print("page {} size {:.2f} x {:.2f} producer \"{}\"\n", n, p.page_size.first, p.page_size.second, p.producer);
    // With both options given, --scene wins, as the counts are skipped along with the entries.
    if (show_scene) {
      score_dump::scene(p);
      continue;
    }
    counts(p);
    // The measured codes only serve the "by" part of the glyph lines, so the second parse of the
    // file is skipped for --counts.
    if (!only_counts) entries(p, score_dump::measured_codes(bytes, n - 1));
  }
  return 0;
}
