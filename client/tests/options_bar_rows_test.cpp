/*
 * Checks the toolbar rows' logic without drawing a window: what the staff row's results do to the
 * armed tool and to a document, the geometry of the move icon, who hears an auditioned chord,
 * tempo entry, and flash labels. The staff tests fill slots of a StaffResults, pass them to
 * apply_staff_results with an optional bar, note and shown time, then compare the armed values,
 * the returned outcome and the edits logged by FakeStaff. Several tests reuse the armed state from
 * one call to the next, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>

#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "shared/src/audition/tempo.hpp"

namespace client::ui::toolbar {
namespace {

using shared::metronome::NoteValue;
using T = ToolType;

// A staff document that records the edits asked of it and answers "changed".
struct FakeStaff : StaffDocument {
  // One entry per edit in call order, so comparing the whole vector checks the order of the edits
  // as well as which ones were made.
  std::vector<std::string> edits;
  // The log entry for a dot doesn't say which way it went; the flag last passed to set_dotted is
  // kept here.
  bool dotted_to = false;
  bool set_clef(const std::string& bar, sb::Clef) override {
    edits.push_back("clef " + bar);
    // The setters answer true, so document_changed in the outcome depends on whether an edit was
    // asked for at all.
    return true;
  }
  bool set_time(const std::optional<sb::TimeSig>& t) override {
    // An empty time is a real edit that takes the signature away, logged apart from a call that
    // never came.
    edits.push_back(t ? "time " + t->label() : "time none");
    return true;
  }
  bool set_colour(const std::string& bar, const std::array<uint8_t, 4>&) override {
    edits.push_back("colour " + bar);
    return true;
  }
  bool set_value(const StaffNote& n, NoteValue) override {
    edits.push_back("value " + n.bar_id);
    return true;
  }
  bool set_dotted(const StaffNote&, bool d) override {
    dotted_to = d;
    edits.push_back("dot");
    return true;
  }
  bool make_rest(const StaffNote&) override {
    edits.push_back("rest");
    return true;
  }
  bool set_head_accidental(const StaffNote&, sb::StaffAccidental) override {
    edits.push_back("accidental");
    return true;
  }
  void play(const std::string& bar) override { edits.push_back("play " + bar); }
  // Only the id "locked" is refused, which lets a test reach the permission check by choosing the
  // bar's name.
  bool may_move(const std::string& bar) const override { return bar != "locked"; }
};

TEST(OptionsBarStaff, ResultSlotsGoToTheArmedToolAndTheBar) {
  sb::StaffArmed armed;
  FakeStaff doc;
  StaffResults r;
  r.clef = sb::Clef::Bass;
  r.colour = std::array<uint8_t, 4>{1, 2, 3, 255};
  StaffOutcome out = apply_staff_results(armed, r, std::string("bar"), std::nullopt, std::nullopt, doc);
  EXPECT_EQ(armed.clef, sb::Clef::Bass);
  EXPECT_EQ(armed.color, (std::array<uint8_t, 4>{1, 2, 3, 255}));
  EXPECT_TRUE(out.saved);
  EXPECT_TRUE(out.document_changed);
  EXPECT_EQ(doc.edits, (std::vector<std::string>{"clef bar", "colour bar"}));

  // Without a target the armed values still change, and nothing is rewritten.
  doc.edits.clear();
  // The same results are applied again, so the armed clef and colour already hold these values.
  // The outcome still says saved: it follows the filled slots, not a difference in value.
  out = apply_staff_results(armed, r, std::nullopt, std::nullopt, std::nullopt, doc);
  EXPECT_TRUE(out.saved);
  EXPECT_FALSE(out.document_changed);
  EXPECT_TRUE(doc.edits.empty());
  // A bar the user may not move is not rewritten either.
  out = apply_staff_results(armed, r, std::string("locked"), std::nullopt, std::nullopt, doc);
  EXPECT_FALSE(out.document_changed);
  EXPECT_TRUE(doc.edits.empty());
}

TEST(OptionsBarStaff, DotTakesTheNotesOpposite) {
  sb::StaffArmed armed;
  armed.dotted = true;
  FakeStaff doc;
  StaffResults r;
  r.dot = true;
  // Undotted or dotted is the fourth value, and the fifth says that the note has heads; no single
  // head is selected.
  StaffNote note{"bar", 2, std::nullopt, true, true};
  apply_staff_results(armed, r, std::nullopt, note, std::nullopt, doc);
  EXPECT_FALSE(armed.dotted);  // the note was dotted: both become undotted
  EXPECT_FALSE(doc.dotted_to);
  note.dotted = false;
  armed.dotted = false;
  apply_staff_results(armed, r, std::nullopt, note, std::nullopt, doc);
  EXPECT_TRUE(armed.dotted);
  EXPECT_TRUE(doc.dotted_to);
  // With no note, the armed dot flips.
  doc.edits.clear();
  // The armed dot is still true from the call before, so the flip must end at false, and no note
  // means no edit.
  apply_staff_results(armed, r, std::nullopt, std::nullopt, std::nullopt, doc);
  EXPECT_FALSE(armed.dotted);
  EXPECT_TRUE(doc.edits.empty());
}

TEST(OptionsBarStaff, RestChordValueAccidentalAndCustomTime) {
  sb::StaffArmed armed;
  FakeStaff doc;
  StaffResults r;
  r.rest = true;
  r.chord = true;
  r.value = NoteValue::Eighth;
  r.accidental = sb::StaffAccidental::Sharp;
  r.custom_time = true;
  // Head 1 is selected and the note has heads, the two conditions that the second half of this
  // test takes away.
  StaffNote note{"bar", 0, std::size_t(1), false, true};
  // All five slots are filled in one call. The 6/8 passed here is the time now shown: it only
  // prefills the field, and no time edit is logged.
  StaffOutcome out = apply_staff_results(armed, r, std::nullopt, note, sb::TimeSig{6, 8}, doc);
  EXPECT_TRUE(armed.rest);
  EXPECT_TRUE(armed.chord);
  EXPECT_EQ(armed.value, NoteValue::Eighth);
  EXPECT_TRUE(out.note_entry);
  EXPECT_TRUE(out.head_deselected);
  EXPECT_TRUE(out.open_time_field);
  EXPECT_EQ(out.time_field_text, "6/8");
  // The value is written before the rest, and the accidental last. The chord slot changes the
  // armed tool only and leaves no entry.
  EXPECT_EQ(doc.edits, (std::vector<std::string>{"value bar", "rest", "accidental"}));
  // A rest already: nothing more is made of it; no head selected: no accidental edit.
  doc.edits.clear();
  armed.rest = false;
  note.has_heads = false;
  note.head.reset();
  StaffResults r2;
  r2.rest = true;
  r2.accidental = sb::StaffAccidental::Flat;
  out = apply_staff_results(armed, r2, std::nullopt, note, std::nullopt, doc);
  EXPECT_TRUE(doc.edits.empty());
  // The accidental is still armed for the next note even though there was no head to write it to.
  EXPECT_EQ(armed.accidental, sb::StaffAccidental::Flat);
  // Custom with no time shown starts from an empty field.
  StaffResults r3;
  r3.custom_time = true;
  EXPECT_EQ(apply_staff_results(armed, r3, std::nullopt, std::nullopt, std::nullopt, doc).time_field_text, "");
}

TEST(OptionsBarStaff, TimeFieldAndSteps) {
  EXPECT_TRUE(time_field_can_set("7/8"));
  EXPECT_TRUE(time_field_can_set(" 5 / 4 "));
  // The refused texts cover a lower number of 6, upper numbers of 0 and 17, a missing half,
  // letters and an empty field.
  for (const char* bad : {"7/6", "17/4", "", "4", "0/4", "a/b"}) EXPECT_FALSE(time_field_can_set(bad)) << bad;
  sb::StaffArmed armed;
  FakeStaff doc;
  StaffResults r;
  r.time = sb::TimeSig::parse("7/8");
  apply_staff_results(armed, r, std::nullopt, std::nullopt, std::nullopt, doc);
  EXPECT_EQ(armed.time, (sb::TimeSig{7, 8}));
  // The time reaches the document with neither bar nor note given, unlike a clef or colour, which
  // needs a target bar.
  EXPECT_EQ(doc.edits, (std::vector<std::string>{"time 7/8"}));
  // The slot is filled with an empty time, which is a choice in itself and clears the armed 7/8.
  r.time = std::optional<sb::TimeSig>();  // "no time signature"
  apply_staff_results(armed, r, std::nullopt, std::nullopt, std::nullopt, doc);
  EXPECT_FALSE(armed.time.has_value());
  EXPECT_EQ(stepped_head(3, 1), 4);
  EXPECT_EQ(stepped_head(3, -7), -4);
  // Steps stop at the ends of the signed 8-bit range instead of wrapping: 125 + 7 = 132 gives 127,
  // and -125 - 7 = -132 gives -128.
  EXPECT_EQ(stepped_head(125, 7), 127);
  EXPECT_EQ(stepped_head(-125, -7), -128);
}

// The note card's move icon in a 16-point square: shaft, arrowhead (two for an octave) at the far
// end, and the note head on the side the note goes.
TEST(OptionsBarStaff, MoveIconShaftArrowheadsAndHead) {
  const theme::Rect sq{{10, 20}, {26, 36}};  // x = 10 + 0.32·16, centre line 28, a = 6.72, o = 3.2
  const Color32 ink{1, 2, 3, 255};
  struct Case {
    bool up, octave;
    // Expected y positions, where smaller is higher: the upward tip is 28 - 6.72 = 21.28.
    // second_tip is read only for an octave, so the other cases leave it 0.
    float tip, second_tip, head_y;
  };
  for (const Case k : {Case{true, false, 28 - 6.72f, 0, 28 - 3.52f}, Case{false, false, 28 + 6.72f, 0, 28 + 3.52f},
                       Case{true, true, 28 - 6.72f, 28 - 3.2f, 28 - 3.52f},
                       Case{false, true, 28 + 6.72f, 28 + 3.2f, 28 + 3.52f}}) {
    SCOPED_TRACE(std::to_string(k.up) + std::to_string(k.octave));
    const theme::Shapes s = paint_move(sq, k.up, k.octave, ink);
    // One shaft, two barbs per arrowhead and one note head make 4 shapes, or 6 with the second
    // arrowhead. ASSERT stops the test here, before the indexing below could run past the end.
    ASSERT_EQ(s.size(), k.octave ? 6u : 4u);
    // g is the direction in y, so one formula serves both ways: going up, the tail lies at 28 +
    // 6.72 = 34.72, opposite the tip.
    const float x = 15.12f, g = k.up ? -1.0f : 1.0f;
    const auto& shaft = std::get<theme::LineShape>(s[0]);
    EXPECT_NEAR(shaft.a.x, x, 1e-4);
    EXPECT_NEAR(shaft.a.y, 28 - g * 6.72f, 1e-4);
    EXPECT_NEAR(shaft.b.y, k.tip, 1e-4);
    EXPECT_EQ(shaft.stroke, (theme::Stroke{1.6f, ink}));
    std::vector<float> tips = {k.tip};
    if (k.octave) tips.push_back(k.second_tip);
    for (std::size_t i = 0; i < tips.size(); ++i) {
      // Barbs come in left and right pairs after the shaft: shapes 1 and 2 for the first
      // arrowhead, 3 and 4 for the second.
      const auto& left = std::get<theme::LineShape>(s[1 + 2 * i]);
      const auto& right = std::get<theme::LineShape>(s[2 + 2 * i]);
      EXPECT_NEAR(left.a.y, tips[i], 1e-4);
      EXPECT_NEAR(left.b.x, x - 3.2f, 1e-4);
      EXPECT_NEAR(right.b.x, x + 3.2f, 1e-4);
      // For an upward tip at 21.28 the barbs end lower, at 24.48.
      EXPECT_NEAR(left.b.y, tips[i] - g * 3.2f, 1e-4) << "the barbs point back along the shaft";
    }
    const auto& head = std::get<theme::EllipseShape>(s.back());
    EXPECT_NEAR(head.center.x, 10 + 0.76f * 16, 1e-4);
    EXPECT_NEAR(head.center.y, k.head_y, 1e-4);
    EXPECT_NEAR(head.radius.x, 0.17f * 16, 1e-4);
    EXPECT_NEAR(head.radius.y, 0.12f * 16, 1e-4);
    EXPECT_EQ(head.fill, ink);
    EXPECT_FALSE(head.stroke.visible());
  }
}

// Sending needs both flags true and an audience that includes the room. Muting here needs the
// audience to be Room alone, since with Both the sender listens too.
TEST(OptionsBarChords, RoomGuard) {
  EXPECT_TRUE(may_send_to_room(true, AuditionAudience::Room, true));
  EXPECT_TRUE(may_send_to_room(true, AuditionAudience::Both, true));
  EXPECT_FALSE(may_send_to_room(true, AuditionAudience::JustMe, true));
  EXPECT_FALSE(may_send_to_room(false, AuditionAudience::Room, true));
  EXPECT_FALSE(may_send_to_room(true, AuditionAudience::Room, false));  // a guest's stale audience
  EXPECT_TRUE(plays_muted_here(AuditionAudience::Room, true));
  EXPECT_FALSE(plays_muted_here(AuditionAudience::Both, true));
  EXPECT_FALSE(plays_muted_here(AuditionAudience::Room, false));  // a guest hears it here
}

TEST(OptionsBarAudition, TypedDraggedAndSteppedTempo) {
  struct Case {
    const char* text;
    std::optional<uint16_t> bpm;
  };
  // Whole numbers are clamped to 30..240, so 0 gives 30 and 999 gives 240. 70000 doesn't fit in 16
  // bits and is refused, not clamped; so are signs below zero and fractions.
  for (Case c : {Case{"0", 30}, Case{"999", 240}, Case{"70000", std::nullopt}, Case{"abc", std::nullopt},
                 Case{"", std::nullopt}, Case{" +96 ", 96}, Case{"96.5", std::nullopt}, Case{"-5", std::nullopt},
                 Case{"120", 120},
                 // White space as people type and paste it: no-break, ideographic, vertical tab.
                 Case{"\u00A0+96\u3000", 96}, Case{"\v96\f", 96}, Case{"\u2003", std::nullopt}})
    EXPECT_EQ(typed_tempo(c.text), c.bpm) << c.text;
  // Four units of drag make one beat per minute: 20 adds 5, and -400 would take 100 down to 0,
  // which is held at 30.
  EXPECT_EQ(dragged_tempo(100, 20), 105);
  EXPECT_EQ(dragged_tempo(100, 0), 100);
  EXPECT_EQ(dragged_tempo(100, -400), 30);
  // The stepper hands the row the plain step; the row keeps the tempo it stores in 30..240.
  for (auto [bpm, dir, stepped, stored] : {std::tuple{238, 1, 243, 240}, std::tuple{32, -1, 27, 30},
                                           std::tuple{100, 1, 105, 105}, std::tuple{3, -1, 0, 30}}) {
    // The plain step is 5 and may leave the range, as 238 to 243 does, but it stops at 0: 3 - 5
    // would not fit an unsigned tempo.
    EXPECT_EQ(stepped_audition_bpm(uint16_t(bpm), dir), stepped) << bpm;
    EXPECT_EQ(shared::audition::clamp_base_bpm(stepped_audition_bpm(uint16_t(bpm), dir)), stored) << bpm;
  }
  EXPECT_FALSE(can_step_down(30));
  EXPECT_FALSE(can_step_up(240));
  // A step is offered while any room is left, even if less than a full 5: from 238 the stored
  // tempo becomes 240.
  EXPECT_TRUE(can_step_up(238));
}

TEST(OptionsBarMaskingTape, Labels) {
  EXPECT_EQ(flash_chip_label(1500), "Flash off \u23f7");
  // The argument counts milliseconds, so 2000 reads as 2s, while 1500 is labelled as off.
  EXPECT_EQ(flash_chip_label(2000), "Flash 2s \u23f7");
}

}  // namespace
}  // namespace client::ui::toolbar
