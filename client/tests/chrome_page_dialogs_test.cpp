/*
 * Checks the crop dialog's and the blank-page dialog's state functions by changing a state struct
 * and reading back its fields, captions and geometry. Crop edges are fractions of the page as
 * currently turned, so the quarter turn and the edges have to change together. The last test
 * follows a confirmed blank dialog through to PDF bytes, writes them to a temporary file and has
 * qpdf and pdfinfo judge it. The small text scanners at the top read pdfinfo's report for that
 * test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "client/src/ui/crop_modal.hpp"
#include "client/src/ui/blank_modal.hpp"
#include "tests/support/run_tool.hpp"

namespace client::ui::chrome {
namespace {

using namespace ::client::ui::crop_modal;
using namespace ::client::ui::blank_modal;

// pdfinfo's report read by hand: one or more spaces at `at`, the position after them (npos when
// none).
std::size_t after_spaces(std::string_view s, std::size_t at) {
  std::size_t i = at;
  while (i < s.size() && s[i] == ' ') ++i;
  // Without this check a missing space would pass, and "Page" would match the start of "Pages:".
  // The result is at most s.size(), so callers can hand it to substr, which throws beyond that.
  return i > at ? i : std::string_view::npos;
}
// Whether the report holds a line end, "Pages:", spaces, the count and a line end.
bool holds_page_count(std::string_view s, std::string_view count) {
  // The leading line end ties the key to the start of a line.
  constexpr std::string_view kKey = "\nPages:";
  for (std::size_t p = s.find(kKey); p != std::string_view::npos; p = s.find(kKey, p + 1)) {
    const std::size_t i = after_spaces(s, p + kKey.size());
    // The order matters: i + count.size() is known to lie within the text only once the count has
    // matched. The closing line end keeps "3" from matching a report of 31 pages.
    if (i != std::string_view::npos && s.substr(i, count.size()) == count && s.substr(i + count.size(), 1) == "\n")
      return true;
  }
  return false;
}
// How many times the report holds "Page", spaces, digits, " size:", spaces and `size`, none
// overlapping another.
std::size_t page_size_lines(std::string_view s, std::string_view size) {
  std::size_t n = 0;
  for (std::size_t p = s.find("Page"); p != std::string_view::npos; p = s.find("Page", p + 1)) {
    // The 4 is the length of "Page".
    std::size_t i = after_spaces(s, p + 4);
    if (i == std::string_view::npos) continue;
    const std::size_t digits = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // No digits means a plain "Page size:" line, which does not name a page and is not counted.
    if (i == digits || s.substr(i, 6) != " size:") continue;
    i = after_spaces(s, i + 6);
    if (i == std::string_view::npos || s.substr(i, size.size()) != size) continue;
    ++n;
    // The loop adds 1 before searching again, so the next search starts just past this match.
    p = i + size.size() - 1;
  }
  return n;
}

TEST(CropDialog, RotateRightFourTimesIsTheIdentity) {
  CropModalState s;
  s.crop = DocumentCrop{0.1f, 0.2f, 0.7f, 0.95f, 0};
  const DocumentCrop start = s.crop;
  rotate_right(s);
  EXPECT_EQ(s.crop.rotation_degrees, 90);
  EXPECT_NE(s.crop, start);
  // With the turn above this makes four, so both the degrees and the edges must come back. The
  // edges are compared with a tolerance because they are floats that may be recomputed at each
  // turn.
  for (int i = 0; i < 3; ++i) rotate_right(s);
  EXPECT_EQ(s.crop.rotation_degrees, 0);
  EXPECT_NEAR(s.crop.left, start.left, 1e-6);
  EXPECT_NEAR(s.crop.top, start.top, 1e-6);
  EXPECT_NEAR(s.crop.right, start.right, 1e-6);
  EXPECT_NEAR(s.crop.bottom, start.bottom, 1e-6);
  // Turning left from 0 wraps to 270 rather than going negative.
  rotate_left(s);
  EXPECT_EQ(s.crop.rotation_degrees, 270);
}

TEST(CropDialog, AutoCropPerTurnAndReset) {
  // The detected box belongs to the unturned page. At 90 degrees it becomes {1 - bottom, left, 1 -
  // top, right} = {0.1, 0.1, 0.95, 0.8}.
  const NormRect d{0.1f, 0.05f, 0.8f, 0.9f};
  struct Case {
    uint16_t turn;
    NormRect expect;
  };
  for (const Case& c :
       {Case{0, {0.1f, 0.05f, 0.8f, 0.9f}}, Case{90, {0.1f, 0.1f, 0.95f, 0.8f}}, Case{180, {0.2f, 0.1f, 0.9f, 0.95f}},
        Case{270, {0.05f, 0.2f, 0.9f, 0.9f}}, Case{45, {0.1f, 0.05f, 0.8f, 0.9f}}}) {
    CropModalState s;
    s.detected = d;
    s.crop.rotation_degrees = c.turn;
    auto_crop(s);
    // A turn that is not a multiple of 90, here 45, is replaced by 0 and the box is used unturned.
    EXPECT_EQ(s.crop.rotation_degrees, c.turn == 45 ? 0 : c.turn);
    EXPECT_NEAR(s.crop.left, c.expect.left, 1e-6) << c.turn;
    EXPECT_NEAR(s.crop.top, c.expect.top, 1e-6) << c.turn;
    EXPECT_NEAR(s.crop.right, c.expect.right, 1e-6) << c.turn;
    EXPECT_NEAR(s.crop.bottom, c.expect.bottom, 1e-6) << c.turn;
  }
  CropModalState s;
  s.crop = DocumentCrop{0.2f, 0.2f, 0.6f, 0.7f, 90};
  reset_full_page(s);
  // Reset widens the edges to the full page but keeps the turn.
  EXPECT_EQ(s.crop, (DocumentCrop{0, 0, 1, 1, 90}));
  EXPECT_EQ(trim_readout(s.crop), "Trim: left 0%, top 0%, right 0%, bottom 0%  |  Turned 90\u00B0");
}

TEST(CropDialog, DraggingStepperReadoutAndOpening) {
  CropModalState s;
  s.crop = DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 0};
  drag_edge(s, Edge::Left, 0.95f);  // stops 0.2 short of the right edge
  EXPECT_NEAR(s.crop.left, 0.7f, 1e-6);
  // NaN fails every ordered comparison, so a plain clamp may let it through; the edge must stay
  // where it was.
  drag_edge(s, Edge::Left, std::nanf(""));
  EXPECT_NEAR(s.crop.left, 0.7f, 1e-6);
  // Right and bottom are trims measured from the far side, so an edge at 0.9 reads as 10%.
  EXPECT_EQ(trim_readout(s.crop), "Trim: left 70%, top 10%, right 10%, bottom 10%  |  Turned 0\u00B0");
  // 0.125 is exact in binary, so this is a true tie and not a rounding accident.
  s.crop.left = 0.125f;  // 12.5 rounds away from zero
  EXPECT_TRUE(trim_readout(s.crop).starts_with("Trim: left 13%"));

  EXPECT_EQ(page_label(s, 1), "Page 1 of 1");
  EXPECT_FALSE(previous_page_enabled(s));
  EXPECT_FALSE(next_page_enabled(s, 1));
  step_page(s, 1, 3);
  step_page(s, 1, 3);
  step_page(s, 1, 3);
  // The page index counts from zero, so three steps through three pages stop at 2, shown as page
  // 3.
  EXPECT_EQ(s.page, 2u);
  EXPECT_EQ(page_label(s, 3), "Page 3 of 3");
  // A count of zero is labelled as one page, and the index of 2 is held within it.
  EXPECT_EQ(page_label(s, 0), "Page 1 of 1");

  // Both the narrow box and the 91 degree turn are out of order, so this shows that apply hands on
  // the sanitized crop.
  s.crop = DocumentCrop{0.5f, 0.5f, 0.55f, 0.6f, 91};
  EXPECT_EQ(apply(s).crop, s.crop.sanitized());
}

TEST(CropDialog, PreviewSizeAndShading) {
  const theme::Vec2 portrait = preview_size(std::nullopt, 0);
  EXPECT_FLOAT_EQ(portrait.x, 612 * 380.0f / 792);
  EXPECT_FLOAT_EQ(portrait.y, 380);
  // Without a known size the page is taken as 612 by 792 and fitted into 420 by 380. Turned, it is
  // 792 wide, so the width is the tighter limit: 420 / 792 against 380 / 612.
  const theme::Vec2 land = preview_size(std::nullopt, 90);
  EXPECT_FLOAT_EQ(land.x, 420);
  EXPECT_LE(land.y, 380);
  EXPECT_GT(land.x, land.y);
  // A zero-sized page must not divide by zero or vanish; it gets one point each way.
  EXPECT_EQ(preview_size(theme::Vec2{0, 0}, 0), (theme::Vec2{1, 1}));
  const theme::Rect p{{0, 0}, {100, 200}};
  EXPECT_EQ(shade_bands(p, NormRect::full()).size(), 0u);
  const auto bands = shade_bands(p, NormRect{0.1f, 0, 1, 0.5f});
  ASSERT_EQ(bands.size(), 2u);  // below, and left of the crop
  EXPECT_EQ(bands[0], (theme::Rect{{0, 100}, {100, 200}}));
  // The side band spans just the crop's height, 0 to 100, so it does not overlap the band below
  // and shade that area twice.
  EXPECT_EQ(bands[1], (theme::Rect{{0, 0}, {10, 100}}));
}

TEST(BlankDialog, PageCountFieldAndCaption) {
  struct Case {
    std::string_view text;
    uint64_t n;
  };
  // The result stays within 1 to 100. Outer spaces and one plus sign are accepted; text that does
  // not parse gives 1, and so does a number too large to hold, unlike 250, which is cut to 100.
  for (const Case& c : {Case{"250", 100}, Case{"abc", 1}, Case{"", 1}, Case{"+", 1}, Case{"-", 1}, Case{" 12 ", 12},
                        Case{"+7", 7}, Case{"0", 1}, Case{"-3", 1}, Case{"99999999999999999999999", 1}, Case{"4x", 1},
                        Case{"++4", 1}, Case{"100", 100}})
    EXPECT_EQ(parse_page_count(c.text), c.n) << c.text;
  BlankModalState s;
  s.page_count = 1;
  EXPECT_EQ(confirm_caption(s), "Insert 1 page");
  s.page_count = 3;
  EXPECT_EQ(confirm_caption(s), "Insert 3 pages");
  EXPECT_EQ(blank_title(s.placement), "Insert Blank Pages");
  s.placement = BlankPlacement::NewScore;
  EXPECT_EQ(confirm_caption(s), "Create");
  EXPECT_EQ(blank_title(s.placement), "Create Blank Page");
}

TEST(BlankDialog, CustomColourAndSwatches) {
  BlankModalState s;
  s.choose_custom("##f4ecd8");
  EXPECT_TRUE(s.custom);
  EXPECT_EQ(s.color, (pdf::PageColor{0xF4, 0xEC, 0xD8}));
  EXPECT_FALSE(s.error);
  EXPECT_FALSE(s.swatch_selected(kBlankSwatchRow[3].color));  // typed, not picked
  // A rejected entry leaves the last good colour in place but keeps the typed text, so it can be
  // corrected.
  s.choose_custom("#f4ecd");
  EXPECT_EQ(s.error, "That is not a colour \u2014 try #F4ECD8.");
  EXPECT_EQ(s.color, (pdf::PageColor{0xF4, 0xEC, 0xD8}));
  EXPECT_EQ(s.hex_text, "#f4ecd");
  s.choose_swatch(kBlankSwatchRow[4].color);
  // Picking a swatch rewrites the text field and clears both the custom mark and the error.
  EXPECT_EQ(s.hex_text, "#1A1613");
  EXPECT_FALSE(s.custom);
  EXPECT_FALSE(s.error);
  EXPECT_TRUE(s.swatch_selected(kBlankSwatchRow[4].color));
}

// The new score a confirmed dialog asks for is a valid PDF of Letter pages, as qpdf and pdfinfo read it.
TEST(BlankDialog, NewScorePassesQpdfWithLetterPages) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  ASSERT_TRUE(test_support::require_tool("pdfinfo"));
  BlankModalState s;
  s.placement = BlankPlacement::NewScore;
  s.page_count = parse_page_count("3");
  s.choose_custom("#F4ECD8");
  const auto bytes = pdf::generate_blank_pdf(new_score_spec(confirm(s)));
  // std::get below throws if the generator returned its other alternative, so the test stops here
  // first.
  ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(bytes));
  const auto& b = std::get<std::vector<uint8_t>>(bytes);
  // The process id in the name keeps test runs at the same time from writing over each other's
  // file.
  const auto path = std::filesystem::temp_directory_path() / ("chrome_blank_" + std::to_string(::getpid()) + ".pdf");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // qpdf opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  const auto check = test_support::run_tool({"qpdf", "--check", path.string()});
  EXPECT_TRUE(check.ok()) << check.out << check.err;
  // The page range makes pdfinfo print a numbered size line for each page, which is what gets
  // counted below.
  const auto info = test_support::run_tool({"pdfinfo", "-f", "1", "-l", "3", path.string()});
  ASSERT_TRUE(info.ok()) << info.err;
  EXPECT_TRUE(holds_page_count(info.out, "3")) << info.out;
  EXPECT_EQ(page_size_lines(info.out, "612 x 792 pts"), 3u);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace client::ui::chrome
