// The notes hidden under a masking tape, from the score's reading, and the first notes of a
// passage as the hidden bars' notes limit keeps them.
#include <gtest/gtest.h>

#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::notation_tools {
namespace {

namespace nt = score_reader::notation;
using shared::score_audio::ScoreNote;

passage::Pages one_staff() {
  nt::PageNotation p;
  p.staves = {nt::Staff{0.40f, 0.45f, 0.1f, 0.9f, 0, {}}};
  const auto bar = [](float x0, std::uint8_t a, std::uint8_t b) {
    nt::MeasureMusic m;
    m.length = score_reader::Frac::make(1, 1);
    m.notes = {{a, score_reader::Frac::make(0, 1), score_reader::Frac::make(1, 2), 0},
               {b, score_reader::Frac::make(1, 2), score_reader::Frac::make(1, 2), 0}};
    m.heads = {{x0 + 0.1f, 0.42f}, {x0 + 0.3f, 0.42f}};
    nt::Measure out;
    out.x0 = x0;
    out.x1 = x0 + 0.4f;
    out.clef = score_reader::symbols::Clef::G;
    out.music = nt::Ok{std::move(m)};
    return out;
  };
  p.measures = {bar(0.1f, 60, 62), bar(0.5f, 64, 65)};
  return {p};
}

shared::masking_tape::MaskingTapeData tape(std::array<float, 2> a, std::array<float, 2> b) {
  shared::masking_tape::MaskingTapeData t;
  t.id = "t";
  t.start = a;
  t.end = b;
  return t;
}

std::vector<std::uint8_t> pitches(const std::vector<ScoreNote>& notes) {
  std::vector<std::uint8_t> out;
  for (const auto& n : notes) out.push_back(n.midi);
  return out;
}

TEST(NotationToolsHiddenNotes, TheNotesOfTheBarsUnderATape) {
  const passage::Pages pages = one_staff();
  // The second bar under a box of tape; the whole staff under a strip laid right to left.
  EXPECT_EQ(pitches(hidden_notes_under(&pages, tape({0.52f, 0.38f}, {0.88f, 0.47f}), 1)),
            (std::vector<std::uint8_t>{64, 65}));
  EXPECT_EQ(pitches(hidden_notes_under(&pages, tape({0.9f, 0.47f}, {0.1f, 0.38f}), 1)),
            (std::vector<std::uint8_t>{60, 62, 64, 65}));
  // A guitar sounds the treble staff an octave low.
  EXPECT_EQ(pitches(hidden_notes_under(&pages, tape({0.52f, 0.38f}, {0.88f, 0.47f}), 0)),
            (std::vector<std::uint8_t>{52, 53}));
  // No reading, a tape over bare paper, a tape on a page the reading does not have: nothing.
  EXPECT_TRUE(hidden_notes_under(nullptr, tape({0.1f, 0.38f}, {0.9f, 0.47f}), 1).empty());
  EXPECT_TRUE(hidden_notes_under(&pages, tape({0.1f, 0.7f}, {0.9f, 0.8f}), 1).empty());
  auto elsewhere = tape({0.1f, 0.38f}, {0.9f, 0.47f});
  elsewhere.page_index = 4;
  EXPECT_TRUE(hidden_notes_under(&pages, elsewhere, 1).empty());
}


}  // namespace
}  // namespace client::notation_tools
