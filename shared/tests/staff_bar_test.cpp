// Staff bars: pitches under each clef, carried accidentals, bar starts, timing and the notes
// played; the layout's worked cases, framing and hit testing; the edit refusal table and what
// each accepted edit changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "shared/src/staff_bar/staff_edit.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "shared/src/staff_bar/staff_pitch.hpp"

namespace {

namespace staff_bar_test {

using namespace shared::staff_bar;
using namespace shared::staff_bar::edit;
using namespace shared::staff_bar::layout;
using namespace shared::staff_bar::pitch;
using namespace shared::staff_bar::play;
using NV = shared::metronome::NoteValue;
using SA = StaffAccidental;
using shared::score_audio::PlaybackInstrument;
namespace E = staff_edit;

// An event without steps is a rest. Accidentals match steps by position, and a shorter list leaves
// the remaining heads with None.
StaffEvent ev(NV v, std::vector<std::int8_t> steps = {}, bool dotted = false, std::vector<SA> acc = {}) {
  StaffEvent e;
  e.value = v;
  e.dotted = dotted;
  for (std::size_t i = 0; i < steps.size(); ++i) e.heads.push_back({steps[i], i < acc.size() ? acc[i] : SA::None});
  return e;
}

// Stems are left empty, which counts as Auto for each event. Without a time signature the events
// form one unbroken bar.
StaffBarData bar_of(std::vector<StaffEvent> events, Clef clef = Clef::Treble, std::optional<TimeSig> time = {},
                    float length = 180, float space = 6) {
  StaffBarData b;
  b.id = "s1";
  b.events = std::move(events);
  b.clef = clef;
  b.time = time;
  b.length = length;
  b.space = space;
  return b;
}

// Writes the three-byte UTF-8 form, which is right only for U+0800 to U+FFFF; the music characters
// used here lie in that range. For example 0xE050 becomes EE 81 90.
std::string u8(char32_t c) {
  std::string out;
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

// ---- pitch and playback ----

TEST(StaffPitch, LedgerSteps) {
  // Steps count lines and spaces upward from the bottom line at 0, so the top line is 8. Step -5
  // hangs below the ledger at -4 and needs those at -2 and -4, nearest the staff first.
  EXPECT_EQ(ledger_steps(-5), (std::vector<std::int8_t>{-2, -4}));
  EXPECT_EQ(ledger_steps(-2), (std::vector<std::int8_t>{-2}));
  EXPECT_TRUE(ledger_steps(-1).empty());
  // Step 9 rests on the top line, and the first ledger above is at 10.
  EXPECT_TRUE(ledger_steps(9).empty());
  EXPECT_EQ(ledger_steps(13), (std::vector<std::int8_t>{10, 12}));
}

TEST(StaffPitch, BarStartsUnderTheTimeSignature) {
  const TimeSig three{3, 4};
  // The half note takes the bar from two quarters to four, past the three allowed. It still
  // belongs to that bar, and the next one starts at event 3; the opening bar at 0 is not listed.
  EXPECT_EQ(bar_starts(bar_of({ev(NV::Quarter), ev(NV::Quarter), ev(NV::Half), ev(NV::Quarter)}, Clef::Treble, three)),
            (std::vector<std::size_t>{3}));
  EXPECT_EQ(
      bar_starts(bar_of({ev(NV::Quarter), ev(NV::Quarter), ev(NV::Quarter), ev(NV::Quarter)}, Clef::Treble, three)),
      (std::vector<std::size_t>{3}));
  EXPECT_EQ(bar_starts(bar_of({ev(NV::Half), ev(NV::Half), ev(NV::Quarter)}, Clef::Treble, three)),
            (std::vector<std::size_t>{2}));
  EXPECT_TRUE(bar_starts(bar_of({ev(NV::Whole), ev(NV::Whole)})).empty());
  // A whole note is worth four 1/4 bars but closes just one: the excess is dropped, not carried
  // over as empty bars.
  EXPECT_EQ(bar_starts(bar_of({ev(NV::Whole), ev(NV::Whole), ev(NV::Eighth)}, Clef::Treble, TimeSig{1, 4})),
            (std::vector<std::size_t>{1, 2}));
}

TEST(StaffPitch, AccidentalsCarryToTheEndOfTheBarOnTheirStep) {
  // The sharp carries to event 1 in the same 2/4 bar. Event 2 opens a new bar, so the same step in
  // event 3 is plain again.
  const auto b = bar_of(
      {ev(NV::Quarter, {3}, false, {SA::Sharp}), ev(NV::Quarter, {3}), ev(NV::Quarter, {10}), ev(NV::Quarter, {3})},
      Clef::Treble, TimeSig{2, 4});
  EXPECT_EQ(alterations(b), (std::vector<std::vector<int>>{{1}, {1}, {0}, {0}}));
  const auto names = pitch_names(b);
  EXPECT_EQ(names[0][0], "A\u266f4");
  EXPECT_EQ(names[2][0], "A5");
  // With no time signature nothing ends the bar: the natural replaces the flat and carries on in
  // its place, giving -1, 0, 0.
  const auto natural = bar_of(
      {ev(NV::Quarter, {4}, false, {SA::Flat}), ev(NV::Quarter, {4}, false, {SA::Natural}), ev(NV::Quarter, {4})});
  EXPECT_EQ(alterations(natural), (std::vector<std::vector<int>>{{-1}, {0}, {0}}));
  EXPECT_EQ(pitch_names(natural)[0][0], "B\u266d4");
}

TEST(StaffPitch, ClefsGivePitchesAndMidiNumbers) {
  struct Case {
    Clef clef;
    std::int8_t step;
    std::string name;
    int midi;
  };
  // A bar without a clef reads as treble. Alto and tenor put C4 on their own lines, steps 4 and 6.
  const Case cases[] = {
      {Clef::Treble, 0, "E4", 64}, {Clef::Treble, -2, "C4", 60}, {Clef::Bass, 0, "G2", 43},
      {Clef::Alto, 4, "C4", 60},   {Clef::Tenor, 6, "C4", 60},   {Clef::None, 0, "E4", 64},
      {Clef::Bass, -6, "A1", 33},  {Clef::Treble, 14, "E6", 88},
  };
  for (const auto& c : cases) {
    const auto b = bar_of({ev(NV::Quarter, {c.step})}, c.clef);
    EXPECT_EQ(pitch_names(b)[0][0], c.name);
    EXPECT_EQ(sounding_midis(b)[0][0], c.midi) << c.name;
  }
  // Steps far outside the staff (a stored record not yet sanitised) stay within MIDI numbers.
  const auto low = bar_of({ev(NV::Quarter, {-120}, false, {SA::Flat})}, Clef::Bass);
  // MIDI numbers are held to 0 and 127 at the ends, while the name is not limited. From G2, 120
  // steps down is 17 octaves and one step, which gives the F of octave -15 below.
  EXPECT_EQ(sounding_midis(low)[0][0], 0);
  const auto high = bar_of({ev(NV::Quarter, {127}, false, {SA::Sharp})});
  EXPECT_EQ(sounding_midis(high)[0][0], 127);
  EXPECT_EQ(pitch_names(low)[0][0], "F\u266d-15");
}

TEST(StaffPitch, TimingAndTheSoundingEvent) {
  const auto four = bar_of({ev(NV::Quarter, {0}), ev(NV::Quarter, {1}), ev(NV::Quarter), ev(NV::Quarter, {2})});
  // Four quarters at half a second each make 2 seconds.
  EXPECT_FLOAT_EQ(total_secs(four, 120), 2.0f);
  // Tempos outside 30 to 240 play as the nearer limit, so 20 sounds like 30 and 400 like 240.
  EXPECT_FLOAT_EQ(total_secs(four, 20), total_secs(four, 30));
  EXPECT_FLOAT_EQ(total_secs(four, 400), total_secs(four, 240));
  EXPECT_FLOAT_EQ(total_secs(bar_of({}), 120), 0);
  // A span is a start and a length in ticks, with 3360 to the quarter. The third event therefore
  // starts at 6720, and a rest takes up time like a note.
  EXPECT_EQ(spans(four)[2], (std::pair<std::uint32_t, std::uint32_t>{6720, 3360}));
  EXPECT_EQ(sounding_event_at(four, 120, 0), 0u);
  // An event owns its start but not its end: 0.5 s already belongs to the second quarter, and 2.0
  // s, the end of the bar, belongs to none.
  EXPECT_EQ(sounding_event_at(four, 120, 0.5f), 1u);
  EXPECT_EQ(sounding_event_at(four, 120, 1.99f), 3u);
  EXPECT_FALSE(sounding_event_at(four, 120, 2.0f));
  EXPECT_FALSE(sounding_event_at(four, 120, -0.1f));
  EXPECT_FALSE(sounding_event_at(four, 120, std::nanf("")));
}

TEST(StaffPitch, NotesPlayedPerInstrument) {
  // Onsets and lengths are fractions of a whole note. The rest gives no note but moves the next
  // onset to 1/4 + 1/8 = 3/8, and the dot makes the eighth 3/16. The two heads of that event give
  // two notes.
  const auto b = bar_of({ev(NV::Quarter, {0}), ev(NV::Eighth), ev(NV::Eighth, {0, 2}, true)});
  const auto piano = staff_notes(b, PlaybackInstrument::Piano);
  ASSERT_EQ(piano.size(), 3u);
  EXPECT_EQ(piano[0].midi, 64);
  EXPECT_EQ(piano[0].onset_num, 0u);
  EXPECT_EQ(piano[0].onset_den, 1u);
  EXPECT_EQ(piano[0].dur_num, 1u);
  EXPECT_EQ(piano[0].dur_den, 4u);
  EXPECT_EQ(piano[1].onset_num, 3u);
  EXPECT_EQ(piano[1].onset_den, 8u);
  EXPECT_EQ(piano[1].dur_num, 3u);
  EXPECT_EQ(piano[1].dur_den, 16u);
  EXPECT_EQ(piano[2].midi, 67);
  // Guitar music in treble clef sounds an octave lower than written, so 64 becomes 52. The bass
  // clef case below gets no such shift.
  EXPECT_EQ(staff_notes(b, PlaybackInstrument::ClassicalGuitar)[0].midi, 52);
  auto bass = b;
  bass.clef = Clef::Bass;
  EXPECT_EQ(staff_notes(bass, PlaybackInstrument::ClassicalGuitar)[0].midi, sounding_midis(bass)[0][0]);
}

// ---- layout ----

TEST(StaffLayoutTest, EmptyBarWithoutHeader) {
  const auto l = layout::layout(bar_of({}, Clef::None));
  EXPECT_EQ(l.staff_lines.size(), 5u);
  ASSERT_EQ(l.marks.size(), 1u);
  EXPECT_EQ(l.marks[0].kind, LineRole::Barline);
  // The closing bar line stands 0.08 of a space inside the right end, so 0.48 at space 6.
  EXPECT_FLOAT_EQ(l.marks[0].from[0], 180 - 0.48f);
  EXPECT_TRUE(l.glyphs.empty());
  EXPECT_TRUE(l.columns.empty());
  EXPECT_FLOAT_EQ(l.header_end, 4.8f);
  // The radius is 1.1 spaces but at least 4: space 6 gives 6.6, while space 3 would give 3.3 and
  // is raised to 4 in the last check.
  EXPECT_FLOAT_EQ(l.grip_radius, 6.6f);
  EXPECT_FLOAT_EQ(l.staff_lines[0].from[1], -12);
  EXPECT_FLOAT_EQ(l.staff_lines[4].to[1], 12);
  EXPECT_FLOAT_EQ(l.staff_lines[4].to[0], 180);
  // The grips come in the order move, length, scale, play. The first two sit 0.6 of a space plus
  // one radius outside the ends of the staff.
  EXPECT_FLOAT_EQ(l.grips[0][0], -(3.6f + 6.6f));
  EXPECT_FLOAT_EQ(l.grips[1][0], 180 + 3.6f + 6.6f);
  EXPECT_FLOAT_EQ(l.grips[2][1], -24);
  EXPECT_FLOAT_EQ(l.grips[3][1], -30 - 6.6f);
  EXPECT_FLOAT_EQ(layout::layout(bar_of({}, Clef::None, {}, 180, 3)).grip_radius, 4);
}

TEST(StaffLayoutTest, ClefAndTimeSignatureHeader) {
  const auto l = layout::layout(bar_of({}, Clef::Treble, TimeSig{12, 8}));
  ASSERT_EQ(l.glyphs.size(), 3u);
  EXPECT_EQ(l.glyphs[0].text, u8(0xE050));
  // A glyph's x is the centre of its ink, so the clef starts half a space in and half its width is
  // added.
  EXPECT_NEAR(l.glyphs[0].x, 3 + 2.684f * 3, 1e-4);
  // y is the lower edge of the ink. The 6 is one space below the middle line, where the treble
  // clef's own line lies.
  EXPECT_NEAR(l.glyphs[0].y, 2.632f * 6 + 6, 1e-4);
  EXPECT_FLOAT_EQ(l.glyphs[0].size, 24);
  EXPECT_EQ(l.glyphs[1].text, u8(0xE081) + u8(0xE082));
  EXPECT_EQ(l.glyphs[2].text, u8(0xE088));
  // The clef takes its ink width plus a gap of 0.8 spaces. Digits are 1.8 spaces wide, so "12"
  // makes the time signature 3.6 wide, and the single 8 is centred in that same width.
  const float after_clef = 3 + (2.684f + 0.8f) * 6;
  EXPECT_NEAR(l.glyphs[1].x, after_clef + 1.8f * 2 * 3, 1e-4);
  EXPECT_FLOAT_EQ(l.glyphs[2].y, 12);
  EXPECT_NEAR(l.header_end, after_clef + (3.6f + 0.8f) * 6, 1e-4);
  EXPECT_EQ(digits(7), u8(0xE087));
  EXPECT_EQ(digits(16), u8(0xE081) + u8(0xE086));
}

TEST(StaffLayoutTest, StemDirections) {
  // A rest reports false, which is also the answer for a stem pointing down, so callers have to
  // check for heads first.
  EXPECT_FALSE(stem_up(ev(NV::Quarter), Stem::Auto));
  EXPECT_TRUE(stem_up(ev(NV::Quarter, {3}), Stem::Auto));
  EXPECT_FALSE(stem_up(ev(NV::Quarter, {4}), Stem::Auto));
  // The head farthest from the middle line, step 4, decides: step 2 is two away and step 5 only
  // one, so the stem goes up. A tie such as 3 and 5 goes down, as does a head on the line itself.
  EXPECT_TRUE(stem_up(ev(NV::Quarter, {2, 5}), Stem::Auto));
  EXPECT_FALSE(stem_up(ev(NV::Quarter, {4, 4 + 0, 4}), Stem::Auto));
  EXPECT_FALSE(stem_up(ev(NV::Quarter, {3, 5}), Stem::Auto));
  // A stem set by hand wins: Auto would turn both this one and the next the other way.
  EXPECT_TRUE(stem_up(ev(NV::Quarter, {10}), Stem::Up));
  EXPECT_FALSE(stem_up(ev(NV::Quarter, {0}), Stem::Down));
}

// Returns the nth glyph of a role, counting from 0, or null. The count drops only on a matching
// kind, because && skips the decrement otherwise. The result points into the layout, so the layout
// must outlive it and cannot be a temporary.
const StaffGlyph* find(const StaffLayout& l, GlyphRole role, std::size_t nth = 0) {
  for (const auto& g : l.glyphs)
    if (g.kind == role && nth-- == 0) return &g;
  return nullptr;
}

TEST(StaffLayoutTest, SecondOnTheMiddleLineGoesDownAndDisplacesLeft) {
  const auto l = layout::layout(bar_of({ev(NV::Quarter, {4, 5})}, Clef::None));
  const float s = 6, hw = 1.18f * s;
  const float hx = l.columns[0].head_x;
  const StaffGlyph* lower = find(l, GlyphRole::Head, 0);
  const StaffGlyph* upper = find(l, GlyphRole::Head, 1);
  ASSERT_TRUE(lower && upper);
  // Heads one step apart would overlap, so with the stem down the lower one moves left by a head
  // width less the stem's width: 7.08 - 0.72 = 6.36.
  EXPECT_NEAR(lower->x, hx - (hw - 0.12f * s), 1e-4);
  EXPECT_FLOAT_EQ(upper->x, hx);
  const StaffLine& stem = l.marks[0];
  EXPECT_EQ(stem.kind, LineRole::Stem);
  EXPECT_NEAR(stem.from[0], hx - hw / 2 + 0.06f * s, 1e-4);
  // The stem starts just below the centre of the upper head and ends 3.5 spaces below the lower
  // one, so it spans the whole chord.
  EXPECT_NEAR(stem.from[1], -3 + 0.168f * s, 1e-4);
  EXPECT_NEAR(stem.to[1], 0 + 3.5f * s, 1e-4);
}

TEST(StaffLayoutTest, LowQuarterGetsLedgersAndAStemToTheMiddleLine) {
  const float s = 6;
  const auto l = layout::layout(bar_of({ev(NV::Quarter, {-4})}, Clef::None));
  // Two ledgers, the stem and the closing bar line. The ledger farthest from the staff comes first
  // here, the reverse of ledger_steps.
  ASSERT_EQ(l.marks.size(), 4u);
  EXPECT_EQ(l.marks[0].kind, LineRole::Ledger);
  EXPECT_FLOAT_EQ(l.marks[0].from[1], 4 * s);
  EXPECT_FLOAT_EQ(l.marks[1].from[1], 3 * s);
  EXPECT_EQ(l.marks[0].event, std::optional<std::size_t>(0));
  EXPECT_EQ(l.marks[2].kind, LineRole::Stem);
  EXPECT_NEAR(l.marks[2].from[1], 4 * s - 0.168f * s, 1e-4);
  // From the head at y 24 the usual 3.5 spaces would end at 3, short of the middle line, so the
  // stem is lengthened to reach 0.
  EXPECT_FLOAT_EQ(l.marks[2].to[1], 0);
  const float hx = l.columns[0].head_x;
  // A ledger sticks out 0.4 of a space on both sides of the head, whose half width is 0.59.
  EXPECT_NEAR(l.marks[0].from[0], hx - 0.59f * s - 0.4f * s, 1e-4);
  EXPECT_NEAR(l.marks[0].to[0], hx + 0.59f * s + 0.4f * s, 1e-4);
}

TEST(StaffLayoutTest, SixtyFourthWithStemUpHasItsFlagAtTheStemEnd) {
  auto b = bar_of({ev(NV::SixtyFourth, {4})}, Clef::None);
  b.stems = {Stem::Up};
  const auto l = layout::layout(b);
  const float s = 6;
  ASSERT_EQ(l.marks[0].kind, LineRole::Stem);
  EXPECT_NEAR(l.marks[0].from[1], -0.168f * s, 1e-4);
  // A sixty-fourth has a stem of 5 spaces instead of 3.5, measured from the head's centre at y 0.
  EXPECT_NEAR(l.marks[0].to[1], -5 * s, 1e-4);
  const StaffGlyph* flag = find(l, GlyphRole::Flag);
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->text, u8(0xE246));
  // An upward stem's flag hangs from the stem end, so y is its upper edge; for a downward stem y
  // is the lower edge.
  EXPECT_TRUE(flag->top_anchored);
  EXPECT_FLOAT_EQ(flag->y, -5 * s);
  EXPECT_NEAR(flag->x, l.marks[0].from[0] + 0.49f * s, 1e-4);
  EXPECT_NEAR(flag->height, 4.6f * s, 1e-4);
  auto down = bar_of({ev(NV::Eighth, {6})}, Clef::None);
  const auto down_layout = layout::layout(down);  // held: the glyph found points into it
  const StaffGlyph* f2 = find(down_layout, GlyphRole::Flag);
  ASSERT_TRUE(f2);
  EXPECT_EQ(f2->text, u8(0xE241));
  EXPECT_FALSE(f2->top_anchored);
}

TEST(StaffLayoutTest, AccidentalColumnsAndDots) {
  const float s = 6;
  // Sharps are about 2.8 spaces tall and these heads are one space apart, so the second sharp
  // moves to another column, 1.1 spaces further left.
  auto near = layout::layout(bar_of({ev(NV::Quarter, {2, 4}, false, {SA::Sharp, SA::Sharp})}, Clef::None));
  const StaffGlyph* a0 = find(near, GlyphRole::Accidental, 0);
  const StaffGlyph* a1 = find(near, GlyphRole::Accidental, 1);
  ASSERT_TRUE(a0 && a1);
  EXPECT_EQ(a0->head, std::optional<std::size_t>(1));  // top to bottom
  EXPECT_NEAR(a0->x - a1->x, 1.1f * s, 1e-4);
  EXPECT_NEAR(a0->y, 0 + 1.392f * s, 1e-4);
  auto far = layout::layout(bar_of({ev(NV::Quarter, {0, 6}, false, {SA::Sharp, SA::Flat})}, Clef::None));
  const StaffGlyph* f0 = find(far, GlyphRole::Accidental, 0);
  const StaffGlyph* f1 = find(far, GlyphRole::Accidental, 1);
  ASSERT_TRUE(f0 && f1);
  EXPECT_EQ(f0->text, u8(0xE260));
  // Three spaces apart the two signs fit in one column. Their widths differ, so it is the right
  // edges that agree, not the centres.
  EXPECT_NEAR(f0->x + 0.904f * s / 2, f1->x + 0.996f * s / 2, 1e-4);  // both in column 0

  auto dotted = layout::layout(bar_of({ev(NV::Quarter, {0, 1}, true)}, Clef::None));
  // Step 0 is on a line, so its dot moves up into the space of step 1, where the other head's dot
  // belongs; the two heads share one dot.
  ASSERT_TRUE(find(dotted, GlyphRole::Dot, 0));
  EXPECT_FALSE(find(dotted, GlyphRole::Dot, 1));
  EXPECT_NEAR(find(dotted, GlyphRole::Dot)->y, 1.5f * s + 0.2f * s, 1e-4);
}

TEST(StaffLayoutTest, RestsAndBarLinesInAThreeFourBar) {
  const float s = 6;
  auto b = bar_of({ev(NV::Quarter, {0}), ev(NV::Quarter, {1}), ev(NV::Quarter), ev(NV::Half, {}, true)}, Clef::Treble,
                  TimeSig{3, 4}, 150);
  const auto l = layout::layout(b);
  ASSERT_EQ(l.columns.size(), 4u);
  const StaffLine* bar_line = nullptr;
  for (const auto& m : l.marks)
    if (m.kind == LineRole::Barline) {
      bar_line = &m;
      break;
    }
  ASSERT_TRUE(bar_line);
  // The bar line takes 1.2 spaces between the columns, 0.6 on either side, and those 1.2 are taken
  // off the room below.
  EXPECT_NEAR(bar_line->from[0], l.columns[2].end + 0.6f * s, 1e-3);
  EXPECT_NEAR(l.columns[3].start, l.columns[2].end + 1.2f * s, 1e-3);
  // Natural widths in spaces: a quarter takes 1.6 + 1.4 = 3, and longer values grow with the
  // square root of their length. The dotted half takes 1.6 + 1.4 * sqrt(3) + 0.8 for its dot,
  // about 4.82, so the four events need about 13.82.
  const float natural = 3 * (1.6f + 1.4f) + (1.6f + 1.4f * std::sqrt(1.5f * 2) + 0.8f);
  // The room left after the header, the end margin and the bar line is shared out in proportion.
  // Here 98.5 / 82.9 gives a stretch of about 1.19.
  const float k = (150 - 0.8f * s - l.header_end - 1.2f * s) / (s * natural);
  ASSERT_LT(k, 2);
  EXPECT_NEAR(l.columns[0].end - l.columns[0].start, k * s * 3.0f, 1e-3);
  const StaffGlyph* rest = find(l, GlyphRole::Rest, 0);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->text, u8(0xE4E5));
  EXPECT_FLOAT_EQ(rest->y, 1.5f * s);
  const StaffGlyph* half = find(l, GlyphRole::Rest, 1);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->text, u8(0xE4E4));
  const StaffGlyph* dot = find(l, GlyphRole::Dot, 0);
  ASSERT_TRUE(dot);
  EXPECT_FLOAT_EQ(dot->x, half->x + 1.2f * s);
}

TEST(StaffLayoutTest, NoRoomGivesZeroWidthColumnsThatStillHit) {
  // At space 16 the clef alone needs about 64, more than the whole length of 48, so no width is
  // left for the events.
  auto b = bar_of({ev(NV::Quarter, {0}), ev(NV::Quarter, {2})}, Clef::Treble, TimeSig{4, 4}, 48, 16);
  const auto l = layout::layout(b);
  for (const auto& c : l.columns) {
    EXPECT_FLOAT_EQ(c.head_x, c.start);
    EXPECT_FLOAT_EQ(c.end, c.start);
  }
  // Height must find the head when the columns have no width: y 16 is step 2 of the second event,
  // while the first event's head lies at 32.
  const auto part = hit(b, false, {l.columns[1].head_x, (4 - 2) * 8.0f}, 1);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->kind, StaffPartKind::Head);
  EXPECT_EQ(part->event, 1u);
}

TEST(StaffLayoutTest, StoredBarBeyondTheLimitsIsLaidOutWithinThem) {
  // Too many events, too many heads, a repeated step, a step far out of range and an impossible
  // time signature, all in one bar.
  std::vector<StaffEvent> many(100, ev(NV::Sixteenth, {5, 3, 3, -20, 1, 7, 9, 11, 13}));
  auto b = bar_of(many, Clef::None, TimeSig{0, 3});
  const auto l = layout::layout(b);
  EXPECT_EQ(l.columns.size(), kMaxEvents);
  std::size_t heads = 0;
  for (const auto& g : l.glyphs) heads += g.kind == GlyphRole::Head;
  EXPECT_EQ(heads, kMaxEvents * kMaxHeads);
  // The layout applies the limits itself, so a caller may pass a stored bar as it is and get the
  // same picture as for the sanitised one.
  EXPECT_EQ(l, layout::layout(b.sanitized()));
  EXPECT_TRUE(hit(b, false, {l.columns[63].head_x, 21}, 1));
}

TEST(StaffLayoutTest, BoundsAndHitOrder) {
  const float s = 6;
  auto b = bar_of({ev(NV::Quarter, {-4}), ev(NV::Quarter)}, Clef::None);
  const auto l = layout::layout(b);
  const auto box = bounds(b);
  EXPECT_FLOAT_EQ(box[0], 0);
  EXPECT_GT(box[3], 4 * s);  // the low head's ink reaches below its ledger
  EXPECT_FLOAT_EQ(box[2], 180);
  // Grips only when asked.
  EXPECT_EQ(hit(b, true, l.grips[3], 0)->kind, StaffPartKind::Play);
  EXPECT_EQ(hit(b, true, l.grips[0], 0)->kind, StaffPartKind::Move);
  EXPECT_EQ(hit(b, true, l.grips[1], 0)->kind, StaffPartKind::Length);
  EXPECT_EQ(hit(b, true, l.grips[2], 0)->kind, StaffPartKind::Scale);
  // The optional may be empty when grips are off, so a Slot stands in for no hit instead of
  // reading an empty value.
  EXPECT_NE(hit(b, false, l.grips[2], 0).value_or(StaffPart{StaffPartKind::Slot}).kind, StaffPartKind::Scale);
  EXPECT_FALSE(hit(b, false, l.grips[0], 0));
  // A head, a rest, a slot half a space below the bottom line, and nothing far away.
  auto h = hit(b, false, {l.columns[0].head_x, 4 * s}, 1);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind, StaffPartKind::Head);
  auto r = hit(b, false, {l.columns[1].head_x, 0}, 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, StaffPartKind::Rest);
  EXPECT_EQ(r->event, 1u);
  // y 15 is step 4 - 15 / 3 = -1. The x lies past both columns, so index 2 is the place at the end
  // where a new event would go.
  auto slot = hit(b, false, {170, 2 * s + s / 2}, 1);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->kind, StaffPartKind::Slot);
  EXPECT_EQ(slot->step, -1);
  EXPECT_EQ(slot->index, 2u);
  // y 38 is below the lowest step, -6 at y 30, by more than the tolerance of 1.
  EXPECT_FALSE(hit(b, false, {90, 6 * s + 2}, 1));
  EXPECT_FALSE(hit(b, false, {-5, 0}, 1));
}

// Each clef's character, its ink width, the descent that puts its origin on its own line, and its
// ink height, with the header it leaves.
TEST(StaffLayoutTest, EveryClefSitsOnItsLine) {
  const float s = 5;
  // The offset counts half spaces down from the middle line to the clef's own line. Alto and tenor
  // share a character, so only the offset tells them apart: at space 5 their y is 10.12 and 5.12.
  struct Row {
    Clef clef;
    char32_t c;
    float offset, width, descent, height;
  };
  const Row rows[] = {{Clef::Treble, 0xE050, 2, 2.684f, 2.632f, 7.024f},
                      {Clef::Bass, 0xE062, -2, 2.756f, 2.54f, 3.588f},
                      {Clef::Alto, 0xE05C, 0, 2.796f, 2.024f, 4.048f},
                      {Clef::Tenor, 0xE05C, -2, 2.796f, 2.024f, 4.048f}};
  for (const Row& r : rows) {
    const auto l = layout::layout(bar_of({}, r.clef, {}, 180, s));
    ASSERT_EQ(l.glyphs.size(), 1u) << static_cast<int>(r.clef);
    const StaffGlyph& g = l.glyphs[0];
    EXPECT_EQ(g.text, u8(r.c)) << static_cast<int>(r.clef);
    EXPECT_EQ(g.kind, GlyphRole::Clef);
    EXPECT_FALSE(g.event.has_value());
    EXPECT_FALSE(g.top_anchored);
    EXPECT_NEAR(g.x, 0.5f * s + r.width * s / 2, 1e-4) << static_cast<int>(r.clef);
    EXPECT_NEAR(g.y, r.descent * s + r.offset * s / 2, 1e-4) << static_cast<int>(r.clef);
    EXPECT_NEAR(g.height, r.height * s, 1e-4) << static_cast<int>(r.clef);
    EXPECT_FLOAT_EQ(g.size, 4 * s);
    EXPECT_NEAR(l.header_end, 0.5f * s + (r.width + 0.8f) * s, 1e-4) << static_cast<int>(r.clef);
  }
}

// Every rest value: its character, where it hangs or sits, and its ink height; a dotted one's dot.
TEST(StaffLayoutTest, EveryRestValueHasItsCharacterAndPlace) {
  const float s = 6;
  // y is in spaces, positive downward, and top says whether it is the upper or lower edge. The
  // whole rest thus hangs from the fourth line at -1, and the half rest stands on the middle line
  // at 0.
  struct Row {
    NV value;
    char32_t c;
    float y;
    bool top;
    float height;
  };
  const Row rows[] = {{NV::Whole, 0xE4E3, -1.036f, true, 0.576f},       {NV::Half, 0xE4E4, 0.008f, false, 0.576f},
                      {NV::Quarter, 0xE4E5, 1.5f, false, 2.992f},       {NV::Eighth, 0xE4E6, 1.004f, false, 1.7f},
                      {NV::Sixteenth, 0xE4E7, 2.0f, false, 2.716f},     {NV::ThirtySecond, 0xE4E8, 2.0f, false, 3.72f},
                      {NV::SixtyFourth, 0xE4E9, 3.0f, false, 4.72f}};
  for (const Row& r : rows) {
    const auto l = layout::layout(bar_of({ev(r.value, {}, true)}, Clef::None, {}, 180, s));
    ASSERT_EQ(l.glyphs.size(), 2u) << static_cast<int>(r.value);
    const StaffGlyph& g = l.glyphs[0];
    EXPECT_EQ(g.kind, GlyphRole::Rest);
    EXPECT_EQ(g.text, u8(r.c)) << static_cast<int>(r.value);
    EXPECT_FLOAT_EQ(g.x, l.columns[0].head_x);
    EXPECT_NEAR(g.y, r.y * s, 1e-4) << static_cast<int>(r.value);
    EXPECT_EQ(g.top_anchored, r.top) << static_cast<int>(r.value);
    EXPECT_NEAR(g.height, r.height * s, 1e-4) << static_cast<int>(r.value);
    EXPECT_EQ(g.event, std::optional<std::size_t>(0));
    const StaffGlyph& dot = l.glyphs[1];
    EXPECT_EQ(dot.kind, GlyphRole::Dot);
    EXPECT_EQ(dot.text, u8(0xE1E7));
    EXPECT_NEAR(dot.x, g.x + 1.2f * s, 1e-4);
    // The dot's centre is in the space above the middle line, at -0.5; half its height of 0.4 puts
    // the lower edge at -0.3.
    EXPECT_NEAR(dot.y, -0.3f * s, 1e-4);
    EXPECT_NEAR(dot.height, 0.4f * s, 1e-4);
    // A rest has no stem, no ledger and no flag.
    EXPECT_EQ(l.marks.size(), 1u);
  }
}

// Every note value with its stem up (a head on step 2) and down (step 6): head character, stem
// place and length, and the flag's character, anchor and height.
TEST(StaffLayoutTest, EveryNoteValueHasItsHeadStemAndFlag) {
  const float s = 6;
  // Lengths are in spaces, and a 0 in stem or flag_up means that the part must be absent. The flag
  // characters are either both given or both 0, so flag_up is enough to decide.
  struct Row {
    NV value;
    char32_t head;
    float stem;  // spaces; 0 for none
    char32_t flag_up, flag_down;
    float h_up, h_down;
  };
  const Row rows[] = {{NV::Whole, 0xE0A2, 0, 0, 0, 0, 0},
                      {NV::Half, 0xE0A3, 3.5f, 0, 0, 0, 0},
                      {NV::Quarter, 0xE0A4, 3.5f, 0, 0, 0, 0},
                      {NV::Eighth, 0xE0A4, 3.5f, 0xE240, 0xE241, 3.28f, 3.29f},
                      {NV::Sixteenth, 0xE0A4, 3.5f, 0xE242, 0xE243, 3.28f, 3.29f},
                      {NV::ThirtySecond, 0xE0A4, 4.25f, 0xE244, 0xE245, 3.9f, 3.9f},
                      {NV::SixtyFourth, 0xE0A4, 5.0f, 0xE246, 0xE247, 4.6f, 4.6f}};
  for (const Row& r : rows) {
    const float hw = (r.value == NV::Whole ? 1.688f : 1.18f) * s;
    for (const bool up : {true, false}) {
      // The stems are left on Auto: step 2 is below the middle line and turns the stem up, step 6
      // is above it and turns it down.
      const std::int8_t step = up ? 2 : 6;
      const float y = (4 - step) * s / 2;
      const auto l = layout::layout(bar_of({ev(r.value, {step})}, Clef::None, {}, 180, s));
      const std::string what = std::to_string(static_cast<int>(r.value)) + (up ? " up" : " down");
      const StaffGlyph* head = find(l, GlyphRole::Head);
      ASSERT_TRUE(head) << what;
      EXPECT_EQ(head->text, u8(r.head)) << what;
      EXPECT_NEAR(head->y, y + 0.5f * s, 1e-4) << what;
      EXPECT_NEAR(head->height, s, 1e-4) << what;
      EXPECT_EQ(head->head, std::optional<std::size_t>(0));
      const float hx = l.columns[0].head_x;
      const StaffLine* stem = nullptr;
      for (const auto& m : l.marks)
        if (m.kind == LineRole::Stem) stem = &m;
      if (r.stem == 0) {
        EXPECT_FALSE(stem) << what;
        continue;
      }
      ASSERT_TRUE(stem) << what;
      EXPECT_NEAR(stem->width, 0.12f * s, 1e-4);
      // The stem lies inside the head's edge by half its own width of 0.12, so its outer side is
      // flush with the head: on the right going up, on the left going down.
      const float x = up ? hx + hw / 2 - 0.06f * s : hx - hw / 2 + 0.06f * s;
      EXPECT_NEAR(stem->from[0], x, 1e-4) << what;
      EXPECT_NEAR(stem->from[1], up ? y - 0.168f * s : y + 0.168f * s, 1e-4) << what;
      // The length is measured from the head's centre, not from where the stroke starts. For a
      // thirty-second on step 2 that is 6 - 4.25 * 6 = -19.5.
      const float end = up ? y - r.stem * s : y + r.stem * s;
      EXPECT_NEAR(stem->to[1], end, 1e-4) << what;
      const StaffGlyph* flag = find(l, GlyphRole::Flag);
      if (r.flag_up == 0) {
        EXPECT_FALSE(flag) << what;
        continue;
      }
      ASSERT_TRUE(flag) << what;
      EXPECT_EQ(flag->text, u8(up ? r.flag_up : r.flag_down)) << what;
      EXPECT_EQ(flag->top_anchored, up) << what;
      // The flag goes to the right of the stem in both directions: its centre is 0.55 of a space
      // from the stem's left edge.
      EXPECT_NEAR(flag->x, x - 0.06f * s + 0.55f * s, 1e-4) << what;
      EXPECT_NEAR(flag->y, end, 1e-4) << what;
      EXPECT_NEAR(flag->height, (up ? r.h_up : r.h_down) * s, 1e-4) << what;
    }
  }
}

// Each accidental's character, ink width (which sets its distance from the head), descent and
// ink height.
TEST(StaffLayoutTest, EveryAccidentalHasItsMetrics) {
  const float s = 6;
  struct Row {
    SA accidental;
    char32_t c;
    float width, height, descent;
  };
  const Row rows[] = {{SA::Sharp, 0xE262, 0.996f, 2.792f, 1.392f},
                      {SA::Flat, 0xE260, 0.904f, 2.456f, 0.7f},
                      {SA::Natural, 0xE261, 0.672f, 2.704f, 1.34f}};
  for (const Row& r : rows) {
    const auto l = layout::layout(bar_of({ev(NV::Half, {3}, false, {r.accidental})}, Clef::None, {}, 180, s));
    const StaffGlyph* a = find(l, GlyphRole::Accidental);
    ASSERT_TRUE(a) << static_cast<int>(r.accidental);
    EXPECT_EQ(a->text, u8(r.c));
    // From the head's centre go half the head, a gap of 0.25 spaces and half the sign's width. For
    // a sharp that is 3.54 + 1.5 + 2.99, about 8.03 to the left.
    EXPECT_NEAR(a->x, l.columns[0].head_x - 1.18f * s / 2 - 0.25f * s - r.width * s / 2, 1e-4);
    EXPECT_NEAR(a->y, 0.5f * s + r.descent * s, 1e-4);
    EXPECT_NEAR(a->height, r.height * s, 1e-4);
    EXPECT_FALSE(a->top_anchored);
    // The head's distance from its column start is the same for the three signs, whatever their
    // ink widths.
    EXPECT_NEAR(l.columns[0].head_x - l.columns[0].start, 2.2f * s, 1e-4);
  }
}

// ---- editing ----

TEST(StaffEditTest, RefusalTable) {
  // Event 2 is a rest, so edits aimed at its heads or stem have nothing to act on. The stem list
  // is shorter than the events; the missing entry counts as Auto.
  auto three = bar_of({ev(NV::Quarter, {0}), ev(NV::Quarter, {2, 4}), ev(NV::Quarter)});
  three.stems = {Stem::Auto, Stem::Up};
  auto full = bar_of(std::vector<StaffEvent>(64, ev(NV::Eighth, {0})));
  auto six = bar_of({ev(NV::Quarter, {0, 1, 2, 3, 4, 5})});
  auto whole = bar_of({ev(NV::Whole, {0})});
  struct Case {
    const char* what;
    const StaffBarData* bar;
    StaffEdit edit;
  };
  // Two sorts of edit are refused: those that break a limit or name something absent, and those
  // that would change nothing, such as the same clef or a move to the same place. A caller can
  // take an empty result as nothing to store.
  const Case refused[] = {
      {"65th event", &full, E::InsertEvent{ev(NV::Quarter, {0}), 0}},
      {"seven heads inserted", &three, E::InsertEvent{ev(NV::Quarter, {0, 1, 2, 3, 4, 5, 6}), 0}},
      {"step out of range", &three, E::InsertEvent{ev(NV::Quarter, {15}), 0}},
      {"two heads one step", &three, E::InsertEvent{ev(NV::Quarter, {3, 3}), 0}},
      {"head on a taken step", &three, E::AddHead{1, {4}}},
      {"seventh head", &six, E::AddHead{0, {9}}},
      {"head on no event", &three, E::AddHead{3, {9}}},
      {"head below range", &three, E::AddHead{0, {-7}}},
      {"remove missing head", &three, E::RemoveHead{0, 1}},
      {"remove missing event", &three, E::RemoveEvent{3}},
      {"step onto another head", &three, E::SetStep{1, 0, 4}},
      {"step out of range", &three, E::SetStep{0, 0, 20}},
      {"move past the end", &three, E::MoveEvent{0, 3}},
      {"move to itself", &three, E::MoveEvent{1, 1}},
      {"value of no event", &three, E::SetValue{5, NV::Half}},
      {"accidental of no head", &three, E::SetAccidental{2, 0, SA::Flat}},
      {"rest of no event", &three, E::MakeRest{9}},
      {"time 5/6", &three, E::SetTime{TimeSig{5, 6}}},
      {"resize by NaN", &three, E::Resize{std::nanf(""), 6}},
      {"move by infinity", &three, E::MoveBy{INFINITY, 0}},
      {"stem on a rest", &three, E::SetStem{2, Stem::Up}},
      {"stem on a whole note", &whole, E::SetStem{0, Stem::Up}},
      {"same clef", &three, E::SetClef{Clef::Treble}},
      {"same value", &three, E::SetValue{0, NV::Quarter}},
  };
  for (const auto& c : refused) EXPECT_FALSE(apply(*c.bar, c.edit)) << c.what;
}

TEST(StaffEditTest, Effects) {
  auto three = bar_of({ev(NV::Quarter, {0}), ev(NV::Quarter, {2, 4}), ev(NV::Quarter, {7})});
  three.stems = {Stem::Auto, Stem::Up, Stem::Down};

  // An index past the end appends. The heads 5 and 1 are sorted by step, and the new event's Auto
  // stem is not written because Auto entries at the end of the list are dropped.
  auto ins = apply(three, E::InsertEvent{ev(NV::Half, {5, 1}), 1000});
  ASSERT_TRUE(ins);
  ASSERT_EQ(ins->events.size(), 4u);
  EXPECT_EQ(ins->events[3].heads[0].step, 1);
  EXPECT_EQ(ins->stems, (std::vector<Stem>{Stem::Auto, Stem::Up, Stem::Down}));

  // Inserting in front must shift the stems too, or Up and Down would pass to the wrong events.
  auto front = apply(three, E::InsertEvent{ev(NV::Half, {5}), 0});
  ASSERT_TRUE(front);
  EXPECT_EQ(front->stems, (std::vector<Stem>{Stem::Auto, Stem::Auto, Stem::Up, Stem::Down}));

  // Taking the last head away removes the event and its stem entry, leaving two events. MakeRest
  // below is the edit that keeps the event's place and time.
  auto only = apply(three, E::RemoveHead{0, 0});
  ASSERT_TRUE(only);
  EXPECT_EQ(only->events.size(), 2u);
  EXPECT_EQ(only->stems, (std::vector<Stem>{Stem::Up, Stem::Down}));

  // The head moves from step 2 past its neighbour on 4, and the list is sorted again. It now has
  // index 1, so a head index kept from before the edit may name another head.
  auto step = apply(three, E::SetStep{1, 0, 6});
  ASSERT_TRUE(step);
  EXPECT_EQ(step->events[1].heads[0].step, 4);
  EXPECT_EQ(step->events[1].heads[1].step, 6);

  // The stem travels with its event: Down comes to the front along with step 7.
  auto moved = apply(three, E::MoveEvent{2, 0});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->events[0].heads[0].step, 7);
  EXPECT_EQ(moved->stems, (std::vector<Stem>{Stem::Down, Stem::Auto, Stem::Up}));

  auto rest = apply(three, E::MakeRest{1});
  ASSERT_TRUE(rest);
  EXPECT_TRUE(rest->events[1].heads.empty());
  // The rest's Up falls back to Auto, but the entry stays because the Down behind it depends on
  // its position.
  EXPECT_EQ(rest->stems, (std::vector<Stem>{Stem::Auto, Stem::Auto, Stem::Down}));

  auto last = bar_of({ev(NV::Quarter, {0}), ev(NV::Quarter, {1})});
  last.stems = {Stem::Auto, Stem::Up};
  auto cleared = apply(last, E::SetStem{1, Stem::Auto});
  ASSERT_TRUE(cleared);
  // With Up gone both entries are Auto, so the whole list is dropped and the bar equals one whose
  // stems were never set.
  EXPECT_TRUE(cleared->stems.empty());

  auto timed = bar_of({});
  timed.time = TimeSig{3, 4};
  // The empty value inside SetTime removes the time signature and is an accepted edit; a refusal
  // is an empty result from apply.
  auto untimed = apply(timed, E::SetTime{std::nullopt});
  ASSERT_TRUE(untimed);
  EXPECT_FALSE(untimed->time);

  // Sizes out of range are brought to the limit, not refused: length 20 becomes 48 and space 40
  // becomes 16.
  auto small = apply(three, E::Resize{20, 40});
  ASSERT_TRUE(small);
  EXPECT_FLOAT_EQ(small->length, 48);
  EXPECT_FLOAT_EQ(small->space, 16);

  auto edge = three;
  edge.pos = {0.9f, 0.05f};
  // The position is kept within 0 to 1 on both axes: 0.9 + 0.5 stops at 1 and 0.05 - 0.2 at 0.
  auto pushed = apply(edge, E::MoveBy{0.5f, -0.2f});
  ASSERT_TRUE(pushed);
  EXPECT_FLOAT_EQ(pushed->pos[0], 1);
  EXPECT_FLOAT_EQ(pushed->pos[1], 0);
}

// Each accepted edit changes its own field and nothing else: the whole bar it gives equals the
// stored bar with that one change made by hand.
TEST(StaffEditTest, EachEditChangesOnlyItsOwnField) {
  auto three = bar_of({ev(NV::Quarter, {0}), ev(NV::Quarter, {2, 4}), ev(NV::Quarter, {7})});
  three.stems = {Stem::Auto, Stem::Up, Stem::Down};
  // Starting from the middle, the move of a quarter page in the last case stays inside the limits,
  // so the expected values are plain sums.
  three.pos = {0.5f, 0.5f};
  struct Case {
    const char* what;
    StaffEdit edit;
    std::function<void(StaffBarData&)> change;
  };
  const Case cases[] = {
      {"value", E::SetValue{0, NV::Half}, [](StaffBarData& b) { b.events[0].value = NV::Half; }},
      {"dot", E::SetDotted{2, true}, [](StaffBarData& b) { b.events[2].dotted = true; }},
      {"accidental", E::SetAccidental{1, 1, SA::Sharp},
       [](StaffBarData& b) { b.events[1].heads[1].accidental = SA::Sharp; }},
      {"clef", E::SetClef{Clef::Bass}, [](StaffBarData& b) { b.clef = Clef::Bass; }},
      {"colour", E::SetColor{{1, 2, 3, 4}}, [](StaffBarData& b) { b.color = {1, 2, 3, 4}; }},
      {"time", E::SetTime{TimeSig{3, 4}}, [](StaffBarData& b) { b.time = TimeSig{3, 4}; }},
      {"stem", E::SetStem{0, Stem::Down}, [](StaffBarData& b) { b.stems[0] = Stem::Down; }},
      {"head below, sorted in", E::AddHead{0, {-2, SA::Flat}},
       [](StaffBarData& b) { b.events[0].heads.insert(b.events[0].heads.begin(), StaffHead{-2, SA::Flat}); }},
      {"event out with its stem", E::RemoveEvent{1},
       [](StaffBarData& b) {
         b.events.erase(b.events.begin() + 1);
         // Up belonged to the removed event, so Down moves from index 2 to index 1 together with
         // its note.
         b.stems = {Stem::Auto, Stem::Down};
       }},
      {"rest, its stem back to Auto and dropped from the end", E::MakeRest{2},
       [](StaffBarData& b) {
         b.events[2].heads.clear();
         // The third entry, Down, becomes Auto and then falls off the end, so two are left for
         // three events.
         b.stems = {Stem::Auto, Stem::Up};
       }},
      {"size", E::Resize{200, 8},
       [](StaffBarData& b) {
         b.length = 200;
         b.space = 8;
       }},
      {"move", E::MoveBy{0.25f, -0.25f}, [](StaffBarData& b) { b.pos = {0.75f, 0.25f}; }},
  };
  for (const auto& c : cases) {
    StaffBarData want = three;
    c.change(want);
    // Whole bars are compared, so a side effect on a field the case does not mention fails here
    // too.
    EXPECT_EQ(edit::apply(three, c.edit), std::optional<StaffBarData>(want)) << c.what;
  }
}

TEST(StaffEditTest, GripDrags) {
  auto b = bar_of({});
  StaffPart scale{StaffPartKind::Scale};
  EXPECT_FALSE(drag_handle(b, scale, {180, -24}));  // space 6, length 180: nothing changes
  // The grip's height is 4 spaces, so y -48 means a space of 12. The length grows by the same
  // factor, from 180 to 360, and the bar keeps its proportions.
  auto big = drag_handle(b, scale, {180, -48});
  ASSERT_TRUE(big);
  EXPECT_FLOAT_EQ(big->space, 12);
  EXPECT_FLOAT_EQ(big->length, 360);
  EXPECT_FALSE(drag_handle(b, scale, {180, std::nanf("")}));
  // The length grip follows x alone: y 3 has no effect, and the space stays at 6.
  auto longer = drag_handle(b, StaffPart{StaffPartKind::Length}, {250, 3});
  ASSERT_TRUE(longer);
  EXPECT_FLOAT_EQ(longer->length, 250);
  EXPECT_FLOAT_EQ(longer->space, 6);
  // Moving is not worked out here, so even a usable point gives no bar for that grip.
  EXPECT_FALSE(drag_handle(b, StaffPart{StaffPartKind::Move}, {10, 10}));
}

TEST(StaffEditTest, PlacedBarsAndArmedNotes) {
  StaffArmed armed;
  // Both this space and the time signature below are outside what a bar accepts. The placed bar
  // gets the limit, 16, and no time signature.
  armed.space = 40;
  armed.time = TimeSig{5, 6};
  armed.clef = Clef::Bass;
  const Vec2 page = {595, 842};
  struct Case {
    float x;
    std::optional<float> drag;
    float start, length;
  };
  // Without a drag the length is 180, cut to end 6 short of the page edge: 595 - 500 - 6 = 89. At
  // x 580 just 9 would be left, so the minimum of 48 applies. A drag of 20 counts as a tap and
  // gives 180, a leftward one starts at its left end, and 1900 is cut to 1200.
  const Case cases[] = {
      {500, std::nullopt, 500, 89}, {580, std::nullopt, 580, 48}, {100, std::nullopt, 100, 180},
      {300, 320.0f, 300, 180},      {300, 240.0f, 240, 60},       {100, 2000.0f, 100, 1200},
      // A drag end infinitely far away is no length: the default one.
      {100, std::numeric_limits<float>::infinity(), 100, 180},
  };
  for (const auto& c : cases) {
    const auto b = placed("id", "me", 2, c.drag, {c.x, 421}, page, armed);
    EXPECT_FLOAT_EQ(b.length, c.length) << c.x;
    // The position is a fraction of the page, measured from the left end of the bar even when the
    // drag ran to the left.
    EXPECT_FLOAT_EQ(b.pos[0], c.start / 595) << c.x;
    EXPECT_FLOAT_EQ(b.pos[1], 0.5f);
    EXPECT_FLOAT_EQ(b.space, 16);
    EXPECT_FALSE(b.time);
    EXPECT_EQ(b.clef, Clef::Bass);
    EXPECT_EQ(b.page_index, 2);
  }
  armed.space = std::nanf("");
  // A space that is not a number cannot be brought to a limit, so the default of 6 is used.
  EXPECT_FLOAT_EQ(placed("i", "a", 0, {}, {10, 10}, page, armed).space, 6);

  armed.value = NV::Eighth;
  armed.dotted = true;
  armed.accidental = SA::Flat;
  const auto note = armed.event(3);
  ASSERT_EQ(note.heads.size(), 1u);
  EXPECT_EQ(note.heads[0].step, 3);
  EXPECT_EQ(note.heads[0].accidental, SA::Flat);
  EXPECT_TRUE(note.dotted);
  armed.rest = true;
  // An armed rest ignores the step and the armed accidental and yields no heads.
  EXPECT_TRUE(armed.event(3).heads.empty());
}

}  // namespace

}  // namespace staff_bar_test
