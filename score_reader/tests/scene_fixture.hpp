#pragma once
// The first page of a fixture PDF with the scene built from it (kept together: the scene
// borrows the page).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/tests/pdf_builder.hpp"

namespace test_scene {

struct FixturePage {
  score_reader::primitives::PagePrimitives prims;
  score_reader::page::PageScene scene;
};

inline std::unique_ptr<FixturePage> first_page(const std::string& fixture) {
  auto pdf = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture(fixture)));
  EXPECT_TRUE(pdf.has_value()) << fixture;
  auto page = std::make_unique<FixturePage>();
  if (!pdf) return page;
  page->prims = pdf->page(0);
  page->scene = score_reader::page::PageScene::build(page->prims);
  return page;
}

}  // namespace test_scene
