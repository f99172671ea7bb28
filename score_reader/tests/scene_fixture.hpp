#pragma once
// The first page of a fixture PDF with the scene built from it (kept together: the scene
// borrows the page), and what the fixtures' sources say of their scenes; defined in
// scene_fixture.cpp and scene_fixture_sources.cpp.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "tests/support/pdf_builder.hpp"

namespace test_scene {

struct FixturePage {
  score_reader::primitives::PagePrimitives prims;
  score_reader::page::PageScene scene;
};

std::unique_ptr<FixturePage> first_page(const std::string& fixture);

// What a fixture's source says of its scenes, written beside it under
// scripts/fixtures/score-sources/ as "Scene page N: staves S, systems Y, staff space P".
struct Expected {
  std::size_t page, staves, systems;
  float space;
};

std::vector<Expected> expected_of(const std::string& source);

}  // namespace test_scene
