// The instrument records' own operations: fingerboard presets and sanitising, harmonics and
// their pitches, piano labels and presets. Bowed-string families, guide layouts, ruler clamps,
// rhythm notes and score patches are in guide_ruler_patch_records_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"

namespace {

using namespace shared::violin_fingerboard;
using Dots = std::vector<FingerboardDot>;

// Each dot is a slot and a finger, with slots a half step apart. FirstLow1 puts finger 1 at slot
// 1, next to the open string at 0, hence brackets from slot 0. Fifth has no open dot, and its half
// step lies between fingers 1 and 2, at slots 2 and 3.
TEST(Fingerboard, Presets) {
  auto low1 = ViolinFingerboardData::from_preset("f", "me", 2, FingerboardPreset::FirstLow1, {1, 2, 3, 4}, {0, 0}, 9);
  for (const auto& s : low1.string_dots) EXPECT_EQ(s, (Dots{{0, 0}, {1, 1}, {3, 2}, {5, 3}, {7, 4}}));
  EXPECT_EQ(low1.half_step_brackets.size(), 4u);
  for (const auto& b : low1.half_step_brackets) EXPECT_EQ(b.lower_slot, 0);
  EXPECT_EQ(low1.position_window, 1);
  EXPECT_EQ(low1.scale, 1.5f);
  EXPECT_EQ(low1.instrument, BowedInstrument::Violin);
  // Dots, brackets and position window change together, since they describe one hand position; the
  // colour is carried over.
  auto fifth = low1.with_preset(FingerboardPreset::Fifth);
  EXPECT_EQ(fifth.string_dots[2], (Dots{{2, 1}, {3, 2}, {5, 3}, {7, 4}}));
  EXPECT_EQ(fifth.half_step_brackets[0].lower_slot, 2);
  EXPECT_EQ(fifth.position_window, 5);
  EXPECT_EQ(fifth.color, low1.color);
}

TEST(Fingerboard, Sanitising) {
  ViolinFingerboardData d;
  // The result is sorted by slot. Slot 0 is forced to finger 0, finger 0 on slot 3 becomes 1, the
  // second dot on slot 5 goes, and slot 9 is dropped.
  d.string_dots[0] = {{5, 2}, {3, 0}, {5, 3}, {9, 1}, {0, 3}};
  d.string_dots[2] = {{4, 1}, {5, 2}};
  // The bracket given twice is kept once. {1, 0} is dropped: string 1 has no dots, while string 2
  // holds slots 4 and 5 for {2, 4} to join.
  d.half_step_brackets = {{2, 4}, {2, 4}, {1, 0}};
  d.position_window = 0;
  d.scale = 0.2f;
  // The repair is made on a copy, so d keeps its raw values and can be altered and checked again
  // below.
  auto s = d.sanitized();
  EXPECT_EQ(s.string_dots[0], (Dots{{0, 0}, {3, 1}, {5, 2}}));
  EXPECT_EQ(s.half_step_brackets, (std::vector<HalfStepBracket>{{2, 4}}));
  EXPECT_EQ(s.position_window, 1);
  EXPECT_EQ(s.scale, 0.5f);
  d.half_step_brackets.clear();
  EXPECT_TRUE(d.sanitized().half_step_brackets.empty());  // never added back
  d.position_window = 200;
  // NaN compares false with both limits, so a plain clamp would let it through. It becomes 1, and
  // infinity is treated the same way instead of being cut to a limit.
  d.scale = NAN;
  EXPECT_EQ(d.sanitized().position_window, 12);
  EXPECT_EQ(d.sanitized().scale, 1.0f);
  EXPECT_EQ(clamp_scale(INFINITY), 1.0f);
  EXPECT_FALSE(d.is_blank());
  EXPECT_TRUE(ViolinFingerboardData{}.is_blank());
  ViolinFingerboardData big;
  big.id = "a";
  big.author = "b";
  // Spreads fifteen dots over the four strings as 4, 4, 4 and 3, giving the size check lists of
  // uneven length.
  for (int i = 0; i < 15; ++i) big.string_dots[i % 4].push_back({1, 1});
  big.half_step_brackets.resize(4);
  EXPECT_EQ(base::encoded_size(big), 119u);
}

// The older form ends before the instrument, so its bytes run out there and the reader must fill
// in Violin. Position window 4 shows that an earlier field still comes through.
TEST(Fingerboard, NineFieldItemsReadAsViolins) {
  ViolinFingerboardDataV1 old;
  old.id = "x";
  old.position_window = 4;
  auto bytes = base::encode_record(old);
  auto r = decode_fingerboard(bytes);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->instrument, BowedInstrument::Violin);
  EXPECT_EQ(r->position_window, 4);
  // Adds the instrument as a little-endian 32-bit tag of 3. An unknown value falls back to Violin,
  // so the item is not lost over this one field.
  for (uint8_t b : {3, 0, 0, 0}) bytes.push_back(b);
  const auto unknown = decode_fingerboard(bytes);  // an instrument this program does not know
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->instrument, BowedInstrument::Violin);
  EXPECT_EQ(unknown->position_window, 4);
  std::map<std::string, ViolinFingerboardDataV1> m{{"key", old}};
  auto up = upgrade_v1(m);
  EXPECT_EQ(up.at("key").id, "x");
}

TEST(Harmonic, PitchesAndStyles) {
  using namespace shared::violin_harmonic;
  // Octaves turn over at C, and 60 is C4: 69 / 12 is 5, less 1 gives A4, and pitch 0 lands in
  // octave -1.
  EXPECT_EQ(Pitch::name(69), "A4");
  EXPECT_EQ(Pitch::name(61), "C\u266f4");
  EXPECT_EQ(Pitch::name(96), "C7");
  EXPECT_EQ(Pitch::name(0), "C-1");
  // 95 + 4 = 99 is held to the top pitch, 96.
  EXPECT_EQ(Pitch::stepped(95, 4), 96);
  // Stepping goes round: after the last value comes the first.
  EXPECT_EQ(next(ViolinString::E), ViolinString::G);
  EXPECT_EQ(next(TouchInterval::MajorThird), TouchInterval::Octave);
  HarmonicStyle st;
  st.string = ViolinString::E;
  // A pitch below the string is lifted to it: 30 becomes 76, the open E. An artificial harmonic
  // isn't held to that string, so there 30 rises just to 55, the open G.
  st.stopped_pitch = 30;
  EXPECT_EQ(st.stopped(), 76);
  st.harmonic_type = HarmonicType::Artificial;
  EXPECT_EQ(st.stopped(), 55);
  st.stopped_pitch = 120;
  EXPECT_EQ(st.stopped(), 96);
  ViolinHarmonicData h;
  // 62 is the open D, so the string is read from the pitch, while the style's stopped pitch stays
  // the current 80. The 64 further down is no open string (55, 62, 69, 76), so the current string
  // is used.
  h.stopped_pitch = 62;
  HarmonicStyle current;
  current.stopped_pitch = 80;
  EXPECT_EQ(h.style(current).string, ViolinString::D);
  EXPECT_EQ(h.style(current).stopped_pitch, 80);
  h.stopped_pitch = 64;
  EXPECT_EQ(h.style(current).string, current.string);
  // The style still holds 120; the record is given the limited 96, so the stored pitch is already
  // in range.
  auto made = ViolinHarmonicData::from_style("h", "me", 1, st, {1, 2, 3, 4}, {0.5f, 0.5f});
  EXPECT_EQ(made.stopped_pitch, 96);
  EXPECT_EQ(made.harmonic_type, HarmonicType::Artificial);
}

TEST(PianoRecords, LabelsAndPresets) {
  using namespace shared;
  EXPECT_EQ(piano_guide::label(piano_guide::SubstitutionMark::ThumbUnder), "1_");
  EXPECT_EQ(piano_guide::label(piano_guide::SubstitutionMark::CrossOver4), "4^");
  EXPECT_EQ(piano_guide::label(piano_guide::SubstitutionMark::Sub45), "4\u20135");
  EXPECT_EQ(piano_guide::label(piano_guide::HandMark::ClefCrossDown), "Down");
  EXPECT_EQ(piano_guide::clamp_width(NAN), 1.5f);
  // Fingers take the hand letter and, when editorial, parentheses; the pedal sign in the next
  // check ignores both.
  EXPECT_EQ(piano_stamp::label(piano_stamp::PianoSymbol::Finger3, piano_stamp::HandPrefix::Right, true), "(R3)");
  EXPECT_EQ(piano_stamp::label(piano_stamp::PianoSymbol::PedalDown, piano_stamp::HandPrefix::Left, true), "\U0001D1AE");
  auto dots = piano_keyboard::dots(piano_keyboard::KeyboardPreset::Triad2nd, piano_keyboard::KeyboardHand::Left);
  // Counted in half steps from C, 7, 12 and 16 are G, C and E, a triad with its fifth lowest, and
  // the left hand's fifth finger takes the bottom key.
  EXPECT_EQ(dots, (std::vector<piano_keyboard::KeyDot>{{7, 5}, {12, 2}, {16, 1}}));
  EXPECT_EQ(piano_keyboard::label(piano_keyboard::Numeral::ViiDim), "vii\u00b0");
  piano_stamp::PianoStampData s;
  auto b = base::encode_record(s);
  // Two empty strings take 8 bytes of length each, the page 2 and the position 8, so this is the
  // first byte of the symbol. Ten is one past the last symbol, Sostenuto at 9.
  b[8 + 8 + 2 + 8] = 10;
  EXPECT_FALSE(base::decode_strict<piano_stamp::PianoStampData>(b).has_value());
}

// Every label of the guide marks and the stamp symbols.
TEST(PianoRecords, EveryMarkAndSymbolHasItsLabel) {
  using namespace shared;
  using SM = piano_guide::SubstitutionMark;
  const std::pair<SM, const char*> subs[] = {
      {SM::Sub12, "1\u20132"}, {SM::Sub21, "2\u20131"}, {SM::Sub45, "4\u20135"},   {SM::Sub54, "5\u20134"},
      {SM::Sub34, "3\u20134"}, {SM::Sub43, "4\u20133"}, {SM::Sub13, "1\u20133"},   {SM::ThumbUnder, "1_"},
      {SM::CrossOver3, "3^"},  {SM::CrossOver4, "4^"}};
  for (const auto& [m, text] : subs) EXPECT_EQ(piano_guide::label(m), text) << static_cast<int>(m);
  using HM = piano_guide::HandMark;
  const std::pair<HM, const char*> hands[] = {
      {HM::RightBracket, "RH"}, {HM::LeftBracket, "LH"}, {HM::ClefCrossUp, "Up"}, {HM::ClefCrossDown, "Down"},
      {HM::ChordSplit, "Split"}};
  for (const auto& [m, text] : hands) EXPECT_EQ(piano_guide::label(m), text) << static_cast<int>(m);
  using PS = piano_stamp::PianoSymbol;
  using HP = piano_stamp::HandPrefix;
  const std::tuple<PS, HP, bool, const char*> stamps[] = {
      {PS::Finger1, HP::None, false, "1"},       {PS::Finger2, HP::Left, false, "L2"},
      {PS::Finger4, HP::None, true, "(4)"},      {PS::Finger5, HP::Left, true, "(L5)"},
      {PS::PedalDown, HP::None, false, "\U0001D1AE"}, {PS::PedalUp, HP::Right, true, "\U0001D1AF"},
      {PS::UnaCorda, HP::Left, false, "U.C."},   {PS::TreCorde, HP::None, true, "T.C."},
      {PS::Sostenuto, HP::Right, false, "Sost."}};
  for (const auto& [s, hand, editorial, text] : stamps)
    EXPECT_EQ(piano_stamp::label(s, hand, editorial), text) << static_cast<int>(s);
}

// The guide's binary form field by field (notches as a u64 count and four bytes each), the
// stamp's size, and every tag or bool byte outside its range refused by both readers.
TEST(PianoRecords, BinaryFormsAndTheirRanges) {
  using namespace shared;
  namespace pg = piano_guide;
  namespace ps = piano_stamp;
  pg::PianoGuideData g;
  g.id = "a";
  g.author = "b";
  const auto bare = base::encode_record(g);
  // The 2 is the single characters of id and author; 64 is everything else when there are no
  // notches.
  ASSERT_EQ(bare.size(), 64u + 2);
  for (std::size_t i = 40; i < 48; ++i) EXPECT_EQ(bare[i], 0) << i;  // no notches: eight zero bytes
  g.kind = pg::PianoGuideKind::HandDistribution;
  g.notches = {0.25f, 0.5f, 0.75f};
  g.style = {true, false, pg::SubstitutionMark::CrossOver3, pg::HandMark::ChordSplit};
  g.color = {1, 2, 3, 4};
  g.width = 2.5f;
  const auto b = base::encode_record(g);
  // Three notches add 3 x 4 = 12 bytes and push back the fields after them: half_pedal moves from
  // 48 to 60.
  ASSERT_EQ(b.size(), 64u + 2 + 12);
  // Offset 20 is 8 + 1 for the id, 8 + 1 for the author and 2 for the page.
  EXPECT_EQ(b[20], 2);  // kind
  EXPECT_EQ(b[40], 3);  // notch count
  for (std::size_t i = 41; i < 48; ++i) EXPECT_EQ(b[i], 0) << i;
  float first = 0;
  // Copied out with memcpy because an offset in a byte vector need not suit a float pointer.
  std::memcpy(&first, &b[48], 4);
  EXPECT_EQ(first, 0.25f);
  EXPECT_EQ(b[60], 1);  // half_pedal
  EXPECT_EQ(b[61], 0);  // dashed
  EXPECT_EQ(b[62], 8);  // substitution
  EXPECT_EQ(b[66], 4);  // hand
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 70, b.begin() + 74)), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  const auto back = base::decode_strict<pg::PianoGuideData>(b);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, g);
  // kind 3, a bool byte of 2, substitution 10, hand 5
  const std::pair<std::size_t, std::uint8_t> bad_guides[] = {{20, 3}, {60, 2}, {61, 2}, {62, 10}, {66, 5}};
  // The offsets hold for one-letter strings and three notches; a sample of another shape would
  // need them worked out again.
  for (const auto& [at, v] : bad_guides) {
    auto c = b;
    c[at] = v;
    EXPECT_FALSE(base::decode_strict<pg::PianoGuideData>(c).has_value()) << at;
    EXPECT_FALSE(base::decode_lenient<pg::PianoGuideData>(c).has_value()) << at;
    // One less is the highest value allowed at each offset, so acceptance here shows that the
    // refusal above came from the range and not from other damage to the bytes.
    c[at] = static_cast<std::uint8_t>(v - 1);
    EXPECT_TRUE(base::decode_strict<pg::PianoGuideData>(c).has_value()) << at;
  }

  ps::PianoStampData s{"a", "b", 1, {0.5f, 0.5f}, ps::PianoSymbol::Sostenuto, ps::HandPrefix::Left, true,
                       {9, 8, 7, 6}, 24};
  const auto sb = base::encode_record(s);
  // The 43 is 16 for the two string lengths, 2 for the page, 8 for the position, 4 each for symbol
  // and hand, 1 for editorial, 4 for the colour and 4 for the last number.
  ASSERT_EQ(sb.size(), 43u + 2);
  EXPECT_EQ(sb[28], 9);  // symbol
  EXPECT_EQ(sb[32], 2);  // hand
  EXPECT_EQ(sb[36], 1);  // editorial
  EXPECT_EQ(sb[37], 9);  // colour
  const auto sback = base::decode_strict<ps::PianoStampData>(sb);
  ASSERT_TRUE(sback.has_value()) << sback.error();
  EXPECT_EQ(*sback, s);
  // symbol 10, hand 3, a bool byte of 2
  const std::pair<std::size_t, std::uint8_t> bad_stamps[] = {{28, 10}, {32, 3}, {36, 2}};
  for (const auto& [at, v] : bad_stamps) {
    // A new copy each round, so that one bad byte is tested at a time.
    auto c = sb;
    c[at] = v;
    EXPECT_FALSE(base::decode_strict<ps::PianoStampData>(c).has_value()) << at;
    EXPECT_FALSE(base::decode_lenient<ps::PianoStampData>(c).has_value()) << at;
  }
}

}  // namespace
