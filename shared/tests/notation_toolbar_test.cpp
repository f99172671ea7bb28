// The notation toolbar's marks as a value: the cap of nine, repeats refused, removal of every copy
// of a mark, moves counted without the moved mark, and the stored text read back.
#include <gtest/gtest.h>

#include "shared/src/notation_toolbar/notation_toolbar.hpp"

namespace {

using namespace shared::notation_toolbar;
using S = NotationSymbol;

TEST(NotationToolbarItems, RemoveTakesEveryCopyOfTheMark) {
  NotationToolbarItems items;
  items.items = {S::Sharp, S::Flat, S::Sharp};  // as a list set by hand may hold it
  EXPECT_TRUE(items.remove(S::Sharp));
  EXPECT_EQ(items.encode(), "Flat");
  EXPECT_FALSE(items.remove(S::Sharp));
}

TEST(NotationToolbarItems, EditsAndStoredText) {
  NotationToolbarItems items;
  EXPECT_EQ(items.encode(), "Staccato,Natural,Sharp,Flat");
  EXPECT_FALSE(items.add(S::Flat));
  for (S s : {S::Accent, S::Tenuto, S::Fermata, S::Marcato, S::Trill}) EXPECT_TRUE(items.add(s));
  EXPECT_FALSE(items.add(S::Mordent)) << "nine is the most";
  EXPECT_TRUE(items.move_item(0, 8));
  EXPECT_EQ(items.items.back(), S::Staccato);
  EXPECT_EQ(NotationToolbarItems::decode(items.encode()).items, items.items);
  EXPECT_TRUE(NotationToolbarItems::decode("").items.empty()) << "a text naming nothing is an empty bar";
  EXPECT_EQ(NotationToolbarItems::decode(std::nullopt).encode(), "Staccato,Natural,Sharp,Flat");
}

TEST(NotationToolbarItems, DecodeTrimsWhiteSpaceAroundEachName) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  const Case cases[] = {
      {"Sharp, Flat", "Sharp,Flat"},
      {" \tsharp ,\nFLAT\r", "Sharp,Flat"},
      {"\u00A0Sharp\u00A0,\u3000Flat", "Sharp,Flat"},     // no-break and ideographic spaces
      {"\u2009Natural\u202F,Sharp\u0085", "Natural,Sharp"},  // thin, narrow no-break, next line
      {"Sh\u00A0arp,Flat", "Flat"},                          // white space inside a name is kept
      {"\u00A0", ""},
      {"Sharp,,Sharp, sharp ,Flat", "Sharp,Flat"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NotationToolbarItems::decode(std::string_view(c.text)).encode(), c.encoded) << c.text;
}

TEST(NotationToolbarItems, DecodeKeepsTheFirstNineDistinctNames) {
  const std::string eleven = "Fermata,Accent,Marcato,Tenuto,Staccato,Staccatissimo,Trill,Mordent,Turn,Caesura,Sharp";
  EXPECT_EQ(NotationToolbarItems::decode(eleven).encode(),
            "Fermata,Accent,Marcato,Tenuto,Staccato,Staccatissimo,Trill,Mordent,Turn");
}

}  // namespace
