/*
 * Builds blank page readings, tells real bars from leftover stretches of staff, and derives two
 * page facts from music characters. not_a_bar works on a filled PageNotation, weighing its bars
 * against their staves and the page size. text_meter_of and overridden_of take the raw glyphs
 * instead and give the values of the page's text_meter and overridden fields.
 */
#include "score_reader/src/notation/page.hpp"

#include <cmath>

#include "score_reader/src/pdf/overrides.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::notation {

PageNotation::PageNotation() = default;
PageNotation::PageNotation(const PageNotation&) = default;
PageNotation::PageNotation(PageNotation&&) noexcept = default;
PageNotation& PageNotation::operator=(const PageNotation&) = default;
PageNotation& PageNotation::operator=(PageNotation&&) noexcept = default;
PageNotation::~PageNotation() = default;
bool operator==(const PageNotation&, const PageNotation&) = default;

PageNotation PageNotation::empty(float width, float height) {
  PageNotation p;
  p.size_pts = {width, height};
  return p;
}

bool PageNotation::not_a_bar(std::size_t i) const {
  if (i >= measures.size()) return false;
  const Measure& m = measures[i];
  if (m.staff >= staves.size()) return false;
  const Staff& s = staves[m.staff];
  // List order stands for order along the staff: an earlier bar of the same staff clears first, a
  // later one clears last, and a lone bar keeps both.
  bool first = true, last = true;
  for (std::size_t j = 0; j < measures.size(); ++j) {
    if (j == i || measures[j].staff != m.staff) continue;
    if (j < i) first = false;
    if (j > i) last = false;
  }
  if (!is_refusal(m.music, Unplayable::Empty)) return false;
  if (first && std::fabs(m.x0 - s.x0) < 0.0001f) return true;
  if (last && std::fabs(m.x1 - s.x1) < 0.0001f) return true;
  // Two bar lines drawn close with nothing between them inside a line (a tune's line of text
  // ending in a bar line that the next line opens with one too) part two bars, and hold none.
  const float staff_height = (s.bottom - s.top) * size_pts.second, width = (m.x1 - m.x0) * size_pts.first;
  // Fractions of width and of height only compare once turned into points. On a 600 by 800 page a
  // staff from 0.10 to 0.14 is 32 high: an empty inner bar from 0.50 to 0.52 is 12 wide and gives
  // true, one reaching 0.56 is 36 wide and gives false.
  return !first && !last && staff_height > 0 && width < staff_height;
}

bool text_meter_font(std::string_view font) {
  std::string f(font);
  // tolower is undefined for negative values, hence the cast of bytes above 127.
  for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto starts = [&](std::string_view p) { return f.rfind(p, 0) == 0; };
  if (starts("nwcv")) return true;
  if (f == "type3 mup") return true;
  if ((starts("texmusix") || starts("tex-musix")) && !starts("texmusixspx") && !starts("tex-musixspx")) return true;
  return false;
}

bool text_meter_of(const std::vector<primitives::MusicGlyph>& glyphs) {
  for (const auto& g : glyphs)
    if (text_meter_font(g.font)) return true;
  return false;
}

std::vector<Point> overridden_of(const std::vector<primitives::MusicGlyph>& glyphs) {
  constexpr std::string_view kPrefix = "tessaline-override:";
  std::vector<Point> out;
  for (const auto& g : glyphs) {
    if (!g.name) continue;
    std::string_view n = *g.name;
    // substr clamps its length, so a name shorter than the prefix just fails to match.
    if (n.substr(0, kPrefix.size()) != kPrefix) continue;
    if (pdf::target_of(n.substr(kPrefix.size()))) out.emplace_back(g.x, g.y);
  }
  return out;
}

}  // namespace score_reader::notation
