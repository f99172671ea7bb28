// Writes the Bravura outline rows that name glyphs of a Bravura copy embedded without usable
// characters by their measures: for every glyph of the font file whose SMuFL code point the
// family rules know, its contour count, box (the extremes of its curves, rounded to whole font
// units) and advance, as a TrueType copy of the font would carry them. Glyphs without ink are left
// out, and so is a glyph with the contour count of an earlier glyph (in SMuFL's order) of another
// symbol whose box and advance lie within twice the matching tolerance of its own: measures cannot
// tell the two apart, and the earlier glyph keeps the row (a black note head, not the triangle
// head of the same size; a dot and a repeat dot alike count as two symbols here, and the dot keeps
// the row). The output is the text of score_reader/src/symbols/outline_rows.inc.
//   tessaline_outline_rows bravura.otf > outline_rows.inc
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/glyph_measures.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace {

using score_reader::pdf::fonts::Seg;
using score_reader::pdf::fonts::SegKind;

struct Box {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
  void add(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y);
    x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
};

// The points of one cubic coordinate where its derivative is zero, inside (0, 1).
std::vector<double> extremes(double p0, double p1, double p2, double p3) {
  const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  std::vector<double> t;
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) t.push_back(-c / b);
  } else {
    const double d = b * b - 4 * a * c;
    if (d >= 0) {
      t.push_back((-b + std::sqrt(d)) / (2 * a));
      t.push_back((-b - std::sqrt(d)) / (2 * a));
    }
  }
  std::erase_if(t, [](double v) { return !(v > 0 && v < 1); });
  return t;
}

double cubic(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

struct Measure {
  int contours = 0;
  Box box;
};

Measure measure(const std::vector<Seg>& segs) {
  Measure m;
  double x = 0, y = 0;
  bool drawn = false;  // the contour begun by the last move has a segment
  auto close_contour = [&] {
    if (drawn) ++m.contours;
    drawn = false;
  };
  double sx = 0, sy = 0;
  for (const Seg& s : segs) {
    switch (s.kind) {
      case SegKind::Move:
        close_contour();
        x = sx = s.v[0], y = sy = s.v[1];
        break;
      case SegKind::Line:
        if (!drawn) m.box.add(sx, sy);
        drawn = true;
        x = s.v[0], y = s.v[1];
        m.box.add(x, y);
        break;
      case SegKind::Curve: {
        if (!drawn) m.box.add(sx, sy);
        drawn = true;
        const double x3 = s.v[4], y3 = s.v[5];
        for (double t : extremes(x, s.v[0], s.v[2], x3)) m.box.add(cubic(x, s.v[0], s.v[2], x3, t), y3);
        for (double t : extremes(y, s.v[1], s.v[3], y3)) m.box.add(x3, cubic(y, s.v[1], s.v[3], y3, t));
        // Only the extreme coordinate counts; the other one is a point of the box already.
        m.box.x0 = std::min(m.box.x0, x3), m.box.x1 = std::max(m.box.x1, x3);
        m.box.y0 = std::min(m.box.y0, y3), m.box.y1 = std::max(m.box.y1, y3);
        x = x3, y = y3;
        break;
      }
      case SegKind::Close: close_contour(); break;
    }
  }
  close_contour();
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace score_reader;
  if (argc != 2) {
    std::fprintf(stderr, "Usage: tessaline_outline_rows bravura.otf\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  auto cff = pdf::fonts::Cff::parse(bytes);
  auto tables = pdf::fonts::truetype_tables(bytes);
  if (!cff || !tables || !tables->count("hhea") || !tables->count("hmtx") || !tables->count("head")) {
    std::fprintf(stderr, "%s: no CFF outlines with horizontal metrics\n", argv[1]);
    return 1;
  }
  const auto& hhea = tables->at("hhea");
  const auto& hmtx = tables->at("hmtx");
  const auto& head = tables->at("head");
  if (hhea.size() < 36 || head.size() < 52) return 1;
  const unsigned metrics = unsigned(hhea[34] << 8 | hhea[35]);
  const unsigned upem = unsigned(head[18] << 8 | head[19]);
  if (metrics == 0 || upem != 1000) {
    std::fprintf(stderr, "%s: expected 1000 units per em and horizontal metrics\n", argv[1]);
    return 1;
  }
  struct Candidate {
    std::array<long, 6> v;  // contours, box, advance
    symbols::Symbol symbol;
  };
  auto near = [](const Candidate& a, const Candidate& b) {
    bool n = a.v[0] == b.v[0];
    for (std::size_t i = 1; i < 6; ++i) n = n && std::labs(a.v[i] - b.v[i]) <= 4;
    return n;
  };
  auto is = [](const Candidate& a, symbols::SymbolKind k) { return a.symbol.is(k); };
  // Every glyph with a known symbol and ink, by code point.
  std::map<char32_t, Candidate> candidates;
  for (uint16_t gid = 1; gid < cff->glyph_count(); ++gid) {
    auto name = cff->sid_name(cff->charset(gid));
    if (!name || !name->starts_with("uni")) continue;
    auto c = symbols::glyph_name_char(*name);
    if (!c || *c < 0xE000 || *c > 0xF8FF || candidates.count(*c)) continue;
    const symbols::Symbol sym = symbols::classify_named("Bravura", *c, *c, std::nullopt);
    if (sym.is(symbols::SymbolKind::Unknown)) continue;
    auto segs = cff->outline(gid);
    if (!segs) continue;
    const Measure m = measure(*segs);
    if (m.contours == 0) continue;
    const std::size_t at = std::min<std::size_t>(gid, metrics - 1) * 4;
    if (at + 2 > hmtx.size()) continue;
    const unsigned advance = unsigned(hmtx[at] << 8 | hmtx[at + 1]);
    auto r = [](double v) { return long(std::lround(v)); };
    candidates[*c] = {{m.contours, r(m.box.x0), r(m.box.y0), r(m.box.x1), r(m.box.y1), long(advance)}, sym};
  }
  std::vector<Candidate> kept;
  std::map<char32_t, std::string> rows;
  for (const auto& [c, cand] : candidates) {
    // A repeat dot measured like an augmentation dot is left to the dot's row: a dot is read as a
    // repeat dot by its place beside a bar line, a repeat dot never as anything else.
    bool dot_twin = false;
    if (is(cand, symbols::SymbolKind::RepeatDot))
      for (const auto& [d, other] : candidates)
        dot_twin = dot_twin || (is(other, symbols::SymbolKind::Dot) && near(cand, other));
    const Candidate* twin = nullptr;
    for (const Candidate& k : kept)
      if (near(k, cand) && !(k.symbol == cand.symbol)) twin = &k;
    if (dot_twin || twin) {
      std::fprintf(stderr, "U+%04X %s left out: measured like %s\n", unsigned(c), cand.symbol.text().c_str(),
                   dot_twin ? "Dot" : twin->symbol.text().c_str());
      continue;
    }
    kept.push_back(cand);
    const auto& v = cand.v;
    rows[c] = fmt::format("{{\"\", {{{}, {}, {}, {}, {}, {}}}, 0x{:04X}}},  // {}", v[0], v[1], v[2], v[3], v[4], v[5],
                          unsigned(c), cand.symbol.text());
  }
  std::string out = "// The Bravura outline rows, written by scripts/fixtures/make-outline-rows; do not edit.\n";
  for (const auto& [c, line] : rows) out += line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fprintf(stderr, "%zu rows\n", rows.size());
  return 0;
}
