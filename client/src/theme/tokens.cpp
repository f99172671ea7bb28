/*
 * Keeps the built-in palettes in one compile-time table and returns a reference to the row a
 * theme's index selects, so a lookup computes no colour and the reference stays valid for the
 * whole run.
 */
#include "client/src/theme/tokens.hpp"

#include <array>

namespace client::theme {

namespace {

// Values go in by position, in the order Tokens declares its roles; as all 17 share one type, a
// swapped pair still compiles and only shows on screen.
constexpr Tokens kSonataGold{rgb(244, 238, 228), rgb(250, 245, 237), rgb(239, 230, 216),  rgb(229, 218, 200),
                             rgb(148, 85, 23),   rgb(186, 119, 40),  rgba(58, 30, 4, 36), rgb(255, 255, 255),
                             rgb(28, 21, 13),    rgb(39, 31, 23),    rgb(99, 85, 70),     rgb(125, 109, 92),
                             rgb(216, 200, 176), rgb(200, 182, 154), rgb(56, 117, 34),    rgb(184, 46, 30),
                             rgb(232, 223, 208)};

// A row's place must equal the theme_index of its theme. One row too many fails to compile, but
// one too few is filled with a value-initialised palette without an error.
constexpr std::array<Tokens, kThemeCount> kPalettes = {{
    // DarkRosewood
    {rgb(18, 15, 12), rgb(26, 22, 19), rgb(32, 27, 23), rgb(20, 17, 16), rgb(210, 160, 92), rgb(232, 182, 101),
     rgba(86, 70, 17, 36), rgb(38, 26, 14), rgb(242, 221, 184), rgb(237, 228, 214), rgb(150, 142, 132),
     rgb(115, 107, 98), rgb(90, 74, 56), rgb(46, 39, 33), rgb(167, 200, 120), rgb(214, 106, 84), rgb(20, 18, 16)},
    // IvoryWhite
    {rgb(242, 242, 244), rgb(255, 255, 255), rgb(234, 234, 237), rgb(226, 226, 230), rgb(86, 86, 90),
     rgb(118, 118, 124), rgba(30, 30, 32, 36), rgb(255, 255, 255), rgb(18, 18, 20), rgb(28, 28, 31), rgb(88, 88, 93),
     rgb(116, 116, 122), rgb(210, 210, 215), rgb(222, 222, 227), rgb(61, 120, 40), rgb(192, 50, 34),
     rgb(228, 228, 232)},
    kSonataGold,
    kSonataGold,  // Spruce: same palette, its own base visuals and wood
    // Nocturn
    {rgb(240, 245, 250), rgb(248, 251, 255), rgb(232, 240, 248), rgb(222, 232, 242), rgb(28, 105, 196),
     rgb(45, 130, 230), rgba(5, 39, 79, 36), rgb(255, 255, 255), rgb(14, 26, 42), rgb(20, 34, 52), rgb(74, 94, 118),
     rgb(110, 130, 156), rgb(204, 218, 234), rgb(188, 206, 226), rgb(32, 132, 76), rgb(204, 52, 52),
     rgb(226, 236, 246)},
}};

}  // namespace

const Tokens& tokens_for(AppTheme theme) {
  std::size_t i = theme_index(theme);
  // An index past the table falls back to the default theme's row instead of reading out of
  // bounds.
  return kPalettes[i < kThemeCount ? i : theme_index(kDefaultTheme)];
}

}  // namespace client::theme
