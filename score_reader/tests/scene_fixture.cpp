// The fixture pages with their scenes that the scene, staff and assembly tests share, and the
// scene lines of the fixtures' sources.
#include "score_reader/tests/scene_fixture.hpp"

#include <fstream>
#include <regex>
#include <sstream>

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

std::vector<Expected> expected_of(const std::string& source) {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) + "/scripts/fixtures/score-sources/" + source);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::vector<Expected> out;
  static const std::regex line(R"(Scene page (\d+): staves (\d+), systems (\d+), staff space ([0-9.]+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    out.push_back({std::stoul((*it)[1]), std::stoul((*it)[2]), std::stoul((*it)[3]), std::stof((*it)[4])});
  return out;
}

}  // namespace test_scene
