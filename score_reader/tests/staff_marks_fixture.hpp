#pragma once
// A fixture page read as far as the marks readers need it: the scene, each staff read into bars
// with positions as fractions of the page, and the page reading's staves and bars.
#include <memory>
#include <string>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/staff_marks/marks.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "score_reader/tests/scene_fixture.hpp"

namespace marks_fixture {

struct ReadPage {
  std::unique_ptr<test_scene::FixturePage> fixture;
  score_reader::notation::PageNotation page;
};

inline ReadPage read(const std::string& pdf, score_reader::notation::SlurEngraver engraver,
                     std::optional<score_reader::tab::Tuning>* tuning = nullptr) {
  ReadPage r;
  r.fixture = test_scene::first_page(pdf);
  const auto& scene = r.fixture->scene;
  auto [w, h] = scene.page_size;
  r.page = score_reader::notation::PageNotation::empty(w, h);
  r.page.slur_engraver = engraver;
  auto systems = scene.systems();
  for (std::size_t k = 0; k < scene.staves.size(); ++k) {
    const auto& s = scene.staves[k];
    r.page.staves.push_back(score_reader::notation::Staff{
        s.top / h, s.bottom / h, s.left / w, s.right / w, k < systems.size() ? systems[k] : 0, {}});
  }
  auto inputs = score_reader::staff_reading::staff_inputs(scene);
  score_reader::staff_reading::Tally tally;
  for (auto& in : inputs) {
    in.page_scale = w;
    in.second_scale = h;
    std::optional<score_reader::Frac> upbeat;
    auto read = score_reader::staff_reading::read_staff(in, upbeat, tally);
    r.page.measures.insert(r.page.measures.end(), read.measures.begin(), read.measures.end());
  }
  std::optional<score_reader::tab::Tuning> own;
  score_reader::staff_marks::read_marks(scene, r.page, tuning ? *tuning : own);
  return r;
}

}  // namespace marks_fixture
