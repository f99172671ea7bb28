// The written voices of one bar: values, rests, ties inside and across the bar, tuplet brackets,
// drum heads, and the refusals of bars that cannot be written; and the rounded second reading.
#include <gtest/gtest.h>

#include <string>

#include "score_reader/src/assembly/bar.hpp"

using namespace score_reader;
using namespace score_reader::assembly;
using notation::MeasureMusic;
using notation::NoteEvent;

namespace {

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

struct Bar {
  MeasureMusic m;
  explicit Bar(Frac len = F(1, 1)) { m.length = len; }
  Bar& note(uint8_t midi, Frac on, Frac dur, uint8_t voice = 0) {
    m.notes.push_back({midi, on, dur, voice});
    m.written.steps.push_back(midi / 2);
    m.heads.push_back({float(m.notes.size()), 1.0f});
    return *this;
  }
  Bar& held(uint8_t midi, Frac on, Frac dur, uint8_t voice = 0) {
    m.held.push_back({midi, on, dur, voice});
    m.written.held_steps.push_back(midi / 2);
    return *this;
  }
  Bar& cue(uint8_t midi, Frac on, Frac dur) {
    m.cues.push_back({midi, on, dur, {0.5f, 0.5f}});
    return *this;
  }
  Bar& tied(uint8_t midi, Frac on, Frac dur) {
    m.tied.push_back({midi, on, dur, 0});
    m.written.tied_steps.push_back(midi / 2);
    return *this;
  }
};

const char* kBracket[] = {"", "[", "]", "[]"};

// "q 60- | r" style text of voices: value, dots, tuplet, notes with ties, brackets.
std::string text(const std::variant<std::vector<musicxml::Voice>, Why>& r) {
  if (r.index() == 1) {
    const Why& w = std::get<1>(r);
    std::string s = "why " + std::to_string(w.tag);
    if (is(w, WhyKind::Length)) s += " " + w.length.text();
    return s;
  }
  std::string out;
  for (const auto& v : std::get<0>(r)) {
    if (!out.empty()) out += " || ";
    std::string bar;
    for (const auto& e : v) {
      if (!bar.empty()) bar += " | ";
      bar += e.written == musicxml::WrittenKind::None ? "none" : std::string(kTypeNames[std::size_t(e.value)]);
      bar += std::string(e.dots, '.');
      if (e.written == musicxml::WrittenKind::Tuplet)
        bar += " " + std::to_string(e.actual_notes) + ":" + std::to_string(e.normal_notes);
      bar += kBracket[std::size_t(e.tuplet_bracket)];
      if (e.cue) bar += " cue";
      if (e.measure_rest) bar += " wb";
      if (e.notes.empty() && !e.measure_rest) bar += " r";
      for (const auto& s : e.notes)
        bar += std::string(" ") + (s.tie_stop ? "-" : "") + std::to_string(s.midi) + (s.tie_start ? "-" : "");
    }
    out += bar;
  }
  return out;
}

std::string voices_of(const Bar& b, const TiesOut& t = {}, bool alone = false) {
  return text(voices(b.m, t, {}, alone));
}

}  // namespace

TEST(AssemblyBar, EmptyBarsAreOneWholeBarRest) {
  EXPECT_EQ(voices_of(Bar(F(1, 1))), "whole wb");
  EXPECT_EQ(voices_of(Bar(F(3, 4))), "half. wb");
  EXPECT_EQ(voices_of(Bar(F(5, 8))), "none wb");
}

TEST(AssemblyBar, NotesAndRests) {
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(1, 4)).note(64, F(0, 1), F(1, 4)).note(62, F(1, 4), F(1, 4))),
            "quarter 60 64 | quarter 62 | half r");
  // A second voice starting late gets rests in front.
  EXPECT_EQ(voices_of(Bar().note(72, F(0, 1), F(1, 1), 0).note(60, F(1, 2), F(1, 2), 1)),
            "whole 72 || half r | half 60");
  // A note of 5/8 in a barred bar has no value; an unbarred bar ties it.
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(5, 8))), "why 9 5/8");
  Bar unbarred(F(5, 8));
  unbarred.note(60, F(0, 1), F(5, 8));
  unbarred.m.written.unbarred = true;
  EXPECT_EQ(voices_of(unbarred), "half 60- | eighth -60");
}

// Cue notes take the next voice, the time between them written as cue events without notes; a
// line that cannot be written leaves the bar's own voices as they are.
TEST(AssemblyBar, CueNotesAsAVoiceOfTheirOwn) {
  struct Row {
    const char* name;
    Bar bar;
    const char* voices;
  };
  const std::vector<Row> rows = {
      {"a run from the bar's start",
       Bar().note(60, F(0, 1), F(1, 1)).cue(76, F(0, 1), F(1, 8)).cue(74, F(1, 8), F(1, 8)),
       "whole 60 || eighth cue 76 | eighth cue 74 | none cue r"},
      {"a cue chord entering late",
       Bar().note(60, F(0, 1), F(1, 1)).cue(72, F(1, 2), F(1, 4)).cue(76, F(1, 2), F(1, 4)),
       "whole 60 || none cue r | quarter cue 72 76 | none cue r"},
      {"notes of one onset differing in length", Bar().note(60, F(0, 1), F(1, 1)).cue(72, F(0, 1), F(1, 4)).cue(
                                                      76, F(0, 1), F(1, 8)),
       "whole 60"},
      {"a value that cannot be written", Bar().note(60, F(0, 1), F(1, 1)).cue(72, F(0, 1), F(5, 8)), "whole 60"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(voices_of(row.bar), row.voices);
  }
}

TEST(AssemblyBar, Overlaps) {
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(1, 4)).note(64, F(0, 1), F(1, 8))), "why 10");
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(1, 2)).note(64, F(1, 4), F(1, 4))), "why 10");
  EXPECT_EQ(voices_of(Bar(F(3, 4)).note(60, F(0, 1), F(1, 1))), "why 10");
}

TEST(AssemblyBar, TiesInsideAndAcross) {
  // A dotted quarter read with its continuation head at 1/4: a quarter tied to an eighth.
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(3, 8)).tied(60, F(1, 4), F(1, 8)).note(62, F(3, 8), F(5, 8))),
            "why 9 5/8");
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(3, 8)).tied(60, F(1, 4), F(1, 8)).note(62, F(3, 8), F(1, 8))),
            "quarter 60- | eighth -60 | eighth 62 | half r");
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(3, 8))), "quarter. 60 | eighth r | half r");
  // A continuation whose own length differs from its stretch, or that no note claims.
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(3, 8)).tied(60, F(1, 4), F(1, 4))), "why 11");
  EXPECT_EQ(voices_of(Bar().note(60, F(0, 1), F(1, 4)).tied(62, F(1, 2), F(1, 4))), "why 11");
  // Held notes tie in unless the bar is taken alone; tie-out flags start a tie.
  Bar b;
  b.held(60, F(0, 1), F(1, 2)).note(62, F(1, 2), F(1, 2));
  EXPECT_EQ(voices_of(b, TiesOut{{true}, {}}), "half -60 | half 62-");
  EXPECT_EQ(voices_of(b, {}, true), "half 60 | half 62");
}

TEST(AssemblyBar, TupletBrackets) {
  EXPECT_EQ(
      voices_of(Bar(F(1, 4)).note(60, F(0, 1), F(1, 12)).note(62, F(1, 12), F(1, 12)).note(64, F(1, 6), F(1, 12))),
      "eighth 3:2[ 60 | eighth 3:2 62 | eighth 3:2] 64");
  EXPECT_EQ(voices_of(Bar(F(1, 4)).note(60, F(0, 1), F(1, 6)).note(62, F(1, 6), F(1, 12))),
            "quarter 3:2[ 60 | eighth 3:2] 62");
  // A plain quarter inside an open triplet is written as a dotted triplet quarter.
  EXPECT_EQ(voices_of(Bar(F(1, 2)).note(60, F(0, 1), F(1, 12)).note(62, F(1, 12), F(1, 4)).note(64, F(1, 3), F(1, 6))),
            "eighth 3:2[ 60 | quarter. 3:2 62 | quarter 3:2] 64");
  // Two triplet eighths whose third is missing never close.
  EXPECT_EQ(voices_of(Bar(F(1, 6)).note(60, F(0, 1), F(1, 12)).note(62, F(1, 12), F(1, 12))), "why 12");
  // A quintuplet inside an open triplet mixes ratios.
  EXPECT_EQ(voices_of(Bar(F(11, 60)).note(60, F(0, 1), F(1, 12)).note(62, F(1, 12), F(1, 10))), "why 12");
}

TEST(AssemblyBar, DrumHeads) {
  Bar b(F(1, 2));
  b.note(38, F(0, 1), F(1, 4)).note(42, F(1, 4), F(1, 4));
  b.m.written.drums = std::vector<std::tuple<float, float, symbols::Notehead>>{{1.0f, 1.0f, symbols::Notehead::X}};
  auto r = voices(b.m, {}, {}, false);
  ASSERT_EQ(r.index(), 0u);
  const auto& v = std::get<0>(r)[0];
  EXPECT_EQ(v[0].notes[0].notehead, symbols::Notehead::X);
  EXPECT_EQ(v[1].notes[0].notehead, symbols::Notehead::Normal);
  EXPECT_FALSE(voices(Bar(F(1, 4)).note(60, F(0, 1), F(1, 4)).m, {}, {}, false).index() == 1);
}

TEST(AssemblyBar, MarksOnTheFirstStretchOnly) {
  Bar b;
  b.note(60, F(0, 1), F(3, 8)).tied(60, F(1, 4), F(1, 8));
  BarMarks marks;
  marks.articulations[0] = {"accent"};
  marks.dynamics[0] = "p";
  auto r = voices(b.m, {}, marks, false);
  ASSERT_EQ(r.index(), 0u);
  const auto& v = std::get<0>(r)[0];
  EXPECT_EQ(v[0].notes[0].articulations, std::vector<std::string>{"accent"});
  EXPECT_EQ(v[0].notes[0].dynamic, std::optional<std::string>("p"));
  EXPECT_TRUE(v[1].notes[0].articulations.empty());
  EXPECT_FALSE(v[1].notes[0].dynamic);
}

TEST(AssemblyBar, Rounding) {
  auto onsets = [](const MeasureMusic& m) {
    std::string s;
    for (const auto& n : m.notes) s += n.onset.text() + "+" + n.dur.text() + " ";
    return s;
  };
  // Onsets snap to the 1/32 grid, durations to the longest plain value that fits.
  auto r = rounded(Bar().note(60, F(1, 65), F(5, 32)).note(62, F(3, 8), F(7, 32)).m);
  ASSERT_TRUE(r);
  EXPECT_EQ(onsets(*r), "0/1+1/8 3/8+7/32 ");
  // A note at the bar end is moved back by one grid step.
  r = rounded(Bar(F(3, 4)).note(60, F(3, 4), F(0, 1)).m);
  ASSERT_TRUE(r);
  EXPECT_EQ(onsets(*r), "23/32+1/32 ");
  // Chords are made equally long; a note is cut where the next begins.
  r = rounded(Bar().note(60, F(0, 1), F(1, 4)).note(64, F(0, 1), F(3, 16)).note(67, F(1, 2), F(1, 4)).m);
  ASSERT_TRUE(r);
  EXPECT_EQ(onsets(*r), "0/1+3/16 0/1+3/16 1/2+1/4 ");
  r = rounded(Bar().note(60, F(0, 1), F(1, 4)).note(62, F(3, 16), F(1, 4)).m);
  ASSERT_TRUE(r);
  EXPECT_EQ(onsets(*r), "0/1+3/16 3/16+1/4 ");
  EXPECT_FALSE(rounded(Bar().note(60, F(0, 1), F(3, 8)).tied(60, F(1, 4), F(1, 8)).m));
  EXPECT_FALSE(rounded(Bar(F(1, 64)).m));
  // The tie out of a note cut short of the bar end is dropped.
  Bar t;
  t.note(60, F(0, 1), F(1, 1)).note(62, F(3, 4), F(1, 4));
  t.m.tied_out = {{60, F(0, 1), F(1, 1), 0}, {62, F(3, 4), F(1, 4), 0}};
  r = rounded(t.m);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->tied_out.size(), 1u);
  EXPECT_EQ(r->tied_out[0].midi, 62);
}
