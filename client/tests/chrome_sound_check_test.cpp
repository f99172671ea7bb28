/*
 * Checks the two halves of the sound check: the level meter, fed chunk by chunk with its previous
 * value, and the verdict drawn from that level and the counts of pitched and unpitched strikes.
 * Both are pure calculations here, so no audio device is opened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/src/audio/fake_host.hpp"
#include "client/src/ui/chrome/sound_check.hpp"

namespace client::ui::chrome {
namespace {

TEST(SoundCheck, MeterIsTheRmsWithADecayingPeak) {
  const std::vector<float> square(64, 0.5f);
  EXPECT_FLOAT_EQ(meter_after(0, square), 0.5f);
  // A quieter chunk lets the peak fall by 5 % only; an empty chunk decays it too.
  const std::vector<float> soft(64, 0.1f);
  // The old peak falls to 0.5 * 0.95 = 0.475, which still exceeds the chunk's own level of 0.1 and
  // so wins.
  EXPECT_FLOAT_EQ(meter_after(0.5f, soft), 0.475f);
  EXPECT_FLOAT_EQ(meter_after(0.5f, {}), 0.475f);
  EXPECT_FLOAT_EQ(meter_after(0.01f, square), 0.5f);
}

TEST(SoundCheck, VerdictByLevelAndStrikes) {
  struct Case {
    float level;
    uint64_t pitched, unpitched;
    std::string text;
    VerdictKind kind;
  };
  // Turns decibels into the linear amplitude the verdict takes: -20 gives 0.1 and -60 gives 0.001.
  const auto db = [](double d) { return static_cast<float>(std::pow(10.0, d / 20)); };
  const std::string understood = "Understood ";
  // The rows also fix which rule wins. Too loud or too quiet outranks a good ratio of 9 in 10, yet
  // at -60 dB ten strikes are still judged by their ratio instead of reported as silence. Five
  // strikes are too few to judge, six are enough.
  for (const Case& c : std::vector<Case>{
           {0, 0, 0, "Nothing heard yet. Play a note.", VerdictKind::Neutral},
           {db(-56), 0, 0, "Nothing heard yet. Play a note.", VerdictKind::Neutral},
           {db(-50), 0, 0, "Quiet. Play louder or move closer to the microphone.", VerdictKind::Problem},
           {db(-20), 5, 0, "Play a few notes, then a passage from your score.", VerdictKind::Neutral},
           {db(-3), 0, 0, "Very loud. Move back a little: it may distort.", VerdictKind::Problem},
           {db(-3), 9, 1, "Very loud. Move back a little: it may distort.", VerdictKind::Problem},
           {db(-50), 9, 1, "Quiet. Play louder or move closer to the microphone.", VerdictKind::Problem},
           {db(-20), 8, 2, "Understood 8 of 10 notes struck. The page turner understands your sound.",
            VerdictKind::Good},
           {db(-60), 5, 5,
            "Understood 5 of 10 notes struck. It misses some notes. Try closer to the microphone, or a little louder.",
            VerdictKind::Neutral},
           {db(-20), 2, 4,
            "Understood 2 of 6 notes struck. It cannot follow this well: most notes had no clear pitch. Noise in the "
            "room or a buzzing string is the usual cause.",
            VerdictKind::Problem}}) {
    const auto [text, tone] = shared::audio_tracker::sound_check::verdict(c.level, c.pitched, c.unpitched);
    const VerdictKind kind = verdict_kind_of(tone);
    EXPECT_EQ(text, c.text) << c.level;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
}

}  // namespace
}  // namespace client::ui::chrome
