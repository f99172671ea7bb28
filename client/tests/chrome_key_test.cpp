/*
 * Checks how a tool key is laid out and inked, which face each tool shows and what a click does to
 * the current tool. The tests call the functions with plain values and need no window. One test
 * also runs node, so that an independent contrast calculation decides the expected ink. The last
 * test ties the tables together: it gathers the tool names from the ToolType values and looks up
 * every name that the rails and the Tools menu use among them.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "client/src/ui/chrome/key.hpp"
#include "client/src/theme/controls.hpp"
#include "tests/support/run_tool.hpp"

namespace client::ui::chrome {
namespace {

TEST(ChromeKey, GlyphBoxFontAndRadiusBySize) {
  struct Case {
    float size, box, font, radius;
  };
  // The expected values fit a glyph box of size less 10, capped at 18: 26 gives 16, 16 gives 6,
  // while 36 and 41 both give 18. The font is 0.9 of the box, so 18 gives 16.2. The radius fits
  // half the size, capped at 10: 16 gives 8.
  for (const Case& c :
       {Case{36, 18, 16.2f, 10}, Case{26, 16, 14.4f, 10}, Case{41, 18, 16.2f, 10}, Case{16, 6, 5.4f, 8}}) {
    const KeyGeometry g = key_geometry(Rect{{100, 200}, {100 + c.size, 200 + c.size}}, false);
    EXPECT_FLOAT_EQ(g.glyph_box.width(), c.box) << c.size;
    EXPECT_FLOAT_EQ(g.glyph_box.height(), c.box) << c.size;
    EXPECT_FLOAT_EQ(g.glyph_font, c.font) << c.size;
    EXPECT_FLOAT_EQ(g.radius, c.radius) << c.size;
    EXPECT_FLOAT_EQ(g.body.width(), c.size - 2);
    EXPECT_EQ(g.glyph_box.center(), g.body.center());
  }
  // A held key shrinks to 95 percent before the 2 units come off: 36 * 0.95 - 2 = 32.2. It shrinks
  // about its centre, which stays at 18.
  const KeyGeometry held = key_geometry(Rect{{0, 0}, {36, 36}}, true);
  EXPECT_FLOAT_EQ(held.body.width(), 36 * 0.95f - 2);
  EXPECT_FLOAT_EQ(held.body.center().x, 18);
}

TEST(ChromeKey, InkOnLitAndUnlitKeys) {
  // DarkRosewood's lit keys always take the dark ink; its hovered unlit keys the accent edge.
  EXPECT_EQ(key_ink(AppTheme::DarkRosewood, true, false), kDarkInk);
  // Hovering leaves the ink of a lit key as it is; only the unlit key below changes colour under
  // the pointer.
  EXPECT_EQ(key_ink(AppTheme::DarkRosewood, true, true), kDarkInk);
  EXPECT_EQ(key_ink(AppTheme::DarkRosewood, false, true), theme::rgb(0xE8, 0xB6, 0x65));
  EXPECT_EQ(key_ink(AppTheme::DarkRosewood, false, false), theme::rgb(0xD2, 0xA0, 0x5C));
  // IvoryWhite's primary fill is dark: white ink.
  EXPECT_EQ(key_ink(AppTheme::IvoryWhite, true, false), theme::kWhite);
  EXPECT_EQ(key_ink(AppTheme::Nocturn, false, true), theme::rgb(0x1C, 0x69, 0xC4));
  Key off{{"1", nullptr}, "tool:LhStamp", "LH Fingering", "F", "", 36, true, false};
  EXPECT_EQ(key_face_ink(AppTheme::SonataGold, off, true), theme::rgb(0x7D, 0x6D, 0x5C));
}

// npm wcag-contrast is an independent implementation of the contrast ratio: it decides, per theme,
// whether white or the dark ink reads better on both stops of the lit fill.
TEST(ChromeKey, LitInkAgreesWithNpmWcagContrast) {
  const std::filesystem::path module = std::filesystem::path(TESSALINE_NODE_MODULES) / "wcag-contrast";
  ASSERT_TRUE(std::filesystem::exists(module)) << "npm wcag-contrast is missing (run scripts/install-deps)";
  ASSERT_TRUE(test_support::require_tool("node"));
  // With -e there is no script path in process.argv, so index 1 is the module path and the colours
  // start at index 2, two for each theme. Each ink is scored by its worse contrast over the two
  // stops. Dark must be strictly better, so a tie gives white.
  std::vector<std::string> args = {"node", "-e",
                                   "const w = require(process.argv[1]);"
                                   "for (let i = 2; i < process.argv.length; i += 2) {"
                                   "  const s = [process.argv[i], process.argv[i + 1]];"
                                   "  const white = Math.min(...s.map(c => w.hex('#FFFFFF', c)));"
                                   "  const dark = Math.min(...s.map(c => w.hex('#261A0E', c)));"
                                   "  console.log(dark > white ? '#261A0E' : '#FFFFFF'); }",
                                   module.string()};
  // DarkRosewood is not compared here, as its lit keys take the dark ink in the test above. The
  // order of this list matters: line i of the output answers for theme i.
  const std::vector<AppTheme> themes = {AppTheme::IvoryWhite, AppTheme::SonataGold, AppTheme::Spruce,
                                        AppTheme::Nocturn};
  for (AppTheme t : themes) {
    const auto [top, bottom] = theme::primary_fill_stops(t, 0);
    args.push_back(theme::to_hex(top));
    args.push_back(theme::to_hex(bottom));
  }
  const auto r = test_support::run_tool(args);
  ASSERT_TRUE(r.ok()) << r.err;
  const auto lines = r.out_lines();
  // The loop below indexes lines by theme, so a short output has to stop the test here.
  ASSERT_EQ(lines.size(), themes.size());
  for (std::size_t i = 0; i < themes.size(); ++i)
    EXPECT_EQ(theme::to_hex(key_ink(themes[i], true, false)), lines[i]) << app_theme_name(themes[i]);
}

TEST(ChromeKey, FacesOfTheCatalogue) {
  const auto cat = tool_catalogue();
  // The size is asserted first because the next loop indexes the catalogue directly. Its first
  // eight entries must keep this order.
  ASSERT_EQ(cat.size(), 23u);
  const std::vector<std::string_view> rail = {"MagicPen", "Pen",     "Highlighter", "Eraser",
                                              "Text",     "Comment", "Audio",       "Mover"};
  for (std::size_t i = 0; i < rail.size(); ++i) EXPECT_EQ(cat[i].tool, rail[i]);
  // Every key letter is used once; only the Bar Fixer has none.
  std::set<std::string_view> letters;
  for (const auto& f : cat) {
    if (f.tool == "BarFixer") {
      EXPECT_EQ(f.key_letter, "");
      continue;
    }
    // insert reports false in second when the letter is already in the set, so two tools sharing a
    // key fail here with the letter shown.
    EXPECT_TRUE(letters.insert(f.key_letter).second) << f.key_letter;
    // The two sides must differ, so a face has either an icon or a glyph, never both and never
    // neither.
    EXPECT_TRUE((f.face.icon != nullptr) != !f.face.glyph.empty()) << f.tool;
  }
  EXPECT_EQ(rail_face("MetricRuler").label, "Metric Ruler");
  EXPECT_EQ(rail_face("NotationStamp").face.glyph, "\U0001D110");
  EXPECT_EQ(rail_face("PianoPedalLine").face.glyph, "_/\\_");
  EXPECT_EQ(rail_face("PianoPedalLine").key_letter, "");
  // The label "Tool" and the glyph "?" are what a name without a face gets; the lookup answers
  // with them instead of failing.
  EXPECT_EQ(rail_face("None").label, "Tool");
  EXPECT_EQ(rail_face("Nonsense").face.glyph, "?");
  EXPECT_EQ(tool_key_name("MetricRuler"), "tool:MetricRuler");
}

TEST(ChromeKey, ClickingTheCurrentToolPutsItAway) {
  using tools::ToolType;
  // The first argument is the tool in use, the second the one clicked. Only an equal pair gives
  // None.
  EXPECT_EQ(toggled_tool(ToolType::Pen, ToolType::Pen), ToolType::None);
  EXPECT_EQ(toggled_tool(ToolType::Pen, ToolType::Eraser), ToolType::Eraser);
  EXPECT_EQ(toggled_tool(ToolType::None, ToolType::Pen), ToolType::Pen);
}

}  // namespace
}  // namespace client::ui::chrome

#include "client/src/ui/chrome/menus.hpp"
#include "client/src/ui/chrome/rail.hpp"

namespace client::ui::chrome {
namespace {

using tools::ToolType;

// Every tool has a face of its own; the rail's hubs and the Tools menu name real tools.
TEST(ChromeKey, EveryToolTypeHasAFaceAndTablesNameRealTools) {
  std::set<std::string_view> names;
  // Starts at 1 to leave out None, which is checked after the loop. The cast relies on the tools
  // having consecutive values below kToolCount.
  for (int i = 1; i < tools::kToolCount; ++i) {
    const auto t = static_cast<ToolType>(i);
    names.insert(tools::tool_name(t));
    // "Tool" is the fallback label, so a tool added to the enum without a face shows up here.
    EXPECT_NE(rail_face(t).label, "Tool") << tools::tool_name(t);
  }
  EXPECT_EQ(rail_face(ToolType::None).face.glyph, "?");
  EXPECT_EQ(tool_key_name(ToolType::MetricRuler), "tool:MetricRuler");
  EXPECT_EQ(rail_face(ToolType::BarFixer).key_letter, "");
  EXPECT_EQ(toggled_tool(ToolType::Pen, ToolType::Pen), ToolType::None);
  EXPECT_EQ(toggled_tool(ToolType::Pen, ToolType::Eraser), ToolType::Eraser);
  for (uint8_t rail : {0, 2, 3})
    for (const auto& hub : rail_hubs(rail, false, true, {}))
      for (auto t : hub.tools) EXPECT_TRUE(names.contains(t)) << hub.caption << ": " << t;
  for (auto t : music_rail_tools(true)) EXPECT_TRUE(names.contains(t)) << t;
  MenuContext ctx;
  // Turns on the optional Passage Audition row, so that its tool name is checked too.
  ctx.experimental_audition = true;
  for (const auto& row : tools_menu(ctx))
    if (!row.separator) {
      EXPECT_TRUE(names.contains(row.tool)) << row.label;
    }
}

}  // namespace
}  // namespace client::ui::chrome
