// The page dump's page scene (score_dump.hpp).
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/scene/layout.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "score_reader/src/symbols/drawn.hpp"
#include "score_reader/src/symbols/templates.hpp"
#include "score_reader/tools/score_dump.hpp"

namespace score_dump {

using score_reader::primitives::PagePrimitives;

namespace {

// On a page that draws its music as shapes: the font its shapes' vote names, and each shape by its
// staff with the symbol and the rule that named it (a template of a font, the size rules of the
// templates, the size of heads and dots, or the outline of rests, flags and parentheses).
void drawn_shapes(const PagePrimitives& p, const score_reader::page::PageScene& sc) {
  using namespace score_reader;
  // A page with even one glyph counts as set in fonts, and the whole section, its outline_font
  // line included, is left out.
  if (!p.glyphs.empty() || p.blobs.empty()) return;
  const std::optional<std::string> font = staff_reading::page_outline_font(sc);
  fmt::print("  outline_font {}\n", font ? *font : "none");
  const float w = sc.page_size.first, h = sc.page_size.second;
  for (const auto& b : symbols::drawn::distinct(p.blobs)) {
    // Shape edges are fractions of the page; multiplying by the page size brings them to the units
    // of the staves. The place used is the left edge and the vertical middle.
    const float x0 = b.left * w, cy = (b.top + b.bottom) / 2 * h;
    // Shapes with no staff near them are skipped without a line, so fewer lines than blobs is
    // normal.
    auto k = sc.staff_near(x0, cy, 6, 3, 2);
    if (!k) continue;
    const auto& s = sc.staves[*k];
    std::string by;
    symbols::Symbol sym;
    // The rules run from the most specific to the loosest. A template match is tried only when the
    // page's font is known. The size rule then assigns sym inside its condition, but is accepted
    // only for note heads and dots; for anything else the last branch overwrites sym with the
    // outline's answer.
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

}  // namespace

void scene(const PagePrimitives& p) {
  using namespace score_reader;
  // The systems list holds one system number per staff, and the last number plus one is taken as
  // the count. This relies on numbers that start at 0 and rise down the list: staves numbered 0,
  // 0, 1 make 2 systems.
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
    // The comparison adds 1 or 0, so this counts the marks whose staff is k.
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
  // The spans keep the order of the staves, so the indices that brace_groups returns can be
  // printed as staff numbers.
  for (const auto& s : sc.staves) spans.push_back({s.top, s.bottom});
  std::vector<float> centres;
  for (const auto& g : p.glyphs)
    if (g.font.find("Brace") != std::string::npos) centres.push_back(g.y * sc.page_size.second);
  // The test protects the access to staves[0]. A group's end lies one past its last staff: first 0
  // and end 2 print as 0..1, and a group of a single staff is not printed.
  if (!sc.staves.empty())
    for (auto [first, end] : staff_groups::brace_groups(spans, {}, sc.staves[0].space, centres))
      if (end - first > 1) fmt::print("  group staves {}..{}\n", first, end - 1);
  for (const auto& s : sc.tab_sets)
    fmt::print("  tab_set top {:.2f} bottom {:.2f} left {:.2f} right {:.2f} space {:.3f}\n", s.top, s.bottom, s.left,
               s.right, s.space);
  for (const auto& b : sc.beams)
    fmt::print("  beam {:.2f},{:.2f} {:.2f},{:.2f} thickness {:.2f}\n", b.x0, b.y0, b.x1, b.y1, b.thickness);
  // The second number of the ratio appears only when it is known: "3:2" then, otherwise just "3".
  for (const auto& t : sc.tuplets)
    fmt::print("  tuplet {}{} at {:.2f},{:.2f} staff {} over {:.2f}..{:.2f}{}{}\n", t.actual,
               t.known ? fmt::format(":{}", t.normal) : "", t.at.first, t.at.second, t.staff, t.from, t.to,
               t.beam ? " beam" : " bracket", t.above ? " above" : " below");
  for (const auto& v : sc.voltas)
    fmt::print("  volta {} {:.2f}..{:.2f} top {:.2f} staff {}{}\n", fmt::join(v.passes, ","), v.x0, v.x1, v.top,
               v.staff, v.closed ? " closed" : "");
  // The shift is printed with its sign, as in +1 or -1, and a question mark stands for an ottava
  // whose shift was not found.
  for (const auto& o : sc.ottavas)
    fmt::print("  ottava {} {:.2f}..{:.2f} staff {}\n", o.shift ? fmt::format("{:+}", *o.shift) : "?", o.x0, o.x1,
               o.staff);
  for (const auto& t : sc.tokens)
    fmt::print("  token \"{}\" {:.2f} {:.2f} {:.2f} {:.2f} size {:.2f}{}\n", t.text, t.x0, t.top, t.x1, t.bottom,
               t.size, t.glyph ? " glyph" : "");
  drawn_shapes(p, sc);
}

}  // namespace score_dump
