// The scene lines written beside the fixtures' sources, read by a regular expression.
#include <fstream>
#include <regex>
#include <sstream>

#include "score_reader/tests/scene_fixture.hpp"

namespace test_scene {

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
