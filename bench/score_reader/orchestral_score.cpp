// The orchestral score of the assembly and export benchmarks, built once per process before
// anything is timed; read_one is also the staff reading both benchmarks time beside their own side.
#include "bench/score_reader/orchestral_score.hpp"

#include <string>
#include <variant>

#include "bench/support/measure.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"

namespace bench::orchestral {

PageNotation read_one(const score_reader::primitives::PagePrimitives& prims) {
  auto scene = score_reader::page::PageScene::build(prims);
  auto systems = scene.systems();
  PageNotation page;
  for (std::size_t k = 0; k < scene.staves.size(); ++k) {
    const auto& s = scene.staves[k];
    page.staves.push_back({s.top, s.bottom, s.left, s.right, k < systems.size() ? systems[k] : k, {}});
  }
  for (const auto& staff : score_reader::staff_reading::read_page(scene))
    page.measures.insert(page.measures.end(), staff.measures.begin(), staff.measures.end());
  // The staff reading leaves the written meter to the page reader; the expected length stands in.
  for (auto& m : page.measures)
    if (auto* r = std::get_if<score_reader::notation::Ok>(&m.music); r && !r->music.written.meter && m.expected)
      r->music.written.meter = score_reader::notation::WrittenMeter{*m.expected, std::nullopt, false};
  return page;
}

PageNotation stacked(const PageNotation& page, std::size_t copies) {
  PageNotation out = page;
  out.staves.clear();
  out.measures.clear();
  std::size_t n = page.staves.size();
  for (std::size_t s = 0; s < n; ++s)
    for (std::size_t c = 0; c < copies; ++c) {
      auto st = page.staves[s];
      float h = st.bottom - st.top;
      st.top += float(c) * 0.01f * h;
      st.bottom = st.top + h;
      out.staves.push_back(st);
    }
  for (const auto& m : page.measures)
    for (std::size_t c = 0; c < copies; ++c) {
      auto copy = m;
      copy.staff = m.staff * copies + c;
      out.measures.push_back(std::move(copy));
    }
  return out;
}

std::optional<Score> ten_pages_orchestrated() {
  auto bytes =
      bench::read_file(std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf");
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) return std::nullopt;
  Score s;
  for (std::size_t p = 0; p < pdf->page_count(); ++p) s.prims.push_back(pdf->page(p));
  for (const auto& p : s.prims) s.source.push_back(read_one(p));
  for (int r = 0; r < 4; ++r)
    for (const auto& p : s.source) s.pages.push_back(stacked(p, 6));
  return s;
}

}  // namespace bench::orchestral
