// Notation stamps and staff bars: the symbol table and its groups, name lookup, time signatures,
// and the staff bar's stored forms and limits.
#include <gtest/gtest.h>

#include <set>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"

namespace {

using namespace shared::notation_stamp;
using shared::staff_bar::TimeSig;

TEST(NotationSymbols, EverySymbolIsInExactlyOneGroupOfTheRightSize) {
  const std::size_t sizes[kGroupCount] = {5, 7, 6, 12, 7, 16, 12, 7, 5, 2, 10, 5, 5};
  std::multiset<int> seen;
  for (std::size_t g = 0; g < kGroupCount; ++g) {
    const auto m = members(static_cast<NotationGroup>(g));
    EXPECT_EQ(m.size(), sizes[g]) << g;
    for (NotationSymbol s : m) {
      seen.insert(static_cast<int>(s));
      EXPECT_EQ(group(s), static_cast<NotationGroup>(g)) << name(s);
    }
  }
  EXPECT_EQ(seen.size(), kSymbolCount);
  for (int i = 0; i < 99; ++i) EXPECT_EQ(seen.count(i), 1u) << i;
  EXPECT_EQ(title(NotationGroup::NotesStemUp), "Notes \u2013 stem up");
}

TEST(NotationSymbols, TableRegularities) {
  EXPECT_EQ(static_cast<int>(NotationSymbol::Loco), 98);
  EXPECT_EQ(static_cast<int>(NotationSymbol::LowerMordent), 80);
  EXPECT_EQ(static_cast<int>(NotationSymbol::RepeatStart), 81);
  for (std::size_t i = 0; i < kSymbolCount; ++i)
    EXPECT_EQ(name(static_cast<NotationSymbol>(i)), base::enum_names<NotationSymbol>()[i]);
  EXPECT_EQ(glyph(NotationSymbol::Mordent), "\U0001D19C\U0001D19D");
  EXPECT_EQ(glyph(NotationSymbol::DottedQuarterRest), "\uE4E5 \uE1E7");
  EXPECT_EQ(scale(NotationSymbol::DynamicF) * 20, 26.0f);
  EXPECT_EQ(scale(NotationSymbol::Fine) * 20, 12.0f);
  EXPECT_EQ(font(NotationSymbol::Fine), SymbolFont::Italic);
  EXPECT_EQ(label(NotationSymbol::DynamicPPP), "ppp \u2013 pianississimo");
  EXPECT_EQ(ascii_text(NotationSymbol::SixtyFourthRest), "R1/64");
}

TEST(NotationSymbols, NamesMatchWithoutCaseButNothingElse) {
  EXPECT_EQ(from_name("dynamicsfz"), NotationSymbol::DynamicSFZ);
  EXPECT_EQ(from_name("TREBLECLEF"), NotationSymbol::TrebleClef);
  EXPECT_FALSE(from_name(" Fermata").has_value());
  EXPECT_FALSE(from_name("Treble Clef").has_value());
  EXPECT_FALSE(from_name("Ferm").has_value());
}

TEST(NotationSymbols, AStampTagOf99IsRefused) {
  NotationStampData s{"a", "b", 0, {0, 0}, NotationSymbol::Loco};
  auto bytes = base::encode_record(s);
  EXPECT_EQ(bytes.size(), 40u);
  bytes[8 + 1 + 8 + 1 + 2 + 8] = 99;
  auto r = base::decode_strict<NotationStampData>(bytes);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "invalid value: integer `99`, expected variant index 0 <= i < 99");
}

TEST(StaffBar, TimeSignatures) {
  const std::pair<const char*, std::optional<TimeSig>> cases[] = {
      {" 6 / 8 ", TimeSig{6, 8}}, {"+3/+4", TimeSig{3, 4}}, {"17/4", std::nullopt},     {"4/3", std::nullopt},
      {"0/4", std::nullopt},      {"4/0", std::nullopt},    {"4/32", std::nullopt},     {"4", std::nullopt},
      {"-3/4", std::nullopt},     {"3/4/4", std::nullopt},  {"16/16", TimeSig{16, 16}}, {"300/4", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(TimeSig::parse(text), want) << text;
  EXPECT_EQ((TimeSig{12, 16}).label(), "12/16");
  EXPECT_EQ(shared::staff_bar::ticks(shared::metronome::NoteValue::Quarter, true), 5040u);
}

TEST(StaffBar, StoredFormsAndLimits) {
  using namespace shared::staff_bar;
  StaffBarData bar;
  bar.events = {{shared::metronome::NoteValue::Half, false, {{2, StaffAccidental::Sharp}}}};
  bar.stems = {Stem::Up};
  auto bytes = base::encode_record(bar);
  auto back = decode_staff_bar(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(*back == bar);
  // Without stems, and with an empty stems list, the same bar.
  bytes.resize(bytes.size() - 12);
  bar.stems.clear();
  EXPECT_TRUE(*decode_staff_bar(bytes) == bar);
  bytes.resize(bytes.size() + 8, 0);
  EXPECT_TRUE(*decode_staff_bar(bytes) == bar);
  // A clef tag of 5 fails.
  auto bad = base::encode_record(bar);
  bad[8 + 8 + 2 + 8 + 4 + 4] = 5;
  EXPECT_FALSE(decode_staff_bar(bad).has_value());
  // A stored bar keeps its time signature and stems as written, valid or not, trailing Auto
  // stems too; only the counts and steps are held to their bounds.
  StaffBarData stored = bar;
  stored.time = TimeSig{4, 3};
  stored.stems = {Stem::Down, Stem::Auto, Stem::Auto};
  stored.events.resize(70, bar.events[0]);
  stored.events[1].heads = {{20}, {-9}, {3}, {3}};
  const auto read = decode_staff_bar(base::encode_record(stored));
  ASSERT_TRUE(read.has_value());
  ASSERT_TRUE(read->time.has_value());
  EXPECT_EQ(read->time->num, 4);
  EXPECT_EQ(read->time->den, 3);
  EXPECT_EQ(read->stems, stored.stems);
  EXPECT_EQ(read->events.size(), kMaxEvents);
  ASSERT_EQ(read->events[1].heads.size(), 3u);
  EXPECT_EQ(read->events[1].heads[0].step, -6);
  EXPECT_EQ(read->events[1].heads[2].step, 14);
  StaffBarData odd = bar;
  odd.time = TimeSig{4, 3};
  odd.stems = {Stem::Down, Stem::Auto, Stem::Auto};
  odd.events.push_back({});
  odd.events.push_back({});
  odd.events[0].heads = {{20}, {-9}, {3}, {3}};
  const auto s = odd.sanitized();
  EXPECT_FALSE(s.time.has_value());
  EXPECT_EQ(s.stems, std::vector<Stem>{Stem::Down});
  ASSERT_EQ(s.events[0].heads.size(), 3u);
  EXPECT_EQ(s.events[0].heads[0].step, -6);
  EXPECT_EQ(s.events[0].heads[2].step, 14);
}

}  // namespace
