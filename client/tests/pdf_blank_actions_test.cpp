/*
 * Drives the blank-pages dialog's logic without a window: the state it opens with, the step each
 * answer turns into, and the insertion that step leads to. The tests share no state. The last one
 * builds a score in memory, adds pages to it and writes the result to a temporary folder, where
 * command-line tools read it independently of the client's own code.
 */
#include "client/src/ui/chrome/blank_actions.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "pdf_test_support.hpp"

namespace client::pdf {
namespace {

using test_support::require_tool;
using test_support::run_tool;

TEST(BlankActions, OpeningStateFollowsTheMarkerAndTheSwatches) {
  struct Case {
    std::optional<PageColor> marker;
    std::string hex;
    bool custom;
  } cases[] = {
      {std::nullopt, "#1A1613", false},
      {PageColor{255, 255, 255}, "#FFFFFF", false},
      {PageColor{250, 246, 238}, "#FAF6EE", false},  // the dialog's own cream swatch
      {PageColor{250, 245, 238}, "#FAF5EE", true},   // one off in the green: not a swatch
      {PageColor{10, 0, 255}, "#0A00FF", true},
  };
  // The marker changes the colour fields alone: count, placement and error start the same in each
  // case. With no marker the text is that of kDefaultBlankColor.
  for (const auto& c : cases) {
    auto s = ui::chrome::open_insert_blank_state(c.marker);
    EXPECT_EQ(s.hex_text, c.hex);
    EXPECT_EQ(s.custom, c.custom) << c.hex;
    EXPECT_EQ(s.page_count, 1u);
    EXPECT_EQ(s.placement, ui::blank_modal::BlankPlacement::After);
    EXPECT_FALSE(s.error);
  }
}

TEST(BlankActions, AnswersBecomeSteps) {
  const PageColor c{1, 2, 3};
  EXPECT_TRUE(std::holds_alternative<ui::chrome::BlankCancelled>(ui::chrome::blank_step(ui::blank_modal::Cancel{})));
  auto after = ui::chrome::blank_step(ui::blank_modal::Confirm{c, ui::blank_modal::BlankPlacement::After, 3});
  ASSERT_TRUE(std::holds_alternative<ui::chrome::BlankInsert>(after));
  EXPECT_TRUE(std::get<ui::chrome::BlankInsert>(after).at_bottom);
  EXPECT_EQ(std::get<ui::chrome::BlankInsert>(after).count, 3u);
  // Before and After give the same kind of step and differ in at_bottom; NewScore gives another
  // kind, which carries the colour.
  auto before = ui::chrome::blank_step(ui::blank_modal::Confirm{c, ui::blank_modal::BlankPlacement::Before, 2});
  EXPECT_FALSE(std::get<ui::chrome::BlankInsert>(before).at_bottom);
  auto fresh = ui::chrome::blank_step(ui::blank_modal::Confirm{c, ui::blank_modal::BlankPlacement::NewScore, 4});
  ASSERT_TRUE(std::holds_alternative<ui::chrome::BlankNewScore>(fresh));
  EXPECT_EQ(std::get<ui::chrome::BlankNewScore>(fresh).color, c);
  std::optional<ui::blank_modal::BlankModalState> none;
  EXPECT_TRUE(std::holds_alternative<ui::chrome::BlankStillOpen>(ui::chrome::render_blank_modal(none, theme::AppTheme::SonataGold)));
  EXPECT_EQ(added_pages_toast(1), "Added 1 page");
  EXPECT_EQ(added_pages_toast(3), "Added 3 pages");
}

// Three blank pages at the end of a two-page A4 score are A4, as qpdf and pdfinfo read them.
TEST(BlankActions, InsertedPagesTakeTheFirstPageSize) {
  ASSERT_TRUE(require_tool("qpdf"));
  ASSERT_TRUE(require_tool("pdfinfo"));
  auto a4 = std::get<std::vector<uint8_t>>(generate_blank_pdf(BlankPdfSpec{2, 595, 842, PageColor{255, 255, 255}}));
  const geometry::PageSize sizes[] = {{595, 842}, {595, 842}};
  // No document gives an empty optional, which is distinct from a refusal: that is an optional
  // holding a sentence.
  EXPECT_FALSE(ui::chrome::apply_insert_blank(std::nullopt, sizes, 3, kDefaultBlankColor, true));
  auto r = ui::chrome::apply_insert_blank(std::span<const uint8_t>(a4), sizes, 3, kDefaultBlankColor, true);
  ASSERT_TRUE(r);
  ASSERT_TRUE(std::holds_alternative<ui::chrome::InsertedBlank>(*r)) << std::get<std::string>(*r);
  const auto& done = std::get<ui::chrome::InsertedBlank>(*r);
  EXPECT_EQ(done.toast, "Added 3 pages");
  pdf_test::TempDir dir;
  const auto path = dir / "out.pdf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before qpdf opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(done.bytes.data()),
                                              static_cast<std::streamsize>(done.bytes.size()));
  EXPECT_TRUE(run_tool({"qpdf", "--check", path.string()}).ok());
  EXPECT_EQ(run_tool({"qpdf", "--show-npages", path.string()}).out, "5\n");
  // Two pages plus three at the bottom make five, so page 5 is an added one.
  auto info = run_tool({"pdfinfo", "-f", "5", "-l", "5", path.string()}).out;
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;

  // A count of zero is refused with a sentence here, not raised to one.
  auto zero = ui::chrome::apply_insert_blank(std::span<const uint8_t>(a4), sizes, 0, kDefaultBlankColor, false);
  ASSERT_TRUE(zero);
  EXPECT_TRUE(std::holds_alternative<std::string>(*zero));
}

}  // namespace
}  // namespace client::pdf
