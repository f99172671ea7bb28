#include "shared/src/score_map/analyze.hpp"

#include <algorithm>

namespace shared::score_map {

namespace extract {

base::Result<ScorePdf> ScorePdf::load(std::span<const uint8_t> bytes) {
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) return base::err(pdf.error());
  return ScorePdf(std::move(*pdf));
}

base::Result<ScorePdf> ScorePdf::load_held(const base::SharedBytes& bytes) {
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) return base::err(pdf.error());
  return ScorePdf(std::move(*pdf));
}

detect::PagePrimitives ScorePdf::page(std::size_t index) const { return from_reader(pdf_.page(index)); }

detect::PagePrimitives from_reader(const score_reader::primitives::PagePrimitives& p) {
  detect::PagePrimitives out;
  out.hlines = p.hlines;
  out.vlines = p.vlines;
  // Braces are filled outlines, or glyphs of a brace font standing on their baseline.
  for (const auto& b : p.blobs) out.brace_boxes.push_back({b.left, b.top, b.right, b.bottom});
  for (const auto& g : p.glyphs)
    if (g.font.find("Brace") != std::string::npos || g.unicode == 0xE000 || (g.name && *g.name == "brace"))
      out.brace_boxes.push_back({g.x, g.y - g.size, g.x + g.width, g.y});
  for (const auto& r : p.enclosures) out.frame_boxes.push_back({r.left, r.top, r.right, r.bottom});
  // The ink of the other marks, boxed. A glyph whose outline was not traced is given the box a
  // music font's glyph takes around its origin: up to a little over half the size above it and a
  // fifth below (heads are centred on it, dynamics stand on it, flags and tails hang lower).
  for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
    const auto& g = p.glyphs[i];
    if (i < p.glyph_blobs.size() && p.glyph_blobs[i]) {
      const auto& b = *p.glyph_blobs[i];
      out.marks.push_back({b.left, b.top, b.right, b.bottom});
    } else {
      out.marks.push_back({g.x, g.y - 0.55f * g.size, g.x + g.width, g.y + 0.2f * g.size});
    }
  }
  const auto box_of = [&](const auto& points) {
    NormRect r{points[0].first, points[0].second, points[0].first, points[0].second};
    for (const auto& [x, y] : points) {
      r.left = std::min(r.left, x);
      r.right = std::max(r.right, x);
      r.top = std::min(r.top, y);
      r.bottom = std::max(r.bottom, y);
    }
    out.marks.push_back(r);
  };
  for (const auto& q : p.beams) box_of(q);
  for (const auto& q : p.wedges) box_of(q);
  for (const auto& t : p.filled_wedges) box_of(t);
  for (const auto& a : p.arcs) out.marks.push_back({a.left, a.top, a.right, a.bottom});
  out.texts.reserve(p.texts.size());
  for (const auto& t : p.texts) out.texts.push_back({t.text, {t.left, t.top, t.right, t.bottom}, t.size});
  out.page_size = p.page_size;
  return out;
}

}  // namespace extract

std::string message(const AnalyzeError& e) {
  if (std::holds_alternative<Cancelled>(e)) return "Cancelled.";
  if (std::holds_alternative<NoStaves>(e)) return "No engraved staves were found in this PDF.";
  return "This PDF could not be read: " + std::get<PdfError>(e).text;
}

std::variant<ScoreMap, AnalyzeError> analyze(std::span<const uint8_t> bytes,
                                             const std::function<void(uint32_t, uint32_t)>& progress,
                                             const std::atomic<bool>& cancel) {
  auto pdf = extract::ScorePdf::load(bytes);
  if (!pdf) return AnalyzeError{PdfError{pdf.error()}};
  const auto count = uint32_t(pdf->page_count());
  std::vector<std::pair<uint32_t, std::vector<detect::DetectedSystem>>> pages;
  for (uint32_t i = 0; i < count; ++i) {
    if (cancel.load(std::memory_order_acquire)) return AnalyzeError{Cancelled{}};
    pages.emplace_back(i, detect::detect_page(pdf->page(i)));
    if (progress) progress(i + 1, count);
  }
  if (cancel.load(std::memory_order_acquire)) return AnalyzeError{Cancelled{}};
  const bool any = std::any_of(pages.begin(), pages.end(), [](const auto& p) {
    return std::any_of(p.second.begin(), p.second.end(), [](const auto& s) { return s.staves.size() >= 2; });
  });
  if (!any) return AnalyzeError{NoStaves{}};
  return detect::build_map(count, pages);
}

Eligibility eligibility_of_pages(std::size_t page_count,
                                 const std::function<detect::PagePrimitives(std::size_t)>& page) {
  Eligibility answer = NotEngraved{};
  for (std::size_t i = 0; i < page_count; ++i) {
    // Past the sampled pages only a score whose staves have not shown yet (a text preface) is
    // looked at further, up to its first page with a staff.
    if (i >= kSampledPages && !std::holds_alternative<NotEngraved>(answer)) break;
    const detect::PagePrimitives p = page(i);
    const auto staves = detect::find_staves(p);
    if (std::none_of(staves.begin(), staves.end(), [](const detect::Staff& s) { return s.lines >= 2; })) continue;
    std::size_t most = 0;
    for (const auto& sys : detect::find_systems(p, staves)) most = std::max(most, sys.size());
    if (most > 1) return Splittable{uint16_t(std::min<std::size_t>(most, 65535))};
    answer = OneStaffPerSystem{};
  }
  return answer;
}

Eligibility eligibility(const base::SharedBytes& bytes) {
  auto pdf = extract::ScorePdf::load_held(bytes);
  if (!pdf) return Unreadable{};
  return eligibility_of_pages(pdf->page_count(), [&](std::size_t i) { return pdf->page(i); });
}

}  // namespace shared::score_map
