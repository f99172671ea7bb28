// The records of the bowed-string stamps and guides, guide layouts, the metric ruler's clamps and
// rhythm notes, and score patches: their own operations and encoded sizes.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <cmath>
#include <utility>
#include <vector>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json.hpp"
#include "base/src/json_codec.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

// The JSON reads and writes in this file need a codec for each of these three types.
TESSALINE_JSON_CODEC(shared::violin_guide::ViolinGuideStyle)
TESSALINE_JSON_CODEC(shared::violin_guide::ViolinGuideData)
TESSALINE_JSON_CODEC(shared::violin_stamp::ViolinStampData)

namespace {

TEST(BowedRecords, FamiliesAndWidths) {
  using namespace shared::violin_stamp;
  EXPECT_EQ(family(ViolinSymbol::Pos7), ViolinStampFamily::Position);
  EXPECT_EQ(family(ViolinSymbol::StringI), ViolinStampFamily::String);
  EXPECT_EQ(default_symbol(ViolinStampFamily::Articulation), ViolinSymbol::LeftHandPizz);
  EXPECT_EQ(chip_label(ViolinSymbol::Pos3), "III\u00aa");
  EXPECT_EQ(ascii_fallback(ViolinSymbol::HalfPosition), "1/2 Pos.");
  using shared::violin_guide::clamp_width;
  EXPECT_EQ(clamp_width(0.1f), 0.5f);
  EXPECT_EQ(clamp_width(9), 6.0f);
  // Infinity gives the default width of 1.5 and not the upper limit of 6, so a value that is not
  // finite is replaced rather than clamped.
  EXPECT_EQ(clamp_width(INFINITY), 1.5f);
  EXPECT_EQ(clamp_width(2.25f), 2.25f);
  shared::violin_guide::ViolinGuideStyle st;
  // A finger out of range is dropped, not moved to the nearest legal one: 5 becomes no finger,
  // while 4 stays. Subdivisions are clamped instead, to 1 at the low end and 8 at the high end.
  st.start_finger = 5;
  st.end_finger = 4;
  st.subdivisions = 200;
  auto s = st.sanitized();
  EXPECT_FALSE(s.start_finger.has_value());
  EXPECT_EQ(s.end_finger, 4);
  EXPECT_EQ(s.subdivisions, 8);
  // sanitized returned a copy, so st still holds its raw values and can be used again.
  st.subdivisions = 0;
  EXPECT_EQ(st.sanitized().subdivisions, 1);
}

// The guide style's JSON: every key may be missing (a missing finger is finger 1, null is none),
// a short array takes the trailing defaults, and the writer writes all seven keys, none as null.
TEST(BowedRecords, TheGuideStylesJsonDefaultsAndNulls) {
  namespace vg = shared::violin_guide;
  struct Case {
    const char* text;
    std::optional<std::uint8_t> start, end;
    std::uint8_t subdivisions;
  };
  // In the array case the values go to the keys in order, "Solid" to the line style and 3 to the
  // start finger, and the rest take their defaults. The last case keeps subdivisions 0 and finger
  // 7, because reading does not sanitize.
  for (const Case& c : {Case{"{}", 1, 1, 4}, Case{R"({"start_finger": null})", std::nullopt, 1, 4},
                        Case{R"(["Solid", 3])", 3, 1, 4}, Case{R"({"subdivisions": 0, "end_finger": 7})", 1, 7, 0}}) {
    SCOPED_TRACE(c.text);
    const auto s = base::json::read<vg::ViolinGuideStyle>(c.text);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->start_finger, c.start);
    EXPECT_EQ(s->end_finger, c.end);
    EXPECT_EQ(s->subdivisions, c.subdivisions) << "read without range tests";
    EXPECT_EQ(s->division, vg::BowDivisionPreset::WholeBow);
    EXPECT_EQ(s->contact_point, vg::ContactPointZone::Ordinario);
    EXPECT_FALSE(s->show_guide_note);
  }
  // Tested apart from the loop because the array case sets the line style.
  EXPECT_EQ(base::json::read<vg::ViolinGuideStyle>("{}")->line_style, vg::ShiftLineStyle::Dashed);
  // A missing finger must be written as null: with the key left out, it would read back as finger
  // 1 and the round trip would fail.
  vg::ViolinGuideStyle none;
  none.start_finger.reset();
  const std::string written = base::json::write_pretty(none);
  EXPECT_NE(written.find("\"start_finger\": null"), std::string::npos) << written;
  const auto back = base::json::read<vg::ViolinGuideStyle>(written);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, none);
  EXPECT_LT(written.find("line_style"), written.find("subdivisions"));
  // Each finger that is present costs one byte beyond its presence mark, so the size falls from 18
  // to 17 to 16 as they are cleared. Finger 0 counts as present.
  vg::ViolinGuideStyle both;
  both.start_finger = 0;
  both.end_finger = 4;
  EXPECT_EQ(base::encode_record(both).size(), 18u);
  both.start_finger.reset();
  EXPECT_EQ(base::encode_record(both).size(), 17u);
  both.end_finger.reset();
  EXPECT_EQ(base::encode_record(both).size(), 16u);
}

// The records' JSON: a stamp's colour and size may be missing, every key of a guide is required.
TEST(BowedRecords, TheRecordsJsonRequiredKeysAndTheSymbolIndex) {
  namespace vs = shared::violin_stamp;
  namespace vg = shared::violin_guide;
  const auto stamp =
      base::json::read<vs::ViolinStampData>(R"({"id":"violin-1","author":"a","page_index":2,"pos":[0.5,0.25],"symbol":"SulE"})");
  ASSERT_TRUE(stamp) << stamp.error();
  EXPECT_EQ(stamp->color, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(stamp->size, 20.0f);
  EXPECT_EQ(stamp->symbol, vs::ViolinSymbol::SulE);
  // The width is absent here, and the error must name it. The empty style is allowed, since all of
  // a style's keys have defaults.
  const auto guide = base::json::read<vg::ViolinGuideData>(
      R"({"id":"guide-1","author":"a","page_index":0,"kind":"BowRuler","start":[0.1,0.2],"end":[0.3,0.2],"style":{},"color":[1,2,3,4]})");
  ASSERT_FALSE(guide);
  EXPECT_NE(guide.error().find("width"), std::string::npos) << guide.error();
  EXPECT_FALSE(base::json::read<vs::ViolinStampData>(
      R"({"id":"v","author":"a","page_index":0,"pos":[0,0],"symbol":"Harmonic"})"));
  // The page index is held in two bytes, so 70000 is above the largest value, 65535, and must be
  // refused rather than wrapped.
  EXPECT_FALSE(base::json::read<vs::ViolinStampData>(
      R"({"id":"v","author":"a","page_index":70000,"pos":[0,0],"symbol":"UpBow"})"));
  vs::ViolinStampData s;
  s.id = "v";
  s.symbol = vs::ViolinSymbol::SenzaSord;
  std::vector<std::uint8_t> bytes = base::encode_record(s);
  // In order: the id's 8-byte length and its one letter, the empty author's length, two bytes of
  // page index, two floats of position, and four bytes each for symbol, colour and size, 39 in
  // all.
  EXPECT_EQ(bytes.size(), 8 + 1 + 8 + 0 + 2 + 8 + 4 + 4 + 4u);
  const std::size_t symbol_at = 8 + 1 + 8 + 2 + 8;
  EXPECT_EQ(bytes[symbol_at], 26);
  EXPECT_EQ(base::decode_strict<vs::ViolinStampData>(bytes)->symbol, vs::ViolinSymbol::SenzaSord);
  // The 27 symbols have indices 0 to 26, so 27 is the first value the strict decoder must refuse.
  // Only the lowest byte of the four-byte index needs changing.
  bytes[symbol_at] = 27;
  const auto bad = base::decode_strict<vs::ViolinStampData>(bytes);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("0 <= i < 27"), std::string::npos) << bad.error();
}

// Each side of the box comes from a different shape. The text, 12 wide and 10 high about its
// centre, gives left -6 and top -5; the dot at 40 with radius 5 gives right 45; the stroke's end
// at 30 plus half its width gives bottom 31.
TEST(GuideLayout, Bounds) {
  shared::violin_guide::GuideLayout l;
  EXPECT_EQ(l.bounds(), (std::array<float, 4>{0, 0, 0, 0}));
  l.strokes.push_back({{{10, 10}, {20, 30}}, 2, false});
  l.texts.push_back({"ab", {0, 0}, 10});
  l.dots.push_back({{40, 0}, 5});
  EXPECT_EQ(l.bounds(), (std::array<float, 4>{-6, -5, 45, 31}));
}

TEST(RulerRecords, ClampsAndRhythmNotes) {
  using namespace shared::metric_ruler;
  EXPECT_EQ(clamp_size(3), 6.0f);
  EXPECT_EQ(clamp_size(100), 36.0f);
  // NaN takes the default of 12, since it cannot be ordered against the limits 6 and 36.
  EXPECT_EQ(clamp_size(NAN), 12.0f);
  EXPECT_EQ(clamp_beats(0), 1);
  EXPECT_EQ(clamp_beats(200), 12);
  // A plain quarter lasts 3360 units and an eighth 1680. A dot multiplies by 3/2, a triplet by
  // 2/3, a quintuplet by 4/5, a septuplet by 4/7 and a duplet by 3/2. The last row combines two
  // factors: 1680 × 3/2 × 3/2 = 3780. All results are whole numbers.
  const std::pair<RhythmNote, uint32_t> durations[] = {
      {{NoteValue::Quarter, true, Tuplet::None, false}, 5040},
      {{NoteValue::Quarter, false, Tuplet::Triplet, false}, 2240},
      {{NoteValue::Eighth, false, Tuplet::Quintuplet, false}, 1344},
      {{NoteValue::Quarter, false, Tuplet::Septuplet, false}, 1920},
      {{NoteValue::Eighth, true, Tuplet::Duplet, false}, 3780},
  };
  for (const auto& [n, d] : durations) EXPECT_EQ(n.duration(), d);
  EXPECT_EQ((RhythmNote{NoteValue::Eighth, true, Tuplet::Triplet, false}).describe(), "dotted triplet eighth note");
  EXPECT_EQ((RhythmNote{NoteValue::Quarter, false, Tuplet::None, true}).describe(), "quarter rest");
  // A dotted note is two characters with a space between them, the note and then the augmentation
  // dot.
  EXPECT_EQ((RhythmNote{NoteValue::Quarter, true, Tuplet::None, false}).glyph(), "\uE1D5 \uE1E7");
  EXPECT_EQ((RhythmNote{NoteValue::Half, false, Tuplet::None, true}).glyph(), "\uE4E4");
  // One entry takes five bytes, four for its position and one for its flag, and each of the two
  // lists has an 8-byte count even when empty.
  BeamOverrides b{{{1680, true}}, {}};
  EXPECT_EQ(base::encode_record(b).size(), 8 + 5 + 8u);
}

TEST(ScorePatch, GlyphsCompanionsAndContext) {
  using namespace shared::score_patch;
  // The font's digit nine (its U+ED19 is a fingering letter).
  EXPECT_EQ(smufl(FingeringDigit{9}), char32_t{0xED27});
  EXPECT_FALSE(smufl(FingeringDigit{10}).has_value());
  EXPECT_EQ(smufl(Rest{4}), char32_t{0xE4E5});
  // A rest's value is the denominator of its length, so 4 is the quarter rest. 3 is no power of
  // two, 0 is no length, and 128 has no glyph here either.
  for (uint8_t v : {3, 0, 128}) EXPECT_FALSE(smufl(Rest{v}).has_value()) << int(v);
  EXPECT_FALSE(smufl(Slur{}).has_value());
  EXPECT_EQ(smufl(Sharp{}), char32_t{0xE262});
  ScorePatch p;
  // Whether a patch is a companion is read from its id alone, here from the "+dot" ending.
  p.patch_id = "a1b2+dot";
  EXPECT_TRUE(p.is_companion());
  p.patch_id = "a1b2";
  EXPECT_FALSE(p.is_companion());
  // The span runs from 9 to 11 with both ends included, and 10 is the measure in question, which
  // does not count as its own context.
  const AuditionContextSpan span{10, 9, 11};
  EXPECT_FALSE(span.is_context(10));
  EXPECT_TRUE(span.is_context(9));
  EXPECT_TRUE(span.is_context(11));
  EXPECT_FALSE(span.is_context(8));
  EXPECT_FALSE(span.is_context(12));
  // The optional fields are filled so that the encoding covers their contents and not just their
  // absence.
  p.operation = InsertNote{61, {1, 4}, {1, 8}};
  p.glyph_type = Rest{8};
  p.measure_index = 2;
  p.head_center = std::array<float, 2>{0.5f, 0.5f};
  p.mask = RectF32{};
  p.redraw = {{0, 0, 1, 1}};
  const auto bytes = base::encode_record(p);
  EXPECT_EQ(bytes.size(), 70 + 4 + 8 + 8 + 16 + 16 + 1 + 17u);
  // The size alone would not notice two fields of equal length being swapped, so the record is
  // also decoded and compared whole.
  EXPECT_TRUE(*base::decode_strict<ScorePatch>(bytes) == p);
}

}  // namespace
