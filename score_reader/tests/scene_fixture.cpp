// The fixture pages with their scenes that the scene, staff-group, staff-mark and staff-reading
// tests share.
#include "score_reader/tests/scene_fixture.hpp"

namespace test_scene {

std::unique_ptr<FixturePage> first_page(const std::string& fixture) {
  auto pdf = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture(fixture)));
  EXPECT_TRUE(pdf.has_value()) << fixture;
  auto page = std::make_unique<FixturePage>();
  if (!pdf) return page;
  page->prims = pdf->page(0);
  page->scene = score_reader::page::PageScene::build(page->prims);
  return page;
}

}  // namespace test_scene
