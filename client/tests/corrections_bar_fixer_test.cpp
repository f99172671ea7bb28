// The labels of the bar fixer's card: the names of the written lengths.
#include <gtest/gtest.h>

#include <cstdint>

#include "client/src/corrections/bar_fixer.hpp"
#include "client/src/corrections/card.hpp"

namespace client::corrections {
namespace {

TEST(CorrectionsBarFixer, NamesOfLengths) {
  struct Case {
    std::uint32_t n, d;
    const char* name;
  };
  const Case cases[] = {{1, 1, "1"},           {3, 2, "1 dotted"},     {1, 4, "1/4"},
                        {2, 8, "1/4"},         {3, 8, "1/4 dotted"},   {7, 16, "1/4 double dotted"},
                        {1, 6, "1/4 triplet"}, {1, 12, "1/8 triplet"}, {1, 128, "1/128"},
                        {5, 8, "5/8"},         {1, 256, "1/256"},      {2, 3, "1 triplet"}};
  for (const Case& c : cases) EXPECT_EQ(length_name(c.n, c.d), c.name) << c.n << "/" << c.d;
  EXPECT_EQ(length_label(3, 16), "Length 1/8 dotted");
}

// The card lists each fix by what it did: a note added by its name, a length by its label.
TEST(CorrectionsBarFixer, FixCaptionsNameWhatEachFixDid) {
  namespace sp = shared::score_patch;
  struct Case {
    sp::PatchOperation operation;
    sp::GlyphType glyph;
    bool solfege;
    const char* caption;
  };
  const Case cases[] = {
      {sp::InsertNote{67, {0, 1}, {1, 4}}, {}, false, "Added G4"},
      {sp::InsertNote{60, {0, 1}, {1, 4}}, {}, true, "Added Do4"},
      {sp::SetLength{{3, 16}}, {}, false, "Length 1/8 dotted"},
      {sp::SetLength{{1, 6}}, {}, false, "Length 1/4 triplet"},
      {sp::InsertRest{}, {}, false, "Added rest"},
      {sp::ReplaceAccidental{}, sp::Flat{}, false, "Flat"},
  };
  for (const Case& c : cases) {
    sp::ScorePatch p;
    p.operation = c.operation;
    p.glyph_type = c.glyph;
    EXPECT_EQ(fix_caption(p, c.solfege), c.caption);
  }
  // A note moved up a tone from the D5 read there says what changed, not which head it drew.
  sp::ScorePatch moved;
  moved.operation = sp::ReplaceNotehead{};
  moved.glyph_type = sp::NoteHeadBlack{};
  moved.pitch_offset_semitones = 2;
  EXPECT_EQ(fix_caption(moved, false, 74), "D5 \u2192 E5");
  EXPECT_EQ(fix_caption(moved, true, 74), "Re5 \u2192 Mi5");
  moved.operation = sp::ReplaceAccidental{};
  moved.glyph_type = sp::Sharp{};
  moved.pitch_offset_semitones = 1;
  EXPECT_EQ(fix_caption(moved, false, 65), "F4 \u2192 F#4");
  EXPECT_EQ(fix_caption(moved, false), "Sharp") << "without the read note, the sign drawn";
}

}  // namespace
}  // namespace client::corrections
