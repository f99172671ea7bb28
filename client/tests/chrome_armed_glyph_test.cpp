/*
 * Checks what armed_glyph returns for a pointer position: which mark is shown, its font family,
 * centring, size and colour, and the inputs that give no shape. The tests build a complete,
 * drawable input with armed() and then blank or change one part of it, so a failure points at that
 * part. Marks are looked up by font through first_in, which keeps the tests independent of the
 * symbols' order.
 */
#include <gtest/gtest.h>

#include "client/src/ui/chrome/armed_glyph.hpp"
#include "client/src/theme/color.hpp"

namespace client::ui::chrome {
namespace {

namespace ns = shared::notation_stamp;

// The first symbol drawn in each font.
ns::NotationSymbol first_in(ns::SymbolFont font) {
  for (std::size_t i = 0; i < ns::kSymbolCount; ++i)
    if (ns::info(static_cast<ns::NotationSymbol>(i)).font == font) return static_cast<ns::NotationSymbol>(i);
  // ADD_FAILURE marks the test failed but does not leave the function, so a symbol must still be
  // returned.
  ADD_FAILURE() << "no symbol in that font";
  return ns::NotationSymbol::Fermata;
}

ArmedGlyphInput armed(std::optional<ns::NotationSymbol> toolbar, std::optional<ns::NotationSymbol> held) {
  ArmedGlyphInput in;
  in.notation_tool = true;
  in.toolbar_mark = toolbar;
  in.held_mark = held;
  in.color[0] = 200;
  in.color[1] = 100;
  in.color[2] = 0;
  in.size = 20;
  in.page_scale = 1.5f;
  return in;
}

TEST(ArmedGlyph, TheArmedMarkAtThePointerAtItsPlacedSize) {
  const ns::NotationSymbol music = first_in(ns::SymbolFont::Music), italic = first_in(ns::SymbolFont::Italic);
  const auto shape = armed_glyph(armed(music, italic), {40, 60});
  ASSERT_TRUE(shape);
  // The toolbar's mark goes before the tool's held one.
  EXPECT_EQ(shape->text, ns::glyph(music));
  EXPECT_EQ(shape->family, theme::Family::Smufl);
  EXPECT_EQ(shape->pos, (theme::Vec2{40, 60}));
  EXPECT_EQ(shape->anchor, (theme::Vec2{0.5f, 0.5f}));
  EXPECT_TRUE(shape->ink_aligned);
  // Here 20 at page scale 1.5 gives 30, which is then multiplied by the symbol's own scale.
  EXPECT_FLOAT_EQ(shape->size, 20 * 1.5f * ns::scale(music));
  // The colour at alpha 210, premultiplied in linear light, not by scaling the bytes.
  EXPECT_EQ(shape->color, theme::from_unmultiplied(200, 100, 0, 210));
  EXPECT_NE(shape->color, theme::premultiply_bytes(200, 100, 0, 210));

  // With no toolbar mark, the held one is used.
  const auto held = armed_glyph(armed(std::nullopt, italic), {0, 0});
  ASSERT_TRUE(held);
  EXPECT_EQ(held->text, ns::glyph(italic));
  EXPECT_EQ(held->family, theme::Family::Italic) << "words are the text font's own italic";
  EXPECT_FALSE(held->italic) << "the italic face is not slanted again";
  EXPECT_FALSE(shape->italic);
}

TEST(ArmedGlyph, NothingWithoutAMarkOrAnotherTool) {
  const ns::NotationSymbol s = ns::NotationSymbol::Fermata;
  ArmedGlyphInput none = armed(std::nullopt, std::nullopt);
  EXPECT_FALSE(armed_glyph(none, {1, 1}));
  ArmedGlyphInput other_tool = armed(s, std::nullopt);
  // The mark stays set, so only the tool flag can empty the result.
  other_tool.notation_tool = false;
  EXPECT_FALSE(armed_glyph(other_tool, {1, 1}));
  ArmedGlyphInput no_size = armed(s, std::nullopt);
  no_size.size = 0;
  EXPECT_FALSE(armed_glyph(no_size, {1, 1}));
}

}  // namespace
}  // namespace client::ui::chrome
