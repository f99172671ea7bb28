// The records of the bowed-string stamps and guides, guide layouts, the metric ruler's clamps and
// rhythm notes, and score patches: their own operations and encoded sizes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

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
  EXPECT_EQ(clamp_width(INFINITY), 1.5f);
  EXPECT_EQ(clamp_width(2.25f), 2.25f);
  shared::violin_guide::ViolinGuideStyle st;
  st.start_finger = 5;
  st.end_finger = 4;
  st.subdivisions = 200;
  auto s = st.sanitized();
  EXPECT_FALSE(s.start_finger.has_value());
  EXPECT_EQ(s.end_finger, 4);
  EXPECT_EQ(s.subdivisions, 8);
  st.subdivisions = 0;
  EXPECT_EQ(st.sanitized().subdivisions, 1);
}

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
  EXPECT_EQ(clamp_size(NAN), 12.0f);
  EXPECT_EQ(clamp_beats(0), 1);
  EXPECT_EQ(clamp_beats(200), 12);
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
  EXPECT_EQ((RhythmNote{NoteValue::Quarter, true, Tuplet::None, false}).glyph(), "\uE1D5 \uE1E7");
  EXPECT_EQ((RhythmNote{NoteValue::Half, false, Tuplet::None, true}).glyph(), "\uE4E4");
  BeamOverrides b{{{1680, true}}, {}};
  EXPECT_EQ(base::encode_record(b).size(), 8 + 5 + 8u);
}

TEST(ScorePatch, GlyphsCompanionsAndContext) {
  using namespace shared::score_patch;
  // The font's digit nine (its U+ED19 is a fingering letter).
  EXPECT_EQ(smufl(FingeringDigit{9}), char32_t{0xED27});
  EXPECT_FALSE(smufl(FingeringDigit{10}).has_value());
  EXPECT_EQ(smufl(Rest{4}), char32_t{0xE4E5});
  for (uint8_t v : {3, 0, 128}) EXPECT_FALSE(smufl(Rest{v}).has_value()) << int(v);
  EXPECT_FALSE(smufl(Slur{}).has_value());
  EXPECT_EQ(smufl(Sharp{}), char32_t{0xE262});
  ScorePatch p;
  p.patch_id = "a1b2+dot";
  EXPECT_TRUE(p.is_companion());
  p.patch_id = "a1b2";
  EXPECT_FALSE(p.is_companion());
  const AuditionContextSpan span{10, 9, 11};
  EXPECT_FALSE(span.is_context(10));
  EXPECT_TRUE(span.is_context(9));
  EXPECT_TRUE(span.is_context(11));
  EXPECT_FALSE(span.is_context(8));
  EXPECT_FALSE(span.is_context(12));
  p.operation = InsertNote{61, {1, 4}, {1, 8}};
  p.glyph_type = Rest{8};
  p.measure_index = 2;
  p.head_center = std::array<float, 2>{0.5f, 0.5f};
  p.mask = RectF32{};
  p.redraw = {{0, 0, 1, 1}};
  const auto bytes = base::encode_record(p);
  EXPECT_EQ(bytes.size(), 70 + 4 + 8 + 8 + 16 + 16 + 1 + 17u);
  EXPECT_TRUE(*base::decode_strict<ScorePatch>(bytes) == p);
}

}  // namespace
